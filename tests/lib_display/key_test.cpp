// Keys arrive as DirectFB window events sent to the foreground window.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "kb_watch.h"
#include "screen_env.h"

using namespace vt;
using Clock = std::chrono::steady_clock;

namespace {
long msSince(Clock::time_point t) {
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}
}  // namespace

TEST(Keys, SymbolsAreTheKeyCodes) {
  struct {
    int symbol, code;
  } keys[] = {{DIKS_RETURN, KEY_ENTER},
              {DIKS_ESCAPE, KEY_CANCEL},
              {DIKS_BACKSPACE, KEY_BACKSPACE},
              {DIKS_CURSOR_UP, KEY_UP},
              {DIKS_CURSOR_DOWN, KEY_DOWN},
              {DIKS_CLEAR, KEY_CLEAR},
              {DIKS_SHIFT, KEY_ALPHA},
              {DIKS_CONTROL, KEY_FUNC},
              {DIKS_0, '0'},
              {DIKS_9, '9'},
              {DIKS_NULL, 255}};
  EXPECT_EQ(KEY_ENTER, 13);
  EXPECT_EQ(KEY_UP, 0xF002);
  EXPECT_EQ(KEY_CLEAR, 0xF00E);
  EXPECT_EQ(KEY_ALPHA, 0xF201);
  EXPECT_EQ(KEY_FUNC, 0xF202);
  drain();
  for (auto &k : keys) sendKey(k.symbol);
  for (auto &k : keys) EXPECT_EQ(kbGetKey(), k.code);
}

TEST(Keys, GetKeySkipsReleasesAndOtherEvents) {
  drain();
  IDirectFBWindow *w = lcdGetFgWindow();
  w->MoveTo(w, 0, 24);  // a window event that is not a key
  sendKey('4', DWET_KEYUP);
  sendKey('5');
  sendKey('5', DWET_KEYUP);
  sendKey('6');
  EXPECT_EQ(kbGetKey(), '5');
  EXPECT_EQ(kbGetKey(), '6');
  EXPECT_EQ(kbhit(), 0);
}

TEST(Keys, HitLeavesThePressAndDropsAHeadRelease) {
  drain();
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbCheckKey(), 0);
  sendKey('1', DWET_KEYUP);
  sendKey('2');
  EXPECT_EQ(kbCheckKey(), 0x200);  // looked at, left there
  EXPECT_EQ(kbCheckKey(), 0x200);
  EXPECT_EQ(kbhit(), 0);  // the release is taken
  EXPECT_EQ(kbCheckKey(), 0x100);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(kbhit(), 1);  // still there
  EXPECT_EQ(kbGetKey(), '2');
  EXPECT_EQ(kbhit(), 0);
}

TEST(Keys, WaitKeyByEventType) {
  drain();
  sendKey('3');
  sendKey('3', DWET_KEYUP);
  EXPECT_EQ(kbWaitKey(DWET_KEYUP), '3');
  sendKey(0, DWET_KEYUP);
  EXPECT_EQ(kbWaitKey(DWET_KEYUP), 255);
}

TEST(Keys, GetKeyMsTimesOutPollsOnceAndTakesALaterKey) {
  drain();
  auto t = Clock::now();
  EXPECT_EQ(kbGetKeyMs(0), 0);
  EXPECT_LT(msSince(t), 1000);  // no waiting, even on a loaded machine

  t = Clock::now();
  EXPECT_EQ(kbGetKeyMs(250), 0);
  long took = msSince(t);
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 2500);

  sendKey('8');
  EXPECT_EQ(kbGetKeyMs(0), '8');

  const unsigned looked = kbEmptyPolls();
  std::thread later([looked] {
    probe::within(60000, [looked] { return kbEmptyPolls() != looked; });  // once it waits
    sendKey('9');
  });
  t = Clock::now();
  EXPECT_EQ(kbGetKeyMs(30000), '9');
  EXPECT_LT(msSince(t), 25000);  // taken when it came, not at the time-out
  later.join();

  sendKey(DIKS_RETURN);
  EXPECT_EQ(kbGetKeyMs(-1), KEY_ENTER);
}

TEST(Keys, WaitKeyMsWakesOnAPressAndLeavesIt) {
  drain();
  EXPECT_EQ(kbWaitKeyMs(0), 0);
  auto t = Clock::now();
  EXPECT_EQ(kbWaitKeyMs(100), 0);
  EXPECT_GE(msSince(t), 100);

  // A release and a window event in front are dropped; the press stays.
  IDirectFBWindow *w = lcdGetFgWindow();
  w->MoveTo(w, 0, 24);
  sendKey('4', DWET_KEYUP);
  sendKey('5');
  EXPECT_EQ(kbWaitKeyMs(0), 1);
  EXPECT_EQ(kbGetKey(), '5');

  // A press sent while it waits wakes it long before its time-out.
  const unsigned looked = kbEmptyPolls();
  std::thread later([looked] {
    probe::within(60000, [looked] { return kbEmptyPolls() != looked; });
    sendKey('6', DWET_KEYUP);
    sendKey('6');
  });
  t = Clock::now();
  EXPECT_EQ(kbWaitKeyMs(60000), 1);
  EXPECT_LT(msSince(t), 50000);
  later.join();
  EXPECT_EQ(kbGetKeyMs(0), '6');
}

TEST(Keys, GetKeyBlocksUntilAPress) {
  drain();
  // The keys come only once it has found none and blocks.
  const unsigned looked = kbEmptyPolls();
  std::thread later([looked] {
    probe::within(60000, [looked] { return kbEmptyPolls() != looked; });
    sendKey('7', DWET_KEYUP);
    sendKey(DIKS_ESCAPE);
  });
  EXPECT_EQ(kbGetKey(), KEY_CANCEL);
  later.join();
}

TEST(Keys, FlushDropsEverything) {
  sendKey('1');
  sendKey('2');
  kbFlush();
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbGetKeyMs(0), 0);
}
