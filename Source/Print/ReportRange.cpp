// Range reports: a selection asked step by step, one walk over the transaction
// journal, and the report printers fed as the walk goes. Sums are 64-bit; an
// approved record of a type no class holds is passed over, never the end of
// the walk. A listing stops at the first job that did not print, so an empty
// printer does not ask for paper once per record.
#include "ReportRange.h"

#include <inttypes.h>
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
#include "PrintReceipt.h"
#include "ReportPrint.h"
#include "ReportScan.h"
#include "ReportSheets.h"
#include "Reprints.h"
#include "SaleTypeStatus.h"
#include "TextEntry.h"

namespace {

const char kNothingFound[] = "شماره رکورد پیدا نشد";
const char kCashDesk[] = "گزارش سرجمع صندوق";

// Bits of a mask, combined with | by each report. START is the one that turns the entered dates
// into limits.
enum Step { MERCHANT = 1, SHIFT = 2, START = 4, END = 8, WINDOW = 16 };

// The defaults let records through, so a step that was not asked narrows nothing: the date limits
// run from 0 to 99999999, the window is off and no shift or merchant is compared.
struct Selection {
  char tid[9] = {0}, name[41] = {0};
  uint8_t oneMerchant = 0;
  bool shiftEntered = false;
  int shiftNo = 0;
  char shiftText[4] = "0";
  int from = 0, to = 99999999;  // Solar Hijri yyyymmdd
  JalaliDate fromDate{0, 0, 0}, toDate{0, 0, 0};
  bool window = false;
  int fromTime = 0, toTime = 235959;    // hhmmss
  char fromEnd[8] = "", toEnd[8] = "";  // "hh:mm" as entered
};

// Packs a date so that integer order is calendar order: 1403/2/5 becomes 14030205, which sorts
// before 14030210. The range test relies on this.
int DateNumber(const JalaliDate &d) { return d.year * 10000 + d.month * 100 + d.day; }

// Stops at the first non-digit or after n characters, so a record field needs no terminator.
// "093015" gives 93015; a field that starts with a blank gives 0.
int Digits(const char *s, size_t n) {
  int v = 0;
  for (size_t i = 0; i < n && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// out must hold three bytes, as the whole buffer with its terminator is copied. When the entry
// does not end with 0, out is left untouched and the caller ends the report.
bool AskTwoDigits(const char *title, const char *line, const char *initial, char *out) {
  char buf[3];
  snprintf(buf, sizeof buf, "%s", initial);
  if (GetInput(title, nullptr, line, 1, 0, 1, 2, buf) != 0) return false;
  memcpy(out, buf, sizeof buf);
  return true;
}

// The selection of the steps asked; false when the report ends here.
bool Select(const char *title, unsigned steps, Selection &s) {
  memset(m_szNameOfReport, 0, sizeof m_szNameOfReport);
  snprintf(m_szNameOfReport, sizeof m_szNameOfReport, "%s", title);
  // An empty journal is answered before any question is asked.
  if (Journal_Count(JOURNAL_TRAN) <= 0) {
    DispMsgBox(MSGBOX_ERROR, title, kNothingFound, nullptr, 1000);
    return false;
  }
  // Result 22 ends the report; any other goes on with whatever oneMerchant was set to. Without
  // several merchants the question is skipped and no terminal is compared.
  if ((steps & MERCHANT) && IsMultiMerchant() && SelectReportMerchant(s.tid, s.name, &s.oneMerchant) == 22)
    return false;
  // No shift entered is not an end: the report then covers all shifts, and shiftText stays "0".
  if ((steps & SHIFT) && AskReportShift(title, &s.shiftNo)) {
    s.shiftEntered = true;
    // At most the last two digits are kept for the heading, so 107 reads "7"; the filter still
    // compares the full shiftNo.
    snprintf(s.shiftText, sizeof s.shiftText, "%d", s.shiftNo % 100);
  }
  if (steps & START) {
    if (!AskReportDate("تاریخ شروع را وارد کنید", s.fromDate)) return false;
    // Without an END step the range is this single day.
    s.toDate = s.fromDate;
  }
  if ((steps & END) && !AskReportDate("تاریخ پایان را وارد کنید", s.toDate)) return false;
  // A report that asks no dates keeps the open limits. An end date before the start date matches
  // no record and leads to the nothing-found box.
  if (steps & START) {
    s.from = DateNumber(s.fromDate);
    s.to = DateNumber(s.toDate);
  }
  if (steps & WINDOW) {
    char fh[3], fm[3], th[3], tm[3];
    if (!AskTwoDigits(title, "از ساعت", "00", fh) || !AskTwoDigits(title, "از دقیقه", "00", fm) ||
        !AskTwoDigits(title, "تا ساعت", "23", th) || !AskTwoDigits(title, "تا دقیقه", "59", tm))
      return false;
    s.window = true;
    s.fromTime = atoi(fh) * 10000 + atoi(fm) * 100;
    // The closing minute counts in full. Entering 08:30 to 09:15 gives 83000 to 91559, so a record
    // at 09:15:40 still passes.
    s.toTime = atoi(th) * 10000 + atoi(tm) * 100 + 59;
    snprintf(s.fromEnd, sizeof s.fromEnd, "%s:%s", fh, fm);
    snprintf(s.toEnd, sizeof s.toEnd, "%s:%s", th, tm);
  }
  return true;
}

// A record must pass each test that is in force. Records with shift number 0 match an entered
// shift 0 only if shiftZeroEntered is set; otherwise entering 0 selects nothing.
bool Passes(const TranObj &t, const Selection &s, bool shiftZeroEntered) {
  if (s.shiftEntered && (t.nShiftNo != s.shiftNo || (t.nShiftNo == 0 && !shiftZeroEntered))) return false;
  if (strncmp(t.RespCode, "00", 2) != 0) return false;
  if (s.oneMerchant && strncmp(TranSlot(&t, TRAN_SLOT_F41), s.tid, 8) != 0) return false;
  int d = DateNumber(ReportRecordDate(t));
  if (d < s.from || d > s.to) return false;
  if (s.window) {
    // Six digits hhmmss, the form of the window limits: 14:30:05 reads as 143005. Both limits are
    // inclusive.
    int at = Digits(TranSlot(&t, IsoRecordOffset(12)), 6);
    if (at < s.fromTime || at > s.toTime) return false;
  }
  return true;
}

struct Kind {
  int count = 0;
  int64_t sum = 0;
  void Add(int64_t amount) {
    count++;
    sum += amount;
  }
};

struct Tally {
  Kind purchase, refund, fuel, bread, bill, topup;
  int64_t undiscounted = 0, fuelQuantity = 0;
};

// Eighteen digits always fit in 64 bits, while a nineteenth could overflow, hence the cap. size
// bounds the read for fields without a terminator; "000000150000" gives 150000 and an empty field
// gives 0.
int64_t Amount(const char *s, size_t size) {
  int64_t v = 0;
  for (size_t i = 0; i < size && i < 18 && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// What the classes add up; saleType1 is IsSaleTypeStatus1 for this report.
struct Classes {
  // When false, a refund record is counted as a purchase, because the refund class is not used.
  bool saleType1;
  bool breadUndiscounted;  // the cash-desk summary counts the bread's own amount too
  bool undiscounted;
};

// Adds the record to its class; false for a type no class holds.
bool Add(Tally &s, const TranObj &t, const Classes &c) {
  int64_t amount = Amount(TranSlot(&t, TRAN_SLOT_F4), 12);
  // A gas or fuel card outweighs the transaction type: a type 1 or type 37 record with either flag
  // lands in the fuel class, not in purchases or bread.
  bool gasOrFuel = t.bGasCard || t.bFuelCard;
  if ((t.TransType == 1 || t.TransType == 32) && !gasOrFuel) {
    if (t.bRefund && c.saleType1) {
      s.refund.Add(amount);
    } else {
      // With bTashim set, the merchant's own amount is summed in place of the amount in field 4.
      s.purchase.Add(t.bTashim ? Amount(t.szMerchantAmt, sizeof t.szMerchantAmt) : amount);
      if (c.undiscounted) s.undiscounted += Amount(t.szTranAmtORG, sizeof t.szTranAmtORG);
    }
  } else if (t.TransType == 29 || t.TransType == 23 || gasOrFuel) {
    s.fuel.Add(amount);
    // With unit 1 the quantity is multiplied by the third distributor value, so 3 with a value of
    // 20 adds 60; other units add the quantity as it is. The cast comes first so the product is
    // formed in 64 bits.
    s.fuelQuantity += t.nGasUnit == 1 ? static_cast<int64_t>(t.nQuantity) * t.nGasDistributor[2] : t.nQuantity;
  } else if (t.TransType == 37) {
    s.bread.Add(amount);
    if (c.breadUndiscounted) s.undiscounted += Amount(t.szTranAmtORG, sizeof t.szTranAmtORG);
  } else if (t.TransType == 7) {
    s.bill.Add(amount);
  } else if (t.TransType == 8) {
    s.topup.Add(amount);
  } else {
    return false;
  }
  return true;
}

// The list ends at its 0 entry, so each table needs one, and type 0 cannot be listed.
bool TypeIn(int type, const int *types) {
  for (; *types; ++types)
    if (*types == type) return true;
  return false;
}

// Each of these types has a class in Add. Types 23 and 29 are absent, so a listing's fuel sums
// come only from listed types that carry a gas or fuel card.
const int kListed[] = {1, 7, 8, 32, 37, 0};
const int kColumns[] = {1, 32, 37, 0};

// Walks the journal from the first record; each passing record of the types
// (all types when null) is handed to visit in g_TranObj. visit returns false to
// stop. The number of records visited.
template <typename Visit>
int Walk(const Selection &s, const int *types, bool shiftZeroEntered, Visit visit) {
  int n = 0;
  if (Journal_First(JOURNAL_TRAN) < 0) return 0;
  do {
    // A failed read ends the walk; what was visited before it stays counted.
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
    // In a do-while loop, continue jumps to the condition, so a skipped record still moves the
    // journal on.
    if (!Passes(g_TranObj, s, shiftZeroEntered)) continue;
    if (types && !TypeIn(g_TranObj.TransType, types)) continue;
    // Counted before visit runs, so a record whose job failed to print is included. That lets
    // callers tell "nothing matched" (0) from "printing stopped".
    ++n;
    if (!visit()) break;
  } while (Journal_Next(JOURNAL_TRAN) >= 0);
  return n;
}

struct Now {
  char date[16], time[16];
};

Now Clock() {
  Now n;
  ReportClockTexts(n.date, n.time);
  return n;
}

// Writes month and day without padding, as in 1403/2/5. The range listing formats its record dates
// itself to get 1403/02/05.
void DateText(const JalaliDate &d, char *out, size_t size) { snprintf(out, size, "%d/%d/%d", d.year, d.month, d.day); }

void MainTerminal() {
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  CfgText("ACQS._1.HOST.TID", m_szTerminal, sizeof m_szTerminal);
}

// Returns 0 so that a report can hand it straight back as its own result.
int NothingPassed(const char *title) {
  DispMsgBox(MSGBOX_ERROR, title, kNothingFound, nullptr, 1000);
  return 0;
}

// The sheet of a summary said it printed.
int Printed(int sheet) { return sheet != 0 ? 1 : 0; }

enum Listing { DAY, RANGE, WHOLE };

// Asks the steps of its kind, prints one job per matching record while adding up the sums, then
// prints totals (except for WHOLE) and the footer. The result is 1 only if every job printed.
int List(const char *title, Listing kind) {
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  Selection s;
  unsigned steps = kind == DAY     ? MERCHANT | SHIFT | START | WINDOW
                   : kind == RANGE ? MERCHANT | SHIFT | START | END
                                   : MERCHANT;
  if (!Select(title, steps, s)) return 0;
  char from[16], to[16];
  DateText(s.fromDate, from, sizeof from);
  DateText(s.toDate, to, sizeof to);
  const Classes c{IsSaleTypeStatus1() != 0, false, kind == RANGE};
  Tally sums;
  // Must come before the first header job, since ReportJobsPrinted answers for the jobs since this
  // call.
  ReportJobsBegin();
  bool first = true;
  int n = Walk(s, kListed, kind == DAY, [&] {
    const TranObj &t = g_TranObj;
    // The header waits for the first matching record, so an empty selection prints nothing at all.
    // The shift header also takes its number from that record.
    if (first) {
      first = false;
      if (kind == DAY && s.shiftEntered) PrintHeaderHourToHourShift(from, s.fromEnd, s.toEnd, t.nShiftNo);
      else if (kind == DAY) PrintHeaderHourToHour(from, s.fromEnd, s.toEnd, s.name);
      else if (kind == RANGE) PrintHeaderDateToDate(1, from, to, s.shiftText, s.name);
      else PrintHeaderDateToDate(0, "", "", "", "");
    }
    JalaliDate d = ReportRecordDate(t);
    char date[24] = "";
    if (kind == DAY) DateText(d, date, sizeof date);
    else if (kind == RANGE) snprintf(date, sizeof date, "%4.4d/%2.2d/%2.2d", d.year, d.month, d.day);
    if (kind == RANGE && IsSaleType3()) PrintReportTranDetail(t.TransType, date);
    else PrintReportTranDetailBill(t.TransType, date);
    if (kind != WHOLE) Add(sums, t, c);
    return ReportJobsPrinted();
  });
  // This test comes before the print check: no match shows the box, while a failed job ends the
  // report without it and without totals.
  if (n == 0) return NothingPassed(title);
  if (!ReportJobsPrinted()) return 0;
  if (kind != WHOLE) {
    const Tally &m = sums;
    if (kind == RANGE && IsSaleType3())
      PrintTotalsDiscount(m.purchase.count, m.purchase.sum, m.undiscounted, m.topup.count, m.topup.sum, m.bill.count,
                          m.bill.sum, 0, 0, "", "", m.bread.count, m.bread.sum);
    else if (!c.saleType1)
      PrintTotalsMany(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count, m.bill.sum, 0, 0, "",
                      "", m.bread.count, m.bread.sum, m.fuel.count, m.fuel.sum, m.fuelQuantity);
    else
      PrintTotalsAll(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count, m.bill.sum, 0, 0, "",
                     "", m.refund.count, m.refund.sum, m.bread.count, m.bread.sum, m.fuel.count, m.fuel.sum);
  }
  // The totals printers used above do not end with the footer, so it is a job of its own here, and
  // the only closing job of a WHOLE listing.
  PrintReportFooter();
  return ReportJobsPrinted() ? 1 : 0;
}

int Columns(const char *title, int column) {
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  Selection s;
  if (!Select(title, MERCHANT | SHIFT | START | END, s)) return 0;
  char from[16], to[16];
  DateText(s.fromDate, from, sizeof from);
  DateText(s.toDate, to, sizeof to);
  const bool saleType1 = IsSaleTypeStatus1() != 0;
  Kind purchase, refund;
  // Month and day of the last date bar plus a terminator. While empty, it also means that the
  // header has not been printed.
  char lastDay[5] = "";
  ReportJobsBegin();
  int n = Walk(s, kColumns, false, [&] {
    const TranObj &t = g_TranObj;
    const char *f13 = TranSlot(&t, IsoRecordOffset(13));
    if (!lastDay[0]) {
      if (s.shiftEntered) PrintHeaderDateToDateColumns(from, to, column, t.nShiftNo);
      else PrintHeaderDateToDateAnbar(from, to, column, s.name, s.tid);
    }
    // A date bar is printed whenever the four characters of field 13 differ from the previous
    // record's, so going from 0204 to 0205 starts a new group.
    if (strncmp(lastDay, f13, 4) != 0) {
      PrintReportDateLine();
      snprintf(lastDay, sizeof lastDay, "%.4s", f13);
      // Stands in for an empty field 13, which would otherwise leave lastDay empty and print the
      // header again at the next record.
      if (!lastDay[0]) snprintf(lastDay, sizeof lastDay, "-");
    }
    if (column == 1) PrintReportLineTrace();
    else PrintReportLineRRN();
    int64_t amount = Amount(TranSlot(&t, TRAN_SLOT_F4), 12);
    // There are no bread or fuel classes here: type 37 records and those paid with a gas or fuel
    // card go into the purchases, or into refunds when flagged so under sale type 1.
    if (saleType1 && t.bRefund) refund.Add(amount);
    else purchase.Add(t.bTashim ? Amount(t.szMerchantAmt, sizeof t.szMerchantAmt) : amount);
    return ReportJobsPrinted();
  });
  if (n == 0) return NothingPassed(title);
  if (!ReportJobsPrinted()) return 0;
  // Both totals printers end with the footer themselves, so no footer job follows.
  if (saleType1) PrintTotalsSaleRefund(purchase.count, purchase.sum, refund.count, refund.sum);
  else PrintTotalsSale(purchase.count, purchase.sum);
  return ReportJobsPrinted() ? 1 : 0;
}

// The selection and tally of the cash-desk summaries; false (after the box when
// nothing passed) when there is nothing to print.
bool Summary(unsigned steps, Selection &s, Tally &m) {
  if (!Select(kCashDesk, steps, s)) return false;
  if (!IsMultiMerchant()) MainTerminal();
  const Classes c{IsSaleTypeStatus1() != 0, true, true};
  // A null type list visits all types, and Add's false is ignored so that unclassed records are
  // passed over. Nothing is printed during the walk, so visit has no reason to stop it.
  Walk(s, nullptr, false, [&] {
    Add(m, g_TranObj, c);
    return true;
  });
  // The number Walk returns would not do, as it includes records that no class holds. Only classed
  // records make a sheet worth printing.
  if (m.purchase.count + m.refund.count + m.fuel.count + m.bread.count + m.bill.count + m.topup.count > 0) return true;
  NothingPassed(kCashDesk);
  return false;
}

}  // namespace

int ReportCashDesk(void) {
  Selection s;
  Tally m;
  if (!Summary(MERCHANT | SHIFT | START | END, s, m)) return 0;
  const bool saleType1 = IsSaleTypeStatus1() != 0;
  Now now = Clock();
  char from[16], to[16];
  DateText(s.fromDate, from, sizeof from);
  DateText(s.toDate, to, sizeof to);
  // The sheet follows the sale type of the newest record read.
  if (IsSaleType3())
    return Printed(PrintShiftReportDiscount(m.purchase.count, m.purchase.sum, m.undiscounted, m.topup.count,
                                            m.topup.sum, m.bill.count, m.bill.sum, 1, 0, now.date, now.time,
                                            m.bread.count, m.bread.sum, m.fuel.count, m.fuel.sum));
  // Outside sale type 1 refunds are already within the purchases, so this sheet has no refund
  // figures but carries fuel and its quantity. The sale type 1 sheet below shows refunds and
  // leaves fuel out.
  if (!saleType1)
    return Printed(PrintShiftReportDatesFuel(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count,
                                             m.bill.sum, 1, 0, 0, 0, from, to, s.shiftText, m.bread.count, m.bread.sum,
                                             m.fuel.count, m.fuel.sum, s.name, s.tid, m.fuelQuantity));
  return Printed(PrintShiftReportDates(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count,
                                       m.bill.sum, 1, 0, 0, 0, from, to, s.shiftText, m.refund.count, m.refund.sum,
                                       m.bread.count, m.bread.sum));
}

// Covers one day within a time window. Sale type 1 decides the sheet first; the sheet with a shift
// number needs both shifts switched on and a shift entered, and the hours sheet takes the rest.
int ReportCashDeskByTime(void) {
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  Selection s;
  Tally m;
  if (!Summary(MERCHANT | SHIFT | START | WINDOW, s, m)) return 0;
  Now now = Clock();
  char day[16];
  DateText(s.fromDate, day, sizeof day);
  if (IsSaleTypeStatus1())
    return Printed(PrintShiftReportRefund(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count,
                                          m.bill.sum, 1, 0, day, now.time, m.refund.count, m.refund.sum, m.bread.count,
                                          m.bread.sum));
  if (GetShiftStatus() != 0 && s.shiftEntered)
    return Printed(PrintShiftReportTimes(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count,
                                         m.bill.sum, 1, 0, day, now.time, s.shiftNo, 0, 1, s.fromEnd, s.toEnd,
                                         m.bread.count, m.bread.sum, m.fuel.count, m.fuel.sum));
  return Printed(PrintShiftReportHours(m.purchase.count, m.purchase.sum, m.topup.count, m.topup.sum, m.bill.count,
                                       m.bill.sum, 1, 0, day, now.time, 1, s.fromEnd, s.toEnd, m.bread.count,
                                       m.bread.sum, m.fuel.count, m.fuel.sum, s.name, s.tid, m.fuelQuantity));
}

// The one report in which an entered shift 0 selects the records with shift number 0.
int ReportTranByDate(void) { return List("چاپ تراکنش با تاریخ", DAY); }

int ReportTranDateToDate(void) { return List("چاپ تراکنش تاریخ تا تاریخ", RANGE); }

// Asks only for the merchant, and prints records of any date with no date text and no totals.
int ReportLinear(void) { return List("گزارش خطی", WHOLE); }

int ReportColumnTrace(void) { return Columns("گزارش ستونی با پیگیری", 1); }

int ReportColumnRRN(void) { return Columns("گزارش ستونی با مرجع", 2); }
