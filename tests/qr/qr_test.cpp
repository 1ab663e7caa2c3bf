// The QR purchase and the payment link by keys against tools/host: the
// requests the host sees, the QR codes on the screen and on the receipts read
// back by zbarimg, the reference the checks send, and what ends each.
#include <string.h>

#include <regex>
#include <string>
#include <vector>

#include "HostItems.h"
#include "QrSale.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "flow_env.h"

namespace {

const char kPrefix[] = "velmor://pay.velmor.ir/qr";
const char kPayload[] = "https://wallet.velmor.ir/p/ABC123";

std::vector<int> Digits(const std::string &text) {
  std::vector<int> keys(text.begin(), text.end());
  keys.push_back(13);
  return keys;
}

std::string Cfg(const char *key) {
  char buf[128] = "";
  GetCfgData(key, buf, sizeof buf);
  return buf;
}

TEST(QrPayLink, TheQueryOfTheLink) {
  struct Row {
    const char *amount12, *stan, *link;
  } rows[] = {
      {"000000150000", "42", "?d=20261227001530&t=12345678&i=34&c=ir&a=150000&s=000042"},
      {"000000000001", "999999", "?d=20261227001530&t=12345678&i=34&c=ir&a=1&s=999999"},
      {"099999999999", "7", "?d=20261227001530&t=12345678&i=34&c=ir&a=99999999999&s=000007"},
  };
  ps::put("QRTRANSACTION.LINKPREFIX", kPrefix);
  ps::put("ACQS._1.HOST.TID", "12345678");
  for (const Row &r : rows) {
    ps::put("TRANSACTION.STAN", r.stan);
    char link[256];
    const int n = MakeQRPayLink(r.amount12, "20261227", "001530", link, sizeof link);
    EXPECT_EQ(std::string(link), std::string(kPrefix) + r.link);
    EXPECT_EQ(n, (int)strlen(link));
  }
  // A link that does not fit is no link.
  char small[40];
  EXPECT_EQ(MakeQRPayLink("000000150000", "20261227", "001530", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
}

class QrFlow : public qf::FlowTest {
 protected:
  // The reference the request layer makes of an entered invoice number.
  static std::string Reference(const std::string &stan6, const std::string &entered) {
    char sn[13];
    ReadTerminalSerial(sn);
    return std::string(strlen(sn) > 4 ? sn + 4 : "") + stan6.substr(2) + "-" + entered;
  }
};

// The payment link: the code on the screen and on the receipt, one trace
// number stepped whatever the answer.
TEST_F(QrFlow, PaymentLink) {
  struct Row {
    const char *name, *timeout;
    std::vector<qf::Step> steps;
    int result, receipts, stan;
  } rows[] = {
      {"printed", "60", {{0, Digits("150000")}, {0, {13}, kPrefix}}, 0, 1, 124},
      {"not printed", "60", {{0, Digits("150000")}, {0, {27}, kPrefix}}, 0, 0, 124},
      {"nobody answers", "1", {{0, Digits("150000")}}, 0, 0, 124},
      {"amount cancelled", "60", {{0, {27}}}, 25, 0, 123},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("", TRANS_SALE, {{"QRTRANSACTION.QUESTIONTIMEOUT", r.timeout}});
    EXPECT_EQ(Drive([] { return VelmorQRSale(); }, r.steps), r.result);
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(Cfg("TRANSACTION.STAN"), std::to_string(r.stan));
    EXPECT_TRUE(Requests().empty());
    if (r.receipts) {
      const std::string link = qf::Decoded(PrintedPng(printed_ + 1));
      EXPECT_TRUE(std::regex_match(
          link, std::regex(std::string(kPrefix) + "\\?d=20[0-9]{12}&t=12345678&i=34&c=ir&a=150000&s=000124")))
          << link;
      EXPECT_NE(JobText(printed_ + 1).find("150,000"), std::string::npos);
    }
    TearDown();
  }
}

// A new purchase: the payment request, its code, a check answered "not paid
// yet", a second check that finds the purchase.
TEST_F(QrFlow, PurchaseThenPaymentChecks) {
  Start("pc=999001 approve f61=" + std::string(kPayload) + "\n" + "pc=999002 decline 25 f61=" + kPayload + "\n" +
            "pc=999002 approve f48=1|12345678;000000150000;000124;123456789012;6037991234567890;20261227001530;x|\n",
        TRANS_SALE, {{"QRTRANSACTION.MOBILE1", "09121111111"}, {"QRTRANSACTION.MOBILE2", "091222222229"}});
  EXPECT_EQ(
      Drive([] { return ManageQRTrans(); }, {{0, {'1'}},
                                             {0, Digits("150000")},
                                             {0, Digits("78")},
                                             {1, {13}, kPayload},
                                             {2, {13}, kPayload},
                                             {3, {27}},
                                             {0, {27}}}),  // the result box, then the purchase in the QR list: left
      0);
  const auto recv = Requests({"mti=0100"});
  ASSERT_EQ(recv.size(), 3u);
  EXPECT_EQ(RecordField(recv[0], 3), "999001");
  EXPECT_EQ(RecordField(recv[0], 4), "000000150000");
  // The invoice number takes only the digits its reference has room for: the
  // reference goes out whole and the checks send it back whole.
  const std::string head = qf::Hex("2|00000000000|000000000009|" + Reference(RecordField(recv[0], 11), ""));
  const std::string sent = RecordField(recv[0], 48);
  ASSERT_EQ(sent.compare(0, head.size(), head), 0) << sent;
  const std::string entered = sent.substr(head.size());
  EXPECT_TRUE(entered == qf::Hex("7") || entered == qf::Hex("78")) << entered;
  const std::string ref = Reference(RecordField(recv[0], 11), entered == qf::Hex("7") ? "7" : "78");
  EXPECT_LT(ref.size(), sizeof QRTranRRN_);
  for (int i : {1, 2}) {
    EXPECT_EQ(RecordField(recv[i], 3), "999002") << i;
    EXPECT_EQ(RecordField(recv[i], 48), qf::Hex("1|" + ref)) << i;
  }
  EXPECT_EQ(std::string(QRTranRRN_), ref);
  // The mobile texts keep only a twelfth character.
  EXPECT_EQ(Cfg("QRTRANSACTION.MOBILE1"), "00000000000");
  EXPECT_EQ(Cfg("QRTRANSACTION.MOBILE2"), "000000000009");
  EXPECT_EQ(JournalRecords(0), 0);
  EXPECT_EQ(Printed(), printed_);
}

// Each row: the host's script, the screens answered, the result, the requests
// (processing code and field 48 in the order sent) and the receipts.
TEST_F(QrFlow, StopsAndAnswers) {
  const std::string request = "pc=999001 approve f61=" + std::string(kPayload) + "\n";
  const std::vector<qf::Step> toCode = {{0, {'1'}}, {0, Digits("150000")}, {0, Digits("7")}};
  auto with = [](std::vector<qf::Step> s, const qf::Step &more) {
    s.push_back(more);
    return s;
  };
  struct Row {
    const char *name;
    std::string script, timeout;
    std::vector<qf::Step> steps;
    int result;
    std::vector<std::string> codes;
    int receipts;
    bool mobilesZeroed;  // the stored mobile texts: zeroed once a request went out
  } rows[] = {
      {"menu left", "", "60", {{0, {27}}}, 22, {}, 0, false},
      {"amount cancelled", "", "60", {{0, {'1'}}, {0, {27}}}, 25, {}, 0, false},
      {"invoice cancelled", "", "60", {{0, {'1'}}, {0, Digits("150000")}, {0, {27}}}, -3, {}, 0, false},
      {"request declined", "pc=999001 decline 51\n", "60", toCode, 0, {"999001"}, 0, true},
      {"request unanswered", "always pc=999001 silence\n", "60", toCode, 0, {"999001"}, 0, true},
      {"code left: its receipt", request, "60", with(toCode, {1, {27}, kPayload}), 0, {"999001"}, 1, true},
      {"nobody answers the code", request, "1", toCode, 0, {"999001"}, 0, true},
      {"not paid, then stopped",
       request + "pc=999002 decline 25 f61=" + kPayload + "\n",
       "60",
       with(with(toCode, {1, {13}, kPayload}), {2, {27}, kPayload}),
       0,
       {"999001", "999002"},
       1,
       true},
      {"check declined",
       request + "pc=999002 decline 51\n",
       "60",
       with(toCode, {1, {13}, kPayload}),
       0,
       {"999001", "999002"},
       0,
       true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    memset(QRTranRRN_, 0, sizeof QRTranRRN_);
    Start(r.script, TRANS_SALE,
          {{"QRTRANSACTION.QUESTIONTIMEOUT", r.timeout},
           {"QRTRANSACTION.MOBILE1", "09121111111"},
           {"QRTRANSACTION.MOBILE2", "091222222229"}});
    EXPECT_EQ(Drive([] { return ManageQRTrans(); }, r.steps), r.result);
    const auto recv = Requests({"mti=0100"});
    std::vector<std::string> codes;
    for (auto &l : recv) codes.push_back(RecordField(l, 3));
    EXPECT_EQ(codes, r.codes);
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(Cfg("QRTRANSACTION.MOBILE1"), r.mobilesZeroed ? "00000000000" : "09121111111");
    EXPECT_EQ(Cfg("QRTRANSACTION.MOBILE2"), r.mobilesZeroed ? "000000000009" : "091222222229");
    TearDown();
  }
}

// The inquiries before any purchase send an empty reference; the list its kind.
TEST_F(QrFlow, InquiriesOfTheMenu) {
  struct Row {
    int key;
    const char *code, *field48;
  } rows[] = {{'2', "999002", "1|"}, {'3', "999003", "3|"}};
  for (const Row &r : rows) {
    memset(QRTranRRN_, 0, sizeof QRTranRRN_);
    Start("", TRANS_SALE);
    EXPECT_EQ(Drive([] { return ManageQRTrans(); }, {{0, {r.key}}}), 0);
    const auto recv = Requests({"mti=0100"});
    ASSERT_EQ(recv.size(), 1u);
    EXPECT_EQ(RecordField(recv[0], 3), r.code);
    EXPECT_EQ(RecordField(recv[0], 48), qf::Hex(r.field48));
    TearDown();
  }
}

}  // namespace
