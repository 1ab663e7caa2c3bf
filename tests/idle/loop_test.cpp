// The idle loops in a simulated terminal of their own, started as the program
// starts them (tests/idle/idle_probe.cpp), with keys and swipes from outside:
// the recovery restarts, the journal compaction, the two terminal-management
// periods, the events reaching the dispatcher, and no busy waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TranObj.h"
#include "ZAVPOS.h"
#include "simctl.h"
#include "stan_journal.h"
#include "text_files.h"

namespace {

using textfiles::Count;
using textfiles::ReadFile;
using textfiles::SleepMs;

const char *kBase =
    "ACQS._1.HOST.TID=12345678\n"
    "ACQS._1.HOST.MID=123456789012345\n"
    "TERMINAL.NEEDTMS=1\n"
    "TERMINAL.NAME=فروشگاه نمونه\n"
    "TRANSACTION.MEDIA=IP\n";

// One simulated terminal: its directory tree, its key store and journals, and
// the loops running in it.
class Terminal {
 public:
  Terminal() {
    char tmpl[] = "/tmp/zav-idle-term-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    root_ = tmpl;
    install_ = root_ + "/home/user0/ZAVPOS";
    Run("mkdir -p '" + install_ + "' '" + root_ + "/home/user0/appcfg' '" + root_ + "/home/user0/fonts' '" + root_ +
        "/dev'");
    Run("'" ZAV_SOURCE_DIR "/tools/make-pictures' '" + root_ + "/home/user0/images'");
    for (const char *f : {"koodakbd.ttf", "titr.ttf"})
      symlink((ZAV_BINARY_DIR "/fonts/" + std::string(f)).c_str(), (root_ + "/home/user0/fonts/" + f).c_str());
    // The card reader, which the loops open at start.
    Run("mkfifo '" + root_ + "/dev/magcard0'");
  }
  ~Terminal() {
    Stop();
    Run("rm -rf '" + root_ + "'");
  }

  const std::string &install() const { return install_; }
  std::string path(const std::string &name) const { return install_ + "/" + name; }
  // The delivered configuration: the base settings and these lines after them.
  void Deliver(const std::string &lines) { std::ofstream(root_ + "/home/user0/appcfg/ZAVPOS.txt") << kBase << lines; }

  // A transaction journal of n records whose STAN slots count 1..n.
  void Journal(int n) { WriteStanJournal(path("TRANSACTION.DB"), n); }
  // STANs of the journal's records, in file order.
  std::vector<int> JournalStans() const { return ReadJournalStans(path("TRANSACTION.DB"), true); }

  // A store file with the base settings and the given ones, as the backup copy.
  void Backup(const std::string &tid, const std::string &mid) {
    std::string tmp = root_ + "/backup-build.xml";
    pid_t p = fork();
    if (p == 0) {
      // A process of its own: the store is process-wide.
      InitializeConfig(tmp.c_str(), "/nonexistent", nullptr);
      PutCfgData("ACQS._1.HOST.TID", tid.c_str(), (int)tid.size());
      PutCfgData("ACQS._1.HOST.MID", mid.c_str(), (int)mid.size());
      PutCfgData("TERMINAL.NEEDTMS", "1", 1);
      _exit(0);
    }
    waitpid(p, nullptr, 0);
    std::string text = ReadFile(tmp);
    ASSERT_FALSE(text.empty());
    std::ofstream(path("INTERNALCFG_B.XML"), std::ios::binary) << text << std::string(100, '\0');
  }

  void Start(const std::vector<std::string> &args) {
    console_ = root_ + "/console." + std::to_string(++starts_);
    pid_ = fork();
    if (pid_ == 0) {
      // Loops that run away must neither outlive the test nor fill the disk.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      struct rlimit limit = {64u << 20, 64u << 20};
      setrlimit(RLIMIT_FSIZE, &limit);
      if (chdir(install_.c_str()) != 0) _exit(126);
      setenv("TERMINAL_ROOT", root_.c_str(), 1);
      int out = open(console_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      std::vector<char *> argv;
      argv.push_back(const_cast<char *>(IDLE_PROBE));
      for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(IDLE_PROBE, argv.data());
      _exit(127);
    }
  }
  // The exit status once the loops end within ms, -1 while they still run.
  int WaitExit(int ms) {
    for (int waited = 0; pid_ > 0; waited += 20) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (waited >= ms) return -1;
      SleepMs(20);
    }
    return -1;
  }
  // Until done() holds, up to ms of real time (a loaded machine stretches
  // each poll, so the deadline is on the clock, not a count of polls).
  static bool WaitUntil(const std::function<bool()> &done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      SleepMs(20);
    }
  }
  // Waits until the console shows the text, up to ms.
  bool WaitConsole(const std::string &text, int ms) {
    return WaitUntil([&] { return Console().find(text) != std::string::npos; }, ms);
  }
  // Until the console shows the text at least n times, up to ms.
  bool WaitConsoleCount(const std::string &text, int n, int ms) {
    return WaitUntil([&] { return Count(Console(), text) >= n; }, ms);
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  std::string Console() const { return ReadFile(console_); }
  std::string Log() const { return ReadFile(root_ + "/terminal.log"); }
  // CPU time (ms) the running loops have used.
  long CpuMs() const {
    std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
    size_t p = stat.rfind(')');
    std::istringstream in(stat.substr(p + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
      if (i == 14) utime = atol(field.c_str());
      if (i == 15) stime = atol(field.c_str());
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
  }
  // One request on the terminal's control channel; its answer line.
  std::string Control(const std::string &line) const {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%s", root_.c_str(), SIM_CONTROL_SOCKET);
    std::string all;
    if (connect(s, (struct sockaddr *)&addr, sizeof addr) == 0) {
      std::string req = line + "\n";
      if (write(s, req.data(), req.size()) == (ssize_t)req.size()) {
        char buf[256];
        for (ssize_t n; (n = read(s, buf, sizeof buf)) > 0;) all.append(buf, n);
      }
    }
    close(s);
    return all.substr(0, all.find('\n'));
  }
  // Until whoever reads keys has emptied the keyboard and looks for the next
  // key (with fresh, on a screen other than the marked one).
  bool AwaitKeyWait(bool fresh = false) {
    std::string answer = Control(fresh ? "waitkeys 30000 new" : "waitkeys 30000");
    EXPECT_EQ(answer, "ok") << Console();
    return answer == "ok";
  }
  // Until the simulator's log has more lines holding text than it had at the
  // mark, up to ms.
  bool WaitLogCount(const std::string &text, size_t mark, int ms) {
    return WaitUntil([&] { return (size_t)Count(Log(), text) > mark; }, ms);
  }
  // A swipe on the terminal's reader.
  void Swipe(const char *track2) {
    // Swipes waiting from before the idle wait began are dropped by it: swipe once it looks for keys.
    AwaitKeyWait();
    std::string cmd = "env TERMINAL_ROOT='" + root_ + "' '" SWIPE_TOOL "' '" + track2 + "' >/dev/null 2>&1";
    for (int i = 0; i < 100; i++) {
      if (system(cmd.c_str()) == 0) return;
      SleepMs(50);
    }
    ADD_FAILURE() << "the reader never took the swipe";
  }
  // Swipes until the console shows the text: a swipe that comes just before a
  // new idle wait begins is dropped by it.
  bool SwipeUntil(const char *track2, const std::string &text) {
    for (int attempt = 0; attempt < 6; attempt++) {
      Swipe(track2);
      if (WaitConsole(text, 5000)) return true;
    }
    return false;
  }

 private:
  static void Run(const std::string &cmd) {
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  std::string root_, install_, console_;
  pid_t pid_ = -1;
  int starts_ = 0;
};

const int kRestart = 75;

// Keys that end an idle pass without running anything, so the timers are seen often.
const char *kIdleKeys = "300:7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7";

TEST(JournalSize, CompactsToTheNewestRecordsAndRestartsFromThreeThousand) {
  struct {
    int records;
    bool restart;
  } cases[] = {{2999, false}, {3000, true}, {3001, true}, {0, false}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.records);
    Terminal t;
    t.Deliver("");
    t.Journal(c.records);
    t.Start({"journal"});
    int status = t.WaitExit(30000);
    std::vector<int> stans = t.JournalStans();
    if (c.restart) {
      EXPECT_EQ(status, kRestart) << t.Console();
      EXPECT_NE(t.Log().find("restart"), std::string::npos);
      ASSERT_EQ(stans.size(), (size_t)c.records - 1000);
      EXPECT_EQ(stans.front(), 1001);
      EXPECT_EQ(stans.back(), c.records);
      EXPECT_NE(t.Console().find("ret:1"), std::string::npos) << t.Console();
      EXPECT_NE(access(t.path("TRANSACTION_TMP.DB").c_str(), F_OK), 0) << "the scratch file replaced the journal";
    } else {
      EXPECT_EQ(status, 0) << t.Console();
      EXPECT_EQ(stans.size(), (size_t)c.records);
      EXPECT_EQ(t.Log().find("restart"), std::string::npos);
    }
  }
}

TEST(JournalSize, TheIdlePassChecksOnceItsTimerRanOut) {
  Terminal full, below;
  full.Deliver("");
  full.Journal(3000);
  below.Deliver("");
  below.Journal(2999);
  full.Start({"--record-check", "1500", "--keys", kIdleKeys, "loop"});
  below.Start({"--record-check", "1500", "--keys", kIdleKeys, "loop"});
  EXPECT_EQ(full.WaitExit(15000), kRestart) << full.Console();
  EXPECT_EQ(full.JournalStans().size(), 2000u);
  // Once compacted the terminal comes back and stays.
  full.Start({"--record-check", "500", "--keys", kIdleKeys, "loop"});
  EXPECT_EQ(full.WaitExit(3000), -1) << full.Console();
  EXPECT_EQ(below.WaitExit(0), -1) << below.Console();
  EXPECT_EQ(below.JournalStans().size(), 2999u);
}

TEST(ConfigCheck, DamagedIdentifiersRestoreTheBackupAndRestart) {
  const std::string longTid = "ACQS._1.HOST.TID=" + std::string(100 * 1024, '1') + "\n";
  const std::string longMid = "ACQS._1.HOST.MID=" + std::string(40, '1') + "\n";
  enum Backup { kNone, kSound, kDamaged };
  struct {
    const char *name;
    std::string lines;
    Backup backup;
    bool restart;
  } cases[] = {
      {"short TID", "ACQS._1.HOST.TID=123\n", kSound, true},
      {"short MID", "ACQS._1.HOST.MID=123456\n", kSound, true},
      {"no TID", "ACQS._1.HOST.TID=\n", kSound, true},
      {"TID of 9", "ACQS._1.HOST.TID=123456789\n", kSound, true},
      {"TID not digits", "ACQS._1.HOST.TID=1234567a\n", kSound, true},
      {"TID of 100 KB", longTid, kSound, true},
      {"MID of 40", longMid, kSound, true},
      {"sound", "", kSound, false},
      {"short TID, no backup", "ACQS._1.HOST.TID=123\n", kNone, false},
      // A backup with the same damage mends nothing: restoring it restarted for ever.
      {"TID of 9, backup the same", "ACQS._1.HOST.TID=123456789\n", kDamaged, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.Deliver(c.lines);
    if (c.backup == kSound) t.Backup("87654321", "543210987654321");
    if (c.backup == kDamaged) t.Backup("123456789", "543210987654321");
    t.Start({"--keys", kIdleKeys, "loop"});
    std::string store;
    if (c.restart) {
      int status = t.WaitExit(15000);
      store = ReadFile(t.path("INTERNALCFG.XML"));
      ASSERT_EQ(status, kRestart) << t.Console();
      EXPECT_NE(store.find("87654321"), std::string::npos);
      EXPECT_NE(store.find("543210987654321"), std::string::npos);
      // The restored terminal starts again and stays up.
      t.Start({"--keys", kIdleKeys, "loop"});
      EXPECT_EQ(t.WaitExit(3000), -1) << t.Console();
      EXPECT_EQ(Count(t.Log(), "restart"), 1);
      continue;
    }
    const char kTold[] = "setting fault shown: شماره پایانه نادرست است";
    // The merchant is told once, and the loops go on.
    if (!c.lines.empty()) {
      EXPECT_TRUE(t.WaitConsole(kTold, 15000)) << t.Console();
    }
    EXPECT_EQ(t.WaitExit(3000), -1) << t.Console();
    store = ReadFile(t.path("INTERNALCFG.XML"));
    EXPECT_EQ(store.find("87654321"), std::string::npos);
    EXPECT_EQ(t.Log().find("restart"), std::string::npos);
    EXPECT_EQ(Count(t.Console(), kTold), c.lines.empty() ? 0 : 1);
  }
}

TEST(Periods, ZeroOrMissingTurnsTheExchangeOff) {
  struct {
    const char *name, *lines;
    int operatorRuns, makerRuns;
  } cases[] = {
      {"both missing", "", 0, 0},
      {"both zero", "TMS_BORLU.SETTING.PERIOD=0\nTMS.SETTING.PERIOD=0\n", 0, 0},
      {"negative", "TMS_BORLU.SETTING.PERIOD=-5\nTMS.SETTING.PERIOD=x\n", 0, 0},
      {"maker one minute", "TMS.SETTING.PERIOD=1\n", 0, 2},
      {"operator one minute", "TMS_BORLU.SETTING.PERIOD=1\n", 1, 0},
  };
  std::vector<Terminal *> terms;
  for (auto &c : cases) {
    Terminal *t = new Terminal;
    t->Deliver(c.lines);
    t->Start({"--minute", "1000", "--keys", kIdleKeys, "loop"});
    terms.push_back(t);
  }
  // The cases with a period wait for its runs; by then the others, started
  // first, have had as long and must have run nothing.
  std::vector<int> statuses(terms.size(), -1);
  for (size_t i = 0; i < terms.size(); i++) {
    if (cases[i].makerRuns) terms[i]->WaitConsoleCount("CheckNeedUpdateTMS(0, 1)", cases[i].makerRuns, 60000);
    if (cases[i].operatorRuns) statuses[i] = terms[i]->WaitExit(60000);
  }
  for (size_t i = 0; i < terms.size(); i++) {
    auto &c = cases[i];
    Terminal *t = terms[i];
    SCOPED_TRACE(c.name);
    std::string console = t->Console();
    int status = c.operatorRuns ? statuses[i] : t->WaitExit(0);
    if (c.operatorRuns) {
      EXPECT_EQ(status, kRestart) << console;
      EXPECT_EQ(Count(t->Console(), "DoBORLUTMS(0, 0)"), 1);
    } else {
      EXPECT_EQ(status, -1) << console;
      EXPECT_EQ(Count(console, "DoBORLUTMS"), 0);
    }
    if (c.makerRuns) EXPECT_GE(Count(console, "CheckNeedUpdateTMS(0, 1)"), c.makerRuns) << console;
    else EXPECT_EQ(Count(console, "CheckNeedUpdateTMS(0, 1)"), 0) << console;
    delete t;
  }
}

// The card range and acquirer that route the test card.
const char *const kRoutedCard =
    "CARDBINS.COUNT=1\nCARDBINS.RANGE_1.LOW=603799\nCARDBINS.RANGE_1.HIGH=603799\nACQS.COUNT=1\n"
    "ACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\nACQS._1.ISSUERS._1.BINRANGES.COUNT=1\n"
    "ACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n";

TEST(Dispatcher, KeysAndSwipesReachTheirFlows) {
  struct {
    const char *name, *lines, *keys, *swipe, *want;
  } cases[] = {
      {"key 6: bill inquiry", "", "0:6", nullptr, "BillPayTrans(1)"},
      {"key 0: purchase", "MENU.CUSTOMER._1.STATUS=1\n", "0:0", nullptr, "SaleTrans(1)"},
      {"key 0 under algorithm 38", "MENU.CUSTOMER._1.STATUS=1\nSALE_ALGORITHM.NO=38\n", "0:0,6", nullptr,
       "BillPayTrans(1)"},
      {"back key: QR", "", "0:08", nullptr, "ManageQRTrans: QR menu"},
      {"key 3", "", "0:3", nullptr, "ZAVKEY_3"},
      {"fast sale swipe", "TERMINAL.FASTSALE=1\n", nullptr, "6037991234567890=25121010000012345678", "SaleTrans(0)"},
      {"bread swipe", "SALE_ALGORITHM.NO=62\n", nullptr, "6037991234567890=25121010000012345678", "NaanTrans(1)"},
      {"online sale swipe", "SALE_ALGORITHM.NO=71\n", nullptr, "6037991234567890=25121010000012345678",
       "OnlineSaleTrans(1)"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.Deliver(std::string(c.lines) + kRoutedCard);
    std::vector<std::string> args;
    if (c.keys) args = {"--keys", c.keys};
    args.push_back("loop");
    t.Start(args);
    ASSERT_TRUE(t.WaitConsole("probe: loops", 10000)) << t.Console();
    if (c.swipe) {
      EXPECT_TRUE(t.SwipeUntil(c.swipe, c.want)) << t.Console();
    } else {
      EXPECT_TRUE(t.WaitConsole(c.want, 5000)) << t.Console();
    }
    if (!strcmp(c.name, "key 0 under algorithm 38")) {
      EXPECT_EQ(t.Console().find("SaleTrans"), std::string::npos);
    }
    EXPECT_EQ(t.WaitExit(0), -1);
  }
}

TEST(Dispatcher, BadSwipeIsNoCardAndTheLoopGoesOn) {
  Terminal t;
  t.Deliver(std::string("TERMINAL.FASTSALE=1\n") + kRoutedCard);
  t.Start({"loop"});
  ASSERT_TRUE(t.WaitConsole("probe: loops", 10000));
  const size_t beeps = Count(t.Log(), "beep 2700 600");
  t.Swipe("6037991234567=251210100");  // 23 characters
  // The error box holds the screen for 1 s and its beep; what is swiped meanwhile is dropped.
  ASSERT_TRUE(t.WaitLogCount("beep 2700 600", beeps, 20000)) << t.Console();
  ASSERT_EQ(t.Control("mark"), "ok");
  ASSERT_TRUE(t.AwaitKeyWait(true));
  EXPECT_TRUE(t.SwipeUntil("6037991234567890=25121010000012345678", "SaleTrans(0)")) << t.Console();
  EXPECT_EQ(Count(t.Console(), "SaleTrans(0)"), 1);
}

TEST(Loops, WaitForEventsInsteadOfSpinning) {
  struct {
    const char *name, *lines;
  } cases[] = {
      {"idle", ""},
      {"calculator", "TERMINAL.ExternalDeviceTYPE=3\n"},
      {"calculator with cash register", "TERMINAL.ExternalDeviceTYPE=3\nTRANSACTION.PCPOS=1\n"},
      {"cash-register variant", "TRANSACTION.PCPOSPLOVEN=1\n"},
  };
  std::vector<Terminal *> terms;
  for (auto &c : cases) {
    Terminal *t = new Terminal;
    t->Deliver(c.lines);
    t->Start({"loop"});
    terms.push_back(t);
  }
  for (auto *t : terms) ASSERT_TRUE(t->WaitConsole("probe: loops", 10000));
  std::vector<long> before;
  for (auto *t : terms) before.push_back(t->CpuMs());
  SleepMs(1500);
  for (size_t i = 0; i < terms.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(terms[i]->WaitExit(0), -1) << terms[i]->Console();
    EXPECT_LT(terms[i]->CpuMs() - before[i], 300) << "busy for most of 1.5 seconds";
    delete terms[i];
  }
}

}  // namespace
