// The journal reports over journals written by tools/journal, each tally
// compared with the totals the tool computes from the record layout alone.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../core/TestDir.h"
#include "Journal.h"
#include "ReportScan.h"
#include "ReportSheets.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "journal_tool.h"

namespace {

// One line of a report. The sums are 64-bit because the test data goes past 2147483647. Quantity
// is 0 for kinds other than fuel, and -1 for fuel on a sheet that carries no quantity.
struct Sums {
  long long count = 0, sum = 0, quantity = 0;
  bool operator==(const Sums &o) const { return count == o.count && sum == o.sum && quantity == o.quantity; }
};
// Keyed by the kind names the journal tool prints. Map equality compares keys as well as figures,
// so a missing or additional kind fails the comparison too.
typedef std::map<std::string, Sums> Totals;

// One captured call to a sheet printer; times tells which of the two was called. The captures fill
// it by position, so a change in the order of the members must be made there as well.
struct Sheet {
  bool times;
  Totals totals;
  int titleFlag, shiftNo, shiftTimes;
  std::string date, time, heading, terminal;
};

// Filled by the two replacement printers in call order and read by the tests. SetUp empties it,
// and a test that runs several reports clears it between them.
std::vector<Sheet> g_sheets;
int g_printed = 1;  // what the sheet printers answer

// Puts the flat argument list into the form Expected() returns. All five kinds are entered even
// when zero, because the tool lists zero kinds too and the maps must have the same keys.
Totals Tally(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, int nc, int64_t ns, int fc, int64_t fs,
             int64_t fq) {
  Totals t;
  t["purchase"] = {pc, ps, 0};
  t["topup"] = {tc, ts, 0};
  t["bill"] = {bc, bs, 0};
  t["bread"] = {nc, ns, 0};
  t["fuel"] = {fc, fs, fq};
  return t;
}

}  // namespace

// What the scans hand the sheet printers, in place of printing (wrapped at link time).
int SheetHours(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine, uint8_t titleFlag,
               const char *date, const char *time, uint8_t hourRange, const char *, const char *, int nc, int64_t ns,
               int fc, int64_t fs, const char *heading, const char *terminal, int64_t fq) __asm__(SHEET_HOURS);
// The symbol name is given on a separate declaration because the compiler does not accept an asm
// label on a function definition. Both functions stand outside the unnamed namespace, so that the
// linker can bind calls from other units to them.
int SheetTimes(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine, uint8_t titleFlag,
               const char *date, const char *time, int shiftNo, int shiftTimes, uint8_t hourRange, const char *,
               const char *, int nc, int64_t ns, int fc, int64_t fs) __asm__(SHEET_TIMES);

int SheetHours(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine, uint8_t titleFlag,
               const char *date, const char *time, uint8_t hourRange, const char *, const char *, int nc, int64_t ns,
               int fc, int64_t fs, const char *heading, const char *terminal, int64_t fq) {
  EXPECT_EQ(dateLine, 1);
  EXPECT_EQ(hourRange, 0);
  // The texts are copied into strings, so the caller's buffers may change after the call. The two
  // zeros stand for the shift number and shift times, which this printer is not given.
  g_sheets.push_back(
      {false, Tally(pc, ps, tc, ts, bc, bs, nc, ns, fc, fs, fq), titleFlag, 0, 0, date, time, heading, terminal});
  return g_printed;
}

int SheetTimes(int pc, int64_t ps, int tc, int64_t ts, int bc, int64_t bs, uint8_t dateLine, uint8_t titleFlag,
               const char *date, const char *time, int shiftNo, int shiftTimes, uint8_t hourRange, const char *,
               const char *, int nc, int64_t ns, int fc, int64_t fs) {
  EXPECT_EQ(dateLine, 1);
  EXPECT_EQ(hourRange, 0);
  // This sheet has no quantity line: compared without it.
  g_sheets.push_back(
      {true, Tally(pc, ps, tc, ts, bc, bs, nc, ns, fc, fs, -1), titleFlag, shiftNo, shiftTimes, date, time, "", ""});
  return g_printed;
}

namespace {

// The first two are configured in SetUp as the main and the voucher host terminals. The third is
// in no configuration key, so its records must stay apart from theirs.
const char kMain[] = "11111111", kVoucher[] = "99999999", kOther[] = "22222222";

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the Put calls, which write into the loaded configuration. A failed ASSERT in
    // SetUp also keeps the test body from running.
    ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", nullptr, nullptr), 0);
    UIDispInit();  // the nothing-found box draws through it
    Put("ACQS._1.HOST.TID", kMain);
    Put("VOUCHER.HOST.TID", kVoucher);
    Put("SHIFT.STATUS", "0");
    Put("SHIFT.NO", "0");
    // The shift change reports read this global to choose the terminal, so a value from an earlier
    // test would change what they count.
    memset(m_szTerminal, 0, sizeof m_szTerminal);
    g_sheets.clear();
    g_printed = 1;
  }
  static void Put(const char *key, const char *value) { PutCfgData(key, value, static_cast<int>(strlen(value))); }
  // Writes the journal with tools/journal and opens it.
  static void Write(const std::string &records) { WriteJournal(records); }
  // Runs the journal tool with the given options and reads its output word by word: a kind, its
  // count, its sum and, for fuel, a quantity. Pass quantity as false when comparing with a sheet
  // from SheetTimes.
  static Totals Expected(const std::string &options, bool quantity = true) {
    Totals t;
    std::istringstream in(JournalTotals(options));
    std::string kind;
    while (in >> kind) {
      Sums s;
      // This entry has a single number. It is read and dropped, or the next kind would be read
      // from the wrong place.
      if (kind == "records") {
        in >> s.count;
        continue;
      }
      in >> s.count >> s.sum;
      if (kind == "fuel") in >> s.quantity;
      if (!quantity) s.quantity = kind == "fuel" ? -1 : 0;
      t[kind] = s;
    }
    // Catches a tool run that printed nothing or stopped early, and names the options used.
    EXPECT_EQ(t.size(), 5u) << options;
    return t;
  }
  // As a member it is constructed before SetUp and destroyed after the test, so it spans the
  // loading of the configuration and the writing of the journals.
  TestDir dir_;
};

// Approved records of every kind, declined ones, split settlement, gas and
// fuel with quantities, sums past 32 bits and unclassified types between them.
const char kMixed[] =
    "type=1 amount=3000000000\n"
    "type=1 amount=150000 resp=51\n"
    "type=2 amount=999\n"  // approved, of a type no line holds
    "type=7 amount=2000000000 repeat=2\n"
    "type=8 amount=1500000000 repeat=2\n"
    "type=8 amount=1500000000 resp=55\n"
    "type=37 amount=50000\n"
    "type=5 amount=1\n"
    "type=32 amount=70000\n"
    "type=1 tashim=1 merchant=400000 amount=1000000\n"
    "type=1 gas=1 unit=1 qty=3 kg=12 amount=360000\n"
    "type=29 unit=2 qty=3 kg=12 amount=90000\n"
    "type=23 qty=40 amount=800000\n"
    "type=3 fuel=1 qty=5 amount=100\n"
    "type=9 amount=20000\n"
    "type=1 amount=20000\n";

TEST_F(Reports, SummaryCountsEveryKindInFull) {
  Write(kMixed);
  // Without options no shift or terminal is left out. Purchases are 3000000000 + 70000 + 400000 +
  // 20000 = 3000490000, where the split settlement adds its merchant share of 400000 and not the
  // full 1000000.
  Totals want = Expected("");
  // The tool's own figures, by hand.
  EXPECT_EQ(want["purchase"], (Sums{4, 3000490000LL, 0}));
  // The amounts are 360000 + 90000 + 800000 + 100. The quantity is 3 x 12 + 3 + 40 + 5 = 84: with
  // unit 1 the quantity is multiplied by kg, with unit 2 it is taken as it is.
  EXPECT_EQ(want["fuel"], (Sums{4, 1250100, 84}));
  EXPECT_EQ(want["bread"], (Sums{1, 50000, 0}));
  EXPECT_EQ(want["bill"], (Sums{2, 4000000000LL, 0}));
  // repeat=2 writes the record twice, giving 2 x 1500000000. The third top-up has response 55 and
  // is left out.
  EXPECT_EQ(want["topup"], (Sums{2, 3000000000LL, 0}));
  EXPECT_EQ(ReportSummary(1), 1);
  ASSERT_EQ(g_sheets.size(), 1u);
  EXPECT_FALSE(g_sheets[0].times);
  EXPECT_EQ(g_sheets[0].totals, want);
  EXPECT_EQ(g_sheets[0].titleFlag, 0);
  EXPECT_STREQ(m_szNameOfReport, "گزارش سرجمع");
  // The date as y/m/d without leading zeros, the time hh:mm:ss.
  EXPECT_EQ(g_sheets[0].time.size(), 8u);
  EXPECT_EQ(g_sheets[0].date.find("/0"), std::string::npos);
}

TEST_F(Reports, SheetThatDidNotPrintIsNoReport) {
  Write(kMixed);
  // The printer is still called and its sheet captured, but its answer of 0 must become the result
  // of the report.
  g_printed = 0;
  EXPECT_EQ(ReportSummary(1), 0);
  EXPECT_EQ(ReportShiftChange(1, 0, "", ""), 0);
  EXPECT_EQ(g_sheets.size(), 1u);  // the second found no record of its terminal
}

TEST_F(Reports, NothingToReport) {
  Write("");
  EXPECT_EQ(ReportSummary(1), 0);
  EXPECT_EQ(ReportShiftChangeTimes(1, 1), 0);
  // The journal is not empty this time, but it holds just a declined purchase and an approved
  // record of a type that no line counts.
  Write("type=1 amount=5 resp=51\ntype=5 amount=7\n");
  EXPECT_EQ(ReportSummary(1), 0);
  Put("SHIFT.STATUS", "1");
  strcpy(m_szTerminal, kMain);
  EXPECT_EQ(ReportShiftChange(1, 1, "", ""), 0);  // shift mode without a shift number
  // Covers all the calls above: none may reach a printer, not even with a sheet of zeros.
  EXPECT_TRUE(g_sheets.empty());
}

// Shift 2 mixes three terminals, one declined record and an amount of 2147483648, one more than a
// signed 32-bit value can hold. Shifts are out of order, and the last record is of shift 1, which
// the times test relies on.
const char kShifts[] =
    "type=1 amount=1000 shift=1 tid=11111111\n"
    "type=7 amount=2000 shift=2 tid=11111111\n"
    "type=1 amount=2147483648 shift=2 tid=99999999\n"
    "type=4 amount=1 shift=2 tid=11111111\n"
    "type=8 amount=3000 shift=2 tid=22222222\n"
    "type=37 amount=4000 shift=3 tid=22222222\n"
    "type=1 amount=5000 shift=0 tid=11111111\n"
    "type=23 qty=7 amount=6000 shift=3 tid=11111111\n"
    "type=1 amount=7000 shift=2 tid=11111111 resp=05\n"
    "type=1 amount=8000 shift=1 tid=11111111\n";

TEST_F(Reports, ShiftChangeByShiftAndTerminal) {
  Write(kShifts);
  Put("SHIFT.STATUS", "1");
  Put("SHIFT.NO", "2");
  // With currentOnly set, the report is held to the shift in SHIFT.NO, here 2. With 0 the matching
  // tool options name no shift.
  struct Case {
    const char *terminal;
    int currentOnly;
    const char *options;
  } cases[] = {
      {kMain, 1, "--shift 2 --tid 11111111 --tid 99999999"},  // the voucher host's records count for the main one
      {kOther, 1, "--shift 2 --tid 22222222"},
      {kMain, 0, "--tid 11111111 --tid 99999999"},
      {kOther, 0, "--tid 22222222"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    // Emptied on each round, so that a size of 1 and index 0 refer to this case alone.
    g_sheets.clear();
    strcpy(m_szTerminal, c.terminal);
    EXPECT_EQ(ReportShiftChange(1, c.currentOnly, "HEAD", "TERM"), 1);
    ASSERT_EQ(g_sheets.size(), 1u);
    EXPECT_EQ(g_sheets[0].totals, Expected(c.options));
    EXPECT_EQ(g_sheets[0].heading, "HEAD");
    EXPECT_EQ(g_sheets[0].terminal, "TERM");
    EXPECT_EQ(g_sheets[0].titleFlag, 0);
  }
  g_sheets.clear();
  strcpy(m_szTerminal, kMain);
  // Takes no arguments: the terminal comes from m_szTerminal, and SHIFT.NO does not limit it
  // although it is still 2. Unlike ReportShiftChange, it hands over a title flag of 1.
  EXPECT_EQ(ReportShiftChangeMerchant(), 1);
  ASSERT_EQ(g_sheets.size(), 1u);
  EXPECT_EQ(g_sheets[0].totals, Expected("--any-shift --tid 11111111 --tid 99999999"));
  EXPECT_EQ(g_sheets[0].titleFlag, 1);
  EXPECT_STREQ(m_szNameOfReport, "گزارش تغییر شیفت");
}

TEST_F(Reports, TimesReportTakesTheShiftOfTheLastCountedRecord) {
  Write(kShifts);  // the journal ends with a record of shift 1
  Put("SHIFT.STATUS", "1");
  Put("SHIFT.NO", "3");
  EXPECT_EQ(ReportShiftChangeTimes(1, 1), 1);
  ASSERT_EQ(g_sheets.size(), 1u);
  EXPECT_TRUE(g_sheets[0].times);
  // Shift 3 has one bread record of 4000 and one fuel record of 6000. Its fuel quantity of 7 is
  // not on this sheet, hence the false.
  EXPECT_EQ(g_sheets[0].totals, Expected("--shift 3", false));
  EXPECT_EQ(g_sheets[0].shiftNo, 3);
  EXPECT_EQ(g_sheets[0].shiftTimes, 1);
  EXPECT_EQ(g_sheets[0].titleFlag, 1);
}

TEST_F(Reports, SummaryByShiftPrintsEachShiftWithRecords) {
  Write(
      "type=1 amount=10 shift=1\ntype=7 amount=20 shift=3\ntype=2 amount=5 shift=3\n"
      "type=8 amount=30 shift=3\ntype=1 amount=40 shift=1\n");
  Put("SHIFT.STATUS", "1");
  Put("SHIFT.NO", "3");
  // The result is 3 although two sheets are printed, so it must not be read as the number of
  // sheets. Shift 2 has no records and gets no sheet.
  EXPECT_EQ(ReportSummaryByShift(), 3);
  ASSERT_EQ(g_sheets.size(), 2u);
  // Sheets come in rising shift order, whatever the order in the journal. Shift 1 has to gather
  // its first and last records, 10 + 40, from either side of those of shift 3.
  EXPECT_EQ(g_sheets[0].shiftNo, 1);
  EXPECT_EQ(g_sheets[0].totals, Expected("--shift 1", false));
  EXPECT_EQ(g_sheets[1].shiftNo, 3);
  EXPECT_EQ(g_sheets[1].totals, Expected("--shift 3", false));
  EXPECT_EQ(g_sheets[1].totals["topup"].count, 1);  // after the unclassified record
  EXPECT_EQ(g_sheets[0].shiftTimes, 0);
}

TEST_F(Reports, FullJournalOfThreeThousandRecords) {
  // Formats for one record, holding at most one number. Where there is no %d, the argument passed
  // to snprintf is ignored, as the C standard allows. Plain type 1 is listed twice to make it more
  // frequent.
  static const char *kinds[] = {
      "type=1",
      "type=1",
      "type=32",
      "type=7",
      "type=8",
      "type=37",
      "type=23 qty=%d",
      "type=29 unit=1 kg=12 qty=%d",
      "type=1 gas=1 unit=2 qty=%d",
      "type=2",
      "type=5",
      "type=1 tashim=1 merchant=%d",
  };
  const int nkinds = sizeof kinds / sizeof *kinds;
  std::string records;
  // A fixed seed gives the same journal on every run, so a failure can be repeated.
  unsigned x = 12345;
  char line[200], kind[80];
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    // The low bits of this kind of generator repeat after a short period, so they are shifted out
    // before the remainders are taken.
    unsigned r = x >> 8;
    snprintf(kind, sizeof kind, kinds[r % nkinds], 1 + r % 9);
    // Record 1500 alone gets an amount past 32 bits; the others lie between 1000 and 50000990.
    long long amount = i == 1500 ? 3000000000LL : 1000 + (r % 5000000) * 10LL;
    // Shifts run from 1 to 4, about a third of the records go to the other terminal and about a
    // tenth are declined.
    snprintf(line, sizeof line, "%s amount=%lld shift=%u tid=%s resp=%s\n", kind, amount, 1 + (r >> 4) % 4,
             (r >> 7) % 3 == 0 ? kOther : kMain, (r >> 9) % 10 == 0 ? "51" : "00");
    records += line;
  }
  Write(records);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 3000);
  EXPECT_EQ(ReportSummary(1), 1);
  ASSERT_EQ(g_sheets.size(), 1u);
  Totals want = Expected("");
  EXPECT_EQ(g_sheets[0].totals, want);
  // Checks the test data itself: with a smaller sum, the comparison above would not show a 32-bit
  // overflow.
  EXPECT_GT(want["purchase"].sum, 2147483647LL);
  Put("SHIFT.STATUS", "1");
  Put("SHIFT.NO", "4");
  g_sheets.clear();
  EXPECT_EQ(ReportSummaryByShift(), 4);
  ASSERT_EQ(g_sheets.size(), 4u);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(g_sheets[s - 1].totals, Expected("--shift " + std::to_string(s), false));
}

TEST_F(Reports, SeekLastSalesStepsBackOverApprovedPurchases) {
  // Purchases are types 1, 2, 3, 4, 32 and 37 with response code 00.
  Write(
      "type=1 amount=1\ntype=7 amount=2\ntype=2 amount=3\ntype=1 amount=4 resp=51\n"
      "type=37 amount=5\ntype=8 amount=6\n");
  // Reads the last of the 12 digits of the amount in the current record. The amounts are single
  // digits and all different within a journal, so that digit tells which record the seek stopped
  // at.
  auto amount = [] { return std::string(TranSlot(&g_TranObj, TRAN_SLOT_F4) + 11, 1); };
  Journal_Last(JOURNAL_TRAN);
  EXPECT_EQ(SeekLastSales(0), 0);
  EXPECT_EQ(amount(), "5");
  EXPECT_EQ(SeekLastSales(0), 0);  // already on one: stays
  EXPECT_EQ(amount(), "5");
  // Steps from 5 over the declined 4 to 3.
  EXPECT_EQ(SeekLastSales(1), 1);
  EXPECT_EQ(amount(), "3");
  EXPECT_EQ(SeekLastSales(1), 1);
  EXPECT_EQ(amount(), "1");
  EXPECT_EQ(SeekLastSales(1), -1);
  Journal_Last(JOURNAL_TRAN);
  // Starting from the top-up at the end, which is no purchase, the three steps are 5, 3 and 1.
  // Starting on a purchase, that record is not counted as a step.
  EXPECT_EQ(SeekLastSales(3), 3);
  EXPECT_EQ(amount(), "1");
  Write("type=7 amount=1\ntype=8 amount=2\n");
  Journal_Last(JOURNAL_TRAN);
  // With no purchase in the journal even a seek of 0 steps fails, as there is nothing to settle
  // on.
  EXPECT_EQ(SeekLastSales(0), -1);
}

}  // namespace
