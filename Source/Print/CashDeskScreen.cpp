// The day's purchases, top-ups and bills on screen, without printing. Sums are
// 64-bit; an approved record of a type the screen does not show is passed over.
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "MsgBox.h"
#include "ReportScan.h"
#include "ReportScreens.h"
#include "Reprints.h"
#include "ScreenRows.h"
#include "TextEntry.h"
#include "ZAVUIDisplay.h"

namespace {

const char kTitle[] = "گزارش سرجمع صندوق";

// The defaults let through every merchant, shift and hour, but the day 0/0/0 fits no real date:
// the day must be set before Tally.
struct Filter {
  char tid[9] = {0};
  uint8_t oneMerchant = 0;
  bool shift = false;
  int shiftNo = 0;
  JalaliDate day{0, 0, 0};
  int fromHour = 0, toHour = 24;  // from <= hour < to
};

// Both arrays share one index, the k chosen in Tally.
struct Sums {
  int count[3] = {0, 0, 0};  // purchases, top-ups, bills
  int64_t sum[3] = {0, 0, 0};
};

// Decides whether a record passes the filter; the kind of transaction is left to Tally.
bool Counts(const TranObj &t, const Filter &f) {
  if (strncmp(t.RespCode, "00", 2) != 0) return false;
  // Shift number 0 means no shift, so such a record never passes a shift filter, not even one for
  // number 0.
  if (f.shift && (t.nShiftNo == 0 || t.nShiftNo != f.shiftNo)) return false;
  if (f.oneMerchant && strncmp(TranSlot(&t, TRAN_SLOT_F41), f.tid, 8) != 0) return false;
  JalaliDate d = ReportRecordDate(t);
  if (d.year != f.day.year || d.month != f.day.month || d.day != f.day.day) return false;
  const char *f12 = TranSlot(&t, IsoRecordOffset(12));
  // The hour is the first two characters of field 12: "143000" gives 1 * 10 + 4 = 14. Anything but
  // two digits counts as hour 0.
  int hour = f12[0] >= '0' && f12[0] <= '9' && f12[1] >= '0' && f12[1] <= '9' ? (f12[0] - '0') * 10 + f12[1] - '0' : 0;
  // The upper hour is excluded: 8 to 12 takes 08:00 up to 11:59. When the two are equal or
  // reversed nothing passes.
  return hour >= f.fromHour && hour < f.toHour;
}

// Walks the journal once, reading each record into the shared g_TranObj, whose former contents are
// lost. An empty journal gives zeros, and a failed read ends the walk with the sums so far.
Sums Tally(const Filter &f) {
  Sums s;
  if (Journal_First(JOURNAL_TRAN) < 0) return s;
  do {
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
    const TranObj &t = g_TranObj;
    // In a do-while loop, continue jumps to the condition, so Journal_Next still moves on to the
    // next record.
    if (!Counts(t, f)) continue;
    int k = -1;
    // A type 1 or 32 record with the gas or fuel card flag matches none of the branches, so k
    // stays -1.
    if ((t.TransType == 1 || t.TransType == 32) && !t.bGasCard && !t.bFuelCard) k = 0;
    else if (t.TransType == 8) k = 1;
    else if (t.TransType == 7) k = 2;
    if (k < 0) continue;  // bread, fuel and other kinds are not shown here
    s.count[k]++;
    s.sum[k] += RecordAmount(t);
  } while (Journal_Next(JOURNAL_TRAN) >= 0);
  return s;
}

void Show(const Sums &s) { ShowCashDeskSummary(s.count[0], s.sum[0], s.count[1], s.sum[1], s.count[2], s.sum[2]); }

// The merchant of a multi-merchant terminal; false when left.
bool Merchant(Filter &f) {
  // Cleared ahead of the multi-merchant test, so a single-merchant terminal starts with it empty
  // too.
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  if (!IsMultiMerchant()) return true;
  // The selection needs room for a name, but only the terminal id and the flag go into the filter.
  char name[41] = {0};
  return SelectReportMerchant(f.tid, name, &f.oneMerchant) != 22;
}

bool JournalHasRecords() {
  if (Journal_Count(JOURNAL_TRAN) > 0) return true;
  DispMsgBox(MSGBOX_ERROR, kTitle, "شماره رکورد پیدا نشد", nullptr, 1000);
  return false;
}

Filter Today() {
  Filter f;
  char d[3], m[3], y[5];
  GetTodayJalali(d, m, y);
  f.day = {atoi(y), atoi(m), atoi(d)};
  return f;
}

// Shift (when shift mode is on) and the day asked; false when left.
bool AskShiftAndDay(Filter &f) {
  // A false answer here only leaves the shift filter off; it is the date question that can end the
  // dialog.
  f.shift = AskReportShift(kTitle, &f.shiftNo);
  return AskReportDate("تاریخ شروع را وارد کنید", f.day);
}

}  // namespace

void ShowCashDeskToday(void) {
  if (!JournalHasRecords()) return;
  Filter f = Today();
  if (!Merchant(f)) return;
  // With shifts on, a record must belong to the current shift and also carry today's date;
  // otherwise the whole day is added up.
  if (GetShiftStatus() != 0) {
    f.shift = true;
    f.shiftNo = GetShiftNo();
  }
  Show(Tally(f));
}

void ShowCashDeskByShift(void) {
  if (!JournalHasRecords()) return;
  Filter f;
  if (!Merchant(f) || !AskShiftAndDay(f)) return;
  Show(Tally(f));
}

void ShowCashDeskByTime(void) {
  if (!JournalHasRecords()) return;
  Filter f;
  if (!Merchant(f) || !AskShiftAndDay(f)) return;
  // These defaults cover the whole day; 24 is needed as the end because the upper hour is
  // excluded.
  char from[8] = "00", to[8] = "24";
  if (GetInput(kTitle, nullptr, "از ساعت", 1, 0, 1, 2, from) != 0) return;
  if (GetInput(kTitle, nullptr, "تا ساعت", 1, 0, 1, 2, to) != 0) return;
  f.fromHour = atoi(from);
  f.toHour = atoi(to);
  Show(Tally(f));
}

// Draws the three counts and sums, then reads one key. The inner block ends the screen guard
// before that key is read.
void ShowCashDeskSummary(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                         int64_t billSum) {
  {
    UIScreenGuard guard;
    const int h = ScreenFont(22);
    ScreenTitle(GetShiftStatus() != 0 ? " نمایش سرجمع صندوق شیفت جاری" : " نمایش سرجمع صندوق روز جاری", 2);
    ScreenFont(19);
    struct {
      const char *label;
      bool sum;
      int64_t value;
    } rows[] = {{"تعداد خرید:", false, purchaseCount}, {"مبلغ خرید:", true, purchaseSum},
                {"تعداد شارژ:", false, topupCount},    {"مبلغ شارژ:", true, topupSum},
                {"تعداد قبض:", false, billCount},      {"مبلغ قبض:", true, billSum}};
    // The height comes from the title font although the rows use a smaller one. With a height of
    // 25 the rows start at 46, 76, 106 and so on.
    int y = h + 21;
    for (const auto &r : rows) {
      char digits[24], v[64];
      // Turned into text first, since FormatAmountComma works on a string of digits; PRId64 keeps
      // large sums whole.
      snprintf(digits, sizeof digits, "%" PRId64, r.value);
      if (r.sum) snprintf(v, sizeof v, "%s ریال", FormatAmountComma(digits));
      else snprintf(v, sizeof v, "%s", digits);
      ScreenRow(y, h, r.label, v, SCREEN_BLACK);
      y += h + 5;
    }
    UIDispFlip();
  }
  // Key 0 is a hidden switch for the transaction list's password; another key just closes the
  // screen.
  if (kbGetKey() == '0') ToggleTranListPassword();
}
