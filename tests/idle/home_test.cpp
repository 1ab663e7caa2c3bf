// The home screen and the splash, drawn on the headless display and read back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "HomeScreen.h"
#include "Timers.h"
#include "ZAVPOS.h"
#include "skip_clock.h"
#include "system.h"
#include "term_env.h"

namespace {

// Base colours of the slides adsN.png as tools/make-pictures draws them: a
// vertical gradient from the base to the base lightened by 90.
const int kSlideBase[11][3] = {{0, 102, 153},  {153, 51, 102}, {0, 128, 96},  {204, 102, 0},
                               {102, 51, 153}, {0, 121, 107},  {178, 34, 34}, {46, 88, 148},
                               {128, 96, 0},   {0, 96, 128},   {96, 96, 96}};

unsigned SlideColour(int n, int row) {
  unsigned c = 0;
  for (int i = 0; i < 3; i++) {
    int a = kSlideBase[n - 1][i], b = a + 90 > 255 ? 255 : a + 90;
    c = c << 8 | (unsigned)(a + (b - a) * row / 215);
  }
  return c;
}

bool Near(unsigned p, unsigned q) {
  for (int k = 0; k < 24; k += 8)
    if (abs((int)((p >> k) & 255) - (int)((q >> k) & 255)) > 2) return false;
  return true;
}

// Which adsN.png the screen shows (its left edge, clear of the drawing), 0 for none.
int AdShown(const idle::Shot &s) {
  int n = 0;
  for (int k = 1; k <= 11; k++)
    if (Near(s.app(2, 100), SlideColour(k, 100)) && Near(s.app(2, 40), SlideColour(k, 40))) n = n ? -1 : k;
  return n;
}

void ExpireSlideTimer() { m_timeoutads.start = sysGetTimerCount() - 2001; }

class Home : public ::testing::Test {
 protected:
  void SetUp() override {
    idle::freshStore();
    idle::put("TERMINAL.NAME", "فروشگاه نمونه");
    g_AdSlot = 0;
    StartTimeout(&m_timeoutads, 2000);
  }
};

TEST_F(Home, PicturesRotateEveryPeriodThroughTwentyOneSlots) {
  // From start-up: slot 0 and then one slot for each period that ran out.
  const int want[] = {1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1, 8, 1, 9, 1, 10, 1, 11, 1, 1, 2, 1, 3};
  DispIdleScreen();
  EXPECT_EQ(AdShown(idle::shot()), want[0]);
  for (size_t i = 1; i < sizeof want / sizeof want[0]; i++) {
    ExpireSlideTimer();
    DispIdleScreen();
    EXPECT_EQ(AdShown(idle::shot()), want[i]) << "redraw " << i;
    // A redraw before the period has run out keeps the picture.
    DispIdleScreen();
    EXPECT_EQ(AdShown(idle::shot()), want[i]) << "second redraw " << i;
  }
}

TEST_F(Home, TheSlideWaitsForItsPeriodOnTheSteadyClock) {
  // The clock is moved on rather than waited for; a second of it is left as
  // room for a slow machine before the period runs out.
  DispIdleScreen();
  EXPECT_EQ(AdShown(idle::shot()), 1);
  skipclock::skip(1000);
  DispIdleScreen();
  EXPECT_EQ(AdShown(idle::shot()), 1);
  skipclock::skip(1001);
  DispIdleScreen();
  EXPECT_EQ(AdShown(idle::shot()), 2);
}

TEST_F(Home, MediumLabel) {
  struct {
    const char *media;
    const char *label;
  } cases[] = {{"IP", "ارتباط از طریق شبکه"},
               {"DIAL", "ارتباط از طریق تلفن"},
               {"GPRS", "ارتباط از طریق سیم کارت"},
               {"WIFI", "ارتباط از طریق وای فای"},
               {"MODEM", nullptr},
               {"ip", nullptr},
               {"gprs", nullptr},
               {"", nullptr}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.media);
    if (c.label) EXPECT_STREQ(MediaLabel(c.media), c.label);
    else EXPECT_EQ(MediaLabel(c.media), nullptr);
    idle::put("TRANSACTION.MEDIA", c.media);
    DispIdleScreen();
    idle::Shot s = idle::shot();
    // The label is drawn from the left of the bottom line, on the slide's white
    // band; the date sits at its right.
    int drawn = idle::countOther(s, 4, 197, 150, 14, 0xFFFFFFFF);
    if (c.label) EXPECT_GT(drawn, 50);
    else EXPECT_EQ(drawn, 0);
  }
}

// Red text pixels on the top line (palette 5) and dark ones (palette 1).
void TopLine(const idle::Shot &s, int *red, int *dark) {
  *red = *dark = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 320; x++) {
      unsigned p = s.app(x, y);
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (r > 200 && g < 60 && b < 60) ++*red;
      if (r < 40 && g < 40 && b < 40) ++*dark;
    }
}

TEST_F(Home, NameLineForOneOrSeveralMerchants) {
  struct {
    const char *status, *all;
    bool merchantLine;
  } cases[] = {{"0", "0", false}, {"1", "1", false}, {"1", "0", true}};
  idle::put("MUlTIMERCHANT.ENABLE_INDEX", "2");
  idle::put("MUlTIMERCHANT._2.NAME", "شعبه دوم");
  idle::put("MUlTIMERCHANT._2.TID", "12345678");
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.status) + c.all);
    idle::put("MUlTIMERCHANT.STATUS", c.status);
    idle::put("MUlTIMERCHANT.ALL", c.all);
    DispIdleScreen();
    int red, dark;
    TopLine(idle::shot(), &red, &dark);
    EXPECT_GT(dark, 30);
    if (c.merchantLine) EXPECT_GT(red, 30);
    else EXPECT_EQ(red, 0);
  }
}

TEST_F(Home, SplashShowsItsTwoLinesCentredOnWhite) {
  DispSplash();
  idle::Shot s = idle::shot();
  // Text in the two line boxes only, spread evenly about the centre.
  EXPECT_GT(idle::countOther(s, 0, 112, 320, 32, 0xFFFFFFFF), 200);
  EXPECT_GT(idle::countOther(s, 0, 144, 320, 32, 0xFFFFFFFF), 200);
  EXPECT_EQ(idle::countOther(s, 0, 180, 320, 36, 0xFFFFFFFF), 0);
  EXPECT_EQ(idle::countOther(s, 0, 96, 320, 14, 0xFFFFFFFF), 0);
  int left = idle::countOther(s, 0, 112, 160, 64, 0xFFFFFFFF);
  int right = idle::countOther(s, 160, 112, 160, 64, 0xFFFFFFFF);
  EXPECT_GT(left, right / 2);
  EXPECT_GT(right, left / 2);
}

}  // namespace
