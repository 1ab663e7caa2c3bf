/*
 * Carries host messages over serial, modem, socket, wireless and modem PPP links, picking the
 * driver by link type. CommSetCfg checks a configuration and copies it to s_cfg; connecting,
 * sending, receiving and disconnecting read that copy, so it must come first. CommInitModule and
 * CommClose are told their link by argument instead. The modem handle and PPP socket outlive the
 * calls, which lets a connect without waiting start a call that a later waiting connect completes.
 * Results are 0, a small negative library code, or a class in the high bits with a driver value in
 * the low 20; CommGetErrText words them.
 */
#include "LinkLib.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "LineScreens.h"
#include "LinkWireless.h"
#include "PosCom.h"
#include "lcd.h"
#include "network.h"
#include "pos_netlink.h"
#include "system.h"
#include "uart.h"

CommCfg gstCurCommCfg;
int InitCommTid = -1;

namespace {

CommCfg s_cfg;       // the library's copy, set by CommSetCfg
int s_pppSock = -1;  // link 64
// Modem handle, -1 while closed. Pre-dial, connect, send and receive all work on this one handle.
int s_modem = -1;
// Holds one packed serial frame: the data plus STX, two length bytes, ETX and LRC. It is shared by
// all sends, so two serial sends must not overlap.
unsigned char s_frame[COMM_FRAME_MAX + 5];

// Searched by the whole negative code, stored here as unsigned. The entry with code 0 ends the
// search, so a new entry has to go before it.
const CommErrRec kLibErrors[] = {
    {static_cast<uint32_t>(-1), "", "INVALID PARAM"},
    {static_cast<uint32_t>(-2), "", "INV COMM TYPE"},
    {static_cast<uint32_t>(-3), "", "USER CANCEL"},
    {static_cast<uint32_t>(-4), "", "TIMEOUT"},
    {static_cast<uint32_t>(-5), "", "COMM ERROR"},
    {static_cast<uint32_t>(-6), "", "DATA TOO BIG"},
    {static_cast<uint32_t>(-7), "", "TIME OUT"},
    {static_cast<uint32_t>(-8), "", "MODEM INIT ERROR"},
    {0, "", ""},
};
// Searched by the low 20 bits of a modem class code. Besides the driver's own values it words
// those set in this library, such as 1000 for a connect that ran out of time. Code 0 ends the
// table.
const CommErrRec kModemErrors[] = {
    {0xC00, "", "MODEM ERROR"},
    {0xC01, "", "MODEM BUSY"},
    {0xC02, "", "NO DIAL TONE"},
    {0xC03, "", "LINE BREAK"},
    {0xC04, "", "LINE READY ?"},
    {0xC05, "", "NO ACK"},
    {0xC06, "", "PLS ONHOOK"},
    {0xC07, "", "LINE BUSY"},
    {0xC08, "", "UNOBTAINABLE"},
    {0xC09, "", "LINE REVERSAL"},
    {0xC0A, "", "PHONE OCCUPIED"},
    {1000, "", "TIMEOUT"},
    {4, "", "LINE BREAK "},
    {5, "", "LINE BREAK "},
    {16, "", "MODEM BUSY"},
    {22, "", "INVALID ARGUMENT"},
    {110, "", "TIME OUT"},
    {62, "", "TIME OUT"},
    {0, "", ""},
};

// Joins an error class and a driver value, while 0 stays 0 so that success never carries a class.
// A value of 110 becomes the class with 0x6E in its low bits, and low20 takes the 110 out again.
int classed(int cls, int value) { return value ? (cls | (value & 0xFFFFF)) : 0; }
int low20(int code) { return code & 0xFFFFF; }
int absErr(int rc) { return rc < 0 ? -rc : rc; }

// Link types are single bits of the capability word, so the type itself serves as the mask.
bool hasCap(uint8_t type) { return (gstPosCapability.words[3] & type) != 0; }

bool cancelPressed() { return kbGetKeyMs(1) == KEY_CANCEL; }

void showElapsed(uint32_t start) {
  lcdDisplay(145, 8, 0x01, "(%d)", static_cast<int>((sysGetTimerCount() - start) / 1000));
  lcdFlip();
}

int portOf() { return s_cfg.ucPortNo; }

// ---- modem ----
int modemOpen() {
  // An old handle is closed first, since the result of the open overwrites it. The second device
  // name is tried only when the first cannot be opened.
  if (s_modem >= 0) modem_close(s_modem);
  s_modem = modem_open("/dev/ttyS1");
  if (s_modem < 0) s_modem = modem_open("/dev/modem0");
  if (s_modem < 0) {
    s_modem = -1;
    return ERR_COMM_MODEM_INIT;
  }
  return 0;
}

int modemSetParams() { return modem_set_param(s_modem, s_cfg.uiModemParam, 12) == 0 ? 0 : ERR_COMM_MODEM_PARAM; }

// State of the modem, reopening it when it is closed; a negative code on failure.
int modemState(int *state) {
  // Without a handle this reports state 0 and success. The opening itself is left to the callers,
  // which answer state 0 with modemOpen.
  if (s_modem < 0) {
    *state = 0;
    return 0;
  }
  int st = modem_get_state(s_modem);
  if (st < 0) return classed(COMM_ERR_MODEM, absErr(st));
  *state = st;
  return 0;
}

// Steps the modem by its reported state: 0 is opened, 1 gets its parameters, 4 dials, 5 hangs up
// and 8 is connected. With wait set it loops until connected, cancelled (1), failed or out of
// time. Without wait it returns as soon as the call is under way, and the next connect picks the
// call up from the state it has reached.
int modemConnect(int wait) {
  uint32_t start = sysGetTimerCount();
  int attempts = 0;
  if (!wait) DispLcdText(0, 4, 0x41, "شروع شماره گیری");
  for (;;) {
    // The connect timeout is in milliseconds, the unit of the timer, while the receive functions
    // take seconds.
    if (sysGetTimerCount() - start > s_cfg.uiConnectTimeout) break;
    if (wait && cancelPressed()) {
      if (s_modem >= 0) modem_hangup(s_modem);
      return 1;
    }
    if (wait && attempts > 3) {
      int last = s_modem >= 0 ? modem_last_error(s_modem) : 0;
      // The modem's own last error is preferred. Without one the failure is reported as 0xC03,
      // which the table words as a line break.
      return classed(COMM_ERR_MODEM, last > 0 ? last : 0xC03);
    }
    if (wait) {
      char text[48];
      snprintf(text, sizeof text, "شماره گیری (%d)", attempts);
      DispLcdText(0, 4, 0x41, text);
      lcdFlip();
    }
    int st = 0;
    int rc = modemState(&st);
    if (rc) return rc;
    switch (st) {
      case 0:
        if ((rc = modemOpen()) != 0) return rc;
        break;
      case 1:
        if ((rc = modemSetParams()) != 0) return rc;
        break;
      case 4:
        // A pre-dial after a failed call clears the line before it dials again.
        if (!wait && modem_last_error(s_modem) > 0) modem_hangup(s_modem);
        if (modem_dial(s_modem, s_cfg.szTelNo) != 0) return classed(COMM_ERR_MODEM, 0xC00);
        if (!wait) return 0;  // the call goes on in the background
        attempts++;
        break;
      case 5: modem_hangup(s_modem); break;
      case 8: return 0;
      // States in which the modem is still busy with an earlier step. A waiting connect polls
      // again after 100 ms, and a pre-dial leaves it to go on.
      case 2:
      case 3:
      case 6:
      case 7:
        if (!wait) return 0;
        sysDelayMs(100);
        break;
      default:
        if (!wait) return 0;
        // A state not handled above ends the connect and is itself passed on as the error value.
        return classed(COMM_ERR_MODEM, st);
    }
  }
  // Reached only when the time is up. Closing the handle makes the next connect start again from
  // state 0.
  modem_close(s_modem);
  s_modem = -1;
  return COMM_ERR_MODEM | 1000;
}

// ---- TCP over PPP through the modem ----
void closePppSock() {
  if (s_pppSock >= 0) close(s_pppSock);
  s_pppSock = -1;
}

// The socket runs over the PPP link, so it is closed before the link goes down. A failed logout is
// tried once more, and the second result is the one reported.
int pppLogout() {
  closePppSock();
  int rc = PPPLogout(PPP_MODEM);
  if (rc) rc = PPPLogout(PPP_MODEM);
  return classed(COMM_ERR_PPP, absErr(rc));
}

int pppLogin() { return PPPLogin(PPP_MODEM, s_cfg.szApn, s_cfg.szUser, s_cfg.szPwd, 1, 60); }

// Without wait this only logs in to PPP when the check reports no link, and opens no socket. With
// wait it brings the link up and then connects the TCP socket, giving up after three failed
// connects or when the time is over.
int pppConnect(int wait) {
  if (!wait) {
    int rc = PPPCheck(PPP_MODEM) < 0 ? pppLogin() : 0;
    return classed(COMM_ERR_PPP, absErr(rc));
  }
  DispLcdText(0, 3, 0x41, "شماره گیری");
  uint32_t start = sysGetTimerCount();
  int failures = 0;
  while (sysGetTimerCount() - start <= s_cfg.uiConnectTimeout && failures < 3) {
    showElapsed(start);
    if (cancelPressed()) return 1;
    int st = PPPCheck(PPP_MODEM);
    // This one state is only waited out. Any other negative state leads to a new login below.
    if (st == -1032) {
      sysDelayMs(400);
      continue;
    }
    if (st < 0) {
      // The result is not needed here, because the next round's check shows whether the link came
      // up. Login attempts do not count as failures, so only the timeout bounds them.
      pppLogin();
      sysDelayMs(100);
      continue;
    }
    // A socket left open by an earlier connect is used again as it is.
    if (s_pppSock >= 0) return 0;
    sysDelayMs(1000);
    char ip[16];
    sockaddr_in sa{};
    // An address that cannot be read counts as a failure too, so a bad setting ends after three
    // rounds instead of using up the whole timeout.
    if (!CommTrimIp(s_cfg.szPppIp, ip, sizeof ip) ||
        SockAddrset(reinterpret_cast<sockaddr *>(&sa), ip, static_cast<unsigned short>(atoi(s_cfg.szPppPort))) != 0) {
      failures++;
      continue;
    }
    s_pppSock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    char text[64];
    snprintf(text, sizeof text, "برقراری ارتباط (سعی %d(", failures + 1);
    DispLcdText(0, 5, 0x41, text);
    lcdFlip();
    if (s_pppSock >= 0 && connect(s_pppSock, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) return 0;
    closePppSock();
    failures++;
  }
  // Giving up also drops the PPP link, so the next attempt starts with a fresh login.
  pppLogout();
  return COMM_ERR_PPP | 1000;
}

int sendAll(int fd, const unsigned char *data, unsigned len) {
  unsigned done = 0;
  while (done < len) {
    // MSG_NOSIGNAL turns a connection closed by the host into an EPIPE error instead of a SIGPIPE,
    // which would end the process by default. A partial send continues from done.
    ssize_t n = send(fd, data + done, len - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<unsigned>(n);
  }
  return 0;
}

// Length text of a reply: the 4-digit decimal TCP length or the 2-byte BCD
// modem length; -1 when the bytes are not one.
int decimalLength(const unsigned char *p) {
  // "0123" gives 123. A single character that is no digit rejects the whole length.
  int v = 0;
  for (int i = 0; i < 4; i++) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}
int bcdLength(const unsigned char *p) {
  // The bytes 0x01 0x23 give 123, two digits to a byte. A nibble above 9 is refused, so a length
  // runs from 0 to 9999.
  int v = 0;
  for (int i = 0; i < 2; i++)
    for (int nib : {p[i] >> 4, p[i] & 0x0F}) {
      if (nib > 9) return -1;
      v = v * 10 + nib;
    }
  return v;
}

// Reads an answer that has no framing, so silence marks its end. After the first byte, a wait of
// 80 without another one ends the answer. The port is closed on success and on timeout alike,
// unlike in the framed receive.
int serialRxdRaw(unsigned char *buf, unsigned size, unsigned timeout, unsigned *received) {
  if (timeout < 5) timeout = 5;
  uint32_t start = sysGetTimerCount();
  unsigned n = 0;
  int rc = ERR_COMM_TIMEOUT;
  while (sysGetTimerCount() - start < timeout * 1000u) {
    showElapsed(start);
    if (portCheckRecvBuf(portOf()) == 1) {
      rc = 0;
      break;
    }
  }
  if (rc == 0) {
    unsigned char b;
    while (n < size && portRecv(portOf(), &b, n == 0 ? 5000 : 80) == 0) buf[n++] = b;
    if (n == 0) rc = ERR_COMM_TIMEOUT;
  }
  *received = n;
  portClose(portOf());
  return rc;
}

int serialRxdFramed(unsigned char *buf, unsigned size, unsigned timeout, unsigned *received) {
  uint32_t start = sysGetTimerCount();
  // Whole seconds left. The callers stop below 0, so a timeout of 30 runs out when 31 seconds have
  // passed.
  auto left = [&] { return static_cast<int>(timeout) - static_cast<int>((sysGetTimerCount() - start) / 1000); };
  unsigned char b = 0;
  // STX first; any other byte is noise.
  for (;;) {
    if (left() < 0) return RecvErrorScreen(-3, 0), 22;
    DispRecvTime(left());
    if (portRecv(portOf(), &b, 200) == 0 && b == 0x02) break;
  }
  // Everything after STX: two length bytes, up to COMM_FRAME_MAX data bytes, ETX and LRC. The
  // length check below keeps want within this size.
  unsigned char rest[COMM_FRAME_MAX + 4];
  unsigned have = 0, want = 2;
  while (have < want) {
    if (left() < 0) return RecvErrorScreen(-3, 0), 22;
    DispRecvTime(left());
    if (portRecv(portOf(), &rest[have], 200) != 0) continue;
    have++;
    if (have == 2) {
      int l = bcdLength(rest);
      if (l < 0 || l > COMM_FRAME_MAX) return RecvErrorScreen(-1, EPROTO), 22;
      // Only the two length bytes are wanted at first. A length of 123 raises this to 127: the
      // length bytes, the data, ETX and LRC.
      want = static_cast<unsigned>(l) + 4;
    }
  }
  int n = CommUnpackFrame(rest, have, buf, size);
  // Only a missing ETX or a wrong LRC gets this screen, the latter with a second line. The user
  // has already been told when 22 is returned.
  if (n == -1 || n == -2) {
    lcdClrLine(2, 7);
    DispLcdText(0, 3, 0xC1, "خطای ارتباطی");
    if (n == -2) DispLcdText(0, 5, 0xC1, "خطای سی آر سی");
    lcdFlip();
    ErrBeep();
    WaitForKey(5);
    return 22;
  }
  if (n < 0) return RecvErrorScreen(-1, EMSGSIZE), 22;
  *received = static_cast<unsigned>(n);
  return 0;
}

// In mode 0 the answer starts with a two-byte BCD length and is complete when that many bytes have
// followed: 0x01 0x23 ends it at 125 bytes. In the other mode the first empty read after some data
// ends it.
int modemRxd(unsigned char *buf, unsigned size, unsigned timeout, unsigned *received) {
  bool sync = s_cfg.ucModemMode == 0;
  if (sync && timeout < 15) timeout = 15;
  uint32_t start = sysGetTimerCount();
  unsigned n = 0;
  while (sysGetTimerCount() - start < timeout * 1000u) {
    showElapsed(start);
    int r = modem_read(s_modem, buf + n, static_cast<int>(size - n), sync ? 1000 : 10);
    if (r < 0) return classed(COMM_ERR_MODEM, -r);
    n += static_cast<unsigned>(r);
    if (sync && n >= 2) {
      int l = bcdLength(buf);
      // The announced length is checked against the buffer before more is read, so an answer that
      // cannot fit fails at once.
      if (l < 0 || static_cast<unsigned>(l) + 2 > size) return classed(COMM_ERR_MODEM, EMSGSIZE);
      if (n >= static_cast<unsigned>(l) + 2) {
        *received = n;
        return 0;
      }
    }
    if (!sync && r == 0 && n > 0) {
      *received = n;
      return 0;
    }
    if (n == size) break;
  }
  return COMM_ERR_MODEM | 4;
}

int pppRxd(unsigned char *buf, unsigned size, unsigned timeout, unsigned *received) {
  if (timeout < 20) timeout = 20;
  // Each recv waits at most one second, which keeps the elapsed time on screen moving and the
  // overall timeout checked.
  timeval tv{1, 0};
  setsockopt(s_pppSock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  uint32_t start = sysGetTimerCount();
  unsigned n = 0;
  while (sysGetTimerCount() - start < timeout * 1000u) {
    showElapsed(start);
    if (n == size) break;
    ssize_t r = recv(s_pppSock, buf + n, size - n, 0);
    if (r == 0) break;
    if (r < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      break;
    }
    n += static_cast<unsigned>(r);
    // The first four bytes are a decimal length that does not count itself: "0123" makes the
    // answer complete at 127 bytes. They stay in the buffer and in the received count.
    if (n >= 4) {
      int l = decimalLength(buf);
      if (l < 0 || static_cast<unsigned>(l) + 4 > size) break;
      if (n >= static_cast<unsigned>(l) + 4) {
        *received = n;
        return 0;
      }
    }
  }
  // A timeout, a closed connection, a bad length and a full buffer all end here. The socket is
  // dropped, so a late answer cannot be taken for the reply to the next request.
  closePppSock();
  return ERR_COMM_TIMEOUT;
}

}  // namespace

// Returns a pointer into stPosParam, not a copy, so a change made through it changes the stored
// parameters.
CommCfg *CommActiveCfg(void) { return PosCom.nDownload == 22 ? &stPosParam.stTmsCommCfg : &stPosParam.stCommCfg; }

bool CommTrimIp(const char *in, char *out, unsigned outSize) {
  std::string r;
  const char *p = in;
  for (int part = 0; part < 4; part++) {
    const char *dot = strchr(p, '.');
    size_t len = dot ? static_cast<size_t>(dot - p) : strlen(p);
    while (len > 1 && *p == '0') p++, len--;
    if (len == 0) r += '0';
    else r.append(p, len);
    if (part < 3) {
      if (!dot) return false;
      r += '.';
      p = dot + 1;
    }
  }
  if (r.size() >= outSize) return false;
  memcpy(out, r.c_str(), r.size() + 1);
  return true;
}

int CommPackFrame(const unsigned char *data, unsigned len, unsigned char *out, unsigned outSize) {
  if (len > COMM_FRAME_MAX) return ERR_COMM_TOOBIG;
  if (!out || outSize < len + 5 || (len && !data)) return ERR_COMM_INV_PARAM;
  out[0] = 0x02;
  // The length goes out as four BCD digits: 123 gives 0x01 here and 0x23 in the next byte.
  out[1] = static_cast<unsigned char>(((len / 1000) << 4) | ((len / 100) % 10));
  out[2] = static_cast<unsigned char>((((len / 10) % 10) << 4) | (len % 10));
  if (len) memcpy(out + 3, data, len);
  out[3 + len] = 0x03;
  unsigned char lrc = 0;
  // The LRC covers the length bytes, the data and ETX, but not STX. The unpacker sums the same
  // range.
  for (unsigned i = 1; i <= 3 + len; i++) lrc ^= out[i];
  out[4 + len] = lrc;
  return static_cast<int>(len + 5);
}

// Takes the frame without its STX. The codes let the caller choose a screen: -1 for a missing ETX,
// -2 for a wrong LRC, -3 for a short frame, a bad length or an out buffer that is too small. Out
// is written only after all checks have passed.
int CommUnpackFrame(const unsigned char *rest, unsigned restLen, unsigned char *out, unsigned outSize) {
  if (restLen < 4) return -3;
  int l = bcdLength(rest);
  if (l < 0 || l > COMM_FRAME_MAX || restLen < static_cast<unsigned>(l) + 4) return -3;
  if (rest[2 + l] != 0x03) return -1;
  unsigned char lrc = 0;
  for (int i = 0; i < l + 3; i++) lrc ^= rest[i];
  if (lrc != rest[3 + l]) return -2;
  if (static_cast<unsigned>(l) > outSize) return -3;
  memcpy(out, rest + 2, l);
  return l;
}

// Stores the configuration only when the link type is known, the terminal has the capability and
// the fields that link needs are filled. On -1 or -2 the earlier configuration stays in force.
int CommSetCfg(const CommCfg *cfg, int showWait) {
  if (!cfg) return ERR_COMM_INV_PARAM;
  uint8_t t = cfg->ucCommType;
  switch (t) {
    case LINK_SERIAL: {
      size_t n = strnlen(cfg->szPortAttr, sizeof cfg->szPortAttr);
      if (!hasCap(t) || n < 10 || n > 20) return -1;
      break;
    }
    case LINK_MODEM:
      if (!hasCap(t) || !cfg->szTelNo[0] || cfg->ucModemMode > 1) return -1;
      break;
    case LINK_WNET_TCP:
      if (!hasCap(t) || !cfg->szTcpIp[0] || !cfg->szTcpPort[0]) return -1;
      break;
    case LINK_WIFI:
      if (!hasCap(t) || !cfg->szWifiIp[0] || !cfg->szWifiPort[0]) return -1;
      break;
    case LINK_MODEM_PPP:
      if (!hasCap(t) || !cfg->szPppIp[0] || !cfg->szPppPort[0]) return -1;
      break;
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B:
      if (showWait) {
        DispLcdText(0, 4, 0xC1, "لطفا منتظر بمانید");
        lcdFlip();
        // The module kind is refreshed before the capability test below, and only when the caller
        // asked for the waiting text.
        RefreshModuleKind();
      }
      if (!hasCap(t) || !cfg->szApn[0] || !cfg->szPppIp[0]) return -1;
      break;
    default: return -2;
  }
  s_cfg = *cfg;
  return 0;
}

// Prepares the hardware from the configuration passed in, without storing it. Link types that need
// no preparation return 0.
int CommInitModule(const CommCfg *cfg) {
  if (!cfg) return ERR_COMM_INV_PARAM;
  int rc = 0;
  switch (cfg->ucCommType) {
    case LINK_MODEM: {
      uint32_t start = sysGetTimerCount();
      int st = 0;
      // Opens a closed modem and waits while it is busy, stopping at any other state. The limit is
      // parameter 4 in seconds plus one, so a value of 5 allows 6000 ms.
      do {
        if ((rc = modemState(&st)) != 0) break;
        if (st == 0) rc = modemOpen();
        else if (st != 2 && st != 3 && st != 6 && st != 7) break;
        else sysDelayMs(100);
      } while (rc == 0 && sysGetTimerCount() - start < cfg->uiModemParam[4] * 1000u + 1000u);
      if (rc == 0 && s_modem >= 0) {
        // The parameters are written only when they cannot be read back or differ from the wanted
        // ones.
        uint32_t cur[12] = {};
        if (modem_get_param(s_modem, cur, 12) != 0 || memcmp(cur, cfg->uiModemParam, sizeof cur) != 0)
          rc = modem_set_param(s_modem, cfg->uiModemParam, 12) == 0 ? 0 : ERR_COMM_MODEM_PARAM;
      }
      break;
    }
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B:
      if (IsWifiPresent() == 0) WnetSelectModule(0);
      rc = WirelessStartModule(cfg);
      break;
    case LINK_WIFI:
      if (gstPosCapability.words[3] & (LINK_WNET_PPP_A | LINK_WNET_PPP_B)) WnetSelectModule(1);
      // The result is passed on as the return code, so 0 counts as present and anything else as a
      // failure.
      rc = IsWifiPresent();
      break;
    default: break;
  }
  // A code with nothing in its low 20 bits carries no error value and is returned as success.
  return low20(rc) ? rc : 0;
}

// With wait 0 this is the pre-dial, which starts what can go on in the background; a serial port
// has nothing to start and is opened only by a waiting connect.
int CommConnect(int wait) {
  switch (s_cfg.ucCommType) {
    case LINK_SERIAL:
      if (!wait) return 0;
      return classed(COMM_ERR_PORT, portOpen(portOf(), s_cfg.szPortAttr));
    case LINK_MODEM: return modemConnect(wait);
    case LINK_WNET_TCP:
    case LINK_WIFI: return SocketConnect(wait);
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B: return WirelessConnect(wait);
    case LINK_MODEM_PPP: return pppConnect(wait);
    default: return ERR_COMM_INV_TYPE;
  }
}

int CommTxd(const unsigned char *data, unsigned len) {
  if (!data || !len) return ERR_COMM_INV_PARAM;
  switch (s_cfg.ucCommType) {
    case LINK_SERIAL: {
      const unsigned char *out = data;
      unsigned n = len;
      if (s_cfg.ucPortMode) {
        int f = CommPackFrame(data, len, s_frame, sizeof s_frame);
        if (f < 0) return f;
        out = s_frame;
        n = static_cast<unsigned>(f);
      }
      int fd = GetPortFd(portOf());
      if (fd < 0) return COMM_ERR_PORT | 3;
      // A write may take only part of the data, so it is repeated from done. An interrupted write
      // is tried again.
      for (unsigned done = 0; done < n;) {
        ssize_t w = write(fd, out + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return classed(COMM_ERR_PORT, w < 0 ? errno : EIO);
        done += static_cast<unsigned>(w);
      }
      return 0;
    }
    case LINK_MODEM: {
      int w = modem_write(s_modem, data, static_cast<int>(len));
      // A message sent in part is of no use to the host, so the call is hung up at once.
      if (w != static_cast<int>(len)) {
        modem_hangup(s_modem);
        return classed(COMM_ERR_MODEM, w < 0 ? -w : EIO);
      }
      return 0;
    }
    case LINK_WNET_TCP:
    case LINK_WIFI: return SocketSend(data, len);
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B: return WirelessSend(data, len);
    case LINK_MODEM_PPP: {
      timeval tv{30, 0};
      // Bounds each blocked send to 30 seconds. On failure the PPP link is logged out together
      // with the socket, and the next connect starts afresh.
      setsockopt(s_pppSock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      int e = s_pppSock < 0 ? EBADF : sendAll(s_pppSock, data, len);
      if (e) {
        pppLogout();
        return classed(COMM_ERR_PPP, e);
      }
      return 0;
    }
    default: return ERR_COMM_INV_TYPE;
  }
}

int CommRxd(unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received) {
  if (!buf || !size || !received) return ERR_COMM_INV_PARAM;
  *received = 0;
  switch (s_cfg.ucCommType) {
    case LINK_SERIAL:
      return s_cfg.ucPortMode ? serialRxdFramed(buf, size, timeoutSeconds, received)
                              : serialRxdRaw(buf, size, timeoutSeconds, received);
    case LINK_MODEM: return modemRxd(buf, size, timeoutSeconds, received);
    case LINK_WNET_TCP:
    case LINK_WIFI: {
      int rc = SocketRecv(buf, size, timeoutSeconds, received);
      // The socket is closed after success and failure alike, so one connection carries one answer
      // and the next request has to connect again.
      SocketClose(0);
      return rc;
    }
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B: return WirelessRecv(buf, size, timeoutSeconds, received);
    case LINK_MODEM_PPP: return pppRxd(buf, size, timeoutSeconds, received);
    default: return ERR_COMM_INV_TYPE;
  }
}

namespace {
// Shared by CommDisconnect and CommClose. Without full or release the modem is hung up but keeps
// its handle, so a later call skips the opening. With either set the handle is closed too.
int closeLink(uint8_t type, int release, bool full) {
  switch (type) {
    case LINK_SERIAL: return classed(COMM_ERR_PORT, portClose(portOf()));
    case LINK_MODEM:
      if (s_modem < 0) return 0;
      // Pending data is sent before the hang-up, which would otherwise cut off the end of the
      // message.
      modem_wait_sent(s_modem);
      if (static_cast<uint32_t>(modem_get_state(s_modem)) != MODEM_IDLE) modem_hangup(s_modem);
      if (full || release) {
        // Gives a modem whose state cannot be read up to five seconds to recover before the handle
        // is closed.
        uint32_t start = sysGetTimerCount();
        while (modem_get_state(s_modem) < 0 && sysGetTimerCount() - start < 5000) sysDelayMs(100);
        modem_close(s_modem);
        s_modem = -1;
      }
      return 0;
    case LINK_WNET_TCP:
    case LINK_WIFI: return SocketClose(release);
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B: return full ? WirelessClose(1, 1, 1) : WirelessClose(release, 0, 0);
    case LINK_MODEM_PPP: return pppLogout();
    default: return ERR_COMM_INV_TYPE;
  }
}
}  // namespace

int CommDisconnect(int release) { return closeLink(s_cfg.ucCommType, release, false); }

// Closes the link type given, which need not be the configured one, and always releases the
// hardware. InitCommTid is reset whenever the type is known, even if the close reported an error.
int CommClose(int type) {
  int rc = closeLink(static_cast<uint8_t>(type), 1, true);
  if (rc != ERR_COMM_INV_TYPE) InitCommTid = -1;
  return rc;
}

// Writes a numbered text first and replaces it when the table has words for the code. The modem
// class with 0xC02 gives "NO DIAL TONE", while a value the table lacks keeps the form "MODEM ERR:"
// with its hex digits.
void CommGetErrText(int code, CommErrRec *rec) {
  if (!rec) return;
  int value = low20(code);
  int cls = code & ~0xFFFFF;
  const CommErrRec *table = nullptr;
  const char *fmt = "ERR CODE:%04X";
  // Library codes are small negatives. Their high bits are all set and would match no class, so
  // they are recognised before the classes and looked up whole.
  if (code < 0 && code > -0x100000) {
    fmt = "COMM ERR:%04X";
    table = kLibErrors;
    value = code;
  } else if (cls == 0) {
    fmt = "COMM ERR:%04X";
  } else if (cls == COMM_ERR_PORT) {
    fmt = "PORT ERR:%04X";
  } else if (cls == COMM_ERR_MODEM) {
    fmt = "MODEM ERR:%04X";
    table = kModemErrors;
  } else if (cls == COMM_ERR_TCPIP) {
    fmt = "TCPIP ERR:%04X";
  } else if (cls == COMM_ERR_WIRELESS) {
    fmt = "WIRE ERR:%04X";
  } else if (cls == COMM_ERR_PPP) {
    fmt = "ModemPPP ERR:%04X";
  }
  snprintf(rec->szText, sizeof rec->szText, fmt, static_cast<unsigned>(low20(code)));
  for (const CommErrRec *e = table; e && e->code; e++)
    if (e->code == static_cast<uint32_t>(value)) {
      snprintf(rec->szText, sizeof rec->szText, "%s", e->szText);
      break;
    }
}

namespace {
void showErrorHook(int) {}
}  // namespace

int CommShowError(int code) {
  bool error;
  switch (s_cfg.ucCommType) {
    case LINK_SERIAL:
    case LINK_MODEM:
    case LINK_WNET_TCP:
    // Only the low 20 bits decide, so a bare class without a value is not taken for an error.
    case LINK_WIFI: error = low20(code) != 0; break;
    case LINK_WNET_PPP_A:
    case LINK_WNET_PPP_B: error = code == 0x401 || code == 0x405; break;
    default: error = true;
  }
  if (!error) return 0;
  showErrorHook(code);
  return 22;
}

void EmptyCommStub(void) {}
