/*
 * Runs one terminal flow in the test's own thread while a second thread plays the customer. Start
 * brings up a host process, writes the settings that point the terminal at its port, empties the
 * journals and sets up a record with card data; it has to run before Drive. Drive then answers the
 * screens one after another and leaves the answered ones in shots_. Printed pages are files that
 * add up under the test root, so Start notes their count in printed_ and a test judges only what
 * came after it.
 */
#include "bills_env.h"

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
#include "magcard.h"
#include "magstripe.h"
#include "varn.h"

namespace bills {

// Typed("12") gives 49, 50, 13.
std::vector<int> Typed(const std::string &digits, bool enter) {
  std::vector<int> keys(digits.begin(), digits.end());
  if (enter) keys.push_back(13);
  return keys;
}

void Flow::SetUpTestSuite() {
  // The receipt fonts beside the screen's, and the canvas as start-up makes it.
  const std::string fonts = st::root() + "/home/user0/fonts/";
  for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"})
    if (symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), (fonts + f).c_str()) != 0) perror(f);
  InitPrinterCanvas();
  simMagCreate("/dev/magcard0");
  magOpen();
}

void Flow::Start(const std::string &script, int type) {
  host_.reset(new HostProc(script));
  ASSERT_GT(host_->port(), 0);
  const char *keys[][2] = {
      {"TRANSACTION.STAN", "123"}, {"TRANSACTION.AUTO_RRN", "0"}, {"TRANSACTION.MEDIA", "IP"},
      {"TRANSACTION.PREDIAL", "N"}, {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
      {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"}, {"ACQS._1.HOST.TID", "12345678"},
      {"ACQS._1.HOST.MID", "123456789012345"}, {"ACQS._1.HOST.NII", "0123"},
      {"ACQS._1.HOST.TPDU", "6001230000"}, {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
      {"TERMINAL.FIRSTPRINT", "0"}, {"SALE_ALGORITHM.NO", "0"}, {"TRANSACTION.PINPAD", "0"},
      {"TRANSACTION.PCPOS", "0"}, {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
      {"TERMINAL.SECONDPRINT", "0"}, {"TERMINAL.SECONDPRINTBILL", "0"},
      {"TRANSACTION.CONFIRMATIONMSG.BILLPAY", "NONE"}, {"TRANSACTION.CONFIRMATIONMSG.VOUCHER", "NONE"},
      {"SALE_ALGORITHM.DATA1", "60379912"}, {"RECEIPT.HEADER.LN1", "فروشگاه نمونه"},
      {"TERMINAL.NEEDTMS", "1"}, {"TRANSACTION.PCPOSPLOVEN", "0"}, {"CARDBINS.COUNT", "1"},
      {"CARDBINS.RANGE_1.LOW", "603799"}, {"CARDBINS.RANGE_1.HIGH", "603799"}, {"ACQS.COUNT", "1"},
      {"ACQS._1.ISSUERS.COUNT", "1"}, {"ACQS._1.ISSUERS._1.ID", "MELLI"},
      {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1"}, {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
  };
  for (auto &k : keys) ps::put(k[0], k[1]);
  // The port is known only once the host process runs, so it is written here and not in the table.
  ps::put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host_->port()));
  Journal_Init();
  for (int id = 0; id < JOURNAL_COUNT; ++id)
    if (id != JOURNAL_NONE) Journal_Clear(id);
  m_bIs3000seri = 0;
  ps::newRecord(type, "6037991234567890", "");
  g_TranObj.AcqNo = 1;
  g_TranObj.CardEntryMethod = 1;
  // 16 card digits, the separator and 20 more digits make 37 characters, which fit the 40 bytes
  // with their terminator.
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 40, "%s", "6037991234567890=25121010000012345678");
  magReset();
  kbFlush();
  shots_.clear();
  printed_ = Printed();
}

// The framework calls this after each test, so a test that also calls it directly runs it twice;
// the second time host_ is already empty and its reset does nothing. The host goes last, after the
// pending work and the connection.
void Flow::TearDown() {
  WaitPendingTrans();
  DisconnectHost(1);
  host_.reset();
}

int Flow::Drive(int (*fn)(), const std::vector<Answer> &answers) {
  UIDispCls();
  UIDispFlip();
  std::atomic<bool> done{false};
  std::vector<st::Shot> shots;
  // Taken before fn starts, so even its first screen counts as a change from the cleared display.
  st::Shot before = st::shot();
  std::thread watcher([&] {
    for (const Answer &a : answers) {
      if (a.swipe) {
        // The reader keeps the record until the card wait reads it.
        SimMagTrack t[3] = {{nullptr, 0}, {a.swipe, 0}, {nullptr, 0}};
        simMagFeed("/dev/magcard0", t);
        // A swipe adds nothing to shots_, so indexes there count only the screens answered with
        // keys.
        continue;
      }
      if (a.afterSent > 0) {
        if (!host_->WaitLines(a.afterSent, "sent")) return;
        // The exchange's box may stand a while on a loaded machine: the next
        // screen is the one that differs from it, or this one after 5 s.
        before = st::shot();
      }
      st::Shot last = before;
      bool settled = false;
      for (unsigned start = st::now(); !done && st::now() - start < 30000;) {
        usleep(60 * 1000);
        st::Shot s = st::shot();
        const bool moved = !ps::sameScreen(s, before) || (a.afterSent > 0 && st::now() - start > 5000);
        // A screen counts as settled when two shots 60 ms apart agree, which keeps a half-drawn
        // one from being answered.
        if (moved && ps::sameScreen(s, last)) {
          settled = true;
          break;
        }
        last = s;
      }
      // When fn has returned or nothing settled within 30 s, the remaining answers are dropped.
      if (done || !settled) return;
      before = last;
      shots.push_back(last);
      probe::awaitKeyWait(5000);
      st::sendKeys(a.keys);
    }
  });
  const int r = fn();
  done = true;
  // The join comes before shots is copied, because the watcher still writes to it until then.
  watcher.join();
  shots_ = shots;
  return r;
}

int Flow::Printed() const {
  int n = 0;
  char name[64];
  for (;; ++n) {
    snprintf(name, sizeof name, "/printed/%04d.png", n + 1);
    // Counting stops at the first missing number: with 0001 and 0002 present and 0003 absent the
    // result is 2.
    if (access((st::root() + name).c_str(), F_OK) != 0) return n;
  }
}

std::string Flow::PrintedText(int from) const {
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

int Flow::Journalled() const { return Journal_Count(JOURNAL_TRAN) > 0 ? Journal_Count(JOURNAL_TRAN) : 0; }

st::Shot Drawn(int (*fn)()) { return ps::runShown(fn, {27}).shot; }

}  // namespace bills
