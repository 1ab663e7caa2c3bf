// The purchase end to end against tools/host on loopback: amount and PIN typed
// on the headless display, the real engine, receipts and journals; after each
// answer the journals, the reversal and advice files and what the host got.
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "HostEntries.h"
#include "Journal.h"
#include "OnlineEngine.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "host_proc.h"
#include "steps_env.h"

namespace {

int count(int id) {
  int n = Journal_Count(id);
  return n < 0 ? 0 : n;
}

class Host : public ::testing::Test {
 protected:
  void start(const std::string &script) {
    host_.reset(new HostProc(script));
    ASSERT_GT(host_->port(), 0);
    const char *keys[][2] = {
        {"TERMINAL.NEEDTMS", "1"}, {"TERMINAL.FIRSTPRINT", "0"}, {"TERMINAL.LIMITPRINT", "0"},
        {"TERMINAL.SECONDPRINT", "0"}, {"SALE_ALGORITHM.NO", "0"}, {"SALE_TYPE.STATUS", "0"},
        {"TRANSACTION.TIP", "0"}, {"TRANSACTION.PINPAD", "0"}, {"TRANSACTION.PCPOS", "0"},
        {"MUlTIMERCHANT.STATUS", "0"}, {"MARKET.STATUS", "0"}, {"TASHIM.STATUS", "0"},
        {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"}, {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
        {"TRANSACTION.MEDIA", "IP"}, {"TRANSACTION.PREDIAL", "N"}, {"TRANSACTION.STAN", "200"},
        {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"}, {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"},
        {"ACQS._1.HOST.TID", "12345678"}, {"ACQS._1.HOST.MID", "123456789012345"},
        {"ACQS._1.HOST.NII", "0123"}, {"ACQS._1.HOST.TPDU", "6001230000"},
        {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"}, {"RECEIPT.HEADER.LN1", "فروشگاه نمونه"},
        {"TERMINAL.NAME", "فروشگاه نمونه"},
    };
    for (auto &kv : keys) ps::put(kv[0], kv[1]);
    ps::put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host_->port()));
    for (int id : {0, 2, 3, 4}) Journal_Clear(id);
    ps::newRecord(TRANS_SALE, "6037991234567890", "");
    snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 40, "%s", "6037991234567890=25121010000012345678");
    g_TranObj.CardEntryMethod = 1;
    g_TranObj.AcqNo = 1;
    kbFlush();
  }
  // Amount 150,000 and PIN 1234, then the keys for the screens after the answer.
  int purchase(std::vector<std::vector<int>> after = {}) {
    std::vector<std::vector<int>> answers = {{'1', '5', '0', '0', '0', '0', 13, '1', '2', '3', '4', 13}};
    for (auto &k : after) answers.push_back(k);
    int r = ps::runScreens([] { return SaleTrans(0); }, answers).result;
    // As the idle loop does after a transaction: the advice sender joined, the link released.
    WaitPendingTrans();
    DisconnectHostWithMsg(1);
    return r;
  }
  std::unique_ptr<HostProc> host_;
};

TEST_F(Host, ApprovedIsJournalledAndAdvised) {
  start("always 0200 approve\nalways 0220 approve\n");
  EXPECT_EQ(purchase({{8}}), 22);  // the yellow key on the success screen
  EXPECT_EQ(count(JOURNAL_TRAN), 1);
  EXPECT_EQ(count(4), 0);  // the matched answer took the reversal back
  ASSERT_TRUE(host_->WaitLines(1, "recv", {"0200"}));
  std::string req = host_->Lines("recv", {"0200"})[0];
  EXPECT_NE(req.find("000000150000"), std::string::npos) << req;
  EXPECT_EQ(req.find("6037991234567890"), std::string::npos) << req;  // masked by the host's record
  // The advice reaches the host and leaves the advice file.
  EXPECT_TRUE(host_->WaitLines(1, "recv", {"0220"})) << testing::PrintToString(host_->Record());
  EXPECT_EQ(count(2), 0);
  // The journal's copy holds neither track 2 nor the PIN block.
  static TranObj kept;
  ASSERT_EQ(Journal_Last(JOURNAL_TRAN), 0);
  ASSERT_GE(Journal_Read(JOURNAL_TRAN, &kept), 0);
  EXPECT_STREQ(kept.szPinBlockHex, "");
  EXPECT_STREQ(TranSlot(&kept, TRAN_SLOT_F35), "");
  EXPECT_STREQ(TranSlot(&kept, TRAN_SLOT_F4), "000000150000");
}

TEST_F(Host, DeclinedKeepsNothing) {
  start("always 0200 decline 51\n");
  EXPECT_EQ(purchase({{27}}), 22);
  EXPECT_EQ(count(JOURNAL_TRAN), 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_EQ(count(4), 0);
  EXPECT_TRUE(host_->Lines("recv", {"0220"}).empty());
}

TEST_F(Host, NoAnswerLeavesTheReversalOnFile) {
  start("always 0200 silence\nalways 0400 silence\n");
  EXPECT_EQ(purchase({{27}}), 22);
  EXPECT_EQ(count(JOURNAL_TRAN), 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_GE(count(4), 1);
}

// An answer with another STAN approves nothing: no advice, the reversal stays.
TEST_F(Host, MismatchedStanIsNoApproval) {
  start("always 0200 wrongstan\nalways 0400 silence\n");
  EXPECT_EQ(purchase({{27}}), 22);
  EXPECT_EQ(g_TranObj.bRespMismatch, 1);
  EXPECT_EQ(count(JOURNAL_TRAN), 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_GE(count(4), 1);
  EXPECT_TRUE(host_->Lines("recv", {"0220"}).empty());
}

TEST_F(Host, StoppedPurchasesSendNothing) {
  start("always 0200 approve\n");
  EXPECT_EQ(ps::runShown([] { return SaleTrans(0); }, {'0', 13}).result, 27);  // zero amount
  EXPECT_EQ(ps::runShown([] { return SaleTrans(0); }, {'5', '0', 13, 27}).result, 22);  // PIN cancelled
  WaitPendingTrans();  // nothing sent behind the flow either
  DisconnectHostWithMsg(1);
  EXPECT_TRUE(host_->Lines("recv").empty());
  EXPECT_EQ(count(4), 0);
}

}  // namespace
