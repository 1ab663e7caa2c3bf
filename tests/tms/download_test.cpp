// The maker's software download against tools/host's download service: only
// a package the maker signed is installed, and only then does the terminal
// restart with the update mark cleared; its key store stays. The older form
// runs as a program of its own, whose restart is the platform's. Not run under
// ThreadSanitizer: the keep-awake timer's thread, which the C library starts
// for it, crashes that sanitizer's allocator.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "Startup.h"
#include "Tms.h"
#include "layer_probe.h"
#include "print_env.h"
#include "simlog.h"
#include "text_files.h"
#include "tms.h"
#include "tms_env.h"

using namespace tms;

namespace {

TmsDownloadParam g_block;
unsigned char g_blockBytes[68];
int g_downloads;

const char kHost[] = ZAV_SOURCE_DIR "/tools/host";

bool Shell(const std::string &cmd) { return system(cmd.c_str()) == 0; }

// The older download's driver on this terminal, its output into out: its exit
// status, -1 when it did not end within two minutes or was killed.
int RunDriver(const std::string &out) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    execl(UPDATE_DRIVER, "ZAVPOS", static_cast<char *>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    textfiles::SleepMs(20);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The block as the application hands it over, then the service itself.
extern "C" int tmsDownload(TmsDownloadParam *param) {
  ++g_downloads;
  memcpy(&g_block, param, sizeof g_block);
  memcpy(g_blockBytes, param, sizeof g_blockBytes);
  using Real = int (*)(TmsDownloadParam *);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tmsDownload"));
  return real(param);
}

namespace {

class Download : public Operator {
 protected:
  void SetUp() override {
    // The keep-awake timer start-up makes.
    static const int timer = CreateSuspendTimer();
    ASSERT_EQ(timer, 0);
    char tmpl[] = "/tmp/zavtmskeysXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    keys_ = tmpl;
    ASSERT_TRUE(Shell(std::string("python3 ") + kHost + " make-maker-key " + keys_ + "/ed"));
    ASSERT_TRUE(Shell(std::string("python3 ") + kHost + " make-maker-key " + keys_ + "/rsa --rsa"));
    ASSERT_TRUE(Shell(std::string("python3 ") + kHost + " make-maker-key " + keys_ + "/other"));
    std::ofstream(keys_ + "/zavpos") << "#!/bin/sh\necho next version\n";
    chmod((keys_ + "/zavpos").c_str(), 0755);
    std::ofstream(keys_ + "/NOTES.TXT") << "what is new";
    std::ofstream(keys_ + "/INTERNALCFG.XML") << "<config/>";
    unlink("zavpos");
    unlink("NOTES.TXT");
    unlink(TMS_PENDING_FILE);
  }
  void TearDown() override {
    Operator::TearDown();
    Shell("rm -rf '" + keys_ + "'");
    unlink("zavpos");
    unlink("NOTES.TXT");
    unlink(TMS_MAKER_KEY);
  }
  // A package of files signed with signer's key; tamper flips a byte after signing.
  std::vector<std::string> Package(const std::string &files, const std::string &signer, bool tamper) {
    const std::string pkg = keys_ + "/pkg", sig = keys_ + "/pkg.sig";
    EXPECT_TRUE(Shell("cd '" + keys_ + "' && python3 " + kHost + " make-package pkg " + files));
    EXPECT_TRUE(
        Shell(std::string("python3 ") + kHost + " sign '" + keys_ + "/" + signer + "/maker.key' " + pkg + " " + sig));
    if (tamper) {
      std::string data = textfiles::ReadFile(pkg);
      data[data.size() - 1] ^= 1;
      std::ofstream(pkg, std::ios::binary) << data;
    }
    return {"--package", pkg, "--signature", sig};
  }
  int Check() {
    int r = -99;
    console_ = Console([&] { r = CheckNeedUpdateTMS(0, 1); });
    return r;
  }
  std::string keys_, console_;
};

TEST_F(Download, OnlyGenuinePackagesInstall) {
  struct Row {
    const char *what;
    const char *key, *signer, *files;
    bool tamper, installed;
    int failure;
  } rows[] = {
      {"Ed25519", "ed", "ed", "zavpos NOTES.TXT", false, true, 0},
      {"RSA", "rsa", "rsa", "zavpos NOTES.TXT", false, true, 0},
      {"tampered", "ed", "ed", "zavpos NOTES.TXT", true, false, TMS_ERR_SIGNATURE},
      {"another key", "ed", "other", "zavpos NOTES.TXT", false, false, TMS_ERR_SIGNATURE},
      {"RSA key, Ed25519 signature", "rsa", "ed", "zavpos", false, false, TMS_ERR_SIGNATURE},
      {"the key store in it", "ed", "ed", "zavpos INTERNALCFG.XML", false, false, TMS_ERR_PACKAGE},
      {"no maker key", nullptr, "ed", "zavpos", false, false, TMS_ERR_NO_KEY},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::string> extra = Package(row.files, row.signer, row.tamper);
    StartHost("", {}, extra);
    unlink(TMS_MAKER_KEY);
    if (row.key) {
      ASSERT_TRUE(Shell("cp '" + keys_ + "/" + row.key + "/MAKER.pem' " TMS_MAKER_KEY));
    }
    SetKey("TERMINAL.NEEDUPDATE", "1");
    const std::string store = textfiles::ReadFile("INTERNALCFG.XML");
    EXPECT_EQ(Check(), 1);
    // The host writes its record once it has read the terminal's last word.
    EXPECT_TRUE(host_->WaitLines(1, "download-ack", {row.installed ? "OK" : "BAD"}));
    EXPECT_EQ(host_->Lines("download ").size(), 1u);
    EXPECT_EQ(std::string(g_block.callerText), kTid);
    EXPECT_EQ(access(TMS_PENDING_FILE, F_OK), -1);
    if (row.installed) EXPECT_GE(Restarts(), 1) << console_;
    else EXPECT_EQ(Restarts(), 0) << console_;
    EXPECT_EQ(Key("TERMINAL.NEEDUPDATE"), row.installed ? "0" : "1");
    EXPECT_NE(textfiles::ReadFile("INTERNALCFG.XML").find("TERMINAL.NEEDUPDATE"), std::string::npos);
    if (row.installed) {
      EXPECT_EQ(textfiles::ReadFile("zavpos"), textfiles::ReadFile(keys_ + "/zavpos"));
      EXPECT_EQ(textfiles::ReadFile("NOTES.TXT"), "what is new");
      struct stat st;
      ASSERT_EQ(stat("zavpos", &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0755u);
      EXPECT_NE(console_.find("2 task(s) installed"), std::string::npos);
    } else {
      EXPECT_EQ(access("zavpos", F_OK), -1);
      EXPECT_EQ(textfiles::ReadFile("INTERNALCFG.XML").find("<config/>"), std::string::npos);
      EXPECT_NE(console_.find("DOWNLOAD FAILED: [" + std::to_string(row.failure) + "]"), std::string::npos) << console_;
      EXPECT_EQ(textfiles::Count(console_, "TMS box"), 0) << console_;
      // The store itself is what it was but for nothing.
      EXPECT_EQ(textfiles::ReadFile("INTERNALCFG.XML"), store);
    }
    Operator::TearDown();
    unlink("zavpos");
    unlink("NOTES.TXT");
  }
}

TEST_F(Download, NothingToFetchOrNoService) {
  StartHost("");
  SetKey("TERMINAL.NEEDUPDATE", "1");
  EXPECT_EQ(Check(), 1);
  EXPECT_TRUE(host_->WaitLines(1, "download ", {"none"}));
  EXPECT_NE(console_.find("DOWNLOAD FAILED: [-1107]"), std::string::npos);
  EXPECT_EQ(Restarts(), 0);
  // A service that cannot be reached: its box, result 0, no restart.
  const int port = host_->port();
  host_.reset();
  SetKey("TMS.HOST.TCP.PORT", std::to_string(port));
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(Boxes(console_, "اشکال در اتصال به سرور."), 1) << console_;
  EXPECT_EQ(Restarts(), 0);
  // Announced, the download waits for the next start.
  console_ = Console([] { EXPECT_EQ(CheckNeedUpdateTMS(1, 1), 1); });
  EXPECT_EQ(Boxes(console_, "دستگاه نیاز به بروزرسانی دارد."), 1);
  EXPECT_EQ(Restarts(), 1);
  // Start-up does not download.
  console_ = Console([] { EXPECT_EQ(CheckNeedUpdateTMS(0, 0), 1); });
  EXPECT_EQ(textfiles::Count(console_, "TMS box"), 0);
  EXPECT_EQ(Restarts(), 1);
}

// Over a dial line the download dials the maker's own number, never the operator's.
TEST_F(Download, DialsTheMakersOwnNumber) {
  StartHost("");
  HostProc operatorHost("", {"--dial"});
  ASSERT_GT(operatorHost.port(), 0);
  const std::string book = keys_ + "/phonebook";
  std::ofstream(book) << "0219000=127.0.0.1:" << host_->port() << "\n0218000=127.0.0.1:" << operatorHost.port() << "\n";
  setenv("TERMINAL_PHONEBOOK", book.c_str(), 1);
  SetKey("TMS.SETTING.MEDIA", "DIAL");
  SetKey("TMS.HOST.DIAL.PREFIX", "");
  SetKey("TMS.HOST.DIAL.NUMBER", "0219000");
  SetKey("TMS_BORLU.HOST.DIAL.PREFIX", "");
  SetKey("TMS_BORLU.HOST.DIAL.NUMBER", "0218000");
  SetKey("TERMINAL.NEEDUPDATE", "1");
  EXPECT_EQ(Check(), 1) << console_;
  unsetenv("TERMINAL_PHONEBOOK");
  EXPECT_TRUE(host_->WaitLines(1, "download ", {"caller=" + std::string(kTid), "none"})) << console_;
  EXPECT_EQ(g_block.linkType, TMS_LINK_DIAL);
  EXPECT_TRUE(operatorHost.Lines("conn").empty());
  EXPECT_EQ(Restarts(), 0);
}

// The parameter block at its offsets, the link type by the maker's medium.
TEST_F(Download, ParameterBlock) {
  FreshTerminal(1);
  struct Row {
    const char *media;
    int link;
  } rows[] = {{"dial", 3}, {"DIAL", 3}, {"NONE", 1}, {"none", 1}, {"LAN", 1}, {"GPRS", 1}, {"", 1}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.media);
    SetKey("TMS.SETTING.MEDIA", row.media);
    // The service's answer waits in the link; the request stays there for the test to read.
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(write(sv[1], "NONE\n", 5), 5);
    int r = 0;
    console_ = Console([&] { r = RemoteDownLoad(sv[0], kTid); });
    std::string request;
    char c;
    while (read(sv[1], &c, 1) == 1 && c != '\n') request += c;
    close(sv[0]);
    close(sv[1]);
    EXPECT_EQ(r, TMS_NO_TASK & 0xFF);
    EXPECT_EQ(LastDownloadResult(), TMS_NO_TASK);
    EXPECT_EQ(request, std::string("ZAVTMS/1 DOWNLOAD ") + kTid);
    unsigned char want[68] = {};
    want[8] = 1;
    want[12] = static_cast<unsigned char>(row.link);
    memcpy(want + 16, &sv[0], 4);
    memcpy(want + 20, kTid, strlen(kTid));
    EXPECT_EQ(memcmp(g_blockBytes, want, sizeof want), 0);
  }
}

// A package kept by the download that no longer verifies is dropped at install.
TEST_F(Download, KeptPackageIsCheckedAgain) {
  FreshTerminal(1);
  ASSERT_TRUE(Shell("cp '" + keys_ + "/ed/MAKER.pem' " TMS_MAKER_KEY));
  const std::vector<std::string> files = Package("zavpos", "ed", false);
  const std::string pkg = textfiles::ReadFile(files[1]), sig = textfiles::ReadFile(files[3]);
  struct Row {
    const char *what;
    bool tamper;
    int result, count;
  } rows[] = {{"genuine", false, 0, 1}, {"changed on disk", true, TMS_ERR_SIGNATURE, 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    std::string kept = std::string("\0\0\0", 3) + static_cast<char>(sig.size()) + sig + pkg;
    if (row.tamper) kept[kept.size() - 2] ^= 1;
    std::ofstream(TMS_PENDING_FILE, std::ios::binary) << kept;
    int count = -1, other = -1;
    EXPECT_EQ(tmsUpdate(1, &count, &other), row.result);
    EXPECT_EQ(count, row.count);
    EXPECT_EQ(access(TMS_PENDING_FILE, F_OK), -1);
    EXPECT_EQ(access("zavpos", F_OK), row.count ? 0 : -1);
    unlink("zavpos");
  }
  int count = -1;
  EXPECT_EQ(tmsUpdate(1, &count, nullptr), TMS_NO_TASK);
  EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

// The older download: no link handed over, the block by the maker's medium; a
// medium it has no link for, or a TID that does not fit, downloads nothing.
TEST_F(Download, OlderDownloadBlock) {
  FreshTerminal(1);
  unlink((pt::root() + "/tms-service").c_str());
  struct Row {
    const char *media, *tid;
    int link;  // 0: refused before any download
  } rows[] = {{"IP", "55554444", 1},   {"WIFI", "55554444", 1}, {"GPRS", "55554444", 2},
              {"DIAL", "55554444", 3}, {"LAN", "55554444", 0},  {"NONE", "55554444", 0},
              {"", "55554444", 0},     {"IP", "", 0},           {"IP", "1234567890123456", 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.media) + " / " + row.tid);
    SetKey("TMS.SETTING.MEDIA", row.media);
    SetKey("TMS.SETTING.TID", row.tid);
    const int calls = g_downloads;
    const size_t mark = probe::logMark(pt::root());
    console_ = Console([] { RebootTerminal(); });
    EXPECT_EQ(g_downloads - calls, row.link ? 1 : 0);
    const std::vector<std::string> log = probe::logSince(pt::root(), mark);
    const bool beeped =
        std::any_of(log.begin(), log.end(), [](const std::string &l) { return l.find(" beep ") != l.npos; });
    EXPECT_EQ(beeped, row.link == 0);
    EXPECT_EQ(Restarts(), 0);
    if (!row.link) continue;
    // No download service on the PC's side: the link fails, nothing follows.
    EXPECT_NE(console_.find("DOWNLOAD FAILED: [" + std::to_string(TMS_ERR_LINK) + "]"), std::string::npos) << console_;
    unsigned char want[68] = {};
    want[4] = 1;
    want[8] = 1;
    want[12] = static_cast<unsigned char>(row.link);
    memcpy(want + 20, row.tid, strlen(row.tid));
    EXPECT_EQ(memcmp(g_blockBytes, want, sizeof want), 0);
  }
}

// The older download through the maker's service on tools/host, run in a
// process of its own: a genuine package installs, clears the mark and ends in
// the platform's restart (in the device log); a tampered one changes nothing.
TEST_F(Download, OlderDownloadInstallsOnlyGenuineAndRestarts) {
  for (bool tamper : {false, true}) {
    SCOPED_TRACE(tamper ? "tampered" : "genuine");
    StartHost("", {}, Package("zavpos NOTES.TXT", "ed", tamper));
    ASSERT_TRUE(Shell("cp '" + keys_ + "/ed/MAKER.pem' " TMS_MAKER_KEY));
    std::ofstream(pt::root() + "/tms-service") << "127.0.0.1:" << host_->port() << "\n";
    SetKey("TMS.SETTING.MEDIA", "IP");
    SetKey("TMS.SETTING.TID", "55554444");
    SetKey("TERMINAL.NEEDUPDATE", "1");
    const std::string store = textfiles::ReadFile("INTERNALCFG.XML");
    const size_t mark = probe::logMark(pt::root());
    const std::string out = keys_ + "/driver.out";
    const int status = RunDriver(out);
    const std::string console = textfiles::ReadFile(out);
    const std::vector<std::string> log = probe::logSince(pt::root(), mark);
    const bool restarted = std::any_of(log.begin(), log.end(), [](const std::string &l) {
      return l.size() > 8 && l.compare(l.size() - 8, 8, " restart") == 0;
    });
    EXPECT_TRUE(host_->WaitLines(1, "download-ack", {tamper ? "BAD" : "OK"}));
    EXPECT_EQ(host_->Lines("download ", {"caller=55554444"}).size(), 1u);
    EXPECT_EQ(access(TMS_PENDING_FILE, F_OK), -1);
    if (!tamper) {
      EXPECT_EQ(status, SIM_RESTART_STATUS) << console;
      EXPECT_TRUE(restarted) << console;
      EXPECT_NE(console.find("2 task(s) installed"), std::string::npos) << console;
      EXPECT_EQ(textfiles::ReadFile("zavpos"), textfiles::ReadFile(keys_ + "/zavpos"));
      EXPECT_EQ(textfiles::ReadFile("NOTES.TXT"), "what is new");
      EXPECT_EQ(StoreOnDisk().at("TERMINAL.NEEDUPDATE"), "0");
      EXPECT_EQ(StoreOnDisk().at("ACQS._1.HOST.TID"), kTid);
    } else {
      EXPECT_EQ(status, 0) << console;
      EXPECT_FALSE(restarted) << console;
      EXPECT_NE(console.find("DOWNLOAD FAILED: [" + std::to_string(TMS_ERR_SIGNATURE) + "]"), std::string::npos)
          << console;
      EXPECT_EQ(access("zavpos", F_OK), -1);
      EXPECT_EQ(access("NOTES.TXT", F_OK), -1);
      EXPECT_EQ(textfiles::ReadFile("INTERNALCFG.XML"), store);
    }
    unlink((pt::root() + "/tms-service").c_str());
    Operator::TearDown();
    unlink("zavpos");
    unlink("NOTES.TXT");
  }
}

}  // namespace
