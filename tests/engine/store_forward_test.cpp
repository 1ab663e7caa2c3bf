// Reversals and advices on file until the host has them.
#include "engine_env.h"

using namespace engine_test;

namespace {

class StoreForward : public Terminal {
 protected:
  // A reversal record of a purchase that went out with STAN stan.
  void FileReversal(const char *stan, const char *pc = "000000", const char *tid = "12345678") {
    FillPurchase();
    IsoSetText(g_TranObj.IsoImage, 11, stan);
    IsoSetText(g_TranObj.IsoImage, 41, tid);
    IsoSetText(g_TranObj.IsoImage, 3, pc);
    char date[16] = "";
    GetDateTime(date, nullptr);
    memcpy(g_TranObj.szTranDate, date, 8);
    ASSERT_EQ(SaveReversalTranData(), 0);
    ResetTran();
  }
};

TEST_F(StoreForward, PendingReversalsGoFirstOneByOneAndAnswersRemoveOnlyTheirOwn) {
  StartHost("");
  FileReversal("000050");
  FileReversal("000051");
  EXPECT_EQ(Purchase(), 0);
  std::vector<std::string> order;
  for (auto &l : host_->Lines("recv")) order.push_back(RecordMti(l) + ":" + RecordField(l, 11));
  EXPECT_EQ(order, (std::vector<std::string>{"0400:000050", "0200:000123", "0220:000123"}));
  EXPECT_EQ(JournalStans(JOURNAL_REVERSAL), std::vector<std::string>{"000051"});
  EXPECT_EQ(SendPendingReversal(0), 1);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(RecordField(Received("0400").back(), 11), "000051");
}

TEST_F(StoreForward, ReversalIsDeliveredOnlyByItsOwnReversalAnswer) {
  for (const char *rule : {"0400 wrongstan", "0400 approve mti=0210", "0400 silence", "0400 drop"}) {
    SCOPED_TRACE(rule);
    fresh_ = true;
    StartHost(rule);
    FileReversal("000050");
    EXPECT_EQ(Purchase(), E_PENDING_REVERSAL);
    EXPECT_EQ(JournalStans(JOURNAL_REVERSAL), std::vector<std::string>{"000050"});
    EXPECT_TRUE(Received("0200").empty());
  }
  fresh_ = true;
  StartHost("0400 decline 12");
  FileReversal("000050");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  char v[4] = "";
  GetCfgData("TRANSACTION.SCHEDULE_REVERSE", v, sizeof v);
  EXPECT_STREQ(v, "1");
}

TEST_F(StoreForward, NeverSentRecordsAreDroppedAndTheTransactionGoesOn) {
  StartHost("");
  FileReversal("000050", "320000");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_TRUE(Received("0400").empty());
  EXPECT_EQ(Received("0200").size(), 1u);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
}

// A reversal of a transaction already journalled as approved here, today, is
// dropped unsent; one of another terminal or day is sent.
TEST_F(StoreForward, AlreadyJournalledReversalIsNotSent) {
  StartHost("");
  EXPECT_EQ(Purchase(), 0);
  ASSERT_EQ(JournalCount(JOURNAL_TRAN), 1);
  FileReversal("000123", "000000", "87654321");
  FileReversal("000123");
  EXPECT_EQ(SendPendingReversal(0), 1);  // the other terminal's: sent
  EXPECT_EQ(Received("0400").size(), 1u);
  EXPECT_EQ(RecordField(Received("0400")[0], 41), "87654321");
  EXPECT_EQ(SendPendingReversal(0), 1);  // ours: dropped
  EXPECT_EQ(Received("0400").size(), 1u);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
}

TEST_F(StoreForward, AdviceNeverBecomesAReversal) {
  StartHost("0220 drop");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 1);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  // The next transaction cannot deliver it either: it stops before its request.
  StartHost("0220 drop");
  EXPECT_EQ(Purchase(), E_PENDING_VERIFY);
  Key("ACQS._1.HOST.ETH._1.PORT", "1");
  EXPECT_EQ(SendPendingVerify(0), 0);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 1);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_TRUE(Received("0200").empty());
  StartHost("");
  EXPECT_EQ(SendPendingVerify(0), 1);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
}

}  // namespace
