// Entry points of the receipts and reports subsystem. The printing bodies are
// still to come; until then each one does nothing and reports nothing printed.
// They are weak, so that the real entry wins as soon as its subsystem defines it.
#include "PrintEntries.h"

#define PENDING __attribute__((weak))

PENDING int Current_YValue = 0;
PENDING int Customer_Copy = 0;
PENDING int g_PrePrintFlag = 0;

PENDING void InitPrinterCanvas() {}

PENDING void ResetReceiptState() {
  Customer_Copy = 0;
  Current_YValue = 0;
  g_PrePrintFlag = 0;
}

PENDING int PrePrintTrans(int) { return 0; }

PENDING int PrintTransaction(int) { return 0; }

PENDING int SaveLastTicket() { return 0; }

PENDING void PrintMultiMerchantConfig(const char *, const char *) {}

PENDING void PrintMultiMerchantList() {}

PENDING void PrintTerminalInfo() {}

PENDING int PrnBinToHex(char *out, const unsigned char *data, int n) {
  static const char kHex[] = "0123456789ABCDEF";
  if (n < 0) n = 0;
  for (int i = 0; i < n; ++i) {
    out[2 * i] = kHex[data[i] >> 4];
    out[2 * i + 1] = kHex[data[i] & 0x0F];
  }
  out[2 * n] = 0;
  return 2 * n;
}

PENDING void ShowCashDeskToday() {}

PENDING void ShowDeviceInfoFull() {}

PENDING void ShowServerInfo() {}

PENDING void ShowLastSales() {}

PENDING void ShowLastTran() {}
