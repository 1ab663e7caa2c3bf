/*
 * Gathers sockets, IPv4 addresses, interface settings, PPP dialling and the wireless module behind
 * one C interface. Socket calls pass nearly straight to the system, while PPPLogin checks its
 * text, fills a chat script and hands it with a device to ppp_open; PPPCheck and PPPLogout pick
 * the same device from the type. The module details in g_wnetInfo are shared without a lock:
 * WnetInit reloads them, and the PPP calls load them when no device name is there yet. Error
 * styles differ, with some functions returning a negative errno value and others -1.
 */
#include "network.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pos_netlink.h"
#include "pos_system.h"
#include "system.h"

namespace {

// The three scripts are printf formats that take the timeout first and the value second, so one
// snprintf in PPPLogin serves them all. A literal percent sign would have to be doubled.
const char kGprsScript[] =
    "'ABORT' \t'NO CARRIER'\n'ABORT' \t'NO DIALTONE'\n'ABORT' \t'ERROR'\n'ABORT' \t'NO ANSWER'\n"
    "'ABORT' \t'BUSY'\n'ABORT' \t'Invalid Login'\n'ABORT' \t'Login incorrect'\n'TIMEOUT' \t'%d'\n"
    "''   \t\t'\\d+++\\dAT'\n'OK'  \t\t'ATE0'\n'OK' \t\t'AT+CGDCONT=1,\"IP\",\"%s\"'\n"
    "'OK' \t\t'ATD*99***1#'\n'CONNECT'  ''\n";
const char kWnetDialScript[] =
    "'ABORT' \t'NO CARRIER'\t\t\n'ABORT' \t'NO DIALTONE'\t\t\n'ABORT' \t'ERROR'\t\t\t\t\n"
    "'ABORT' \t'NO ANSWER'\t\t\t\n'ABORT' \t'BUSY'\t\t\t\t\n'TIMEOUT' \t'%d'\t\t\t\t\n"
    "''   \t\t'AT'\t\t\t\t\n'OK'   \t'ATZ'\t\t\t\t\n'OK' \t\t'ATDT%s'\t\t\t\n'CONNECT'  ''\t\t\t\t\t\n";
const char kModemScript[] =
    "ABORT\t\t\t'NO CARRIER'\nABORT\t\t\t'NO DIALTONE'\nABORT\t\t\t'ERROR'\nABORT\t\t\t'NO ANSWER'\n"
    "ABORT\t\t\t'BUSY'\nTIMEOUT\t\t'%d'\n'' \t\t\t'ATZ'\n'OK'\t\t\t'ATH0'\n'OK'\t\t\t'ATDT%s'\n"
    "'CONNECT'\t\t''\n";
const char kModemDevice[] = "/dev/ttyS1";

wnet_info_t g_wnetInfo;

void fillWnetInfo() {
  // An empty device name means nothing is loaded yet, so a query that leaves it empty is repeated
  // by the next PPP call.
  if (!g_wnetInfo.pppDevice[0]) wnet_getmodinfo(&g_wnetInfo);
}

// A script value goes between quotes of a chat line: only characters that can
// stand there unescaped, and never more than the script can hold.
bool scriptValueOk(const char *text, const char *allowed) {
  // 63 characters and the terminator exactly fill the value array of PPPLogin.
  if (!text || !*text || strlen(text) > 63) return false;
  for (const char *p = text; *p; p++)
    if (!isalnum(static_cast<unsigned char>(*p)) && !strchr(allowed, *p)) return false;
  return true;
}

// Opens a system file where the device's file system has it, else the
// machine's own.
FILE *openSystemFile(const char *path) {
  char mapped[512];
  if (sys_fs_path(path, mapped, sizeof mapped)) {
    FILE *f = fopen(mapped, "re");
    if (f) return f;
  }
  return fopen(path, "re");
}

bool listedWireless(const char *name) {
  FILE *f = openSystemFile("/proc/net/wireless");
  if (!f) return false;
  char line[256];
  bool found = false;
  for (int n = 0; fgets(line, sizeof line, f); n++) {
    // The first two lines of this table are column headings.
    if (n < 2) continue;
    char *colon = strchr(line, ':');
    if (!colon) continue;
    *colon = 0;
    // Interface names are padded with blanks on the left, which would defeat the comparison.
    char *p = line + strspn(line, " \t");
    if (strcmp(p, name) == 0) {
      found = true;
      break;
    }
  }
  fclose(f);
  return found;
}

uint32_t gatewayOf(const char *name) {
  FILE *f = openSystemFile("/proc/net/route");
  if (!f) return 0;
  char line[512];
  uint32_t gw = 0;
  if (fgets(line, sizeof line, f)) {
    while (fgets(line, sizeof line, f)) {
      char ifname[64];
      unsigned long dest, gate, mask;
      unsigned flags;
      int refcnt, use, metric, mtu, window, irtt;
      // Field widths bound every read; a short or odd line is skipped.
      if (sscanf(line, "%63s%lx%lx%X%d%d%d%lx%d%d%d", ifname, &dest, &gate, &flags, &refcnt, &use, &metric, &mask, &mtu,
                 &window, &irtt) != 11)
        continue;
      // Flag 2 marks a route that goes through a gateway; the first such route of the interface is
      // taken.
      if (strcmp(ifname, name) == 0 && (flags & 2)) {
        gw = static_cast<uint32_t>(gate);
        break;
      }
    }
  }
  fclose(f);
  return gw;
}

void nameServers(uint32_t *dns1, uint32_t *dns2) {
  FILE *f = openSystemFile("/etc/resolv.conf");
  if (!f) return;
  char line[256];
  int n = 0;
  while (n < 2 && fgets(line, sizeof line, f)) {
    char word[32], value[64];
    if (sscanf(line, "%31s %63s", word, value) != 2 || strcmp(word, "nameserver") != 0) continue;
    in_addr a{};
    // An address that is not IPv4 is stored as 0 and still takes its slot.
    uint32_t v = inet_pton(AF_INET, value, &a) == 1 ? a.s_addr : 0;
    *(n == 0 ? dns1 : dns2) = v;
    n++;
  }
  fclose(f);
}

int enodev() {
  errno = ENODEV;
  return -1;
}

}  // namespace

extern "C" {

int NetSocket(int domain, int type, int protocol) { return socket(domain, type, protocol); }
int NetBind(int sock, const struct sockaddr *addr, socklen_t len) { return bind(sock, addr, len); }
int NetListen(int sock, int backlog) { return listen(sock, backlog); }
int NetAccept(int sock, struct sockaddr *addr, socklen_t *len) { return accept(sock, addr, len); }
int NetConnect(int sock, const struct sockaddr *addr, socklen_t len) { return connect(sock, addr, len); }
int NetSend(int sock, const void *buf, int size, int flags) {
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE could
  // end the process.
  return static_cast<int>(send(sock, buf, size, flags | MSG_NOSIGNAL));
}
int NetSendto(int sock, const void *buf, int size, int flags, const struct sockaddr *to, socklen_t len) {
  return static_cast<int>(sendto(sock, buf, size, flags | MSG_NOSIGNAL, to, len));
}
int NetRecv(int sock, void *buf, int size, int flags) {
  ssize_t n = recv(sock, buf, size, flags);
  // Failure comes back as the negated errno here, whereas NetRecvfrom returns -1 and leaves errno
  // to the caller. 0 means the peer closed a stream.
  return n < 0 ? -errno : static_cast<int>(n);
}
int NetRecvfrom(int sock, void *buf, int size, int flags, struct sockaddr *from, socklen_t *len) {
  return static_cast<int>(recvfrom(sock, buf, size, flags, from, len));
}
int NetClose(int sock) { return close(sock); }
int NetGetsockopt(int sock, int level, int name, void *value, socklen_t *len) {
  return getsockopt(sock, level, name, value, len);
}
int NetSetsockopt(int sock, int level, int name, const void *value, socklen_t len) {
  return setsockopt(sock, level, name, value, len);
}

int NetConnectURL(int sock, const char *host, unsigned short port) {
  if (!host) return -1;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return -1;
  int rc = -1;
  for (addrinfo *a = res; a; a = a->ai_next) {
    // The cast holds because the hints ask for AF_INET only. No service was given to getaddrinfo,
    // so the port is set in a copy of each address.
    sockaddr_in sa = *reinterpret_cast<sockaddr_in *>(a->ai_addr);
    sa.sin_port = htons(port);
    rc = connect(sock, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    if (rc == 0) break;
  }
  freeaddrinfo(res);
  return rc;
}

int SockAddrset(struct sockaddr *addr, const char *ip, unsigned short port) {
  if (!addr || !ip) return -22;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  // addr is written only after the text has parsed, so a failure leaves it unchanged.
  if (inet_pton(AF_INET, ip, &sa.sin_addr) != 1) return -1;
  memcpy(addr, &sa, sizeof sa);
  return 0;
}

int SockAddrget(const struct sockaddr *addr, char *ip, unsigned short *port) {
  if (!addr) return -22;
  sockaddr_in sa;
  memcpy(&sa, addr, sizeof sa);
  if (ip) inet_ntop(AF_INET, &sa.sin_addr, ip, 16);
  if (port) *port = ntohs(sa.sin_port);
  return 0;
}

int WnetDnsResolve(const char *host, char *buf, int size) {
  if (!host || !buf || size <= 0) return -1;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo *res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0) return -1;
  int rc = -1;  // no address is a failure, not a success with an untouched buffer
  if (res && res->ai_addr) {
    const unsigned char *b =
        reinterpret_cast<const unsigned char *>(&reinterpret_cast<sockaddr_in *>(res->ai_addr)->sin_addr);
    char text[16];
    snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    if (static_cast<int>(strlen(text)) < size) {
      strcpy(buf, text);
      rc = 0;
    }
  }
  freeaddrinfo(res);
  return rc;
}

int NetGetTCPIPCfg(int type, NetTcpIpCfg *cfg) {
  // Type 1 is answered with -ENODEV before cfg is looked at. Type 2 takes the first interface
  // other than loopback, and type 3 the first one that is also listed as wireless.
  if (type == 1) return -19;
  if (type != 2 && type != 3) return -22;
  if (!cfg) return -22;
  memset(cfg, 0, sizeof *cfg);
  char names[16][NETIF_NAME_MAX];
  int n = netif_get_list(names, 16);
  const char *chosen = nullptr;
  // A negative count from netif_get_list skips the loop and ends as -ENODEV below.
  for (int i = 0; i < n && !chosen; i++) {
    if (strcmp(names[i], "lo") == 0) continue;
    if (type == 3 && !listedWireless(names[i])) continue;
    chosen = names[i];
  }
  if (!chosen) return -19;
  int dhcp = 0;
  // The interface name is the section of the ini file; if the read fails, dhcp keeps the 0 from
  // the memset.
  if (ini_get_int("/etc/network.ini", chosen, "dhcp", &dhcp) == 0) cfg->dhcp = static_cast<uint32_t>(dhcp);
  if (netif_get_ipaddr(chosen, &cfg->ip) != 0) cfg->ip = 0;
  if (netif_get_mask(chosen, &cfg->mask) != 0) cfg->mask = 0;
  cfg->gateway = gatewayOf(chosen);
  nameServers(&cfg->dns1, &cfg->dns2);
  return 0;
}

// Settings are read-only through this interface, so every call gets -EACCES.
int NetSetTCPIPCfg(int, const NetTcpIpCfg *) { return -13; }

int PPPLogin(int type, const char *text, const char *user, const char *password, int auth, int timeout) {
  const char *script = nullptr;
  const char *device = nullptr;
  char value[64];
  if (type == PPP_GPRS || type == PPP_WNET_DIAL) {
    const char *allowed = type == PPP_GPRS ? ".-" : "*#,+PpTtWw";
    // The length is tested again only to choose the error: 64 characters give -E2BIG, while empty
    // text or a forbidden character gives -EINVAL.
    if (!scriptValueOk(text, allowed)) return text && strlen(text) > 63 ? -E2BIG : -EINVAL;
    fillWnetInfo();
    size_t i = 0;
    // The text is sent in upper case here, so internet becomes INTERNET; the modem branch copies
    // it unchanged. The length check above keeps i within value.
    for (; text[i]; i++) value[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
    value[i] = 0;
    script = type == PPP_GPRS ? kGprsScript : kWnetDialScript;
    device = g_wnetInfo.pppDevice;
  } else if (type == PPP_MODEM) {
    if (!scriptValueOk(text, "*#,+PpTtWw")) return text && strlen(text) > 63 ? -E2BIG : -EINVAL;
    snprintf(value, sizeof value, "%s", text);
    // Power comes on only after the number is accepted, so a rejected one leaves the modem as it
    // was. PPPLogout switches it off.
    modem_power_control(1);
    script = kModemScript;
    device = kModemDevice;
  } else {
    return -22;
  }
  char chat[512];
  int n = snprintf(chat, sizeof chat, script, timeout, value);
  // A script cut short would lose its last steps, so it is refused before ppp_open sees it.
  if (n < 0 || n >= static_cast<int>(sizeof chat)) return -E2BIG;
  return ppp_open(device, chat, user, password, auth, timeout);
}

int PPPLogout(int type) {
  if (type == PPP_MODEM) {
    // The link is closed while the modem still has power, and its result is kept across the
    // power-off and the pause.
    int rc = ppp_close(kModemDevice);
    modem_power_control(0);
    sysDelayMs(500);
    return rc;
  }
  if (type == PPP_GPRS || type == PPP_WNET_DIAL) {
    fillWnetInfo();
    return ppp_close(g_wnetInfo.pppDevice);
  }
  return -22;
}

int PPPCheck(int type) {
  if (type == PPP_MODEM) return ppp_check(kModemDevice);
  if (type == PPP_GPRS || type == PPP_WNET_DIAL) {
    fillWnetInfo();
    return ppp_check(g_wnetInfo.pppDevice);
  }
  return -22;
}

int WnetInit(int ms) {
  uint32_t start = sysGetTimerCount();
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
  auto left = [&] { return static_cast<int64_t>(ms) - static_cast<int64_t>(sysGetTimerCount() - start); };
  // This is -ETIME, returned when ms is zero or negative and nothing is tried.
  int rc = -62;
  while (left() > 0) {
    while ((rc = wnet_power_on()) != 0 && left() > 0) sysDelayMs(100);
    // Power-on is retried until it succeeds or time runs out, so a failure here means the time is
    // used up.
    if (rc != 0) break;
    sysDelayMs(1000);
    // A failed init goes back to power-on while time remains. The limit is not checked between the
    // one-second pause and this call, so the whole can run past ms.
    rc = wnet_init("/var/mux0");
    if (rc == 0) break;
  }
  // The old details are cleared and queried again even after a failure, so the PPP calls do not
  // keep using a device name from before.
  memset(&g_wnetInfo, 0, sizeof g_wnetInfo);
  wnet_getmodinfo(&g_wnetInfo);
  return rc;
}

int WnetReset(void) { return wnet_reset(); }
int WnetInputSimPin(const char *pin) { return wnet_inputsimpin(pin); }
int WnetCheckSim(void) { return wnet_checksim(); }
int WnetSignal(int *level) { return wnet_signal(level); }
int WnetGetIMEI(char *out) {
  // The empty string gives a caller that ignores the result something valid to print.
  if (out) out[0] = 0;
  return enodev();
}

// The functions from here on ignore their arguments, so output buffers stay untouched, and they
// fail with -1 and errno set to ENODEV.
int WnetSelectModule(int) { return enodev(); }
int WnetGetInfo(void *) { return enodev(); }
int WifiPing(const char *, int) { return enodev(); }
int WifiSoftReset(void) { return enodev(); }
int WifiSetAP(const void *) { return enodev(); }
int WifiSetDefAP(const void *) { return enodev(); }
int WifiSetParms(const void *) { return enodev(); }
int WifiGetLocalIP(char *) { return enodev(); }
int WifiScanAP(void *, int) { return enodev(); }
int WifiGetCurConnect(void *) { return enodev(); }
int Sms_Cmgs(const char *, const char *) { return enodev(); }
int Sms_Cmgd(int) { return enodev(); }
int Sms_Cmgr(int, void *) { return enodev(); }
int Sms_Cmgl(int, void *, int) { return enodev(); }
int Sms_SetCSCA(const char *) { return enodev(); }
int Sms_GetCSCA(char *) { return enodev(); }
int Ussd_Cmd(const char *, char *, int) { return enodev(); }
int Stk_Handle(void *) { return enodev(); }
int Stk_ListMenu(void *) { return enodev(); }
int Stk_GetCurCmd(void *) { return enodev(); }
int Stk_Init(void) { return enodev(); }
int WPhoneSendDTMF(const char *) { return enodev(); }
int WPhoneCall(const char *) { return enodev(); }
int WPhoneHangUp(void) { return enodev(); }
int WPhoneAnswer(void) { return enodev(); }
int WPhoneStatus(void) { return enodev(); }

}  // extern "C"
