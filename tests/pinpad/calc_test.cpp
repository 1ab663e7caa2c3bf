// The amount devices over their serial lines in this process: the receiver
// taking a scale's and a TLV device's amounts on the port TERMINAL.PCPOSTYPE
// chooses (and leaving the lines to the cash-register mode), and the
// calculator mode refusing empty and short messages and running the purchase
// of a message's amount against tools/host.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AmountDevice.h"
#include "HostEntries.h"
#include "IdleLoop.h"
#include "Journal.h"
#include "OnlineEngine.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "host_proc.h"
#include "magcard.h"
#include "magstripe.h"
#include "serial.h"
#include "steps_env.h"
#include "uart.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// The device's end of a serial line of this terminal.
class Line {
 public:
  explicit Line(const char *device) {
    fd_ = simSerialCreate(device);
    slave_ = open((st::root() + device).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Line() {
    close(fd_);
    close(slave_);
  }
  bool Send(const Bytes &b) { return write(fd_, b.data(), b.size()) == (ssize_t)b.size(); }

 private:
  int fd_, slave_;
};

// Receiver passes until an amount is taken or the deadline passes.
int AmountWithin(int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    ReceiverPass();
    int a = TakeExtDevAmount();
    if (a != 0) return a;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

Bytes Scale(const std::string &amount) {
  Bytes b = {0x00, 0x17, 0x06, (unsigned char)amount.size()};
  b.insert(b.end(), amount.begin(), amount.end());
  b.insert(b.end(), {0x0D, 0x00});
  return b;
}

Bytes TlvFrame(const std::string &amount) {
  Bytes tlv = {0x72,
               0x00,
               (unsigned char)(amount.size() + 4),
               0xB1,
               (unsigned char)(amount.size() + 2),
               0x81,
               (unsigned char)amount.size()};
  tlv.insert(tlv.end(), amount.begin(), amount.end());
  Bytes b = {0x02, 0x00, (unsigned char)(tlv.size() + 1), 0x01};
  b.insert(b.end(), tlv.begin(), tlv.end());
  return b;
}

class AmountLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ps::put("TRANSACTION.PCPOS", "0");
    while (TakeExtDevAmount() != 0) {
    }
  }
  void TearDown() override {
    portClose(0);
    portClose(6);
  }
};

TEST_F(AmountLines, ReceiverTakesEachDeviceOnItsPort) {
  struct Case {
    const char *name, *device, *portType, *deviceType;
    Bytes bytes;
    int amount;
  } cases[] = {
      {"scale on the RS-232 port", "/dev/ttyS3", "0", "1", Scale("150000"), 150000},
      {"TLV device on the USB port", "/dev/ttyGS0", "1", "2", TlvFrame("275000"), 275000},
      {"scale on the USB port", "/dev/ttyGS0", "1", "1", Scale("42"), 42},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Line line(c.device);
    ps::put("TERMINAL.PCPOSTYPE", c.portType);
    ps::put("TERMINAL.ExternalDeviceTYPE", c.deviceType);
    ReceiverPass();  // the port opened for the device
    ASSERT_TRUE(line.Send(c.bytes));
    EXPECT_EQ(AmountWithin(60000), c.amount);
    EXPECT_EQ(TakeExtDevAmount(), 0);  // taken once
  }
}

TEST_F(AmountLines, CashRegisterModeOwnsTheLines) {
  Line line("/dev/ttyS3");
  ps::put("TERMINAL.PCPOSTYPE", "0");
  ps::put("TERMINAL.ExternalDeviceTYPE", "1");
  ReceiverPass();
  ps::put("TRANSACTION.PCPOS", "1");
  ASSERT_TRUE(line.Send(Scale("5000")));
  for (int i = 0; i < 20; ++i) ReceiverPass();
  EXPECT_EQ(TakeExtDevAmount(), 0);
  // The bytes waited on the line for the receiver.
  ps::put("TRANSACTION.PCPOS", "0");
  EXPECT_EQ(AmountWithin(60000), 5000);
}

// The calculator's message: 19 bytes, then the block of the documented example
// (its amount 150000 under the default scrambler settings).
Bytes CalcMessage() {
  Bytes m = {'C', 'A', 'L', 'C', '0', '0', '0', '1', '-', 'X', 'Y', 'Z', '-', '0', '0', '0', '0', '0', '0'};
  const char *hex = "CF1BA8B145217E820066CCBA50217E824F";
  for (size_t i = 0; i < 34; i += 2) m.push_back((unsigned char)std::stoi(std::string(hex + i, 2), nullptr, 16));
  return m;
}

class Calculator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    simMagCreate("/dev/magcard0");
    magOpen();
  }
  void SetUp() override {
    ps::put("TERMINAL.ExternalDeviceTYPE", "3");
    ps::put("TRANSACTION.PCPOS", "0");
    ps::put("TRANSACTION.PCPOSSWIPE", "0");
    for (const char *k :
         {"TERMINAL.CALCUNSCRAMBLETABLE", "TERMINAL.CALCSCRAMBLETABLE", "TERMINAL.CALCCONST1", "TERMINAL.CALCCONST2"})
      ps::put(k, "");
    Journal_Clear(JOURNAL_TRAN);
  }
  void TearDown() override { portClose(0); }
  // One run of the mode while the calculator sends bytes; with customer, the
  // card and PIN of the purchase it starts.
  int Run(const Bytes &bytes, bool customer = false) {
    Line line("/dev/ttyS3");
    size_t mark = st::logMark();
    std::atomic<bool> stop{false};
    st::Shot idle = st::shot();
    std::thread calc([&] {
      EXPECT_TRUE(line.Send(bytes));
      if (customer) ps::cardAndPin(mark, idle, stop);
    });
    int r = ExternalDeviceLoop();
    stop = true;
    calc.join();
    return r;
  }
};

TEST_F(Calculator, EmptyAndShortMessagesStartNothing) {
  Bytes whole = CalcMessage();
  struct Case {
    const char *name;
    Bytes bytes;
    int result;
  } cases[] = {
      {"first byte 0", Bytes(20, 0), -1},
      {"9 bytes", Bytes(whole.begin(), whole.begin() + 9), 1048577},
      {"the block cut short", Bytes(whole.begin(), whole.end() - 1), 1048577},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ps::newRecord(0);
    EXPECT_EQ(Run(c.bytes), c.result);
    EXPECT_EQ(g_TranObj.TransType, 0);
    EXPECT_LE(Journal_Count(JOURNAL_TRAN), 0);
  }
  // Other scrambler settings read the same block as no amount.
  ps::put("TERMINAL.CALCCONST1", "5A");
  EXPECT_EQ(Run(whole), 1048577);
}

TEST_F(Calculator, MessageRunsThePurchaseOfItsAmount) {
  HostProc host("always 0200 approve\nalways 0220 approve\n");
  ASSERT_GT(host.port(), 0);
  ps::purchaseSettings(host.port());
  ps::put("TERMINAL.ExternalDeviceTYPE", "3");
  ps::oneCardRange();
  magReset();
  EXPECT_EQ(Run(CalcMessage(), true), 0);
  WaitPendingTrans();
  DisconnectHostWithMsg(1);
  ASSERT_TRUE(host.WaitLines(1, "recv", {"0200"}));
  EXPECT_NE(host.Lines("recv", {"0200"})[0].find("000000150000"), std::string::npos);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 1);
  EXPECT_EQ(g_TranObj.bFromPcPos, 0);
}

}  // namespace
