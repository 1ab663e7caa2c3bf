// What the receipts read from host messaging and the flows, declared as their
// subsystems give them; weak stand-ins in PrintPending.cpp until they land.
#pragma once
#include <stdint.h>

struct BalanceRow {
  char szBalance[16];
  int32_t nAccountType;
  int32_t nBalanceType;
  int32_t nSign;  // 1 credit, 0 debit
};
struct BalanceList {
  int32_t nCount;
  BalanceRow rows[4];
};
struct OilInquiry {
  int32_t nKind;
  int32_t nLitres;
};
struct GasInquiry {
  int32_t nKind;
  int32_t nQuantity;
  int32_t nValue;
};
extern BalanceList g_BalanceTranObj;
extern OilInquiry g_OilInquiryObj;
extern GasInquiry g_GasInquiryObj;
// Reference of the last new QR purchase.
extern char QRTranRRN_[15];
// Medium text of warehouse receipts.
extern char gszMediaAnbar[50];

extern "C" {
int wnet_signal(int *level);
int wifi_get_signal(int *level);
}
