// Weak stand-ins for the entries of MenusPending.h: each does nothing and gives
// the result of "nothing done".
#include "MenusPending.h"

#include "CfgAccess.h"
#include "ZAVPOS.h"

#define PENDING __attribute__((weak))

PENDING int ReprintLast(void) { return 0; }
PENDING int ReprintByRRN(void) { return 0; }
PENDING int ReprintByTrace(void) { return 0; }
PENDING void ReportColumnTrace(void) {}
PENDING void ReportColumnRRN(void) {}
PENDING int ReportCashDesk(void) { return 0; }
PENDING int ReportCashDeskByTime(void) { return 0; }
PENDING void ReportTranDateToDate(void) {}
PENDING void ReportTranByDate(void) {}

PENDING int NextShift(void) {
  int n = GetShiftNo() + 1;
  SetCfgInt("SHIFT.NO", n);
  return n;
}
PENDING void ChangeShiftMenu(void) {}
PENDING int SetDefaultMerchant(void) { return 22; }

PENDING void DoNaanInquiry(void) {}
PENDING int AnbarSaleTrans(int) { return 22; }

PENDING void DOBORLUTMS_MultiMerchant(void) {}
PENDING int DOBORLUTMS_Tashim(void) { return 0; }
