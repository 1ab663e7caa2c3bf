// The charity payment by keys against tools/host: which charities the menu
// offers, the identifiers and amount the host sees, the receipt, and the
// answers and keys that end it.
#include <string>
#include <vector>

#include "Charity.h"
#include "HostEntries.h"
#include "Journal.h"
#include "PurchasePending.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "flow_env.h"

namespace {

const char *const kNames[] = {"خیریه یکم", "خیریه دوم", "خیریه سوم"};

// Charities 1 to 3 (the only ones any test stores) with these statuses.
void Charities(const char *count, const std::vector<const char *> &status) {
  ps::put("NIKOOKARI.COUNT", count);
  for (int n = 1; n <= 3; ++n) {
    const std::string d(8, char('0' + n));
    ps::put(ConfigPath("NIKOOKARI._%d.STATUS", n), status[n - 1]);
    ps::put(ConfigPath("NIKOOKARI._%d.NAME", n), kNames[n - 1]);
    ps::put(ConfigPath("NIKOOKARI._%d.TID", n), d);
    ps::put(ConfigPath("NIKOOKARI._%d.MID", n), d + "0000000");
  }
}

std::vector<int> Listed(CharityRow *rows, int capacity) {
  std::vector<int> out;
  const int n = CharityList(rows, capacity);
  for (int i = 0; i < n; ++i) out.push_back(rows[i].no);
  return out;
}

TEST(CharityList, ActiveEntriesUpToTheCountAndTheEntriesStored) {
  struct Row {
    const char *name, *count;
    std::vector<const char *> status;
    std::vector<int> listed;
  } rows[] = {
      {"first inactive", "2", {"0", "1", "1"}, {2, 3}},
      {"count below the active ones", "1", {"1", "1", "1"}, {1}},
      {"count above the entries stored", "5", {"1", "0", "1"}, {1, 3}},
      {"none active", "4", {"0", "0", "0"}, {}},
      {"count 0", "0", {"1", "1", "1"}, {}},
  };
  CharityRow got[kCharityRows];
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Charities(r.count, r.status);
    EXPECT_EQ(Listed(got, kCharityRows), r.listed);
  }
  Charities("3", {"1", "1", "1"});
  EXPECT_EQ(Listed(got, 2), (std::vector<int>{1, 2}));  // never more than the rows given
  EXPECT_STREQ(got[1].name, kNames[1]);
  // A name that does not fit its row is left empty, not cut.
  ps::put("NIKOOKARI._2.NAME", std::string(40, 'x'));
  EXPECT_EQ(Listed(got, kCharityRows), (std::vector<int>{1, 2, 3}));
  EXPECT_STREQ(got[1].name, "");
}

class Charity : public qf::FlowTest {
 protected:
  void Begin(const std::string &script) {
    Start(script, TRANS_CHARITY);
    Charities("2", {"0", "1", "1"});
  }
  int Run(const std::vector<qf::Step> &steps) {
    return Drive([] { return NikookariTrans(); }, steps);
  }
};

// The opening question: Enter, which does not answer it, then a touch on its
// right half (yes) or on its left half (no).
const qf::Step kSure = {0, {13}, "", 230, 170};
const qf::Step kNotSure = {0, {}, "", 75, 170};

const std::vector<int> kAmount = {'5', '0', '0', '0', '0', 13};
const std::vector<int> kPin = {'1', '2', '3', '4', 13};

// Under both first-print modes: "1" prints the receipt's head while the host answers.
TEST_F(Charity, FirstRowPaysTheSecondCharity) {
  struct Row {
    const char *firstPrint;
    int jobs;
  } rows[] = {{"0", 1}, {"1", 2}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.firstPrint);
    Begin("");
    ps::put("TERMINAL.FIRSTPRINT", r.firstPrint);
    EXPECT_EQ(Run({kSure, {0, {'1'}}, {0, kAmount}, {0, kPin}}), 22);
    WaitPendingTrans();
    const auto sale = Requests({"mti=0200"});
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(RecordField(sale[0], 41), "22222222");
    EXPECT_EQ(RecordField(sale[0], 42), "222222220000000");
    EXPECT_EQ(RecordField(sale[0], 4), "000000050000");
    EXPECT_NE(RecordField(sale[0], 52), "");
    EXPECT_EQ(g_TranObj.nCharityNo, 2);
    EXPECT_EQ(g_TranObj.bCharity, 1);
    EXPECT_STREQ(g_TranObj.szMerchantName, "فروشگاه نمونه");
    // The customer's receipt only, with the charity's name; never journalled,
    // its advice delivered.
    EXPECT_EQ(Printed(), printed_ + r.jobs);
    EXPECT_NE(PrintedText(printed_).find(kNames[1]), std::string::npos) << PrintedText(printed_);
    EXPECT_EQ(PrintedText(printed_).find("پذیرنده"), std::string::npos);
    EXPECT_EQ(JournalRecords(JOURNAL_TRAN), 0);
    EXPECT_EQ(Requests({"mti=0220"}).size(), 1u);
    EXPECT_EQ(JournalRecords(JOURNAL_ADVICE), 0);
    EXPECT_EQ(JournalRecords(JOURNAL_REVERSAL), 0);
    TearDown();
  }
}

// Each row: the host's script, the screens answered, the result, what reached
// the host and what stayed on file.
TEST_F(Charity, StopsAndAnswers) {
  struct Row {
    const char *name, *script;
    std::vector<qf::Step> steps;
    int result;
    size_t sales;
    int receipts, reversals;
  } rows[] = {
      {"question declined", "", {{0, {27}}}, 22, 0, 0, 0},
      {"question's left half", "", {kNotSure}, 22, 0, 0, 0},
      {"menu left", "", {kSure, {0, {27}}}, 22, 0, 0, 0},
      {"amount cancelled", "", {kSure, {0, {'2'}}, {0, {27}}}, 25, 0, 0, 0},
      {"PIN cancelled", "", {kSure, {0, {'1'}}, {0, kAmount}, {0, {27}}}, 22, 0, 0, 0},
      {"declined", "0200 decline 51\n", {kSure, {0, {'1'}}, {0, kAmount}, {0, kPin}}, 22, 1, 1, 0},
      {"silence", "always 0200 silence\n", {kSure, {0, {'1'}}, {0, kAmount}, {0, kPin}}, 22, 1, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Begin(r.script);
    EXPECT_EQ(Run(r.steps), r.result);
    EXPECT_EQ(Requests({"mti=0200"}).size(), r.sales);
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(JournalRecords(JOURNAL_TRAN), 0);
    EXPECT_EQ(JournalRecords(JOURNAL_ADVICE), 0);
    EXPECT_EQ(JournalRecords(JOURNAL_REVERSAL), r.reversals);
    TearDown();
  }
}

TEST_F(Charity, NoActiveCharityOffersOneEmptyRow) {
  Begin("");
  Charities("0", {"0", "0", "0"});
  EXPECT_EQ(Run({kSure, {0, {13}}}), 22);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
