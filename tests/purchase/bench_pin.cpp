// Bench, not a test: from the Enter key that ends the amount to the PIN screen
// drawn, and from the host's answer to the receipt job written, each against
// one bare screen flip. Run by tools/bench.d/30-purchase.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "HomeScreen.h"
#include "HostEntries.h"
#include "IdleDispatch.h"
#include "Journal.h"
#include "OnlineEngine.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "host_proc.h"
#include "steps_env.h"

namespace {

double nowUs() {
  using namespace std::chrono;
  return (double)duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void settings() {
  const char *lines[][2] = {
      {"TERMINAL.NEEDTMS", "1"},
      {"SALE_ALGORITHM.NO", "0"},
      {"SALE_TYPE.STATUS", "0"},
      {"TRANSACTION.TIP", "0"},
      {"TRANSACTION.PINPAD", "0"},
      {"MUlTIMERCHANT.STATUS", "0"},
      {"MARKET.STATUS", "0"},
      {"TASHIM.STATUS", "0"},
      {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"},
      {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
  };
  for (auto &l : lines) ps::put(l[0], l[1]);
}

// The median of a bare screen flip, the reference of both measurements.
double bareFlip() {
  std::vector<double> flips;
  for (int i = 0; i < 200; i++) {
    UIDispCls();
    double t0 = nowUs();
    UIDispFlip();
    flips.push_back(nowUs() - t0);
  }
  return median(flips);
}

void card() {
  ps::newRecord(TRANS_SALE, "6037991234567890", "");
  g_TranObj.CardEntryMethod = 1;
}

}  // namespace

TEST(Bench, AmountEnterToPinScreen) {
  settings();
  const double flip = bareFlip();
  // The PIN screen as it looks, to know it when it is drawn.
  card();
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F4), 13, "%s", "000000001500");
  ps::Shown pin = ps::runShown([] { return GetOnlinePin(); }, {27});
  ASSERT_TRUE(pin.settled);

  std::vector<double> runs;
  for (int i = 0; i < 15; i++) {
    card();
    kbFlush();
    std::atomic<double> t0{0}, t1{0};
    UIDispCls();
    UIDispFlip();
    const st::Shot before = st::shot();
    std::thread driver([&] {
      // Wait for the amount screen, type the digits, then time Enter to the PIN screen.
      for (unsigned start = st::now(); st::now() - start < 20000; usleep(20000))
        if (!ps::sameScreen(st::shot(), before)) break;
      usleep(200000);
      st::sendKeys({'1', '5', '0', '0'});
      usleep(200000);
      // The clock starts once the key is in the library's event buffer.
      probe::sendKey(13, DWET_KEYDOWN, 0);
      t0 = nowUs();
      probe::sendKey(13, DWET_KEYUP, 0);
      for (unsigned start = st::now(); st::now() - start < 20000;)
        if (ps::sameScreen(st::shot(), pin.shot)) {
          t1 = nowUs();
          break;
        }
      st::sendKey(27);
    });
    SaleTrans(0);
    driver.join();
    if (t1 > t0) runs.push_back(t1 - t0);
  }
  ASSERT_FALSE(runs.empty());
  const double enter = median(runs);
  printf("purchase: amount Enter to PIN screen drawn %.2f ms; bare screen flip %.3f ms; ratio %.0f (no goal)\n",
         enter / 1000, flip / 1000, enter / flip);
}

// A key at the home screen's idle wait, from the key in the library's event
// buffer to the next screen drawn: the device information screen of Cancel.
TEST(Bench, HomeKeyToNextScreen) {
  settings();
  const int presses = 50;
  std::vector<double> runs;
  for (int i = 0; i < presses; i++) {
    DispIdleScreen();
    const st::Shot home = st::shot();
    std::atomic<bool> stop{false};
    std::atomic<double> t0{0}, t1{0};
    std::thread driver([&] {
      if (!probe::awaitKeyWait()) return;
      probe::sendKey(KEY_CANCEL, DWET_KEYDOWN, 0);
      t0 = nowUs();
      probe::sendKey(KEY_CANCEL, DWET_KEYUP, 0);
      for (unsigned start = st::now(); st::now() - start < 20000;)
        if (!ps::sameScreen(st::shot(), home)) {
          t1 = nowUs();
          break;
        }
      probe::sendKeyWhenAsked(KEY_CANCEL, stop);
    });
    IdleKeyDispatch();
    stop = true;
    driver.join();
    if (t1 > t0) runs.push_back(t1 - t0);
  }
  ASSERT_EQ((int)runs.size(), presses);
  std::sort(runs.begin(), runs.end());
  const double p99 = runs[(runs.size() * 99 + 99) / 100 - 1], p50 = runs[runs.size() / 2];
  int slow = 0;
  for (double r : runs) slow += r >= 20000;
  printf(
      "home key: key at the home screen to the next screen drawn p99 %.2f ms (goal < 20 ms: %s), median %.2f ms, "
      "%d of %d presses >= 20 ms\n",
      p99 / 1000, p99 < 20000 ? "within" : "OVER", p50 / 1000, slow, presses);
}

namespace {

bool jobWritten(int n) {
  char name[32];
  snprintf(name, sizeof name, "/printed/%04d.png", n);
  return access((st::root() + name).c_str(), F_OK) == 0;
}

}  // namespace

// From the host's answer written on the socket to the receipt's print job on
// disk (the engine's unpacking and journal writes included), printing first.
TEST(Bench, HostAnswerToReceiptJob) {
  HostProc host("");
  ASSERT_GT(host.port(), 0);
  ps::purchaseSettings(host.port());
  settings();
  ps::put("TERMINAL.FIRSTPRINT", "1");
  ps::startPrinting();
  const double flip = bareFlip();
  std::vector<double> runs;
  for (int i = 0; i < 10; i++) {
    for (int id : {0, 2, 3, 4}) Journal_Clear(id);
    ps::swipedCard();
    const int job = ps::jobCount() + 1;
    std::atomic<bool> done{false};
    std::atomic<double> written{0};
    std::thread watcher([&] {
      while (!done && !jobWritten(job)) usleep(100);
      if (jobWritten(job)) written = nowUs();
    });
    ps::runScreens([] { return SaleTrans(0); }, {{'1', '5', '0', '0', '0', '0', 13, '1', '2', '3', '4', 13}});
    done = true;
    watcher.join();
    WaitPendingTrans();
    DisconnectHostWithMsg(1);
    auto sent = host.Lines("sent", {"mti=0210"});
    if (sent.empty() || written == 0) continue;
    const std::string &line = sent.back();
    const size_t at = line.find(" at=");
    if (at == std::string::npos) continue;
    runs.push_back(written - atof(line.c_str() + at + 4) * 1e6);
  }
  ASSERT_FALSE(runs.empty());
  const double answer = median(runs);
  printf("purchase: host answer to receipt job written %.2f ms; bare screen flip %.3f ms; ratio %.0f (no goal)\n",
         answer / 1000, flip / 1000, answer / flip);
}
