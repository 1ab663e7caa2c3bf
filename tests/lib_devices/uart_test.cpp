// Serial ports through real pseudo-terminal pairs: the library holds the slave
// side by its device path, the test plays the other end on the master.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "serial.h"
#include "simtest.h"
#include "uart.h"

namespace {

const std::string g_root = simtest::makeRoot("uart");

long long monoMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Reads what the terminal sent, up to n bytes or until quiet for quietMs.
std::string drain(int fd, size_t n, int quietMs = 200) {
  std::string out;
  char buf[4096];
  while (out.size() < n) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) break;
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - out.size()));
    if (r <= 0) break;
    out.append(buf, (size_t)r);
  }
  return out;
}

void writeAllTo(int fd, const std::string &s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    ASSERT_GT(w, 0);
    done += (size_t)w;
  }
}

std::string allBytes() {
  std::string s;
  for (int i = 0; i < 256; i++) s.push_back((char)i);
  return s;
}

class Serial : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *dev : {"/dev/ttyS3", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS4", "/dev/ttyGS0"}) {
      int m = simSerialCreate(dev);
      ASSERT_GE(m, 0) << dev;
      masters_.push_back(m);
    }
  }
  void TearDown() override {
    for (int port : {0, 1, 3, 5, 6})
      while (portClose(port) == PORT_OK) {
      }
    for (int m : masters_) close(m);
  }
  int peer(int port) const {  // master of a port's line
    switch (port) {
      case 0: return masters_[0];
      case 1: return masters_[1];
      case 5: return masters_[2];
      case 3: return masters_[3];
      default: return masters_[4];
    }
  }
  std::vector<int> masters_;
};

TEST_F(Serial, ResultCodesOfThePortTable) {
  unsigned char b;
  // numbers outside the table
  for (int port : {10, -1, 42}) {
    EXPECT_EQ(portOpen(port, "115200,8,n,1"), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portClose(port), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portSends(port, "x", 1), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portPrintf(port, "x"), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portRecv(port, &b, 0), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portCheckRecvBuf(port), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portCheckSendBuf(port), PORT_NO_SUCH_PORT);
    EXPECT_EQ(portReset(port), PORT_NO_SUCH_PORT);
    EXPECT_EQ(GetPortFd(port), -1);
  }
  // closed ports
  EXPECT_EQ(portClose(0), PORT_NOT_OPEN);
  EXPECT_EQ(portSends(0, "x", 1), PORT_NOT_OPEN);
  EXPECT_EQ(portPrintf(0, "x"), PORT_NOT_OPEN);
  EXPECT_EQ(portRecv(0, &b, 0), PORT_NOT_OPEN);
  EXPECT_EQ(portCheckRecvBuf(0), PORT_NOT_OPEN);
  EXPECT_EQ(portCheckSendBuf(0), PORT_NOT_OPEN);
  EXPECT_EQ(portReset(0), PORT_NOT_OPEN);
  EXPECT_EQ(GetPortFd(0), -1);
  // entries without a device, and a device that is not there, stay closed
  for (int port : {2, 4, 7, 8, 9}) {
    EXPECT_EQ(portOpen(port, "115200,8,n,1"), PORT_OPEN_FAILED) << port;
    EXPECT_EQ(portOpen(port, "115200,8,n,1"), PORT_OPEN_FAILED) << port;
    EXPECT_EQ(portClose(port), PORT_NOT_OPEN) << port;
    EXPECT_EQ(GetPortFd(port), -1);
  }
}

TEST_F(Serial, TwoOpensNeedTwoCloses) {
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  int fd = GetPortFd(0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(portOpen(0, "9600,8,n,1"), PORT_OPEN_FAILED);
  EXPECT_EQ(portClose(0), PORT_OK);
  EXPECT_EQ(GetPortFd(0), fd);
  EXPECT_EQ(portSends(0, "still", 5), PORT_OK);
  EXPECT_EQ(drain(peer(0), 5), "still");
  EXPECT_EQ(portClose(0), PORT_OK);
  EXPECT_EQ(GetPortFd(0), -1);
  EXPECT_EQ(portClose(0), PORT_NOT_OPEN);
  // the second open did not change the settings of the first
  struct termios t;
  ASSERT_EQ(tcgetattr(peer(0), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B115200);
}

TEST_F(Serial, BytesBothWaysUnchanged) {
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  const std::string bytes = allBytes() + "\r\n\x03\x04\x11\x13\x7f\r";
  EXPECT_EQ(portSends(0, bytes.data(), (int)bytes.size()), PORT_OK);
  EXPECT_EQ(drain(peer(0), bytes.size() + 1), bytes);

  writeAllTo(peer(0), bytes);
  std::string got;
  unsigned char b;
  while (got.size() < bytes.size() && portRecv(0, &b, 500) == PORT_OK) got.push_back((char)b);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(portRecv(0, &b, 0), PORT_IO_FAILED);

  EXPECT_EQ(portSends(0, "x", 0), PORT_OK);  // nothing written
  EXPECT_EQ(drain(peer(0), 1, 50), "");

  // closing and reopening before each message keeps the line and its settings
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(portClose(0), PORT_OK);
    ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
    std::string msg = "message " + std::to_string(i);
    ASSERT_EQ(portSends(0, msg.data(), (int)msg.size()), PORT_OK);
    EXPECT_EQ(drain(peer(0), msg.size()), msg);
    writeAllTo(peer(0), "A");
    ASSERT_EQ(portRecv(0, &b, 5000), PORT_OK);
    EXPECT_EQ(b, 'A');
  }
}

TEST_F(Serial, LargeSendReachesASlowReader) {
  ASSERT_EQ(portOpen(6, "115200,8,n,1"), PORT_OK);
  std::string big;
  for (int i = 0; i < 300000; i++) big.push_back((char)(i * 7 + i / 256));
  std::string got;
  std::thread reader([&] {
    char buf[1000];
    while (got.size() < big.size()) {
      struct pollfd p = {peer(6), POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t r = read(peer(6), buf, sizeof buf);
      if (r <= 0) break;
      got.append(buf, (size_t)r);
      usleep(200);
    }
  });
  EXPECT_EQ(portSends(6, big.data(), (int)big.size()), PORT_OK);
  reader.join();
  EXPECT_TRUE(got == big) << got.size();
}

// A send that cannot finish reports the failure instead of 0.
TEST_F(Serial, SendFailingPartWayIsReported) {
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  std::string big(1 << 20, 'z');
  long long t0 = monoMs();
  EXPECT_EQ(portSends(0, big.data(), (int)big.size()), PORT_IO_FAILED);  // nobody reads
  EXPECT_LT(monoMs() - t0, 10000);
  EXPECT_LT(portPrintf(0, "%s", "more"), 0);  // still full: nothing written
  ASSERT_EQ(portClose(0), PORT_OK);

  // the other end hangs up
  ASSERT_EQ(portOpen(1, "115200,8,n,1"), PORT_OK);
  close(masters_[1]);
  masters_[1] = open("/dev/null", O_RDONLY);
  EXPECT_EQ(portSends(1, "abc", 3), PORT_IO_FAILED);
  EXPECT_LT(portPrintf(1, "abc"), 0);
  unsigned char b;
  EXPECT_EQ(portRecv(1, &b, 100), PORT_IO_FAILED);
}

TEST_F(Serial, ReceiveTimeOuts) {
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  unsigned char b = 0;
  struct {
    unsigned ms;
    long long least, most;
  } const waits[] = {{0, 0, 1000}, {20, 19, 1000}, {80, 79, 1000}, {1250, 1249, 2200}};  // a loaded machine
  for (auto w : waits) {
    long long t0 = monoMs();
    EXPECT_EQ(portRecv(0, &b, w.ms), PORT_IO_FAILED);
    long long took = monoMs() - t0;
    EXPECT_GE(took, w.least) << w.ms;
    EXPECT_LE(took, w.most) << w.ms;
  }
  EXPECT_EQ(portCheckRecvBuf(0), 0);
  // a byte that comes while waiting ends the wait
  std::thread later([&] {
    usleep(50 * 1000);
    writeAllTo(peer(0), "K");
  });
  long long t0 = monoMs();
  EXPECT_EQ(portRecv(0, &b, 2000), PORT_OK);
  EXPECT_EQ(b, 'K');
  EXPECT_LT(monoMs() - t0, 1900);  // ended by the byte, not the time-out
  later.join();
  // waiting input is seen, and stays for the read
  writeAllTo(peer(0), "Q");
  for (int i = 0; i < 3000 && portCheckRecvBuf(0) != 1; i++) usleep(10 * 1000);
  EXPECT_EQ(portCheckRecvBuf(0), 1);
  EXPECT_EQ(portCheckRecvBuf(0), 1);
  EXPECT_EQ(portRecv(0, &b, 0), PORT_OK);
  EXPECT_EQ(b, 'Q');
  EXPECT_EQ(portCheckRecvBuf(0), 0);
  // a reset drops what waits
  writeAllTo(peer(0), "stale");
  for (int i = 0; i < 3000 && portCheckRecvBuf(0) != 1; i++) usleep(10 * 1000);
  EXPECT_EQ(portReset(0), PORT_OK);
  EXPECT_EQ(portCheckRecvBuf(0), 0);
  EXPECT_EQ(portCheckSendBuf(0), PORT_OK);
}

// A pseudo-terminal keeps the speed, the stop bits and the raw mode but always
// reads 8 data bits without parity: those two are read from the event log.
TEST_F(Serial, LineSettingsSeenOnTheOtherEnd) {
  struct {
    const char *attr;
    speed_t speed;
    bool twoStops;
    const char *logged;
  } const cases[] = {
      {"115200,8,n,1", B115200, false, "115200,8,n,1,n"},
      {"115200,8,n,1,n", B115200, false, "115200,8,n,1,n"},  // what follows the stop bits is not read
      {"9600,7,e,2", B9600, true, "9600,7,e,2,n"},
      {"19200,8,O,1", B19200, false, "19200,8,O,1,n"},
      {"57600,5,n,2", B57600, true, "57600,5,n,2,n"},
      {"2400,6,E,1", B2400, false, "2400,6,E,1,n"},
  };
  for (auto c : cases) {
    ASSERT_EQ(portOpen(0, c.attr), PORT_OK) << c.attr;
    struct termios t;
    ASSERT_EQ(tcgetattr(peer(0), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.attr;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.attr;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << c.attr;
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << c.attr;
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    std::string last;
    for (auto &l : simtest::logLines(g_root))
      if (l.rfind("serial /dev/pts/", 0) == 0) last = l;
    EXPECT_EQ(last.substr(last.rfind(' ') + 1), c.logged);
    ASSERT_EQ(portClose(0), PORT_OK);
  }
}

TEST_F(Serial, RefusedSettingsCloseThePortOnPorts035Only) {
  const char *bad[] = {"12345,8,n,1", "115200,9,n,1", "115200,8,x,1", "115200,8,n,3", "", "fast"};
  for (const char *attr : bad) {
    for (int port : {0, 3, 5}) {
      EXPECT_EQ(portOpen(port, attr), PORT_BAD_SETTINGS) << port << " " << attr;
      EXPECT_EQ(GetPortFd(port), -1);
      EXPECT_EQ(portClose(port), PORT_NOT_OPEN);
    }
    // other ports open anyway, on the line's old settings
    EXPECT_EQ(portOpen(1, attr), PORT_OK) << attr;
    EXPECT_EQ(portSends(1, "ok", 2), PORT_OK);
    EXPECT_EQ(drain(peer(1), 2), "ok");
    EXPECT_EQ(portClose(1), PORT_OK);
  }
  EXPECT_EQ(portOpen(0, nullptr), PORT_BAD_SETTINGS);
  // a refused open leaves nothing counted: the next good one opens
  EXPECT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  EXPECT_EQ(portClose(0), PORT_OK);
  EXPECT_EQ(portClose(0), PORT_NOT_OPEN);
}

TEST_F(Serial, PrintfWritesAtMost8191Bytes) {
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  EXPECT_EQ(portPrintf(0, "%s-%d", "amount", 1200), 11);
  EXPECT_EQ(drain(peer(0), 11), "amount-1200");
  EXPECT_EQ(portPrintf(0, "%s", ""), 0);
  std::string big(10000, 'p');
  std::string got;
  std::thread reader([&] { got = drain(peer(0), 10000, 300); });
  EXPECT_EQ(portPrintf(0, "%s", big.c_str()), 8191);
  reader.join();
  EXPECT_EQ(got, big.substr(0, 8191));
}

// The port is closed and reopened by one thread while another sends: the
// send never writes into a descriptor that was closed and handed to another file.
TEST_F(Serial, SendRacingCloseNeverTouchesAReusedDescriptor) {
  std::atomic<bool> stop{false};
  std::atomic<int> strays{0};
  std::thread sink([&] {  // keeps the line drained
    char buf[4096];
    while (!stop) {
      struct pollfd p = {peer(0), POLLIN, 0};
      if (poll(&p, 1, 10) > 0 && read(peer(0), buf, sizeof buf) < 0) usleep(1000);
    }
  });
  std::thread sender([&] {
    const char msg[] = "0123456789abcdef";
    int rounds = 0;
    while (!stop) {
      int r = portSends(0, msg, sizeof msg - 1);
      EXPECT_TRUE(r == PORT_OK || r == PORT_NOT_OPEN || r == PORT_IO_FAILED) << r;
      unsigned char b;
      if (++rounds % 16 == 0) portRecv(0, &b, 0);
    }
  });
  long long t0 = monoMs();
  while (monoMs() - t0 < 1500) {
    int r = portOpen(0, "115200,8,n,1");
    ASSERT_EQ(r, PORT_OK);
    usleep(300);
    ASSERT_EQ(portClose(0), PORT_OK);
    // The freed numbers go to a socket pair, watched for stray bytes.
    int p[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, p), 0);
    usleep(300);
    struct pollfd q[2] = {{p[0], POLLIN, 0}, {p[1], POLLIN, 0}};
    if (poll(q, 2, 0) > 0) strays++;
    close(p[0]);
    close(p[1]);
  }
  stop = true;
  sender.join();
  sink.join();
  EXPECT_EQ(strays.load(), 0);
  EXPECT_EQ(portClose(0), PORT_NOT_OPEN);
}

TEST_F(Serial, CloseWakesAWaitingReceive) {
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  std::atomic<int> result{-1};
  long long t0 = monoMs();
  std::thread waiter([&] {
    unsigned char b;
    result = portRecv(0, &b, 10000);
  });
  usleep(100 * 1000);
  ASSERT_EQ(portClose(0), PORT_OK);
  waiter.join();
  // A waiter the loaded machine started only after the close finds the port closed.
  EXPECT_TRUE(result.load() == PORT_IO_FAILED || result.load() == PORT_NOT_OPEN) << result.load();
  EXPECT_LT(monoMs() - t0, 9000);  // woken, not timed out
  // bytes that come later wait in the line for the next open
  writeAllTo(peer(0), "N");
  ASSERT_EQ(portOpen(0, "115200,8,n,1"), PORT_OK);
  unsigned char b = 0;
  EXPECT_EQ(portRecv(0, &b, 5000), PORT_OK);
  EXPECT_EQ(b, 'N');
}

}  // namespace
