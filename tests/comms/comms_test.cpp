// The support library's host links against tools/host over loopback.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ZAVPOS.h"
#include "host_proc.h"

namespace {

// A logon request: TPDU, 0800, fields 11 and 41.
std::vector<unsigned char> Logon(bool framed) {
  // Five bytes of TPDU, two of message type and eight of bitmap come first. In the bitmap 0x20 in
  // the second byte is field 11 and 0x80 in the sixth is field 41. Then follow 00 01 23 in packed
  // digits and eight ASCII characters, 26 bytes in all.
  std::vector<unsigned char> m = {0x60, 0x00, 0x01, 0x00, 0x00, 0x08, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x80,
                                  0x00, 0x00, 0x00, 0x01, 0x23, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8'};
  if (framed) {
    // The length is taken before the insertion because the prefix does not count itself: 26 bytes
    // get 00 1A, high byte first.
    const size_t n = m.size();
    m.insert(m.begin(), {static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
  }
  return m;
}

CommTxnParams Params(int type, int port) {
  CommTxnParams p;
  // Fields not set here stay zero, TLS among them; a test that needs them sets them on the
  // returned copy.
  memset(&p, 0, sizeof p);
  p.ucCommType = static_cast<uint8_t>(type);
  p.iConnectTO = 10;
  p.iRecvTO = 20;
  snprintf(p.szHostIP, sizeof p.szHostIP, "127.0.0.1");
  p.iHostPort = port;
  return p;
}

struct Exchange {
  int sent = -1, got = 0;
  unsigned char buf[1024];
};

// Leaves the link open so that the caller can look at its state. The check does not stop the
// exchange, because gtest's ASSERT macros cannot be used in a function that returns a value.
Exchange Talk(CommTxnParams p, bool framed = true) {
  Exchange x;
  EXPECT_EQ(Comms_Connect(1, &p), 0);
  auto req = Logon(framed);
  x.sent = Comms_Send(req.data(), static_cast<int>(req.size()));
  x.got = Comms_Recv(x.buf, sizeof x.buf);
  return x;
}

class Comms : public ::testing::Test {
 protected:
  void SetUp() override { Comms_Initialize(nullptr); }
  // Runs also when an ASSERT has left the test early, so no link is carried into the next one.
  void TearDown() override { Comms_Disconnect(); }
};

TEST_F(Comms, FramedAnswerComesWholeHoweverItArrives) {
  for (const char *rule : {"0800 approve", "0800 split 6 80", "0800 late 300"}) {
    HostProc host(rule);
    ASSERT_GT(host.port(), 0);
    Exchange x = Talk(Params(COMM_ETH, host.port()));
    EXPECT_EQ(x.sent, 0) << rule;
    ASSERT_GT(x.got, 2) << rule;
    // The length word leaves out its own two bytes, so a whole answer counts two more than it
    // says.
    EXPECT_EQ(x.got, 2 + ((x.buf[0] << 8) | x.buf[1])) << rule;
    // Two length bytes and five of TPDU put the message type at index 7.
    EXPECT_EQ(x.buf[7], 0x08) << rule;  // 0810 after the TPDU
    EXPECT_EQ(x.buf[8], 0x10) << rule;
    ASSERT_TRUE(host.WaitLines(1, "recv", {"mti=0800", "f11=000123", "f41=12345678"})) << rule;
    Comms_Disconnect();
  }
}

TEST_F(Comms, WrongLengthWordShowsInTheCount) {
  HostProc host("0800 badlen -4");
  Exchange x = Talk(Params(COMM_GPRS, host.port()));
  ASSERT_GT(x.got, 2);
  // The word says four bytes less than were sent. The receive call still returns all of them, and
  // the caller finds the fault by comparing the two numbers.
  EXPECT_EQ(x.got, 2 + ((x.buf[0] << 8) | x.buf[1]) + 4);
}

TEST_F(Comms, SilenceIsATimeOutWithLowByte251) {
  HostProc host("0800 silence");
  CommTxnParams p = Params(COMM_ETH, host.port());
  // Shortens the wait, since no answer will come.
  p.iRecvTO = 1;
  Exchange x = Talk(p);
  EXPECT_EQ(x.sent, 0);
  EXPECT_LT(x.got, 1);
  // The low byte is compared because the result is not positive: -5 & 0xFF, for one, is 251.
  EXPECT_EQ(x.got & 0xFF, 251);
}

TEST_F(Comms, DroppedLinkAndNoLink) {
  HostProc host("0800 drop");
  Exchange x = Talk(Params(COMM_ETH, host.port()));
  EXPECT_EQ(x.sent, 0);
  EXPECT_LT(x.got, 1);
  // A dropped link must not look like a time-out.
  EXPECT_NE(x.got & 0xFF, 251);
  // Nothing can leave a link that is gone: the send says so.
  auto req = Logon(true);
  EXPECT_EQ(Comms_Send(req.data(), static_cast<int>(req.size())), COMMS_NOT_CONNECTED);
  // The link was given up when the receive failed, without a call to Comms_Disconnect.
  EXPECT_EQ(Comms_GetSocketHandle(), -1);
  // A port where nobody listens.
  CommTxnParams closed = Params(COMM_ETH, 1);
  EXPECT_NE(Comms_Connect(1, &closed), 0);
  EXPECT_EQ(Comms_Send(req.data(), static_cast<int>(req.size())), COMMS_NOT_CONNECTED);
  CommTxnParams empty = Params(COMM_ETH, 0);
  empty.szHostIP[0] = 0;
  EXPECT_NE(Comms_Connect(1, &empty), 0);
}

TEST_F(Comms, DialLinkCarriesTheBareFrame) {
  HostProc host("", {"--dial"});
  std::string book = host.dir() + "/phonebook";
  // The phone book leads the dialled number to the host's loopback port. The variable naming the
  // file has to be set before the connect.
  std::ofstream(book) << "0215551234=127.0.0.1:" << host.port() << "\n";
  setenv("TERMINAL_PHONEBOOK", book.c_str(), 1);
  CommTxnParams p = Params(COMM_MODEM, 0);
  snprintf(p.szPhoneNum, sizeof p.szPhoneNum, "0215551234");
  Exchange x = Talk(p, false);
  EXPECT_EQ(x.sent, 0);
  ASSERT_GT(x.got, 7);
  // Without the two length bytes the message type moves forward to index 5, right after the TPDU.
  EXPECT_EQ(x.buf[5], 0x08);
  EXPECT_EQ(x.buf[6], 0x10);
  ASSERT_TRUE(host.WaitLines(1, "recv", {"mti=0800"}));
  Comms_Disconnect();
  // A number that is not in the book has a result code of its own.
  snprintf(p.szPhoneNum, sizeof p.szPhoneNum, "0219999999");
  EXPECT_EQ(Comms_Connect(1, &p), COMMS_CONNECT_NO_NUMBER);
  unsetenv("TERMINAL_PHONEBOOK");
}

TEST_F(Comms, TlsVerifiesTheHostAgainstTheTerminalsCa) {
  char tmpl[] = "/tmp/zavtlsXXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl, good = dir + "/good", other = dir + "/other", term = dir + "/term";
  ASSERT_TRUE(HostProc::MakeCerts(good));
  ASSERT_TRUE(HostProc::MakeCerts(other, "another CA"));
  // The terminal's directory gets CA.pem of the first set alone, and the test then works from
  // there, as the name "CA" expects.
  ASSERT_EQ(system(("mkdir -p " + term + " && cp " + good + "/CA.pem " + term + "/CA.pem").c_str()), 0);
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(term.c_str()), 0);
  {
    HostProc host("", {"--tls", good});
    CommTxnParams p = Params(COMM_ETH, host.port());
    p.ucSSL = 1;
    p.iSSLMode = 3;
    snprintf(p.szCertName, sizeof p.szCertName, "CA");
    Exchange x = Talk(p);
    EXPECT_EQ(x.sent, 0);
    EXPECT_EQ(x.got, 2 + ((x.buf[0] << 8) | x.buf[1]));
    EXPECT_TRUE(host.WaitLines(1, "recv", {"mti=0800"}));
    Comms_Disconnect();
    // A certificate name with no file is no way round the check.
    snprintf(p.szCertName, sizeof p.szCertName, "swborlu");
    EXPECT_EQ(Comms_Connect(1, &p), COMMS_CONNECT_TLS);
  }
  {
    // This host's certificate comes from the other CA while the terminal still holds the first
    // one, so the handshake must fail on both sides.
    HostProc host("", {"--tls", other});
    CommTxnParams p = Params(COMM_ETH, host.port());
    p.ucSSL = 1;
    snprintf(p.szCertName, sizeof p.szCertName, "CA");
    EXPECT_EQ(Comms_Connect(1, &p), COMMS_CONNECT_TLS);
    auto req = Logon(true);
    EXPECT_EQ(Comms_Send(req.data(), static_cast<int>(req.size())), COMMS_NOT_CONNECTED);
    EXPECT_TRUE(host.WaitLines(1, "tls-failed"));
    // No request may have reached a host that was not verified.
    EXPECT_TRUE(host.Lines("recv").empty());
  }
  // Leaves the directory before it is removed.
  ASSERT_EQ(chdir(old), 0);
  ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
