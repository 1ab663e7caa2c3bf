// Stand-ins for what the receipts need of host messaging and the flows; weak,
// so that the real definitions win as they land (each goes then).
#include "PrintPending.h"

#include <string.h>

#define PENDING __attribute__((weak))

PENDING BalanceList g_BalanceTranObj;
PENDING OilInquiry g_OilInquiryObj;
PENDING GasInquiry g_GasInquiryObj;
PENDING char QRTranRRN_[15];
PENDING char gszMediaAnbar[50];

static char *Texts(const char *code, char *out) {
  strcpy(out, code && code[0] == '0' && code[1] == '0' ? "عملیات موفق" : "عملیات ناموفق");
  return out;
}

PENDING char *ConvRespCode2(const char *code, char *out) { return Texts(code, out); }
PENDING char *ConvRespCode3(const char *code, char *out) { return Texts(code, out); }
PENDING char *ConvRespCodeSpecialPrint(const char *code, char *out) { return Texts(code, out); }
