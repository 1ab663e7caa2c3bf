// The journal reports keep no running totals: every report reads the whole
// transaction journal and tallies what its filters let through. Sums are
// 64-bit throughout, so one large purchase or many bills never wrap.
#include "ReportScan.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "Journal.h"
#include "MsgBox.h"
#include "ReportSheets.h"
#include "TextEntry.h"
#include "TranObj.h"

char m_szNameOfReport[210];

namespace {

const char kTitleSummary[] = "گزارش سرجمع";
const char kTitleShift[] = "گزارش تغییر شیفت";
const char kNothingFound[] = "شماره رکورد پیدا نشد";
const uint8_t kSheetSummary = 0;  // the sheet's title "گزارش سرجمع صندوق"
const uint8_t kSheetShift = 1;

struct Tally {
  int purchaseCount, fuelCount, breadCount, billCount, topupCount;
  int64_t purchaseSum, fuelSum, breadSum, billSum, topupSum, fuelQuantity;
  int tallied;
  int lastShift;  // of the last record that passed the filters
};

enum ShiftFilter { ANY_RECORD, ANY_SHIFT, ONE_SHIFT };

struct Filter {
  ShiftFilter shift;
  int shiftNo;  // ONE_SHIFT
  bool terminal;
};

// Leading decimal digits of a text of at most size bytes; a value beyond 18
// digits stays at 18 nines rather than wrapping.
int64_t Digits(const char *s, size_t size) {
  int64_t v = 0;
  for (size_t i = 0; i < size && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v > 99999999999999999LL) return 999999999999999999LL;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

bool Passes(const TranObj &t, const Filter &f, const char *voucherTid, bool mainTerminal) {
  if (f.shift == ANY_SHIFT && t.nShiftNo == 0) return false;
  if (f.shift == ONE_SHIFT && (t.nShiftNo == 0 || t.nShiftNo != f.shiftNo)) return false;
  if (strncmp(t.RespCode, "00", 2) != 0) return false;
  if (!f.terminal) return true;
  const char *tid = TranSlot(&t, TRAN_SLOT_F41);
  return strncmp(tid, m_szTerminal, 8) == 0 || (mainTerminal && strncmp(tid, voucherTid, 8) == 0);
}

// Adds the record to its kind; false for a type no report line holds.
bool Add(Tally &s, const TranObj &t) {
  int64_t amount = Digits(TranSlot(&t, TRAN_SLOT_F4), 12);
  bool gasOrFuel = t.bGasCard || t.bFuelCard;
  if ((t.TransType == TRANS_SALE || t.TransType == TRANS_CAMPAIGN_SALE) && !gasOrFuel) {
    if (t.bTashim) amount = Digits(t.szMerchantAmt, sizeof t.szMerchantAmt);
    s.purchaseCount++;
    s.purchaseSum += amount;
  } else if (t.TransType == TRANS_FUEL_SALE || t.TransType == TRANS_GAS_SALE || gasOrFuel) {
    const int32_t kg = t.nGasDistributor[2];
    s.fuelCount++;
    s.fuelSum += amount;
    s.fuelQuantity += t.nGasUnit == 1 ? static_cast<int64_t>(t.nQuantity) * kg : t.nQuantity;
  } else if (t.TransType == TRANS_NAAN_SALE) {
    s.breadCount++;
    s.breadSum += amount;
  } else if (t.TransType == TRANS_BILL_PAY) {
    s.billCount++;
    s.billSum += amount;
  } else if (t.TransType == TRANS_TOPUP) {
    s.topupCount++;
    s.topupSum += amount;
  } else {
    return false;
  }
  return true;
}

// One pass over the journal. A record of a type that no line holds is passed
// over: stopping there would print a short report, and the shift change that
// follows would delete records that no report showed.
Tally Walk(const Filter &f) {
  Tally s;
  memset(&s, 0, sizeof s);
  char voucherTid[12] = {0};
  bool mainTerminal = false;
  if (f.terminal) {
    CfgText("VOUCHER.HOST.TID", voucherTid, sizeof voucherTid);
    mainTerminal = IsMainTerminalId() != 0;
  }
  if (Journal_First(JOURNAL_TRAN) < 0) return s;
  do {
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
    if (!Passes(g_TranObj, f, voucherTid, mainTerminal)) continue;
    if (!Add(s, g_TranObj)) continue;
    s.tallied++;
    s.lastShift = g_TranObj.nShiftNo;
  } while (Journal_Next(JOURNAL_TRAN) >= 0);
  return s;
}

struct Stamp {
  char date[16];
  char time[16];
};

Stamp Now() {
  Stamp s;
  ReportClockTexts(s.date, s.time);
  return s;
}

void SetTitle(const char *title) {
  memset(m_szNameOfReport, 0, sizeof m_szNameOfReport);
  snprintf(m_szNameOfReport, sizeof m_szNameOfReport, "%s", title);
}

int NothingFound(const char *title) { return DispMsgBox(MSGBOX_ERROR, title, kNothingFound, NULL, 1000); }

bool JournalEmpty(void) { return Journal_Count(JOURNAL_TRAN) <= 0; }

Filter CurrentShift(int currentShiftOnly) {
  Filter f = {ANY_RECORD, 0, false};
  if (GetShiftStatus() != 0 && currentShiftOnly) {
    f.shift = ONE_SHIFT;
    f.shiftNo = GetShiftNo();
  }
  return f;
}

int Hours(const Tally &s, const Stamp &at, uint8_t title, const char *heading, const char *terminal) {
  return PrintShiftReportHours(s.purchaseCount, s.purchaseSum, s.topupCount, s.topupSum, s.billCount, s.billSum, 1,
                               title, at.date, at.time, 0, "", "", s.breadCount, s.breadSum, s.fuelCount, s.fuelSum,
                               heading, terminal, s.fuelQuantity) != 0
             ? 1
             : 0;
}

int Times(const Tally &s, const Stamp &at, uint8_t title, int shiftNo, int shiftTimes) {
  return PrintShiftReportTimes(s.purchaseCount, s.purchaseSum, s.topupCount, s.topupSum, s.billCount, s.billSum, 1,
                               title, at.date, at.time, shiftNo, shiftTimes, 0, "", "", s.breadCount, s.breadSum,
                               s.fuelCount, s.fuelSum) != 0
             ? 1
             : 0;
}

// The result of a walk that tallied nothing.
int Empty(int silent, const char *title) {
  if (!silent) NothingFound(title);
  return 0;
}

bool IsApprovedPurchase(const TranObj &t) {
  if (strncmp(t.RespCode, "00", 2) != 0) return false;
  switch (t.TransType) {
    case TRANS_SALE:
    case TRANS_SALE_WITH_ID:
    case TRANS_GOODS_SALE:
    case TRANS_SALE_SPECIAL_BIN:
    case TRANS_CAMPAIGN_SALE:
    case TRANS_NAAN_SALE: return true;
    default: return false;
  }
}

}  // namespace

int ReportSummary(int silent) {
  SetTitle(kTitleSummary);
  if (JournalEmpty()) return Empty(silent, kTitleSummary);
  Stamp at = Now();
  Filter f = {ANY_RECORD, 0, false};
  Tally s = Walk(f);
  if (s.tallied == 0) return Empty(silent, kTitleSummary);
  return Hours(s, at, kSheetSummary, "", "");
}

int ReportShiftChange(int silent, int currentShiftOnly, const char *heading, const char *terminal) {
  SetTitle(kTitleShift);
  if (JournalEmpty()) return Empty(silent, kTitleShift);
  if (GetShiftStatus() != 0 && GetShiftNo() == 0) return Empty(0, kTitleShift);
  Stamp at = Now();
  Filter f = CurrentShift(currentShiftOnly);
  f.terminal = true;
  Tally s = Walk(f);
  if (s.tallied == 0) return Empty(silent, kTitleShift);
  return Hours(s, at, kSheetSummary, heading ? heading : "", terminal ? terminal : "");
}

int ReportShiftChangeMerchant(void) {
  SetTitle(kTitleShift);
  if (JournalEmpty() || GetShiftNo() == 0 || CountShiftTrans() < 1) return Empty(0, kTitleShift);
  Stamp at = Now();
  Filter f = {ANY_SHIFT, 0, true};
  Tally s = Walk(f);
  if (s.tallied == 0) return Empty(0, kTitleShift);
  return Hours(s, at, kSheetShift, "", "");
}

int ReportShiftChangeTimes(int silent, int currentShiftOnly) {
  SetTitle(kTitleShift);
  if (JournalEmpty()) return Empty(silent, kTitleShift);
  if (CountShiftTrans() <= 0) return Empty(0, kTitleShift);
  Stamp at = Now();
  Tally s = Walk(CurrentShift(currentShiftOnly));
  if (s.tallied == 0) return Empty(silent, kTitleShift);
  return Times(s, at, kSheetShift, s.lastShift, 1);
}

int ReportSummaryByShift(void) {
  SetTitle(kTitleSummary);
  if (JournalEmpty() || GetShiftNo() == 0 || CountShiftTrans() <= 0) return NothingFound(kTitleSummary);
  int shift = 1;
  for (; shift <= GetShiftNo(); ++shift) {
    Stamp at = Now();
    Filter f = {ONE_SHIFT, shift, false};
    Tally s = Walk(f);
    if (s.tallied > 0) Times(s, at, kSheetSummary, shift, 0);
  }
  return GetShiftNo();
}

void GetTodayJalali(char *day, char *month, char *year) {
  char date[9] = {0};
  GetDateTime(date, NULL);
  JalaliDate j = GregorianToJalali(date);
  char text[32];
  snprintf(text, sizeof text, "%02d%02d%04d", j.day % 100, j.month % 100, j.year % 10000);
  memcpy(day, text, 2);
  day[2] = 0;
  memcpy(month, text + 2, 2);
  month[2] = 0;
  memcpy(year, text + 4, 4);
  year[4] = 0;
}

int SeekLastSales(int n) {
  if (n <= 0) {
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) return -1;
    while (!IsApprovedPurchase(g_TranObj)) {
      if (Journal_Prev(JOURNAL_TRAN) < 0 || Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) return -1;
    }
    return 0;
  }
  int counted = 0;
  while (counted < n) {
    if (Journal_Prev(JOURNAL_TRAN) < 0 || Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) return -1;
    if (IsApprovedPurchase(g_TranObj)) counted++;
  }
  return n;
}

JalaliDate ReportRecordDate(const TranObj &t) {
  char g[9];
  snprintf(g, sizeof g, "%.4s%.4s", t.szTranDate, TranSlot(&t, IsoRecordOffset(13)));
  return GregorianToJalali(g);
}

void ReportClockTexts(char *date, char *time) {
  char d[9] = {0}, t[7] = {0};
  GetDateTime(d, t);
  JalaliDate j = GregorianToJalali(d);
  snprintf(date, 16, "%d/%d/%d", j.year % 10000, j.month % 100, j.day % 100);
  snprintf(time, 16, "%.2s:%.2s:%.2s", t, t + 2, t + 4);
}

bool AskReportDate(const char *prompt, JalaliDate &out) {
  char d[3], m[3], y[5], buf[16];
  GetTodayJalali(d, m, y);
  snprintf(buf, sizeof buf, "%s%s%s", y, m, d);
  char year[5] = "", month[3] = "", day[3] = "";
  if (GetDate(buf, 0, 0, prompt, year, month, day) != 1) return false;
  out = {atoi(year), atoi(month), atoi(day)};
  return true;
}

bool AskReportShift(const char *title, int *shiftNo) {
  if (GetShiftStatus() == 0) return false;
  char buf[8];
  snprintf(buf, sizeof buf, "%d", GetShiftNo() % 100);
  if (GetInput(title, nullptr, "شماره شیفت", 1, 0, 1, 2, buf) != 0) return false;
  *shiftNo = atoi(buf);
  return true;
}
