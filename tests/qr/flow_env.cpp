/*
 * Start launches the scripted host, hands its port to the settings, clears the journals and notes
 * the print job count, so it has to run before Drive. Drive runs the flow on the calling thread
 * while a watcher thread reads the shared display, has zbarimg decode its QR codes from a PNG, and
 * types each step's keys. An atomic flag stops the watcher once the flow returns. TearDown
 * disconnects before the host object is destroyed.
 */
#include "flow_env.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "HostEntries.h"
#include "Journal.h"
#include "PurchasePending.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace qf {

namespace {

// Counted afresh for each step, covering both the wait for the host and the wait for the screen.
constexpr unsigned kStepDeadlineMs = 90000;

}  // namespace

std::string Hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 0x80 up cannot give a negative index; '1' (0x31) becomes "31".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Decoded(const std::string &png) {
  std::string out;
  // --raw leaves off the symbology prefix, so the text begins with the payload, which the prefix
  // comparison in Drive relies on.
  FILE *p = popen(("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + png + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string DecodedScreen(const st::Shot &s) {
  const std::string path = st::root() + "/screen-qr.png";
  if (!probe::writePng(path, s.width, s.height, s.px.data())) return "";
  return Decoded(path);
}

void FlowTest::SetUpTestSuite() { ps::startPrinting(); }

void FlowTest::Start(const std::string &script, int type,
                     const std::vector<std::pair<std::string, std::string>> &extra) {
  host_.reset(new HostProc(script));
  ASSERT_GT(host_->port(), 0);
  ps::purchaseSettings(host_->port());
  const char *keys[][2] = {
      {"TRANSACTION.STAN", "123"},
      {"TRANSACTION.AUTO_RRN", "0"},
      {"QRTRANSACTION.LINKPREFIX", "velmor://pay.velmor.ir/qr"},
      {"QRTRANSACTION.QUESTIONTIMEOUT", "60"},
  };
  for (auto &k : keys) ps::put(k[0], k[1]);
  // Written last so that a test can replace a default, as the timeout "1" replaces "60".
  for (auto &k : extra) ps::put(k.first.c_str(), k.second);
  Journal_Init();
  for (int id = 0; id < JOURNAL_COUNT; ++id)
    if (id != JOURNAL_NONE) Journal_Clear(id);
  m_bIs3000seri = 0;
  ps::swipedCard();
  g_TranObj.TransType = type;
  printed_ = Printed();
}

void FlowTest::TearDown() {
  // Tests also call this after each row, so it must bear a second run with host_ already null.
  WaitPendingTrans();
  DisconnectHost(1);
  host_.reset();
}

int FlowTest::Drive(const std::function<int()> &fn, const std::vector<Step> &steps) {
  // A blank display is the baseline, so nothing left from an earlier run passes for a new screen.
  UIDispCls();
  UIDispFlip();
  std::atomic<bool> done{false};
  std::vector<std::string> failures;
  const st::Shot cleared = st::shot();
  std::thread watcher([&] {
    st::Shot answered = cleared;
    for (size_t i = 0; i < steps.size() && !done; ++i) {
      const Step &step = steps[i];
      const unsigned start = st::now();
      auto left = [&] { return (int)kStepDeadlineMs - (int)(st::now() - start); };
      if (step.sent)
        while (!done && left() > 0 && host_->Lines("sent").size() < step.sent) usleep(20 * 1000);
      // The next screen that looks for keys; a box that does so on the way
      // to the QR code named is passed over.
      st::Shot seen = answered, s;
      bool ready = false;
      while (!done && left() > 0 && probe::awaitNewScreen(seen, s, done, left())) {
        seen = s;
        if (step.qr.empty() || DecodedScreen(s).compare(0, step.qr.size(), step.qr) == 0) {
          ready = true;
          break;
        }
      }
      // A flow that returns early is no failure here; its unanswered steps are dropped and the
      // caller judges the result.
      if (done) break;
      if (!ready) {
        std::string record;
        for (auto &l : host_->Record()) record += "\n  " + l;
        failures.push_back("step " + std::to_string(i + 1) + " never shown; the host's record:" + record);
        break;
      }
      answered = s;
      if (step.touchX < 0) {
        st::sendKeys(step.keys);
        continue;
      }
      for (int k : step.keys) probe::pressKey(k);
      if (!step.keys.empty() && !probe::sameScreen(st::shot(), s))
        failures.push_back("step " + std::to_string(i + 1) + ": the keys before the touch answered the screen");
      st::touch(step.touchX, step.touchY);
    }
  });
  const int r = fn();
  // Set before the join, or a watcher still waiting for a screen would hold it until the step's
  // deadline.
  done = true;
  watcher.join();
  for (auto &f : failures) ADD_FAILURE() << f;
  return r;
}

int FlowTest::Printed() const { return ps::jobCount(); }

std::string FlowTest::PrintedText(int from) const {
  std::string all;
  // Jobs count from 1, so from = 3 starts with job 4.
  for (int n = from + 1, last = Printed(); n <= last; ++n) all += ps::jobText(n);
  return all;
}

std::string FlowTest::PrintedPng(int n) const {
  char name[32];
  snprintf(name, sizeof name, "/printed/%04d.png", n);
  return st::root() + name;
}

std::string FlowTest::JobText(int n) const { return ps::jobText(n); }

int FlowTest::JournalRecords(int id) const {
  const int n = Journal_Count(id);
  return n > 0 ? n : 0;
}

}  // namespace qf
