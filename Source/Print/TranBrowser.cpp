// Approved transactions of the journal on screen: the viewer that steps
// through them one at a time, the last purchases five to a page, and browsers
// by date, time, trace and reference number over the same detail screen.
// Every screen reads journal records into g_TranObj.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "MsgBox.h"
#include "PrintReceipt.h"
#include "ReportScan.h"
#include "ReportScreens.h"
#include "Reprints.h"
#include "ScreenRows.h"
#include "TextEntry.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

namespace {

const char kNothingFound[] = "شماره رکورد پیدا نشد";
const char kNoneFound[] = "موردی یافت نشد";

// Only the first two characters of RespCode decide, so whatever follows "00" is ignored.
bool Approved(const TranObj &t) { return strncmp(t.RespCode, "00", 2) == 0; }

bool ForViewer(const TranObj &t) { return Approved(t) && IsType(t.TransType, {1, 7, 8, 32, 37}); }

const char *Field(const TranObj &t, int fieldNo) { return TranSlot(&t, IsoRecordOffset(fieldNo)); }

// The kind shown on the detail screen. Types 1 and 32 are split further by flags, and the order of
// the tests settles records that carry several. An unlisted type gives an empty name rather than
// null, so the result can go straight into a format.
const char *TranName(const TranObj &t) {
  switch (t.TransType) {
    case 5:
    case 33: return "موجودی";
    case 37: return "خرید نان";
    case 7: return "پرداخت قبض";
    case 8: return "خرید شارژ";
    case 1:
    case 32:
      // A sale with an ID is settled here, before the refund flag is looked at. With both card
      // flags set, bSpecialBinCard wins over bRefahiCard.
      if (t.bSaleWithID) {
        if (t.bSpecialBinCard) return "خرید بهین کارت";
        return t.bRefahiCard ? "خرید رفاهی کارت" : "خرید با شناسه";
      }
      if (t.bRefund) return "برگشت از خرید";
      // Without an ID either card flag gives the plain purchase name, and it hides bVelmorSale and
      // bEasyPurchase, which are tested after it.
      if (t.bSpecialBinCard || t.bRefahiCard) return "خرید";
      if (t.bVelmorSale) return "خرید شبکه ولمور";
      if (t.bEasyPurchase) return "آسان خرید";
      return "خرید";
    default: return "";
  }
}

// "142530" becomes "14:25:30". strnlen keeps each offset inside a short field: "14" gives "14::"
// instead of reading past its terminator.
void TimeText(const char *f12, char *out, size_t size) {
  snprintf(out, size, "%.2s:%.2s:%.2s", f12, f12 + strnlen(f12, 2), f12 + strnlen(f12, 4));
}

// The detail screen of g_TranObj; a counter "(count-index)" when index > 0.
int Detail(int count, int index) {
  const TranObj &t = g_TranObj;
  {
    UIScreenGuard guard;
    const int h = ScreenFont(19);
    ScreenTitle("اطلاعات تراکنش - کلید سبز چاپ", 2);
    char text[160];
    if (index > 0) snprintf(text, sizeof text, "%s(%d-%d)", TranName(t), count, index);
    else snprintf(text, sizeof text, "%s", TranName(t));
    int y = h + 25;
    UIDispText(10, y, 300, h, 1, ConvTextForDisp(text), SCREEN_BLACK, 0);
    const char *pan = Field(t, 2);
    // The tail starts at the thirteenth digit, which makes it the last four of a 16-digit number.
    // In a shorter field strnlen stops at the end of the text.
    snprintf(text, sizeof text, "%.6s****%.4s", pan, pan + strnlen(pan, 12));
    y += h + 9;
    ScreenRow(y, h, "شماره کارت", text, SCREEN_BLACK);
    char time[16], date[24];
    TimeText(Field(t, 12), time, sizeof time);
    JalaliDate d = ReportRecordDate(t);
    snprintf(date, sizeof date, "%4.4d/%2.2d/%2.2d", d.year, d.month, d.day);
    y += h + 9;
    ScreenRow(y, h, time, date, SCREEN_BLACK);
    char stan[16];
    snprintf(stan, sizeof stan, "%.6s", Field(t, 11));
    StripLeadingZeros(stan);
    snprintf(text, sizeof text, "%s - %.12s", stan, Field(t, 37));
    y += h + 9;
    ScreenRow(y, h, "مرجع - پیگیری", text, SCREEN_BLACK);
    snprintf(text, sizeof text, "%s ریال", ScreenAmount(t));
    y += h + 9;
    ScreenRow(y, h, "مبلغ", text, SCREEN_BLACK);
    UIDispFlip();
  }
  int key = kbGetKey();
  if (key == KEY_UP) return 1;
  if (key == KEY_DOWN) return 0;
  // Printing and the toggle both fall through to -1, so the viewer closes after either of them.
  if (key == KEY_ENTER) PrintDuplicateTrans(t.TransType, 0);
  else if (key == '0') ToggleTranListPassword();
  return -1;
}

int Step(bool older) { return older ? Journal_Prev(JOURNAL_TRAN) : Journal_Next(JOURNAL_TRAN); }

// Moves the cursor in the direction given to the next record for the viewer
// (the record under it first when here), read into g_TranObj: its position. -1
// when there is none: the cursor and g_TranObj are then as before.
int SeekViewer(bool older, bool here) {
  int moved = 0;
  // ++moved is at least 1 and so always true here; it sits in the condition only to count the step
  // that has just succeeded.
  if (here || (Step(older) >= 0 && ++moved)) {
    for (;;) {
      int at = Journal_Read(JOURNAL_TRAN, &g_TranObj);
      if (at < 0) break;
      if (ForViewer(g_TranObj)) return at;
      if (Step(older) < 0) break;
      ++moved;
    }
  }
  for (; moved > 0; --moved) Step(!older);
  // The search has overwritten g_TranObj with records that did not fit, and the detail screen
  // draws from it, so the original record has to be read back.
  Journal_Read(JOURNAL_TRAN, &g_TranObj);
  return -1;
}

// Anything but two leading digits counts as hour 0, so such a record passes an hour range that
// starts at 0. The tests run left to right, so the second character of an empty field is not read.
int Hour(const char *f12) {
  return f12[0] >= '0' && f12[0] <= '9' && f12[1] >= '0' && f12[1] <= '9' ? (f12[0] - '0') * 10 + f12[1] - '0' : 0;
}

// Unlike the viewer, this takes types 2, 3 and 4 and leaves out 7 and 8. It yields the total in
// the page footer, while the rows come from SeekLastSales; both must accept the same records or
// the footer and the rows disagree.
bool ForPurchaseList(const TranObj &t) { return Approved(t) && IsType(t.TransType, {1, 2, 3, 4, 32, 37}); }

// Each draw starts again from the newest record, so no cursor position has to survive between
// pages. Page 0 is the newest; page 2 asks SeekLastSales to go on by 10.
void DrawSalesPage(int page, int count) {
  UIScreenGuard guard;
  const int h = ScreenFont(20);
  UIDispCls();
  UIDispPicture(0, 0, 320, 35, IMG_HEADER);
  UIDispText(10, 0, 300, 35, 1, ConvTextForDisp("آخرین خریدهای موفق"), SCREEN_WHITE, 0);
  int y = h + 10;
  UIDispText(10, y, 300, 35, 2, ConvTextForDisp(" تاریخ       ساعت              مبلغ به ریال"), SCREEN_BLACK, 0);
  y += h + 5;
  int shown = 0;
  if (Journal_Last(JOURNAL_TRAN) >= 0 && SeekLastSales(0) >= 0 && (page == 0 || SeekLastSales(5 * page) >= 0)) {
    for (; shown < 5; ++shown) {
      // The seek above already stands on the first row's record, so only later rows step on.
      if (shown > 0 && SeekLastSales(1) < 0) break;
      ShowLastSaleRow(&y, h);
    }
  }
  // Skips the height of the missing rows, which keeps the footer in the same place on a short last
  // page.
  y += (5 - shown) * (h + 5);
  // With 8 purchases page 1 gives 6 and 10; the second is cut to the total, and the footer reads
  // "6 - 8 / 8".
  int first = 5 * page + 1, last = 5 * page + 5;
  if (last > count) last = count;
  char range[48];
  snprintf(range, sizeof range, "%d - %d / %d", first, last, count);
  UIDispText(10, y - 5, 300, 35, 1, range, SCREEN_BLACK, 0);
  UIDispFlip();
}

bool DayMatches(const TranObj &t, const JalaliDate &day) {
  JalaliDate d = ReportRecordDate(t);
  return d.year == day.year && d.month == day.month && d.day == day.day;
}

// The answers that narrow a browse. tid counts only when oneMerchant is set, and shiftNo only when
// shift is; the defaults let every record through.
struct BrowseFilter {
  char tid[9] = {0};
  uint8_t oneMerchant = 0;
  bool shift = false;
  int shiftNo = 0;
};

// Merchant and shift of the browsers; false when left.
bool AskMerchantAndShift(const char *title, BrowseFilter &f) {
  if (IsMultiMerchant()) {
    char name[41] = {0};
    if (SelectReportMerchant(f.tid, name, &f.oneMerchant) == 22) return false;
  }
  f.shift = AskReportShift(title, &f.shiftNo);
  return true;
}

bool MerchantAndShift(const TranObj &t, const BrowseFilter &f) {
  if (f.shift && t.nShiftNo != f.shiftNo) return false;
  return !f.oneMerchant || strncmp(TranSlot(&t, TRAN_SLOT_F41), f.tid, 8) == 0;
}

// Shows every record that passes, oldest first, one key each; the box when none
// was shown. screen: the detail screen to use.
template <typename Pass>
void Browse(const char *title, Pass pass, int (*screen)(void) = ShowTranDetail, bool firstOnly = false) {
  int shown = 0;
  if (Journal_First(JOURNAL_TRAN) >= 0) {
    do {
      if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
      // In a do-while loop, continue goes to the condition, so the cursor still advances past a
      // record that does not pass.
      if (!pass(g_TranObj)) continue;
      ++shown;
      screen();
      if (firstOnly) break;
    } while (Journal_Next(JOURNAL_TRAN) >= 0);
  }
  if (shown == 0) DispMsgBox(MSGBOX_ERROR, title, kNothingFound, nullptr, 1000);
}

// Kind 0 also takes types 7 and 8; any other value keeps to 1, 32 and 37.
bool KindTypes(const TranObj &t, int kind) {
  return kind == 0 ? IsType(t.TransType, {1, 7, 8, 32, 37}) : IsType(t.TransType, {1, 32, 37});
}

}  // namespace

// An index below 1 is raised to 1, because Detail leaves the counter out for 0 and less.
int ShowLastTranDetail(int count, int index) { return Detail(count, index < 1 ? 1 : index); }

int ShowTranDetail(void) { return Detail(0, 0); }

// The counter shows places in the whole journal, not among the records the viewer accepts: with 40
// records and the newest fitting one at position 37, the title ends in "(40-38)".
void ShowLastTran(void) {
  const char kTitle[] = "نمایش آخرین تراکنش";
  int count = Journal_Count(JOURNAL_TRAN);
  if (count <= 0) {
    DispMsgBox(MSGBOX_ERROR, kTitle, kNothingFound, nullptr, 1000);
    return;
  }
  // The newest record is itself a candidate, so the search begins under the cursor instead of one
  // step before it.
  int at = Journal_Last(JOURNAL_TRAN) >= 0 ? SeekViewer(true, true) : -1;
  if (at < 0) {
    DispMsgBox(MSGBOX_ERROR, kTitle, kNoneFound, nullptr, 1000);
    return;
  }
  for (;;) {
    int r = ShowLastTranDetail(count, at + 1);
    if (r == 0) {
      at = SeekViewer(true, false);
      // Going older than the last fitting record closes the viewer, whereas going newer than the
      // first keeps it open.
      if (at < 0) return;
    } else if (r == 1) {
      int newer = SeekViewer(false, false);  // none: the same record again
      if (newer >= 0) at = newer;
    } else {
      return;
    }
  }
}

// Draws one row from g_TranObj and moves *y down to the next, so the caller can call it
// repeatedly.
void ShowLastSaleRow(int *y, int h) {
  const TranObj &t = g_TranObj;
  const char *f12 = Field(t, 12);
  char time[8], date[16];
  snprintf(time, sizeof time, "%2.2s:%2.2s", f12, f12 + strnlen(f12, 2));
  JalaliDate d = ReportRecordDate(t);
  // The remainders hold month and day to two digits each, so the column keeps its width.
  snprintf(date, sizeof date, "%02d/%02d", d.month % 100, d.day % 100);
  UIDispText(10, *y, 225, 35, 2, time, SCREEN_BLACK, 0);
  UIDispText(10, *y, 300, 35, 2, date, SCREEN_BLACK, 0);
  UIDispText(10, *y, 300, 35, 0, ScreenAmount(t), SCREEN_BLACK, 0);
  *y += h + 5;
}

// A full pass over the journal comes first, since the number of pages and the footer both need the
// total.
void ShowLastSales(void) {
  int count = 0;
  if (Journal_Last(JOURNAL_TRAN) >= 0) {
    do {
      if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
      if (ForPurchaseList(g_TranObj)) ++count;
    } while (Journal_Prev(JOURNAL_TRAN) >= 0);
  }
  if (count == 0) {
    DispMsgBox(MSGBOX_ERROR, nullptr, kNoneFound, nullptr, 1000);
    return;
  }
  // Rounds up: 11 purchases give 15 / 5 = 3 pages, the last with a single row.
  const int pages = (count + 4) / 5;
  int page = 0;
  DrawSalesPage(page, count);
  for (;;) {
    UIFlushKeys();
    int key = UIWaitKeyMs(60000);
    if (key == KEY_DOWN) {
      // At either end the key is swallowed without a redraw, and a new wait of 60000 ms begins.
      if (page + 1 >= pages) continue;
      DrawSalesPage(++page, count);
    } else if (key == KEY_UP) {
      if (page == 0) continue;
      DrawSalesPage(--page, count);
    } else {
      return;
    }
  }
}

// Asks for nothing: every approved record of the kind is shown, oldest first. With an empty
// journal it returns without a message.
void ShowTranByDate(int kind) {
  if (Journal_Count(JOURNAL_TRAN) <= 0) return;
  Browse("نمایش تراکنش با تاریخ", [kind](const TranObj &t) { return Approved(t) && KindTypes(t, kind); });
}

void ShowTranByDateTime(int kind) {
  const char kTitle[] = "نمایش تراکنش با تاریخ";
  BrowseFilter f;
  if (!AskMerchantAndShift(kTitle, f)) return;
  JalaliDate day;
  if (!AskReportDate("تاریخ شروع را وارد کنید", day)) return;
  // The preset texts appear in the entry fields as initial values, so accepting both unchanged
  // covers the whole day.
  char from[8] = "00", to[8] = "24";
  if (GetInput(kTitle, nullptr, "از ساعت", 1, 0, 1, 2, from) != 0) return;
  if (GetInput(kTitle, nullptr, "تا ساعت", 1, 0, 1, 2, to) != 0) return;
  const int fromHour = atoi(from), toHour = atoi(to);
  // The end hour is excluded: 8 to 10 takes 08:00:00 up to 09:59:59, and equal hours match
  // nothing.
  Browse(kTitle, [&](const TranObj &t) {
    int hour = Hour(Field(t, 12));
    return Approved(t) && KindTypes(t, kind) && MerchantAndShift(t, f) && DayMatches(t, day) && hour >= fromHour &&
           hour < toHour;
  });
}

void ShowTranDateToDate(void) {
  const char kTitle[] = "تاریخ تا تاریخ";
  BrowseFilter f;
  if (!AskMerchantAndShift(kTitle, f)) return;
  JalaliDate from, to;
  if (!AskReportDate("تاریخ شروع را وارد کنید", from) || !AskReportDate("تاریخ پایان را وارد کنید", to)) return;
  // Packs each date into one number that sorts as dates do: 1402/07/15 becomes 14020715. Both end
  // days are included, and a start after the end matches nothing.
  const int a = from.year * 10000 + from.month * 100 + from.day, b = to.year * 10000 + to.month * 100 + to.day;
  Browse(kTitle, [&](const TranObj &t) {
    JalaliDate d = ReportRecordDate(t);
    int n = d.year * 10000 + d.month * 100 + d.day;
    return Approved(t) && KindTypes(t, 0) && MerchantAndShift(t, f) && n >= a && n <= b;
  });
}

void ShowTranByTrace(void) {
  const char kTitle[] = "نمایش تراکنش با پیگیری";
  char entry[8] = {0};
  if (GetInput(kTitle, nullptr, "شماره پیگیری", 1, 0, 1, 6, entry) != 0) return;
  char wanted[8];
  // The trace is compared as six digits, so an entry of "123" has to become "000123". The seventh
  // character compared is the terminator, which makes the match exact.
  snprintf(wanted, sizeof wanted, "%06d", TextToInt(entry) % 1000000);
  Browse(
      kTitle, [&](const TranObj &t) { return Approved(t) && strncmp(Field(t, 11), wanted, 7) == 0; }, ShowTranDetail,
      true);
}

void ShowTranByRRN(void) {
  const char kTitle[] = "نمایش تراکنش با مرجع";
  char entry[16] = {0};
  if (GetInput(kTitle, nullptr, "شماره مرجع", 1, 0, 1, 15, entry) != 0) return;
  // The reference is matched as typed, without padding. At most 15 characters can be entered, so
  // comparing 16 takes in the terminator and a mere prefix does not match.
  Browse(
      kTitle, [&](const TranObj &t) { return Approved(t) && strncmp(Field(t, 37), entry, 16) == 0; }, ShowTranDetailRRN,
      true);
}

// Draws the record in g_TranObj, waits for one key of any kind and returns -1. The guard's block
// ends before that wait.
int ShowTranDetailRRN(void) {
  const TranObj &t = g_TranObj;
  {
    UIScreenGuard guard;
    const int h = ScreenFont(22);
    ScreenTitle("اطلاعات تراکنش", 2);
    const char *name = "";
    if (IsType(t.TransType, {5, 33})) name = "موجودی";
    else if (IsType(t.TransType, {1, 32, 37})) name = "خرید";
    else if (t.TransType == 7) name = "پرداخت قبض";
    else if (t.TransType == 8) name = "خرید شارژ";
    int y = h + 25;
    UIDispText(10, y, 300, h, 1, ConvTextForDisp(name), SCREEN_BLACK, 0);
    IDirectFBFont *latin = UIDispGetFont(FONT_LATIN, 18);
    IDirectFBFont *farsi = UIDispGetFont(FONT_FARSI, 22);
    // Moves y before drawing, so each call lands one row lower. The font is switched for each half
    // because the label is Farsi and the value is digits.
    auto row = [&](const char *label, const char *value) {
      y += h + 9;
      UIDispSetFont(farsi);
      ScreenLabel(y, h, label, SCREEN_BLACK);
      UIDispSetFont(latin);
      ScreenValue(y, h, value, SCREEN_BLACK);
    };
    const char *pan = Field(t, 2);
    char text[96], time[16], date[24];
    snprintf(text, sizeof text, "%.6s******%.4s", pan, pan + strnlen(pan, 12));
    row("شماره کارت", text);
    TimeText(Field(t, 12), time, sizeof time);
    ReceiptClock c = ClockFromRecord(false);
    snprintf(date, sizeof date, "%04d/%02d/%02d", c.date.year, c.date.month, c.date.day);
    row(time, date);
    snprintf(text, sizeof text, "%.12s", Field(t, 37));
    row("شماره مرجع", text);
    row("مبلغ", ScreenAmount(t));
    UIDispFlip();
  }
  kbGetKey();
  return -1;
}
