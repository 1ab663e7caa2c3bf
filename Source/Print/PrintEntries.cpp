// Entry points of the receipts and reports subsystem not built yet (reports,
// configuration prints and information screens): each does nothing. They are
// weak, so that the real entry wins as soon as it is defined.
#include "PrintEntries.h"

#define PENDING __attribute__((weak))

PENDING void PrintMultiMerchantConfig(const char *, const char *) {}

PENDING void PrintMultiMerchantList() {}

PENDING void PrintTerminalInfo() {}

PENDING void ShowCashDeskToday() {}

PENDING void ShowDeviceInfoFull() {}

PENDING void ShowServerInfo() {}

PENDING void ShowLastSales() {}

PENDING void ShowLastTran() {}
