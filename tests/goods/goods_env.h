// The goods sales (bread, gas and fuel, fuel card, warehouse) run by keys on
// the headless display against tools/host: settings, a fresh record with a
// swiped card, and a driver that answers each screen once it has settled.
#pragma once
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostEntries.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "PurchasePending.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVUIDisplay.h"
#include "host_proc.h"
#include "steps_env.h"

namespace goods {

inline int Printed() {
  int n = 0;
  char name[64];
  for (;; ++n) {
    snprintf(name, sizeof name, "/printed/%04d.png", n + 1);
    if (access((st::root() + name).c_str(), F_OK) != 0) return n;
  }
}

inline std::string PrintedText(int from) {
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

// One screen of a run: answered by keys once something new waits for them;
// with answers > 0 only after the host has sent that many answers.
struct Step {
  int answers;
  std::vector<int> keys;
};

using Steps = std::vector<Step>;
inline Steps operator+(Steps a, const Steps &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Keys for the next screen, or for the one after the host's n-th answer.
inline Steps Keys(std::vector<int> keys, int answers = 0) { return {{answers, std::move(keys)}}; }
// Row k of a list menu: rows 1-4 by their digit on the first page, later ones
// by moving down to them and Enter.
inline Steps Pick(int k) {
  if (k <= 4) return Keys({'0' + k});
  std::vector<int> keys(k - 1, 0xF003);
  keys.push_back(13);
  return Keys(keys);
}

class Flow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string fonts = st::root() + "/home/user0/fonts/";
    for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"}) {
      const std::string to = fonts + f;
      if (access(to.c_str(), F_OK) != 0 && symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), to.c_str()) != 0)
        perror(f);
    }
    InitPrinterCanvas();
  }
  // A host with the script, the terminal's settings, empty journals and a record of type with a swiped card.
  void Start(const std::string &script, int type) {
    host_.reset(new HostProc(script));
    ASSERT_GT(host_->port(), 0);
    const char *keys[][2] = {
        {"TRANSACTION.STAN", "123"}, {"TRANSACTION.AUTO_RRN", "0"}, {"TRANSACTION.MEDIA", "IP"},
        {"TRANSACTION.PREDIAL", "N"}, {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
        {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"}, {"ACQS._1.HOST.TID", "12345678"},
        {"ACQS._1.HOST.MID", "123456789012345"}, {"ACQS._1.HOST.NII", "0123"},
        {"ACQS._1.HOST.TPDU", "6001230000"}, {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
        {"TERMINAL.FIRSTPRINT", "0"}, {"TERMINAL.SECONDPRINT", "0"}, {"TERMINAL.SECONDPRINTFAST", "0"},
        {"SALE_ALGORITHM.NO", "0"}, {"TRANSACTION.PINPAD", "0"}, {"TRANSACTION.PCPOS", "0"},
        {"MUlTIMERCHANT.STATUS", "0"}, {"RECEIPT.HEADER.LN1", "نانوایی آزمون"},
        {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
    };
    for (auto &k : keys) ps::put(k[0], k[1]);
    ps::put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host_->port()));
    Journal_Init();
    for (int id = 0; id < JOURNAL_COUNT; ++id)
      if (id != JOURNAL_NONE) Journal_Clear(id);
    m_bIs3000seri = 0;
    ps::newRecord(type, "6037991234567890", "");
    g_TranObj.AcqNo = 1;
    g_TranObj.CardEntryMethod = 1;
    snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 40, "%s", "6037991234567890=25121010000012345678");
    kbFlush();
    printed_ = Printed();
  }
  void TearDown() override {
    WaitPendingTrans();
    DisconnectHost(1);
    host_.reset();
  }
  // Runs fn here while another thread answers its screens in turn.
  int Drive(const std::function<int()> &fn, const std::vector<Step> &steps) {
    UIDispCls();
    UIDispFlip();
    st::Shot before = st::shot();
    std::atomic<bool> done{false};
    std::thread driver([&] {
      for (const Step &step : steps) {
        if (step.answers > 0) {
          if (!host_->WaitLines((size_t)step.answers, "sent")) return;
        }
        // Boxes that only stand for a while look for no key: the next screen that does is the step's.
        st::Shot now;
        if (!probe::awaitNewScreen(before, now, done)) return;
        before = now;
        // The step's keys each once the screen asks for the next.
        for (int key : step.keys)
          if (!probe::sendKeyWhenAsked(key, done)) return;
      }
    });
    const int r = fn();
    done = true;
    driver.join();
    return r;
  }
  static int JournalCount(int id) { return Journal_Count(id) > 0 ? Journal_Count(id) : 0; }
  std::unique_ptr<HostProc> host_;
  int printed_ = 0;
};

}  // namespace goods
