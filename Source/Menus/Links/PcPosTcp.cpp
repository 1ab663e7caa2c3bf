/*
 * Two worker threads feed the main thread: one accepts connections and keeps a single client, the
 * other moves that client's bytes into a bounded buffer. The main thread polls and empties the
 * buffer and writes replies directly to the client socket. An eventfd that stays readable until it
 * is drained ends both threads. Where locks nest, the start lock comes first, then the listen or
 * buffer lock, and the client lock last; keep that order to avoid a deadlock.
 */
#include "PcPosTcp.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ZAVPOS.h"

namespace {

pthread_mutex_t g_ListenLock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_ClientLock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_BufferLock = PTHREAD_MUTEX_INITIALIZER;
// Start and stop come from the main thread only; this keeps two of them apart anyway.
pthread_mutex_t g_StartLock = PTHREAD_MUTEX_INITIALIZER;

int g_TcpListenFd = -1;  // listen lock
int g_TcpClientFd = -1;  // client lock; closed only by the reader thread, or by stop after the join
int g_TcpPort;           // listen lock
// Readable once stop was asked: wakes both threads out of their waits.
int g_StopFd = -1;
// True only while both threads run, so stop never joins a thread that was not created.
bool g_Threads;  // start lock
pthread_t g_AcceptThread, g_ReaderThread;

char g_TcpRecvBuf[TCP_RECV_CAP];  // buffer lock
// The waiting bytes always begin at index 0; this is their count and the place where the next ones
// are appended.
size_t g_TcpRecvLen;
unsigned long g_TcpTaken;  // buffer lock

// Only looks, without waiting and without consuming the signal, so the other waiters still see it.
// Before the eventfd exists the descriptor is -1, which poll ignores, and the answer is false.
bool stopAsked() {
  struct pollfd p = {g_StopFd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// Waits up to ms for fd to be readable (fd -1: only the pause); false once stop was asked.
bool waitReadable(int fd, int ms, bool *ready) {
  struct pollfd p[2] = {{g_StopFd, POLLIN, 0}, {fd, POLLIN, 0}};
  int r = poll(p, fd >= 0 ? 2 : 1, ms);
  // Stop wins over data that is ready at the same time. An interrupted poll falls through with
  // ready false, and the callers simply wait again.
  if (r > 0 && (p[0].revents & POLLIN)) return false;
  *ready = r > 0 && fd >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR));
  return true;
}

// The descriptor stays valid for the reader thread after the unlock, because no other thread
// closes it while the reader runs.
int clientFd() {
  pthread_mutex_lock(&g_ClientLock);
  int fd = g_TcpClientFd;
  pthread_mutex_unlock(&g_ClientLock);
  return fd;
}

void *tcp_server_listen(void *) {
  pthread_mutex_lock(&g_ListenLock);
  // One copy is enough: start stores the descriptor before creating this thread, and stop closes
  // it only after the join.
  int lfd = g_TcpListenFd;
  pthread_mutex_unlock(&g_ListenLock);
  bool ready = false;
  while (waitReadable(lfd, -1, &ready)) {
    if (!ready) continue;
    int fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int err = 0;
    socklen_t len = sizeof err;
    pthread_mutex_lock(&g_ClientLock);
    if (g_TcpClientFd < 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
      g_TcpClientFd = fd;
      // -1 marks the socket as handed over, so the close below hits only a connection that was not
      // kept.
      fd = -1;
    }
    pthread_mutex_unlock(&g_ClientLock);
    if (fd >= 0) close(fd);  // a second client, or a broken connection
    // A pause between connections; stop ends it.
    if (!waitReadable(-1, 500, &ready)) break;
  }
  return nullptr;
}

// Emptying the buffer and freeing the client place under both locks keeps an old client's bytes
// from being read as the start of the next client's request.
void dropClient() {
  pthread_mutex_lock(&g_BufferLock);
  g_TcpRecvLen = 0;
  pthread_mutex_lock(&g_ClientLock);
  if (g_TcpClientFd >= 0) close(g_TcpClientFd);
  g_TcpClientFd = -1;
  pthread_mutex_unlock(&g_ClientLock);
  pthread_mutex_unlock(&g_BufferLock);
}

void *tcp_client_listen(void *) {
  for (;;) {
    int fd = clientFd();
    pthread_mutex_lock(&g_BufferLock);
    // The room stays valid after the unlock because only this thread adds bytes; the others can
    // only make more. With 4000 bytes held it is 96, and recv below asks for no more than that.
    size_t room = sizeof g_TcpRecvBuf - g_TcpRecvLen;
    pthread_mutex_unlock(&g_BufferLock);
    bool ready = false;
    // No client yet, or a full buffer: look again shortly.
    if (!waitReadable(fd >= 0 && room > 0 ? fd : -1, fd >= 0 && room > 0 ? 200 : 20, &ready)) break;
    if (!ready) continue;
    char bytes[200];
    ssize_t n = recv(fd, bytes, room < sizeof bytes ? room : sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // Zero means the client closed its side; a negative result left over here is a broken
    // connection.
    if (n <= 0) {
      // Bytes not taken yet go with the client.
      dropClient();
      continue;
    }
    pthread_mutex_lock(&g_BufferLock);
    // The offset is read afresh under the lock, since TcpTakeRecv may have moved the waiting bytes
    // forward after the room was computed.
    memcpy(g_TcpRecvBuf + g_TcpRecvLen, bytes, (size_t)n);
    g_TcpRecvLen += (size_t)n;
    pthread_mutex_unlock(&g_BufferLock);
  }
  return nullptr;
}

// Without this, a write to a connection the peer has closed could end the whole process by its
// default signal action.
void IgnoreSigPipe() {
  static bool done = false;
  if (done) return;
  signal(SIGPIPE, SIG_IGN);
  done = true;
}

// The listening socket on the configured address and port; -1 no socket, -2 no bind.
int openListener(int *portOut) {
  char addr[64] = "", portText[8] = "";
  GetCfgData("TERMINAL.PCPOSLISTEN", addr, sizeof addr);
  GetCfgData("TERMINAL.PCPOSPORT", portText, sizeof portText);
  const char *host = addr[0] ? addr : "0.0.0.0";
  char *end = nullptr;
  long port = strtol(portText, &end, 10);
  // An empty, non-numeric or out-of-range port gives the same -2 as a failed bind. Port 0 passes:
  // the system then picks a free one, which getsockname reads back below.
  if (!portText[0] || *end || strlen(portText) > 5 || port < 0 || port > 65535) return -2;
  struct addrinfo hints {};
  // Numeric addresses only, so starting the link never waits for a name lookup.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo *ai = nullptr;
  if (getaddrinfo(host, portText, &hints, &ai) != 0 || !ai) return -2;
  int fd = socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    freeaddrinfo(ai);
    return -1;
  }
  int one = 1;
  // Lets a restarted server bind again while old connections on the port are still in their
  // closing wait.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Listening before the threads start: a client may connect at once.
  int r = bind(fd, ai->ai_addr, ai->ai_addrlen);
  if (r == 0) r = listen(fd, 1);
  freeaddrinfo(ai);
  struct sockaddr_storage bound {};
  socklen_t len = sizeof bound;
  if (r != 0 || getsockname(fd, (struct sockaddr *)&bound, &len) != 0) {
    close(fd);
    return -2;
  }
  *portOut = ntohs(bound.ss_family == AF_INET6 ? ((struct sockaddr_in6 *)&bound)->sin6_port
                                               : ((struct sockaddr_in *)&bound)->sin_port);
  printf("PC-POS link listens on %s port %d\n", host, *portOut);
  fflush(stdout);
  return fd;
}

}  // namespace

void TcpLinkInit(void) {
  IgnoreSigPipe();
  pthread_mutex_lock(&g_BufferLock);
  g_TcpRecvLen = 0;
  pthread_mutex_unlock(&g_BufferLock);
}

int TcpServerStart(void) {
  IgnoreSigPipe();
  pthread_mutex_lock(&g_StartLock);
  pthread_mutex_lock(&g_ListenLock);
  bool running = g_TcpListenFd >= 0;
  pthread_mutex_unlock(&g_ListenLock);
  if (running) {
    pthread_mutex_unlock(&g_StartLock);
    return 0;
  }
  int port = 0;
  int fd = openListener(&port);
  if (fd < 0) {
    pthread_mutex_unlock(&g_StartLock);
    return fd;
  }
  // Created once and kept across stop and start, so stop has to drain it rather than close it.
  if (g_StopFd < 0) g_StopFd = eventfd(0, EFD_CLOEXEC);
  pthread_mutex_lock(&g_ListenLock);
  g_TcpListenFd = fd;
  g_TcpPort = port;
  pthread_mutex_unlock(&g_ListenLock);
  if (pthread_create(&g_AcceptThread, nullptr, tcp_server_listen, nullptr) != 0) {
    // TcpServerStop takes the start lock itself, so it must be released first or this thread would
    // block on itself.
    pthread_mutex_unlock(&g_StartLock);
    TcpServerStop();
    return -3;
  }
  if (pthread_create(&g_ReaderThread, nullptr, tcp_client_listen, nullptr) != 0) {
    // The accept thread already runs but g_Threads is still false, so it is woken and joined here;
    // TcpServerStop then only drains the signal and closes the sockets.
    uint64_t one = 1;
    if (write(g_StopFd, &one, sizeof one) < 0) abort();
    pthread_join(g_AcceptThread, nullptr);
    pthread_mutex_unlock(&g_StartLock);
    TcpServerStop();
    return -3;
  }
  g_Threads = true;
  pthread_mutex_unlock(&g_StartLock);
  return 0;
}

int TcpServerStop(void) {
  pthread_mutex_lock(&g_StartLock);
  if (g_Threads) {
    uint64_t one = 1;
    if (write(g_StopFd, &one, sizeof one) < 0) abort();
    pthread_join(g_AcceptThread, nullptr);
    pthread_join(g_ReaderThread, nullptr);
    g_Threads = false;
  }
  if (g_StopFd >= 0) {
    uint64_t v;
    // Drained after the joins, or the threads of the next start would quit at once. The check
    // comes first because reading an eventfd whose count is zero would block.
    while (stopAsked() && read(g_StopFd, &v, sizeof v) > 0) {
    }
  }
  pthread_mutex_lock(&g_ListenLock);
  if (g_TcpListenFd >= 0) close(g_TcpListenFd);
  g_TcpListenFd = -1;
  g_TcpPort = 0;
  pthread_mutex_unlock(&g_ListenLock);
  dropClient();
  pthread_mutex_unlock(&g_StartLock);
  return 0;
}

int TcpRecvCount(void) {
  pthread_mutex_lock(&g_BufferLock);
  int n = (int)g_TcpRecvLen;
  pthread_mutex_unlock(&g_BufferLock);
  return n;
}

int TcpTakeRecv(char *destination, int capacity) {
  if (!destination || capacity <= 0) return 0;
  pthread_mutex_lock(&g_BufferLock);
  // With 500 bytes waiting and a capacity of 300, 300 are copied out and the other 200 move to the
  // front for the next call.
  size_t n = g_TcpRecvLen < (size_t)capacity ? g_TcpRecvLen : (size_t)capacity;
  memcpy(destination, g_TcpRecvBuf, n);
  memmove(g_TcpRecvBuf, g_TcpRecvBuf + n, g_TcpRecvLen - n);
  g_TcpRecvLen -= n;
  g_TcpTaken += n;
  pthread_mutex_unlock(&g_BufferLock);
  return (int)n;
}

unsigned long TcpTakenTotal(void) {
  pthread_mutex_lock(&g_BufferLock);
  unsigned long n = g_TcpTaken;
  pthread_mutex_unlock(&g_BufferLock);
  return n;
}

int TcpSendToClient(const char *bytes, int length) {
  // Under the client lock the descriptor cannot be closed and reused meanwhile.
  pthread_mutex_lock(&g_ClientLock);
  int fd = g_TcpClientFd;
  int sent = 0;
  if (fd >= 0) {
    // The socket may take only part of the text, so the rest is sent in further rounds. After -1
    // some bytes may already have gone out. The client is not closed here, as that is left to the
    // reader thread.
    while (sent < length) {
      ssize_t n = send(fd, bytes + sent, (size_t)(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += (int)n;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      struct pollfd p = {fd, POLLOUT, 0};
      // A client that reads nothing for 3 s gets no more.
      if (n < 0 && errno == EAGAIN && poll(&p, 1, 3000) > 0) continue;
      sent = -1;
      break;
    }
  }
  pthread_mutex_unlock(&g_ClientLock);
  return sent;
}

int TcpClientHeld(void) { return clientFd() >= 0 ? 0 : -1; }

// The port actually bound, which differs from the setting when that is 0.
int TcpServerPort(void) {
  pthread_mutex_lock(&g_ListenLock);
  int p = g_TcpPort;
  pthread_mutex_unlock(&g_ListenLock);
  return p;
}
