// Host communications of the support library over real sockets (see ZAVPOS.h).
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "ZAVPOS.h"
#include "simlog.h"
#include "simroot.h"

namespace {

// Used for connecting and receiving when the connection record gives zero or less.
constexpr int kDefaultTimeoutS = 60;
// A frame that has begun and then stops for this long is over.
constexpr int kFrameGapMs = 3000;
// The dial link has no length word: a frame ends when the line is quiet this long.
constexpr int kDialQuietMs = 300;

// The one host link. fd is -1 when none is open, and a non-null ssl sends all reads and writes
// through TLS. recvTimeoutS bounds sends as well as receives.
struct Link {
  int fd = -1;
  SSL_CTX *ctx = nullptr;
  SSL *ssl = nullptr;
  bool framed = true;
  int recvTimeoutS = kDefaultTimeoutS;
  std::string where;  // host:port:tls:cert of the open link
};

std::mutex g_io;  // one operation on the link at a time
Link g_link;
// A copy of the descriptor that can be read without g_io. Comms_Disconnect needs it because a
// waiting receive holds that lock.
std::atomic<int> g_fdForShutdown{-1};

// Monotonic time, so setting the clock neither shortens nor stretches a deadline.
long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A write to a link the host has closed raises SIGPIPE, which would end the
// program: held back and discarded while OpenSSL writes.
class NoSigPipe {
 public:
  NoSigPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // Remembers a SIGPIPE that was already waiting, so that the destructor does not discard one
    // that came from elsewhere.
    hadPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoSigPipe() {
    if (!hadPending_) {
      timespec zero = {0, 0};
      // Must empty the pending signal before the old mask returns, or it would be delivered at
      // that moment.
      while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
  bool hadPending_;
};

// The caller holds g_io. Also clears up a half-built link, and does nothing harmful when none is
// open. TLS goes first because SSL_shutdown still writes to the descriptor.
void CloseLocked() {
  if (g_link.ssl) {
    NoSigPipe guard;
    SSL_shutdown(g_link.ssl);
    SSL_free(g_link.ssl);
    g_link.ssl = nullptr;
  }
  if (g_link.ctx) {
    SSL_CTX_free(g_link.ctx);
    g_link.ctx = nullptr;
  }
  if (g_link.fd >= 0) close(g_link.fd);
  g_link.fd = -1;
  g_fdForShutdown = -1;
  g_link.where.clear();
}

bool Framed(int type) { return type == COMM_ETH || type == COMM_WIFI || type == COMM_GPRS || type == COMM_LINK32; }

// "NUMBER=HOST:PORT" lines of the simulated telephone network.
bool LookUpNumber(const char *number, std::string *host, int *port) {
  std::string path;
  if (const char *p = getenv("TERMINAL_PHONEBOOK")) path = p;
  else path = std::string(simRoot()) + "/phonebook";
  FILE *f = fopen(path.c_str(), "r");
  if (!f) return false;
  char line[256];
  bool found = false;
  while (!found && fgets(line, sizeof line, f)) {
    char *eq = strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    if (strcmp(line, number) != 0) continue;
    // Splits at the last colon, so the host part may contain colons itself. For
    // "100=localhost:9000" the host is localhost and the port 9000. A matching line without a
    // usable port does not end the search.
    char *colon = strrchr(eq + 1, ':');
    if (!colon) continue;
    *colon = 0;
    *host = eq + 1;
    *port = atoi(colon + 1);
    found = *port > 0;
  }
  fclose(f);
  return found;
}

// Waits until fd is readable or writable; false on time-out.
bool WaitFd(int fd, short events, long long deadlineMs) {
  for (;;) {
    // Worked out again on each pass, so signals do not lengthen the wait. Once the deadline has
    // passed the answer is false, even if the descriptor is ready.
    long long left = deadlineMs - NowMs();
    if (left <= 0) return false;
    pollfd p = {fd, events, 0};
    // The limit keeps the value within an int; a longer wait simply takes several passes.
    int r = poll(&p, 1, static_cast<int>(left > 1000000 ? 1000000 : left));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return true;  // let the next call report it
  }
}

// Returns a connected non-blocking descriptor or a COMMS_CONNECT_ failure. All addresses of the
// host share one deadline, and once one of them has timed out, that is the failure reported even
// if a later one is refused. The name lookup itself cannot be cut short by the deadline.
int TcpConnect(const std::string &host, int port, long long deadlineMs) {
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo *res = nullptr;
  char portText[16];
  snprintf(portText, sizeof portText, "%d", port);
  if (getaddrinfo(host.c_str(), portText, &hints, &res) != 0 || !res) return COMMS_CONNECT_FAILED;
  int result = COMMS_CONNECT_FAILED;
  for (addrinfo *a = res; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int r = connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      if (!WaitFd(fd, POLLOUT, deadlineMs)) {
        close(fd);
        result = COMMS_CONNECT_TIMEOUT;
        continue;
      }
      // Writable means only that the attempt has ended; SO_ERROR tells how.
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      r = err == 0 ? 0 : -1;
    }
    if (r == 0) {
      int one = 1;
      // Small frames leave at once instead of being held back to be joined with later data.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      freeaddrinfo(res);
      return fd;
    }
    close(fd);
  }
  freeaddrinfo(res);
  return result;
}

// Drives one non-blocking TLS call until it completes or the deadline passes.
template <typename F>
int TlsCall(F call, long long deadlineMs) {
  NoSigPipe guard;
  for (;;) {
    int r = call();
    if (r > 0) return r;
    int e = SSL_get_error(g_link.ssl, r);
    if (e == SSL_ERROR_WANT_READ) {
      if (!WaitFd(g_link.fd, POLLIN, deadlineMs)) return -2;
    } else if (e == SSL_ERROR_WANT_WRITE) {
      if (!WaitFd(g_link.fd, POLLOUT, deadlineMs)) return -2;
    } else {
      return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
  }
}

// On failure ctx and ssl stay in g_link, and the caller must call CloseLocked. g_link.fd must be
// set beforehand.
int TlsStart(const CommTxnParams *p, const std::string &host, long long deadlineMs) {
  g_link.ctx = SSL_CTX_new(TLS_client_method());
  if (!g_link.ctx) return COMMS_CONNECT_TLS;
  SSL_CTX_set_min_proto_version(g_link.ctx, TLS1_2_VERSION);
  // The host is always verified against the terminal's own CA file: whatever
  // the mode, an unverified peer could read the card data.
  char name[sizeof p->szCertName + 1];
  // The precision bounds the read, since the record's field may be full without a terminating
  // zero.
  snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof p->szCertName), p->szCertName);
  // The name must denote a plain file in the working directory; an empty one leaves no CA to
  // verify against, so the connection fails.
  if (!name[0] || strchr(name, '/') || strstr(name, "..")) return COMMS_CONNECT_TLS;
  std::string caFile = std::string(name) + ".pem";
  if (SSL_CTX_load_verify_locations(g_link.ctx, caFile.c_str(), nullptr) != 1) return COMMS_CONNECT_TLS;
  SSL_CTX_set_verify(g_link.ctx, SSL_VERIFY_PEER, nullptr);
  g_link.ssl = SSL_new(g_link.ctx);
  if (!g_link.ssl) return COMMS_CONNECT_TLS;
  X509_VERIFY_PARAM *vp = SSL_get0_param(g_link.ssl);
  unsigned char addr[16];
  // A numeric address is checked against the certificate's IP entries. A name is checked as a host
  // name and also sent to the server, which is not allowed for numeric addresses.
  if (inet_pton(AF_INET, host.c_str(), addr) == 1 || inet_pton(AF_INET6, host.c_str(), addr) == 1) {
    X509_VERIFY_PARAM_set1_ip_asc(vp, host.c_str());
  } else {
    X509_VERIFY_PARAM_set1_host(vp, host.c_str(), 0);
    SSL_set_tlsext_host_name(g_link.ssl, host.c_str());
  }
  SSL_set_fd(g_link.ssl, g_link.fd);
  int r = TlsCall([] { return SSL_connect(g_link.ssl); }, deadlineMs);
  if (r != 1 || SSL_get_verify_result(g_link.ssl) != X509_V_OK) return COMMS_CONNECT_TLS;
  return 0;
}

// Raw I/O on the open link: bytes moved, 0 closed by the peer, -1 failure,
// -2 nothing within the deadline.
int ReadSome(unsigned char *buf, int n, long long deadlineMs) {
  if (g_link.ssl) {
    // Bytes OpenSSL has already decrypted no longer make the socket readable, so waiting for it
    // first could time out with data at hand.
    if (SSL_pending(g_link.ssl) == 0 && !WaitFd(g_link.fd, POLLIN, deadlineMs)) return -2;
    return TlsCall([&] { return SSL_read(g_link.ssl, buf, n); }, deadlineMs);
  }
  for (;;) {
    if (!WaitFd(g_link.fd, POLLIN, deadlineMs)) return -2;
    ssize_t r = recv(g_link.fd, buf, static_cast<size_t>(n), 0);
    if (r >= 0) return static_cast<int>(r);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

// Tries to write before waiting and may move fewer than n bytes, so the caller loops. Results are
// those of ReadSome, except that a plain link does not return 0.
int WriteSome(const unsigned char *buf, int n, long long deadlineMs) {
  if (g_link.ssl) return TlsCall([&] { return SSL_write(g_link.ssl, buf, n); }, deadlineMs);
  for (;;) {
    ssize_t r = send(g_link.fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (r > 0) return static_cast<int>(r);
    if (r < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!WaitFd(g_link.fd, POLLOUT, deadlineMs)) return -2;
  }
}

// Bytes that are there already, without waiting.
bool ReadyNow() {
  if (g_link.ssl && SSL_pending(g_link.ssl) > 0) return true;
  pollfd p = {g_link.fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Reads until n bytes are in or the frame stops (gap) or the deadline passes.
int ReadUpTo(unsigned char *buf, int n, long long deadlineMs, int gapMs) {
  int got = 0;
  while (got < n) {
    long long until = deadlineMs;
    // The gap counts only after this call has received something and starts again with each piece;
    // the first byte may take until the deadline.
    if (got > 0 && NowMs() + gapMs < until) until = NowMs() + gapMs;
    int r = ReadSome(buf + got, n - got, until);
    // Time-out, close and failure all just end the reading, and the caller sees a short count.
    if (r <= 0) break;
    got += r;
  }
  return got;
}

}  // namespace

extern "C" {

int Comms_Initialize(const void *apnBlock) {
  OPENSSL_init_ssl(0, nullptr);
  const char *apn = static_cast<const char *>(apnBlock);
  simLog("comms init apn=%.*s", apn ? static_cast<int>(strnlen(apn, 260)) : 0, apn ? apn : "");
  return 0;
}

int Comms_Deinitialize(void) {
  simLog("comms deinit");
  return Comms_Disconnect();
}

int Comms_SetModemParameter(const ModemParams *) { return 0; }

// The record is checked, and a dialled number looked up, before the open link is touched, so a bad
// record leaves that link as it was. Anything else that differs from the open link closes it
// first.
int Comms_Connect(int, CommTxnParams *p) {
  if (!p) return COMMS_CONNECT_BAD_PARAM;
  std::lock_guard<std::mutex> l(g_io);
  std::string host;
  int port = 0;
  if (p->ucCommType == COMM_MODEM) {
    char number[sizeof p->szPhoneNum + 1];
    snprintf(number, sizeof number, "%.*s", static_cast<int>(sizeof p->szPhoneNum), p->szPhoneNum);
    if (!number[0]) return COMMS_CONNECT_BAD_PARAM;
    if (!LookUpNumber(number, &host, &port)) return COMMS_CONNECT_NO_NUMBER;
  } else if (Framed(p->ucCommType)) {
    char ip[sizeof p->szHostIP + 1];
    snprintf(ip, sizeof ip, "%.*s", static_cast<int>(sizeof p->szHostIP), p->szHostIP);
    host = ip;
    port = p->iHostPort;
  } else {
    return COMMS_CONNECT_BAD_PARAM;
  }
  if (host.empty() || port <= 0 || port > 65535) return COMMS_CONNECT_BAD_PARAM;
  // The dial link never uses TLS, whatever ucSSL says.
  const bool tls = p->ucSSL == 1 && p->ucCommType != COMM_MODEM;
  char where[256];
  // Identifies the link for reuse: Ethernet to port 7000 of "poshost" with TLS and certificate
  // "ca" gives "4:poshost:7000:1:ca". A change in any part forces a new connection.
  snprintf(where, sizeof where, "%d:%s:%d:%d:%.*s", p->ucCommType, host.c_str(), port, tls ? 1 : 0,
           static_cast<int>(sizeof p->szCertName), tls ? p->szCertName : "");
  // Set before the reuse test, so a kept link takes over the new time-out too.
  g_link.recvTimeoutS = p->iRecvTO > 0 ? p->iRecvTO : kDefaultTimeoutS;
  if (g_link.fd >= 0 && g_link.where == where) {
    // A kept link the host has closed meanwhile is opened again.
    pollfd pf = {g_link.fd, POLLIN, 0};
    char c;
    // Readable with nothing to peek at means the host has closed. Peeking leaves waiting data in
    // place for the next receive. Over TLS only the hang-up and error flags count.
    bool dead = poll(&pf, 1, 0) > 0 && (pf.revents & (POLLHUP | POLLERR) ||
                                        (!g_link.ssl && recv(g_link.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0));
    if (!dead) return 0;
  }
  CloseLocked();
  const int connectS = p->iConnectTO > 0 ? p->iConnectTO : kDefaultTimeoutS;
  // One deadline covers both the TCP connection and the TLS handshake.
  const long long deadline = NowMs() + connectS * 1000LL;
  int fd = TcpConnect(host, port, deadline);
  if (fd < 0) return fd;
  // Stored before TlsStart, which works on g_link.fd, and so that CloseLocked can close it if the
  // handshake fails.
  g_link.fd = fd;
  g_link.framed = Framed(p->ucCommType);
  if (tls) {
    int r = TlsStart(p, host, deadline);
    if (r != 0) {
      CloseLocked();
      return r;
    }
  }
  g_link.where = where;
  // Published only when the link is complete, so Comms_Disconnect cannot interrupt a connection
  // still being set up; it waits for the lock instead.
  g_fdForShutdown = fd;
  return 0;
}

// Sends the buffer as it stands; on framed links the caller has already put the length word in
// front.
int Comms_Send(const unsigned char *buffer, int length) {
  std::lock_guard<std::mutex> l(g_io);
  if (g_link.fd < 0) return COMMS_NOT_CONNECTED;
  if (!buffer || length <= 0) return COMMS_NOTHING_SENT;
  const long long deadline = NowMs() + g_link.recvTimeoutS * 1000LL;
  int sent = 0;
  while (sent < length) {
    int r = WriteSome(buffer + sent, length - sent, deadline);
    if (r <= 0) {
      // A frame cut short would leave the host out of step with whatever followed, so a failed
      // send ends the link.
      CloseLocked();
      if (sent == 0) return COMMS_NOTHING_SENT;
      return r == -2 ? COMMS_SEND_TIMEOUT : COMMS_SEND_BROKEN;
    }
    sent += r;
  }
  return 0;
}

// The count returned includes the length word and may be less than it announces when the frame
// stops early or the buffer is too small, so the caller must compare the two.
int Comms_Recv(unsigned char *buffer, int maximum) {
  std::lock_guard<std::mutex> l(g_io);
  if (g_link.fd < 0 || !buffer || maximum <= 0) return COMMS_RECV_NO_LINK;
  const long long deadline = NowMs() + g_link.recvTimeoutS * 1000LL;
  // The first byte is read alone to tell silence from a broken link: a time-out here keeps the
  // link open, while a close or failure drops it.
  int first = ReadSome(buffer, 1, deadline);
  if (first == -2) return COMMS_RECV_TIMEOUT;
  if (first <= 0) {
    CloseLocked();
    return first == 0 ? COMMS_RECV_CLOSED : COMMS_RECV_NO_LINK;
  }
  int got = 1;
  if (g_link.framed) {
    if (maximum >= 2) got += ReadUpTo(buffer + 1, 1, deadline, kFrameGapMs);
    if (got == 2) {
      // Length bytes 0x01 0x2C announce 300 bytes, so 302 are wanted in all; with a maximum of 256
      // only 256 are read here.
      const int want = 2 + ((buffer[0] << 8) | buffer[1]);
      const int n = want < maximum ? want : maximum;
      got += ReadUpTo(buffer + 2, n - 2, deadline, kFrameGapMs);
    }
    // Bytes that came with the frame show a length word that does not match.
    while (got < maximum && ReadyNow()) {
      // The 1 ms limit keeps an incomplete TLS record from holding up a frame that is already in.
      int more = ReadSome(buffer + got, maximum - got, NowMs() + 1);
      if (more <= 0) break;
      got += more;
    }
  } else {
    while (got < maximum) {
      // The quiet time starts again with each piece, but the overall deadline still ends a line
      // that never falls silent.
      long long until = NowMs() + kDialQuietMs;
      if (until > deadline) until = deadline;
      int r = ReadSome(buffer + got, maximum - got, until);
      // A close seen after some bytes is not reported now; the next receive finds it.
      if (r <= 0) break;
      got += r;
    }
  }
  return got;
}

int Comms_Disconnect(void) {
  // Wakes a receive another thread may be waiting in.
  int fd = g_fdForShutdown.load();
  // Must come before taking the lock: a receive waiting in another thread holds it and gives it up
  // only when the shutdown ends its wait.
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
  std::lock_guard<std::mutex> l(g_io);
  CloseLocked();
  return 0;
}

// Returns -1 when no link is open, and waits while a send or receive is under way. The descriptor
// still belongs to this library.
int Comms_GetSocketHandle(void) {
  std::lock_guard<std::mutex> l(g_io);
  return g_link.fd;
}

}  // extern "C"
