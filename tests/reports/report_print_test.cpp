// Report headers, date bar, footer and totals blocks, read back from the
// transcripts of the simulated printer.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "CfgAccess.h"
#include "Journal.h"
#include "PrintReceipt.h"
#include "ReportPrint.h"
#include "ReportScan.h"
#include "ReportSheets.h"
#include "job_lines.h"
#include "journal_tool.h"
#include "layer_probe.h"
#include "print_env.h"

using pt::Job;

namespace {

// Each test makes one or more print calls and reads the transcript back. The job count noted in
// SetUp lets Printed() prove that a call gave exactly one job, so a test must call Printed() after
// every print that succeeds.
class ReportPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::approvedPurchase();
    // Blanked so that values left by an earlier test cannot switch on footer lines, the logo, the
    // bread lines, the shift number or the serial line. Tests set back just the keys they are
    // about.
    for (const char *k :
         {"RECEIPT.FOOTER.LN1", "RECEIPT.FOOTER.LN2", "RECEIPT.FOOTER.LN3", "RECEIPT.FOOTER.LN4", "RECEIPT.FOOTER.LN6",
          "RECEIPT.HEADER.LOGO", "SALE_ALGORITHM.NO", "SHIFT.STATUS", "TERMINAL.PRINTSERIAL", "MUlTIMERCHANT.STATUS"})
      pt::setCfg(k, "");
    pt::setCfg("RECEIPT.HEADER.LN1", "فروشگاه نمونه");
    pt::setCfg("RECEIPT.HEADER.LN2", "تهران");
    pt::setCfg("ACQS._1.HOST.TID", "12345678");
    memset(m_szTerminal, 0, sizeof m_szTerminal);
    // Noted last, so a job printed during the setup above would not be taken for one of the test's
    // own.
    before_ = pt::jobCount();
  }
  // The one job printed since SetUp (or the last call).
  Job Printed() {
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. The count is read
    // again even after a mismatch, so one failure does not spill into the next call. Jobs are
    // numbered from 1, so the count is also the number of the newest job.
    EXPECT_EQ(pt::jobCount(), before_ + 1);
    before_ = pt::jobCount();
    return pt::job(before_);
  }
  int before_ = 0;
};

TEST_F(ReportPrint, TotalsPrintSumsPast32BitsInFull) {
  // The three large sums are all above 2147483647, the highest signed 32-bit value, so a cut to
  // int anywhere on the way to the paper would show. Bread figures (1 and 50000) are passed too,
  // although their lines must stay off here.
  PrintTotalsMany(4, 3000490000LL, 2, 3000000000LL, 2, 4000000000LL, 1, 0, "1405/10/5", "10:20:30", 1, 50000, 4,
                  1250100, 84);
  Job j = Printed();
  EXPECT_EQ(ValueBeside(j, "تعداد خرید"), "4");
  EXPECT_EQ(ValueBeside(j, "مبلغ خرید"), "3,000,490,000");
  EXPECT_EQ(ValueBeside(j, "مبلغ شارژ"), "3,000,000,000");
  EXPECT_EQ(ValueBeside(j, "مبلغ قبض"), "4,000,000,000");
  EXPECT_EQ(ValueBeside(j, "وزن کل سوخت"), "84");
  EXPECT_EQ(ValueBeside(j, "مبلغ خرید سوخت"), "1,250,100");
  EXPECT_FALSE(j.has("تعداد خرید نان"));  // not the bread sale algorithm
  EXPECT_TRUE(j.has("1405/10/5"));
  EXPECT_EQ(j.lines.back().text, "مبالغ به ریال است");

  // The same bread figures now have to appear: 62 in this key switches those lines on.
  pt::setCfg("SALE_ALGORITHM.NO", "62");
  PrintTotalsMany(0, 0, 0, 0, 0, 0, 0, 0, "", "", 1, 50000, 0, 0, 0);
  j = Printed();
  EXPECT_EQ(ValueBeside(j, "مبلغ خرید نان"), "50,000");
  EXPECT_FALSE(j.has("تعداد خرید سوخت"));  // no fuel sold: no fuel block
  EXPECT_FALSE(j.has("1405/10/5"));

  // The pair after the date and time is the refund count and sum here, where PrintTotalsMany takes
  // the bread figures.
  PrintTotalsAll(1, 10, 0, 0, 0, 0, 0, 0, "", "", 1, 20, 0, 0, 0, 0);
  j = Printed();
  EXPECT_EQ(ValueBeside(j, "تعداد خرید سوخت"), "0");  // printed even when nothing was sold
  EXPECT_EQ(ValueBeside(j, "مبلغ برگشت از خرید"), "20");

  // The discount is not passed in: it is the original amount less the paid one, 1200000 - 1000000
  // = 200000.
  PrintTotalsDiscount(3, 1000000, 1200000, 0, 0, 0, 0, 0, 0, "", "", 0, 0);
  j = Printed();
  EXPECT_EQ(ValueBeside(j, "مبلغ اصلی"), "1,200,000");
  EXPECT_EQ(ValueBeside(j, "مبلغ تخفیف"), "200,000");
  EXPECT_EQ(ValueBeside(j, "مبلغ پرداختی"), "1,000,000");
}

TEST_F(ReportPrint, TotalsWithTheFooterBlock) {
  pt::setCfg("RECEIPT.FOOTER.LN1", "abc");   // 3 bytes: left out
  pt::setCfg("RECEIPT.FOOTER.LN2", "abcd");  // 4 bytes: printed
  pt::setCfg("RECEIPT.HEADER.LOGO", "logo.png");
  // Cleared first, so the 1 checked below can have come only from this print.
  g_hasHeader = 0;
  PrintTotalsSale(0, 0);
  Job j = Printed();
  EXPECT_EQ(ValueBeside(j, "مبلغ خرید"), "0");
  // This also shows that has() matches a whole printed text: a substring match would find "abc"
  // inside "abcd". The serial line is therefore searched with find() over the lines, as "SN/V" is
  // just a part of it.
  EXPECT_FALSE(j.has("abc"));
  EXPECT_TRUE(j.has("abcd"));
  bool serial = false, logo = false;
  for (const pt::Line &l : j.lines) {
    serial |= l.text.find("SN/V") != std::string::npos;
    logo |= l.kind == "P";
  }
  EXPECT_FALSE(serial);  // serial printing off
  EXPECT_TRUE(logo);     // the head of the next print
  EXPECT_EQ(g_hasHeader, 1);

  pt::setCfg("TERMINAL.PRINTSERIAL", "1");
  PrintTotalsSaleRefund(2, 30, 1, 5);
  j = Printed();
  EXPECT_EQ(ValueBeside(j, "مبلغ برگشت از خرید"), "5");
  serial = false;
  for (const pt::Line &l : j.lines) serial |= l.text.find("SN/V") != std::string::npos;
  EXPECT_TRUE(serial);
}

TEST_F(ReportPrint, HeadersByModeAndKind) {
  strcpy(m_szNameOfReport, "گزارش سرجمع");
  // A stale value that the header must replace with ACQS._1.HOST.TID, set to 12345678 in SetUp.
  strcpy(m_szTerminal, "99999999");
  PrintHeaderDateToDateColumns("1405/01/01", "1405/01/31", 1, 2);
  Job j = Printed();
  EXPECT_STREQ(m_szTerminal, "12345678");  // multi-merchant mode off: the main terminal
  EXPECT_EQ(ValueBeside(j, "شماره پایانه"), "12345678");
  EXPECT_FALSE(j.has("شماره شیفت"));  // shift mode off
  EXPECT_TRUE(j.has("پیگیری") && j.has("ساعت") && j.has("مبلغ/ريال"));
  EXPECT_TRUE(j.has("گزارش سرجمع"));
  EXPECT_EQ(ValueBeside(j, "تاریخ جاری"), pt::jalaliThisYear(""));

  pt::setCfg("SHIFT.STATUS", "1");
  // Shift mode is on and a shift is given, yet the leading 0 drops both the range and the shift.
  // The next call changes that flag to 1 and both appear.
  PrintHeaderDateToDate(0, "1405/01/01", "1405/01/31", "2", "");
  j = Printed();
  EXPECT_FALSE(j.has("شماره شیفت"));  // no range: neither range nor shift
  EXPECT_FALSE(j.has("از1405/01/01"));
  PrintHeaderDateToDate(1, "1405/01/01", "1405/01/31", "2", "شعبه یک");
  j = Printed();
  EXPECT_EQ(ValueBeside(j, "شماره شیفت"), "2");
  // Both ends of the range share one line, so the "from" text serves as the label and the "to"
  // text as its value.
  EXPECT_EQ(ValueBeside(j, "از1405/01/01"), "تا1405/01/31");
  EXPECT_TRUE(j.has("شعبه یک"));

  PrintHeaderHourToHourShift("1405/01/02", "08", "12", 3);
  j = Printed();
  EXPECT_EQ(ValueBeside(j, "شماره شیفت"), "3");
  EXPECT_EQ(ValueBeside(j, "تاریخ وارد شده"), "1405/01/02");
  EXPECT_EQ(ValueBeside(j, "از ساعت08"), "تا ساعت12");
  // Shift 0 leaves the shift line out although shift mode is still on.
  PrintHeaderHourToHourShift("1405/01/02", "08", "12", 0);
  EXPECT_FALSE(Printed().has("شماره شیفت"));

  // This variant heads its column with a reference in place of the tracking number.
  PrintHeaderDateToDateAnbar("1405/01/01", "1405/01/31", 2, "", "");
  j = Printed();
  EXPECT_TRUE(j.has("مرجع"));
  EXPECT_FALSE(j.has("پیگیری"));
}

TEST_F(ReportPrint, DateBarAndFooterJob) {
  // Nine bytes take the closing null along with the eight digits. 2026-12-26 is 5 Dey 1405, which
  // the bar prints as 1405/10/5, with no leading zero on the day.
  memcpy(g_TranObj.szTranDate, "20261226", 9);  // with field 13 "1226"
  PrintHeaderDateToDate(0, "", "", "", "");     // the bar takes the font and width the header left
  // Called just to take the header's job off the count, or the next call would see two new jobs.
  Printed();
  PrintReportDateLine();
  Job j = Printed();
  ASSERT_EQ(j.lines.size(), 1u);
  EXPECT_EQ(j.lines[0].text, "1405/10/5");
  EXPECT_EQ(j.lines[0].inverse, 1);

  pt::setCfg("RECEIPT.FOOTER.LN6", "خدا نگهدار");
  PrintReportFooter();
  j = Printed();
  EXPECT_TRUE(j.has("------------------------------"));
  EXPECT_TRUE(j.has("خدا نگهدار"));
}

TEST_F(ReportPrint, SummarySheetPrintsTheJournalToolsTotals) {
  pt::setCfg("SALE_ALGORITHM.NO", "62");
  // By the tool's rules purchases come to 3000000000 + 400000, since a split settlement counts its
  // merchant share and not its full amount. Fuel comes to 360000 + 800000 with a quantity of 3 x
  // 12 + 40 = 76. The declined record and the type 2 one count nowhere.
  WriteJournal(
      "type=1 amount=3000000000 shift=1\n"
      "type=1 amount=150000 resp=51 shift=1\n"
      "type=2 amount=999 shift=1\n"
      "type=7 amount=2000000000 repeat=2 shift=1\n"
      "type=8 amount=1500000000 repeat=2 shift=2\n"
      "type=37 amount=50000 shift=2\n"
      "type=1 tashim=1 merchant=400000 amount=1000000 shift=2\n"
      "type=1 gas=1 unit=1 qty=3 kg=12 amount=360000 shift=2\n"
      "type=23 qty=40 amount=800000 shift=1\n");
  auto want = ToolTotals("");
  ASSERT_EQ(ReportSummary(1), 1);
  Job j = Printed();
  EXPECT_TRUE(j.has("گزارش سرجمع صندوق"));
  struct {
    const char *kind, *count, *sum;
  } lines[] = {{"purchase", "تعداد خرید", "مبلغ خرید"},
               {"bread", "تعداد خرید نان", "مبلغ خرید نان"},
               {"fuel", "تعداد خرید سوخت", "مبلغ خرید سوخت"},
               {"topup", "تعداد شارژ", "مبلغ شارژ"},
               {"bill", "تعداد پرداخت قبض", "مبلغ قبض"}};
  for (const auto &l : lines) {
    SCOPED_TRACE(l.kind);
    // Looking up a kind the tool did not report gives an empty entry, so this stops the test
    // before the two reads below go past its end.
    ASSERT_GE(want[l.kind].size(), 2u);
    EXPECT_EQ(ValueBeside(j, l.count), std::to_string(want[l.kind][0]));
    EXPECT_EQ(ValueBeside(j, l.sum), Grouped(want[l.kind][1]));
  }
  EXPECT_EQ(ValueBeside(j, "وزن کل سوخت"), std::to_string(want["fuel"][2]));
  EXPECT_EQ(ValueBeside(j, "شماره پایانه"), "");  // m_szTerminal is not set by this report

  // The shift-change sheet of shift 2 with its shift times.
  pt::setCfg("SHIFT.STATUS", "1");
  pt::setCfg("SHIFT.NO", "2");
  // The first eight digits come out as the date 2026/12/26 and the next four as the time 08:30.
  pt::setCfg("SHIFT.DATETIME", "202612260830000");
  // Shift 2 leaves the 400000 split purchase and two top-ups of 1500000000. The bills and the type
  // 23 fuel sale belong to shift 1.
  want = ToolTotals("--shift 2");
  ASSERT_EQ(ReportShiftChangeTimes(1, 1), 1);
  j = Printed();
  EXPECT_TRUE(j.has("گزارش تغییر شیفت"));
  EXPECT_EQ(ValueBeside(j, "شماره شیفت"), "2");
  EXPECT_EQ(ValueBeside(j, "2026/12/26"), "08:30");
  EXPECT_TRUE(j.has("زمان شروع شدن شیفت") && j.has("زمان بسته شدن شیفت"));
  EXPECT_FALSE(j.has("شماره پایانه"));
  EXPECT_EQ(ValueBeside(j, "مبلغ شارژ"), Grouped(want["topup"][1]));
  EXPECT_EQ(ValueBeside(j, "مبلغ خرید"), Grouped(want["purchase"][1]));
}

TEST_F(ReportPrint, ReportThatDidNotPrintSaysSo) {
  // One countable record, so the report gets as far as the printer instead of ending because there
  // is nothing to report.
  WriteJournal("type=1 amount=1000\n");
  pt::printerState("paper=out\n");
  std::atomic<bool> done{false};
  // ReportSummary blocks this thread while it waits for paper, so the cancel key has to come from
  // a second one. The flag is atomic because both threads use it.
  std::thread canceller([&] {
    while (!done) probe::sendKeyWhenAsked(27, done);  // cancels the paper wait whenever it asks
  });
  int r = ReportSummary(1);
  done = true;
  // Joined before the checks: destroying a thread that is still joinable ends the whole process.
  canceller.join();
  pt::printerState("");
  EXPECT_EQ(r, 0);
  // Printed() cannot be used here, as it expects one new job.
  EXPECT_EQ(pt::jobCount(), before_);
}

}  // namespace
