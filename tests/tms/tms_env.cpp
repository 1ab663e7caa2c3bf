/*
 * Prepares the terminal and the host that the terminal-management tests talk to, and reads back
 * what a run left behind. StartHost makes a folder for the answer files, starts the host on a
 * script that points into it, fills in the port and ends with FreshTerminal, which rebuilds store
 * and journals around that port. ParamMsg and FreshTerminal use the same identity constants, so a
 * default message agrees with the terminal. TearDown drops the link, the host and then the folder.
 */
#include "tms_env.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "HostEntries.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "text_files.h"

namespace {

// Empty means no folder to remove. StartHost sets it and TearDown clears it.
std::string g_files;

}  // namespace

namespace tms {

// The extern declaration in the header gives these const arrays external linkage; without it they
// would be private to this file.
const char kTid[] = "12345678", kMid[] = "123456789012345", kVersion[] = "2.1";

std::map<std::string, std::string> StoreOnDisk(const std::string &path) {
  std::map<std::string, std::string> out;
  const std::string xml = textfiles::ReadFile(path);
  // Matches only when value directly follows name and both are in double quotes.
  static const std::regex key("<key name=\"([^\"]*)\" value=\"([^\"]*)\"");
  auto unescape = [](std::string s) {
    // &amp; comes last: "&amp;lt;" must end as "&lt;", and an earlier turn would make it "<".
    const std::pair<const char *, const char *> esc[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (auto &e : esc)
      for (size_t p; (p = s.find(e.first)) != std::string::npos;) s.replace(p, strlen(e.first), e.second);
    return s;
  };
  for (std::sregex_iterator it(xml.begin(), xml.end(), key), end; it != end; ++it)
    out[unescape((*it)[1])] = unescape((*it)[2]);
  return out;
}

std::string Key(const std::string &key) {
  char buf[2048];
  return GetCfgData(key.c_str(), buf, sizeof buf) < 0 ? std::string("<none>") : std::string(buf);
}

void SetKey(const std::string &key, const std::string &value) {
  // A failed ASSERT leaves this function only; the calling test runs on with the failure recorded.
  ASSERT_EQ(PutCfgData(key.c_str(), value.c_str(), static_cast<int>(value.size())), 0) << key;
}

std::string Join(const std::vector<std::string> &fields, char sep) {
  std::string out;
  // Empty fields keep their place: "a", "", "b" joined with '|' give "a||b".
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? std::string(1, sep) : "") + fields[i];
  return out;
}

// Fields that are not set stay empty but still count in Text(). Set does not check n, which must
// be 0 to 44.
ParamMsg::ParamMsg() : f(45) {
  Set(2, "20261226").Set(4, "1").Set(5, kMid).Set(6, std::string(kTid) + "|1234567890123456789");
  Set(7, "فروشگاه نمونه").Set(9, "تهران").Set(11, "987654321");
  Set(13, "127.0.0.1|127.0.0.2").Set(14, "{port}|8001").Set(15, "02111").Set(16, "02122");
  Set(17, kVersion).Set(18, "6000120000|6000130000|6000140000|6000150000").Set(19, "6000160000|6000170000");
  Set(20, "1000000000").Set(21, "2").Set(22, "0").Set(27, "127.0.0.1").Set(28, "{port}");
  Set(37, "30|").Set(38, "footer one|footer two|||100000|");
}

void SetField61(const std::string &text) {
  IsoSetBytes(g_TranObj.IsoImage, 61, text.data(), static_cast<int>(text.size()));
}

void FreshTerminal(int port) {
  // The old store goes first, so that no key of an earlier test survives.
  unlink("INTERNALCFG.XML");
  ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", "", nullptr), 0);
  const std::string p = std::to_string(port);
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"TRANSACTION.BORLUTMS", "1"},
      {"TRANSACTION.MEDIA", "IP"},
      {"TRANSACTION.PREDIAL", "N"},
      {"TRANSACTION.STAN", "500"},
      {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
      {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "5"},
      {"ACQS._1.HOST.TID", kTid},
      {"ACQS._1.HOST.MID", kMid},
      {"ACQS._1.HOST.NII", "0123"},
      {"ACQS._1.HOST.TPDU", "6001230000"},
      {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
      {"ACQS._1.HOST.ETH._1.PORT", p},
      {"ACQS._1.HOST.ETH._1.SSL", "N"},
      {"ACQS._1.NAME", "بانک نمونه"},
      {"TMS_BORLU.HOST.TCP.IP", "127.0.0.1"},
      {"TMS_BORLU.HOST.TCP.PORT", p},
      {"TMS_BORLU.SETTING.TPDU", "6000990000"},
      {"TMS_BORLU.SETTING.NII", "0099"},
      {"TMS.HOST.TCP.IP", "127.0.0.1"},
      {"TMS.HOST.TCP.PORT", p},
      {"TMS.SETTING.MEDIA", "LAN"},
      {"MUlTIMERCHANT.COUNT", "1"},
      {"MUlTIMERCHANT.STATUS", "0"},
      {"TASHIM.STATUS", "0"},
      {"TERMINAL.VERSION", kVersion},
      {"TERMINAL.NEEDUPDATE", "0"},
      {"TERMINAL.NEEDTMS", "0"},
      {"TERMINAL.FACTORYMODE", "0"},
      {"TERMINAL.FIRSTPRINT", "0"},
      {"SHIFT.STATUS", "0"},
  };
  // These point into the strings of keys, which must stay unchanged until the call below returns.
  std::vector<const char *> k, v;
  for (auto &kv : keys) {
    k.push_back(kv.first.c_str());
    v.push_back(kv.second.c_str());
  }
  ASSERT_EQ(PutCfgDataMany(k.data(), v.data(), static_cast<int>(k.size())), 0);
  for (int id = 0; id < JOURNAL_COUNT; ++id)
    if (id != JOURNAL_NONE) unlink(REC_FILE_NAME[id]);
  Journal_Init();
  ClearTranObjs();
  ResetRestarts();
}

int Boxes(const std::string &console, const std::string &text) { return textfiles::Count(console, ": " + text + "\n"); }

void Operator::StartHost(const std::string &script, const std::map<std::string, std::string> &files,
                         const std::vector<std::string> &extra) {
  char tmpl[] = "/tmp/zavtmsfilesXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  g_files = tmpl;
  std::string s = script;
  // A name that begins another does no harm: "@a" replaced inside "@ab" still gives the folder's
  // "/ab".
  for (auto &kv : files)
    for (size_t p; (p = s.find("@" + kv.first)) != std::string::npos;)
      s.replace(p, kv.first.size() + 1, g_files + "/" + kv.first);
  host_.reset(new HostProc(s, extra));
  ASSERT_GT(host_->port(), 0);
  // The host reads the files when it answers: they can name its port.
  const std::string port = std::to_string(host_->port());
  for (auto &kv : files) {
    std::string text = kv.second;
    for (size_t p; (p = text.find("{port}")) != std::string::npos;) text.replace(p, 6, port);
    // The unnamed stream closes at the end of the statement, so the text is written out before the
    // test goes on.
    std::ofstream(g_files + "/" + kv.first, std::ios::binary) << text;
  }
  FreshTerminal(host_->port());
}

void Operator::TearDown() {
  DisconnectHost(1);
  host_.reset();
  // Also reached when StartHost gave up early, perhaps before it had a folder.
  if (!g_files.empty()) {
    std::string cmd = "rm -rf '" + g_files + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    g_files.clear();
  }
}

std::vector<std::string> Operator::Requests(const std::string &pc) const {
  return host_->Lines("recv", {"mti=0300", "f3=" + pc});
}

}  // namespace tms
