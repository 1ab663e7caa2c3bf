// Bill payment against tools/host: the inquiry and the payment the host saw,
// their STANs, the journal and receipts; the scan from the key stream; and
// the answers, entries and cancels that end the flow.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Bill.h"
#include "ImageDialogs.h"
#include "Journal.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "flow_env.h"
#include "pinpad_peer.h"

namespace {

using Answer = flows::Step;
using flows::Typed;

// A bill of the telephone service (code 4) and its payment ID for 17,000 rials.
const char kBill[] = "7748317800142";
const char kPay[] = "1770160";
const char kInquiryAnswer[] = "0100 approve f4=000000017000\n";

int BillByKeys() { return BillPayTrans("", "", 0); }
int BillByScan() { return BillPayTrans("", "", 1); }

// The keypad path up to the PIN: menu item 1, both IDs, the amount, the PIN.
std::vector<Answer> TypedBill() { return {{{'1'}}, {Typed(kBill)}, {Typed(kPay)}, {{13}}, {Typed("1234")}}; }

class Bill : public flows::Flow {};

TEST_F(Bill, InquiryThenPaymentOnOneStan) {
  Start(std::string(kInquiryAnswer) + "0200 approve\n", TRANS_BILL_PAY);
  EXPECT_EQ(Drive(BillByKeys, TypedBill()), 22);
  auto recv = Requests();
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(RecordMti(recv[0]), "0100");
  EXPECT_EQ(RecordField(recv[0], 3), "190000");
  EXPECT_EQ(RecordField(recv[0], 4), "");
  EXPECT_EQ(RecordField(recv[0], 11), "000123");
  EXPECT_EQ(RecordMti(recv[1]), "0200");
  EXPECT_EQ(RecordField(recv[1], 3), "170000");
  EXPECT_EQ(RecordField(recv[1], 4), "000000017000");  // the inquiry's amount
  EXPECT_EQ(RecordField(recv[1], 11), RecordField(recv[0], 11));
  EXPECT_NE(RecordField(recv[1], 52), "");
  EXPECT_EQ(std::string(g_TranObj.szBillID), kBill);
  EXPECT_EQ(std::string(g_TranObj.szPayID), kPay);
  EXPECT_EQ(Journalled(), 1);
  EXPECT_EQ(Printed(), printed_ + 1);
  EXPECT_NE(PrintedText(printed_).find("17,000"), std::string::npos) << PrintedText(printed_);
}

TEST_F(Bill, InquiryBillKeepsItsStanAndSendsNoPin) {
  Start(std::string(kInquiryAnswer) + "0200 approve\n", TRANS_BILL_PAY);
  // Menu item 2, the kind "telephone" (3) and the subscriber's ID.
  EXPECT_EQ(Drive(BillByKeys, {{{'2'}}, {{'3'}}, {Typed("99887766")}}), 22);
  auto recv = Requests();
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(RecordField(recv[0], 3), "190001");
  EXPECT_EQ(RecordField(recv[1], 3), "170001");
  EXPECT_EQ(RecordField(recv[0], 11), "000123");
  EXPECT_EQ(RecordField(recv[1], 11), "000124");
  EXPECT_EQ(RecordField(recv[0], 52), "");
  EXPECT_EQ(RecordField(recv[0], 48), "337C39393838373736367C3039303030303030303030");  // 3|99887766|09000000000
  EXPECT_EQ(g_TranObj.nBillInquiryKind, 3);
}

// The inquiry's answer names another amount than the one confirmed from the
// payment ID: it is shown and paid only when confirmed again; an answer
// without an amount pays nothing.
TEST_F(Bill, AnswerAmountOtherThanConfirmed) {
  const st::Shot asked =
      flows::Drawn([] { return DispYesNo("قبض تلفن", "مبلغ قبض", "مبلغ 18,000 ریال", "خیر", "بلی", 1); });
  struct Row {
    const char *name, *script;
    std::vector<Answer> after;  // the screens after the PIN
    int result;
    const char *paid;  // field 4 of the payment, null for none
    int receipts;
  } rows[] = {
      {"confirmed again", "0100 approve f4=000000018000\n0200 approve\n", {{{13}, 1}}, 22, "000000018000", 1},
      {"declined", "0100 approve f4=000000018000\n", {{{27}, 1}}, 0, nullptr, 0},
      {"no amount", "0100 approve\n", {}, 22, nullptr, 0},
      {"no digits", "0100 approve f4=000000017A00\n", {}, 22, nullptr, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script, TRANS_BILL_PAY);
    EXPECT_EQ(Drive(BillByKeys, TypedBill() + r.after), r.result);
    const auto pay = host_->Lines("recv", {"mti=0200"});
    ASSERT_EQ(pay.size(), r.paid ? 1u : 0u);
    if (r.paid) {
      EXPECT_EQ(RecordField(pay[0], 4), r.paid);
    } else {
      EXPECT_NE(std::string(g_TranObj.RespCode, 2), "00");
    }
    if (!r.after.empty()) {
      ASSERT_GE(shots_.size(), 6u);
      EXPECT_TRUE(ps::sameScreen(shots_[5], asked));
    }
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(Journalled(), r.paid ? 1 : 0);
    TearDown();
  }
}

// Each row: the host's script, what it received, receipts and journal records.
TEST_F(Bill, AnswersThatEndIt) {
  struct Row {
    const char *name, *script;
    size_t inquiries, payments;
    int receipts, journalled;
  } rows[] = {
      {"inquiry declined", "0100 decline 51\n", 1, 0, 1, 0},
      {"bill already paid", "0100 decline 48\n", 1, 0, 1, 0},
      {"payment declined", "0100 approve f4=000000017000\n0200 decline 51\n", 1, 1, 1, 0},
      {"payment unanswered", "0100 approve f4=000000017000\nalways 0200 silence\n", 1, 1, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script, TRANS_BILL_PAY);
    EXPECT_EQ(Drive(BillByKeys, TypedBill()), 22);
    EXPECT_EQ(host_->Lines("recv", {"mti=0100"}).size(), r.inquiries);
    EXPECT_GE(host_->Lines("recv", {"mti=0200"}).size(), r.payments);
    if (r.payments == 0) {
      EXPECT_TRUE(host_->Lines("recv", {"mti=0200"}).empty());
    }
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(Journalled(), r.journalled);
    TearDown();
  }
  // An inquiry nobody answers: the engine's result, no payment and no receipt.
  Start("always 0100 silence\n", TRANS_BILL_PAY);
  EXPECT_EQ(Drive(BillByKeys, TypedBill()), 22);
  EXPECT_FALSE(host_->Lines("recv", {"mti=0100"}).empty());
  EXPECT_TRUE(host_->Lines("recv", {"mti=0200"}).empty());
  EXPECT_EQ(Printed(), printed_);
}

// Entries refused or cancelled before anything is sent.
TEST_F(Bill, EntriesThatEndIt) {
  const std::vector<int> cancel = {27};
  struct Row {
    const char *name;
    std::vector<Answer> answers;
    int result;
  } rows[] = {
      {"menu left", {{cancel}}, 22},
      {"bill ID cancelled", {{{'1'}}, {cancel}}, 253},
      // A wrong check digit: the box, then the ID is asked again.
      {"bill ID refused", {{{'1'}}, {Typed("7748317800143")}, {{}}, {cancel}}, 253},
      // Shorter than 5 digits a payment ID carries no amount.
      {"payment ID of 4 digits", {{{'1'}}, {Typed(kBill)}, {Typed("0160")}, {{}}, {cancel}}, 253},
      {"payment ID refused", {{{'1'}}, {Typed(kBill)}, {Typed("1770161")}, {{}}, {cancel}}, 253},
      {"amount declined", {{{'1'}}, {Typed(kBill)}, {Typed(kPay)}, {cancel}}, 0},
      {"PIN cancelled", {{{'1'}}, {Typed(kBill)}, {Typed(kPay)}, {{13}}, {cancel}}, 22},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("", TRANS_BILL_PAY);
    EXPECT_EQ(Drive(BillByKeys, r.answers), r.result);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Printed(), printed_);
    TearDown();
  }
  // A card of algorithm 60's special range has no bill request: refused, type kept.
  Start("", TRANS_BILL_PAY);
  ps::put("SALE_ALGORITHM.NO", "60");
  EXPECT_EQ(Drive(BillByKeys, {{{}}}), 22);
  EXPECT_EQ(g_TranObj.TransType, TRANS_BILL_PAY);
  EXPECT_TRUE(Requests().empty());
  TearDown();
  // The configured confirmation answered "no".
  Start("", TRANS_BILL_PAY);
  ps::put("TRANSACTION.CONFIRMATIONMSG.BILLPAY", "پرداخت شود؟");
  std::vector<Answer> confirm = TypedBill();
  confirm.push_back({cancel});
  EXPECT_EQ(Drive(BillByKeys, confirm), 0);
  EXPECT_TRUE(Requests().empty());
}

// The idle key's scanner path: the scan, its amount under the service's
// title, then the card and the PIN, then the exchange.
TEST_F(Bill, BarcodeShowsAmountAndTitleThenPays) {
  const st::Shot expected =
      flows::Drawn([] { return DispYesNo("قبض تلفن", "مبلغ قبض", "مبلغ 17,000 ریال", "خیر", "بلی", 1); });
  Start(std::string(kInquiryAnswer) + "0200 approve\n", TRANS_BILL_PAY);
  g_TranObj.CardEntryMethod = 0;
  memset(TranSlot(&g_TranObj, TRAN_SLOT_F2), 0, 20);
  std::vector<int> scan = Typed("7748317800142", false);
  for (int k : Typed("0000001770160")) scan.push_back(k);
  Answer swipe;
  swipe.swipe = "6037991234567890=25121010000012345678";
  EXPECT_EQ(Drive(BillByScan, {{scan}, {{13}}, swipe, {Typed("1234")}}), 22);
  ASSERT_GE(shots_.size(), 2u);
  EXPECT_TRUE(ps::sameScreen(shots_[1], expected));
  auto recv = Requests();
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(RecordField(recv[1], 11), RecordField(recv[0], 11));
  EXPECT_EQ(std::string(g_TranObj.szBillID), kBill);
  EXPECT_EQ(std::string(g_TranObj.szPayID), kPay);
  EXPECT_EQ(Journalled(), 1);
}

int BillFromCashRegister() { return BillPayTransPCPOS(); }

// The cash register's bill: IDs given, the inquiry first, the host's amount
// confirmed, then the PIN and the payment on the next STAN. With the external
// PIN pad the inquiry goes with the placeholder card and the payment with the
// card read at the PIN step.
TEST_F(Bill, CashRegisterBill) {
  const char *card = "6037991234567890=25121010000012345678";
  Answer swipe;
  swipe.swipe = card;
  struct Row {
    const char *name, *pinpad;  // "1": the PIN pad reads card and PIN
    std::vector<Answer> answers;
    int result;
    size_t requests;
    size_t inquiryTrack;  // what the host saw of track 2 is its length
    const char *respCode;
  } rows[] = {
      {"own reader", "0", {swipe, {{13}, 1}, {Typed("1234")}}, 22, 2, 37, "00"},
      {"PIN pad", "1", {{{13}, 1}}, 22, 2, 21, "00"},
      {"amount declined", "0", {swipe, {{27}, 1}}, 0, 1, 37, "-1"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(std::string(kInquiryAnswer) + "0200 approve\n", TRANS_BILL_PAY);
    ps::put("TRANSACTION.PINPAD", r.pinpad);
    PinpadPeer pad(st::root());
    pad.Serve(std::string(card) + "*1A2B3C4D5E6F7081*37");
    ps::put("TRANSACTION.BILLPLACEHOLDERPAN", "0000000000000000");
    ps::put("TRANSACTION.BILLPLACEHOLDERTRACK2", "0000000000000000=0000");
    memset(TranSlot(&g_TranObj, TRAN_SLOT_F2), 0, 20);
    snprintf(g_TranObj.szBillID, sizeof g_TranObj.szBillID, "%s", kBill);
    snprintf(g_TranObj.szPayID, sizeof g_TranObj.szPayID, "%s", kPay);
    g_TranObj.bFromPcPos = 1;
    TransTypeMenu = 7;
    EXPECT_EQ(Drive(BillFromCashRegister, r.answers), r.result);
    auto recv = Requests();
    ASSERT_EQ(recv.size(), r.requests);
    EXPECT_EQ(RecordField(recv[0], 35).size(), r.inquiryTrack);
    EXPECT_EQ(std::string(g_TranObj.RespCode, 2), r.respCode);
    if (r.requests == 2) {
      EXPECT_EQ(RecordField(recv[1], 35).size(), 37u);
      EXPECT_EQ(RecordField(recv[1], 11), "000124");
      EXPECT_EQ(Journalled(), 1);
    }
    TearDown();
  }
  // A placeholder card that is no card number is not sent.
  Start("", TRANS_BILL_PAY);
  ps::put("TRANSACTION.PINPAD", "1");
  ps::put("TRANSACTION.BILLPLACEHOLDERPAN", "00000000");
  EXPECT_EQ(Drive(BillFromCashRegister, {{{}}}), 22);
  EXPECT_TRUE(Requests().empty());
}

int ScanOnly() {
  static char bill[32], pay[32];
  return ScanBillBarcode(bill, pay) == 1 ? 100 + (int)strlen(bill) : 0;
}

// The scan itself: where it ends, what it refuses.
TEST_F(Bill, ScanFromTheKeyStream) {
  const std::string ones127(127, '1');
  struct Row {
    const char *name;
    std::vector<int> keys;
    int result;  // 0 refused, else 100 + the bill ID's length
  } rows[] = {
      {"a whole scan", Typed("77483178001420000001770160"), 113},
      {"Enter alone", {13}, 0},
      {"three characters", Typed("123"), 0},
      // Only the carriage return ends a scan: '-' (2D) and 'M' (4D) are characters.
      {"a dash", Typed("12-4"), 104},
      {"an M", Typed("1M34"), 104},
      {"a key code above 0xFF", {'1', '2', 0xF002, '3', '4', 13}, 0},
      {"cancel", {'1', '2', '3', '4', 27}, 0},
      {"the buffer full", Typed(ones127), 113},
      {"past the buffer", Typed(ones127 + "1"), 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("", TRANS_BILL_PAY);
    EXPECT_EQ(Drive(ScanOnly, {{r.keys}}), r.result);
    TearDown();
  }
}

int ScanChecked() {
  static char bill[32], pay[32];
  return GetBillIDPaymetFromBarcode(bill, pay);
}

// The scanned IDs' checks and the amount question (no card read yet: no PIN).
TEST_F(Bill, ScannedIdsChecked) {
  struct Row {
    const char *name, *scan;
    std::vector<Answer> after;
    int result;
  } rows[] = {
      {"accepted", "77483178001420000001770160", {{{13}}}, 1},
      {"amount declined", "77483178001420000001770160", {{{27}}}, 0},
      {"bill check digit", "77483178001430000001770160", {{{}}}, 0},
      {"payment check digit", "77483178001420000001770161", {{{}}}, 0},
      {"payment ID of 3 digits", "77483178001420000000000170", {{{}}}, 0},
      {"short scan", "774831780014200017", {{{}}}, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("", TRANS_BILL_PAY);
    memset(TranSlot(&g_TranObj, TRAN_SLOT_F2), 0, 20);
    std::vector<Answer> answers = {{Typed(r.scan)}};
    answers.insert(answers.end(), r.after.begin(), r.after.end());
    EXPECT_EQ(Drive(ScanChecked, answers), r.result);
    EXPECT_TRUE(Requests().empty());
    TearDown();
  }
}

TEST_F(Bill, ServiceTitles) {
  struct Row {
    const char *bill, *title;
  } rows[] = {
      {"1111111111112", "قبض آب"},     {"1111111111122", "قبض برق"},
      {"1111111111132", "قبض گاز"},    {"1111111111142", "قبض تلفن"},
      {"1111111111152", "قبض موبایل"}, {"1111111111162", "قبض شهرداری"},
      {"1111111111102", "پرداخت قبض"}, {"1111111111172", "پرداخت قبض"},
      {"11111111111A2", "پرداخت قبض"}, {"2", "پرداخت قبض"},
  };
  for (const Row &r : rows) EXPECT_STREQ(BillServiceTitle(r.bill), r.title) << r.bill;
}

}  // namespace
