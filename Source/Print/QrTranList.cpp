// The QR purchases the host listed after a QR inquiry, one at a time on the
// detail layout of the transaction viewer.
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "Jalali.h"
#include "MsgBox.h"
#include "PrintReceipt.h"
#include "ReportScreens.h"
#include "ScreenRows.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

namespace {

// Holds the host's count within 0 and the capacity of the array. Both functions below go through
// it, so an index they accept lies inside rows; the capacity follows the array if its size
// changes.
int Count() {
  int n = g_QRTranObj.nCount;
  int max = (int)(sizeof g_QRTranObj.rows / sizeof g_QRTranObj.rows[0]);
  return n < 0 ? 0 : n > max ? max : n;
}

}  // namespace

void ShowQRTrans(void) {
  const int count = Count();
  if (count == 0) {
    DispMsgBox(MSGBOX_ERROR, "تراکنش کیو آر", "موردی یافت نشد", nullptr, 1000);
    return;
  }
  // Only a negative result ends the loop. At the first or last row the step is not taken and the
  // same row is drawn again.
  for (int i = 0;;) {
    int r = ShowQRTranDetail(i);
    if (r < 0) return;
    if (r == 0 && i > 0) --i;
    else if (r == 1 && i < count - 1) ++i;
  }
}

int ShowQRTranDetail(int index) {
  const int count = Count();
  if (index < 0 || index >= count) return -1;
  const QRTranRow &r = g_QRTranObj.rows[index];
  {
    // The guard's scope closes after the flip, before the wait for a key, so it is not held while
    // the user reads.
    UIScreenGuard guard;
    const int h = ScreenFont(19);
    ScreenTitle("خرید کیو آر - کلید سبز چاپ", 2);
    char text[96], pan[20], dt[16];
    int y = h + 25;
    snprintf(pan, sizeof pan, "%.16s", r.szPan);
    // 1234567890123456 shows as 123456****3456. With fewer than 12 digits the second part starts
    // at the terminator and is empty.
    snprintf(text, sizeof text, "%.6s****%.4s", pan, pan + strnlen(pan, 12));
    ScreenRow(y, h, "شماره کارت", text, SCREEN_BLACK);
    snprintf(dt, sizeof dt, "%.14s", r.szDateTime);
    // The time follows the eight date digits: 143005 becomes 14:30:05. The strnlen offsets stop at
    // the terminator of a short text.
    const char *t = dt + strnlen(dt, 8);
    char time[16], date[24];
    snprintf(time, sizeof time, "%.2s:%.2s:%.2s", t, t + strnlen(t, 2), t + strnlen(t, 4));
    JalaliDate d = GregorianToJalali(dt);
    snprintf(date, sizeof date, "%04d/%02d/%02d", d.year, d.month, d.day);
    y += h + 9;
    ScreenRow(y, h, time, date, SCREEN_BLACK);
    snprintf(text, sizeof text, "%.6s", r.szStan);
    y += h + 9;
    ScreenRow(y, h, "پیگیری", text, SCREEN_BLACK);
    snprintf(text, sizeof text, "%.12s", r.szRrn);
    y += h + 9;
    ScreenRow(y, h, "مرجع", text, SCREEN_BLACK);
    char digits[16];
    snprintf(digits, sizeof digits, "%.12s", r.szAmount);
    StripLeadingZeros(digits);
    snprintf(text, sizeof text, "%s ریال", FormatAmountComma(digits));
    y += h + 9;
    ScreenRow(y, h, "مبلغ", text, SCREEN_BLACK);
    snprintf(text, sizeof text, "%d از %d", index + 1, count);
    y += h;
    UIDispText(10, y, 300, 35, 1, ConvTextForDisp(text), SCREEN_BLACK, 0);
    UIDispFlip();
  }
  int key = kbGetKey();
  if (key == KEY_UP) return 0;
  if (key == KEY_DOWN) return 1;
  // After printing, Enter falls through to -1 like an unassigned key, which also closes the list.
  if (key == KEY_ENTER) PrintQRTransReceipt(g_TranObj.TransType, index);
  return -1;
}
