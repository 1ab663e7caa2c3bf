// Screens over the journal and the terminal: the day's totals, the transaction
// viewer and the last purchases, the QR purchase list, device and server
// information; and the short prints that are not receipts.
#pragma once
#include <stdint.h>

// Today's (or the current shift's) purchases, top-ups and bills on screen.
void ShowCashDeskToday(void);
void ShowCashDeskSummary(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                         int64_t billSum);
void ShowCashDeskByShift(void);
void ShowCashDeskByTime(void);

// The transaction viewer from the newest approved transaction; the detail
// screens answer 1 (newer), 0 (older) or -1 (leave).
void ShowLastTran(void);
int ShowLastTranDetail(int count, int index);
int ShowTranDetail(void);
// The last approved purchases, five to a page.
void ShowLastSales(void);
void ShowLastSaleRow(int *y, int h);
// Browsers over the detail screen.
void ShowTranByDate(int kind);
void ShowTranByDateTime(int kind);
void ShowTranDateToDate(void);
void ShowTranByTrace(void);
void ShowTranByRRN(void);
int ShowTranDetailRRN(void);

// The host's list of QR purchases; the detail answers 0 (previous), 1 (next) or -1.
void ShowQRTrans(void);
int ShowQRTranDetail(int index);

// Each returns after a key or 30 seconds.
void ShowDeviceInfo(void);
void ShowDeviceInfoFull(void);
void ShowServerInfo(void);

// The operator exchange's results, the bread price list and the notice of a
// terminal that is not registered.
void PrintMultiMerchantConfig(const char *tidBefore, const char *midBefore);
void PrintMultiMerchantList(void);
void PrintNaanItemList(void);
void PrintTerminalInfo(void);
