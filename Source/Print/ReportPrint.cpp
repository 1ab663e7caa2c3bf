// Report headers, the record's date bar, the footer job and the totals blocks.
// Every printer here is one job from open to close.
#include "ReportPrint.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "MsgBox.h"
#include "PrintReceipt.h"
#include "ReportScan.h"
#include "ReportSheets.h"
#include "pos_printer.h"

namespace {

const char kDashes[] = "------------------------------";
const char kPrintingReport[] = "در حال چاپ گزارش";
const char kInRials[] = "مبالغ به ریال است";

// The two captions KindLines puts beside a kind's number and its total.
struct Label {
  const char *count, *sum;
};
const Label kPurchase = {"تعداد خرید", "مبلغ خرید"};
const Label kBread = {"تعداد خرید نان", "مبلغ خرید نان"};
const Label kFuel = {"تعداد خرید سوخت", "مبلغ خرید سوخت"};
const Label kTopup = {"تعداد شارژ", "مبلغ شارژ"};
const Label kBill = {"تعداد پرداخت قبض", "مبلغ قبض"};
const Label kRefund = {"تعداد برگشت از خرید", "مبلغ برگشت از خرید"};

void ClearCanvas() { SetPrintColor(0xFFFFFFFF); }

// Stays set through the jobs that follow, so one failed job marks the whole report. Only
// ReportJobsBegin clears it.
bool g_reportJobFailed = false;

// Whether the job can go out now: the printer opened and has paper. A job that
// cannot marks the report it belongs to as not printed.
bool PrinterReady() {
  uint32_t s = 0;
  // The status is asked only when the device has a printer and its handle is open, so this has to
  // run between OpenPrinter and ClosePrinter.
  bool ready = HasPrinter() && ifd >= 0 && printer_get_status(ifd, &s) == 0 && !(s & PRINTER_STATUS_NOPAPER);
  if (!ready) g_reportJobFailed = true;
  return ready;
}

void OpenJob() { OpenReportJob(); }

void CloseJob(int rows) { CloseReportJob(rows); }

// The serial line, the logo that heads the next print, and the end of the job;
// whether it printed.
bool EndWithLogo() {
  PrintSerialLine();
  PrintLineFeed();
  PrintLogo("RECEIPT.HEADER.LOGO", 0);
  // Readiness is asked while the printer is still open, just before the canvas goes out. The
  // result therefore speaks of the printer's state at that moment.
  bool printed = PrinterReady();
  // The 60 rows past the drawn part feed the paper on below the logo.
  PrintCanvas(Current_YValue + 60);
  // Set because the logo for the next print has just been put on the paper.
  g_hasHeader = 1;
  g_PrePrintFlag = 0;
  ClosePrinter();
  return printed;
}

// Ends a sheet inside the job that drew it: the footer goes on the same canvas and EndWithLogo
// closes the printer, so nothing may be drawn afterwards.
bool FooterBlock(int readSize) {
  PrintFooter(readSize);
  return EndWithLogo();
}

void Dashes() {
  PrintText(kDashes, ALIGN_CENTER);
  PrintLineFeed();
}

// Two plain texts (digits, dates, times) on one row.
void Row(const char *left, const char *right) {
  PrintText(left, ALIGN_LEFT);
  PrintText(right, ALIGN_RIGHT);
  PrintLineFeed();
}

void CountLine(long long n, const char *label) {
  char v[24];
  snprintf(v, sizeof v, "%lld", n);
  PrintLabelLine(v, label);
}

void SumLine(int64_t sum, const char *label) {
  char v[24];
  snprintf(v, sizeof v, "%" PRId64, sum);
  PrintLabelLine(FormatAmountComma(v), label);
}

void KindLines(int count, int64_t sum, const Label &l) {
  CountLine(count, l.count);
  SumLine(sum, l.sum);
}

void FuelWithWeight(int count, int64_t sum, int64_t quantity) {
  // The fuel lines are left out only when count, sum and weight are all at most 1. One fuel sale
  // of 500000 still prints, because its sum is above 1.
  if (count <= 1 && sum <= 1 && quantity <= 1) return;
  CountLine(count, kFuel.count);
  CountLine(quantity, "وزن کل سوخت");
  SumLine(sum, kFuel.sum);
}

// Bread totals belong to sale algorithm 62 alone. Under another number the callers drop the bread
// lines, whatever figures they were passed.
bool BreadLines() {
  char no[4] = {0};
  CfgText("SALE_ALGORITHM.NO", no, sizeof no);
  return atoi(no) == 62;
}

JalaliDate Today() {
  char date[9] = {0};
  GetDateTime(date, NULL);
  return GregorianToJalali(date);
}

// The format must take three integers, in the order year, month and day. The hour reports pass one
// without padding, so month 1 and day 5 show as 1/5 there and as 01/05 elsewhere.
void TodayLine(const char *format) {
  JalaliDate j = Today();
  char v[24];
  snprintf(v, sizeof v, format, j.year, j.month, j.day);
  PrintLabelLine(v, "تاریخ جاری");
}

// A null end leaves the bare word for "from" or "to" on the line.
void RangeLine(const char *from, const char *to) {
  char l[96], r[96];
  snprintf(r, sizeof r, "از%s", from ? from : "");
  snprintf(l, sizeof l, "تا%s", to ? to : "");
  PrintLabelLine(l, r);
}

void HourRangeLine(const char *from, const char *to) {
  char l[96], r[96];
  snprintf(r, sizeof r, "از ساعت%s", from ? from : "");
  snprintf(l, sizeof l, "تا ساعت%s", to ? to : "");
  PrintLabelLine(l, r);
}

void ShiftLine(const char *number) { PrintLabelLine(number, "شماره شیفت"); }

void Title(const char *title) {
  SetInverse(0);
  PrintCentred(title);
}

// The heading centred, or the receipt header lines without one; yekan 27 after.
void Heading(const char *heading) {
  // Null and an empty text both select the receipt header; PrintSheet passes an empty one on
  // purpose for the sheets without a heading of their own.
  if (heading && *heading) {
    PrnFont(PF_YEKAN27);
    PrintCentred(heading);
  } else {
    PrintReceiptHeader();
  }
}

// Leaves the job open. The caller draws the rest and must end with CloseJob, or with HourHeader,
// which closes it.
void StartHeader() {
  Customer_Copy = 0;
  g_PrePrintFlag = 0;
  DispReportMsg(kPrintingReport);
  OpenJob();
}

// One column set is trace, time and amount, chosen by 1; any other value gives reference and
// amount. They head the rows of PrintReportLineTrace and PrintReportLineRRN, so the value must fit
// the row printer used afterwards.
void ColumnHeads(int columns) {
  if (columns == 1) {
    PrintText(PrnVis("پیگیری"), ALIGN_RIGHT);
    PrintText(PrnVis("ساعت"), ALIGN_CENTER);
  } else {
    PrintText(PrnVis("مرجع"), ALIGN_RIGHT);
  }
  PrintText(PrnVis("مبلغ/ريال"), ALIGN_LEFT);
  PrintLineFeed();
}

void TerminalLine(const char *terminal) { PrintLabelLine(terminal, "شماره پایانه"); }

// The common end of both hour reports. It also closes the job its caller opened, so it has to be
// the last call.
void HourHeader(const char *entered, const char *from, const char *to) {
  TodayLine("%04d/%d/%d");
  PrintLabelLine(entered, "تاریخ وارد شده");
  HourRangeLine(from, to);
  Dashes();
  CloseJob(Current_YValue);
}

}  // namespace

// Starts a job on an empty canvas. Each call is paired with CloseReportJob or, for jobs with a
// footer, EndWithLogo; both print the canvas and close the printer.
void OpenReportJob() {
  OpenPrinter(0);
  ReadPrinterParam();
  ClearCanvas();
}

// Prints the given number of rows and closes the printer. The result, taken before printing, is
// false when the printer was not ready, and the report is then marked as failed as well.
bool CloseReportJob(int rows) {
  bool printed = PrinterReady();
  PrintCanvas(rows);
  g_PrePrintFlag = 0;
  ClosePrinter();
  return printed;
}

// Call this before the first job of a report; otherwise a failure of the report before it still
// counts.
void ReportJobsBegin() { g_reportJobFailed = false; }

// Also true when no job has been closed since ReportJobsBegin.
bool ReportJobsPrinted() { return !g_reportJobFailed; }

void PrintHeaderHourToHourShift(const char *entered, const char *fromHour, const char *toHour, int shiftNo) {
  if (!HasPrinter()) return;
  PrintJobLock job;
  StartHeader();
  PrintReceiptHeader();
  Title("گزارش ساعت تا ساعت");
  // The shift line needs both shift mode and a number other than 0.
  if (GetShiftStatus() != 0 && shiftNo != 0) {
    char n[16];
    snprintf(n, sizeof n, "%d", shiftNo);
    ShiftLine(n);
  }
  HourHeader(entered, fromHour, toHour);
}

// Differs from the shift form in taking a heading, which replaces the receipt header when it is
// not empty, and in having no shift line.
void PrintHeaderHourToHour(const char *entered, const char *fromHour, const char *toHour, const char *heading) {
  if (!HasPrinter()) return;
  PrintJobLock job;
  StartHeader();
  Heading(heading);
  Title("گزارش ساعت تا ساعت");
  HourHeader(entered, fromHour, toHour);
}

void PrintHeaderDateToDate(int range, const char *from, const char *to, const char *shiftNo, const char *heading) {
  if (!HasPrinter()) return;
  PrintJobLock job;
  StartHeader();
  Heading(heading);
  Title(m_szNameOfReport);
  if (range) RangeLine(from, to);
  TodayLine("%04d/%02d/%02d");
  // The shift line needs a range as well as shift mode. The number comes as text, and null, empty
  // or "0" drops the line.
  if (GetShiftStatus() != 0 && range && shiftNo && atoi(shiftNo) != 0) ShiftLine(shiftNo);
  Dashes();
  CloseJob(Current_YValue);
}

void PrintHeaderDateToDateColumns(const char *from, const char *to, int columns, int shiftNo) {
  PrintJobLock job;
  StartHeader();
  PrintReceiptHeader();
  Title(m_szNameOfReport);
  if (GetShiftStatus() != 0 && shiftNo != 0) {
    char n[16];
    snprintf(n, sizeof n, "%d", shiftNo);
    ShiftLine(n);
  }
  TodayLine("%04d/%02d/%02d");
  RangeLine(from, to);
  // With a single merchant the identifier is read afresh into m_szTerminal, which keeps it for
  // later sheets. With several merchants the value already there is the one printed, so it must be
  // set beforehand.
  if (!IsMultiMerchant()) CfgText("ACQS._1.HOST.TID", m_szTerminal, sizeof m_szTerminal);
  TerminalLine(m_szTerminal);
  Dashes();
  ColumnHeads(columns);
  CloseJob(Current_YValue);
}

void PrintHeaderDateToDateAnbar(const char *from, const char *to, int columns, const char *heading,
                                const char *terminal) {
  PrintJobLock job;
  StartHeader();
  Heading(heading);
  Title(m_szNameOfReport);
  TodayLine("%04d/%02d/%02d");
  RangeLine(from, to);
  if (!IsMultiMerchant()) {
    // The record in g_TranObj decides which acquirer's identifier is read, so it must be loaded
    // before this header is printed.
    CfgText(g_TranObj.bAnbar ? "ACQS_ANBAR._1.HOST.TID" : "ACQS._1.HOST.TID", m_szTerminal, sizeof m_szTerminal);
    TerminalLine(m_szTerminal);
  } else {
    // With several merchants the caller's terminal is used, and m_szTerminal only when that is
    // null or empty.
    TerminalLine(terminal && *terminal ? terminal : m_szTerminal);
  }
  Dashes();
  ColumnHeads(columns);
  CloseJob(Current_YValue);
}

void PrintReportDateLine(void) {
  PrintJobLock job;
  DispReportMsg(kPrintingReport);
  Customer_Copy = 0;
  g_PrePrintFlag = 0;
  char date[9];
  // The record's field 13 holds month and day only, so the year is taken from the first four
  // digits of szTranDate: "2023" and "0321" join to "20230321" for the Jalali conversion.
  snprintf(date, sizeof date, "%.4s%.4s", g_TranObj.szTranDate, FieldText(13));
  JalaliDate j = GregorianToJalali(date);
  char text[24];
  snprintf(text, sizeof text, "%d/%d/%d", j.year, j.month, j.day);
  OpenPrinter(0);  // the dot width is the previous job's
  ClearCanvas();
  // Inverse printing is on for the date text alone and goes off before the line feed, so the jobs
  // after it print normally.
  SetInverse(1);
  PrintText(text, ALIGN_CENTER);
  SetInverse(0);
  PrintLineFeed();
  CloseJob(Current_YValue);
}

// The closing job for totals that were printed without a footer, those ended by CloseTotals. The
// result of EndWithLogo is not used here; a printer that was not ready still shows in
// ReportJobsPrinted.
void PrintReportFooter(void) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  PrintFooter(100);
  PrintLogo("RECEIPT.FOOTER.LOGO", 0);
  EndWithLogo();
}

// Totals, footer and logo are one job here, closed by FooterBlock, so PrintReportFooter must not
// follow. The bread lines print without asking BreadLines.
void PrintTotalsSaleNaan(int purchaseCount, int64_t purchaseSum, int breadCount, int64_t breadSum) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  KindLines(purchaseCount, purchaseSum, kPurchase);
  CountLine(breadCount, "تعداد نان");
  SumLine(breadSum, kBread.sum);
  FooterBlock(100);
}

// Built like PrintTotalsSaleNaan, with refunds in the second block. The refunds are listed by
// themselves and not taken off the purchase sum.
void PrintTotalsSaleRefund(int purchaseCount, int64_t purchaseSum, int refundCount, int64_t refundSum) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  KindLines(purchaseCount, purchaseSum, kPurchase);
  KindLines(refundCount, refundSum, kRefund);
  FooterBlock(100);
}

// The purchase block alone, with the footer in the same job.
void PrintTotalsSale(int purchaseCount, int64_t purchaseSum) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  KindLines(purchaseCount, purchaseSum, kPurchase);
  FooterBlock(100);
}

namespace {

// Opens a totals job that a footer job follows: yekan 27 and the date line.
bool OpenTotals(uint8_t dateLine, const char *date, const char *time) {
  bool bread = BreadLines();
  OpenJob();
  PrnFont(PF_YEKAN27);
  if (dateLine) Row(time ? time : "", date ? date : "");
  // The job stays open for the caller, which draws its blocks and then calls CloseTotals. The
  // result says whether the bread block belongs among them.
  return bread;
}

// The extra rows feed blank paper below the last text, 100 or 30 depending on the caller.
void CloseTotals(int extraRows) {
  SetInverse(0);
  PrintText(PrnVis(kInRials), ALIGN_CENTER);
  CloseJob(Current_YValue + extraRows);
}

}  // namespace

void PrintTotalsDiscount(int purchaseCount, int64_t paidSum, int64_t undiscountedSum, int topupCount, int64_t topupSum,
                         int billCount, int64_t billSum, uint8_t dateLine, uint8_t, const char *date, const char *time,
                         int breadCount, int64_t breadSum) {
  PrintJobLock job;
  bool bread = OpenTotals(dateLine, date, time);
  CountLine(purchaseCount, kPurchase.count);
  SumLine(undiscountedSum, "مبلغ اصلی");
  // The discount is derived, not passed in: 1000000 before discount and 900000 paid give 100000.
  SumLine(undiscountedSum - paidSum, "مبلغ تخفیف");
  SumLine(paidSum, "مبلغ پرداختی");
  if (bread) KindLines(breadCount, breadSum, kBread);
  KindLines(topupCount, topupSum, kTopup);
  KindLines(billCount, billSum, kBill);
  CloseTotals(100);
}

// Fuel and refunds print here even when they are zero; only the bread block is conditional.
void PrintTotalsAll(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                    int64_t billSum, uint8_t dateLine, uint8_t, const char *date, const char *time, int refundCount,
                    int64_t refundSum, int breadCount, int64_t breadSum, int fuelCount, int64_t fuelSum) {
  PrintJobLock job;
  bool bread = OpenTotals(dateLine, date, time);
  KindLines(purchaseCount, purchaseSum, kPurchase);
  if (bread) KindLines(breadCount, breadSum, kBread);
  KindLines(fuelCount, fuelSum, kFuel);
  KindLines(topupCount, topupSum, kTopup);
  KindLines(billCount, billSum, kBill);
  KindLines(refundCount, refundSum, kRefund);
  CloseTotals(100);
}

void PrintTotalsMany(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                     int64_t billSum, uint8_t dateLine, uint8_t, const char *date, const char *time, int breadCount,
                     int64_t breadSum, int fuelCount, int64_t fuelSum, int64_t fuelQuantity) {
  PrintJobLock job;
  bool bread = OpenTotals(dateLine, date, time);
  KindLines(purchaseCount, purchaseSum, kPurchase);
  if (bread) KindLines(breadCount, breadSum, kBread);
  // Unlike PrintTotalsAll, this form adds the weight and leaves the fuel block out when there is
  // nothing to show.
  FuelWithWeight(fuelCount, fuelSum, fuelQuantity);
  KindLines(topupCount, topupSum, kTopup);
  KindLines(billCount, billSum, kBill);
  CloseTotals(30);
}

namespace {

// A kind of record on a sheet: how many and for how much.
struct KindSum {
  int count = 0;
  int64_t sum = 0;
};

// One summary sheet: what its member prints, in the order of the sheet.
struct Sheet {
  // One value for each PrintShiftReport function below. PrintSheet reads it to choose the heading,
  // the terminal line and the blocks, so a new value has to be considered at every test there.
  enum Member { TID, TIP, REFUND, TIMES, HOURS, DATES, DATES_FUEL, DISCOUNT } member;
  KindSum purchase, topup, bill, bread, fuel, refund;
  int64_t undiscountedSum = 0, fuelQuantity = 0, tipSum = 0;
  uint8_t dateLine = 0, titleFlag = 0, hourRange = 0;
  // These point at the caller's texts and copy nothing, so the texts must last until PrintSheet
  // returns. The setters may store a null over the empty defaults.
  const char *date = "", *time = "", *fromHour = "", *toHour = "", *from = "", *to = "", *shiftText = "";
  const char *heading = "", *terminal = "";
  int shiftNo = 0, shiftTimes = 0;
  // Takes the three kinds that are on all the sheets. Everything else starts at zero or empty and
  // is filled in by the setters.
  Sheet(Member m, int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs) : member(m) {
    purchase = {pc, ps};
    topup = {tc, ts};
    bill = {bc, bs};
  }
  // The setters return the sheet itself so that they can be chained on a temporary, which lives
  // until the PrintSheet call around it has finished.
  Sheet &Stamp(uint8_t line, uint8_t title, const char *d, const char *t) {
    dateLine = line;
    titleFlag = title;
    date = d;
    time = t;
    return *this;
  }
  // The pointer to member names the kind to fill: With(&Sheet::bread, 3, 90000) sets bread to 3
  // records for 90000.
  Sheet &With(KindSum Sheet::*kind, int n, int64_t sum) {
    this->*kind = {n, sum};
    return *this;
  }
  Sheet &Hours(uint8_t flag, const char *f, const char *t) {
    hourRange = flag;
    fromHour = f;
    toHour = t;
    return *this;
  }
  Sheet &Range(const char *f, const char *t, const char *shift) {
    from = f;
    to = t;
    shiftText = shift;
    return *this;
  }
  Sheet &Head(const char *h, const char *term, int64_t quantity) {
    heading = h;
    terminal = term;
    fuelQuantity = quantity;
    return *this;
  }
};

// Turns a null text into an empty one before it reaches printing or atoi.
const char *Or(const char *s) { return s ? s : ""; }

void ShiftTimesBlock(bool closing) {
  PrintCentred("زمان شروع شدن شیفت");
  char when[16] = {0};
  CfgText("SHIFT.DATETIME", when, sizeof when);
  char d[16], t[8];
  // The setting is digits without separators, year first: 140301051430 gives 1403/01/05 and 14:30.
  // The zeroed buffer makes a shorter setting end the texts early.
  snprintf(d, sizeof d, "%c%c%c%c/%c%c/%c%c", when[0], when[1], when[2], when[3], when[4], when[5], when[6], when[7]);
  snprintf(t, sizeof t, "%c%c:%c%c", when[8], when[9], when[10], when[11]);
  Row(t, d);
  // A caption without a value: the date row that PrintSheet prints next is the closing time. It is
  // therefore asked for only when that row will follow.
  if (closing) PrintCentred("زمان بسته شدن شیفت");
}

// Draws the whole sheet as one job: heading, dates and shift, title, terminal, totals, footer.
// Returns 1 when the printer was ready as the job ended, else 0.
int PrintSheet(const Sheet &s) {
  PrintJobLock job;
  bool bread = BreadLines();
  OpenJob();
  bool ownHeading = s.member == Sheet::HOURS || s.member == Sheet::DATES_FUEL;
  Heading(ownHeading ? s.heading : "");
  bool dates = s.member == Sheet::DATES || s.member == Sheet::DATES_FUEL;
  if (s.member == Sheet::TIMES && s.shiftTimes) ShiftTimesBlock(s.dateLine != 0);
  // The flag has two uses: here it prints the given time and date, while on the two date sheets it
  // turns on today's date and the range below.
  if (!dates && s.dateLine) Row(Or(s.time), Or(s.date));
  if (s.member == Sheet::TIMES && s.shiftNo != 0) {
    char n[16];
    snprintf(n, sizeof n, "%d", s.shiftNo);
    ShiftLine(n);
  }
  if ((s.member == Sheet::TIMES || s.member == Sheet::HOURS) && s.hourRange) HourRangeLine(s.fromHour, s.toHour);
  if (dates) {
    if (s.dateLine) {
      TodayLine("%04d/%02d/%02d");
      RangeLine(s.from, s.to);
    }
    // A null or empty shift number reads as 0, so ShiftLine is reached only with a real text.
    if (GetShiftStatus() != 0 && atoi(Or(s.shiftText)) != 0) ShiftLine(s.shiftText);
  }
  Dashes();
  // The shift-change title comes with flag 1, and on the TID sheet whatever the flag; the others
  // are titled as the till total.
  Title(s.titleFlag == 1 || s.member == Sheet::TID ? "گزارش تغییر شیفت" : "گزارش سرجمع صندوق");
  switch (s.member) {
    case Sheet::TID: {
      // A buffer of its own, so that reading the setting does not change m_szTerminal for later
      // sheets.
      char tid[12] = {0};
      if (IsMultiMerchant()) snprintf(tid, sizeof tid, "%s", m_szTerminal);
      else CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
      TerminalLine(tid);
      break;
    }
    case Sheet::HOURS:
    // With several merchants these two sheets print the terminal they were handed, as they can
    // carry a heading of their own too.
    case Sheet::DATES_FUEL: TerminalLine(IsMultiMerchant() ? Or(s.terminal) : m_szTerminal); break;
    case Sheet::TIMES: break;
    default: TerminalLine(m_szTerminal);
  }
  if (s.member == Sheet::DISCOUNT) {
    CountLine(s.purchase.count, kPurchase.count);
    SumLine(s.undiscountedSum, "مبلغ اصلی");
    // The purchase sum of this sheet is the amount paid, so the discount is what remains of the
    // undiscounted sum.
    SumLine(s.undiscountedSum - s.purchase.sum, "مبلغ تخفیف");
    SumLine(s.purchase.sum, "مبلغ پرداختی");
  } else {
    KindLines(s.purchase.count, s.purchase.sum, kPurchase);
  }
  if (bread) KindLines(s.bread.count, s.bread.sum, kBread);
  bool weighed = s.member == Sheet::HOURS || s.member == Sheet::DATES_FUEL;
  // Each sheet gets at most one fuel block: with weight for HOURS and DATES_FUEL, plain for these
  // four, and none for REFUND and DATES.
  bool fuel =
      s.member == Sheet::TID || s.member == Sheet::TIP || s.member == Sheet::TIMES || s.member == Sheet::DISCOUNT;
  if (weighed) FuelWithWeight(s.fuel.count, s.fuel.sum, s.fuelQuantity);
  if (fuel) KindLines(s.fuel.count, s.fuel.sum, kFuel);
  KindLines(s.topup.count, s.topup.sum, kTopup);
  KindLines(s.bill.count, s.bill.sum, kBill);
  if (s.member == Sheet::TIP) SumLine(s.tipSum, "مبلغ انعام");
  if (s.member == Sheet::REFUND || s.member == Sheet::DATES) KindLines(s.refund.count, s.refund.sum, kRefund);
  Dashes();
  SetInverse(0);
  PrintCentred(kInRials);
  return FooterBlock(s.member == Sheet::TIMES ? 100 : 500) ? 1 : 0;
}

}  // namespace

// The title flag of the caller is ignored, since this sheet is titled as a shift change in any
// case.
int PrintShiftReportTid(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine, uint8_t,
                        const char *date, const char *time, int nc, int64_t ns, int fc, int64_t fs) {
  return PrintSheet(Sheet(Sheet::TID, pc, ps, tc, ts, bc, bs)
                        .Stamp(dateLine, 1, date, time)
                        .With(&Sheet::bread, nc, ns)
                        .With(&Sheet::fuel, fc, fs));
}

int PrintShiftReportTip(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine, uint8_t titleFlag,
                        const char *date, const char *time, int64_t tip, int nc, int64_t ns, int fc, int64_t fs) {
  Sheet s(Sheet::TIP, pc, ps, tc, ts, bc, bs);
  // Set directly because only this sheet has a tip and no setter covers it.
  s.tipSum = tip;
  return PrintSheet(s.Stamp(dateLine, titleFlag, date, time).With(&Sheet::bread, nc, ns).With(&Sheet::fuel, fc, fs));
}

// Carries refunds in place of fuel: fuel figures are not taken, and PrintSheet prints no fuel
// block for it.
int PrintShiftReportRefund(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine,
                           uint8_t titleFlag, const char *date, const char *time, int rc, int64_t rs, int nc,
                           int64_t ns) {
  return PrintSheet(Sheet(Sheet::REFUND, pc, ps, tc, ts, bc, bs)
                        .Stamp(dateLine, titleFlag, date, time)
                        .With(&Sheet::refund, rc, rs)
                        .With(&Sheet::bread, nc, ns));
}

// The shift number and the shift times are independent: a number of 0 drops only the shift line,
// and shiftTimes of 0 only the block with the opening time.
int PrintShiftReportTimes(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine,
                          uint8_t titleFlag, const char *date, const char *time, int shiftNo, int shiftTimes,
                          uint8_t hourRange, const char *fromHour, const char *toHour, int nc, int64_t ns, int fc,
                          int64_t fs) {
  Sheet s(Sheet::TIMES, pc, ps, tc, ts, bc, bs);
  s.shiftNo = shiftNo;
  s.shiftTimes = shiftTimes;
  return PrintSheet(s.Stamp(dateLine, titleFlag, date, time)
                        .Hours(hourRange, fromHour, toHour)
                        .With(&Sheet::bread, nc, ns)
                        .With(&Sheet::fuel, fc, fs));
}

// The hour range prints only when its flag is set. The last argument is the fuel weight, which
// belongs to the fuel block.
int PrintShiftReportHours(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine,
                          uint8_t titleFlag, const char *date, const char *time, uint8_t hourRange,
                          const char *fromHour, const char *toHour, int nc, int64_t ns, int fc, int64_t fs,
                          const char *heading, const char *terminal, int64_t fq) {
  return PrintSheet(Sheet(Sheet::HOURS, pc, ps, tc, ts, bc, bs)
                        .Stamp(dateLine, titleFlag, date, time)
                        .Hours(hourRange, fromHour, toHour)
                        .With(&Sheet::bread, nc, ns)
                        .With(&Sheet::fuel, fc, fs)
                        .Head(heading, terminal, fq));
}

// Date and time are left empty because this sheet prints today's date and the range instead, both
// turned on by currentDate. The two unnamed flags have no effect.
int PrintShiftReportDates(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t currentDate,
                          uint8_t titleFlag, uint8_t, uint8_t, const char *from, const char *to, const char *shiftNo,
                          int rc, int64_t rs, int nc, int64_t ns) {
  return PrintSheet(Sheet(Sheet::DATES, pc, ps, tc, ts, bc, bs)
                        .Stamp(currentDate, titleFlag, "", "")
                        .Range(from, to, shiftNo)
                        .With(&Sheet::refund, rc, rs)
                        .With(&Sheet::bread, nc, ns));
}

// The date sheet with weighed fuel instead of refunds, and with a heading and a terminal from the
// caller.
int PrintShiftReportDatesFuel(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t currentDate,
                              uint8_t titleFlag, uint8_t, uint8_t, const char *from, const char *to,
                              const char *shiftNo, int nc, int64_t ns, int fc, int64_t fs, const char *heading,
                              const char *terminal, int64_t fq) {
  return PrintSheet(Sheet(Sheet::DATES_FUEL, pc, ps, tc, ts, bc, bs)
                        .Stamp(currentDate, titleFlag, "", "")
                        .Range(from, to, shiftNo)
                        .With(&Sheet::bread, nc, ns)
                        .With(&Sheet::fuel, fc, fs)
                        .Head(heading, terminal, fq));
}

int PrintShiftReportDiscount(int pc, int64_t paid, int64_t undiscounted, int tc, int64_t ts, int bc, int64_t bs,
                             uint8_t dateLine, uint8_t titleFlag, const char *date, const char *time, int nc,
                             int64_t ns, int fc, int64_t fs) {
  // The paid sum takes the place of the purchase sum; PrintSheet relies on this when it works out
  // the discount.
  Sheet s(Sheet::DISCOUNT, pc, paid, tc, ts, bc, bs);
  s.undiscountedSum = undiscounted;
  return PrintSheet(s.Stamp(dateLine, titleFlag, date, time).With(&Sheet::bread, nc, ns).With(&Sheet::fuel, fc, fs));
}
