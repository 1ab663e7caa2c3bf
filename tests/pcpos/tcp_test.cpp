// The cash register's TCP link on loopback: one client held, its bytes kept in
// order in a bounded buffer, a second client turned away, disconnects, floods,
// and stop waking and joining the link's threads. Runs under ThreadSanitizer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../core/TestDir.h"
#include "PcPosTcp.h"
#include "ZAVPOS.h"

namespace {

bool WaitFor(const std::function<bool()> &done, int ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Put(const char *key, const std::string &value) { PutCfgData(key, value.c_str(), (int)value.size()); }

int Connect(int port, int family = AF_INET) {
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
      close(fd);
      return -1;
    }
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons((uint16_t)port);
    a.sin6_addr = in6addr_loopback;
    if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// What the peer gets within ms: the bytes, or "<eof>" once the link closed it.
std::string ReadSome(int fd, int ms = 20000) {
  pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return "<nothing>";
  char buf[512];
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  return n <= 0 ? "<eof>" : std::string(buf, (size_t)n);
}

class TcpLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", nullptr, nullptr), 0);
    TcpLinkInit();
    Put("TERMINAL.PCPOSLISTEN", "127.0.0.1");
    Put("TERMINAL.PCPOSPORT", "0");
  }
  void TearDown() override { TcpServerStop(); }
  // A started link and a held client.
  int Client() {
    EXPECT_EQ(TcpServerStart(), 0);
    int fd = Connect(TcpServerPort());
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(WaitFor([] { return TcpClientHeld() == 0; }));
    return fd;
  }
  TestDir dir_;
};

TEST_F(TcpLink, StartsOnceStopsAndStartsAgain) {
  ASSERT_EQ(TcpServerStart(), 0);
  int port = TcpServerPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(TcpServerStart(), 0);  // running already: nothing new
  EXPECT_EQ(TcpServerPort(), port);
  EXPECT_EQ(TcpServerStop(), 0);
  EXPECT_EQ(TcpServerPort(), 0);
  EXPECT_EQ(Connect(port), -1);
  int fd = Client();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(send(fd, "ping", 4, 0), 4);
  EXPECT_TRUE(WaitFor([] { return TcpRecvCount() == 4; }));
  close(fd);
}

TEST_F(TcpLink, AddressAndPortSettings) {
  // A port taken by someone else: -2, and a later start tries again.
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy, (sockaddr *)&a, sizeof a), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  socklen_t len = sizeof a;
  getsockname(busy, (sockaddr *)&a, &len);
  Put("TERMINAL.PCPOSPORT", std::to_string(ntohs(a.sin_port)));
  EXPECT_EQ(TcpServerStart(), -2);
  close(busy);
  EXPECT_EQ(TcpServerStart(), 0);
  TcpServerStop();

  struct {
    const char *address, *port;
    int result;
  } cases[] = {
      {"not-an-address", "0", -2}, {"127.0.0.1", "123456", -2}, {"127.0.0.1", "12x", -2},
      {"127.0.0.1", "", -2},       {"127.0.0.1", "0", 0},
  };
  for (auto &c : cases) {
    Put("TERMINAL.PCPOSLISTEN", c.address);
    Put("TERMINAL.PCPOSPORT", c.port);
    EXPECT_EQ(TcpServerStart(), c.result) << c.address << " " << c.port;
    TcpServerStop();
  }
  // IPv6 loopback when the machine has it.
  Put("TERMINAL.PCPOSLISTEN", "::1");
  Put("TERMINAL.PCPOSPORT", "0");
  if (TcpServerStart() == 0) {
    int fd = Connect(TcpServerPort(), AF_INET6);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(WaitFor([] { return TcpClientHeld() == 0; }));
    close(fd);
  }
}

TEST_F(TcpLink, BytesWaitUntilTakenAndGoWithTheClient) {
  EXPECT_EQ(TcpSendToClient("x", 1), 0);  // no client: nothing written
  int fd = Client();
  std::string request(300, 'r');
  for (size_t i = 0; i < request.size(); ++i) request[i] = (char)('a' + i % 26);
  ASSERT_EQ(send(fd, request.data(), request.size(), 0), 300);
  ASSERT_TRUE(WaitFor([] { return TcpRecvCount() == 300; }));
  // A take of less than what is there leaves the rest.
  char got[400];
  EXPECT_EQ(TcpTakeRecv(got, 100), 100);
  EXPECT_EQ(TcpRecvCount(), 200);
  EXPECT_EQ(TcpTakeRecv(got + 100, 300), 200);
  EXPECT_EQ(std::string(got, 300), request);

  EXPECT_EQ(TcpSendToClient("reply", 5), 5);
  EXPECT_EQ(ReadSome(fd), "reply");

  // A second client is closed at once; the first stays.
  int second = Connect(TcpServerPort());
  ASSERT_GE(second, 0);
  EXPECT_EQ(ReadSome(second), "<eof>");
  close(second);
  EXPECT_EQ(TcpClientHeld(), 0);

  // Unread bytes go when the client disconnects.
  ASSERT_EQ(send(fd, "half", 4, 0), 4);
  ASSERT_TRUE(WaitFor([] { return TcpRecvCount() == 4; }));
  close(fd);
  EXPECT_TRUE(WaitFor([] { return TcpClientHeld() == -1 && TcpRecvCount() == 0; }));
  EXPECT_EQ(TcpSendToClient("x", 1), 0);
}

// A client floods while the main thread takes: the buffer never holds more
// than its cap, and what is taken is what was sent, in order.
TEST_F(TcpLink, FloodIsBoundedAndKeptInOrder) {
  int fd = Client();
  constexpr size_t total = 1 << 18;
  std::thread writer([fd] {
    std::string chunk(4096, 0);
    size_t sent = 0;
    while (sent < total) {
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = (char)((sent + i) % 251);
      ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += (size_t)n;
    }
  });
  // Let it fill the buffer before anything is taken.
  ASSERT_TRUE(WaitFor([] { return TcpRecvCount() == TCP_RECV_CAP; }));
  size_t taken = 0;
  bool inOrder = true;
  int most = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (taken < total && std::chrono::steady_clock::now() < end) {
    most = std::max(most, TcpRecvCount());
    char buf[1023];
    int n = TcpTakeRecv(buf, sizeof buf);
    for (int i = 0; i < n; ++i) inOrder = inOrder && buf[i] == (char)((taken + (size_t)i) % 251);
    taken += (size_t)n;
    if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  EXPECT_EQ(taken, total);
  EXPECT_TRUE(inOrder);
  EXPECT_LE(most, TCP_RECV_CAP);
  close(fd);
}

// Clients that connect and go at once, some after a few bytes; the link keeps
// serving, and a reply never goes to a connection that is not the held one.
TEST_F(TcpLink, ConnectDisconnectChurn) {
  ASSERT_EQ(TcpServerStart(), 0);
  int port = TcpServerPort();
  std::atomic<bool> stop{false};
  std::thread sender([&stop] {
    while (!stop) {
      TcpSendToClient("answer", 6);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 10; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    if (i % 2) send(fd, "bytes", 5, MSG_NOSIGNAL);
    close(fd);
  }
  stop = true;
  sender.join();
  ASSERT_TRUE(WaitFor([] { return TcpClientHeld() == -1 && TcpRecvCount() == 0; }));
  int fd = Connect(port);
  ASSERT_TRUE(WaitFor([] { return TcpClientHeld() == 0; }));
  ASSERT_EQ(send(fd, "after", 5, 0), 5);
  EXPECT_TRUE(WaitFor([] { return TcpRecvCount() == 5; }));
  close(fd);
}

// Stop while the threads wait in accept and in a read: they are woken and
// joined, the client sees the connection end, and nothing is left buffered.
TEST_F(TcpLink, StopWakesAndJoins) {
  int fd = Client();
  ASSERT_EQ(send(fd, "pending", 7, 0), 7);
  ASSERT_TRUE(WaitFor([] { return TcpRecvCount() == 7; }));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(TcpServerStop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_EQ(TcpRecvCount(), 0);
  EXPECT_EQ(TcpClientHeld(), -1);
  EXPECT_EQ(ReadSome(fd), "<eof>");
  close(fd);
}

}  // namespace
