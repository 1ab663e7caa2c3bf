/*
 * Stands in for the wireless modem with ordinary TCP sockets of the PC. The network and PPP calls
 * only log and move one shared atomic state word, while connecting, sending and receiving use real
 * sockets. A caller takes a descriptor from wc_tcpip_connect, passes it to wc_send_data and
 * wc_recv_data, and gives it back through wc_close or wc_ppp_close. The connect and data calls do
 * not look at the state, so they work whether or not the PPP link was brought up.
 */
#include "pos_wireless.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "simlog.h"

namespace {
std::atomic<int> g_state{WC_STATE_STOPPED};

// A dotted address as the setup screens write it: four decimal parts of up to
// three digits each, leading zeros allowed ("192.168.001.010").
bool dottedAddress(const char *text, in_addr *out) {
  uint32_t v = 0;
  const char *p = text;
  for (int part = 0; part < 4; part++) {
    if (part && *p++ != '.') return false;
    int digits = 0, n = 0;
    for (; *p >= '0' && *p <= '9' && digits < 3; p++, digits++) n = n * 10 + (*p - '0');
    if (!digits || n > 255) return false;
    v = v << 8 | static_cast<uint32_t>(n);
  }
  if (*p) return false;
  out->s_addr = htonl(v);
  return true;
}

// Returns a non-blocking descriptor, or a negative errno value. Once the socket exists, every
// failure, a time-out included, comes back as -ECONNREFUSED.
int connectTo(const char *ip, int port, int timeoutMs) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  if (port <= 0 || port > 65535 || !dottedAddress(ip, &sa.sin_addr)) return -EINVAL;
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return -errno;
  int rc = connect(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
  // A failed connect also makes the socket writable, so SO_ERROR decides whether the link is
  // really up.
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    rc = poll(&p, 1, timeoutMs > 0 ? timeoutMs : 1000) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
                 err == 0
             ? 0
             : -1;
  }
  if (rc != 0) {
    close(s);
    return -ECONNREFUSED;
  }
  return s;
}
}  // namespace

extern "C" {

int wc_get_state(void) { return g_state.load(); }
int wc_set_state(int state) {
  g_state = state;
  return 0;
}
int wc_start_wnet(void) {
  simLog("wc start");
  g_state = WC_STATE_STARTED;
  return 0;
}
int wc_stop_wnet(void) {
  simLog("wc stop");
  g_state = WC_STATE_STOPPED;
  return 0;
}
int wc_param_set(const WcParams *p) {
  if (!p) return -EINVAL;
  simLog("wc param apn=%.63s user=%.127s auth=%d", p->apn, p->user, p->authMode);
  return 0;
}
// The cancel callback returns non-zero to go on; zero ends the wait with -2 and leaves the state
// as it was.
int wc_wait_ppp_ready(int (*event)(int), int (*cancel)(void)) {
  if (cancel && !cancel()) return -2;
  if (event) event(2000);
  g_state = WC_STATE_PPP_UP;
  simLog("wc ppp up");
  return 0;
}
int wc_get_ppp_auth(void) { return 1; }
int wc_ready_pppclose(void) { return 0; }
int wc_ppp_close(int handle, int flag) {
  simLog("wc ppp close %d %d", handle, flag);
  if (handle >= 0 && handle != 1024) close(handle);
  g_state = WC_STATE_IDLE;
  return 0;
}
// Tries up to two addresses in turn, each with the full time-out. Only dotted addresses work,
// hostName included, since connectTo looks up no names. When the first address fails and the
// second answers, status receives 1, 3, 4 and answered becomes 2.
int wc_tcpip_connect(WcConnectReq *req, void (*status)(int), int (*cancel)(void)) {
  if (!req) return -4;
  const char *ips[2] = {req->singleHost ? req->hostName : req->ip1, req->ip2};
  int ports[2] = {req->port1, req->singleHost ? req->port1 : req->port2};
  for (int i = 0; i < 2; i++) {
    if (!ips[i][0]) continue;
    if (cancel && !cancel()) return -2;
    if (status) status(i == 0 ? 1 : 4);
    int s = connectTo(ips[i], ports[i], req->timeoutMs);
    if (s >= 0) {
      req->answered = i + 1;
      simLog("wc connect %s:%d", ips[i], ports[i]);
      return s;
    }
    if (status) status(i == 0 ? 3 : 6);
  }
  return -3;
}
int wc_send_data(int fd, const void *data, int len) {
  int done = 0;
  while (done < len) {
    ssize_t n = send(fd, static_cast<const char *>(data) + done, len - done, MSG_NOSIGNAL);
    // The descriptor is non-blocking, so a full send buffer is normal here. The 5 seconds apply to
    // each wait, not to the whole transfer.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 5000) <= 0) return -ETIMEDOUT;
      continue;
    }
    if (n <= 0) return n < 0 ? -errno : -EPIPE;
    done += static_cast<int>(n);
  }
  return done;
}
// Each pass waits at most a second and uses up one of the seconds, even when a signal cuts it
// short. The result 0 means that time ran out, which is why a link closed by the peer becomes
// -ECONNRESET.
int wc_recv_data(int fd, void *buf, int size, int seconds, int (*progress)(int)) {
  for (int left = seconds; left > 0; left--) {
    if (progress) progress(left);
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, 1000);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -errno;
    if (r == 0) continue;
    ssize_t n = recv(fd, buf, size, 0);
    if (n < 0 && errno == EAGAIN) continue;
    if (n < 0) return -errno;
    return n == 0 ? -ECONNRESET : static_cast<int>(n);
  }
  return 0;
}
int wc_close(int fd) { return close(fd); }
int wc_get_simid(char *out, int size) {
  if (!out || size <= 0) return -EINVAL;
  // The full text needs 21 bytes; a smaller buffer receives a shortened, still terminated one.
  snprintf(out, size, "%s", "89980000000000000001");
  return 0;
}
int wc_get_cell(int kind, WcCell *cell) {
  if (!cell) return -EINVAL;
  memset(cell, 0, sizeof *cell);
  cell->kind = kind;
  cell->w[3] = 1201;  // fifth word: area
  cell->w[4] = 3301;  // sixth word: cell
  return 0;
}
int wc_get_neighbours(int, WcCell *cells, int max) {
  if (!cells || max <= 0) return -EINVAL;
  memset(cells, 0, sizeof(WcCell) * max);
  int n = max < 2 ? max : 2;
  for (int i = 0; i < n; i++) {
    cells[i].kind = 1;
    cells[i].w[3] = 1201;
    cells[i].w[4] = 3302 + i;
  }
  return n;
}
int wc_module_kind(void) { return 2; }

}  // extern "C"
