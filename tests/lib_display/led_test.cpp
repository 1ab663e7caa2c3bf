// Status-bar icons drive the platform's named LEDs; the simulated terminal
// logs each change.
#include <string>
#include <vector>

#include "led.h"
#include "screen_env.h"

using namespace vt;

namespace {
// The "led NAME VALUE" lines since the mark, without time stamps.
std::vector<std::string> ledLines(size_t mark) {
  std::vector<std::string> out;
  for (const std::string &l : logSince(mark)) {
    // Each log line has a time stamp before " led ". Cutting at p + 1 drops the stamp and the
    // space, so a stamp followed by " led lock 255" is kept as "led lock 255". Lines without " led
    // " are skipped.
    size_t p = l.find(" led ");
    if (p != std::string::npos) out.push_back(l.substr(p + 1));
  }
  return out;
}
}  // namespace

// The rows build on each other and must stay in this order, because only LEDs whose value changes
// are logged. Icon 2 at state 3 lights the station LED and bars 1 and 2, the same call again logs
// nothing, and state 1 then only turns the two bars off.
TEST(Icons, StatesLightTheirLeds) {
  struct Case {
    int icon, state;
    std::vector<std::string> lines;  // what changes, in order
  } cases[] = {
      {2, 3, {"led signal_station 255", "led signal_1 255", "led signal_2 255"}},
      {2, 3, {}},
      {2, 1, {"led signal_1 0", "led signal_2 0"}},
      {2, 5, {"led signal_1 255", "led signal_2 255", "led signal_3 255", "led signal_4 255"}},
      {2, 0, {"led signal_station 0", "led signal_1 0", "led signal_2 0", "led signal_3 0", "led signal_4 0"}},
      {1, 1, {"led modem_offhook 255", "led modem_base 255"}},
      {1, 2, {"led modem_offhook 0", "led modem_onhook 255"}},
      {1, 3, {}},
      {1, 0, {"led modem_onhook 0", "led modem_base 0"}},
      {6, 2, {"led battery_shell 255", "led battery_1 255"}},
      {3, 1, {"led printer 255"}},
      {3, 0, {"led printer 0"}},
      {4, 7, {"led card 255"}},
      {5, -1, {"led lock 255"}},
      {7, 1, {"led power_supply 255"}},
      {8, 1, {"led arrow_up 255"}},
      {9, 1, {"led arrow_down 255"}},
      {9, 0, {"led arrow_down 0"}},
      {10, 1, {}},
      {0, 1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "icon " << c.icon << " state " << c.state);
    // Taken just before the call, so the comparison sees only what this row logged.
    size_t mark = logMark();
    lcdSetIcon(c.icon, c.state);
    EXPECT_EQ(ledLines(mark), c.lines);
  }
  // These values are what the table left behind: icon 6 at state 2 lit battery_1 but not
  // battery_2, and no later row turns the lock off.
  EXPECT_EQ(led_get_brightness("battery_1"), 255);
  EXPECT_EQ(led_get_brightness("battery_2"), 0);
  EXPECT_EQ(led_get_brightness("lock"), 255);
}

// Valid indexes are 0 to 3, so -1 and 4 test both edges. A mode set at index 2 must read back
// unchanged.
TEST(Icons, IndicatorLedTable) {
  EXPECT_EQ(led_set_mode(4, 1), -1);
  EXPECT_EQ(led_set_mode(-1, 1), -1);
  EXPECT_EQ(led_get_mode(4), -1);
  EXPECT_EQ(led_set_mode(2, 2), 0);
  EXPECT_EQ(led_get_mode(2), 2);
  EXPECT_EQ(led_init(), -1);
  EXPECT_EQ(led_exit(), -1);
  EXPECT_EQ(led_set_nfc_fd(3), 0);
  const char *names[] = {"led_blue", "led_yellow", "led_green", "led_red"};
  const int ys[] = {20, 70, 120, 170};
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(led[i].name, names[i]);
    EXPECT_EQ(led[i].off, -1);
    EXPECT_EQ(led[i].x, 8);
    EXPECT_EQ(led[i].y, ys[i]);
    EXPECT_EQ(led[i].w, 16);
    EXPECT_EQ(led[i].h, 10);
  }
  EXPECT_EQ(argbOf(led[0].on), 0xFF0000FFu);
  EXPECT_EQ(argbOf(led[1].on), 0xFFFFFF00u);
  EXPECT_EQ(argbOf(led[2].on), 0xFF00FF00u);
  EXPECT_EQ(argbOf(led[3].on), 0xFFFF0000u);
}
