/*
 * Supplies the scripted operator for the flow tests: small builders make lists of steps, and the
 * fixture plays them against a flow while a host process answers it. A test calls Start for fresh
 * settings, journals and host, then Drive, which runs the flow on the calling thread and the keys
 * and swipes on a second one. The results are read back from the host's lines, the journals and
 * the numbered files under /printed. Print files are counted from a baseline taken in Start, so
 * earlier runs do not disturb the figures.
 */
#include "flow_env.h"

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "HostEntries.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "PurchasePending.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVUIDisplay.h"
#include "layer_probe.h"
#include "magcard.h"
#include "magstripe.h"
#include "varn.h"

namespace flows {

// The left list is taken by value, so shared constants such as a PIN step can be joined repeatedly
// without changing.
Steps operator+(Steps a, const Steps &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<int> Typed(const std::string &digits, bool enter) {
  std::vector<int> keys(digits.begin(), digits.end());
  if (enter) keys.push_back(13);
  return keys;
}

Steps Keys(std::vector<int> keys, size_t afterSent) { return {{std::move(keys), afterSent, nullptr}}; }

// Row 3 is the single key '3'; row 7 is six moves down and Enter, which counts on the menu opening
// at row 1.
Steps Pick(int k) {
  if (k <= 4) return Keys({'0' + k});
  std::vector<int> keys(k - 1, 0xF003);
  keys.push_back(13);
  return Keys(keys);
}

Steps Swipe(const char *track2) { return {{{}, 0, track2}}; }

// Counts up from 0001 and stops at the first missing number, so the job files must be numbered
// without gaps.
int Printed() {
  int n = 0;
  char name[64];
  for (;; ++n) {
    snprintf(name, sizeof name, "/printed/%04d.png", n + 1);
    if (access((st::root() + name).c_str(), F_OK) != 0) return n;
  }
}

// With from = 2 reading starts at 0003. A job without a text file adds nothing.
std::string PrintedText(int from) {
  std::string all;
  char name[64];
  for (int n = from + 1; n <= Printed(); ++n) {
    snprintf(name, sizeof name, "/printed/%04d.txt", n);
    std::ifstream f(st::root() + name);
    std::stringstream s;
    s << f.rdbuf();
    all += s.str();
  }
  return all;
}

void Flow::SetUpTestSuite() {
  // The receipt fonts beside the screen's, and the canvas as start-up makes it.
  const std::string fonts = st::root() + "/home/user0/fonts/";
  for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"}) {
    const std::string to = fonts + f;
    if (access(to.c_str(), F_OK) != 0 && symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), to.c_str()) != 0)
      perror(f);
  }
  InitPrinterCanvas();
  simMagCreate("/dev/magcard0");
  magOpen();
}

void Flow::Start(const std::string &script, int type) {
  // The host comes first because its port goes into the settings below.
  host_.reset(new HostProc(script));
  ASSERT_GT(host_->port(), 0);
  const char *keys[][2] = {
      {"TRANSACTION.STAN", "123"},
      {"TRANSACTION.AUTO_RRN", "0"},
      {"TRANSACTION.MEDIA", "IP"},
      {"TRANSACTION.PREDIAL", "N"},
      {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
      {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"},
      {"ACQS._1.HOST.TID", "12345678"},
      {"ACQS._1.HOST.MID", "123456789012345"},
      {"ACQS._1.HOST.NII", "0123"},
      {"ACQS._1.HOST.TPDU", "6001230000"},
      {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
      {"TERMINAL.FIRSTPRINT", "0"},
      {"TERMINAL.SECONDPRINT", "0"},
      {"TERMINAL.SECONDPRINTFAST", "0"},
      {"TERMINAL.SECONDPRINTBILL", "0"},
      {"SALE_ALGORITHM.NO", "0"},
      {"TRANSACTION.PINPAD", "0"},
      {"TRANSACTION.PCPOS", "0"},
      {"MUlTIMERCHANT.STATUS", "0"},
      {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
      {"TRANSACTION.CONFIRMATIONMSG.BILLPAY", "NONE"},
      {"TRANSACTION.CONFIRMATIONMSG.VOUCHER", "NONE"},
      {"SALE_ALGORITHM.DATA1", "60379912"},
      {"RECEIPT.HEADER.LN1", "فروشگاه نمونه"},
      {"TERMINAL.NEEDTMS", "1"},
      {"TRANSACTION.PCPOSPLOVEN", "0"},
      {"CARDBINS.COUNT", "1"},
      {"CARDBINS.RANGE_1.LOW", "603799"},
      {"CARDBINS.RANGE_1.HIGH", "603799"},
      {"ACQS.COUNT", "1"},
      {"ACQS._1.ISSUERS.COUNT", "1"},
      {"ACQS._1.ISSUERS._1.ID", "MELLI"},
      {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1"},
      {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
  };
  for (auto &k : keys) ps::put(k[0], k[1]);
  ps::put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host_->port()));
  Journal_Init();
  // Counts must start from zero in each row of a table test.
  for (int id = 0; id < JOURNAL_COUNT; ++id)
    if (id != JOURNAL_NONE) Journal_Clear(id);
  m_bIs3000seri = 0;
  ps::newRecord(type, "6037991234567890", "");
  g_TranObj.AcqNo = 1;
  g_TranObj.CardEntryMethod = 1;
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 40, "%s", "6037991234567890=25121010000012345678");
  magReset();
  kbFlush();
  shots_.clear();
  printed_ = Printed();
}

void Flow::TearDown() {
  // Background work may still need the host, so it finishes before the host is dropped. Tests also
  // call this after each row, so a second call must do no harm.
  WaitPendingTrans();
  DisconnectHost(1);
  host_.reset();
}

int Flow::Drive(const std::function<int()> &fn, const Steps &steps) {
  UIDispCls();
  UIDispFlip();
  std::atomic<bool> done{false};
  std::vector<st::Shot> shots;
  // The cleared screen, taken before fn can draw over it.
  st::Shot before = st::shot();
  std::thread driver([&] {
    for (const Step &step : steps) {
      // A swipe adds no shot, so shots_ can be shorter than the list of steps.
      if (step.swipe) {
        // The reader keeps the record until the card wait reads it.
        SimMagTrack t[3] = {{nullptr, 0}, {step.swipe, 0}, {nullptr, 0}};
        simMagFeed("/dev/magcard0", t);
        continue;
      }
      // The count runs from the host's start: 2 means its second answer in this run, not two more.
      // A failed wait ends the driver and leaves the later steps unplayed.
      if (step.afterSent > 0 && !host_->WaitLines(step.afterSent, "sent")) return;
      // Boxes that only stand for a while look for no key: the next screen that does is the step's.
      st::Shot now;
      if (!probe::awaitNewScreen(before, now, done)) return;
      before = now;
      shots.push_back(now);
      for (int key : step.keys)
        if (!probe::sendKeyWhenAsked(key, done)) return;
    }
  });
  const int r = fn();
  // Releases a driver still waiting for a screen or key the flow never reached; otherwise join
  // could hang. Only after join may shots be read here.
  done = true;
  driver.join();
  shots_ = shots;
  return r;
}

// A negative count is reported as 0.
int Flow::JournalCount(int id) { return Journal_Count(id) > 0 ? Journal_Count(id) : 0; }

int Flow::Journalled() const { return JournalCount(JOURNAL_TRAN); }

st::Shot Drawn(int (*fn)()) { return ps::runShown(fn, {27}).shot; }

}  // namespace flows
