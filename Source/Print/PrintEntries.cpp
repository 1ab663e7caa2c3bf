// Entry points of the receipts and reports subsystem. The printing bodies are
// still to come; until then each one does nothing and reports nothing printed.
#include "PrintEntries.h"

int Current_YValue = 0;
int Customer_Copy = 0;
int g_PrePrintFlag = 0;

void InitPrinterCanvas() {}

void ResetReceiptState() {
  Customer_Copy = 0;
  Current_YValue = 0;
  g_PrePrintFlag = 0;
}

int PrePrintTrans(int) { return 0; }

int PrintTransaction(int) { return 0; }

int SaveLastTicket() { return 0; }

void PrintMultiMerchantConfig(const char *, const char *) {}

void PrintMultiMerchantList() {}

void PrintTerminalInfo() {}

int PrnBinToHex(char *out, const unsigned char *data, int n) {
  static const char kHex[] = "0123456789ABCDEF";
  if (n < 0) n = 0;
  for (int i = 0; i < n; ++i) {
    out[2 * i] = kHex[data[i] >> 4];
    out[2 * i + 1] = kHex[data[i] & 0x0F];
  }
  out[2 * n] = 0;
  return 2 * n;
}

void ShowCashDeskToday() {}

void ShowDeviceInfoFull() {}

void ShowServerInfo() {}

void ShowLastSales() {}

void ShowLastTran() {}
