// The cash-register cycle in this process on the headless display: requests
// over the TCP link and over pseudo-terminals on the USB and RS-232 ports,
// each refused request with its answer and nothing of a transaction left
// behind, and a purchase against tools/host whose reply the cash register reads.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "CfgAccess.h"
#include "HostEntries.h"
#include "IdleLoop.h"
#include "Journal.h"
#include "MenuEntries.h"
#include "OnlineEngine.h"
#include "PcPos.h"
#include "PcPosTcp.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "host_proc.h"
#include "magcard.h"
#include "magstripe.h"
#include "serial.h"
#include "steps_env.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cash register's end of a line: a TCP client or a pseudo-terminal master.
class Register {
 public:
  virtual ~Register() {
    if (fd_ >= 0) close(fd_);
  }
  virtual bool Open() = 0;
  bool Send(const std::string &bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) return false;
      at += (size_t)n;
    }
    return true;
  }
  // What comes back until it ends with want's last character (EOT, or the
  // last byte of a bare answer) or the deadline passes.
  std::string Answer(size_t atLeast, char last, int ms = 60000) {
    std::string got;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (got.size() >= atLeast && (last == 0 || got.back() == last)) break;
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[512];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) got.append(buf, (size_t)n);
    }
    return got;
  }

 protected:
  int fd_ = -1;
};

class TcpRegister : public Register {
 public:
  bool Open() override {
    auto end = Clock::now() + std::chrono::seconds(30);
    while (TcpServerPort() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)TcpServerPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, (sockaddr *)&a, sizeof a) != 0) return false;
    while (TcpClientHeld() != 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return TcpClientHeld() == 0;
  }
};

class PtyRegister : public Register {
 public:
  explicit PtyRegister(const char *device) : device_(device) {}
  bool Open() override {
    fd_ = simSerialCreate(device_);
    return fd_ >= 0;
  }

 private:
  const char *device_;
};

enum Channel { kTcp, kUsb, kRs232 };

std::unique_ptr<Register> MakeRegister(Channel c) {
  if (c == kTcp) return std::unique_ptr<Register>(new TcpRegister);
  return std::unique_ptr<Register>(new PtyRegister(c == kUsb ? "/dev/ttyGS0" : "/dev/ttyS3"));
}

std::string Serial() {
  char sn[13];
  PcPosTerminalSerial(sn);
  return sn;
}

const std::string kIds = "|00000000000000012345|00000000000000678900";
const std::string kTail = "|00||00||00||00" + kIds;

std::string Request(const std::string &type, const std::string &tail = kTail, const std::string &saleId = "0",
                    const std::string &mid = "15|123456789012345", const std::string &tid = "12345678",
                    const std::string &serial = Serial()) {
  return serial + "|" + mid + "|" + tid + "|" + type + "|000000150000|" + saleId + tail;
}

// The request with another 12-digit amount in field 6.
std::string WithAmount(std::string request, const std::string &amount) {
  size_t at = request.find("|000000150000|");
  return at == std::string::npos ? request : request.replace(at + 1, 12, amount);
}

std::string WithCheck(const std::string &request, const char *amount, const char *saleId) {
  char v[9];
  PcPosRequestCheck(amount, saleId, v);
  return request + "|" + v;
}

// Settings of a purchase against the host, and the card swiped ahead.
void PurchaseSettings(const HostProc &host) {
  const char *keys[][2] = {
      {"TERMINAL.FIRSTPRINT", "0"},
      {"TERMINAL.LIMITPRINT", "0"},
      {"TERMINAL.SECONDPRINT", "0"},
      {"TRANSACTION.PINPAD", "0"},
      {"MUlTIMERCHANT.STATUS", "0"},
      {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
      {"TRANSACTION.MEDIA", "IP"},
      {"TRANSACTION.PREDIAL", "N"},
      {"TRANSACTION.STAN", "300"},
      {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
      {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "5"},
      {"ACQS._1.HOST.NII", "0123"},
      {"ACQS._1.HOST.TPDU", "6001230000"},
      {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
      {"CARDBINS.COUNT", "1"},
      {"CARDBINS.RANGE_1.LOW", "603799"},
      {"CARDBINS.RANGE_1.HIGH", "603799"},
      {"ACQS.COUNT", "1"},
      {"ACQS._1.ISSUERS.COUNT", "1"},
      {"ACQS._1.ISSUERS._1.ID", "MELLI"},
      {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1"},
      {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
  };
  for (auto &kv : keys) ps::put(kv[0], kv[1]);
  ps::put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host.port()));
  magReset();
}

std::vector<std::string> Split(const std::string &text) {
  std::vector<std::string> f;
  for (size_t at = 0;;) {
    size_t bar = text.find('|', at);
    f.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return f;
}

// The customer of ps::cardAndPin where a purchase may not start at all: each
// step once the screen has changed, until stop.
void CardAndPinIfAsked(size_t mark, const st::Shot &before, const std::atomic<bool> &stop) {
  bool beeped = false;
  while (!beeped && !stop) {
    for (auto &l : st::logSince(mark)) beeped = beeped || l.find("beep 2580 500") != std::string::npos;
    if (!beeped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  st::Shot swipeBox, pinScreen;
  if (!beeped || !probe::awaitNewScreen(before, swipeBox, stop)) return;
  SimMagTrack tracks[3] = {{nullptr, 0}, {"6037991234567890=25121010000012345678", 0}, {nullptr, 0}};
  simMagFeed("/dev/magcard0", tracks);
  if (!probe::awaitNewScreen(swipeBox, pinScreen, stop)) return;
  for (int k : {int('1'), int('2'), int('3'), int('4'), 13})
    if (!probe::sendKeyWhenAsked(k, stop)) return;
}

class Cycle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    simMagCreate("/dev/magcard0");
    magOpen();
  }
  void SetUp() override {
    const char *keys[][2] = {
        {"TRANSACTION.PCPOS", "1"},
        {"TERMINAL.PCPOSTYPE", "2"},
        {"TERMINAL.PCPOSPORT", "0"},
        {"TERMINAL.PCPOSLISTEN", "127.0.0.1"},
        {"TRANSACTION.PCPOSVER", "20"},
        {"TERMINAL.PCPOSMD5", "0"},
        {"TRANSACTION.PCPOSSWIPE", "0"},
        {"TERMINAL.NEEDTMS", "1"},
        {"ACQS._1.HOST.MID", "123456789012345"},
        {"ACQS._1.HOST.TID", "12345678"},
        {"MUlTIMERCHANT._3.MID", "333333333333333"},
        {"MUlTIMERCHANT._3.TID", "33333333"},
        {"SALE_ALGORITHM.NO", "0"},
        {"SALE_TYPE.STATUS", "0"},
        {"TERMINAL.PCPOSMASKPAN", "0"},
    };
    for (auto &kv : keys) ps::put(kv[0], kv[1]);
    for (int id : {0, 2, 3, 4}) Journal_Clear(id);
    TcpLinkInit();
  }
  void TearDown() override { TcpServerStop(); }

  // One cycle here while the register sends the request; its answer.
  // customer: someone at the terminal who swipes a card and types the PIN
  // should a purchase start, so that a request wrongly taken is approved.
  std::string Serve(Channel channel, const std::string &request, size_t atLeast, char last, bool customer = false) {
    ps::put("TERMINAL.PCPOSTYPE", channel == kTcp ? "2" : channel == kUsb ? "0" : "1");
    std::unique_ptr<Register> reg = MakeRegister(channel);
    if (channel != kTcp) {
      EXPECT_TRUE(reg->Open());
    }
    std::string answer;
    std::atomic<bool> stop{false};
    size_t mark = st::logMark();
    st::Shot idle = st::shot();
    std::thread peer([&] {
      if (channel == kTcp) {
        EXPECT_TRUE(reg->Open());
      }
      reg->Send(request);
      answer = reg->Answer(atLeast, last);
    });
    std::thread person([&] {
      if (customer) CardAndPinIfAsked(mark, idle, stop);
    });
    PCPOSCycle();
    stop = true;
    peer.join();
    person.join();
    if (customer) {
      WaitPendingTrans();
      DisconnectHostWithMsg(1);
      magReset();  // a card swiped into a refusal's box
    }
    reg.reset();
    // The next register connects once the link has let this one go.
    auto end = Clock::now() + std::chrono::seconds(30);
    while (TcpClientHeld() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return answer;
  }
  // One cycle here while the register sends a purchase over TCP and the
  // customer swipes and types the PIN; its answer once the purchase is done.
  std::string Purchase(const std::string &request, size_t atLeast) {
    std::unique_ptr<Register> reg = MakeRegister(kTcp);
    std::string answer;
    std::atomic<bool> stop{false};
    size_t mark = st::logMark();
    st::Shot idle = st::shot();
    std::thread peer([&] {
      EXPECT_TRUE(reg->Open());
      reg->Send(request);
      ps::cardAndPin(mark, idle, stop);
      answer = reg->Answer(atLeast, '\x04', 120000);
    });
    PCPOSCycle();
    stop = true;
    peer.join();
    WaitPendingTrans();
    DisconnectHostWithMsg(1);
    return answer;
  }
};

struct Refusal {
  const char *what;
  std::string request;
  const char *answer;
};

// Each refused request: its answer, and no transaction, journal or reversal.
TEST_F(Cycle, RefusedRequestsAnsweredWithTheirCodes) {
  char lower[9];
  PcPosRequestCheck("000000150000", "", lower);
  for (char *c = lower; *c; ++c) *c = (char)tolower(*c);
  const Refusal refusals[] = {
      {"serial of another terminal", Request("0", kTail, "0", "15|123456789012345", "12345678", "900000000099"),
       "-201"},
      {"serial without its leading zeros",
       Request("0", kTail, "0", "15|123456789012345", "12345678", Serial().substr(1)), "-201"},
      {"unknown MID", Request("0", kTail, "0", "15|999999999999999"), "-203"},
      {"empty MID", Request("0", kTail, "0", "00|"), "-203"},
      {"MID length 99", Request("0", kTail, "0", "99|123456789012345"), "-203"},
      {"unknown TID", Request("0", kTail, "0", "15|123456789012345", "87654321"), "-202"},
      {"type 3", Request("3"), "-200"},
      {"type 9", Request("9"), "-200"},
      {"type 4 without sale types", Request("4", kTail + "|0||x|l|x|l|x|l|x|05z"), "-202"},
      {"cut request", Request("0").substr(0, 60), "-200"},
      {"amount count 9", Request("2", "|00||00||09|" + std::string(108, '1') + "|00" + kIds), "-200"},
      {"list length 999", Request("8", "|999;" + std::string(500, '1')), "-200"},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    std::string answer = Serve(kTcp, "\x02" + r.request + "\x04", 3, '\x04');
    EXPECT_EQ(answer, std::string("\x02") + r.answer + "\x04");
    EXPECT_EQ(g_TranObj.TransType, 0);
    EXPECT_EQ(g_TranObj.bFromPcPos, 0);
    EXPECT_LE(Journal_Count(JOURNAL_TRAN), 0);
    EXPECT_LE(Journal_Count(4), 0);
  }

  // Check values on: a wrong one is -204; one in lower case passes the check
  // and the request goes on (to type 3's refusal here).
  ps::put("TERMINAL.PCPOSMD5", "");
  EXPECT_EQ(Serve(kTcp, "\x02" + Request("0") + "|DEADBEEF\x04", 3, '\x04'), "\x02-204\x04");
  EXPECT_EQ(Serve(kTcp, "\x02" + Request("3") + "|" + lower + "\x04", 3, '\x04'), "\x02-200\x04");
  ps::put("TERMINAL.PCPOSMD5", "2");
  EXPECT_EQ(Serve(kTcp, "\x02" + Request("0") + "|B5C1CC16\x04", 3, '\x04'), "\x02-204\x04");
}

// A request that fails two checks is answered by the one that comes first in
// the order the cash register is told: serial, MID, TID, the fields, type 4's
// sale types, the check value, then what the request asks for.
TEST_F(Cycle, ChecksAnswerInTheirOrder) {
  ps::put("TERMINAL.PCPOSMD5", "1");
  const std::string bad = "|DEADBEEF";
  const std::string t9 = kTail + "|0||x|l|x|l|x|l|x|05z";
  const std::string split5 = "|00||00||05|" + std::string(60, '1') + "|00" + kIds;
  const std::string list300 = "|300;" + std::string(300, '1');
  const Refusal refusals[] = {
      {"serial before MID", Request("0", kTail, "0", "15|999999999999999", "12345678", "900000000099") + bad, "-201"},
      {"MID before TID", Request("0", kTail, "0", "15|999999999999999", "87654321") + bad, "-203"},
      {"TID before the fields",
       WithAmount(Request("0", kTail, "0", "15|123456789012345", "87654321"), "00000015000x") + bad, "-202"},
      {"the fields before type 4's sale types", WithAmount(Request("4", t9), "00000015000x") + bad, "-200"},
      {"type 4's sale types before the check value", Request("4", t9) + bad, "-202"},
      {"check value before the type", Request("3") + bad, "-204"},
      {"check value before the amount", WithAmount(Request("0"), "000000000000") + bad, "-204"},
      // Malformed, whatever the check value: wrong, or not sent at all.
      {"amount not digits, wrong check value", WithAmount(Request("0"), "00000015000x") + bad, "-200"},
      {"amount not digits, no check value", WithAmount(Request("0"), "00000015000x"), "-200"},
      {"sale ID of 31, wrong check value", Request("1", kTail, std::string(31, '7')) + bad, "-200"},
      {"sale ID of 31, no check value", Request("1", kTail, std::string(31, '7')), "-200"},
      {"5 split amounts, wrong check value", Request("2", split5) + bad, "-200"},
      {"5 split amounts, no check value", Request("2", split5), "-200"},
      {"list of 300, wrong check value", Request("8", list300) + bad, "-200"},
      {"list of 300, no check value", Request("8", list300), "-200"},
      {"cut request, wrong check value", Request("0").substr(0, 60) + bad, "-200"},
      {"whole request without its check value", Request("0"), "-200"},
      {"over-long with its check value", WithCheck(Request("0"), "000000150000", "") + std::string(3000, 'z'), "-200"},
      // Past the check value: what the request asks for.
      {"type 3 with its check value", WithCheck(Request("3"), "000000150000", ""), "-200"},
      {"amount 0 with its check value", WithCheck(WithAmount(Request("0"), "000000000000"), "000000000000", ""),
       "-200"},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Serve(kTcp, "\x02" + r.request + "\x04", 3, '\x04'), std::string("\x02") + r.answer + "\x04");
    EXPECT_EQ(g_TranObj.TransType, 0);
    EXPECT_LE(Journal_Count(JOURNAL_TRAN), 0);
  }
  // A terminal that is not ready answers before it looks at the MID.
  ps::put("TERMINAL.NEEDTMS", "0");
  EXPECT_EQ(Serve(kTcp, "\x02" + Request("0", kTail, "0", "15|999999999999999") + bad + "\x04", 3, '\x04'),
            "\x02-201\x04");
}

// A purchase of nothing never reaches the host, whatever the purchase's type.
TEST_F(Cycle, ZeroAmountRefused) {
  HostProc host("always 0200 approve\nalways 0220 approve\n");
  ASSERT_GT(host.port(), 0);
  PurchaseSettings(host);
  const std::string extras = kTail + "|2|777||one||two||three||four";
  const Refusal refusals[] = {
      {"purchase", Request("0"), "-200"},
      {"type A as a purchase", Request("A"), "-200"},
      {"with sale ID", Request("1", kTail, "12345"), "-200"},
      {"split", Request("2", "|06|ACC-A1|07|ACC-B22|02|000000000000000000000000|07" + kIds), "-200"},
      {"split with sale ID", Request("5", "|06|ACC-A1|07|ACC-B22|00||07" + kIds, "12345"), "-200"},
      {"customer texts", Request("7", extras), "-200"},
      {"medicine", Request("8", "|047;2;0;14050101;000000000000;14050201;000000000000"), "-200"},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Serve(kTcp, "\x02" + WithAmount(r.request, "000000000000") + "\x04", 3, '\x04', true),
              std::string("\x02") + r.answer + "\x04");
    EXPECT_EQ(g_TranObj.TransType, 0);
  }
  EXPECT_TRUE(host.Lines("recv", {"0200"}).empty());
  EXPECT_LE(Journal_Count(JOURNAL_TRAN), 0);
}

// An over-long request is refused on every line, framed and bare, though the
// customer stands ready; on TCP its tail is dropped up to its EOT and the
// request behind it is served.
TEST_F(Cycle, OverlongRequestRefused) {
  HostProc host("always 0200 approve\nalways 0220 approve\n");
  ASSERT_GT(host.port(), 0);
  PurchaseSettings(host);
  const std::string tail(65536, 'z');
  {
    ps::put("TERMINAL.PCPOSTYPE", "2");
    std::unique_ptr<Register> reg = MakeRegister(kTcp);
    std::string answers;
    std::atomic<bool> stop{false};
    size_t mark = st::logMark();
    st::Shot idle = st::shot();
    std::thread person([&] { CardAndPinIfAsked(mark, idle, stop); });
    std::thread peer([&] {
      EXPECT_TRUE(reg->Open());
      reg->Send("\x02" + Request("0") + tail + "\x04" + "\x02" + Request("0", kTail, "0", "15|999999999999999") +
                "\x04");
      answers = reg->Answer(12, '\x04');
    });
    PCPOSCycle();
    stop = true;
    person.join();
    magReset();
    PCPOSCycle();
    peer.join();
    WaitPendingTrans();
    EXPECT_EQ(answers, "\x02-200\x04\x02-203\x04");
    EXPECT_EQ(g_TranObj.TransType, 0);
    reg.reset();
    auto end = Clock::now() + std::chrono::seconds(30);
    while (TcpClientHeld() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  struct {
    Channel channel;
    const char *version;
  } cases[] = {{kTcp, "21"}, {kUsb, "20"}, {kUsb, "21"}, {kRs232, "20"}, {kRs232, "21"}};
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.channel == kTcp ? "tcp" : c.channel == kUsb ? "usb" : "rs232") + " " + c.version);
    ps::put("TRANSACTION.PCPOSVER", c.version);
    bool framed = strcmp(c.version, "21") != 0;
    std::string req = Request("0") + std::string(4000, 'z');
    std::string answer =
        Serve(c.channel, framed ? "\x02" + req + "\x04" : req, framed ? 6 : 4, framed ? '\x04' : 0, true);
    EXPECT_EQ(answer, framed ? "\x02-200\x04" : "-200");
    EXPECT_EQ(g_TranObj.TransType, 0);
  }
  EXPECT_TRUE(host.Lines("recv", {"0200"}).empty());
  EXPECT_LE(Journal_Count(JOURNAL_TRAN), 0);
}

// The same refusals over each channel, framed and bare.
TEST_F(Cycle, ChannelsAndFraming) {
  struct {
    Channel channel;
    const char *version;
  } cases[] = {{kTcp, "21"}, {kUsb, "20"}, {kUsb, "21"}, {kRs232, "20"}, {kRs232, "21"}};
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.channel == kTcp ? "tcp" : c.channel == kUsb ? "usb" : "rs232") + " " + c.version);
    ps::put("TRANSACTION.PCPOSVER", c.version);
    bool framed = strcmp(c.version, "21") != 0;
    std::string req = Request("0", kTail, "0", "15|999999999999999");
    std::string answer = Serve(c.channel, framed ? "\x02" + req + "\x04" : req, framed ? 6 : 4, framed ? '\x04' : 0);
    EXPECT_EQ(answer, framed ? "\x02-203\x04" : "-203");
  }
}

// A TCP request that arrives in pieces is put together before it is read.
TEST_F(Cycle, SplitTcpRequestIsTakenWhole) {
  std::string req = "\x02" + Request("0", kTail, "0", "15|123456789012345", "87654321") + "\x04";
  std::unique_ptr<Register> reg = MakeRegister(kTcp);
  std::string answer;
  std::thread peer([&] {
    EXPECT_TRUE(reg->Open());
    unsigned long taken = TcpTakenTotal();
    reg->Send(req.substr(0, 30));
    // The second half once the cycle has taken all of the first off the link.
    auto end = Clock::now() + std::chrono::seconds(30);
    while (TcpTakenTotal() - taken < 30 && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(TcpTakenTotal() - taken, 30u);
    reg->Send(req.substr(30));
    answer = reg->Answer(6, '\x04');
  });
  PCPOSCycle();
  peer.join();
  EXPECT_EQ(answer, "\x02-202\x04");  // the TID of the second half was read
}

// A purchase: the card swiped, the PIN typed, the host approves; the reply
// carries its STAN, reference, response code and card number, and its check
// block verifies.
TEST_F(Cycle, PurchaseRepliedWithTheHostsAnswer) {
  HostProc host("always 0200 approve\nalways 0220 approve\n");
  ASSERT_GT(host.port(), 0);
  PurchaseSettings(host);
  ps::put("TERMINAL.PCPOSMD5", "1");
  std::string answer =
      Purchase("\x02" + WithCheck(Request("1", kTail, "00012345"), "000000150000", "12345") + "\x04", 100);

  ASSERT_GE(answer.size(), 2u);
  ASSERT_EQ(answer.front(), '\x02');
  ASSERT_EQ(answer.back(), '\x04');
  std::string text = answer.substr(1, answer.size() - 2);
  std::vector<std::string> f = Split(text);
  ASSERT_EQ(f.size(), 12u) << text;
  EXPECT_EQ(f[0].size(), 6u);
  EXPECT_NE(f[0], "000000");
  EXPECT_EQ(f[1].size(), 12u);
  EXPECT_EQ(f[2], "00");
  EXPECT_EQ(f[3], Serial());
  EXPECT_EQ(f[4].size(), 14u);
  EXPECT_EQ(f[5], "000000150000");
  EXPECT_EQ(f[6], "123456789012345");
  EXPECT_EQ(f[7], "12345678");
  EXPECT_EQ(f[8], "6037991234567890");
  EXPECT_EQ(f[9], "12345");
  EXPECT_EQ(f[10], "");
  // The check block over what the reply says, verified as the register does.
  char block[128];
  ASSERT_GT(PcPosReplyCheckBlock(f[5].c_str(), f[9].c_str(), f[7].c_str(), f[6].c_str(), f[0].c_str(), f[1].c_str(),
                                 block, sizeof block),
            0);
  EXPECT_EQ(f[11], block);
  EXPECT_TRUE(host.WaitLines(1, "recv", {"0200"}));
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 1);
}

// The match of a MID or TID from outside: the first merchant and merchants 2 to
// 8; an empty text matches nothing, unset slots included; a TID picks its slot.
TEST_F(Cycle, MerchantAndTerminalMatch) {
  struct {
    const char *mid;
    int found;
  } mids[] = {{"123456789012345", 1}, {"333333333333333", 1}, {"1234567890123459", 1}, {"12345678901234", 0}, {"", 0},
              {"999999999999999", 0}};
  for (auto &c : mids) EXPECT_EQ(FindMerchantMID(c.mid), c.found) << c.mid;
  struct {
    const char *tid;
    int found, slot, multi;
  } tids[] = {{"12345678", 1, 1, 0}, {"33333333", 1, 3, 1}, {"", 0, 0, 0}, {"1234567", 0, 0, 0}, {"87654321", 0, 0, 0}};
  for (auto &c : tids) {
    ClearTranObjs();
    EXPECT_EQ(FindMerchantTID(c.tid), c.found) << c.tid;
    EXPECT_EQ(g_TranObj.nMultiMerchantNo, c.slot) << c.tid;
    EXPECT_EQ(g_TranObj.bMultiMerchant, c.multi) << c.tid;
  }
}

// An answer that belongs to another request approves nothing: the register
// hears that there was no answer, never "00".
TEST_F(Cycle, ForeignAnswerIsNoApproval) {
  HostProc host("always 0200 wrongstan\nalways 0400 silence\n");
  ASSERT_GT(host.port(), 0);
  PurchaseSettings(host);
  EXPECT_EQ(Purchase("\x02" + Request("0") + "\x04", 6), "\x02-200\x04");
  EXPECT_TRUE(host.WaitLines(1, "recv", {"0200"}));
  EXPECT_LE(Journal_Count(JOURNAL_TRAN), 0);
}

// The serial variant on the USB port: refusals as 4 bytes with their results,
// and a purchase that runs before its 300-byte reply.
class SerialVariant : public Cycle {
 protected:
  // One run while the register sends the request; the run's result and the answer.
  // customer: a card and PIN at the terminal for the request's purchase.
  int Run(const std::string &request, size_t atLeast, std::string *answer, bool customer = false) {
    PtyRegister reg("/dev/ttyGS0");
    EXPECT_TRUE(reg.Open());
    int result = 0;
    size_t mark = st::logMark();
    st::Shot idle = st::shot();
    std::atomic<bool> stop{false};
    std::thread peer([&] {
      reg.Send(request);
      if (customer) ps::cardAndPin(mark, idle, stop);
      *answer = reg.Answer(atLeast, 0);
    });
    result = PCPOSSerialLoop();
    stop = true;
    peer.join();
    return result;
  }
};

const std::string kSerialTail = "|00||00||00||00" + kIds;

std::string SerialRequest(const std::string &type, const std::string &mid = "15|123456789012345",
                          const std::string &tid = "12345678", const std::string &serial = Serial(),
                          const std::string &tail = kSerialTail) {
  return serial + "|" + mid + "|" + tid + "|" + type + "|000000150000|000000000000012345" + tail;
}

TEST_F(SerialVariant, RefusalsAndTheirResults) {
  struct {
    const char *what;
    std::string request;
    const char *answer;
    int result;
  } cases[] = {
      {"another serial", SerialRequest("0", "15|123456789012345", "12345678", "900000000099"), "-201", -1},
      {"unknown MID", SerialRequest("0", "15|999999999999999"), "-203", -2},
      {"MID length 99", SerialRequest("0", "99|123456789012345"), "-203", -2},
      {"unknown TID", SerialRequest("0", "15|123456789012345", "87654321"), "-202", -3},
      {"type 3", SerialRequest("3"), "-200", -4},
      {"type 4", SerialRequest("4"), "-200", -5},
      {"type 7", SerialRequest("7"), "-200", -6},
      {"amount count 9",
       SerialRequest("2", "15|123456789012345", "12345678", Serial(),
                     "|00||00||09|" + std::string(108, '1') + "|00" + kIds),
       "-200", -6},
      {"cut request", SerialRequest("0").substr(0, 70), "-200", -6},
      {"amount 0", WithAmount(SerialRequest("0"), "000000000000"), "-200", -6},
      {"split of amount 0", WithAmount(SerialRequest("2"), "000000000000"), "-200", -6},
      {"over-long", SerialRequest("1") + std::string(3000, 'z'), "-200", -6},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer;
    EXPECT_EQ(Run(c.request, 4, &answer), c.result);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(g_TranObj.TransType, 0);
  }
}

TEST_F(SerialVariant, PurchaseRunsBeforeItsReply) {
  HostProc host("always 0200 approve\nalways 0220 approve\n");
  ASSERT_GT(host.port(), 0);
  PurchaseSettings(host);
  std::string answer;
  magReset();
  EXPECT_EQ(Run(SerialRequest("1"), 300, &answer, true), 0);
  WaitPendingTrans();
  DisconnectHostWithMsg(1);
  ASSERT_EQ(answer.size(), 300u);
  std::string text = answer.substr(0, answer.find('\0'));
  EXPECT_EQ(answer.find_first_not_of('\0', text.size()), std::string::npos);  // zero bytes to the end
  std::vector<std::string> f = Split(text);
  ASSERT_EQ(f.size(), 9u) << text;
  EXPECT_NE(f[0], "000000");
  EXPECT_NE(f[1], "000000000000");
  EXPECT_EQ(f[2], "00");
  EXPECT_EQ(f[3], Serial());
  EXPECT_EQ(f[4].size(), 14u);
  EXPECT_EQ(f[5], "000000150000");
  EXPECT_EQ(f[8], "6037991234567890");
  ASSERT_TRUE(host.WaitLines(1, "recv", {"0200"}));
  // The sale ID went to the host.
  EXPECT_NE(host.Lines("recv", {"0200"})[0].find("12345"), std::string::npos);
}

}  // namespace
