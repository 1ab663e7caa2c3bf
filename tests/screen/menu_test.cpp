// List menus paged by keys and chosen by touch, image dialogs' keys and touch boxes.
#include "ImageDialogs.h"
#include "ListMenu.h"
#include "Touch.h"
#include "TranObj.h"
#include "ZAVUIDisplay.h"
#include "screen_env.h"
#include "skip_clock.h"
#include "system.h"

#include <string.h>

#include <atomic>

namespace {

const unsigned kGrey = 0xFF606060;

std::vector<std::string> g_itemTexts = {"خرید", "مانده", "قبض",   "شارژ",    "سوخت",
                                        "نان",  "خیریه", "گزارش", "تنظیمات", "خروج"};

std::vector<const char *> items(size_t n) {
  std::vector<const char *> v;
  for (size_t i = 0; i < n; i++) v.push_back(g_itemTexts[i].c_str());
  return v;
}

// The row (1..4) shown selected: the one with the grey box.
int selectedRow(const st::Shot &s) {
  for (int k = 1; k <= 4; k++) {
    int y = 58 + 37 * (k - 1);
    for (int x = 100; x < 320; x++)
      if (s.app(x, y + 2) == kGrey) return k;
  }
  return 0;
}

// Runs the menu on this thread while keys come from another; returns the result and the
// selected rows seen after each step (sampled by the typist before each key).
struct MenuRun {
  int result;
  std::vector<int> rows;
};

MenuRun runMenu(size_t count, int initial, const std::vector<int> &keys) {
  kbFlush();
  MenuRun r;
  std::thread typist([&] {
    for (int k : keys) {
      probe::awaitKeyWait();  // the menu has drawn the last key's page
      r.rows.push_back(selectedRow(st::shot()));
      probe::sendKeyTaken(k);
    }
  });
  auto v = items(count);
  r.result = ListMenu("منو", 0, v.data(), (unsigned)count, initial, 1, 1);
  typist.join();
  return r;
}

TEST(ListMenu, PagedByKeys) {
  // count 3, initial 1: down twice selects row 3; a third down changes nothing; Enter gives 3.
  MenuRun r = runMenu(3, 1, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(r.result, 3);
  EXPECT_EQ(r.rows, std::vector<int>({1, 2, 3, 3}));
  // count 10, initial 8: page 5..8 with row 4; down shows 6..9; Enter gives 9.
  r = runMenu(10, 8, {KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(r.result, 9);
  EXPECT_EQ(r.rows, std::vector<int>({4, 4}));
  // Up from row 1 of page 5..8 shows 4..7 with row 1: key 3 there gives item 6.
  r = runMenu(10, 8, {KEY_UP, KEY_UP, KEY_UP, KEY_UP, '3'});
  EXPECT_EQ(r.result, 6);
  // Key 3 on a page starting at item 5 gives 7; key 4 with count 3 is ignored.
  EXPECT_EQ(runMenu(10, 8, {'3'}).result, 7);
  EXPECT_EQ(runMenu(3, 1, {'4', KEY_ENTER}).result, 1);
  EXPECT_EQ(runMenu(3, 2, {KEY_CANCEL}).result, -1);
}

TEST(ListMenu, InitialOutsideTheList) {
  EXPECT_EQ(runMenu(3, 9, {KEY_ENTER}).result, 1);
  EXPECT_EQ(runMenu(3, 0, {KEY_ENTER}).result, 1);
  EXPECT_EQ(runMenu(3, -1, {KEY_ENTER}).result, 1);
  auto v = items(1);
  EXPECT_EQ(ListMenu("منو", 0, v.data(), 0, -5, 1, 1), 1);
  EXPECT_EQ(ListMenu("منو", 0, v.data(), 0, 7, 1, 1), 7);
}

TEST(ListMenu, ArrowIconsAndIdleTimeOut) {
  size_t mark = st::logMark();
  kbFlush();
  unsigned t0 = sysGetTimerCount();
  std::atomic<bool> back{false};
  std::thread typist([&] {
    probe::awaitKeyWait();
    skipclock::skip(15000);
    probe::sendKeyTaken('0');  // restarts the 20 s
    EXPECT_TRUE(probe::awaitKeyWait());
    skipclock::skip(19000);
    EXPECT_TRUE(probe::awaitKeyWait());
    EXPECT_FALSE(back) << "ended before its 20 s from the key";
    skipclock::skip(1500);
  });
  auto v = items(10);
  EXPECT_EQ(ListMenu("منو", 0, v.data(), 10, 5, 1, 1), -1);
  back = true;
  typist.join();
  EXPECT_GE(sysGetTimerCount() - t0, 35000u);
  std::vector<std::string> log = st::logSince(mark);
  ASSERT_FALSE(log.empty());
  std::string all;
  for (auto &l : log) all += l + "\n";
  EXPECT_NE(all.find("arrow"), std::string::npos) << all;
}

TEST(ListMenu, ChosenByTouch) {
  ASSERT_TRUE(st::touchReady());
  auto v = items(4);
  kbFlush();
  // Row 3's box in touch-panel coordinates lies 24 rows below its drawing.
  std::thread toucher([] {
    probe::awaitKeyWait();
    st::touch(300, 132 + 24 + 10);
  });
  EXPECT_EQ(ListMenu("منو", 0, v.data(), 4, 1, 1, 1), 3);
  toucher.join();
  EXPECT_EQ(selectedRow(st::shot()), 3);
  // A touch outside every row is forgotten; the menu then takes keys.
  std::thread miss([] {
    probe::awaitKeyWait();
    st::touch(20, 40);
    usleep(300 * 1000);
    probe::awaitKeyWait();
    st::sendKey(KEY_ENTER);
  });
  EXPECT_EQ(ListMenu("منو", 0, v.data(), 4, 2, 1, 1), 2);
  miss.join();
}

TEST(Touch, SamplesSteadinessAndRects) {
  TouchReset();
  for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 50}, {104, 52}, {98, 49}}) TouchAddSample(x, y, 1);
  EXPECT_EQ(TouchAddSample(100, 50, 0), 1);
  // The last three pushed: (104,52), (98,49), (100,50).
  EXPECT_TRUE(TouchIsSteady());
  EXPECT_EQ(TouchInRect(90, 40, 20, 20), 1);
  EXPECT_EQ(TouchInRect(100, 40, 20, 20), 0);  // strict bound
  TouchReset();
  for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 50}, {101, 50}, {102, 50}, {120, 50}, {130, 50}})
    TouchAddSample(x, y, 1);
  TouchAddSample(132, 50, 0);
  EXPECT_FALSE(TouchIsSteady());
  EXPECT_EQ(TouchInRect(0, 0, 320, 240), 0);
}

TEST(Touch, OpenAndCloseManyTimes) {
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(TouchOpen(), 0);
    TouchClose();
  }
  EXPECT_NE(gTSdevice, nullptr);
  EXPECT_EQ(g_FbDevice.fd, -1);
  EXPECT_EQ(g_FbDevice.lines, nullptr);
  // Without a frame buffer the drawing operations draw nothing.
  FbPutPixel(&g_FbDevice, 10, 10, 0xFFFFFFFF, 0);
  FbClearScreen();
}

struct DialogCase {
  const char *name;
  std::function<int()> run;
  int key, keyResult;
  int tx, ty, touchResult;
};

TEST(ImageDialogs, KeysAndTouchBoxes) {
  memcpy(g_TranObj.szTopupMobile, "09121234567", 12);
  std::vector<DialogCase> cases = {
      {"yesno", [] { return DispYesNo("سوال", "آیا", nullptr, "خیر", "بلی", 1); }, KEY_ENTER, 1, 200, 150, 1},
      {"yesno-left", [] { return DispYesNo("سوال", "آیا", "بله", "خیر", "بلی", 0); }, KEY_BACKSPACE, 0, 100, 150, 0},
      {"receipt", [] { return DispYesNoReceipt("خرید", "چاپ رسید پذیرنده", ""); }, KEY_CANCEL, 0, 200, 150, 1},
      {"topup", [] { return DispVoucherTopup("شارژ", "نوع", nullptr); }, '1', 1, 165, 150, 1},
      {"topup-left", [] { return DispVoucherTopup("شارژ", "نوع", nullptr); }, '2', 0, 100, 150, 0},
      {"bill", [] { return DispBillInput("قبض", "ورود", nullptr); }, KEY_ENTER, 1, 100, 150, 0},
      {"type", [] { return SelectVoucherType("شارژ", "x", "y", nullptr, nullptr, 1); }, '1', 0, 100, 150, 1},
      {"type2", [] { return SelectVoucherType("شارژ", "x", nullptr, nullptr, nullptr, 2); }, '2', 1, 200, 150, 0},
      {"fuel", [] { return DispFuelBalance("000000150000", "x", "000000050000", "000000100000"); }, KEY_ENTER, 1, 100,
       150, 0},
      {"goods", [] { return DispGoodsConfirm("کالا", "1000", "12", "3"); }, KEY_ENTER, 1, 250, 200, 1},
      {"goods-no", [] { return DispGoodsConfirm("کالا", "1000", "12", "3"); }, KEY_CANCEL, 0, 40, 200, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    kbFlush();
    {
      st::Typist t({{200, c.key}});
      EXPECT_EQ(c.run(), c.keyResult);
    }
    std::thread toucher([&c] {
      probe::awaitKeyWait();
      st::touch(c.tx, c.ty);
    });
    EXPECT_EQ(c.run(), c.touchResult);
    toucher.join();
  }
  // Between the two boxes of the option dialogs nothing answers.
  kbFlush();
  std::thread between([] {
    probe::awaitKeyWait();
    st::touch(155, 150);
    // The touch is in the panel's buffer: looks for keys past it read it too.
    probe::awaitKeyWait();
    st::sendKey(KEY_CANCEL);
  });
  EXPECT_EQ(DispVoucherTopup("شارژ", "نوع", nullptr), -77);
  between.join();
}

TEST(ImageDialogs, EnterRestartsTheTimeOutWithoutAccepting) {
  kbFlush();
  unsigned t0 = sysGetTimerCount();
  std::atomic<bool> back{false};
  std::thread typist([&] {
    probe::awaitKeyWait();
    skipclock::skip(6000);
    probe::sendKeyTaken(KEY_ENTER);  // restarts the 10 s
    EXPECT_TRUE(probe::awaitKeyWait());
    skipclock::skip(9000);
    EXPECT_TRUE(probe::awaitKeyWait());
    EXPECT_FALSE(back) << "ended before its 10 s from the key";
    skipclock::skip(1500);
  });
  EXPECT_EQ(DispYesNo("سوال", "آیا", nullptr, "خیر", "بلی", 0), -2);
  back = true;
  typist.join();
  EXPECT_GE(sysGetTimerCount() - t0, 16000u);
}

TEST(ImageDialogs, ButtonsOfThePicturesLieInTheirTouchBoxes) {
  // Each row of the pictures is one background colour except for the buttons: every
  // other pixel lies inside one of the two touch boxes (moved up by 24 rows to drawing
  // coordinates), and the centre of each box is button.
  struct Pic {
    const char *file;
    int leftX, rightX;
  } pics[] = {{"yesno.png", 0, 152},       {"yesnoreceipt.png", 0, 152}, {"fuelcard.png", 0, 152},
              {"fuelbalance.png", 0, 152}, {"vouchertopup.png", 0, 160}, {"billinput.png", 0, 160},
              {"vouchertype.png", 0, 160}, {"vouchertype_2.png", 0, 160}};
  for (auto &p : pics) {
    SCOPED_TRACE(p.file);
    UIDispCls();
    UIDispPicture(0, 35, 320, 181, (std::string("../images/") + p.file).c_str());
    UIDispFlip();
    st::Shot s = st::shot();
    int outside = 0, inLeft = 0, inRight = 0;
    for (int y = 36; y < 216; y++) {
      unsigned bg = s.app(319, y);
      for (int x = 0; x < 320; x++) {
        if (s.app(x, y) == bg) continue;
        bool left = x > p.leftX && x < p.leftX + 150 && y > 108 - 24 && y < 108 - 24 + 121;
        bool right = x > p.rightX && x < p.rightX + 150 && y > 108 - 24 && y < 108 - 24 + 121;
        outside += !left && !right;
        inLeft += left;
        inRight += right;
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inLeft, 2000);
    EXPECT_GT(inRight, 2000);
    EXPECT_NE(s.app(p.leftX + 75, 108 - 24 + 90), s.app(319, 108 - 24 + 90));
    EXPECT_NE(s.app(p.rightX + 75, 108 - 24 + 90), s.app(319, 108 - 24 + 90));
  }
}

}  // namespace
