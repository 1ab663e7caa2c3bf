// Two terminals joined by a serial line: this process is the master on its
// port 0, the real program on a simulated terminal of the PIN-pad series is
// the PIN pad on its port 1, and a relay between the two pseudo-terminals is
// the cable. The echo, a card swiped and PIN 1234 typed on the PIN pad giving
// the master the field 52 that openssl computes for that card, a cancel on the
// PIN pad, and the PIN pad switched off.
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "OnlineEngine.h"
#include "Pinpad.h"
#include "Timers.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "serial.h"
#include "sim_terminal.h"
#include "steps_env.h"
#include "text_files.h"

namespace {

const char kKey[] = "9E3F61BD27C5A04D";
const char kPan[] = "6037991234567890";
const char kTrack[] = "6037991234567890=25121010000012345678";

using simterm::Output;

// ISO 9564 format 0 of the PIN and card number, enciphered by openssl.
std::string OpensslBlock(const std::string &pin, const std::string &pan) {
  std::string pinField = "0" + std::to_string(pin.size()) + pin + std::string(14 - pin.size(), 'F');
  std::string panField = "0000" + pan.substr(pan.size() - 13, 12);
  std::string clear;
  for (int i = 0; i < 16; i++)
    clear += "0123456789ABCDEF"[std::stoi(pinField.substr(i, 1), nullptr, 16) ^
                                std::stoi(panField.substr(i, 1), nullptr, 16)];
  std::string out = Output("printf '%s' '" + clear + "' | xxd -r -p | openssl enc -des-ecb -nopad -K " + kKey +
                           " -provider legacy -provider default | xxd -p -u");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

using textfiles::Hex;

void Raw(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  cfsetispeed(&t, B115200);
  cfsetospeed(&t, B115200);
  tcsetattr(fd, TCSANOW, &t);
}

// The cable: bytes from each master go to the other.
class Cable {
 public:
  Cable(int a, int b) : a_(a), b_(b) {
    th_ = std::thread([this] {
      while (!stop_) {
        pollfd p[2] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}};
        if (poll(p, 2, 50) <= 0) continue;
        Move(p[0], a_, b_);
        Move(p[1], b_, a_);
      }
    });
  }
  ~Cable() {
    stop_ = true;
    th_.join();
  }

 private:
  static void Move(const pollfd &p, int from, int to) {
    if (!(p.revents & POLLIN)) return;
    char buf[512];
    ssize_t n = read(from, buf, sizeof buf);
    for (ssize_t at = 0; n > 0 && at < n;) {
      ssize_t w = write(to, buf + at, (size_t)(n - at));
      if (w <= 0) return;
      at += w;
    }
  }
  int a_, b_;
  std::atomic<bool> stop_{false};
  std::thread th_;
};

class PinpadPair : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Output("mkdir -p '" ZAV_BINARY_DIR "/pinpad-terminals'");
    char tmpl[] = ZAV_BINARY_DIR "/pinpad-terminals/pairXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = new std::string(tmpl);
    Output("mkdir -p '" + *dir_ + "/dev' '" + *dir_ + "/home/user0/ZAVPOS'");
    // The PIN pad's port 1.
    device_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(device_, 0);
    char slave[128];
    ASSERT_EQ(grantpt(device_), 0);
    ASSERT_EQ(unlockpt(device_), 0);
    ASSERT_EQ(ptsname_r(device_, slave, sizeof slave), 0);
    Raw(device_);
    ASSERT_EQ(symlink(slave, (*dir_ + "/dev/ttyS1").c_str()), 0);
    deviceSlave_ = open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // This terminal's port 0.
    master_ = simSerialCreate("/dev/ttyS3");
    ASSERT_GE(master_, 0);
    masterSlave_ = open((st::root() + "/dev/ttyS3").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    cable_ = new Cable(master_, device_);

    std::ofstream(*dir_ + "/pinpad.conf") << "TERMINAL.PINPADMODE=0\n"
                                             "TRANSACTION.PINBLOCKKEY="
                                          << kKey
                                          << "\nCARDBINS.COUNT=1\nCARDBINS.RANGE_1.LOW=603799\n"
                                             "CARDBINS.RANGE_1.HIGH=603799\nACQS.COUNT=1\n"
                                             "ACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\n"
                                             "ACQS._1.ISSUERS._1.BINRANGES.COUNT=1\n"
                                             "ACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n";
    int st;
    std::string out = Terminal("start --config '" + *dir_ + "/pinpad.conf' --serial 300000000042", &st);
    ASSERT_EQ(st, 0) << out;
    bool up = false;
    for (int waited = 0; waited < 120000 && !up; waited += 100) {
      up = textfiles::ReadFile(*dir_ + "/terminal.log").find("PIN-pad device mode") != std::string::npos;
      if (!up) textfiles::SleepMs(100);
    }
    ASSERT_TRUE(up) << textfiles::ReadFile(*dir_ + "/console.log");
  }
  static void TearDownTestSuite() {
    Terminal("stop");
    delete cable_;
    for (int fd : {device_, deviceSlave_, master_, masterSlave_})
      if (fd >= 0) close(fd);
    if (!::testing::UnitTest::GetInstance()->Failed()) Output("rm -rf '" + *dir_ + "'");
    delete dir_;
  }
  void SetUp() override {
    ps::purchaseSettings(0);
    ps::put("TRANSACTION.PINPAD", "1");
    ps::put("TERMINAL.PINPADWAIT", "");
    ps::oneCardRange();
    ps::newRecord(TRANS_SALE, "", "000000150000");
    ClearTimeout(&m_timeoutPinpad);
  }
  void TearDown() override { WaitPreDial(); }

  static std::string Terminal(const std::string &args, int *status = nullptr) {
    return simterm::Terminal(*dir_, args, status);
  }
  // The PIN pad's screen looks for keys, other than the one marked before.
  static void NewScreen() {
    int st;
    std::string out = Terminal("wait-keys --new 120", &st);
    EXPECT_EQ(st, 0) << out;
    out = Terminal("mark", &st);
    EXPECT_EQ(st, 0) << out;
  }
  // Runs the master's command on a thread while the PIN pad is driven here.
  int WithPinpad(int (*command)(), void (*drive)()) {
    int st;
    std::string out = Terminal("wait-keys 120", &st);
    EXPECT_EQ(st, 0) << out;
    Terminal("mark");
    int r = -999;
    std::thread m([&] { r = command(); });
    drive();
    m.join();
    return r;
  }

  static std::string *dir_;
  static int device_, deviceSlave_, master_, masterSlave_;
  static Cable *cable_;
};

std::string *PinpadPair::dir_;
int PinpadPair::device_ = -1, PinpadPair::deviceSlave_ = -1, PinpadPair::master_ = -1, PinpadPair::masterSlave_ = -1;
Cable *PinpadPair::cable_;

int TrackPin() { return SendPinpadTrackPin(1); }

TEST_F(PinpadPair, EchoAndLogon) {
  EXPECT_EQ(SendPinpadEcho(), 100);
  EXPECT_EQ(SendPinpadLogon(), 1);
}

TEST_F(PinpadPair, SwipeAndPinGiveTheMasterItsField52) {
  int r = WithPinpad(TrackPin, [] {
    NewScreen();  // the swipe box
    Terminal(std::string("swipe ") + kTrack);
    NewScreen();  // the PIN prompt with the amount
    Terminal("key 1 2 3 4 enter");
  });
  ASSERT_EQ(r, 1);
  EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F2), kPan);
  EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F35), kTrack);
  EXPECT_EQ(Hex(TranSlot(&g_TranObj, TRAN_SLOT_F52), 8), OpensslBlock("1234", kPan));
  EXPECT_EQ(IsPinpadTimeout(), 1);
  // The PIN pad's console holds neither the PIN block nor the card number.
  std::string console = textfiles::ReadFile(*dir_ + "/console.log");
  EXPECT_EQ(console.find(OpensslBlock("1234", kPan)), std::string::npos);
  EXPECT_EQ(console.find(kPan), std::string::npos);
}

TEST_F(PinpadPair, CancelOnThePinpad) {
  struct Case {
    const char *name;
    void (*drive)();
  } cases[] = {
      {"at the swipe box",
       [] {
         NewScreen();
         Terminal("key cancel");
       }},
      {"at the PIN prompt",
       [] {
         NewScreen();
         Terminal(std::string("swipe ") + kTrack);
         NewScreen();
         Terminal("key cancel");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearTimeout(&m_timeoutPinpad);
    memset(TranSlot(&g_TranObj, TRAN_SLOT_F52), 'B', 8);
    EXPECT_EQ(WithPinpad(TrackPin, c.drive), 22);
    EXPECT_EQ(Hex(TranSlot(&g_TranObj, TRAN_SLOT_F52), 8), Hex("BBBBBBBB", 8));
  }
}

// The response code and the host's time: the PIN pad's clock follows only a real date.
TEST_F(PinpadPair, ResponseCodeSetsTheClockOnlyFromARealDate) {
  auto count = [](const std::string &what) {
    return textfiles::Count(textfiles::ReadFile(*dir_ + "/terminal.log"), what);
  };
  struct Case {
    const char *when;
    int clockSet;
  } cases[] = {
      {"250230120000", 0},  // 30 February
      {"3006151200", 0},
      {"300615120000", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.when);
    const int beeps = count("beep 2580 500"), sets = count("clock set");
    memcpy(g_TranObj.RespCode, "00", 2);
    snprintf(g_TranObj.szHostDateTime, sizeof g_TranObj.szHostDateTime, "%s", c.when);
    EXPECT_EQ(SendPinpadRescode(), 1);
    // The PIN pad beeps as it takes the command, then shows the result.
    for (int waited = 0; waited < 60000 && count("beep 2580 500") == beeps; waited += 50) textfiles::SleepMs(50);
    ASSERT_GT(count("beep 2580 500"), beeps);
    Terminal("wait-keys 120");
    EXPECT_EQ(count("clock set"), sets + c.clockSet);
  }
  EXPECT_EQ(count("clock set 2030-06-15 12:00:00"), 1);
}

// Last: the PIN pad is switched off, and the master gives up after its wait.
TEST_F(PinpadPair, SilentPinpad) {
  Terminal("stop");
  // What the PIN pad sent before it went off is no answer to what follows:
  // read it off the line until the line has been quiet a while.
  for (int quiet = 0, waited = 0; quiet < 500 && waited < 30000; waited += 50) {
    pollfd p = {masterSlave_, POLLIN, 0};
    char junk[256];
    if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN) && read(masterSlave_, junk, sizeof junk) > 0) {
      quiet = 0;
      continue;
    }
    quiet += 50;
  }
  ps::put("TERMINAL.PINPADWAIT", "3");
  EXPECT_EQ(SendPinpadTrackPin(1), -4);
  EXPECT_EQ(IsPinpadTimeout(), 0);
  EXPECT_EQ(SendPinpadEcho(), -4);
}

}  // namespace
