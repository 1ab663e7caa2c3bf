// Card reading: the PAN out of the tracks, and swipes through the simulated
// reader into the flows' wait with its time-out, keys and routing.
#include <string.h>

#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "magcard.h"
#include "magstripe.h"
#include "steps_env.h"

namespace {

class Card : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    simMagCreate("/dev/magcard0");
    magOpen();
  }
  void SetUp() override {
    ps::put("TERMINAL.NEEDTMS", "1");
    ps::put("TRANSACTION.PREDIAL", "N");
    ps::put("TRANSACTION.PCPOSPLOVEN", "0");
    ps::put("CARDBINS.COUNT", "1");
    ps::put("CARDBINS.RANGE_1.LOW", "603799");
    ps::put("CARDBINS.RANGE_1.HIGH", "603799");
    ps::put("ACQS.COUNT", "1");
    ps::put("ACQS._1.ISSUERS.COUNT", "1");
    ps::put("ACQS._1.ISSUERS._1.ID", "MELLI");
    ps::put("ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1");
    ps::put("ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1");
    ps::put("ISSUER.MELLI.NAME", "ملی");
    magReset();
    ps::newRecord(TRANS_SALE);
    g_TranObj.CardEntryMethod = 0;
  }
  static void swipe(const char *track2, bool failed = false) {
    SimMagTrack t[3] = {{nullptr, 0}, {track2, failed ? 1 : 0}, {nullptr, 0}};
    ASSERT_EQ(simMagFeed("/dev/magcard0", t), 0);
  }
};

TEST_F(Card, PanFromTracks) {
  struct Case {
    const char *track2, *track1;
    int result;
    const char *pan;
  } cases[] = {
      {"6037991234567=25121010000", "", 0, "6037991234567"},
      {"6037991234567890=2512101000012345678", "", 0, "6037991234567890"},
      {"6274121234567890123=25121010000", "", 0, "6274121234567890123"},
      {"603799123456=2512101000012345678", "", 12, nullptr},         // '=' at 12
      {"60379912345678901234=25121010000", "", 12, nullptr},         // '=' at 20
      {"6037991234567890251210100000", "", 12, nullptr},             // no '='
      {"", "%B6037991234567890=SMITH/JOHN", 0, "6037991234567890"},  // track 1 only
      {"", "", 12, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.track2);
    char t2[64], t1[128], pan[24] = "unchanged";
    snprintf(t2, sizeof t2, "%s", c.track2);
    snprintf(t1, sizeof t1, "%s", c.track1);
    EXPECT_EQ(GetPanFromTracks(pan, t2, t1), c.result);
    if (c.pan) {
      EXPECT_STREQ(pan, c.pan);
    }
  }
}

TEST_F(Card, SwipeWaitReadsAndRoutes) {
  struct Case {
    const char *track2;
    bool failed;
    int result;
  } cases[] = {
      {"6037991234567890=2512101000012345678", false, 0},
      {"6037991234567=2512101000", false, 0},               // 24 characters
      {"6037991234567890=25121", false, 12},                // shorter than 24
      {"6037991234567890=2512101000012345678", true, 12},   // the reader failed
      {"5022291234567890=2512101000012345678", false, 12},  // no range holds it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.track2);
    SetUp();
    swipe(c.track2, c.failed);
    EXPECT_EQ(WaitForCardSwipeTrans(1, 30), c.result);
    EXPECT_EQ(g_TranObj.CardEntryMethod, 1);
    if (c.result == 0) {
      std::string t2 = c.track2;
      EXPECT_EQ(std::string(TranSlot(&g_TranObj, TRAN_SLOT_F35)), t2);
      EXPECT_EQ(std::string(TranSlot(&g_TranObj, TRAN_SLOT_F2)), t2.substr(0, t2.find('=')));
      EXPECT_STREQ(g_TranObj.szIssuerName, "ملی");
      EXPECT_EQ(g_TranObj.AcqNo, 1);
    }
  }
  // A card already read is not asked again.
  SetUp();
  g_TranObj.CardEntryMethod = 1;
  EXPECT_EQ(WaitForCardSwipeTrans(1, 30), 0);
}

TEST_F(Card, KeysRestartTheCountCancelEnds) {
  // Keys at 0.6 s and 1.2 s keep a 1-second wait going well past its second.
  unsigned t0 = st::now();
  {
    st::Typist t({{600, '5'}, {600, '5'}});
    EXPECT_EQ(WaitForCardSwipeTrans(1, 1), 22);
  }
  EXPECT_GE(st::now() - t0, 2100u);
  unsigned t1 = st::now();
  EXPECT_EQ(ps::runShown([] { return WaitForCardSwipeTrans(1, 30); }, {27}).result, 22);
  EXPECT_LT(st::now() - t1, 20000u);
  // The swipe box is titled with the transaction's name.
  EXPECT_EQ(ps::runShown([] { return WaitForCardSwipe(1, 30); }, {27}).result, 22);
}

// The contactless wait takes a swiped card instead and closes the reader on every exit.
TEST_F(Card, ContactlessWaitFallsBackToTheStripe) {
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F4), 13, "%s", "000000150000");
  swipe("6037991234567890=2512101000012345678");
  EXPECT_EQ(WaitForCardSwipeEMV(1, 30), 0);
  EXPECT_EQ(g_TranObj.CardEntryMethod, 1);
  EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F2), "6037991234567890");
  EXPECT_EQ(_NFC_Handle, -1);
  SetUp();
  EXPECT_EQ(ps::runShown([] { return WaitForCardSwipeEMV(1, 30); }, {27}).result, 22);
  EXPECT_EQ(_NFC_Handle, -1);
}

}  // namespace
