// The campaign sale and balance by keys against tools/host: the inquiry, the
// campaign chosen, the discounted amount and campaign terms the host sees,
// journal and receipts, and the answers and keys that end it.
#include <string>
#include <vector>

#include "HostEntries.h"
#include "HostLists.h"
#include "Journal.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "flow_env.h"

namespace {

// One campaign of the inquiry answer: name (packed text), ID, unit, percent,
// largest and smallest discount.
std::string Campaign(const char *id, char unit, int percent, int max, int min) {
  return std::string("414243*") + id + "*" + unit + "*" + std::to_string(percent) + "*" + std::to_string(max) + "*" +
         std::to_string(min) + "*000*0*0*00|";
}

std::string InquiryAnswer(const std::string &count, const std::string &campaigns) {
  return "pc=190008 approve f48=" + count + "|" + campaigns + "\n";
}

std::vector<int> Digits(const std::string &text) {
  std::vector<int> keys(text.begin(), text.end());
  keys.push_back(13);
  return keys;
}

const std::vector<int> kPin = {'1', '2', '3', '4', 13};

TEST(CampaignList, OnlyCampaignsTheAnswerCarriedAreOffered) {
  struct Row {
    const char *name;
    std::string text;
    int stored;
  } rows[] = {
      {"as announced", "2|" + Campaign("11", '0', 1, 2, 0) + Campaign("12", '0', 1, 2, 0), 2},
      {"more announced than carried", "8|" + Campaign("11", '0', 1, 2, 0) + Campaign("12", '0', 1, 2, 0), 2},
      {"more carried than announced", "1|" + Campaign("11", '0', 1, 2, 0) + Campaign("12", '0', 1, 2, 0), 1},
      {"more than the list holds",
       "9|" + std::string() + Campaign("1", '0', 1, 2, 0) + Campaign("2", '0', 1, 2, 0) + Campaign("3", '0', 1, 2, 0) +
           Campaign("4", '0', 1, 2, 0) + Campaign("5", '0', 1, 2, 0) + Campaign("6", '0', 1, 2, 0) +
           Campaign("7", '0', 1, 2, 0),
       VELMOR_CAMPAIGN_ROWS},
      {"none", "0|", 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    _FillCampaignStructure(r.text.c_str(), (int)r.text.size());
    EXPECT_EQ(StoredCampaignCount(), r.stored);
  }
}

class CampaignFlow : public qf::FlowTest {
 protected:
  int Run(const std::vector<qf::Step> &steps) {
    return Drive([] { return VelmorCampaignMenu(); }, steps);
  }
};

// The discount table: the amount entered, the campaign's terms and what the
// host is asked to take.
TEST_F(CampaignFlow, SaleTakesTheDiscountedAmount) {
  struct Row {
    const char *amount;
    int percent, max, min;
    const char *field4;
  } rows[] = {
      {"1000000", 10, 200000, 50000, "000000900000"},
      {"1000000", 10, 80000, 50000, "000000920000"},
      {"1000000", 10, 200000, 150000, "000000850000"},
      {"1000000", 10, 200000, 100000, "000000900000"},  // a discount equal to a bound
      {"1000000", 0, 0, 0, "000001000000"},
      {"1000000", 99, 0, 0, "000000010000"},
      {"1000", 10, 0, 5000, "000000000000"},      // free, still sent
      {"99999999999", 99, 0, 0, "001000000000"},  // beyond 32 bits on the way
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.amount) + " at " + std::to_string(r.percent) + "%");
    Start(InquiryAnswer("1", Campaign("77", '0', r.percent, r.max, r.min)), TRANS_SALE);
    EXPECT_EQ(Run({{0, {'1'}}, {1, Digits(r.amount)}, {0, {13}}, {0, kPin}, {2, {27}}}), 0);
    const auto inquiry = Requests({"mti=0100"});
    ASSERT_EQ(inquiry.size(), 1u);
    EXPECT_EQ(RecordField(inquiry[0], 3), "190008");
    EXPECT_NE(RecordField(inquiry[0], 35), "");
    const auto sale = Requests({"mti=0200"});
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(RecordField(sale[0], 3), "100008");
    EXPECT_EQ(RecordField(sale[0], 4), r.field4);
    EXPECT_NE(RecordField(sale[0], 35), "");  // the card kept across the reset
    EXPECT_NE(RecordField(sale[0], 52), "");
    EXPECT_EQ(RecordField(sale[0], 48), qf::Hex("77|" + std::string(r.amount) + "|" + std::to_string(r.percent) + "|" +
                                                std::to_string(r.max) + "|" + std::to_string(r.min)));
    EXPECT_EQ(JournalRecords(JOURNAL_TRAN), 1);  // a rial campaign is journalled
    EXPECT_EQ(JournalRecords(JOURNAL_REVERSAL), 0);
    EXPECT_EQ(m_szTempPan[0], 0);  // the kept card is gone
    TearDown();
  }
}

TEST_F(CampaignFlow, TheChosenCampaignOfSeveral) {
  Start(InquiryAnswer("8", Campaign("11", '4', 10, 0, 0) + Campaign("22", '0', 20, 0, 0)), TRANS_SALE);
  EXPECT_EQ(Run({{0, {'1'}}, {1, {'2'}}, {0, Digits("5000")}, {0, {13}}, {0, kPin}, {2, {27}}}), 0);
  const auto sale = Requests({"mti=0200"});
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(RecordField(sale[0], 4), "000000004000");
  EXPECT_EQ(RecordField(sale[0], 48), qf::Hex("22|5000|20|0|0"));
}

// First-print "1": the customer copy prints on the receipt thread while the
// flow goes on, and the merchant copy follows it whole.
TEST_F(CampaignFlow, BackgroundReceiptThenMerchantCopy) {
  Start(InquiryAnswer("1", Campaign("77", '0', 10, 0, 0)), TRANS_SALE,
        {{"TERMINAL.FIRSTPRINT", "1"}, {"TERMINAL.SECONDPRINT", "1"}, {"TERMINAL.SECONDPRINTFAST", "1"}});
  EXPECT_EQ(Run({{0, {'1'}}, {1, Digits("20000")}, {0, {13}}, {0, kPin}}), 0);
  // The head goes out while the host answers, then the rest of the customer
  // copy, then the merchant's.
  ASSERT_EQ(Printed(), printed_ + 3);
  EXPECT_NE(JobText(printed_ + 1).find("رسید مشتری"), std::string::npos) << JobText(printed_ + 1);
  EXPECT_NE(JobText(printed_ + 2).find("18,000"), std::string::npos) << JobText(printed_ + 2);
  EXPECT_EQ(JobText(printed_ + 2).find("پذیرنده"), std::string::npos) << JobText(printed_ + 2);
  EXPECT_NE(JobText(printed_ + 3).find("پذیرنده"), std::string::npos) << JobText(printed_ + 3);
}

TEST_F(CampaignFlow, Balance) {
  Start(InquiryAnswer("1", Campaign("55", '0', 10, 0, 0)) + "pc=310008 approve f4=000001234567\n", TRANS_SALE);
  EXPECT_EQ(Run({{0, {'2'}}, {1, kPin}, {2, {13}}}), 0);
  const auto balance = Requests({"mti=0200"});
  ASSERT_EQ(balance.size(), 1u);
  EXPECT_EQ(RecordField(balance[0], 3), "310008");
  EXPECT_EQ(RecordField(balance[0], 48), qf::Hex("55"));
  EXPECT_EQ(Printed(), printed_ + 1);
  EXPECT_NE(PrintedText(printed_).find("1,234,567"), std::string::npos) << PrintedText(printed_);
  EXPECT_EQ(JournalRecords(JOURNAL_TRAN), 0);
}

// Each row: the host's script, the screens answered, the menu's result, the
// sale requests, receipts and reversals that follow.
TEST_F(CampaignFlow, StopsAndAnswers) {
  const std::string one = InquiryAnswer("1", Campaign("77", '0', 10, 0, 0));
  struct Row {
    const char *name;
    std::string script;
    std::vector<qf::Step> steps;
    int result;
    size_t inquiries, sales;
    int receipts, reversals;
  } rows[] = {
      {"kind menu left", "", {{0, {27}}}, 22, 0, 0, 0, 0},
      {"inquiry declined", "pc=190008 decline 51\n", {{0, {'1'}}}, 22, 1, 0, 0, 0},
      {"inquiry unanswered", "always pc=190008 silence\n", {{0, {'1'}}}, 22, 1, 0, 0, 0},
      {"list left",
       InquiryAnswer("2", Campaign("1", '0', 1, 0, 0) + Campaign("2", '0', 1, 0, 0)),
       {{0, {'1'}}, {1, {27}}},
       22,
       1,
       0,
       0,
       0},
      {"amount cancelled", one, {{0, {'1'}}, {1, {27}}}, 0, 1, 0, 0, 0},
      {"total declined", one, {{0, {'1'}}, {1, Digits("1000")}, {0, {27}}}, 0, 1, 0, 0, 0},
      {"PIN cancelled", one, {{0, {'1'}}, {1, Digits("1000")}, {0, {13}}, {0, {27}}}, 0, 1, 0, 0, 0},
      {"sale declined",
       one + "0200 decline 51\n",
       {{0, {'1'}}, {1, Digits("1000")}, {0, {13}}, {0, kPin}},
       0,
       1,
       1,
       1,
       0},
      {"sale unanswered",
       one + "always 0200 silence\n",
       {{0, {'1'}}, {1, Digits("1000")}, {0, {13}}, {0, kPin}},
       0,
       1,
       1,
       1,
       1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script, TRANS_SALE);
    EXPECT_EQ(Run(r.steps), r.result);
    EXPECT_EQ(Requests({"mti=0100"}).size(), r.inquiries);
    EXPECT_EQ(Requests({"mti=0200"}).size(), r.sales);
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(JournalRecords(JOURNAL_TRAN), 0);
    EXPECT_EQ(JournalRecords(JOURNAL_REVERSAL), r.reversals);
    EXPECT_EQ(m_szTempPan[0], 0);
    TearDown();
  }
}

}  // namespace
