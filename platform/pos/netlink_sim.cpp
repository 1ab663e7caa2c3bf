/*
 * Answers interface queries from the host's own network, reads integers from INI files below the
 * simulated root, and simulates PPP, a dial-up modem and a wireless module. A PPP session is just
 * a remembered device name and log lines, while the modem exchanges AT text over a device file. A
 * modem call goes through modem_open, modem_set_param and modem_dial, then repeated
 * modem_get_state until the line connects; only then do modem_read and modem_write work. g_lock
 * guards the PPP session and the modem record. Failures are returned as negative errno values.
 */
#include "pos_netlink.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "simlog.h"
#include "simroot.h"

namespace {

// IFNAMSIZ includes the terminator, so a name that passes also fits ifr_name in netif_get_flags.
bool validName(const char *name) { return name && *name && strlen(name) < IFNAMSIZ && !strchr(name, '/'); }

int ifAddr(const char *name, bool mask, uint32_t *out) {
  if (!validName(name) || !out) return -EINVAL;
  *out = 0;
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return -errno;
  int rc = -EADDRNOTAVAIL;
  for (ifaddrs *i = list; i; i = i->ifa_next) {
    if (!i->ifa_name || strcmp(i->ifa_name, name) != 0) continue;
    sockaddr *sa = mask ? i->ifa_netmask : i->ifa_addr;
    // getifaddrs lists an interface once per address, in several families and sometimes with no
    // address at all. The first IPv4 entry wins, and its value stays in network byte order.
    if (!sa || sa->sa_family != AF_INET) continue;
    *out = reinterpret_cast<sockaddr_in *>(sa)->sin_addr.s_addr;
    rc = 0;
    break;
  }
  freeifaddrs(list);
  return rc;
}

std::mutex g_lock;
std::string g_pppDevice;  // device of the one PPP session, empty when none

}  // namespace

extern "C" {

int netif_get_list(char names[][NETIF_NAME_MAX], int max) {
  if (!names || max <= 0) return -EINVAL;
  struct if_nameindex *idx = if_nameindex();
  if (!idx) return -errno;
  int n = 0;
  // The array ends with an entry of index 0. Interfaces beyond max are left out without an error.
  for (struct if_nameindex *i = idx; i->if_index != 0 && n < max; i++) {
    // An overlong name is skipped, not cut, since a cut name would match no interface.
    if (strlen(i->if_name) >= NETIF_NAME_MAX) continue;
    strcpy(names[n++], i->if_name);
  }
  if_freenameindex(idx);
  return n;
}

int netif_get_ipaddr(const char *name, uint32_t *addr) { return ifAddr(name, false, addr); }
int netif_get_mask(const char *name, uint32_t *mask) { return ifAddr(name, true, mask); }

int netif_get_flags(const char *name, int *flags) {
  if (!validName(name) || !flags) return -EINVAL;
  // The ioctl needs some socket to go through; nothing is sent on it.
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -errno;
  ifreq r{};
  strcpy(r.ifr_name, name);
  // errno is taken before close can change it.
  int rc = ioctl(s, SIOCGIFFLAGS, &r) == 0 ? 0 : -errno;
  close(s);
  if (rc == 0) *flags = r.ifr_flags;
  return rc;
}

int ini_get_int(const char *file, const char *section, const char *key, int *value) {
  if (!file || !section || !key || !value) return -EINVAL;
  char path[512];
  if (!simPath(file, path, sizeof path)) return -ENAMETOOLONG;
  FILE *f = fopen(path, "re");
  if (!f) return -errno;
  char line[256];
  bool inSection = false;
  int rc = -ENOENT;
  while (fgets(line, sizeof line, f)) {
    char *p = line + strspn(line, " \t");
    p[strcspn(p, "\r\n")] = 0;
    if (*p == '[') {
      char *end = strchr(p, ']');
      // end - p - 1 is the length between the brackets, 3 for "[net]". Comparing length and text
      // makes the match exact, so "net" does not match "[network]".
      inSection =
          end && static_cast<size_t>(end - p - 1) == strlen(section) && strncmp(p + 1, section, strlen(section)) == 0;
      continue;
    }
    if (!inSection) continue;
    char *eq = strchr(p, '=');
    if (!eq) continue;
    char *k_end = eq;
    while (k_end > p && (k_end[-1] == ' ' || k_end[-1] == '\t')) k_end--;
    if (static_cast<size_t>(k_end - p) != strlen(key) || strncmp(p, key, strlen(key)) != 0) continue;
    char *endp = nullptr;
    // strtol skips leading blanks and stops at the first character that is no digit, so "= 80 ;x"
    // gives 80. Base 10 makes "0x10" give 0.
    long v = strtol(eq + 1, &endp, 10);
    // A key without a number is passed over, and a later line with the same key may still supply
    // the value.
    if (endp == eq + 1) continue;
    *value = static_cast<int>(v);
    rc = 0;
    break;
  }
  fclose(f);
  return rc;
}

int ppp_open(const char *device, const char *script, const char *user, const char *password, int auth,
             int timeoutSeconds) {
  (void)password;
  if (!device || !script) return -EINVAL;
  std::lock_guard<std::mutex> g(g_lock);
  // One session at a time, whatever the device; ppp_close must name that same device to end it.
  if (!g_pppDevice.empty()) return -EBUSY;
  simLog("ppp open %s user=%s auth=%d timeout=%d", device, user ? user : "", auth, timeoutSeconds);
  // Logs the script line by line. The newline is stepped over only if there is one, so the last
  // line may lack it.
  for (const char *p = script; *p;) {
    size_t n = strcspn(p, "\n");
    simLog("ppp script %.*s", static_cast<int>(n), p);
    p += n;
    if (*p) p++;
  }
  g_pppDevice = device;
  return 0;
}

int ppp_close(const char *device) {
  std::lock_guard<std::mutex> g(g_lock);
  if (!device || g_pppDevice != device) return -ENOTCONN;
  g_pppDevice.clear();
  simLog("ppp close %s", device);
  return 0;
}

int ppp_check(const char *device) {
  std::lock_guard<std::mutex> g(g_lock);
  return device && g_pppDevice == device ? 0 : -ENOTCONN;
}

// ---- modem ----
namespace {
// fd is -1 while closed. state is 1 after opening, 4 when ready to dial, 6 while dialling and 8
// when connected.
struct Modem {
  int fd = -1;
  int state = 0;
  int lastError = 0;
  uint32_t params[12] = {};
  std::string line;  // answer text being collected
};
Modem g_modem;  // one modem; its handle is 1
}  // namespace

int modem_power_control(int on) {
  simLog("modem power %s", on ? "on" : "off");
  return 0;
}

int modem_open(const char *device) {
  char path[512];
  if (!device || !simPath(device, path, sizeof path)) return -EINVAL;
  std::lock_guard<std::mutex> g(g_lock);
  if (g_modem.fd >= 0) return -EBUSY;
  // Non-blocking is essential: modem_get_state reads until nothing is left while holding g_lock,
  // and would otherwise hang there.
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -errno;
  termios t{};
  // A device that is no terminal fails here and is used as it is. On a terminal, raw mode stops
  // echo and line-end translation from altering the data.
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  g_modem = Modem();
  g_modem.fd = fd;
  g_modem.state = 1;
  simLog("modem open %s", device);
  return 1;
}

int modem_close(int h) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  close(g_modem.fd);
  g_modem = Modem();
  simLog("modem close");
  return 0;
}

int modem_get_state(int h) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  // The line is read here only while dialling; once connected, the bytes belong to modem_read.
  if (g_modem.state == 6) {
    char c;
    // Reading single bytes stops right after the CONNECT line, so data that follows it stays for
    // modem_read.
    while (read(g_modem.fd, &c, 1) == 1) {
      if (c == '\r') continue;
      if (c != '\n') {
        // Keeps the first 64 characters of a line and drops the rest, so noise cannot grow it
        // without end.
        if (g_modem.line.size() < 64) g_modem.line += c;
        continue;
      }
      if (g_modem.line.empty()) continue;
      std::string l;
      l.swap(g_modem.line);
      // Only the start is compared, so "CONNECT 9600" counts too.
      if (l.compare(0, 7, "CONNECT") == 0) {
        g_modem.state = 8;
        simLog("modem connected");
        break;
      }
      // Other lines, such as an echo of the dial command, give 0 and are ignored; the state stays
      // 6.
      int err = l == "BUSY" ? 0xC07 : l == "NO DIALTONE" ? 0xC02 : l == "NO CARRIER" ? 0xC03 : 0;
      if (err) {
        g_modem.lastError = err;
        g_modem.state = 4;
        simLog("modem %s", l.c_str());
        break;
      }
    }
  }
  return g_modem.state;
}

int modem_set_param(int h, const uint32_t *params, int count) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  if (!params || count <= 0 || count > 12 || params[1] == 0) return -EINVAL;
  memcpy(g_modem.params, params, sizeof(uint32_t) * count);
  // The first parameters make an opened modem ready to dial. In later states they leave the state
  // alone, so a call goes on.
  if (g_modem.state == 1) g_modem.state = 4;
  simLog("modem param speed=%u", params[1]);
  return 0;
}

int modem_get_param(int h, uint32_t *params, int count) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  if (!params || count <= 0 || count > 12) return -EINVAL;
  memcpy(params, g_modem.params, sizeof(uint32_t) * count);
  return 0;
}

int modem_dial(int h, const char *number) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  if (!number || g_modem.state != 4) return -EINVAL;
  char cmd[80];
  int n = snprintf(cmd, sizeof cmd, "ATDT%s\r", number);
  // A number that does not fit is refused, not dialled cut short: "ATDT", the carriage return and
  // the terminator leave room for 74 characters.
  if (n <= 0 || n >= static_cast<int>(sizeof cmd)) return -EINVAL;
  if (write(g_modem.fd, cmd, n) != n) return -EIO;
  g_modem.state = 6;
  g_modem.lastError = 0;
  simLog("modem dial %s", number);
  return 0;
}

int modem_hangup(int h) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  // Ends a call or a dialling attempt. A modem without parameters stays in state 1 and still
  // cannot dial.
  if (g_modem.state >= 4) g_modem.state = 4;
  simLog("modem hang-up");
  return 0;
}

int modem_last_error(int h) {
  std::lock_guard<std::mutex> g(g_lock);
  return h == 1 && g_modem.fd >= 0 ? g_modem.lastError : -EBADF;
}

int modem_write(int h, const void *data, int len) {
  int fd;
  {
    // The lock covers only the checks and the copy of the descriptor, so a slow line does not hold
    // up other calls.
    std::lock_guard<std::mutex> g(g_lock);
    if (h != 1 || g_modem.fd < 0) return -EBADF;
    if (g_modem.state != 8) return -ENOTCONN;
    fd = g_modem.fd;
  }
  int done = 0;
  while (done < len) {
    ssize_t n = write(fd, static_cast<const char *>(data) + done, len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      // Each stall may last 3 seconds. If part of the data is already out, its count is returned
      // in place of the error, so the caller must compare it with len.
      if (poll(&p, 1, 3000) <= 0) return done ? done : -ETIMEDOUT;
      continue;
    }
    if (n <= 0) return done ? done : -errno;
    done += static_cast<int>(n);
  }
  return done;
}

int modem_read(int h, void *buf, int size, int timeoutMs) {
  int fd;
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (h != 1 || g_modem.fd < 0) return -EBADF;
    if (g_modem.state != 8) return -ENOTCONN;
    fd = g_modem.fd;
  }
  if (!buf || size <= 0) return -EINVAL;
  pollfd p{fd, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (r < 0) return -errno;
  if (r == 0) return 0;
  // Takes what is there, which may be less than size; it does not wait to fill the buffer.
  ssize_t n = read(fd, buf, size);
  if (n < 0) return errno == EAGAIN ? 0 : -errno;
  return static_cast<int>(n);
}

int modem_wait_sent(int h) {
  std::lock_guard<std::mutex> g(g_lock);
  if (h != 1 || g_modem.fd < 0) return -EBADF;
  // Blocks until the output has left, with g_lock held, so other modem and PPP calls that take the
  // lock wait too.
  tcdrain(g_modem.fd);
  return 0;
}

// ---- wireless module: the simulated terminal logs what it is asked ----
int wnet_power_on(void) {
  simLog("wnet power on");
  return 0;
}
int wnet_init(const char *muxDevice) {
  simLog("wnet init %s", muxDevice ? muxDevice : "");
  return 0;
}
int wnet_getmodinfo(wnet_info_t *info) {
  if (!info) return -EINVAL;
  memset(info, 0, sizeof *info);
  strcpy(info->model, "SIMGPRS");
  strcpy(info->pppDevice, "/dev/mux1");
  return 0;
}
int wnet_reset(void) {
  simLog("wnet reset");
  return 0;
}
int wnet_inputsimpin(const char *pin) {
  (void)pin;  // never logged
  simLog("wnet sim pin entered");
  return 0;
}
int wnet_checksim(void) { return 0; }

}  // extern "C"
