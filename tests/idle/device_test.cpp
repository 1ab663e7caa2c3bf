// The clock as text and the track-2 read, on the simulated terminal's clock and
// card reader.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DeviceStatus.h"
#include "Timers.h"
#include "TranObj.h"
#include "magcard.h"
#include "magstripe.h"
#include "simroot.h"
#include "skip_clock.h"
#include "system.h"

namespace {

// Checks the terminal's calendar clock and its track-2 card read against a simulated terminal. A
// fresh directory with a dev folder becomes the simulator's root through an environment variable,
// set while globals are initialised, so it is in place before a test runs. The clock tests set a
// time and read it back as text, while a running timer shows that timeouts ignore calendar
// changes. The track tests feed a swipe, wait for the reader to report it, then call ReadMagCard
// and inspect the slots of the shared g_TranObj.
std::string MakeRoot() {
  std::string tmpl = std::string(ZAV_BINARY_DIR) + "/testroot-idle-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) abort();
  std::string root(buf.data());
  mkdir((root + "/dev").c_str(), 0755);
  setenv(SIM_ROOT_ENV, root.c_str(), 1);
  return root;
}

const std::string g_root = MakeRoot();

TEST(Clock, TextsFollowTheCalendarClockAndTimersDoNot) {
  // Started once, ahead of the loop, so the same timer lives through each calendar jump.
  TimeoutTimer t;
  StartTimeout(&t, 3000);
  struct {
    const char *set, *date, *time;
  } cases[] = {{"260321103000", "20260321", "1030"},
               {"991231235958", "20991231", "2359"},
               {"000101000000", "20000101", "0000"},
               {"290320120000", "20290320", "1200"}};
  for (auto &c : cases) {
    ASSERT_EQ(SetDateTime(c.set), 0) << c.set;
    char date[9] = "", time[7] = "";
    GetDateTime(date, time);
    EXPECT_STREQ(date, c.date);
    // Seconds are left out because they may advance between setting and reading; 235958 leaves two
    // seconds before the minute would roll over.
    EXPECT_EQ(std::string(time).substr(0, 4), c.time);
    EXPECT_EQ(strlen(time), 6u);
    // A clock moved by years neither fires nor holds back a 3-second timer.
    EXPECT_EQ(IsTimeoutExpired(&t), 0) << c.set;
  }
  skipclock::skip(3050);  // the steady clock past the timer, without the wait
  EXPECT_EQ(IsTimeoutExpired(&t), 1);
}

TEST(Clock, RefusesTextsThatAreNotTwelveDigits) {
  ASSERT_EQ(SetDateTime("260321103000"), 0);
  // Ten digits, thirteen digits, a letter in twelfth place, an empty text, and twelve characters
  // that include dashes.
  const char *bad[] = {"2603211030", "2603211030001", "26032110300a", "", "26-03-211030"};
  for (const char *b : bad) EXPECT_EQ(SetDateTime(b), -1) << b;
  char date[9] = "";
  GetDateTime(date, NULL);
  // The date set at the start survives the refused texts.
  EXPECT_STREQ(date, "20260321");
  EXPECT_EQ(SetDateTime(NULL), -1);
}

class Track : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing the old device first gives each test a newly created reader.
    unlink((g_root + "/dev/magcard0").c_str());
    ASSERT_EQ(simMagCreate("/dev/magcard0"), 0);
    magOpen();
    memset(&g_TranObj, 0, sizeof g_TranObj);
  }
  void TearDown() override { magClose(); }
  void Swipe(const char *track2, int failed = 0) {
    SimMagTrack t[3] = {{"B6037991234567890^CARD/TEST^2512", 0}, {track2, failed}, {nullptr, 0}};
    ASSERT_EQ(simMagFeed("/dev/magcard0", t), 0);
    // Polls for about 100 ms at least, then returns without failing, so a swipe that never arrives
    // shows up in the caller's ReadMagCard check.
    for (int i = 0; i < 100 && !magSwiped(); i++) usleep(1000);
  }
};

TEST_F(Track, ReadsTrackAndCardNumberIntoTheRecord) {
  struct {
    const char *track2;
    int result;
    const char *pan;
  } cases[] = {
      {"6037991234567890=25121010000012345678", 0, "6037991234567890"},  // 37 characters
      {"6037991234567=2512101000", 0, "6037991234567"},                  // 24, separator at 13
      {"6037991234567890123=2512101000", 0, "6037991234567890123"},      // separator at 19
      {"603799123456=25121010000", 12, ""},                              // separator at 12
      {"6037991234567=251210100", 12, ""},                               // 23 characters
      {"6037991234567890=251210100000123456789", 12, ""},                // 38 characters
      {"60379912345678901234567890123", 12, ""},                         // no separator
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.track2);
    memset(&g_TranObj, 0, sizeof g_TranObj);
    Swipe(c.track2);
    EXPECT_EQ(ReadMagCard(), c.result);
    EXPECT_EQ(g_TranObj.CardEntryMethod, 1);
    EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F2), c.pan);
    // Track 2 is kept on length alone: with the separator at 12, the 24-character track gives
    // result 12 and no card number, yet still fills F35.
    if (strlen(c.track2) >= 24 && strlen(c.track2) <= 37) EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F35), c.track2);
    else EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F35), "");
  }
}

TEST_F(Track, FailedOrOverlongTrackIsABadRead) {
  // The same text reads successfully in the table above, so only the failed flag can cause the 12
  // here.
  Swipe("6037991234567890=25121010000012345678", 1);
  EXPECT_EQ(ReadMagCard(), 12);
  std::string huge(300, '5');
  Swipe(huge.c_str());
  EXPECT_EQ(ReadMagCard(), 12);
  // The slot after track 2 is untouched by a track the reader could not fit.
  EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F35), "");
  EXPECT_EQ(TranSlot(&g_TranObj, TRAN_SLOT_F37)[0], 0);
  // Nothing swiped: a bad read too.
  EXPECT_EQ(ReadMagCard(), 12);
}

}  // namespace
