// Soft timers, the millisecond clock, the calendar clock, the beeper and the
// system settings, on the simulated terminal's platform.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>

#include <string>
#include <thread>
#include <vector>

#include "pos_system.h"
#include "simlog.h"
#include "simtest.h"
#include "system.h"

namespace {

// Fixed zone with summer time, without relying on the time-zone database.
const std::string g_root = [] {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  return simtest::makeRoot("system");
}();

long long monoMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

class Timers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { system_timer_initialize(); }
  static void TearDownTestSuite() { system_timer_exit(); }
};

// Polls until timer n has run out; returns when that happened (-1: it did not
// within limitMs). The thread clears it within a scan or two after that.
// When a timer ran out, bounded by the watcher's own clock readings so that a
// loaded machine that holds the watcher widens nothing: the last reading taken
// before a check that still saw time left, and the first taken after a check
// that saw none. Then the thread must clear the timer.
struct Expiry {
  long long lastLeft = -1;
  long long firstOut = -1;
};
Expiry waitExpired(unsigned n) {
  Expiry e;
  long long t0 = monoMs();
  for (;;) {
    long long before = monoMs();
    int left = sysTimerCheck(n);
    if (left <= 0) break;
    e.lastLeft = before;
    if (before - t0 > 30000) return e;
    usleep(1000);
  }
  e.firstOut = monoMs();
  // A timer in its last millisecond reads 0 too: only 0 read once that
  // millisecond is surely past means the thread cleared it.
  while ((sysTimerCheck(n) != 0 || monoMs() - e.firstOut < 2) && monoMs() - e.firstOut < 10000) usleep(1000);
  EXPECT_EQ(sysTimerCheck(n), 0) << "timer " << n << " not cleared by the thread";
  return e;
}

// The time left right after arming: no less than the period less what passed.
void expectFreshlyArmed(unsigned n, int ms, long long armedBefore) {
  int left = sysTimerCheck(n);
  EXPECT_GE(left, ms - (int)(monoMs() - armedBefore) - 1) << "timer " << n;
  EXPECT_LE(left, ms) << "timer " << n;
}

TEST_F(Timers, CountDownThenClearedByTheThread) {
  long long armed = monoMs();
  sysTimerSet(0, 1000);
  long long armedAfter = monoMs();
  int left = sysTimerCheck(0);
  EXPECT_GE(left, 1000 - (int)(monoMs() - armed) - 1);
  EXPECT_LE(left, 1000);
  usleep(300 * 1000);
  int later = sysTimerCheck(0);
  EXPECT_LT(later, left - 250);
  Expiry e = waitExpired(0);
  ASSERT_GT(e.firstOut, 0);
  EXPECT_GE(e.firstOut - armed, 999);
  if (e.lastLeft > 0) {
    EXPECT_LE(e.lastLeft - armedAfter, 1000);
  }
  EXPECT_EQ(sysTimerCheck(0), 0);
}

TEST_F(Timers, NumbersAbove31AreIgnoredAndUnarmedReadZero) {
  sysTimerSet(32, 5000);
  sysTimerSet(1000, 5000);
  EXPECT_EQ(sysTimerCheck(32), 0);
  EXPECT_EQ(sysTimerCheck(1000), 0);
  EXPECT_EQ(sysTimerCheck(31), 0);
  long long armed = monoMs();
  sysTimerSet(31, 5000);
  expectFreshlyArmed(31, 5000, armed);
  sysTimerSet(31, 100);  // re-arming replaces the expiry
  EXPECT_LE(sysTimerCheck(31), 100);
  EXPECT_GT(waitExpired(31).firstOut, 0);
}

// 999 ms from a clock past the half second carries into the seconds; a missed
// carry would hold the timer until the next second.
TEST_F(Timers, ExpiryCarriesIntoTheSeconds) {
  for (int round = 0; round < 2; round++) {
    struct timeval now;
    do {
      usleep(2000);
      getruntime(&now);
    } while (now.tv_usec < 500000 || now.tv_usec > 600000);
    long long armed = monoMs();
    sysTimerSet(5, 999);
    long long armedAfter = monoMs();
    expectFreshlyArmed(5, 999, armed);
    Expiry e = waitExpired(5);
    ASSERT_GT(e.firstOut, 0);
    EXPECT_GE(e.firstOut - armed, 998);
    EXPECT_LE(e.lastLeft - armedAfter, 999);  // a missed carry holds it a second
  }
}

TEST_F(Timers, ManyThreadsArmTheirOwnTimers) {
  std::vector<std::thread> ts;
  for (unsigned n = 10; n < 18; n++)
    ts.emplace_back([n] {
      for (int i = 0; i < 20; i++) {
        long long armed = monoMs();
        sysTimerSet(n, 30 + n);
        expectFreshlyArmed(n, (int)(30 + n), armed);
        usleep(1000);
      }
    });
  for (auto &t : ts) t.join();
  for (unsigned n = 10; n < 18; n++) EXPECT_GT(waitExpired(n).firstOut, 0) << n;
}

TEST_F(Timers, MillisecondClockFollowsTheSteadyClock) {
  uint32_t a = sysGetTimerCount();
  long long m0 = monoMs();
  sysDelayMs(200);
  uint32_t b = sysGetTimerCount();
  long long m1 = monoMs();
  EXPECT_GE(b - a, 199u);
  EXPECT_LE((long long)(b - a), m1 - m0 + 2);
  sysDelayMs(0);
  sysDelayMs(-5);  // nothing to sleep
  EXPECT_LE(sysGetTimerCount() - b, 500u);
}

BcdDateTime bcd(unsigned char y, unsigned char mo, unsigned char d, unsigned char h, unsigned char mi,
                unsigned char s) {
  return BcdDateTime{y, mo, d, h, mi, s, 0};
}

int fromBcd(unsigned char b) { return (b >> 4) * 10 + (b & 15); }

// Setting the calendar clock far away neither moves the millisecond clock nor
// stretches a running soft timer.
TEST_F(Timers, CalendarClockStepsDoNotMoveTimeouts) {
  long long m0 = monoMs();
  sysTimerSet(7, 3000);
  uint32_t before = sysGetTimerCount();
  time_t pcBefore = time(nullptr);
  BcdDateTime far = bcd(0x35, 0x06, 0x01, 0x08, 0x00, 0x00);
  ASSERT_EQ(sysSetTime(&far), 0);
  BcdDateTime past = bcd(0x01, 0x01, 0x01, 0x00, 0x00, 0x00);
  ASSERT_EQ(sysSetTime(&past), 0);
  uint32_t after = sysGetTimerCount();
  int left = sysTimerCheck(7);
  long long elapsed = monoMs() - m0;
  // Both clocks moved by the time that really passed, whatever the calendar did.
  EXPECT_LE((long long)(after - before), elapsed + 2);
  EXPECT_GE(left, 3000 - elapsed - 2);
  EXPECT_LE(left, 3000);
  // The PC's own clock is left alone.
  EXPECT_LE(time(nullptr) - pcBefore, elapsed / 1000 + 2);
  BcdDateTime now;
  ASSERT_EQ(sysGetTime(&now), 0);
  EXPECT_EQ(now.year, 0x01);
  EXPECT_EQ(now.month, 0x01);
}

struct ClockCase {
  BcdDateTime set;
  unsigned char weekday;
  const char *logged;
};

TEST(Clock, SetAndReadBackInBcd) {
  const ClockCase cases[] = {
      {bcd(0x24, 0x02, 0x29, 0x13, 0x05, 0x50), 0x04, "clock set 2024-02-29 13:05:50"},
      {bcd(0x24, 0x03, 0x03, 0x23, 0x59, 0x10), 0x07, "clock set 2024-03-03 23:59:10"},  // Sunday
      {bcd(0x24, 0x03, 0x04, 0x00, 0x00, 0x10), 0x01, "clock set 2024-03-04 00:00:10"},  // Monday
      {bcd(0x24, 0x07, 0x15, 0x12, 0x30, 0x10), 0x01, "clock set 2024-07-15 12:30:10"},  // summer time
      {bcd(0x99, 0x12, 0x31, 0x22, 0x00, 0x10), 0x04, "clock set 2099-12-31 22:00:10"},
  };
  for (const ClockCase &c : cases) {
    size_t mark = simtest::logLines(g_root).size();
    ASSERT_EQ(sysSetTime(&c.set), 0);
    BcdDateTime got;
    ASSERT_EQ(sysGetTime(&got), 0);
    EXPECT_EQ(got.year, c.set.year);
    EXPECT_EQ(got.month, c.set.month);
    EXPECT_EQ(got.day, c.set.day);
    EXPECT_EQ(got.hour, c.set.hour);
    EXPECT_EQ(got.minute, c.set.minute);
    EXPECT_LE(fromBcd(got.second) - fromBcd(c.set.second), 3);  // a loaded machine
    EXPECT_GE(fromBcd(got.second) - fromBcd(c.set.second), 0);
    EXPECT_EQ(got.weekday, c.weekday);
    auto lines = simtest::logSince(g_root, mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(c.logged, 0), 0u) << lines[0];
  }
}

TEST(Clock, OutOfRangeFieldsAreRefusedAndLeaveTheClock) {
  BcdDateTime good = bcd(0x24, 0x05, 0x05, 0x10, 0x00, 0x00);
  ASSERT_EQ(sysSetTime(&good), 0);
  const BcdDateTime bad[] = {bcd(0x24, 0x13, 0x01, 0, 0, 0), bcd(0x24, 0x00, 0x01, 0, 0, 0),
                             bcd(0x24, 0x01, 0x32, 0, 0, 0), bcd(0x24, 0x01, 0x01, 0x24, 0, 0),
                             bcd(0x24, 0x01, 0x01, 0, 0x60, 0)};
  for (const BcdDateTime &b : bad) EXPECT_EQ(sysSetTime(&b), -1);
  BcdDateTime got;
  sysGetTime(&got);
  EXPECT_EQ(got.month, 0x05);
  EXPECT_EQ(got.day, 0x05);
}

TEST(Clock, OffsetIsKeptUnderTheRoot) {
  BcdDateTime t = bcd(0x30, 0x01, 0x01, 0x00, 0x00, 0x00);
  ASSERT_EQ(sysSetTime(&t), 0);
  struct tm tm = {};
  tm.tm_year = 130;
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  long long expect = (long long)mktime(&tm) - (long long)time(nullptr);
  long long stored = atoll(simtest::readFile(g_root + "/clock.offset").c_str());
  EXPECT_LE(llabs(stored - expect), 2);
}

TEST(Beeper, TonesOfTheTable) {
  const int hz[] = {0, 1680, 1834, 2020, 2127, 2380, 2700, 2900};
  size_t mark = simtest::logLines(g_root).size();
  for (unsigned tone = 0; tone <= 9; tone++) sysBeef(tone, 1);
  sysBeep();
  auto lines = simtest::logSince(g_root, mark);
  ASSERT_EQ(lines.size(), 9u);
  for (int i = 0; i < 8; i++) EXPECT_EQ(lines[i], "beep " + std::to_string(hz[i]) + " 1");
  EXPECT_EQ(lines[8], "beep 2127 100");
}

TEST(Keyboard, KeyBeepLightAndFlag) {
  SysKbdConfig k = {1, 2800, 20, 45, 0};
  ASSERT_EQ(sys_kbd_set(&k), 0);

  size_t mark = simtest::logLines(g_root).size();
  kbSound(9, 50);  // no such tone: nothing written
  EXPECT_TRUE(simtest::logSince(g_root, mark).empty());

  kbSound(0, 50);
  sys_kbd_get(&k);
  EXPECT_EQ(k.beepOn, 0);
  EXPECT_EQ(k.beepFreq, 0);
  EXPECT_EQ(k.beepMs, 50);
  kbSound(3, -5);
  sys_kbd_get(&k);
  EXPECT_EQ(k.beepOn, 1);
  EXPECT_EQ(k.beepFreq, 2020);
  EXPECT_EQ(k.beepMs, 0);
  EXPECT_EQ(k.lightTime, 45);

  kbSetSlipFW(7);
  sys_kbd_get(&k);
  EXPECT_EQ(k.flag, 1);
  kbSetSlipFW(0);
  sys_kbd_get(&k);
  EXPECT_EQ(k.flag, 0);
  auto lines = simtest::logSince(g_root, mark);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "kbd beep=1 freq=2020 ms=0 light=45 flag=0");

  struct {
    int mode;
    int backlight;
  } const light[] = {{2, -1}, {3, 0}, {0, 45}, {2, -1}, {1, 45}, {4, 45}, {-1, 45}};
  for (auto c : light) {
    lcdLight(c.mode);
    EXPECT_EQ(sys_backlight_get_time(), c.backlight) << c.mode;
  }
  kbSetLightTime(0);
  EXPECT_EQ(sys_backlight_get_time(), 45);
  kbSetLightTime(2999);
  EXPECT_EQ(sys_backlight_get_time(), 2);
  EXPECT_EQ(simtest::logSince(g_root, mark).back(), "backlight 2");
}

// --- settings and restarts, each in a process of its own -------------------

struct ProbeRun {
  int status;
  std::string out;
};

ProbeRun probe(const std::string &root, const std::string &env, const std::string &args) {
  std::string cmd = "env TERMINAL_ROOT='" + root + "' " + env + " '" PROBE_PATH "' " + args;
  ProbeRun r{-1, ""};
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r;
}

std::string hex(const std::string &s) {
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

TEST(Settings, SerialNumberFromFileAndEnvironment) {
  std::string root = simtest::makeRoot("sn");
  struct {
    std::string file, env, args, out;
  } const cases[] = {
      // default: 10 characters; a 12-byte area keeps its terminator after them
      {"", "", "sn 12",
       "0 " + hex("5000000001") +
           "00"
           "aa"
           "aa"},
      // 12 characters fill a 12-byte area with no terminator
      {"", "TERMINAL_SERIAL=312345678901", "sn 12", "0 " + hex("312345678901") + "aa"},
      {"", "TERMINAL_SERIAL=312345678901", "readsn",
       "0 " + hex("312345678901") +
           "00"
           "aa"},
      // longer ones are cut to 12
      {"", "TERMINAL_SERIAL=71234567890123", "readsn",
       "0 " + hex("712345678901") +
           "00"
           "aa"},
      {"serial = 9000000042 # a mobile one\n", "", "sn 4", "0 " + hex("9000") + "aa"},
      {"serial=9000000042\n", "TERMINAL_SERIAL=7000000001", "sn 10", "0 " + hex("7000000001") + "aa"},
      {"", "", "statusbar", "24"},
  };
  for (const auto &c : cases) {
    std::ofstream(root + "/terminal.conf") << c.file;
    ProbeRun r = probe(root, c.env, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out) << c.file << c.env << " " << c.args;
  }
}

TEST(Settings, HardwareDescription) {
  std::string root = simtest::makeRoot("hw");
  // bytes: model, printer, modem, (3..7 untouched), lan, wireless x2, wifi, nfc, touch, (14 untouched)
  struct {
    std::string file, env, out;
  } const cases[] = {
      {"", "",
       "1 0354"
       "01"
       "aaaaaaaaaa"
       "010101010101"
       "aa"},
      // the series without a printer still reports 'T': only "stylus" gives 'S'
      {"", "TERMINAL_SERIAL=3000000001",
       "1 0254"
       "01"
       "aaaaaaaaaa"
       "010101010101"
       "aa"},
      {"hw.machine=1 zp9000\nhw.printer=1 Stylus\nhw.wifi=0\nhw.modem=0\n", "",
       "1 0553"
       "00"
       "aaaaaaaaaa"
       "010101000101"
       "aa"},
      {"hw.nfc=0\n", "TERMINAL_HW_MACHINE='1 Other' TERMINAL_HW_WIRELESS=0 TERMINAL_HW_TOUCHSCREEN=0",
       "1 0054"
       "01"
       "aaaaaaaaaa"
       "010000010000"
       "aa"},
  };
  for (const auto &c : cases) {
    std::ofstream(root + "/terminal.conf") << c.file;
    ProbeRun r = probe(root, c.env, "config");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out) << c.file << c.env;
  }
}

TEST(Settings, ClockSurvivesARestartAndRestartEndsTheProcess) {
  std::string root = simtest::makeRoot("restart");
  ASSERT_EQ(probe(root, "TZ=UTC0", "settime 240229130530").out, "0");
  ProbeRun r = probe(root, "TZ=UTC0", "gettime");
  EXPECT_EQ(r.out.substr(0, 12), "0 2402291305") << r.out;
  EXPECT_EQ(r.out.substr(14), "04");  // Thursday

  r = probe(root, "", "reset");
  EXPECT_EQ(r.status, SIM_RESTART_STATUS);
  auto lines = simtest::logLines(root);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "restart");

  // powering off ends the program for good: the driver does not start it again
  size_t mark = lines.size();
  r = probe(root, "", "poweroff");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(simtest::logSince(root, mark), (std::vector<std::string>{"keep-awake 111", "power off"}));
}

}  // namespace
