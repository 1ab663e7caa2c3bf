// Reversals and advices on file until the host has them.
#include <fstream>
#include <iterator>

#include "engine_env.h"
#include "simroot.h"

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
  for (const char *rule : {"0400 wrongstan", "0400 approve mti=0210", "0400 approve mti=0430",
                           "0400 approve f41=87654321", "0400 silence", "0400 drop"}) {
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

// An approval without an approval code is advised without one: the advice
// left on file by a lost 0230 goes before the next purchase, which goes on.
TEST_F(StoreForward, ApprovalWithoutApprovalCodeIsAdvisedWithoutIt) {
  StartHost("0200 approve f38=none\n0220 drop\n");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(Slot(g_TranObj, 38)[0], 0);
  ASSERT_EQ(Received("0220").size(), 1u);
  EXPECT_EQ(RecordField(Received("0220")[0], 38), "");
  EXPECT_EQ(JournalStans(JOURNAL_ADVICE), std::vector<std::string>{"000123"});
  StartHost("");
  EXPECT_EQ(Purchase(), 0);
  std::vector<std::string> order;
  for (auto &l : host_->Lines("recv"))
    order.push_back(RecordMti(l) + ":" + RecordField(l, 11) + ":" + RecordField(l, 38));
  EXPECT_EQ(order, (std::vector<std::string>{"0220:000123:", "0200:000124:", "0220:000124:A12345"}));
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
  EXPECT_EQ(JournalCount(JOURNAL_SETASIDE), 0);
}

// A reversal or an advice whose request can never be packed goes whole to a
// file of its own, with a line in the device log, and the sale goes on; one
// that only the link failed to carry stays on file.
TEST_F(StoreForward, UnpackableRecordsAreSetAsideAndTheSaleGoesOn) {
  StartHost("");
  // No track 2: the 0400 and the 0220 would carry an empty field.
  FileReversal("000050");
  FillPurchase();
  IsoSetText(g_TranObj.IsoImage, 11, "000051");
  IsoSetText(g_TranObj.IsoImage, 39, "00");
  ASSERT_EQ(SaveVerifyTranData(), 0);
  for (int id : {JOURNAL_REVERSAL, JOURNAL_ADVICE}) {
    TranObj *t = new TranObj;
    ASSERT_EQ(Journal_First(id), 0);
    ASSERT_GE(Journal_Read(id, t), 0);
    IsoSetText(t->IsoImage, 35, "");
    ASSERT_EQ(Journal_Clear(id), 0);
    ASSERT_GE(Journal_Insert(id, t), 0);
    delete t;
  }
  std::vector<std::string> stored;
  for (int id : {JOURNAL_REVERSAL, JOURNAL_ADVICE}) {
    std::ifstream f(REC_FILE_NAME[id], std::ios::binary);
    stored.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    ASSERT_EQ(stored.back().size(), sizeof(TranObj));
  }
  // The device log of a terminal whose root is the scratch directory.
  const char *root = getenv(SIM_ROOT_ENV);
  const std::string oldRoot = root ? root : "";
  setenv(SIM_ROOT_ENV, dir_.c_str(), 1);
  EXPECT_EQ(Purchase(), 0);
  if (root) setenv(SIM_ROOT_ENV, oldRoot.c_str(), 1);
  else unsetenv(SIM_ROOT_ENV);
  std::ifstream logFile(dir_ + "/terminal.log");
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Received("0400").empty());
  EXPECT_EQ(Received("0200").size(), 1u);
  ASSERT_EQ(Received("0220").size(), 1u);
  EXPECT_EQ(RecordField(Received("0220")[0], 11), RecordField(Received("0200")[0], 11));
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
  std::ifstream f(REC_FILE_NAME[JOURNAL_SETASIDE], std::ios::binary);
  const std::string aside((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Each record whole but for the PIN block and track 2, which are never sent again.
  std::string want;
  for (std::string rec : stored) {
    ASSERT_NE(rec.substr(IsoRecordOffset(52), 8), std::string(8, '\0'));
    rec.replace(IsoRecordOffset(52), 10, 10, '\0');
    rec.replace(IsoRecordOffset(35), 64, 64, '\0');
    want += rec;
  }
  EXPECT_TRUE(aside == want) << aside.size() << " bytes set aside";
  for (const char *line : {"reversal STAN 000050 terminal 12345678 cannot be packed: set aside in SET_ASIDE.DB",
                           "advice STAN 000051 terminal 12345678 cannot be packed: set aside in SET_ASIDE.DB"})
    EXPECT_NE(log.find(line), std::string::npos) << log;

  // Cut off between the two steps: on file and set aside at once. It is not set aside twice.
  ASSERT_GE(Journal_Insert(JOURNAL_REVERSAL, stored[0].data()), 0);
  EXPECT_EQ(SendPendingReversal(0), 1);
  DisconnectHost(1);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(JournalCount(JOURNAL_SETASIDE), 2);

  // The link down: a reversal that packs stays on file.
  FileReversal("000060");
  Key("ACQS._1.HOST.ETH._1.PORT", "1");
  EXPECT_EQ(Purchase(), E_PENDING_REVERSAL);
  EXPECT_EQ(JournalStans(JOURNAL_REVERSAL), std::vector<std::string>{"000060"});
  EXPECT_EQ(JournalCount(JOURNAL_SETASIDE), 2);
}

// A stop between the advice's append and the reversal's delete leaves both on
// file: the host gets the advice of a transaction journalled as approved and
// the reversal of one that is not, never both and never neither, and no
// advice goes while its reversal waits.
TEST_F(StoreForward, AdviceAndReversalOfOneApprovalGiveOneOutcome) {
  struct Case {
    const char *name;
    bool journalled;
    const char *rules;
    std::vector<std::string> order;  // what the next purchase sends
    int result;
  } cases[] = {
      {"journalled", true, "", {"0220:000123", "0200:000124", "0220:000124"}, 0},
      {"not journalled", false, "", {"0400:000123", "0200:000124", "0220:000124"}, 0},
      {"not journalled, reversal undelivered", false, "always 0400 silence\n", {"0400:000123"}, E_PENDING_REVERSAL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh_ = true;
    StartHost("0220 drop");
    EXPECT_EQ(Purchase(), 0);
    ASSERT_EQ(JournalStans(JOURNAL_ADVICE), std::vector<std::string>{"000123"});
    if (!c.journalled) {
      Journal_Clear(JOURNAL_TRAN);
      Journal_Clear(JOURNAL_LASTTKT);
    }
    FileReversal("000123");
    StartHost(c.rules);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Purchase(), c.result);
    const std::string console = testing::internal::GetCapturedStdout();
    std::vector<std::string> order;
    for (auto &l : host_->Lines("recv")) order.push_back(RecordMti(l) + ":" + RecordField(l, 11));
    EXPECT_EQ(order, c.order);
    if (c.result != 0) {
      // The idle loop's turn: the reversal fails again, its advice waits.
      EXPECT_EQ(SendPendingReversal(0), 0);
      EXPECT_EQ(SendPendingVerify(0), 0);
      EXPECT_TRUE(Received("0220").empty());
      EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 1);
      EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 1);
      continue;
    }
    EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
    // The journalled one is settled without the discrepancy warning: nothing is amiss.
    EXPECT_EQ(console.find("dropped: journalled and advised") != std::string::npos, c.journalled) << console;
  }
}

// An advice leaves the file only with its own 0230, not 91: another message
// type, STAN or terminal leaves it for the next try.
TEST_F(StoreForward, AdviceIsDeliveredOnlyByItsOwnAnswer) {
  for (const char *rule : {"0220 approve mti=0210", "0220 approve mti=0250", "0220 approve f41=87654321",
                           "0220 wrongstan", "0220 decline 91"}) {
    SCOPED_TRACE(rule);
    fresh_ = true;
    StartHost(rule);
    EXPECT_EQ(Purchase(), 0);
    EXPECT_EQ(Received("0220").size(), 1u);
    EXPECT_EQ(JournalStans(JOURNAL_ADVICE), std::vector<std::string>{"000123"});
  }
  fresh_ = true;
  StartHost("0220 decline 12");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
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
  EXPECT_EQ(JournalCount(JOURNAL_SETASIDE), 0);
}

}  // namespace
