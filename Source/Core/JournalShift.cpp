// Journal operations that read the configuration: the STAN-zero mark and the
// shift records.
#include <string.h>

#include <vector>

#include "CfgAccess.h"
#include "Journal.h"
#include "MsgBox.h"
#include "ZAVPOS.h"

void GetStan(void) { g_TranObj.nStanZero = GetCfgInt("TRANSACTION.STAN") == 0 ? 1 : 0; }

int CountShiftNoTrans(int shift) {
  if (Journal_Count(JOURNAL_TRAN) <= 0) return 0;
  if (GetShiftStatus() == 0) return Journal_Count(JOURNAL_TRAN);
  if (shift == 0) return 0;
  int n = 0;
  if (Journal_First(JOURNAL_TRAN) < 0) return 0;
  do {
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
    if (g_TranObj.nShiftNo == shift) n++;
  } while (Journal_Next(JOURNAL_TRAN) >= 0);
  return n;
}

void DeleteShiftTrans(void) {
  const int kMsgBoxError = 3;
  const char *title = "حذف تراکنش";
  char voucherTid[10];
  CfgText("VOUCHER.HOST.TID", voucherTid, sizeof voucherTid);
  int mainTerminal = IsMainTerminalId();
  if (Journal_Count(JOURNAL_TRAN) <= 0) {
    ClearTranAndLastTkt();
    DispMsgBox(kMsgBoxError, title, "تراکنشی وجود ندارد", NULL, 1000);
    return;
  }
  if (CountShiftTrans() == 0) {
    DispMsgBox(kMsgBoxError, title, "شماره رکورد پیدا نشد", NULL, 1000);
    return;
  }
  // The records go in one rebuild of the journal rather than one each: a
  // delete from the middle rewrites the file.
  std::vector<int> doomed;
  int index = Journal_First(JOURNAL_TRAN);
  while (index >= 0) {
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
    const char *tid = TranSlot(&g_TranObj, TRAN_SLOT_F41);
    bool ours = strncmp(tid, m_szTerminal, 8) == 0 || (mainTerminal && strncmp(tid, voucherTid, 8) == 0);
    if (g_TranObj.nShiftNo != 0 && ours) doomed.push_back(index);
    index = Journal_Next(JOURNAL_TRAN);
  }
  if (doomed.empty()) return;
  if (Journal_DeleteMany(JOURNAL_TRAN, doomed.data(), static_cast<int>(doomed.size())) < 0) return;
  // The last tickets lose the same places, deleted one by one as they stand.
  for (size_t k = 0; k < doomed.size(); ++k) Journal_Delete(JOURNAL_LASTTKT, doomed[k] - static_cast<int>(k));
}
