// The advice sender and the predial beside the flow, as the flow uses them.
#include <thread>
#include "engine_env.h"

using namespace engine_test;

namespace {

class Threads : public Terminal {};

// The flow goes on with its record while the advice goes out on the sender's own.
TEST_F(Threads, PurchaseWithItsAdviceWhileTheFlowGoesOn) {
  StartHost("always 0220 late 200");
  for (int i = 0; i < 3; ++i) {
    FillPurchase();
    ASSERT_EQ(OnlineCommProc(0, 0), 0);
    // The result screen and the receipt read and write the record meanwhile.
    for (int k = 0; k < 200; ++k) {
      IsoSetText(g_TranObj.IsoImage, 48, "RESULT");
      g_TranObj.nQuantity = k;
      volatile char c = Slot(g_TranObj, 11)[0];
      (void)c;
    }
    EXPECT_EQ(std::string(g_TranObj.RespCode, 2), "00");
    // The sender is awaited whether or not it has begun.
    WaitPendingTrans();
    EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
    DisconnectHost(1);
  }
  EXPECT_EQ(Received("0220").size(), 3u);
  EXPECT_EQ(JournalCount(JOURNAL_TRAN), 3);
}

// The predial connects for the record as it was when it started; a second
// predial waits for the first; the engine then sends on that connection.
TEST_F(Threads, PredialWorksOnItsSnapshot) {
  StartHost("");
  Key("TRANSACTION.PREDIAL", "Y");
  FillPurchase();
  StartPreDial();
  g_TranObj.AcqNo = 2;  // an acquirer without any host: not what the predial uses
  StartPreDial();
  g_TranObj.AcqNo = 1;
  EXPECT_EQ(OnlineCommProc(0, 0), 0);
  WaitPendingTrans();
  EXPECT_EQ(host_->Lines("conn").size(), 1u);
  EXPECT_EQ(Received("0200").size(), 1u);
  EXPECT_EQ(g_TranObj.nCommType, COMM_ETH);
}

}  // namespace

namespace {

// An unset STAN counter is taken from the journal on the thread that reaches it
// (the advice sender after a failed send) without touching the flow's record.
TEST_F(Threads, AnUnsetStanIsReadFromTheJournalBesideTheFlow) {
  StartHost("");
  ASSERT_EQ(Purchase(), 0);
  ASSERT_EQ(JournalStans(JOURNAL_TRAN), std::vector<std::string>{"000123"});
  Key("TRANSACTION.STAN", "0");
  FillPurchase("000000070000");
  std::vector<int> seen;
  std::thread sender([&seen] {
    for (int i = 0; i < 20; ++i) seen.push_back(CurrentStan());
  });
  for (int i = 0; i < 2000; ++i) {
    IsoSetText(g_TranObj.IsoImage, 48, "RESULT");
    g_TranObj.nQuantity = i;
  }
  sender.join();
  EXPECT_EQ(seen, std::vector<int>(20, 124));
  EXPECT_EQ(std::string(Slot(g_TranObj, 4), 12), "000000070000");
  EXPECT_EQ(g_TranObj.nQuantity, 1999);
}

}  // namespace
