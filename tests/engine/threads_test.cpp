// The advice sender and the predial beside the flow, as the flow uses them.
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
