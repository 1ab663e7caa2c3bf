// The real program on the simulated terminal, driven through tools/terminal:
// the home screen at boot, the journal compaction and the configuration
// restore with their restarts, and keys and swipes reaching the dispatcher.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TranObj.h"
#include "ZAVPOS.h"
#include "sim_terminal.h"
#include "stan_journal.h"
#include "text_files.h"

namespace {

using textfiles::Count;
using textfiles::ReadFile;
using textfiles::SleepMs;

using simterm::Output;

class Term : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(ZAV_BINARY_DIR) + "/idle-terminals/" + info->name();
    Output("rm -rf '" + dir_ + "'");
    Output("mkdir -p '" + install() + "'");
  }
  void TearDown() override {
    Terminal("stop");
    if (!HasFailure()) Output("rm -rf '" + dir_ + "'");
  }

  std::string install() const { return dir_ + "/home/user0/ZAVPOS"; }
  std::string File(const std::string &name) const { return install() + "/" + name; }

  // Runs tools/terminal with these arguments; its output.
  std::string Terminal(const std::string &args, int *status = nullptr) { return simterm::Terminal(dir_, args, status); }
  void Start(const std::string &configLines) {
    std::string conf = dir_ + "/test.conf";
    std::ofstream(conf) << configLines;
    int st;
    std::string out = Terminal("start --config '" + conf + "'", &st);
    ASSERT_EQ(st, 0) << out;
  }
  std::string Log() const { return ReadFile(dir_ + "/terminal.log"); }
  std::string Console() const { return ReadFile(dir_ + "/console.log"); }
  bool WaitFor(const std::string &what, int count, bool console, int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
      if (Count(console ? Console() : Log(), what) >= count) return true;
      SleepMs(20);
    }
    return false;
  }

  // Sends a key or swipe once the program looks for keys (what arrives before
  // the idle wait begins is dropped by it) until the console shows `want`
  // count times: a screen of the start-up that reads keys may take it first.
  bool Reach(const std::string &args, const std::string &want, int count) {
    for (int attempt = 0; attempt < 6; attempt++) {
      Idle();
      int st;
      std::string out = Terminal(args, &st);
      EXPECT_EQ(st, 0) << out;
      if (WaitFor(want, count, true, 20000)) return true;
    }
    return false;
  }
  // Returns once the program waits for a key (with "--new", on a screen other
  // than the one Mark remembered).
  void Idle(const char *how = "") {
    int st;
    std::string out = Terminal(std::string("wait-keys ") + how, &st);
    EXPECT_EQ(st, 0) << out;
  }
  void Mark() {
    int st;
    std::string out = Terminal("mark", &st);
    EXPECT_EQ(st, 0) << out;
  }

  void Journal(int n) { WriteStanJournal(File("TRANSACTION.DB"), n); }
  std::vector<int> JournalStans() const { return ReadJournalStans(File("TRANSACTION.DB"), false); }

  std::string dir_;
};

const char kReady[] = "zavpos: start-up done";
const char kRestarted[] = "supervisor: terminal restart";

TEST_F(Term, BootsToTheHomeScreen) {
  Start("TERMINAL.NAME=فروشگاه نمونه\nTRANSACTION.MEDIA=IP\n");
  std::string png = std::string(ZAV_BINARY_DIR) + "/idle-home-screen.png";
  int st;
  std::string out = Terminal("screen '" + png + "'", &st);
  ASSERT_EQ(st, 0) << out;
  std::string pix = Output("'" ZAV_SOURCE_DIR "/tests/idle/png_pixels.py' '" + png + "' 2,124 2,64");
  // The first slide, below the 24-row status bar: its gradient at rows 100 and 40.
  EXPECT_EQ(pix, "41 143 194\n16 118 169\n");
  auto inBox = [&](int x, int y, int w, int h) {
    return atoi(Output("'" ZAV_SOURCE_DIR "/tests/idle/png_pixels.py' '" + png + "' --box " + std::to_string(x) + " " +
                       std::to_string(y + 24) + " " + std::to_string(w) + " " + std::to_string(h) + " 255 255 255")
                    .c_str());
  };
  EXPECT_GT(inBox(160, 1, 158, 16), 100) << "the terminal's name at the top right";
  EXPECT_EQ(inBox(0, 1, 100, 16), 0);
  EXPECT_GT(inBox(2, 197, 150, 16), 100) << "the medium at the bottom left";
  EXPECT_GT(inBox(230, 197, 88, 16), 50) << "the date at the bottom right";
  EXPECT_EQ(Count(Log(), "restart"), 0);
}

TEST_F(Term, JournalOfThreeThousandIsCompactedAndTheTerminalRestarts) {
  Journal(3000);
  Start("");
  // A dispatched transaction checks the journal size when it ends.
  ASSERT_TRUE(Reach("key 6", "BillPayTrans(1)", 1)) << Console();
  Terminal("key cancel");  // the scan ends
  ASSERT_TRUE(WaitFor(kRestarted, 1, false, 30000)) << Log() << Console();
  ASSERT_TRUE(WaitFor(kReady, 2, false, 30000)) << Log();
  std::vector<int> stans = JournalStans();
  ASSERT_EQ(stans.size(), 2000u);
  EXPECT_EQ(stans.front(), 1001);
  EXPECT_EQ(stans.back(), 3000);
  EXPECT_NE(Console().find("ret:1"), std::string::npos) << Console();
  // Compacted once: the terminal then stays up.
  ASSERT_TRUE(Reach("key 6", "BillPayTrans(1)", 2)) << Console();
  Idle();  // back at the home screen: the size check is behind it
  EXPECT_EQ(Count(Log(), kRestarted), 1);
  EXPECT_EQ(JournalStans().size(), 2000u);
}

TEST_F(Term, JournalOfTwoThousandNineHundredNinetyNineIsLeftAlone) {
  Journal(2999);
  Start("");
  ASSERT_TRUE(Reach("key 6", "BillPayTrans(1)", 1)) << Console();
  Idle();
  EXPECT_EQ(Count(Log(), "restart"), 0) << Log();
  EXPECT_EQ(JournalStans().size(), 2999u);
}

TEST_F(Term, BrokenTerminalIdentifierIsRestoredFromTheBackup) {
  // The backup: a sound store, made by the key store itself in a process of its own.
  std::string made = dir_ + "/sound.xml";
  pid_t p = fork();
  if (p == 0) {
    InitializeConfig(made.c_str(), "/nonexistent", nullptr);
    PutCfgData("ACQS._1.HOST.TID", "87654321", 8);
    PutCfgData("ACQS._1.HOST.MID", "543210987654321", 15);
    PutCfgData("TERMINAL.NEEDTMS", "1", 1);
    _exit(0);
  }
  waitpid(p, nullptr, 0);
  std::ofstream(File("INTERNALCFG_B.XML"), std::ios::binary) << ReadFile(made) << std::string(100, '\0');
  Start("ACQS._1.HOST.TID=123\n");
  ASSERT_TRUE(WaitFor(kRestarted, 1, false, 30000)) << Log() << Console();
  ASSERT_TRUE(WaitFor(kReady, 2, false, 30000)) << Log();
  std::string store = ReadFile(File("INTERNALCFG.XML"));
  EXPECT_NE(store.find("87654321"), std::string::npos) << store;
  EXPECT_NE(store.find("543210987654321"), std::string::npos);
  Idle();  // the restarted program at its home screen, past the store's check
  EXPECT_EQ(Count(Log(), kRestarted), 1) << Log();
}

TEST_F(Term, KeysAndSwipesReachTheDispatcher) {
  // The swiped card's range and acquirer come with it.
  Start(
      "TERMINAL.FASTSALE=1\nMENU.CUSTOMER._1.STATUS=1\nCARDBINS.COUNT=1\nCARDBINS.RANGE_1.LOW=603799\n"
      "CARDBINS.RANGE_1.HIGH=603799\nACQS.COUNT=1\nACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\n"
      "ACQS._1.ISSUERS._1.BINRANGES.COUNT=1\nACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n");
  struct {
    const char *args, *want, *then;
  } cases[] = {
      {"key 3", "ZAVKEY_3", "key cancel"},                   // the support menu's admin password: cancelled
      {"key back", "ManageQRTrans: QR menu", "key cancel"},  // its menu waits for keys: left with cancel
      {"key 6", "BillPayTrans(1)", nullptr},                 // last: its scan takes the keys after it
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_TRUE(Reach(c.args, c.want, 1)) << Console();
    if (!c.then) continue;
    Idle();
    Mark();
    int st;
    EXPECT_EQ((Terminal(c.then, &st), st), 0);
    Idle("--new");  // back at the home screen
  }
  EXPECT_EQ(Count(Log(), "restart"), 0);
}

// Key 0 and a fast-sale swipe start the purchase: it takes the card, the amount
// and then the PIN with its own key tone.
TEST_F(Term, KeyZeroAndSwipeStartThePurchase) {
  Start(
      "TERMINAL.BEEPKEYBOARD=0\nTERMINAL.FASTSALE=1\nMENU.CUSTOMER._1.STATUS=1\nCARDBINS.COUNT=1\n"
      "CARDBINS.RANGE_1.LOW=603799\n"
      "CARDBINS.RANGE_1.HIGH=603799\nACQS.COUNT=1\nACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\n"
      "ACQS._1.ISSUERS._1.BINRANGES.COUNT=1\nACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n");
  const char kPinTone[] = "kbd beep=1 freq=2800";
  for (int round = 1; round <= 2; round++) {
    SCOPED_TRACE(round);
    Idle("--new");  // the home screen, after the start or the cancel
    if (round == 1) {
      Mark();
      Terminal("key 0");
      Idle("--new");
    }
    Mark();
    Terminal("swipe 6037991234567890=25121010000012345678");
    Idle("--new");  // the amount
    Terminal("key 1 5 0 0 enter");
    EXPECT_TRUE(WaitFor(kPinTone, round, false, 60000)) << Log();
    Mark();
    Terminal("key cancel");
  }
  EXPECT_EQ(Count(Log(), "restart"), 0);
}

// The console goes to a file line by line: a program killed at a screen has
// left the last line it printed before it, not a buffer's worth fewer.
TEST_F(Term, KilledProgramLeavesItsLastConsoleLine) {
  Start(
      "TERMINAL.FASTSALE=1\nCARDBINS.COUNT=1\nCARDBINS.RANGE_1.LOW=603799\nCARDBINS.RANGE_1.HIGH=603799\n"
      "ACQS.COUNT=1\nACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\nACQS._1.ISSUERS._1.BINRANGES.COUNT=1\n"
      "ACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n");
  Idle();
  Mark();
  int st;
  std::string out = Terminal("swipe 6037991234567890=25121010000012345678", &st);
  ASSERT_EQ(st, 0) << out;
  Idle("--new");  // the amount, asked after the card's split-settlement check printed its line
  const int pid = atoi(ReadFile(dir_ + "/zavpos.pid").c_str());
  ASSERT_GT(pid, 1);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(WaitFor("supervisor: program ended with status -9", 1, false, 30000)) << Log();
  EXPECT_NE(Console().find("szTempTashimBORLU:0"), std::string::npos) << Console();
}

// Settings of the wrong form, each on a new terminal driven as a merchant
// would: the program says what is wrong where it reads the setting and goes
// on, with no restart and no backup of the damage.
enum BadSteps { kStartOnly, kSwipe, kPurchase };
struct BadSetting {
  const char *name;
  std::string lines;
  BadSteps steps;
  const char *told;
  int times;  // the start-up check tells the terminal's own identifiers too
  bool damagedStore;
};

const std::string kCard =
    "TERMINAL.FASTSALE=1\nTRANSACTION.MEDIA=IP\nACQS._1.HOST.ETH._1.IP=127.0.0.1\nCARDBINS.RANGE_1.LOW=603799\n"
    "CARDBINS.RANGE_1.HIGH=603799\nACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\n"
    "ACQS._1.ISSUERS._1.BINRANGES.COUNT=1\nACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n";
const std::string kCounts = "CARDBINS.COUNT=1\nACQS.COUNT=1\n";
const std::string kPort = "ACQS._1.HOST.ETH._1.PORT=1\n";  // nothing listens: never reached
const char kTidTold[] = "شماره پایانه نادرست است";

class BadSettings : public Term {
 protected:
  void Run(const std::vector<BadSetting> &cases) {
    for (auto &c : cases) {
      SCOPED_TRACE(c.name);
      Terminal("stop");
      Output("rm -rf '" + dir_ + "'");
      Output("mkdir -p '" + install() + "'");
      if (c.damagedStore) std::ofstream(File("INTERNALCFG.XML")) << "<?xml version=\"1.0\"?>\n<config>\n  <key name=";
      Start(c.lines);
      const std::string told = std::string("setting fault shown: ") + c.told;
      if (c.steps != kStartOnly) {
        if (c.times == 2) {
          // The start-up check's box takes no card: past it first.
          ASSERT_TRUE(WaitFor(told, 1, true, 30000)) << Console();
          Mark();
          Idle("--new");
        }
        Idle();
        Mark();
        Terminal("swipe 6037991234567890=25121010000012345678");
        if (c.steps == kPurchase) {
          Idle("--new");  // the amount
          Mark();
          Terminal("key 1 5 0 0 0 0 enter");
          Idle("--new");  // the PIN
          Terminal("key 1 2 3 4 enter");
        }
      }
      EXPECT_TRUE(WaitFor(told, c.times, true, 60000)) << Console();
      // A restart loop came back within two seconds of the check.
      EXPECT_FALSE(WaitFor(kRestarted, 1, false, 3000)) << Log();
      EXPECT_EQ(Count(Log(), kReady), 1) << Log();
      if (c.times == 2) {
        EXPECT_EQ(access(File("INTERNALCFG_B.XML").c_str(), F_OK), -1) << "the damage was backed up";
      }
      if (c.damagedStore) {
        EXPECT_EQ(access(File("INTERNALCFG.XML.damaged").c_str(), F_OK), 0);
      }
    }
  }
};

TEST_F(BadSettings, TerminalAndMerchantIdentifiers) {
  Run({
      {"empty TID", kCard + kCounts + kPort + "ACQS._1.HOST.TID=\n", kPurchase, kTidTold, 2, false},
      {"TID of 9", kCard + kCounts + kPort + "ACQS._1.HOST.TID=123456789\n", kPurchase, kTidTold, 2, false},
      {"TID not digits", kCard + kCounts + kPort + "ACQS._1.HOST.TID=1234567a\n", kPurchase, kTidTold, 2, false},
      {"TID of 100 KB", kCard + kCounts + kPort + "ACQS._1.HOST.TID=" + std::string(100 * 1024, '7') + "\n", kPurchase,
       kTidTold, 2, false},
      {"MID of 40", kCard + kCounts + kPort + "ACQS._1.HOST.MID=" + std::string(40, '1') + "\n", kPurchase,
       "شماره پذیرنده نادرست است", 2, false},
  });
}

TEST_F(BadSettings, HostPorts) {
  const char told[] = "شماره پورت مرکز نادرست است";
  Run({
      {"port 80a0", kCard + kCounts + "ACQS._1.HOST.ETH._1.PORT=80a0\n", kPurchase, told, 1, false},
      {"port 65536", kCard + kCounts + "ACQS._1.HOST.ETH._1.PORT=65536\n", kPurchase, told, 1, false},
      {"port of 100 KB", kCard + kCounts + "ACQS._1.HOST.ETH._1.PORT=" + std::string(100 * 1024, '8') + "\n", kPurchase,
       told, 1, false},
  });
}

TEST_F(BadSettings, PinBlockKey) {
  const char told[] = "کلید رمز پایانه نادرست است";
  const std::string head = kCard + kCounts + kPort + "TRANSACTION.PINBLOCKKEY=";
  Run({
      {"empty key", head + "\n", kPurchase, told, 1, false},
      {"key of 17", head + "9E3F61BD27C5A04D1\n", kPurchase, told, 1, false},
      {"key not hexadecimal", head + "9E3F61BD27C5A04G\n", kPurchase, told, 1, false},
      {"key of 100 KB", head + std::string(100 * 1024, 'A') + "\n", kPurchase, told, 1, false},
  });
}

TEST_F(BadSettings, CardRoutingCounts) {
  const char told[] = "تنظیمات کارت نادرست است";
  Run({
      {"count not digits", kCard + kPort + "CARDBINS.COUNT=1x\nACQS.COUNT=1\n", kSwipe, told, 1, false},
      {"huge count", kCard + kPort + "CARDBINS.COUNT=1\nACQS.COUNT=99999999999\n", kSwipe, told, 1, false},
      {"negative count", kCard + kPort + "CARDBINS.COUNT=-1\nACQS.COUNT=1\n", kSwipe, told, 1, false},
  });
}

TEST_F(BadSettings, AtStartUp) {
  Run({
      {"damaged store", "", kStartOnly, "فایل تنظیمات آسیب دیده بود", 1, true},
      {"cash-register port 80a0",
       "TRANSACTION.PCPOS=1\nTERMINAL.PCPOSTYPE=2\nTERMINAL.PCPOSLISTEN=127.0.0.1\nTERMINAL.PCPOSPORT=80a0\n",
       kStartOnly, "پورت ارتباط با صندوق باز نشد", 1, false},
  });
}

}  // namespace
