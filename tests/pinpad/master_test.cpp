// This terminal as the master of an external PIN pad on serial port 0, in this
// process on the headless display; the PIN pad is a test thread on the other
// end of the port's pseudo-terminal. The commands' bytes, the replies that are
// stored and the ones refused with nothing stored, a silent PIN pad, a cancel,
// and a late answer that is never taken for the next command's reply.
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "FlowSteps.h"
#include "HostEntries.h"
#include "OnlineEngine.h"
#include "Pinpad.h"
#include "Timers.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "host_proc.h"
#include "pinpad_peer.h"
#include "serial.h"
#include "steps_env.h"
#include "text_files.h"
#include "uart.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kTrack[] = "6037991234567890=25121010000012345678";

std::string Text(const std::string &frame) { return frame.substr(0, frame.find('\0')); }

using textfiles::Hex;

class PinpadMaster : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = new HostProc(); }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ps::purchaseSettings(host_->port());
    ps::put("TRANSACTION.PINPAD", "1");
    ps::put("CARDBINS.COUNT", "2");
    ps::put("CARDBINS.RANGE_1.LOW", "603799");
    ps::put("CARDBINS.RANGE_1.HIGH", "603799");
    ps::put("CARDBINS.RANGE_2.LOW", "627412");
    ps::put("CARDBINS.RANGE_2.HIGH", "627412");
    ps::put("ACQS.COUNT", "1");
    ps::put("ACQS._1.ISSUERS.COUNT", "1");
    ps::put("ACQS._1.ISSUERS._1.ID", "MELLI");
    ps::put("ACQS._1.ISSUERS._1.BINRANGES.COUNT", "2");
    ps::put("ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1");
    ps::put("ACQS._1.ISSUERS._1.BINRANGES._2", "RANGE_2");
    ps::put("TERMINAL.PINPADWAIT", "");
    ps::newRecord(TRANS_SALE, "", "000000150000");
    ClearTimeout(&m_timeoutPinpad);
    kbFlush();
    ASSERT_TRUE(pad_.ok());
  }
  void TearDown() override {
    WaitPreDial();
    DisconnectHost(1);
    portClose(0);
  }
  // Runs the command here while the pad thread reads it and gives the answer
  // (none when answer is empty); the command's bytes in *sent.
  int Run(const std::function<int()> &command, const std::string &answer, std::string *sent = nullptr) {
    std::string got;
    std::thread pad([&] {
      got = pad_.Command();
      if (!answer.empty()) {
        EXPECT_TRUE(pad_.Answer(answer));
      }
    });
    int r = command();
    pad.join();
    if (sent) *sent = got;
    return r;
  }
  // Marks fields 2, 35 and 52 so that what a refused reply leaves can be seen.
  void Mark() {
    memset(TranSlot(&g_TranObj, TRAN_SLOT_F2), 'P', 16);
    memset(TranSlot(&g_TranObj, TRAN_SLOT_F52), 'B', 8);
  }
  std::string F2() const { return TranSlot(&g_TranObj, TRAN_SLOT_F2); }
  std::string F35() const { return TranSlot(&g_TranObj, TRAN_SLOT_F35); }
  std::string F52() const { return Hex(TranSlot(&g_TranObj, TRAN_SLOT_F52), 8); }

  static HostProc *host_;
  PinpadPeer pad_{st::root()};
};

HostProc *PinpadMaster::host_ = nullptr;

TEST_F(PinpadMaster, TrackAndPinRepliesStoredOrRefused) {
  const std::string marked = Hex("BBBBBBBB", 8);
  struct Case {
    const char *name, *reply;
    int result;
    const char *pan, *track, *block;  // NULL: left as it was
  } cases[] = {
      {"card and block", "6037991234567890=25121010000012345678*1A2B3C4D5E6F7081*37", 1, "6037991234567890", kTrack,
       "1A2B3C4D5E6F7081"},
      {"lower-case block", "6037991234567890=25121010000012345678*1a2b3c4d5e6f7081*37", 1, "6037991234567890", kTrack,
       "1A2B3C4D5E6F7081"},
      {"19-digit card number, up to the separator", "6274121234567890123=2512101000001234*0011223344556677*36", 1,
       "6274121234567890123", "6274121234567890123=2512101000001234", "0011223344556677"},
      {"the track cut at its told length", "6037991234567890=25121010000012345678*0011223344556677*21", 1,
       "6037991234567890", "6037991234567890=2512", "0011223344556677"},
      {"failure answer", "0", 22, nullptr, nullptr, nullptr},
      {"15-character block", "6037991234567890=25121010000012345678*1A2B3C4D5E6F708*37", 22, nullptr, nullptr, nullptr},
      {"block not hexadecimal", "6037991234567890=25121010000012345678*1A2B3C4D5E6F708G*37", 22, nullptr, nullptr,
       nullptr},
      {"no block", "6037991234567890=25121010000012345678**37", 22, nullptr, nullptr, nullptr},
      {"length past the track", "6037991234567890=25121010000012345678*1A2B3C4D5E6F7081*38", 22, nullptr, nullptr,
       nullptr},
      {"length past any track", "6037991234567890=25121010000012345678*1A2B3C4D5E6F7081*99", 22, nullptr, nullptr,
       nullptr},
      {"length of 1", "6037991234567890=25121010000012345678*1A2B3C4D5E6F7081*1", 22, nullptr, nullptr, nullptr},
      {"length not a number", "6037991234567890=25121010000012345678*1A2B3C4D5E6F7081*3x", 22, nullptr, nullptr,
       nullptr},
      {"12-digit card number", "603799123456=25121010000012345678*1A2B3C4D5E6F7081*33", 22, nullptr, nullptr, nullptr},
      {"20-digit card number", "60379912345678901234=2512101000001*1A2B3C4D5E6F7081*34", 22, nullptr, nullptr, nullptr},
      {"no separator after the number", "6037991234567890X25121010000012345678*1A2B3C4D5E6F7081*37", 22, nullptr,
       nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ps::newRecord(TRANS_SALE, "", "000000150000");
    Mark();
    ClearTimeout(&m_timeoutPinpad);
    std::string sent;
    int r = Run([] { return SendPinpadTrackPin(1); }, c.reply, &sent);
    EXPECT_EQ(r, c.result);
    ASSERT_EQ(sent.size(), 300u);
    EXPECT_EQ(Text(sent), "ZAVTRACKPIN*3*1*000000150000**0");
    EXPECT_EQ(sent.find_first_not_of('\0', Text(sent).size()), std::string::npos);
    EXPECT_EQ(F2(), c.pan ? c.pan : std::string(16, 'P'));
    if (c.track) {
      EXPECT_EQ(F35(), c.track);
    }
    EXPECT_EQ(F52(), c.block ? c.block : marked);
    // An accepted reply frees the PIN pad; a refused one leaves it busy.
    EXPECT_EQ(IsPinpadTimeout(), c.result == 1 ? 1 : 0);
    WaitPreDial();
  }
}

TEST_F(PinpadMaster, TrackOnlyAndPinOnly) {
  std::string sent;
  // The track: no PIN block wanted, field 52 left alone.
  Mark();
  EXPECT_EQ(Run([] { return SendPinpadTrack(0); }, std::string(kTrack) + "**37", &sent), 1);
  EXPECT_EQ(Text(sent), "TRACK*3*0*000000150000**0");
  EXPECT_EQ(F2(), "6037991234567890");
  EXPECT_EQ(F35(), kTrack);
  EXPECT_EQ(F52(), Hex("BBBBBBBB", 8));
  EXPECT_EQ(IsPinpadTimeout(), 1);

  // The PIN of a card read here: the command carries the track; the reply's track is not taken.
  ps::swipedCard();
  memset(TranSlot(&g_TranObj, TRAN_SLOT_F52), 'B', 8);
  EXPECT_EQ(Run([] { return SendPinpadPin(1); }, "6274121234567890123=2512*8899AABBCCDDEEFF*24", &sent), 1);
  EXPECT_EQ(Text(sent), std::string("PINPAD*3*1**") + kTrack + "*37");
  EXPECT_EQ(F52(), "8899AABBCCDDEEFF");
  EXPECT_EQ(F2(), "6037991234567890");

  EXPECT_EQ(Run([] { return SendPinpadPin(1); }, "0", &sent), 22);
  EXPECT_EQ(IsPinpadTimeout(), 0);
}

TEST_F(PinpadMaster, EchoLogonAndTheCommandsWithoutReply) {
  std::string sent;
  EXPECT_EQ(Run(SendPinpadEcho, "101010", &sent), 100);
  EXPECT_EQ(Text(sent), "ECHOKELVO");
  EXPECT_EQ(Run(SendPinpadEcho, "1100", &sent), 99);
  EXPECT_EQ(Run(SendPinpadLogon, "ZAVLOGON*1", &sent), 1);
  EXPECT_EQ(Text(sent), "ZAVLOGON*1");
  EXPECT_EQ(sent.size(), 300u);

  // The response code goes bare, the balance in its frame.
  memcpy(g_TranObj.RespCode, "51", 2);
  snprintf(g_TranObj.szHostDateTime, sizeof g_TranObj.szHostDateTime, "%s", "261227101500");
  EXPECT_EQ(Run(SendPinpadRescode, "", &sent), 1);
  EXPECT_EQ(sent, "RESCODE*51*261227101500");
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F4), 13, "%s", "000012345678");
  EXPECT_EQ(Run(SendPinpadBalance, "", &sent), 1);
  EXPECT_EQ(Text(sent), "BALANCE*000012345678");
  EXPECT_EQ(sent.size(), 300u);
}

TEST_F(PinpadMaster, SilentPinpadEndsWithItsError) {
  ps::put("TERMINAL.PINPADWAIT", "2");
  struct Case {
    const char *name;
    std::function<int()> command;
    int result;
    int busy;  // IsPinpadTimeout afterwards
  } cases[] = {
      {"track and PIN", [] { return SendPinpadTrackPin(1); }, -4, 0},
      {"track", [] { return SendPinpadTrack(1); }, -4, 0},
      {"echo", SendPinpadEcho, -4, 1},
      {"logon, after its own 5 s", SendPinpadLogon, -4, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearTimeout(&m_timeoutPinpad);
    auto t0 = Clock::now();
    EXPECT_EQ(Run(c.command, ""), c.result);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(60));
    EXPECT_EQ(IsPinpadTimeout(), c.busy);
  }
}

TEST_F(PinpadMaster, CancelOnThisTerminal) {
  // Key 27 while waiting: 32 (22 for the logon), nothing sent back to the PIN pad.
  struct Case {
    const char *name;
    std::function<int()> command;
    int result;
  } cases[] = {
      {"track and PIN", [] { return SendPinpadTrackPin(1); }, 32},
      {"PIN", [] { return SendPinpadPin(1); }, 32},
      {"logon", SendPinpadLogon, 22},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string sent;
    std::thread pad([&] { sent = pad_.Command(); });
    ps::Shown s = ps::runShown(c.command, {27});
    pad.join();
    EXPECT_EQ(s.result, c.result);
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(pad_.Command(300), "");
  }
  // The PIN pad answers the cancelled command late: the next command does not take that answer.
  ASSERT_TRUE(pad_.Answer(std::string(kTrack) + "*1A2B3C4D5E6F7081*37"));
  EXPECT_EQ(Run(SendPinpadEcho, "101010"), 100);
}

TEST_F(PinpadMaster, FlowsGoOnOnlyWithCardAndPin) {
  ps::put("TERMINAL.PINPADWAIT", "2");
  struct Case {
    const char *name, *reply;
    int step;  // FlowPinStep: -1 goes on
    int free;  // IsPinpadTimeout afterwards
  } cases[] = {
      {"card and PIN", "6037991234567890=25121010000012345678*1A2B3C4D5E6F7081*37", -1, 1},
      {"the PIN pad's failure", "0", 22, 1},
      {"a card no acquirer serves", "5022291234567890=2512101000001234567*1A2B3C4D5E6F7081*36", 22, 0},
      {"silent", "", 22, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ps::newRecord(TRANS_SALE, "", "000000150000");
    ClearTimeout(&m_timeoutPinpad);
    EXPECT_EQ(Run([] { return FlowPinStep(1); }, c.reply), c.step);
    EXPECT_EQ(IsPinpadTimeout(), c.free);
    WaitPreDial();
  }
  // A cancel at this terminal.
  ClearTimeout(&m_timeoutPinpad);
  std::thread pad([&] { pad_.Command(); });
  EXPECT_EQ(ps::runShown([] { return FlowPinStep(1); }, {27}).result, 22);
  pad.join();
}

TEST_F(PinpadMaster, PortThatDoesNotOpen) {
  unlink((st::root() + "/dev/ttyS3").c_str());
  int r = SendPinpadTrackPin(1);
  EXPECT_NE(r & 0x100000, 0) << r;
  EXPECT_NE(r & 0xFF, 0x20);
}

}  // namespace
