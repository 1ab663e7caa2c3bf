// Line-screen helpers, feedback threads, and message boxes drawn from two threads at once.
#include "FeedbackThreads.h"
#include "LineScreens.h"
#include "MsgBox.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"
#include "screen_env.h"

#include <dirent.h>
#include <string.h>

#include <atomic>

namespace {

TEST(LineScreens, FormatLineAmount) {
  struct Case {
    const char *prefix, *digits;
    int decimals, flags;
    const char *out;
  } cases[] = {
      {"ABC", "00987650", 2, 0x80, "ABC 9,876.50"},
      {nullptr, "5", 2, 0, "0.05"},
      {nullptr, "0000", 0, 0, "0"},
      {"RIALS", "1234567", 0, 0x80, "RIA 1,234,567"},
      {"", "12", 0, 0x40, "-12"},
      {nullptr, "123456", 3, 0, "123.456"},
      {nullptr, "", 2, 0, "0.00"},
  };
  for (auto &c : cases) {
    char out[64];
    EXPECT_EQ(FormatLineAmount(c.prefix, c.digits, c.decimals, out, c.flags), 0);
    EXPECT_STREQ(out, c.out);
  }
  EXPECT_EQ(HasNonAscii("abc", 3), 0);
  EXPECT_EQ(HasNonAscii("aب", 3), 1);
  EXPECT_EQ(HasNonAscii("aب", 1), 0);
  EXPECT_EQ(HasNonAscii(nullptr, 3), 0);
  char buf[16];
  EXPECT_EQ(LineAmountInput("IRR", 0, 1, 13, buf, 5, 0), 254);
  EXPECT_EQ(LineAmountInput("IRR", 6, 1, 12, buf, 5, 0), 254);
  EXPECT_EQ(LineAmountInput("IRR", 0, 5, 4, buf, 5, 0), 254);
  EXPECT_EQ(LineAmountInput("IRR", 0, 1, 4, nullptr, 5, 0), 254);
}

TEST(LineScreens, AmountEditorAndKeyWaits) {
  kbFlush();
  char out[16] = "";
  {
    st::Typist t({{200, '0'}, {200, '1'}, {200, '2'}, {200, KEY_BACKSPACE}, {200, '5'}, {200, KEY_ENTER}});
    EXPECT_EQ(LineAmountInput("IRR", 0, 1, 12, out, 5, 0), 0);
  }
  EXPECT_STREQ(out, "15");
  unsigned t0 = st::now();
  EXPECT_EQ(WaitForKey(1), 0);
  EXPECT_GE(st::now() - t0, 1000u);
  {
    // Each wait empties the keyboard first: Enter goes once the second one looks.
    st::Typist t({{200, '3'}, {st::Typist::kPauseMs, KEY_ENTER}});
    EXPECT_EQ(WaitEnterOrCancel(3), 1);
  }
  {
    st::Typist t({{200, KEY_ENTER}});
    EXPECT_EQ(WaitForKey(0), KEY_ENTER);
  }
}

TEST(LineScreens, CenterLineAndLcdText) {
  // DispCenterLine draws the 16 columns in the inverse bar on line 0; the text sits in
  // the middle of it.
  UIDispCls();
  DispCenterLine(1, "ABC");
  lcdFlip();
  st::Shot s = st::shot();
  EXPECT_EQ(s.app(2, 2), 0xFF000000u);  // the bar spans the screen
  EXPECT_EQ(s.app(317, 2), 0xFF000000u);
  UIDispCls();
  EXPECT_EQ(DispLcdText(0, 40, 0x2500 & ~0x2000, "سلام"), 0);
  lcdFlip();
  EXPECT_FALSE(st::inkBox(st::shot(), 0, 40, 320, 30, 0xFFFFFFFF).empty());
}

int threadCount() {
  int n = 0;
  DIR *d = opendir("/proc/self/task");
  while (d && readdir(d)) n++;
  if (d) closedir(d);
  return n;
}

TEST(FeedbackThreads, StartersReturnAtOnceAndLeaveNothing) {
  size_t mark = st::logMark();
  unsigned t0 = st::now();
  testing::internal::CaptureStdout();
  StartThreadBeepTranOK();
  EXPECT_LT(st::now() - t0, 500u);  // the tune takes 560 ms
  std::vector<std::string> beeps;
  for (int i = 0; i < 6000 && (beeps = st::beepsSince(mark)).size() < 4; i++) usleep(10 * 1000);
  testing::internal::GetCapturedStdout();
  beeps = st::beepsSince(mark);
  EXPECT_EQ(beeps, std::vector<std::string>({"4000 140", "3000 140", "4000 140", "3000 140"}));
  int before = threadCount();
  for (int i = 0; i < 200; i++) StartThreadBeepPinpad();
  // Detached threads: once their beeps are over none of them is left behind.
  for (int i = 0; i < 6000 && threadCount() > before + 1; i++) usleep(10 * 1000);
  EXPECT_LE(threadCount(), before + 1);
}

TEST(Concurrency, WorkerBoxesAndMainScreensTakeTurns) {
  // A worker shows connection boxes while the main thread draws and converts texts; the
  // screen lock keeps each box whole and ThreadSanitizer watches the shared state.
  auto draw = [] {
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 22));
    UIDispCls();
    UIDispText(10, 60, 300, 30, 1, ConvTextForDisp("خرید"), 1, 2);
    UIDispFlip();
  };
  st::Shot mine;
  {
    UIScreenGuard g;
    draw();
    mine = st::shot();
  }
  std::atomic<bool> stop{false};
  std::atomic<int> boxes{0};
  std::thread worker([&] {
    while (!stop) {
      DispMsgBoxTimed(MSGBOX_TRY_CONNECTION, nullptr, "در حال اتصال", "لطفا صبر کنید", 5);
      boxes++;
    }
  });
  // Each main screen is whole on the display while its thread holds the lock,
  // with boxes drawn between them.
  int torn = 0;
  unsigned t0 = st::now();
  for (int i = 0; i < 40 || (boxes < 3 && st::now() - t0 < 60000); i++) {
    UIScreenGuard g;
    draw();
    if (!probe::sameScreen(st::shot(), mine)) torn++;
  }
  stop = true;
  worker.join();
  EXPECT_EQ(torn, 0);
  EXPECT_GE(boxes, 3);
}

}  // namespace

namespace {

TEST(Concurrency, WorkerBoxLeavesTheMainThreadsKeys) {
  kbFlush();
  st::sendKeys({'1', '2', '3'});
  std::thread worker([] { DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, "در حال اتصال", nullptr, 0); });
  worker.join();
  EXPECT_EQ(kbGetKeyMs(5000), '1');
  EXPECT_EQ(kbGetKeyMs(5000), '2');
  EXPECT_EQ(kbGetKeyMs(5000), '3');
  // On the screen's own thread the box still discards what was typed before it.
  st::sendKeys({'4'});
  DispMsgBox(MSGBOX_TEXT, nullptr, "a", nullptr, 0);
  EXPECT_EQ(kbGetKeyMs(100), 0);
}

}  // namespace
