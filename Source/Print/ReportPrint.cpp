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

namespace {

const char kDashes[] = "------------------------------";
const char kPrintingReport[] = "در حال چاپ گزارش";
const char kInRials[] = "مبالغ به ریال است";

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

void OpenJob() {
  OpenPrinter(0);
  ReadPrinterParam();
  ClearCanvas();
}

void CloseJob(int rows) {
  PrintCanvas(rows);
  g_PrePrintFlag = 0;
  ClosePrinter();
}

// The serial line, the logo that heads the next print, and the end of the job.
void EndWithLogo() {
  PrintSerialLine();
  PrintLineFeed();
  PrintLogo("RECEIPT.HEADER.LOGO", 0);
  PrintCanvas(Current_YValue + 60);
  g_hasHeader = 1;
  g_PrePrintFlag = 0;
  ClosePrinter();
}

void FooterBlock(int readSize) {
  PrintFooter(readSize);
  EndWithLogo();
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
  if (count <= 1 && sum <= 1 && quantity <= 1) return;
  CountLine(count, kFuel.count);
  CountLine(quantity, "وزن کل سوخت");
  SumLine(sum, kFuel.sum);
}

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

void TodayLine(const char *format) {
  JalaliDate j = Today();
  char v[24];
  snprintf(v, sizeof v, format, j.year, j.month, j.day);
  PrintLabelLine(v, "تاریخ جاری");
}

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
  if (heading && *heading) {
    PrnFont(PF_YEKAN27);
    PrintCentred(heading);
  } else {
    PrintReceiptHeader();
  }
}

void StartHeader() {
  Customer_Copy = 0;
  g_PrePrintFlag = 0;
  DispReportMsg(kPrintingReport);
  OpenJob();
}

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

void HourHeader(const char *entered, const char *from, const char *to) {
  TodayLine("%04d/%d/%d");
  PrintLabelLine(entered, "تاریخ وارد شده");
  HourRangeLine(from, to);
  Dashes();
  CloseJob(Current_YValue);
}

}  // namespace

void PrintHeaderHourToHourShift(const char *entered, const char *fromHour, const char *toHour, int shiftNo) {
  if (!HasPrinter()) return;
  PrintJobLock job;
  StartHeader();
  PrintReceiptHeader();
  Title("گزارش ساعت تا ساعت");
  if (GetShiftStatus() != 0 && shiftNo != 0) {
    char n[16];
    snprintf(n, sizeof n, "%d", shiftNo);
    ShiftLine(n);
  }
  HourHeader(entered, fromHour, toHour);
}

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
    CfgText(g_TranObj.bAnbar ? "ACQS_ANBAR._1.HOST.TID" : "ACQS._1.HOST.TID", m_szTerminal, sizeof m_szTerminal);
    TerminalLine(m_szTerminal);
  } else {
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
  snprintf(date, sizeof date, "%.4s%.4s", g_TranObj.szTranDate, FieldText(13));
  JalaliDate j = GregorianToJalali(date);
  char text[24];
  snprintf(text, sizeof text, "%d/%d/%d", j.year, j.month, j.day);
  OpenPrinter(0);  // the dot width is the previous job's
  ClearCanvas();
  SetInverse(1);
  PrintText(text, ALIGN_CENTER);
  SetInverse(0);
  PrintLineFeed();
  CloseJob(Current_YValue);
}

void PrintReportFooter(void) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  PrintFooter(100);
  PrintLogo("RECEIPT.FOOTER.LOGO", 0);
  EndWithLogo();
}

void PrintTotalsSaleNaan(int purchaseCount, int64_t purchaseSum, int breadCount, int64_t breadSum) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  KindLines(purchaseCount, purchaseSum, kPurchase);
  CountLine(breadCount, "تعداد نان");
  SumLine(breadSum, kBread.sum);
  FooterBlock(100);
}

void PrintTotalsSaleRefund(int purchaseCount, int64_t purchaseSum, int refundCount, int64_t refundSum) {
  PrintJobLock job;
  OpenJob();
  Dashes();
  KindLines(purchaseCount, purchaseSum, kPurchase);
  KindLines(refundCount, refundSum, kRefund);
  FooterBlock(100);
}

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
  return bread;
}

void CloseTotals(int extraRows) {
  SetInverse(0);
  PrintText(PrnVis(kInRials), ALIGN_CENTER);
  CloseJob(Current_YValue + extraRows);
}

}  // namespace

void PrintTotalsDiscount(int purchaseCount, int64_t paidSum, int64_t undiscountedSum, int topupCount,
                         int64_t topupSum, int billCount, int64_t billSum, uint8_t dateLine, uint8_t,
                         const char *date, const char *time, int breadCount, int64_t breadSum) {
  PrintJobLock job;
  bool bread = OpenTotals(dateLine, date, time);
  CountLine(purchaseCount, kPurchase.count);
  SumLine(undiscountedSum, "مبلغ اصلی");
  SumLine(undiscountedSum - paidSum, "مبلغ تخفیف");
  SumLine(paidSum, "مبلغ پرداختی");
  if (bread) KindLines(breadCount, breadSum, kBread);
  KindLines(topupCount, topupSum, kTopup);
  KindLines(billCount, billSum, kBill);
  CloseTotals(100);
}

void PrintTotalsAll(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                    int64_t billSum, uint8_t dateLine, uint8_t, const char *date, const char *time,
                    int refundCount, int64_t refundSum, int breadCount, int64_t breadSum, int fuelCount,
                    int64_t fuelSum) {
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
                     int64_t billSum, uint8_t dateLine, uint8_t, const char *date, const char *time,
                     int breadCount, int64_t breadSum, int fuelCount, int64_t fuelSum, int64_t fuelQuantity) {
  PrintJobLock job;
  bool bread = OpenTotals(dateLine, date, time);
  KindLines(purchaseCount, purchaseSum, kPurchase);
  if (bread) KindLines(breadCount, breadSum, kBread);
  FuelWithWeight(fuelCount, fuelSum, fuelQuantity);
  KindLines(topupCount, topupSum, kTopup);
  KindLines(billCount, billSum, kBill);
  CloseTotals(30);
}
