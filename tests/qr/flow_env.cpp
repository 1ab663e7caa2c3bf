#include "flow_env.h"

#include <stdio.h>
#include <stdlib.h>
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
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace qf {

namespace {

std::string Slurp(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string JobName(int n, const char *ext) {
  char name[64];
  snprintf(name, sizeof name, "/printed/%04d.%s", n, ext);
  return st::root() + name;
}

constexpr unsigned kStepDeadlineMs = 90000;

}  // namespace

std::string Hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Decoded(const std::string &png) {
  std::string out;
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

void FlowTest::SetUpTestSuite() {
  // The receipt fonts beside the screen's, and the canvas as start-up makes it.
  const std::string fonts = st::root() + "/home/user0/fonts/";
  for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"})
    if (access((fonts + f).c_str(), F_OK) != 0 &&
        symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), (fonts + f).c_str()) != 0)
      perror(f);
  InitPrinterCanvas();
}

void FlowTest::Start(const std::string &script, int type,
                     const std::vector<std::pair<std::string, std::string>> &extra) {
  host_.reset(new HostProc(script));
  ASSERT_GT(host_->port(), 0);
  const char *keys[][2] = {
      {"TERMINAL.NEEDTMS", "1"}, {"TRANSACTION.STAN", "123"}, {"TRANSACTION.AUTO_RRN", "0"},
      {"TRANSACTION.MEDIA", "IP"}, {"TRANSACTION.PREDIAL", "N"}, {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
      {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"}, {"ACQS._1.HOST.TID", "12345678"},
      {"ACQS._1.HOST.MID", "123456789012345"}, {"ACQS._1.HOST.NII", "0123"},
      {"ACQS._1.HOST.TPDU", "6001230000"}, {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
      {"TERMINAL.FIRSTPRINT", "0"}, {"TERMINAL.SECONDPRINT", "0"}, {"SALE_ALGORITHM.NO", "0"},
      {"TRANSACTION.PINPAD", "0"}, {"TRANSACTION.PCPOS", "0"}, {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
      {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"}, {"RECEIPT.HEADER.LN1", "فروشگاه آزمون"},
      {"QRTRANSACTION.LINKPREFIX", "velmor://pay.velmor.ir/qr"}, {"QRTRANSACTION.QUESTIONTIMEOUT", "60"},
  };
  for (auto &k : keys) ps::put(k[0], k[1]);
  for (auto &k : extra) ps::put(k.first.c_str(), k.second);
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

void FlowTest::TearDown() {
  WaitPendingTrans();
  DisconnectHost(1);
  host_.reset();
}

int FlowTest::Drive(const std::function<int()> &fn, const std::vector<Step> &steps) {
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
      if (done) break;
      if (!ready) {
        std::string record;
        for (auto &l : host_->Record()) record += "\n  " + l;
        failures.push_back("step " + std::to_string(i + 1) + " never shown; the host's record:" + record);
        break;
      }
      answered = s;
      st::sendKeys(step.keys);
    }
  });
  const int r = fn();
  done = true;
  watcher.join();
  for (auto &f : failures) ADD_FAILURE() << f;
  return r;
}

int FlowTest::Printed() const {
  int n = 0;
  while (access(JobName(n + 1, "png").c_str(), F_OK) == 0) ++n;
  return n;
}

std::string FlowTest::PrintedText(int from) const {
  std::string all;
  for (int n = from + 1, last = Printed(); n <= last; ++n) all += Slurp(JobName(n, "txt"));
  return all;
}

std::string FlowTest::PrintedPng(int n) const { return JobName(n, "png"); }

std::string FlowTest::JobText(int n) const { return Slurp(JobName(n, "txt")); }

int FlowTest::JournalRecords(int id) const {
  const int n = Journal_Count(id);
  return n > 0 ? n : 0;
}

}  // namespace qf
