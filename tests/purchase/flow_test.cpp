// The purchase flow over a scripted online exchange and receipt printer: the
// receipt table as rows of the decision helper, then whole purchases driven by
// keys with the screens, copies, journals and advices that follow each answer.
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IsoCodec.h"
#include "Journal.h"
#include "PrintEntries.h"
#include "PurchasePending.h"
#include "ReceiptDecision.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "steps_env.h"

// The exchange and the receipts as this test scripts them; everything else is the program's.
namespace {
// What the next exchange is to report: its return value, then the response code and message type
// it writes into the record. A null code means that no answer came, and the record's response
// fields are then left alone. With a code, mti must be set too.
struct Answer {
  int result;
  const char *code, *mti;
  bool mismatch;
} g_answer;
// The calls in the order they happened. Tests compare the whole list, so an extra, missing or
// misplaced step fails as well.
std::vector<std::string> g_seen;
}  // namespace

// Defined outside the unnamed namespace, as are the functions below, so that the flow's own calls
// link to them. It plays back g_answer instead of talking to a host.
int OnlineCommProcNoVerify(uint8_t, uint8_t prePrint) {
  g_seen.push_back(prePrint ? "online, head ahead" : "online");
  TranObj &t = g_TranObj;
  // The STAN the packing step writes: an advice without one could never be sent.
  IsoSetText(t.IsoImage, 11, "000200");
  if (g_answer.code) {
    // Two characters are copied and no terminator, so RespCode relies on what already follows
    // them.
    memcpy(t.RespCode, g_answer.code, 2);
    IsoSetText(t.IsoImage, 39, g_answer.code);
    IsoSetText(t.IsoImage, 0, g_answer.mti);
  }
  t.bRespMismatch = g_answer.mismatch ? 1 : 0;
  // As the engine does: an accepted approval's advice is on file when it returns.
  if (g_answer.result == 0 && g_answer.code && strcmp(g_answer.code, "00") == 0) SaveVerifyTranData();
  return g_answer.result;
}
// A nonzero Customer_Copy marks the merchant's copy, the reverse of what the name suggests. The
// number logged is the result handed to the receipt, so a time-out shows as "customer copy 23".
int PrintTransaction(int r) {
  g_seen.push_back((Customer_Copy ? "merchant copy " : "customer copy ") + std::to_string(r));
  return 0;
}
// Nothing here sets the flag back; the fixture's SetUp does, or the next purchase would log its
// first copy as the merchant's.
void SetMerchantCopy() { Customer_Copy = 1; }
int SaveLastTicket() {
  g_seen.push_back("last ticket");
  return 0;
}
void DisplayResp(void) { g_seen.push_back("result screen"); }
// Unlike the other replacements this one really draws, because the flow takes a key on this screen
// and runScreens needs a screen to answer.
void ShowTranSuccess(void) {
  g_seen.push_back("success screen");
  UIDispCls();
  UIDispText(10, 10, 300, 40, 1, "OK", 1, 0);
  UIDispFlip();
}

namespace {

using Seen = std::vector<std::string>;

// The plainest approved purchase: printer present, merchant copy wanted, all other flags false.
// Rows state only how they differ from it.
ReceiptCase base() {
  ReceiptCase c{};
  c.result = 0;
  c.approvedCode = c.approvedType = c.printer = c.secondPrint = true;
  return c;
}

// Spells a plan as words, so that a failing row reads as text. The words come in the fixed order
// of the calls below, which is not the order in which things print.
std::string describe(const ReceiptPlan &p) {
  std::string s;
  auto add = [&](bool on, const char *what) {
    if (on) s += std::string(s.empty() ? "" : " ") + what;
  };
  add(p.printAtOnce, "print-at-once");
  add(p.resultScreen, "result");
  add(p.lastTicket, "last-ticket");
  add(p.successScreen, "success");
  add(p.yellowKeyPrints, "yellow-key");
  add(p.customerCopy, "customer");
  // A plan with no merchant copy matches neither value and adds no word.
  add(p.merchantCopy == kAskMerchantCopy, "ask-merchant");
  add(p.merchantCopy == kFastMerchantCopy, "merchant-after-3s");
  add(p.approved, "approved");
  return s;
}

// Checks PlanReceipts alone, without screens or printer. The flow tests below then show that the
// purchase acts on such plans.
TEST(ReceiptTable, Rows) {
  struct Row {
    const char *name;
    void (*change)(ReceiptCase &);
    const char *plan;
  } rows[] = {
      {"approved, first print 0", [](ReceiptCase &) {}, "last-ticket success yellow-key ask-merchant approved"},
      {"approved, first print 1", [](ReceiptCase &c) { c.firstPrint = true; },
       "print-at-once result last-ticket ask-merchant approved"},
      {"approved, under the limit, first print 0",
       [](ReceiptCase &c) {
         c.underLimit = true;
         c.secondPrint = false;
       },
       "last-ticket success approved"},
      {"approved, under the limit, first print 1",
       [](ReceiptCase &c) {
         c.underLimit = true;
         c.secondPrint = false;
         c.firstPrint = true;
       },
       "print-at-once last-ticket success approved"},
      {"approved, merchant copy without asking", [](ReceiptCase &c) { c.secondFast = true; },
       "last-ticket success yellow-key merchant-after-3s approved"},
      {"approved, no printer",
       [](ReceiptCase &c) {
         c.printer = false;
         c.firstPrint = true;
       },
       "result last-ticket approved"},
      {"approved as 0230", [](ReceiptCase &c) { c.approvedType = false; }, "result approved"},
      {"declined, first print 0", [](ReceiptCase &c) { c.approvedCode = false; }, "result customer"},
      {"declined, first print 1",
       [](ReceiptCase &c) {
         c.approvedCode = false;
         c.firstPrint = true;
       },
       "print-at-once result"},
      {"declined, no printer",
       [](ReceiptCase &c) {
         c.approvedCode = false;
         c.printer = false;
       },
       "result"},
      {"no connection",
       [](ReceiptCase &c) {
         // Result 5 prints nothing while the time-out 23 below gives the customer a failed
         // receipt; both show the result screen.
         c.result = 5;
         c.approvedCode = false;
       },
       "result"},
      {"receive time-out",
       [](ReceiptCase &c) {
         c.result = 23;
         c.approvedCode = false;
       },
       "result customer"},
      {"reversal not sent",
       [](ReceiptCase &c) {
         c.result = 9;
         c.approvedCode = false;
       },
       "result"},
      {"mismatched answer reading 00",
       [](ReceiptCase &c) {
         // approvedCode stays true from base(), so this row proves that a mismatch outweighs a
         // response code of 00: the plan must not contain "approved".
         c.result = 7;
         c.mismatch = true;
       },
       "result customer"},
      {"mismatched answer under the limit",
       [](ReceiptCase &c) {
         c.result = 7;
         c.mismatch = true;
         // Being under the limit drops the result screen here but not the customer's receipt,
         // whereas an approved purchase under the limit offers no copy on a key.
         c.underLimit = true;
       },
       "customer"},
  };
  for (const Row &r : rows) {
    // A fresh case for each row, so that changes do not add up.
    ReceiptCase c = base();
    r.change(c);
    EXPECT_EQ(describe(PlanReceipts(c)), r.plan) << r.name;
  }
}

// Runs whole purchases with a card already read. SetUp restores settings, log, copy flag and
// advice journal, and tests that loop over cases call it again for each case.
class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *lines[][2] = {
        {"TERMINAL.NEEDTMS", "1"},
        {"TERMINAL.FIRSTPRINT", "0"},
        {"TERMINAL.LIMITPRINT", "0"},
        {"TERMINAL.SECONDPRINT", "1"},
        {"TERMINAL.SECONDPRINTFAST", "0"},
        {"SALE_ALGORITHM.NO", "0"},
        {"SALE_TYPE.STATUS", "0"},
        {"TRANSACTION.TIP", "0"},
        {"TRANSACTION.PINPAD", "0"},
        {"TRANSACTION.PCPOS", "0"},
        {"MUlTIMERCHANT.STATUS", "0"},
        {"MARKET.STATUS", "0"},
        {"TASHIM.STATUS", "0"},
        {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"},
        {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
        {"RECEIPT.HEADER.LN1", "فروشگاه نمونه"},
        {"TRANSACTION.PREDIAL", "N"},
        // The terminal's identity, which every advice carries.
        {"ACQS._1.HOST.TID", "12345678"},
        {"ACQS._1.HOST.MID", "123456789012345"},
    };
    for (auto &l : lines) ps::put(l[0], l[1]);
    g_seen.clear();
    Customer_Copy = 0;
    // Zero means that there is a printer; the test without one sets it to 1.
    m_bIs3000seri = 0;
    // Journal 2 holds the advices, so tests can expect exact counts from an empty start.
    Journal_Clear(2);
    ps::newRecord(TRANS_SALE, "6037991234567890", "");
    snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 40, "%s", "6037991234567890=25121010000012345678");
    // Marks the card as read, which lets the flow go past the card wait.
    g_TranObj.CardEntryMethod = 1;
    kbFlush();
  }
  // The purchase with the amount and PIN typed, then the answers to the screens after the exchange.
  int run(const Answer &a, std::vector<std::vector<int>> after = {}) {
    g_answer = a;
    // One key group covers both amount and PIN: 150000, Enter, 1234, Enter. Each group in after
    // then answers one screen that follows the exchange.
    std::vector<std::vector<int>> answers = {{'1', '5', '0', '0', '0', '0', 13, '1', '2', '3', '4', 13}};
    for (auto &k : after) answers.push_back(k);
    return ps::runScreens([] { return SaleTrans(0); }, answers).result;
  }
};

TEST_F(Flow, ApprovedWithYellowKeyAndMerchantCopy) {
  // Key 8 on the success screen prints the customer's copy and 13 accepts the merchant's.
  // SaleTrans returns 22 for approved and failed purchases alike, so the outcome has to be read
  // from g_seen and the journal.
  EXPECT_EQ(run({0, "00", "0210", false}, {{8}, {13}}), 22);
  EXPECT_EQ(g_seen,
            Seen({"online, head ahead", "last ticket", "success screen", "customer copy 0", "merchant copy 0"}));
  EXPECT_EQ(std::string(TranSlot(&g_TranObj, TRAN_SLOT_F4)), "000000150000");
  // Sixteen hex digits, the eight bytes of a PIN block.
  EXPECT_EQ(std::string(g_TranObj.szPinBlockHex).size(), 16u);
  EXPECT_EQ(Journal_Count(2), 1);  // the advice is kept for sending
  EXPECT_EQ(m_ucRetComm, 0);
}

TEST_F(Flow, ApprovedWithoutKeysPrintsNothingAndTheQuestionCanBeDeclined) {
  EXPECT_EQ(run({0, "00", "0210", false}, {{27}, {27}}), 22);
  EXPECT_EQ(g_seen, Seen({"online, head ahead", "last ticket", "success screen"}));
  EXPECT_EQ(Journal_Count(2), 1);
}

TEST_F(Flow, FirstPrintOnePrintsRightAfterTheExchange) {
  ps::put("TERMINAL.FIRSTPRINT", "1");
  // One group is enough: the success screen is not shown, and the result screen is only logged, so
  // 13 goes to the merchant copy question.
  EXPECT_EQ(run({0, "00", "0210", false}, {{13}}), 22);
  EXPECT_EQ(g_seen, Seen({"online, head ahead", "customer copy 0", "result screen", "last ticket", "merchant copy 0"}));
}

TEST_F(Flow, UnderThePrintLimitNoReceiptNoQuestion) {
  // The limit lies above the 150,000 typed by run(), so key 8 on the success screen prints
  // nothing.
  ps::put("TERMINAL.LIMITPRINT", "200000");
  EXPECT_EQ(run({0, "00", "0210", false}, {{8}}), 22);
  EXPECT_EQ(g_seen, Seen({"online, head ahead", "last ticket", "success screen"}));
  EXPECT_EQ(Journal_Count(2), 1);
}

TEST_F(Flow, NoPrinterNeverAsksForTheMerchantCopy) {
  m_bIs3000seri = 1;
  EXPECT_EQ(run({0, "00", "0210", false}, {{8}}), 22);
  EXPECT_EQ(g_seen, Seen({"online, head ahead", "last ticket", "success screen"}));
}

TEST_F(Flow, DeclinedNoConnectionMismatch) {
  struct Case {
    const char *name;
    Answer a;
    Seen seen;
  } cases[] = {
      {"declined", {0, "51", "0210", false}, {"online, head ahead", "result screen", "customer copy 0"}},
      {"no connection", {5, nullptr, nullptr, false}, {"online, head ahead", "result screen"}},
      {"time-out", {23, nullptr, nullptr, false}, {"online, head ahead", "result screen", "customer copy 23"}},
      {"pending reversal not sent", {9, nullptr, nullptr, false}, {"online, head ahead", "result screen"}},
      // Another request's answer approves nothing: no success screen, no advice.
      {"mismatched STAN", {7, "00", "0210", true}, {"online, head ahead", "result screen", "customer copy 7"}},
      {"answered as 0230", {0, "00", "0230", false}, {"online, head ahead", "result screen"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once per test, not per row; without this call the log and the
    // advices of earlier rows would be counted again.
    SetUp();
    EXPECT_EQ(run(c.a), 22);
    EXPECT_EQ(g_seen, c.seen);
    // The 0230 row has an advice because the exchange above files one for result 0 with code 00,
    // whatever the message type. The flow still shows no success screen for it.
    EXPECT_EQ(Journal_Count(2), strcmp(c.name, "answered as 0230") == 0 ? 1 : 0);
    EXPECT_EQ(m_ucRetComm, c.a.result);
  }
}

// Results of the amount entry (25, 27, 72) come back through SaleTrans unchanged. A cancelled PIN
// gives 22, the same as a finished purchase, so the empty log is what tells them apart.
TEST_F(Flow, StepsThatStopThePurchase) {
  struct Case {
    const char *name;
    std::vector<int> keys;
    int result;
  } cases[] = {
      {"amount cancelled", {27}, 25},
      {"zero amount", {'0', 13}, 27},
      {"amount over the limit", {'1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 13}, 72},
      {"PIN cancelled", {'5', '0', '0', 13, 27}, 22},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // An approval stands ready, so a flow that wrongly went on would leave entries in the log and
    // the journal.
    g_answer = {0, "00", "0210", false};
    EXPECT_EQ(ps::runShown([] { return SaleTrans(0); }, c.keys).result, c.result);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(Journal_Count(2), 0);
  }
  // The card wait: cancel leaves with 22 before anything else.
  SetUp();
  // Zero means that no card has been read, so the flow stops at the card wait, where 27 cancels.
  g_TranObj.CardEntryMethod = 0;
  EXPECT_EQ(ps::runShown([] { return SaleTrans(0); }, {27}).result, 22);
  EXPECT_TRUE(g_seen.empty());
}

}  // namespace
