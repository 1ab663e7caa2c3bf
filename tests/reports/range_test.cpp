// Range reports, reprints and report lines: selections typed as key events,
// what the simulated printer received compared with tools/journal's totals.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CfgAccess.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "PrintReceipt.h"
#include "ReportPrint.h"
#include "ReportRange.h"
#include "ReportScan.h"
#include "ReportScreens.h"
#include "Reprints.h"
#include "ScreenLib.h"
#include "Startup.h"
#include "job_lines.h"
#include "journal_tool.h"
#include "key_entry.h"
#include "layer_probe.h"
#include "print_env.h"

using pt::Job;

namespace {

// Keys for the dialogs of the code under test, each sent once a dialog waits
// for keys and taken before the next.
class Typist {
 public:
  // The lambda holds its own copy of the keys, so the thread does not depend on the caller's
  // vector. It starts at once and waits for the first dialog, which lets the report be called
  // afterwards on the test's own thread.
  explicit Typist(std::vector<int> keys)
      : th_([keys] {
          for (int k : keys) {
            if (!probe::awaitKeyWait()) {
              // The first key without a dialog ends the typing. The keys after it are dropped,
              // since they were meant for dialogs later in the same sequence.
              ADD_FAILURE() << "no dialog waits for key " << k;
              return;
            }
            probe::sendKeyTaken(k);
          }
        }) {}
  // Joining here keeps a key of one case from reaching the dialogs of the next.
  ~Typist() { th_.join(); }

 private:
  std::thread th_;
};

// The report's result, its dialogs answered by the keys.
int Typed(const std::vector<int> &keys, const std::function<int()> &report) {
  // Destroyed after report() has produced its result, so the join comes last and the result is
  // returned only when the typing is over.
  Typist t(keys);
  return report();
}

// 1405/09/24 is 2026-12-15 and 1405/09/28 is 2026-12-19.
const std::vector<int> kDates = Join({Entry("14050924", 8), Entry("14050928", 8)});
// The days of kDates in the form the tool's --from and --to take. Both pairs have to change
// together, or the report and the tool would total different ranges.
const char kFrom[] = "20261215", kTo[] = "20261219";

// Every kind of record over seven days: before and after the range, declined,
// an unclassified type in the middle, split settlement, gas with a quantity,
// fuel, a refund, two terminals and sums past 32 bits.
const char kJournal[] =
    "type=1 amount=111 date=20261214 time=100000\n"
    "type=1 amount=3000000000 date=20261215 time=083000 stan=000101 rrn=610000000101 pan=6037991234567890\n"
    "type=1 amount=150000 resp=51 date=20261215\n"
    "type=2 amount=999 date=20261216\n"
    "type=7 amount=2000000000 repeat=2 date=20261216 tid=22222222\n"
    "type=8 amount=1500000000 repeat=2 date=20261217 time=083059\n"
    "type=37 amount=50000 date=20261217 time=083100 org=55000\n"
    "type=1 tashim=1 merchant=400000 amount=1000000 date=20261218 time=082959 org=1100000\n"
    "type=1 gas=1 unit=1 qty=3 kg=12 amount=360000 date=20261218 tid=22222222\n"
    "type=23 qty=40 amount=800000 date=20261219\n"
    "type=1 refund=1 amount=7000 date=20261219\n"
    "type=1 amount=222 date=20261221\n";

// Every test begins with kJournal on disk and the optional settings off. A test that needs other
// records calls WriteJournal again, which replaces the whole journal.
class Range : public ::testing::Test {
 protected:
  void SetUp() override {
    // WriteJournal at the end of the setup clears the transaction records again, so a test that
    // prints straight from g_TranObj has to call this once more itself.
    pt::approvedPurchase();
    // Several tests switch these on. One left over would change the dialogs of the next test: with
    // SHIFT.STATUS at "1", for instance, a shift question comes before the dates, and the date
    // keys would land in the wrong dialog.
    for (const char *k : {"SHIFT.STATUS", "SHIFT.NO", "MUlTIMERCHANT.STATUS", "SALE_TYPE.STATUS", "TERMINAL.TWOLINES",
                          "ACQS._1.HOST.YEKTAID", "RECEIPT.HEADER.LOGO", "RECEIPT.FOOTER.LOGO"})
      pt::setCfg(k, "");
    pt::setCfg("SALE_ALGORITHM.NO", "62");  // the sheets then show bread
    pt::setCfg("ACQS._1.HOST.TID", "12345678");
    // The test of reports that do not print puts 11111111 here; it is wiped so that later reports
    // do not start with that terminal.
    memset(m_szTerminal, 0, sizeof m_szTerminal);
    pt::printerState("");
    WriteJournal(kJournal);
    // Taken last, so that Jobs() returns only what the test itself printed.
    mark_ = pt::jobCount();
  }
  std::vector<Job> Jobs() { return pt::jobsSince(mark_); }
  int mark_ = 0;
};

// Ties a kind, as tools/journal names it, to the labels of its count line and its sum line on the
// printed sheet.
struct KindLines {
  const char *kind, *count, *sum;
};
const KindLines kKinds[] = {
    {"purchase", "تعداد خرید", "مبلغ خرید"},       {"bread", "تعداد خرید نان", "مبلغ خرید نان"},
    {"topup", "تعداد شارژ", "مبلغ شارژ"},          {"bill", "تعداد پرداخت قبض", "مبلغ قبض"},
    {"fuel", "تعداد خرید سوخت", "مبلغ خرید سوخت"}, {"refund", "تعداد برگشت از خرید", "مبلغ برگشت از خرید"}};

// The count and sum lines of the kinds named, as tools/journal computed them.
void ExpectKinds(const Job &j, const std::string &options, std::initializer_list<const char *> kinds) {
  // The expected numbers come from the tool's own pass over TRANSACTION.DB, so the report is
  // compared with a second computation and not with constants that would need editing whenever
  // kJournal changes.
  auto want = ToolTotals(options);
  for (const char *kind : kinds)
    for (const KindLines &l : kKinds) {
      // Only kinds with a row in kKinds are compared, so a new kind needs its row there before a
      // test names it.
      if (strcmp(l.kind, kind) != 0) continue;
      SCOPED_TRACE(kind);
      // Indexing the map creates an empty vector for a kind the tool did not list. The check stops
      // the test before [0] and [1], the count and the sum, are read from it.
      ASSERT_GE(want[kind].size(), 2u) << options;
      EXPECT_EQ(ValueBeside(j, l.count), std::to_string(want[kind][0]));
      EXPECT_EQ(ValueBeside(j, l.sum), Grouped(want[kind][1]));
    }
}

// The two cases part over the refund of 7000 on 12-19: sale type 1 expects it on lines of its own,
// and the tool is told so with --refunds. The plain case checks fuel and its weight instead.
TEST_F(Range, CashDeskSummaryOverDatesHasTheToolsTotals) {
  struct Case {
    const char *name, *saleType, *options;
    std::initializer_list<const char *> kinds;
    bool weight;
  } cases[] = {
      {"plain", "", "", {"purchase", "bread", "topup", "bill", "fuel"}, true},
      {"sale type 1: refunds apart", "1", " --refunds", {"purchase", "bread", "topup", "bill", "refund"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pt::setCfg("SALE_TYPE.STATUS", c.saleType);
    int mark = pt::jobCount();
    // With shifts and multiple merchants off, the dates are the only questions, so kDates alone
    // answers the report.
    int r = Typed(kDates, ReportCashDesk);
    EXPECT_EQ(r, 1);
    auto jobs = pt::jobsSince(mark);
    ASSERT_EQ(jobs.size(), 1u);
    const Job &j = jobs[0];
    EXPECT_TRUE(j.has("گزارش سرجمع صندوق"));
    // The start is the label and the end its value on the same line. Months print without a
    // leading zero: 14050924 typed gives 1405/9/24.
    EXPECT_EQ(ValueBeside(j, "از1405/9/24"), "تا1405/9/28");
    // The heading shows the configured terminal although kJournal also holds records of 22222222;
    // no --tid is passed, so the totals expected cover both.
    EXPECT_EQ(ValueBeside(j, "شماره پایانه"), "12345678");  // one merchant: the main terminal
    std::string options = std::string("--from ") + kFrom + " --to " + kTo + c.options;
    ExpectKinds(j, options, c.kinds);
    if (c.weight) {
      // Index 2 is the quantity, the optional third number of a tool line.
      EXPECT_EQ(ValueBeside(j, "وزن کل سوخت"), std::to_string(ToolTotals(options)["fuel"][2]));
    }
  }
}

// With the discount sale in force for the newest record the summary shows the
// amounts before and after the discount.
TEST_F(Range, CashDeskSummaryWithDiscounts) {
  pt::setCfg("SALE_TYPE.STATUS", "3");
  // Appended last, which makes it the newest record. It was paid at 900 instead of 1000, so it
  // alone adds 100 to the discount line.
  WriteJournal(std::string(kJournal) + "type=1 amount=900 org=1000 date=20261219 saletype=1\n");
  int r = Typed(kDates, ReportCashDesk);
  EXPECT_EQ(r, 1);
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const std::string options = std::string("--from ") + kFrom + " --to " + kTo + " --undiscounted-bread";
  auto want = ToolTotals(options);
  ExpectKinds(jobs[0], options, {"bread", "topup", "bill"});
  // The "undiscounted" line has no count in front, so its sum is at index 0, while the sum of
  // "purchase" is at index 1.
  const long long paid = want["purchase"][1], before = want["undiscounted"][0];
  EXPECT_EQ(ValueBeside(jobs[0], "تعداد خرید"), std::to_string(want["purchase"][0]));
  EXPECT_EQ(ValueBeside(jobs[0], "مبلغ پرداختی"), Grouped(paid));
  EXPECT_EQ(ValueBeside(jobs[0], "مبلغ اصلی"), Grouped(before));
  EXPECT_EQ(ValueBeside(jobs[0], "مبلغ تخفیف"), Grouped(before - paid));
}

TEST_F(Range, OneMerchantOfSeveralCountsOnlyItsTerminal) {
  // Makes the report ask for a merchant before the dates, which is why the merchant keys are
  // joined in front of kDates.
  SetTwoMerchants();
  struct Case {
    const char *name;
    std::vector<int> merchantKeys;
    const char *options;
  } cases[] = {
      {"all merchants", {'1'}, ""},
      {"the second one", {'2', '2'}, " --tid 22222222"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int mark = pt::jobCount();
    int r = Typed(Join({c.merchantKeys, kDates}), ReportCashDesk);
    EXPECT_EQ(r, 1);
    auto jobs = pt::jobsSince(mark);
    ASSERT_EQ(jobs.size(), 1u);
    // In the range, 22222222 has only the two bills of 2000000000 and the gas purchase of 360000.
    // The kinds it lacks are still compared, so the tool and the sheet both have to show them with
    // zeros.
    ExpectKinds(jobs[0], std::string("--from ") + kFrom + " --to " + kTo + c.options,
                {"purchase", "bread", "topup", "bill", "fuel"});
  }
}

// Jobs whose transcript holds the text.
int JobsWith(const std::vector<Job> &jobs, const std::string &text) {
  int n = 0;
  for (const Job &j : jobs) n += j.has(text);
  return n;
}

// Adds up the counts at index 0 of every kind. "records" and "undiscounted" are not kinds, and
// adding them would count records twice or mix a sum into the count.
long long RecordsCounted(const std::string &options) {
  long long n = 0;
  for (auto &k : ToolTotals(options))
    if (k.first != "records" && k.first != "undiscounted") n += k.second[0];
  return n;
}

TEST_F(Range, ListingPrintsEachRecordAndTheToolsTotals) {
  int r = Typed(kDates, ReportTranDateToDate);
  EXPECT_EQ(r, 1);
  auto jobs = Jobs();
  // The type filter leaves out the records of types 2 and 23 in kJournal, which this listing is
  // not expected to print.
  const std::string options = std::string("--from ") + kFrom + " --to " + kTo + " --types 1,7,8,32,37";
  // The order is header, record blocks, totals, footer. At least three jobs are needed for jobs[1]
  // and jobs[size - 2] to exist and not be the same job as the footer.
  ASSERT_GE(jobs.size(), 3u);
  EXPECT_TRUE(jobs.front().has("چاپ تراکنش تاریخ تا تاریخ"));  // the header first
  EXPECT_EQ(JobsWith(jobs, "مبلغ"), RecordsCounted(options));  // one block a record
  // The first block is the purchase of 2026-12-15.
  const Job &b = jobs[1];
  EXPECT_EQ(ValueBeside(b, "خرید/پایانه"), "11111111");
  // The trace number loses its leading zeros, so stan=000101 prints as 101, while the reference
  // number stays whole.
  EXPECT_EQ(ValueBeside(b, "مرجع/پیگیری"), "101/610000000101");
  EXPECT_EQ(ValueBeside(b, "1405/09/24"), "08:30:00");
  EXPECT_EQ(ValueBeside(b, "مبلغ"), "3,000,000,000 ریال");
  // The first six and last four digits of 6037991234567890 stay, with six stars for the rest.
  EXPECT_TRUE(b.has("603799******7890"));
  const Job &totals = jobs[jobs.size() - 2];
  ExpectKinds(totals, options, {"purchase", "bread", "topup", "bill", "fuel"});
  EXPECT_EQ(ValueBeside(totals, "وزن کل سوخت"), std::to_string(ToolTotals(options)["fuel"][2]));
  EXPECT_TRUE(jobs.back().has("------------------------------"));  // the footer
}

TEST_F(Range, DayListingKeepsItsTimeWindow) {
  // 1405/09/26 is 2026-12-17; 08:30 to 08:30 takes 08:30:00 to 08:30:59, an hour typed as 8 is 08.
  const auto keys = Join({Entry("14050926", 8), Entry("8", 2), Entry("30", 2), Entry("8", 2), Entry("30", 2)});
  int r = Typed(keys, ReportTranByDate);
  EXPECT_EQ(r, 1);
  auto jobs = Jobs();
  const long long want = RecordsCounted("--from 20261217 --to 20261217 --window 0830-0830 --types 1,7,8,32,37");
  // Pins the tool's answer too, so that both sides being wrong alike would show. The two top-ups
  // at 08:30:59 are inside the window; the type 37 record at 08:31:00 misses it by one second.
  EXPECT_EQ(want, 2);
  EXPECT_EQ(JobsWith(jobs, "مبلغ"), want);
  ASSERT_FALSE(jobs.empty());
  EXPECT_EQ(ValueBeside(jobs.front(), "از ساعت8:30"), "تا ساعت8:30");  // the ends as entered
  // The blocks of this listing print the month without its zero, unlike the 1405/09/24 of the
  // listing over a range of dates.
  EXPECT_EQ(ValueBeside(jobs[1], "1405/9/26"), "08:30:59");
}

TEST_F(Range, ColumnReportsLineByLineWithDateBars) {
  struct Case {
    const char *name;
    std::function<int()> report;
    const char *head;
  } cases[] = {{"trace", ReportColumnTrace, "ساعت"}, {"reference", ReportColumnRRN, "مرجع"}};
  const std::string options = std::string("--from ") + kFrom + " --to " + kTo + " --types 1,32,37";
  auto want = ToolTotals(options);
  // The column reports close with one purchase count and one purchase sum, so the three kinds that
  // the type filter lets through are added together here and in the sum below.
  const long long count = want["purchase"][0] + want["fuel"][0] + want["bread"][0];
  const long long sum = want["purchase"][1] + want["fuel"][1] + want["bread"][1];
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int mark = pt::jobCount();
    int r = Typed(kDates, c.report);
    EXPECT_EQ(r, 1);
    auto jobs = pt::jobsSince(mark);
    ASSERT_GE(jobs.size(), 2u);
    EXPECT_TRUE(jobs.front().has(c.head));
    int bars = 0, lines = 0;
    for (const Job &j : jobs) {
      // A date bar is told from a record line by its form: a single line printed in inverse.
      bool bar = j.lines.size() == 1 && j.lines[0].inverse;
      bars += bar;
      // A record takes at most three printed lines. The header can be as short as that, so it is
      // left out by its address and not by its size.
      lines += !bar && j.lines.size() <= 3 && &j != &jobs.front();
    }
    // 12-16 gets no bar because its records are of types 2 and 7, which these reports do not list.
    EXPECT_EQ(bars, 4);  // 12-15, 12-17, 12-18 and 12-19 hold such records
    EXPECT_EQ(lines, count);
    EXPECT_EQ(ValueBeside(jobs.back(), "تعداد خرید"), std::to_string(count));
    EXPECT_EQ(ValueBeside(jobs.back(), "مبلغ خرید"), Grouped(sum));
  }
}

// A cancelled question, a reversed range and an empty selection all end alike, with result 0 and
// no job. The empty case asks for 23:00 to 23:59 on 12-17, a day whose records lie at 08:30:59 and
// 08:31:00.
TEST_F(Range, SelectionsThatEndTheReport) {
  struct Case {
    const char *name;
    std::vector<int> keys;
    std::function<int()> report;
  } cases[] = {
      {"start date cancelled", {KEY_CANCEL}, ReportCashDesk},
      {"start after end", Join({Entry("14050928", 8), Entry("14050924", 8)}), ReportCashDesk},
      {"nothing in the window",
       Join({Entry("14050926", 8), Entry("23", 2), Entry("00", 2), Entry("23", 2), Entry("59", 2)}), ReportTranByDate},
      {"hour cancelled", Join({Entry("14050926", 8), {KEY_CANCEL}}), ReportCashDeskByTime},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int mark = pt::jobCount();
    int r = Typed(c.keys, c.report);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(pt::jobCount(), mark);
  }
}

TEST_F(Range, CancelledShiftEntryReportsEveryShift) {
  pt::setCfg("SHIFT.STATUS", "1");
  // Offered by the shift question, so Enter alone selects shift 3 in the first case.
  pt::setCfg("SHIFT.NO", "3");
  WriteJournal(
      "type=1 amount=100 shift=1 date=20261216\n"
      "type=1 amount=200 shift=3 date=20261216\n"
      "type=8 amount=300 shift=0 date=20261216\n");
  struct Case {
    const char *name;
    std::vector<int> shiftKeys;
    const char *options;
  } cases[] = {{"shift 3", {KEY_ENTER}, " --shift 3"}, {"cancelled: all shifts", {KEY_CANCEL}, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int mark = pt::jobCount();
    // The shift question comes first. Cancelling it does not end the report, as cancelling a date
    // does: the dates are still asked, and the totals then cover every shift.
    int r = Typed(Join({c.shiftKeys, kDates}), ReportCashDesk);
    EXPECT_EQ(r, 1);
    auto jobs = pt::jobsSince(mark);
    ASSERT_EQ(jobs.size(), 1u);
    ExpectKinds(jobs[0], std::string("--from ") + kFrom + " --to " + kTo + c.options, {"purchase", "topup"});
  }
}

TEST_F(Range, ReprintsFindTheirRecord) {
  // The amounts identify the record found. Trace 123 has two approved records and a later declined
  // one of 3000, so the latest approved is 2000; the reference search stops at the first match,
  // 1000. The last reprint passes over the type 2 record of 5000 and takes the refund of 4000.
  WriteJournal(
      "type=1 amount=1000 stan=000123 rrn=600000000001\n"
      "type=1 amount=2000 stan=000123 rrn=600000000001\n"
      "type=1 amount=3000 stan=000123 resp=51\n"
      "type=1 amount=4000 refund=1 stan=000124 rrn=600000000002\n"
      "type=2 amount=5000 stan=000125\n");
  struct Case {
    const char *name;
    std::vector<int> keys;
    std::function<int()> reprint;
    const char *amount;
    bool compact;
  } cases[] = {
      {"trace: the latest approved", Entry("123", 0), ReprintByTrace, "2,000 ریال", false},
      {"reference: the earliest", Entry("600000000001", 0), ReprintByRRN, "1,000 ریال", false},
      {"last: the refund before the type 2 record", {}, ReprintLast, "4,000 ریال", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int mark = pt::jobCount();
    {
      // The inner scope ends the typing before the jobs are read. For the last reprint the key
      // list is empty and the thread finishes at once.
      Typist t(c.keys);
      EXPECT_EQ(c.reprint(), 0);
    }
    auto jobs = pt::jobsSince(mark);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].has(c.amount));

    // None of these three cases prints in the compact form, which this label marks.
    EXPECT_EQ(jobs[0].has("پایانه/زمان"), c.compact);
  }
  // The last plain purchase goes out in the compact form.
  WriteJournal("type=1 amount=6000 stan=000126\ntype=1 amount=7000 stan=000127 resp=05\n");
  // The later record of 7000 carries resp=05 and is passed over, so the purchase of 6000 is the
  // one expected.
  int mark = pt::jobCount();
  EXPECT_EQ(ReprintLast(), 0);
  auto jobs = pt::jobsSince(mark);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].has("پایانه/زمان"));
  EXPECT_TRUE(jobs[0].has("6,000 ریال"));
  // Nothing approved to reprint: the box and no job.
  WriteJournal("type=1 amount=3000 stan=000123 resp=51\n");
  mark = pt::jobCount();
  {
    // Trace 123 exists but only on a declined record, so the search has a matching number and
    // still nothing to print.
    Typist t(Entry("123", 0));
    ReprintByTrace();
  }
  ReprintLast();
  EXPECT_EQ(pt::jobCount(), mark);
}

// The validators judge text and not numbers, so "x1" is refused as a day. Month 0 and day 32 lie
// just outside the accepted ranges, with 12 and 31 as the highest values taken.
TEST(ReportValidators, DateTexts) {
  struct Case {
    int (*check)(const char *);
    const char *text;
    int valid;
  } cases[] = {{IsValidYear, "1400", 1}, {IsValidYear, "1409", 0}, {IsValidYear, "140", 0}, {IsValidYear, "1394", 1},
               {IsValidMonth, "12", 1},  {IsValidMonth, "13", 0},  {IsValidMonth, "0", 0},  {IsValidDay, "31", 1},
               {IsValidDay, "32", 0},    {IsValidDay, "x1", 0}};
  for (const Case &c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.text;
}

// A report that did not print says so, and a shift change after it deletes
// nothing: the journal is left as it was.
TEST_F(Range, ReportThatDidNotPrintLeavesTheJournal) {
  pt::setCfg("SHIFT.STATUS", "1");
  pt::setCfg("SHIFT.NO", "1");
  WriteJournal("type=1 amount=1000 shift=1\ntype=7 amount=500 shift=1\n");
  snprintf(m_szTerminal, sizeof m_szTerminal, "%s", "11111111");  // as the shift change sets it
  // Compares the raw bytes of the file, so that any change to a record shows, even one that would
  // leave the totals the same.
  auto journal = [] {
    std::ifstream f("TRANSACTION.DB", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string before = journal();
  // Two records of 9900 bytes each. Without this check a file that could not be opened would read
  // as empty before and after, and the comparisons below would pass for nothing.
  ASSERT_EQ(before.size(), 2u * 9900);
  struct Case {
    const char *name, *state;
    std::function<int()> report;
  } cases[] = {
      {"paper out, shift change", "paper=out\n", [] { return ReportShiftChange(1, 1, "", ""); }},
      {"paper out, shift times", "paper=out\n", [] { return ReportShiftChangeTimes(1, 1); }},
      {"printer does not open", "open=fail\n", [] { return ReportShiftChange(1, 1, "", ""); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pt::printerState(c.state);
    std::atomic<bool> done{false};
    // Runs beside the report because the report blocks this thread while it waits for paper. It
    // loops, since the wait may ask more than once.
    std::thread canceller([&] {
      while (!done) probe::sendKeyWhenAsked(KEY_CANCEL, done);  // cancels the paper wait whenever it asks
    });
    int r = c.report();
    // Has to come before the join: the loop in the thread ends only on this flag.
    done = true;
    canceller.join();
    // Restores the printer before the checks, and after the last case it lets the closing report
    // print.
    pt::printerState("");
    EXPECT_EQ(r, 0);
    // Guarded by the result in the same way, so a report that wrongly answered 1 would delete
    // records and fail the comparison below as well.
    if (r == 1) DeleteShiftTrans();  // what the shift change does after a printed report
    EXPECT_EQ(journal(), before);
  }
  // Printed, the same report answers 1.
  EXPECT_EQ(ReportShiftChange(1, 1, "", ""), 1);
}

// Fills the record's basket row by row. A row is 92 bytes: the name from 0 in 64 bytes, the amount
// text from 74 in 14, and the quantity as a 32-bit integer from 88 to 91, so the second row starts
// at 92. The caller keeps the number of items within the array.
void Basket(std::initializer_list<std::pair<const char *, int>> items) {
  TranObj &t = g_TranObj;
  int i = 0;
  for (const auto &it : items) {
    unsigned char *row = t.NaanBasket + 92 * i++;
    snprintf(reinterpret_cast<char *>(row), 64, "%s", it.first);
    // Twelve digits with leading zeros; the lines print it as 50,000.
    snprintf(reinterpret_cast<char *>(row) + 74, 14, "%s", "000000050000");
    int32_t q = it.second;
    // Copied bytewise, because the row is a plain byte array and not an int32_t object.
    memcpy(row + 88, &q, 4);
  }
  // Counts every row, those of quantity 0 included; leaving these out is up to the printing code.
  t.nNaanBasketCount = i;
  t.nNaanBasketNo = 7;
}

// One record as the listings print it: title, card, reference, date and the
// lines of its kind.
TEST_F(Range, RecordLinesByKindAndFlags) {
  // setup changes a fresh approved purchase, so a case states only what differs from it. bill
  // selects which of the two detail functions prints the record.
  struct Case {
    const char *name;
    std::function<void()> setup;
    bool bill;
    std::vector<std::pair<std::string, std::string>> beside;  // label, value
    std::vector<std::string> has, hasNot;
  } cases[] = {
      {"purchase",
       [] {},
       false,
       {{"خرید/پایانه", "12345678"},
        {"بانک ملی", "603799******7890"},
        {"مرجع/پیگیری", "123/612345678901"},
        {"1405/10/05", "10:20:30"},
        {"مبلغ", "1,500,000 ریال"}},
       {"------------------------------"},
       {"مبلغ اصلی"}},
      {"contactless: the tail, no issuer",
       [] {
         // This entry method makes the line show the tail from szPanTail in place of the masked
         // card number, and the issuer's name goes with it.
         g_TranObj.CardEntryMethod = 2;
         snprintf(g_TranObj.szPanTail, sizeof g_TranObj.szPanTail, "%s", "4321");
       },
       false,
       {},
       {"****4321"},
       {"بانک ملی", "603799******7890"}},
      {"19 digits: characters 13 to 16",
       [] { pt::setField(2, "6037991234567890123"); },
       true,
       {{"بانک ملی", "603799******7890"}},
       {},
       {}},
      {"two reference lines",
       [] { pt::setCfg("TERMINAL.TWOLINES", "1"); },
       false,
       {{"مرجع", "612345678901"}, {"شماره پیگیری", "000123"}},
       {},
       {"مرجع/پیگیری"}},
      {"refund", [] { g_TranObj.bRefund = 1; }, false, {{"برگشت از خرید/پایانه", "12345678"}}, {}, {}},
      {"gas: two spaces in the listing",
       [] { g_TranObj.bGasCard = 1; },
       false,
       {{"خرید  سوخت/پایانه", "12345678"}},
       {},
       {"کیلو مقدار"}},
      {"gas with its quantity",
       [] {
         TranObj &t = g_TranObj;
         t.bGasCard = 1;
         t.nGasUnit = 1;
         t.nQuantity = 3;
         // The weight expected is the quantity times this value: 3 x 12 = 36.
         t.nGasDistributor[2] = 12;
       },
       true,
       {{"خرید سوخت/پایانه", "12345678"}, {"کیلو مقدار", "36"}},
       {"نوع"},
       {}},
      {"bill", [] { g_TranObj.TransType = 7; }, true, {{"پرداخت قبض/پایانه", "12345678"}}, {}, {}},
      {"bread: lines of quantity 0 left out",
       [] {
         g_TranObj.TransType = 37;
         // Three rows with three pieces in all, yet the count line expects 2: the rows left once
         // the one of quantity 0 is dropped.
         Basket({{"بربری", 2}, {"سنگک", 0}, {"لواش", 1}});
       },
       true,
       {{"خرید/پایانه", "12345678"}, {"تعداد خرید", "2 عدد"}, {"بربری-50,000ریالی", "2 عدد"}},
       {"شماره:7"},
       {"سنگک-50,000ریالی"}},
      {"sale ID",
       [] {
         g_TranObj.bSaleWithID = 1;
         snprintf(g_TranObj.szSaleID, sizeof g_TranObj.szSaleID, "%s", "123456");
       },
       true,
       {{"خرید با شناسه/پایانه", "12345678"}, {"شناسه", "123456"}},
       {},
       {}},
      {"bill in the sale ID",
       [] {
         g_TranObj.bSaleWithID = 1;
         g_TranObj.bSpecialPC670000 = 1;
         g_TranObj.nBillReceiptKind = 2;
         // The part between "|" and "$" is expected as the bill ID, 1111, and the part between "$"
         // and the last "|" as the payment ID, 2222.
         snprintf(g_TranObj.szSaleID, sizeof g_TranObj.szSaleID, "%s", "004|1111$2222|");
       },
       true,
       {{"ش قبض", "1111"}, {"ش پرداخت", "2222"}},
       {"سایر در آمد ها"},
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the flags and texts the previous case put into the record.
    pt::approvedPurchase();
    // A setting and not part of the record, so the two-line case would otherwise leave it on for
    // the cases after it.
    pt::setCfg("TERMINAL.TWOLINES", "");
    c.setup();
    int mark = pt::jobCount();
    if (c.bill) PrintReportTranDetailBill(g_TranObj.TransType, "1405/10/05");
    else PrintReportTranDetail(g_TranObj.TransType, "1405/10/05");
    auto jobs = pt::jobsSince(mark);
    ASSERT_EQ(jobs.size(), 1u);
    for (const auto &b : c.beside) EXPECT_EQ(ValueBeside(jobs[0], b.first), b.second) << b.first;
    for (const auto &t : c.has) EXPECT_TRUE(jobs[0].has(t)) << t;
    for (const auto &t : c.hasNot) EXPECT_FALSE(jobs[0].has(t)) << t;
  }
  // A date text too short for a date: the record's own.
  pt::approvedPurchase();
  int mark = pt::jobCount();
  PrintReportTranDetailBill(1, "1405");
  auto jobs = pt::jobsSince(mark);
  ASSERT_EQ(jobs.size(), 1u);
  // Only month and day are given, 12-26, and the year is the current one, so this expectation is
  // worked out at run time, unlike the fixed 1405/10/05 passed in the cases above.
  EXPECT_EQ(ValueBeside(jobs[0], pt::jalaliThisYear("1226")), "10:20:30");
  // The column lines: trace, time and amount; reference and amount.
  mark = pt::jobCount();
  PrintReportLineTrace();
  PrintReportLineRRN();
  jobs = pt::jobsSince(mark);
  ASSERT_EQ(jobs.size(), 2u);
  // The whole line is compared, order included. Here the trace number keeps its zeros and the
  // amount has no currency word, unlike in the detail blocks.
  EXPECT_EQ(jobs[0].texts(), (std::vector<std::string>{"000123", "10:20:30", "1,500,000"}));
  EXPECT_EQ(jobs[1].texts(), (std::vector<std::string>{"612345678901", "1,500,000"}));
}

TEST_F(Range, ConfigurationAndListPrints) {
  // These stored values are what the configuration sheet prints as the new terminal and merchant;
  // the old ones reach it as arguments.
  pt::setCfg("ACQS._1.HOST.TID", "87654321");
  pt::setCfg("ACQS._1.HOST.MID", "000000987654321");
  // Both merchants are stored for every case, and MUlTIMERCHANT.COUNT decides whether they show:
  // with "1" the sheet must not name the first one.
  for (int n = 1; n <= 2; ++n) {
    pt::setCfg("MUlTIMERCHANT._" + std::to_string(n) + ".NAME", n == 1 ? "شعبه یک" : "شعبه دو");
    pt::setCfg("MUlTIMERCHANT._" + std::to_string(n) + ".TID", n == 1 ? "11111111" : "22222222");
    pt::setCfg("MUlTIMERCHANT._" + std::to_string(n) + ".MID", n == 1 ? "111" : "222");
  }
  pt::setCfg("NAAN.COUNT", "1");
  // The item list is expected to hold this name with its letters in reverse order, directly
  // followed by the price, which is not grouped.
  pt::setCfg("NAAN._1.NAME", "بربری");
  pt::setCfg("NAAN._1.AMOUNT", "5000");
  struct Case {
    const char *name, *merchants, *media;
    std::function<void()> print;
    size_t jobs;
    std::vector<std::pair<std::string, std::string>> beside;
    std::vector<std::string> has, hasNot;
  } cases[] = {
      {"one merchant: old and new",
       "1",
       "",
       [] { PrintMultiMerchantConfig("12345678", "000000123456789"); },
       2,
       {{"پایانه قدیم", "12345678"},
        {"پذیرنده قدیم", "000000123456789"},
        {"پایانه جدید", "87654321"},
        {"پذیرنده جدید", "000000987654321"}},
       {"*پیکربندی موفق*"},
       {"شعبه یک"}},
      {"two merchants: the list",
       "2",
       "",
       [] { PrintMultiMerchantConfig("12345678", "000000123456789"); },
       2,
       {},
       {"شعبه یک", "شعبه دو", "11111111", "22222222"},
       {"پایانه قدیم"}},
      {"merchant list", "2", "", PrintMultiMerchantList, 2, {}, {"شعبه یک", "شعبه دو"}, {}},
      {"one bread item", "", "", PrintNaanItemList, 2, {}, {"*لیست اقلام نان*", "یربرب(5000ریالی)"}, {}},
      {"not registered, over the network",
       "",
       "IP",
       PrintTerminalInfo,
       1,
       {},
       {"ارتباط از طریق شبکه", "دستگاه ثبت نشده است", "SN/V 5000000042-A002"},
       {}},
      {"not registered, unknown medium",
       "",
       "X25",
       PrintTerminalInfo,
       1,
       {},
       {"", "دستگاه ثبت نشده است"},
       {"ارتباط از طریق شبکه"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Written for every case, even when empty, so that no case inherits the merchant count or the
    // medium of the one before.
    pt::setCfg("MUlTIMERCHANT.COUNT", c.merchants);
    pt::setCfg("TRANSACTION.MEDIA", c.media);
    int mark = pt::jobCount();
    c.print();
    auto jobs = pt::jobsSince(mark);
    // The texts are looked for in the first job only; where two jobs are expected, the second is
    // checked by this count alone.
    ASSERT_EQ(jobs.size(), c.jobs);
    for (const auto &b : c.beside) EXPECT_EQ(ValueBeside(jobs[0], b.first), b.second) << b.first;
    for (const auto &t : c.has) EXPECT_TRUE(jobs[0].has(t)) << t;
    for (const auto &t : c.hasNot) EXPECT_FALSE(jobs[0].has(t)) << t;
    // The series without a printer prints none of them.
    m_bIs3000seri = 1;
    mark = pt::jobCount();
    c.print();
    // Put back before the check and the next case, because the flag is global and would silence
    // every later print.
    m_bIs3000seri = 0;
    EXPECT_EQ(pt::jobCount(), mark);
  }
}

}  // namespace
