// The main menu's touch areas and keys, its results and its time-out. The
// actions it starts are the test's own and only counted.
#include <atomic>
#include <string>
#include <thread>

#include "MenuEntries.h"
#include "TransEntries.h"
#include "menus_env.h"
#include "steps_env.h"

namespace {

std::string g_ran;

// What ran, the password questions included: the support menu shows itself by
// its own.
std::string Ran() {
  std::string ran = g_ran;
  for (const std::string &title : mt::adminTitles) ran += title == "پشتیبان" ? "settings" : "admin";
  return ran;
}

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    g_ran.clear();
    mt::adminAnswer = -1;
  }
};

struct Row {
  int touchX, touchY;  // a touch when touchX >= 0, else the key
  int key;
  int result;
  const char *ran;
};

TEST_F(MainMenuTest, TouchAreasInTheirOrderAndKeys) {
  ASSERT_TRUE(st::touchReady());
  const Row rows[] = {
      {210, 50, 0, 0, "sale"},      // sale and merchant overlap: the sale wins
      {150, 90, 0, 0, "merchant"},  // merchant and QR overlap: the merchant wins
      {50, 150, 0, 0, "settings"},
      {150, 130, 0, 0, "qr"},
      {200, 210, 0, 0, "admin"},  // exit refused at the password
      {-1, 0, KEY_ENTER, 13, "sale"},
      {-1, 0, '1', 49, "sale"},
      {-1, 0, '2', 50, "merchant"},
      {-1, 0, '3', 51, "settings"},
      {-1, 0, '4', 52, "admin"},
      {-1, 0, KEY_CANCEL, 0, ""},
      {-1, 0, '7', 0, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "touch " << r.touchX << "," << r.touchY << " key " << r.key);
    g_ran.clear();
    mt::adminTitles.clear();
    ps::Shown s = r.touchX >= 0 ? ps::runTouched([] { return MainMenu(1); }, r.touchX, r.touchY)
                                : ps::runShown([] { return MainMenu(1); }, {r.key});
    EXPECT_EQ(s.result, r.result);
    EXPECT_EQ(Ran(), r.ran);
  }
}

TEST_F(MainMenuTest, TimeOutAfterTenQuietSeconds) {
  ASSERT_TRUE(st::touchReady());
  unsigned t0 = st::now();
  // A touch outside every area is discarded and does not restart the wait.
  EXPECT_EQ(ps::runTouched([] { return MainMenu(0); }, 319, 185).result, 254);
  unsigned quiet = st::now() - t0;
  EXPECT_GE(quiet, 10000u);
  EXPECT_EQ(Ran(), "");
  // Keys the menu does not know, each sent once it waits for one, for three
  // seconds: the ten seconds run from the last of them.
  std::atomic<bool> returned{false};
  unsigned last = 0;
  std::thread keys([&] {
    for (unsigned t1 = st::now(); st::now() - t1 < 3000;) {
      if (!probe::sendKeyWhenAsked('9', returned)) break;
      last = st::now();
    }
  });
  t0 = st::now();
  EXPECT_EQ(MainMenu(0), 254);
  unsigned end = st::now();
  returned = true;
  keys.join();
  EXPECT_GE(end - t0, 13000u);
  // The menu notes its time as it reads the key, a little before last.
  EXPECT_GE(end - last, 9900u);
}

// The device log since the exit test's mark, on standard error as the program ends.
size_t g_exitMark = 0;
void PrintLogAtExit() {
  for (const std::string &l : st::logSince(g_exitMark)) fprintf(stderr, "%s\n", l.c_str());
}

TEST_F(MainMenuTest, ExitWithThePasswordEndsTheProgram) {
  // The menu runs in a program of its own, started afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        mt::adminAnswer = 0;
        g_exitMark = st::logMark();
        atexit(PrintLogAtExit);
        static std::atomic<bool> never{false};
        std::thread([] { probe::sendKeyWhenAsked('4', never); }).detach();
        MainMenu(0);
        fprintf(stderr, "the menu returned\n");
      },
      ::testing::ExitedWithCode(0), "beep 4000 400.*beep 3000 400.*beep 2500 350.*comms deinit");
}

}  // namespace

// The actions of the menu, wrapped at link time.
extern "C" {
int __wrap__Z9SaleEntryi(int contactless) {
  g_ran += "sale";
  return contactless ? 0 : 22;
}
int __wrap__Z13DoTransactionv(void) { return 22; }
void __wrap__Z16WaitPendingTransv(void) {}
int __wrap__Z12MerchantMenuv(void) {
  g_ran += "merchant";
  return 22;
}
int __wrap__Z13ManageQRTransv(void) {
  g_ran += "qr";
  return 22;
}
}
