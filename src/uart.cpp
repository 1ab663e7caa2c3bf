// Serial ports by port number, reference counted.
//
// Sends and receives run without the port's lock, so another thread may close
// the port meanwhile. Each open device therefore lives in a line record that
// every transfer holds while it runs: the descriptor is closed when the last
// holder lets go, never under a transfer (its number could already belong to
// another file), and a close wakes a transfer that is still waiting.
#include "uart.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "pos_system.h"
#include "serial.h"

namespace {

// How long a send waits for a line that takes no more bytes.
constexpr int kSendStallMs = 3000;

struct Line {
  int fd;
  int wake;  // eventfd, readable once the port is closed
  int holders;
  std::atomic<bool> closed;
};

struct UartPort {
  const char *device;
  int number;
  int fd;
  int count;
  pthread_mutex_t lock;
  Line *line;
};

UartPort global_uarts[10] = {
    {"/dev/ttyS3", 0, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/ttyS2", 5, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/ttyS1", 1, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {nullptr, 2, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/ttyS4", 3, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {nullptr, 4, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/ttyGS0", 6, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/ttyUSB0", 7, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/ttyACM0", 8, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
    {"/dev/hid", 9, -1, 0, PTHREAD_MUTEX_INITIALIZER, nullptr},
};

UartPort *findPort(int port) {
  for (UartPort &p : global_uarts)
    if (p.number == port) return &p;
  return nullptr;
}

// Lock held.
void dropLine(Line *l) {
  if (--l->holders > 0) return;
  close(l->fd);
  close(l->wake);
  delete l;
}

// Holds the port's line for one transfer.
class Hold {
 public:
  explicit Hold(UartPort *p) : port_(p) {
    pthread_mutex_lock(&p->lock);
    if (p->count > 0 && p->line) {
      line_ = p->line;
      line_->holders++;
    }
    pthread_mutex_unlock(&p->lock);
  }
  ~Hold() {
    if (!line_) return;
    pthread_mutex_lock(&port_->lock);
    dropLine(line_);
    pthread_mutex_unlock(&port_->lock);
  }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;
  Line *line() const { return line_; }

 private:
  UartPort *port_;
  Line *line_ = nullptr;
};

long long nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Waits up to ms for the line to become readable (events POLLIN) or writable
// (POLLOUT). 1 ready, 0 time-out, -1 wait error, -2 port closed meanwhile.
int waitLine(const Line *l, short events, unsigned int ms) {
  struct pollfd fds[2] = {{l->fd, events, 0}, {l->wake, POLLIN, 0}};
  struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  int r = ppoll(fds, 2, &ts, nullptr);
  if (r < 0) return -1;
  if (fds[1].revents || l->closed.load()) return -2;
  if (r == 0) return 0;
  // As select does, a hang-up or an error counts as ready: the read or write tells.
  return fds[0].revents ? 1 : 0;
}

// Writes all of data; the bytes written, and *err the failing result (0 when none).
int writeAll(const Line *l, const unsigned char *data, int len, int *err) {
  int done = 0;
  *err = 0;
  long long lastProgress = nowMs();
  while (done < len) {
    ssize_t n = write(l->fd, data + done, (size_t)(len - done));
    if (n > 0) {
      done += (int)n;
      lastProgress = nowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      long long left = kSendStallMs - (nowMs() - lastProgress);
      if (left > 0 && waitLine(l, POLLOUT, (unsigned)left) == 1) continue;
    }
    *err = n < 0 ? (int)n : -1;
    break;
  }
  return done;
}

}  // namespace

extern "C" {

int portOpen(int port, const char *attr) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  pthread_mutex_lock(&p->lock);
  if (p->count++ > 0) {
    pthread_mutex_unlock(&p->lock);
    return PORT_OPEN_FAILED;
  }
  char path[512];
  int fd = -1, wake = -1;
  if (p->device && sys_fs_path(p->device, path, sizeof path))
    fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0 || wake < 0) {
    if (fd >= 0) close(fd);
    p->count = 0;
    p->fd = -1;
    pthread_mutex_unlock(&p->lock);
    return PORT_OPEN_FAILED;
  }

  // "115200,8,n,1": baud, the data bits after the next character, the parity
  // letter after the following separator, the stop bits two characters on.
  const char *s = attr ? attr : "";
  char *end;
  long baud = strtol(s, &end, 10);
  s = end;
  if (*s) s++;
  long data = strtol(s, &end, 10);
  s = end;
  if (*s) s++;
  int parity = (unsigned char)*s;
  long stop = (s[0] && s[1]) ? strtol(s + 2, nullptr, 10) : 0;

  int r = tty_property_config(fd, (int)baud, (int)data, parity, (int)stop, 'n');
  if (r != 0 && (port == 0 || port == 3 || port == 5)) {
    close(fd);
    close(wake);
    p->count--;
    p->fd = -1;
    pthread_mutex_unlock(&p->lock);
    return PORT_BAD_SETTINGS;
  }
  Line *l = new Line;
  l->fd = fd;
  l->wake = wake;
  l->holders = 1;
  l->closed = false;
  p->line = l;
  p->fd = fd;
  pthread_mutex_unlock(&p->lock);
  return PORT_OK;
}

int portClose(int port) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  pthread_mutex_lock(&p->lock);
  if (p->count <= 0) {
    pthread_mutex_unlock(&p->lock);
    return PORT_NOT_OPEN;
  }
  if (--p->count == 0 && p->line) {
    Line *l = p->line;
    p->line = nullptr;
    p->fd = -1;
    l->closed = true;
    uint64_t one = 1;
    ssize_t w = write(l->wake, &one, sizeof one);
    (void)w;
    dropLine(l);
  }
  pthread_mutex_unlock(&p->lock);
  return PORT_OK;
}

int portSends(int port, const void *data, int len) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  Hold h(p);
  if (!h.line()) return PORT_NOT_OPEN;
  if (len <= 0) return PORT_OK;
  int err;
  int done = writeAll(h.line(), static_cast<const unsigned char *>(data), len, &err);
  return done == len ? PORT_OK : PORT_IO_FAILED;
}

int portPrintf(int port, const char *format, ...) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  Hold h(p);
  if (!h.line()) return PORT_NOT_OPEN;
  char buf[8192];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n <= 0) return 0;
  if (n > (int)sizeof buf - 1) n = (int)sizeof buf - 1;
  int err;
  int done = writeAll(h.line(), reinterpret_cast<const unsigned char *>(buf), n, &err);
  return done == 0 && err < 0 ? err : done;
}

int portRecv(int port, unsigned char *byte, unsigned int ms) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  Hold h(p);
  if (!h.line()) return PORT_NOT_OPEN;
  int w = waitLine(h.line(), POLLIN, ms);
  if (w == -1) perror("portRecv");
  if (w != 1) return PORT_IO_FAILED;
  unsigned char c;
  ssize_t n;
  do {
    n = read(h.line()->fd, &c, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) return PORT_IO_FAILED;
  if (byte) *byte = c;
  return PORT_OK;
}

int portCheckRecvBuf(int port) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  Hold h(p);
  if (!h.line()) return PORT_NOT_OPEN;
  int w = waitLine(h.line(), POLLIN, 1);
  if (w == -1) perror("portCheckRecvBuf");
  return w == 1 ? 1 : 0;
}

int portCheckSendBuf(int port) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  Hold h(p);
  if (!h.line()) return PORT_NOT_OPEN;
  tcdrain(h.line()->fd);
  return PORT_OK;
}

int portReset(int port) {
  UartPort *p = findPort(port);
  if (!p) return PORT_NO_SUCH_PORT;
  Hold h(p);
  if (!h.line()) return PORT_NOT_OPEN;
  tcflush(h.line()->fd, TCIOFLUSH);
  return PORT_OK;
}

int GetPortFd(int port) {
  UartPort *p = findPort(port);
  if (!p) return -1;
  pthread_mutex_lock(&p->lock);
  int fd = p->fd;
  pthread_mutex_unlock(&p->lock);
  return fd;
}

}  // extern "C"
