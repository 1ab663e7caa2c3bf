// The in-application link library and its wireless half on the simulated
// terminal: the serial line and the modem over pseudo-terminals, TCP on loopback.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "LineScreens.h"
#include "LinkLib.h"
#include "LinkWireless.h"
#include "PosCom.h"
#include "serial.h"
#include "simtest.h"
#include "system.h"

// One terminal root for the whole test program: the platform reads it once.
extern const std::string g_linkRoot;
const std::string g_linkRoot = simtest::makeRoot("link");

namespace {

const std::string &g_root = g_linkRoot;
using Bytes = std::vector<unsigned char>;

// Bytes from fd until n arrived or 10 s passed.
Bytes readN(int fd, size_t n) {
  Bytes out;
  uint32_t t0 = sysGetTimerCount();
  while (out.size() < n && sysGetTimerCount() - t0 < 10000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    unsigned char b[256];
    ssize_t r = read(fd, b, std::min(sizeof b, n - out.size()));
    if (r > 0) out.insert(out.end(), b, b + r);
  }
  return out;
}

void writeAll(int fd, const Bytes &b) { ASSERT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size())); }

TEST(SerialFrame, LengthLrcAndBounds) {
  unsigned char out[COMM_FRAME_MAX + 5];
  const unsigned char abc[] = {0x31, 0x32, 0x33};
  ASSERT_EQ(CommPackFrame(abc, 3, out, sizeof out), 8);
  EXPECT_EQ(Bytes(out, out + 8), (Bytes{0x02, 0x00, 0x03, 0x31, 0x32, 0x33, 0x03, 0x30}));

  Bytes big(1025, 0x55);
  ASSERT_EQ(CommPackFrame(big.data(), 1024, out, sizeof out), 1029);
  EXPECT_EQ(out[1], 0x10);
  EXPECT_EQ(out[2], 0x24);
  EXPECT_EQ(CommPackFrame(big.data(), 1025, out, sizeof out), -6);
  EXPECT_EQ(CommPackFrame(abc, 3, out, 7), -1);  // the caller's area is too small

  unsigned char data[8];
  EXPECT_EQ(CommUnpackFrame(out + 1, 7, data, sizeof data), -3);  // length 1024 announced, 7 bytes there
  ASSERT_EQ(CommPackFrame(abc, 3, out, sizeof out), 8);
  EXPECT_EQ(CommUnpackFrame(out + 1, 7, data, sizeof data), 3);
  EXPECT_EQ(CommUnpackFrame(out + 1, 7, data, 2), -3);  // would overrun the caller's buffer
  out[7] ^= 1;
  EXPECT_EQ(CommUnpackFrame(out + 1, 7, data, sizeof data), -2);
  out[6] = 0x04;
  EXPECT_EQ(CommUnpackFrame(out + 1, 7, data, sizeof data), -1);
  const unsigned char badBcd[] = {0x0A, 0x00, 0x03, 0x00};
  EXPECT_EQ(CommUnpackFrame(badBcd, 4, data, sizeof data), -3);
}

TEST(CommGetErrText, ClassTextsAndTableTexts) {
  struct {
    int code;
    const char *text;
  } cases[] = {
      {0x200C03, "LINE BREAK"},     {0x100005, "PORT ERR:0005"},   {0x200C0A, "PHONE OCCUPIED"},
      {0x2003E8, "TIMEOUT"},        {0x200004, "LINE BREAK "},     {0x200077, "MODEM ERR:0077"},
      {-6, "DATA TOO BIG"},         {-8, "MODEM INIT ERROR"},      {-9, "COMM ERR:FFFF7"},
      {0x400068, "TCPIP ERR:0068"}, {0x800401, "WIRE ERR:0401"},   {0x20003E8, "ModemPPP ERR:03E8"},
      {0x1000007, "ERR CODE:0007"}, {0x2FFFFF, "MODEM ERR:FFFFF"},
  };
  for (auto &c : cases) {
    CommErrRec rec;
    memset(&rec, 0x7F, sizeof rec);
    CommGetErrText(c.code, &rec);
    EXPECT_STREQ(rec.szText, c.text) << std::hex << c.code;
  }
}

CommCfg serialCfg(uint8_t mode) {
  CommCfg c{};
  c.ucCommType = LINK_SERIAL;
  c.ucPortNo = 0;  // /dev/ttyS3
  c.ucPortMode = mode;
  strcpy(c.szPortAttr, "115200,8,n,1");
  c.uiConnectTimeout = 10000;
  return c;
}

// An asynchronous modem link to one number at 2400 bit/s.
CommCfg modemCfg() {
  CommCfg c{};
  c.ucCommType = LINK_MODEM;
  c.ucModemMode = 1;
  strcpy(c.szTelNo, "0218888");
  c.uiConnectTimeout = 120000;  // room for a loaded machine
  c.uiModemParam[1] = 2400;
  return c;
}

TEST(CommSetCfg, RefusesWhatALinkCannotUse) {
  gstPosCapability.words[3] = 0x7F;
  CommCfg c = serialCfg(1);
  EXPECT_EQ(CommSetCfg(&c, 0), 0);
  strcpy(c.szPortAttr, "9600,8,n1");  // 9 characters
  EXPECT_EQ(CommSetCfg(&c, 0), -1);
  c = serialCfg(1);
  gstPosCapability.words[3] = 0x7E;  // no serial link
  EXPECT_EQ(CommSetCfg(&c, 0), -1);
  gstPosCapability.words[3] = 0x7F;
  CommCfg m{};
  m.ucCommType = LINK_MODEM;
  EXPECT_EQ(CommSetCfg(&m, 0), -1);  // no number
  strcpy(m.szTelNo, "0218888");
  m.ucModemMode = 2;
  EXPECT_EQ(CommSetCfg(&m, 0), -1);
  m.ucModemMode = 1;
  EXPECT_EQ(CommSetCfg(&m, 0), 0);
  CommCfg p{};
  p.ucCommType = LINK_MODEM_PPP;
  strcpy(p.szPppIp, "127.0.0.1");
  EXPECT_EQ(CommSetCfg(&p, 0), -1);  // no port
  p.ucCommType = 3;
  EXPECT_EQ(CommSetCfg(&p, 0), -2);
  EXPECT_EQ(CommClose(3), -2);
}

TEST(SerialLink, FramedSendAndReceiveOverTheLine) {
  int master = simSerialCreate("/dev/ttyS3");
  ASSERT_GE(master, 0);
  gstPosCapability.words[3] = 0x7F;
  CommCfg c = serialCfg(1);
  ASSERT_EQ(CommSetCfg(&c, 0), 0);
  ASSERT_EQ(CommConnect(1), 0);
  const unsigned char abc[] = {0x31, 0x32, 0x33};
  ASSERT_EQ(CommTxd(abc, 3), 0);
  EXPECT_EQ(readN(master, 8), (Bytes{0x02, 0x00, 0x03, 0x31, 0x32, 0x33, 0x03, 0x30}));
  EXPECT_EQ(CommTxd(Bytes(1025).data(), 1025), -6);

  // Noise before STX is dropped; the data comes out.
  writeAll(master, {0x55, 0xFF, 0x02, 0x00, 0x02, 0x41, 0x42, 0x03, 0x02 ^ 0x41 ^ 0x42 ^ 0x03});
  unsigned char buf[64];
  unsigned n = 99;
  ASSERT_EQ(CommRxd(buf, sizeof buf, 10, &n), 0);
  EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0x41, 0x42}));

  // A wrong LRC is a failure, and so is a frame larger than the caller's buffer.
  writeAll(master, {0x02, 0x00, 0x02, 0x41, 0x42, 0x03, 0x00});
  EXPECT_EQ(CommRxd(buf, sizeof buf, 10, &n), 22);
  Bytes f(20, 0x30);
  unsigned char framed[32];
  int fl = CommPackFrame(f.data(), 20, framed, sizeof framed);
  writeAll(master, Bytes(framed, framed + fl));
  EXPECT_EQ(CommRxd(buf, 8, 10, &n), 22);
  EXPECT_EQ(CommClose(LINK_SERIAL), 0);
  EXPECT_EQ(InitCommTid, -1);
  close(master);
}

// A modem on the other end of the line: the first dial finds the line busy,
// the second connects; then it echoes what it is sent.
TEST(ModemLink, DialsUntilTheModemAnswers) {
  int master = simSerialCreate("/dev/ttyS1");
  ASSERT_GE(master, 0);
  gstPosCapability.words[3] = 0x7F;
  CommCfg c = modemCfg();
  ASSERT_EQ(CommSetCfg(&c, 0), 0);
  std::vector<std::string> dials;
  std::thread peer([&] {
    std::string line;
    while (dials.size() < 2) {
      Bytes b = readN(master, 1);
      if (b.empty()) return;
      if (b[0] != '\r') {
        line += static_cast<char>(b[0]);
        continue;
      }
      dials.push_back(line);
      line.clear();
      std::string answer = dials.size() == 1 ? "\r\nBUSY\r\n" : "\r\nCONNECT 2400\r\n";
      if (write(master, answer.data(), answer.size()) < 0) return;
    }
    Bytes msg = readN(master, 5);
    if (write(master, msg.data(), msg.size()) < 0) return;
  });
  size_t mark = simtest::logLines(g_root).size();
  EXPECT_EQ(CommConnect(1), 0);
  const unsigned char hello[] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(CommTxd(hello, 5), 0);
  unsigned char buf[16];
  unsigned n = 0;
  EXPECT_EQ(CommRxd(buf, sizeof buf, 10, &n), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), n), "hello");
  peer.join();
  EXPECT_EQ(dials, (std::vector<std::string>{"ATDT0218888", "ATDT0218888"}));
  bool busy = false;
  for (auto &l : simtest::logSince(g_root, mark)) busy |= l == "modem BUSY";
  EXPECT_TRUE(busy);
  EXPECT_EQ(CommClose(LINK_MODEM), 0);
  close(master);
}

// A pre-dial leaves the call going on in the background; one after a call that
// found the line busy hangs up before it dials again.
TEST(ModemLink, PreDialHangsUpAfterAFailedCall) {
  int master = simSerialCreate("/dev/ttyS1");
  ASSERT_GE(master, 0);
  gstPosCapability.words[3] = 0x7F;
  CommCfg c = modemCfg();
  ASSERT_EQ(CommSetCfg(&c, 0), 0);
  size_t mark = simtest::logLines(g_root).size();
  auto dialLines = [&] {
    std::vector<std::string> out;
    for (auto &l : simtest::logSince(g_root, mark))
      if (l == "modem BUSY" || l == "modem hang-up" || l.compare(0, 11, "modem dial ") == 0) out.push_back(l);
    return out;
  };
  ASSERT_EQ(CommConnect(0), 0);
  ASSERT_EQ(readN(master, 12), (Bytes{'A', 'T', 'D', 'T', '0', '2', '1', '8', '8', '8', '8', '\r'}));
  writeAll(master, {'\r', '\n', 'B', 'U', 'S', 'Y', '\r', '\n'});
  // Each pre-dial returns at once while the call is on; the one that finds it
  // ended dials again.
  for (uint32_t t0 = sysGetTimerCount(); dialLines().size() < 3 && sysGetTimerCount() - t0 < 10000; sysDelayMs(10))
    ASSERT_EQ(CommConnect(0), 0);
  EXPECT_EQ(dialLines(),
            (std::vector<std::string>{"modem dial 0218888", "modem BUSY", "modem hang-up", "modem dial 0218888"}));
  EXPECT_EQ(CommClose(LINK_MODEM), 0);
  close(master);
}

// The modem's start-up: no modem is an error; the first start opens it and
// gives it the link's parameters, a later one only when they changed.
TEST(ModemLink, InitModuleOpensTheModemAndSetsChangedParameters) {
  CommCfg c{};
  c.ucCommType = LINK_MODEM;
  c.uiModemParam[1] = 2400;
  c.uiModemParam[4] = 5;
  EXPECT_EQ(CommInitModule(&c), ERR_COMM_MODEM_INIT);
  int master = simSerialCreate("/dev/ttyS1");
  ASSERT_GE(master, 0);
  struct Step {
    uint32_t speed;
    int result;
    std::vector<std::string> logged;
  } steps[] = {
      {2400, 0, {"modem open /dev/ttyS1", "modem param speed=2400"}},
      {2400, 0, {}},
      {9600, 0, {"modem param speed=9600"}},
      {0, ERR_COMM_MODEM_PARAM, {}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.speed);
    c.uiModemParam[1] = s.speed;
    size_t mark = simtest::logLines(g_root).size();
    EXPECT_EQ(CommInitModule(&c), s.result);
    std::vector<std::string> modem;
    for (auto &l : simtest::logSince(g_root, mark))
      if (l.compare(0, 6, "modem ") == 0) modem.push_back(l);
    EXPECT_EQ(modem, s.logged);
  }
  EXPECT_EQ(CommClose(LINK_MODEM), 0);
  close(master);
}

TEST(WirelessLayer, TimedReceiveTakesTheFramedMessage) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::thread peer([&] {
    writeAll(fds[1], {0x00});
    usleep(200000);
    writeAll(fds[1], {0x03, 0x41, 0x42, 0x43, 0x99});  // one byte past the message
  });
  unsigned char buf[64];
  unsigned n = 0;
  EXPECT_EQ(TimedRecv(fds[0], buf, sizeof buf, 10, &n), 0);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{0x00, 0x03, 0x41, 0x42, 0x43}));
  peer.join();

  // A length past the buffer is refused rather than read over it.
  unsigned char small[8];
  writeAll(fds[1], {0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(TimedRecv(fds[0], small, sizeof small, 5, &n), 22);
  // Nothing within the time: 22 after about that time.
  int q[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, q), 0);
  uint32_t t0 = sysGetTimerCount();
  EXPECT_EQ(TimedRecv(q[0], buf, sizeof buf, 1, &n), 22);
  EXPECT_LT(sysGetTimerCount() - t0, 10000u);
  for (int fd : {fds[0], fds[1], q[0], q[1]}) close(fd);
}

int listener(int *port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
  listen(s, 4);
  socklen_t len = sizeof sa;
  getsockname(s, reinterpret_cast<sockaddr *>(&sa), &len);
  *port = ntohs(sa.sin_port);
  return s;
}

bool pending(int s) {
  pollfd p{s, POLLIN, 0};
  return poll(&p, 1, 2000) == 1;
}

TEST(WirelessLayer, TheServerThatAnsweredIsOfferedFirstNextTime) {
  char cwd[] = "/tmp/zavlinkXXXXXX";
  ASSERT_TRUE(mkdtemp(cwd));
  ASSERT_EQ(chdir(cwd), 0);
  int p1 = 0, p2 = 0;
  int l1 = listener(&p1);
  close(l1);  // server 1 refuses
  int l2 = listener(&p2);
  PosCom.nDownload = 0;
  stPosParam.stCommCfg.ucCommType = LINK_WNET_TCP;
  stPosParam.stCommCfg.uiConnectTimeout = 3000;
  strcpy(stPosParam.stCommCfg.szPwd, "ppp-secret");
  strcpy(stPosParam.stCommCfg.szSimPin, "4321");
  strcpy(stPosParam.szSvr1Ip, "127.0.0.1");
  snprintf(stPosParam.szSvr1Port, sizeof stPosParam.szSvr1Port, "%d", p1);
  strcpy(stPosParam.szSvr2Ip, "127.000.000.001");  // as the dotted address entry stores it
  snprintf(stPosParam.szSvr2Port, sizeof stPosParam.szSvr2Port, "%d", p2);
  stPosParam.ucServerOrder = 1;
  stPosParam.cSingleHost = '0';
  int s = TcpConnect(1);
  ASSERT_GE(s, 0);
  close(s);
  EXPECT_EQ(stPosParam.ucServerOrder, 2);
  EXPECT_TRUE(pending(l2));
  close(accept(l2, nullptr, nullptr));
  l1 = listener(&p1);  // both answer now
  snprintf(stPosParam.szSvr1Port, sizeof stPosParam.szSvr1Port, "%d", p1);
  s = TcpConnect(1);
  ASSERT_GE(s, 0);
  EXPECT_TRUE(pending(l2));
  pollfd p{l1, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 200), 0);  // server 1 was not asked
  EXPECT_EQ(stPosParam.ucServerOrder, 2);
  close(s);

  // The saved parameter file holds neither the SIM PIN nor the PPP password.
  std::string saved = simtest::readFile(std::string(cwd) + "/SysParam.log");
  ASSERT_EQ(saved.size(), sizeof(PosParam));
  EXPECT_EQ(saved.find("ppp-secret"), std::string::npos);
  EXPECT_EQ(saved.find("4321"), std::string::npos);
  EXPECT_STREQ(stPosParam.stCommCfg.szPwd, "ppp-secret");  // the live record keeps them
  close(l1);
  close(l2);
}

// A send that fails drops the connection, so that the next connect makes a
// new one instead of answering at once with the dead handle.
TEST(WirelessLayer, FailedSendLeavesNoDeadConnection) {
  char cwd[] = "/tmp/zavlinkXXXXXX";
  ASSERT_TRUE(mkdtemp(cwd));
  ASSERT_EQ(chdir(cwd), 0);
  int port = 0;
  int l = listener(&port);
  PosCom.nDownload = 0;
  gstPosCapability.words[3] = 0x7F;
  stPosParam.stCommCfg.ucCommType = LINK_WNET_PPP_A;
  stPosParam.stCommCfg.uiConnectTimeout = 3000;
  strcpy(stPosParam.stCommCfg.szApn, "mcinet");
  strcpy(stPosParam.stCommCfg.szPppIp, "127.0.0.1");
  strcpy(stPosParam.szSvr1Ip, "127.0.0.1");
  snprintf(stPosParam.szSvr1Port, sizeof stPosParam.szSvr1Port, "%d", port);
  stPosParam.szSvr2Ip[0] = 0;
  stPosParam.ucServerOrder = 1;
  stPosParam.cSingleHost = '0';
  ASSERT_EQ(CommSetCfg(&stPosParam.stCommCfg, 0), 0);
  ASSERT_EQ(CommConnect(1), 0);
  ASSERT_TRUE(pending(l));
  close(accept(l, nullptr, nullptr));  // the far end goes away

  const unsigned char msg[] = {0x00, 0x01, 0x41};
  int rc = 0;
  for (uint32_t t0 = sysGetTimerCount(); rc == 0 && sysGetTimerCount() - t0 < 10000;) rc = CommTxd(msg, sizeof msg);
  ASSERT_EQ(rc, 22);
  ASSERT_EQ(CommConnect(1), 0);
  ASSERT_TRUE(pending(l)) << "a new connection after the failed send";
  close(accept(l, nullptr, nullptr));
  EXPECT_EQ(CommClose(LINK_WNET_PPP_A), 0);
  close(l);
}

TEST(WirelessLayer, EventsRememberedAndCleared) {
  EXPECT_EQ(WirelessEvent(2013), 0);
  EXPECT_EQ(WirelessEvent(2017), 0);
  EXPECT_EQ(WirelessEvent(1999), 0);
  EXPECT_EQ(DispRecvTime(7), 0);
  gstPosCapability.words[3] = 0x7F;
  EXPECT_EQ(IsWifiPresent(), 0);
  gstPosCapability.words[3] = LINK_SERIAL;
  EXPECT_EQ(IsWifiPresent(), -2);
  gstPosCapability.words[3] = LINK_WNET_PPP_B;
  RefreshModuleKind();  // the simulated module is of kind 2
  EXPECT_EQ(gstPosCapability.words[3], LINK_WNET_PPP_A);
  gstPosCapability.words[3] = 0x7F;
}

TEST(WirelessLayer, CellInfoText) {
  stPosParam.stCommCfg.ucCommType = LINK_WNET_PPP_A;
  char rec[128];
  memset(rec, 'x', sizeof rec);
  GetCellInfo(rec);
  EXPECT_STREQ(rec, "89980000000000000001     0330101201|0330201201|0330301201");
}

}  // namespace
