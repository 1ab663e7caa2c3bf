// The data an accepted answer carries besides its response code: top-up
// voucher, fuel-card balance, lottery mark, account balances and the lists.
#pragma once
#include <stdint.h>

// Account balances of a balance inquiry (or a credit-card purchase).
struct BalanceRow {
  char szBalance[16];  // 12 digits
  int32_t nAccountType;
  int32_t nBalanceType;
  int32_t nSign;  // 1 credit, 0 debit
};
struct BalanceList {
  int32_t nCount;  // rows stored, 0..4
  BalanceRow rows[4];
};
static_assert(sizeof(BalanceList) == 116, "balance list layout");
extern BalanceList g_BalanceTranObj;

// After every accepted answer, on g_TranObj: RespCode from field 39, then the
// additional data of the transaction's kind. Only fields the answer carries
// are read.
void ProcessRespAddData(void);
