// The warehouse purchase and the fuel-card sale by keys and swipes against
// tools/host: what the host saw, the pay states, receipts and reversals, and
// the answers and keys that stop them.
#include <string.h>

#include "HostEntries.h"
#include "Journal.h"
#include "PrintPending.h"
#include "PurchasePending.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "flow_env.h"

namespace {

using flows::Keys;
using flows::Steps;
using flows::Typed;
using flows::operator+;

const char kCard[] = "6037991234567890=25121010000012345678";

// Receipts printed since the run began, by their terminal line: a long one
// goes out as two jobs, the canvas being full.
int ReceiptsSince(int from) {
  const std::string text = flows::PrintedText(from);
  int n = 0;
  for (size_t p = text.find("شماره پایانه"); p != std::string::npos; p = text.find("شماره پایانه", p + 1)) ++n;
  return n;
}
const Steps kPin = Keys(Typed("1234"));

class Warehouse : public flows::Flow {
 protected:
  void Start(const std::string &script) {
    Flow::Start(script, TRANS_SALE);
    g_TranObj.CardEntryMethod = 0;  // the warehouse purchase always waits for its card
    const char *keys[][2] = {
        {"ACQS_ANBAR._1.HOST.TID", "33330001"},
        {"ACQS_ANBAR._1.HOST.MID", "000000000000033"},
        {"ACQS_ANBAR._1.HOST.NII", "0999"},
        {"ACQS_ANBAR._1.HOST.TPDU", "6009990000"},
        {"ACQS_ANBAR._1.HOST.ETH._1.IP", "127.0.0.1"},
        {"ACQS_ANBAR._1.HOST.ETH._1.SSL", "N"},
        {"SALE_ALGORITHM.ANBARID", "1000000017"},
        {"RECEIPT.HEADER.LN1_ANBAR", "انبار مرکزی"},
        {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"},
    };
    for (auto &k : keys) ps::put(k[0], k[1]);
    ps::put("ACQS_ANBAR._1.HOST.ETH._1.PORT", std::to_string(host_->port()));
    snprintf(gszMediaAnbar, sizeof gszMediaAnbar, "%s", "ارتباط از طریق شبکه");
  }
  void TearDown() override {
    memset(gszMediaAnbar, 0, sizeof gszMediaAnbar);
    g_TranObj.bAnbar = 0;
    Flow::TearDown();
  }
  int Sale(const Steps &steps) {
    return Drive([] { return AnbarSaleTrans(0); }, steps);
  }
};

// The card, the amount dialog's 1000 made 100,000, the warehouse's ID and the PIN.
const Steps kToHost = flows::Swipe(kCard) + Keys({'0', '0', 13}) + Keys(Typed("1000000017")) + kPin;

TEST_F(Warehouse, ApprovedToTheWarehouseHostWithBothCopies) {
  Start("0200 approve\n");
  EXPECT_EQ(Sale(kToHost), 22);
  const auto recv = host_->Lines("recv", {"mti=0200"});
  ASSERT_EQ(recv.size(), 1u);
  EXPECT_EQ(RecordField(recv[0], 3), "000000");
  EXPECT_EQ(RecordField(recv[0], 4), "000000100000");
  EXPECT_EQ(RecordField(recv[0], 41), "33330001");
  EXPECT_EQ(RecordField(recv[0], 42), "000000000000033");
  EXPECT_NE(RecordField(recv[0], 52), "");
  EXPECT_STREQ(g_TranObj.szSaleID, "1000000017");
  EXPECT_STREQ(g_TranObj.szMerchantName, "انبار مرکزی");
  // The customer's copy and the merchant's, unasked; both name the medium.
  EXPECT_EQ(ReceiptsSince(printed_), 2);
  const std::string text = PrintedText(printed_);
  EXPECT_NE(text.find("100,000"), std::string::npos) << text;
  EXPECT_NE(text.find("ارتباط از طریق شبکه"), std::string::npos) << text;
  // Warehouse purchases stay out of the terminal's journal.
  EXPECT_EQ(JournalCount(JOURNAL_TRAN), 0);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
}

// Each row: the host's script, the screens, the result, purchases sent,
// receipts, and reversals left on file.
TEST_F(Warehouse, AnswersAndCancels) {
  struct Row {
    const char *name, *script;
    Steps steps;
    int result;
    size_t sent;
    int receipts, reversals;
  } rows[] = {
      {"declined", "0200 decline 51\n", kToHost, 22, 1, 1, 0},
      {"no answer", "always 0200 silence\n", kToHost, 22, 1, 1, 1},
      {"amount cancelled", "", flows::Swipe(kCard) + Keys({27}), 25, 0, 0, 0},
      {"another warehouse ID", "", flows::Swipe(kCard) + Keys({13}) + Keys(Typed("1000000018")), 253, 0, 0, 0},
      {"PIN cancelled", "", flows::Swipe(kCard) + Keys({13}) + Keys(Typed("1000000017")) + Keys({27}), 22, 0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Sale(r.steps), r.result);
    EXPECT_EQ(host_->Lines("recv", {"mti=0200"}).size(), r.sent);
    EXPECT_EQ(ReceiptsSince(printed_), r.receipts);
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), 0);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), r.reversals);
    TearDown();
  }
}

// A KH21 item: the fuel credit and what the sale still owes, 12 digits each.
std::string Kh21(const char *credit12, const char *rest12) {
  return std::string("f63items=KH21:00000000") + credit12 + "00000000" + rest12;
}

class FuelCard : public flows::Flow {
 protected:
  void Start(const std::string &script) {
    Flow::Start(script, TRANS_FUEL_CARD_SALE);
    // As the customer menu's special sale of status 7 leaves it.
    g_TranObj.bSaleType = 1;
    ps::put("SALE_TYPE.STATUS", "7");
    ps::put("SALE_TYPE.FUELCARD", "7000000000000001");
    ps::put("TRANSACTION.CONFIRMATIONMSG.SALE", "NONE");
    ps::put("TRANSACTION.TIP", "0");
  }
  int Sale(const Steps &steps) {
    return Drive([] { return FuelCardSaleTrans(); }, steps);
  }
};

// 100,000 rials and the PIN; the balance screen answered yes, the card screen
// "go on with this card", its PIN.
const Steps kAmountPin = Keys(Typed("100000")) + kPin;
const Steps kRestByCard = kAmountPin + Keys({13}, 1) + Keys({13}) + kPin;

TEST_F(FuelCard, CreditShortAndTheRestPaidByTheSameCard) {
  Start("0200 decline 51 f4=000000040000\n0200 approve\n");
  EXPECT_EQ(Sale(kRestByCard), 22);
  const auto sales = host_->Lines("recv", {"mti=0200"});
  ASSERT_EQ(sales.size(), 2u);
  // The fuel card's exchange for the whole amount, then the bank card's for the rest.
  EXPECT_EQ(RecordField(sales[0], 3), "000000");
  EXPECT_EQ(RecordField(sales[0], 4), "000000100000");
  EXPECT_NE(RecordField(sales[0], 35), "");
  EXPECT_EQ(RecordField(sales[1], 4), "000000040000");
  EXPECT_NE(RecordField(sales[0], 11), RecordField(sales[1], 11));
  const TranObj &t = g_TranObj;
  EXPECT_EQ(t.nFuelPayState, 1);
  EXPECT_EQ(t.nFuelCardMode, 2);
  EXPECT_EQ(t.bFuelIncomplete, 1);
  EXPECT_STREQ(t.szFuelCardPan, "7000000000000001");
  EXPECT_STREQ(t.szFuelCardPanOrg, "6037991234567890");  // the bank card, paying the rest
  EXPECT_STREQ(TranSlot(&t, TRAN_SLOT_F2), "6037991234567890");
  EXPECT_STREQ(t.szFuelRemain, "000000040000");
  EXPECT_STREQ(t.szFuelPrice, "000000100000");
  EXPECT_STREQ(t.szFuelCardAmt, "000000060000");  // paid from the fuel credit
  EXPECT_EQ(std::string(t.szFuelStan), RecordField(sales[0], 11));
  EXPECT_EQ(ReceiptsSince(printed_), 1);
  const std::string text = PrintedText(printed_);
  EXPECT_NE(text.find("60,000"), std::string::npos) << text;  // the withdrawal
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
}

TEST_F(FuelCard, TheFuelCardsNumberTravelsBehindItsPrefix) {
  // Approved with nothing left to pay: the advice carries the fuel card as its card number.
  Start("0200 approve " + Kh21("000000500000", "000000000000") + "\n");
  EXPECT_EQ(Sale(kAmountPin), 22);
  EXPECT_EQ(g_TranObj.nFuelPayState, 0);
  EXPECT_STREQ(g_TranObj.szFuelBalance, "000000500000");
  ASSERT_TRUE(host_->WaitLines(1, "recv", {"mti=0220"}));
  const auto advice = host_->Lines("recv", {"mti=0220"});
  ASSERT_EQ(advice.size(), 1u);
  EXPECT_EQ(RecordField(advice[0], 2), "989700*********0001");
  EXPECT_EQ(ReceiptsSince(printed_), 1);
}

// Each row: the host's script, the screens, the result, the sales sent, the
// pay state, receipts, and the amount the bank card was asked for.
TEST_F(FuelCard, AnswersCancelsAndTheRest) {
  const std::string shortOf40k = "0200 decline 51 f4=000000040000\n";
  struct Row {
    const char *name;
    std::string script;
    Steps steps;
    int result;
    size_t sent;
    int state, receipts;
    const char *restAsked;
  } rows[] = {
      {"credit covers it", "0200 approve " + Kh21("000000500000", "000000000000") + "\n", kAmountPin, 22, 1, 0, 1,
       nullptr},
      {"approved with a rest", "0200 approve " + Kh21("000000070000", "000000030000") + "\n0200 approve\n", kRestByCard,
       22, 2, 1, 1, "000000030000"},
      {"rest declined", shortOf40k + "0200 decline 55\n", kRestByCard, 22, 2, 4, 1, "000000040000"},
      {"rest unanswered", shortOf40k + "always 0200 silence\n", kRestByCard, 22, 2, 4, 1, "000000040000"},
      {"rest by another card", shortOf40k + "0200 approve\n", kAmountPin + Keys({13}, 1) + flows::Swipe(kCard) + kPin,
       22, 2, 1, 1, "000000040000"},
      {"balance screen declined", shortOf40k, kAmountPin + Keys({27}, 1), 22, 1, 2, 1, nullptr},
      {"card screen cancelled", shortOf40k, kAmountPin + Keys({13}, 1) + Keys({27}), 22, 1, 2, 1, nullptr},
      // The fuel card's part is paid: its receipt comes even when the rest's PIN does not.
      {"rest's PIN cancelled", shortOf40k, kAmountPin + Keys({13}, 1) + Keys({13}) + Keys({27}), 22, 1, 2, 1, nullptr},
      {"fuel card declined", "0200 decline 55\n", kAmountPin, 22, 1, 3, 1, nullptr},
      {"fuel card unanswered", "always 0200 silence\n", kAmountPin, 22, 1, 3, 1, nullptr},
      // More left to pay than the sale itself: refused, nothing more is asked.
      {"rest above the amount", "0200 decline 51 f4=000000100001\n", kAmountPin, 22, 1, 3, 1, nullptr},
      {"approved rest above the amount", "0200 approve " + Kh21("000000000000", "000000200000") + "\n", kAmountPin, 22,
       1, 3, 1, nullptr},
      {"amount cancelled", "", Keys({27}), 25, 0, -1, 0, nullptr},
      {"PIN cancelled", "", Keys(Typed("100000")) + Keys({27}), 22, 0, -1, 0, nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Sale(r.steps), r.result);
    const auto sales = host_->Lines("recv", {"mti=0200"});
    EXPECT_EQ(sales.size(), r.sent);
    EXPECT_EQ(g_TranObj.nFuelPayState, r.state);
    EXPECT_EQ(ReceiptsSince(printed_), r.receipts);
    if (r.restAsked && sales.size() == 2) {
      EXPECT_EQ(RecordField(sales[1], 4), r.restAsked);
    }
    TearDown();
  }
}

TEST_F(FuelCard, NoFuelCardNumberNoSale) {
  for (const char *number : {"", "700000000000000", "70000000000000012", "70000000000000a1"}) {
    SCOPED_TRACE(number);
    Start("");
    ps::put("SALE_TYPE.FUELCARD", number);
    EXPECT_EQ(Sale({}), 22);
    EXPECT_TRUE(host_->Lines("recv").empty());
    TearDown();
  }
}

}  // namespace
