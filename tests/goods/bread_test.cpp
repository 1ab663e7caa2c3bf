// The bread basket sale by keys against tools/host: the basket the host is
// asked to authorise, the purchase, the day's count, journal, advice and
// receipt; the answers and keys that stop it; the bread-list inquiry.
#include <string.h>

#include "HostEntries.h"
#include "Journal.h"
#include "PurchasePending.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "flow_env.h"

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "ZAVPOS.h"

namespace {

using flows::Step;

std::string Unhex(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return out;
}

// The lines of the basket as field 48 carries them, after the head's four fields.
std::string BasketText(const std::string &line) {
  std::string f48 = Unhex(RecordField(line, 48));
  size_t p = 0;
  for (int i = 0; i < 4 && p != std::string::npos; ++i)
    p = f48.find('|', p) == std::string::npos ? p : f48.find('|', p) + 1;
  return f48.substr(p);
}

int32_t JournalQty(const TranObj &t, int line) {
  int32_t q;
  memcpy(&q, t.NaanBasket + line * 92 + 88, 4);
  return q;
}

class Bread : public flows::Flow {
 protected:
  void Start(const std::string &script) {
    Flow::Start(script, TRANS_NAAN_AUTH);
    const char *kinds[][3] = {{"101", "5000"}, {"102", "12000"}, {"103", "30000"}, {"104", "1000"},
                              {"105", "2000"}, {"106", "3000"},  {"107", "4000"}};
    ps::put("NAAN.COUNT", "7");
    for (int n = 1; n <= 7; ++n) {
      ps::put(ConfigPath("NAAN._%d.ID", n), kinds[n - 1][0]);
      ps::put(ConfigPath("NAAN._%d.AMOUNT", n), kinds[n - 1][1]);
      ps::put(ConfigPath("NAAN._%d.NAME", n), "کگنس نان");
    }
    ps::put("TERMINAL.COUNTER", "4");
    ps::put("TERMINAL.RESET_DATE", "20200101");
    ps::put("SALE_ALGORITHM.NO", "62");
  }
  int Sale(const std::vector<Step> &steps) {
    return Drive([] { return NaanTrans(0); }, steps);
  }
};

using flows::Keys;
using flows::Steps;
using flows::operator+;
Steps Kind(int k) { return flows::Pick(k); }
// A kind and its quantity, then the basket screen's choice (27 shop on, 13 pay).
Steps Loaf(int k, int qty, int then) {
  std::vector<int> typed;
  for (char c : std::to_string(qty)) typed.push_back(c);
  typed.push_back(13);
  return Kind(k) + Keys(typed) + Keys({then});
}
const Steps kPin = Keys({'1', '2', '3', '4', 13});
// Two loaves of kind 1, three of kind 2, to the payment, confirmed, PIN.
const Steps kBasket = Loaf(1, 2, 27) + Loaf(2, 3, 13) + Keys({13}, 1) + kPin;

TEST_F(Bread, ApprovedBasketAuthorisedThenBought) {
  struct Row {
    const char *name, *firstPrint, *resetDate, *counterAfter;
    Steps after;  // the screens after the purchase's answer
    int jobs;
  } rows[] = {
      // The first sale of a new day counts 1; the yellow key prints the receipt.
      {"new day", "0", "20200101", "1", Keys({8}, 2), 1},
      // A stored date later than today counts on; the receipt's head goes out
      // while the host answers, the rest in the background.
      {"first print", "1", "29991231", "5", {}, 2},
  };
  char today[9] = "";
  GetDateTime(today, nullptr);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("");
    ps::put("TERMINAL.FIRSTPRINT", r.firstPrint);
    ps::put("TERMINAL.RESET_DATE", r.resetDate);
    EXPECT_EQ(Sale(kBasket + r.after), 22);
    auto recv = host_->Lines("recv");
    ASSERT_GE(recv.size(), 2u);
    EXPECT_EQ(RecordMti(recv[0]), "0100");
    EXPECT_EQ(RecordField(recv[0], 3), "190032");
    EXPECT_EQ(RecordField(recv[0], 4), "000000046000");  // 2 x 5,000 + 3 x 12,000
    EXPECT_EQ(BasketText(recv[0]), "2|2;101;5000|3;102;12000|");
    EXPECT_EQ(RecordField(recv[0], 52), "");
    EXPECT_EQ(RecordMti(recv[1]), "0200");
    EXPECT_EQ(RecordField(recv[1], 3), "190031");
    EXPECT_EQ(RecordField(recv[1], 4), "000000046000");
    EXPECT_EQ(BasketText(recv[1]), "2|2;101;5000|3;102;12000|");
    EXPECT_NE(RecordField(recv[1], 52), "");
    // The purchase shares the authorisation's STAN, and the counter moves on once.
    EXPECT_EQ(RecordField(recv[1], 11), RecordField(recv[0], 11));
    EXPECT_EQ(GetCfgInt("TRANSACTION.STAN"), 124);
    char counter[8] = "", date[12] = "";
    GetCfgData("TERMINAL.COUNTER", counter, sizeof counter);
    GetCfgData("TERMINAL.RESET_DATE", date, sizeof date);
    EXPECT_STREQ(counter, r.counterAfter);
    EXPECT_STREQ(date, strcmp(r.resetDate, today) < 0 ? today : r.resetDate);
    // Journalled with its basket and the day's number; the advice reaches the host.
    ASSERT_EQ(JournalCount(JOURNAL_TRAN), 1);
    TranObj rec;
    ASSERT_EQ(Journal_First(JOURNAL_TRAN), 0);
    ASSERT_GE(Journal_Read(JOURNAL_TRAN, &rec), 0);
    EXPECT_EQ(rec.TransType, TRANS_NAAN_SALE);
    EXPECT_EQ(rec.nNaanBasketCount, 2);
    EXPECT_EQ(rec.nNaanBasketNo, atoi(r.counterAfter));
    EXPECT_STREQ((const char *)rec.NaanBasket + 64, "101");
    EXPECT_EQ(JournalQty(rec, 1), 3);
    WaitPendingTrans();
    EXPECT_TRUE(host_->WaitLines(1, "recv", {"mti=0220"}));
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
    EXPECT_EQ(flows::Printed(), printed_ + r.jobs);
    const std::string text = flows::PrintedText(printed_);
    EXPECT_NE(text.find(std::string("شماره:") + r.counterAfter), std::string::npos) << text;
    EXPECT_NE(text.find("3 عدد"), std::string::npos) << text;
    TearDown();
  }
}

// What the host is asked for a basket edited on the way: a kind entered again
// takes its new quantity (0 keeps its line), a new kind with 0 adds none, a
// cancelled quantity keeps the old one, and a sixth kind has no room.
TEST_F(Bread, BasketAsEdited) {
  struct Row {
    const char *name;
    Steps steps;
    const char *amount, *basket;
  } rows[] = {
      {"kind again with 0", Loaf(1, 2, 27) + Loaf(2, 1, 27) + Loaf(1, 0, 13) + Keys({27}, 1), "000000012000",
       "2|0;101;5000|1;102;12000|"},
      {"new kind with 0, cancelled quantity",
       Loaf(3, 0, 27) + Loaf(2, 4, 27) + Kind(2) + Keys({27}) + Keys({13}) + Keys({27}, 1), "000000048000",
       "1|4;102;12000|"},
      {"sixth kind refused",
       Loaf(1, 1, 27) + Loaf(2, 1, 27) + Loaf(3, 1, 27) + Loaf(4, 1, 27) + Loaf(5, 1, 27) + Kind(6) +
           Keys({13}) /* the box */ + Keys({13}) + Keys({27}, 1),
       "000000050000", "5|1;101;5000|1;102;12000|1;103;30000|1;104;1000|1;105;2000|"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("0100 decline 51\n");
    EXPECT_EQ(Sale(r.steps), 22);
    auto recv = host_->Lines("recv");
    ASSERT_EQ(recv.size(), 1u);
    EXPECT_EQ(RecordField(recv[0], 4), r.amount);
    EXPECT_EQ(BasketText(recv[0]), r.basket);
    TearDown();
  }
}

// Each row: the host's script, the screens, the result, what was sent, printed and kept.
TEST_F(Bread, AnswersAndKeysThatEndIt) {
  const Steps toAuth = Loaf(1, 2, 13);
  const Steps toBuy = toAuth + Keys({13}, 1) + kPin;
  struct Row {
    const char *name, *script;
    Steps steps;
    int result;
    size_t requests;
    int receipts, reversals;
    const char *counter;
  } rows[] = {
      {"authorisation declined", "0100 decline 51\n", toAuth, 22, 1, 0, 0, "4"},
      {"authorisation unanswered", "always 0100 silence\n", toAuth, 22, 1, 0, 1, "4"},
      {"total declined", "", toAuth + Keys({27}, 1), 0, 1, 0, 0, "4"},
      {"PIN cancelled", "", toAuth + Keys({13}, 1) + Keys({27}), 22, 1, 0, 0, "4"},
      {"purchase declined", "0200 decline 51\n", toBuy, 22, 2, 1, 0, "4"},
      {"purchase unanswered", "always 0200 silence\n", toBuy, 22, 2, 1, 1, "4"},
      {"list cancelled", "", Keys({27}), 22, 0, 0, 0, "4"},
      {"empty basket", "", Loaf(1, 0, 13), 22, 0, 0, 0, "4"},
      {"basket left alone", "", Kind(1) + Keys({'2', 13}), 0xFE, 0, 0, 0, "4"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Sale(r.steps), r.result);
    EXPECT_EQ(host_->Lines("recv", {"mti=0"}).size(), r.requests);
    EXPECT_EQ(flows::Printed(), printed_ + r.receipts);
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), 0);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), r.reversals);
    char counter[8] = "";
    GetCfgData("TERMINAL.COUNTER", counter, sizeof counter);
    EXPECT_STREQ(counter, r.counter);
    TearDown();
  }
}

// The bread-list inquiry stores the host's kinds as the sale's settings.
TEST_F(Bread, ListInquiry) {
  // Five head fields, the count, then name (Iran System text as hex digits), ID and price per kind.
  const std::string list = "1|2|3|4|2|A4A8;201;7000|A8A4;202;9000|";
  std::string hex;
  for (unsigned char c : list) {
    char b[3];
    snprintf(b, sizeof b, "%02X", c);
    hex += b;
  }
  Start("0100 approve f48hex=" + hex + "\n");
  Drive(
      [] {
        DoNaanInquiry();
        return 0;
      },
      Keys({27}, 1));
  auto recv = host_->Lines("recv");
  ASSERT_EQ(recv.size(), 1u);
  EXPECT_EQ(RecordMti(recv[0]), "0100");
  EXPECT_EQ(RecordField(recv[0], 3), "190031");
  char v[32] = "";
  GetCfgData("NAAN.COUNT", v, sizeof v);
  EXPECT_STREQ(v, "2");
  GetCfgData("NAAN._2.ID", v, sizeof v);
  EXPECT_STREQ(v, "202");
  GetCfgData("NAAN._2.AMOUNT", v, sizeof v);
  EXPECT_STREQ(v, "9000");
}

}  // namespace
