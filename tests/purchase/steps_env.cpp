/*
 * Puts settings, a transaction record and printing into a known state for tests, then runs
 * blocking screens while a second thread plays the user. The settings store, g_TranObj and the
 * display are shared by the whole process, so what one helper writes stays for the next. A screen
 * run hands its function to the calling thread and its answers to the watcher, which pairs them
 * with new screens in order. Receipts are read back from numbered files under the test root.
 */
#include "steps_env.h"

#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "PrintCanvas.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "magstripe.h"

namespace ps {

void put(const char *key, const std::string &value) {
  // A failed ASSERT returns from this function only; the caller goes on with its next setting.
  ASSERT_EQ(PutCfgData(key, value.c_str(), (int)value.size()), 0) << key;
}

void newRecord(int type, const char *pan, const char *amount12) {
  ClearTranObjs();
  ResetTran();
  g_TranObj.TransType = type;
  // The sizes include the closing NUL: 19 digits of PAN here and 12 of amount below.
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F2), 20, "%s", pan);
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F4), 13, "%s", amount12);
}

void purchaseSettings(int port) {
  const char *keys[][2] = {
      {"TERMINAL.NEEDTMS", "1"},
      {"TERMINAL.FIRSTPRINT", "0"},
      {"TERMINAL.LIMITPRINT", "0"},
      {"TERMINAL.SECONDPRINT", "0"},
      {"SALE_ALGORITHM.NO", "0"},
      {"SALE_TYPE.STATUS", "0"},
      {"TRANSACTION.TIP", "0"},
      {"TRANSACTION.PINPAD", "0"},
      {"TRANSACTION.PCPOS", "0"},
      {"MUlTIMERCHANT.STATUS", "0"},
      {"MARKET.STATUS", "0"},
      {"TASHIM.STATUS", "0"},
      {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"},
      {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
      {"TRANSACTION.MEDIA", "IP"},
      {"TRANSACTION.PREDIAL", "N"},
      {"TRANSACTION.STAN", "200"},
      {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
      {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"},
      {"ACQS._1.HOST.TID", "12345678"},
      {"ACQS._1.HOST.MID", "123456789012345"},
      {"ACQS._1.HOST.NII", "0123"},
      {"ACQS._1.HOST.TPDU", "6001230000"},
      {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
      {"RECEIPT.HEADER.LN1", "فروشگاه نمونه"},
      {"TERMINAL.NAME", "فروشگاه نمونه"},
  };
  for (auto &kv : keys) put(kv[0], kv[1]);
  put("ACQS._1.HOST.ETH._1.PORT", std::to_string(port));
}

void oneCardRange() {
  const char *keys[][2] = {
      {"CARDBINS.COUNT", "1"},
      {"CARDBINS.RANGE_1.LOW", "603799"},
      {"CARDBINS.RANGE_1.HIGH", "603799"},
      {"ACQS.COUNT", "1"},
      {"ACQS._1.ISSUERS.COUNT", "1"},
      {"ACQS._1.ISSUERS._1.ID", "MELLI"},
      {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1"},
      {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
  };
  for (auto &kv : keys) put(kv[0], kv[1]);
}

void swipedCard() {
  newRecord(TRANS_SALE, "6037991234567890", "");
  // The digits before '=' repeat the PAN stored above, so both slots describe one card.
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 40, "%s", "6037991234567890=25121010000012345678");
  g_TranObj.CardEntryMethod = 1;
  g_TranObj.AcqNo = 1;
  kbFlush();
}

void startPrinting() {
  static bool started = false;
  if (started) return;
  // Set before the links are made, because symlink fails on a name that already exists and a
  // second pass would stop there.
  started = true;
  const std::string fonts = st::root() + "/home/user0/fonts/";
  for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"})
    ASSERT_EQ(symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), (fonts + f).c_str()), 0) << f;
  InitPrinterCanvas();
}

static std::string jobPath(int n) {
  char name[32];
  snprintf(name, sizeof name, "/printed/%04d.txt", n);
  return st::root() + name;
}

// Counts upward from 0001.txt and stops at the first number without a file, so it relies on jobs
// being numbered without gaps.
int jobCount() {
  int n = 0;
  while (access(jobPath(n + 1).c_str(), F_OK) == 0) ++n;
  return n;
}

std::string jobText(int n) {
  std::ifstream f(jobPath(n));
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

Shown runScreens(const std::function<int()> &fn, const std::vector<std::vector<int>> &answers) {
  Shown out;
  // Starting from a cleared display lets a screen identical to the previous run's still count as
  // new.
  UIDispCls();
  UIDispFlip();
  st::Shot before = st::shot();
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    for (const std::vector<int> &keys : answers) {
      st::Shot s;
      if (!probe::awaitNewScreen(before, s, done, 30000)) return;
      before = s;
      if (!out.settled) out.shot = s;
      out.settled = true;
      // A lone negative value is a touch packed as -(x << 12 | y), so y must stay below 4096. For
      // x 230 and y 170 the value is -942250; negated, its upper part gives 230 and its low 12
      // bits 170.
      if (keys.size() == 1 && keys[0] < 0) {
        st::touch(-keys[0] >> 12, -keys[0] & 0xFFF);
      } else {
        st::sendKeys(keys);
      }
    }
  });
  out.result = fn();
  // Releases a watcher still waiting for a screen that fn never showed. The join must come before
  // the return, since the watcher writes to out by reference.
  done = true;
  watcher.join();
  return out;
}

Shown runShown(const std::function<int()> &fn, const std::vector<int> &keys) { return runScreens(fn, {keys}); }

Shown runTouched(const std::function<int()> &fn, int x, int y) { return runScreens(fn, {{-(x << 12 | y)}}); }

std::string stdoutOf(const std::function<void()> &fn) {
  // GoogleTest allows one stdout capture at a time, so fn must not start its own.
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

void cardAndPin(size_t mark, const st::Shot &before, const std::atomic<bool> &stop) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool beeped = false;
  while (!beeped && !stop && std::chrono::steady_clock::now() < end) {
    // Each pass rereads the log from mark, so a beep logged between two polls is still found.
    for (auto &l : st::logSince(mark)) beeped = beeped || l.find("beep 2580 500") != std::string::npos;
    if (!beeped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(beeped);
  st::Shot swipeBox, pinScreen;
  ASSERT_TRUE(probe::awaitNewScreen(before, swipeBox, stop));
  SimMagTrack tracks[3] = {{nullptr, 0}, {"6037991234567890=25121010000012345678", 0}, {nullptr, 0}};
  ASSERT_EQ(simMagFeed("/dev/magcard0", tracks), 0);
  ASSERT_TRUE(probe::awaitNewScreen(swipeBox, pinScreen, stop));
  // 13 is Enter, which ends the PIN; each key waits until one is asked for.
  for (int k : {int('1'), int('2'), int('3'), int('4'), 13}) ASSERT_TRUE(probe::sendKeyWhenAsked(k, stop));
}

}  // namespace ps
