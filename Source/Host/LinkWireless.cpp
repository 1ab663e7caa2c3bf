/*
 * Opens, uses and closes the host connection, either on a socket or through the wireless module's
 * PPP link, and tells the user what failed. Both ways reach a server through TcpConnect and read
 * one length-prefixed message through TimedRecv, but they keep separate handles. The wireless way
 * starts the module, tries TCP and waits for PPP between tries; its receive also closes the
 * connection. s_recheck carries the outcome of the last exchange to the next connect, and
 * s_lastEvent carries the module's last event to the error screen.
 */
#include "LinkWireless.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Dump.h"
#include "HostEntries.h"
#include "LineScreens.h"
#include "LinkLib.h"
#include "lcd.h"
#include "network.h"
#include "pos_netlink.h"
#include "pos_wireless.h"
#include "system.h"

namespace {

int s_sock = -1;    // links 4 and 32
int s_handle = -1;  // links 8 and 16
// Set by WirelessClose: nonzero makes the next WirelessConnect look at the PPP state before it
// tries TCP.
int s_recheck = 0;
// Filled by WirelessEvent during the PPP wait and read afterwards to choose the error text; 0
// means no specific cause.
int s_lastEvent = 0;
// Remembers a cancelled PPP wait, so that the first failure of a later wait is retried once.
int s_cancelled = 0;
// The SIM id is read from the module until one read succeeds, then taken from s_simId.
int s_simRead = 0;
char s_simId[25];
unsigned char s_tempFlag;  // last byte of the scratch record: a pre-dial nudged the module

void line(int n, const char *text, int mode = 0xC1) { DispLcdText(0, n, mode, text); }

void failWait(int seconds) {
  ErrBeep();
  WaitForKey(seconds);
}

// Copies a text into a request field only when it fits whole.
template <size_t N>
bool put(char (&dst)[N], const char *src) {
  // A source of N or more characters leaves no room for the terminator, so it is refused and dst
  // stays untouched.
  size_t n = strnlen(src, N);
  if (n == N) return false;
  memcpy(dst, src, n + 1);
  return true;
}

void setModuleParams(const CommCfg &c) {
  // The record starts zeroed, so a text that does not fit leaves its field empty.
  WcParams p{};
  put(p.simPin, c.szSimPin);
  put(p.apn, c.szApn);
  put(p.module, stPosParam.szWnetModule);
  put(p.user, c.szUser);
  put(p.password, c.szPwd);
  p.auth = static_cast<int32_t>(stPosParam.uiPppAuth);
  p.authMode = stPosParam.cPppAuthChoice == '1' ? 2 : 1;
  wc_param_set(&p);
  memset(&p, 0, sizeof p);
}

// Acts only on a stopped module. The parameters go in after the start and before the state change;
// a module that already runs returns 0 at once and is not given the parameters again.
int startModule(const CommCfg &c, const char *failText, int waitSeconds) {
  if (wc_get_state() == WC_STATE_STOPPED) {
    int rc = wc_start_wnet();
    if (rc != 0) {
      line(3, failText);
      lcdFlip();
      failWait(waitSeconds);
      return rc;
    }
    setModuleParams(c);
    wc_set_state(WC_STATE_STARTED);
    sysDelayMs(10);
  }
  return 0;
}

int cancelCb(void) { return CancelCheck(); }

// Waits at most 30 seconds for the module to stop. Running out of time is not reported, so callers
// go on either way.
void waitState13() {
  uint32_t start = sysGetTimerCount();
  while (wc_get_state() != WC_STATE_STOPPED && sysGetTimerCount() - start < 30000) sysDelayMs(10);
}

}  // namespace

// Serves as the callback of wc_recv_data in TimedRecv and shows the seconds it is given.
int DispRecvTime(int seconds) {
  lcdDisplay(145, 8, 0x801, "(%02d)", seconds);
  lcdFlip();
  return 0;
}

// The start time is static: a quiet call draws nothing and returns the time of the last screen
// drawn, or 0 before the first one.
unsigned ShowProgress(int quiet, const char *title, const char *second) {
  static unsigned start;
  if (quiet) return start;
  start = sysGetTimerCount();
  lcdClrLine(2, 7);
  if (title) line(4, title);
  if (second && second[0]) line(7, second, 0x41);
  lcdFlip();
  return start;
}

// Returns 0 for cancel and 1 to go on. A waiting key is taken from the keyboard even when it is
// not Cancel, so other keys pressed meanwhile are lost.
int CancelCheck(void) { return !(kbhit() && kbGetKey() == KEY_CANCEL); }

// Callback of wc_tcpip_connect. Statuses 1 to 3 concern the first server and 4 to 6 the second:
// connecting, no connection in time, no connection.
void ConnectStatus(int status) {
  lcdClrLine(2, 7);
  char text[64];
  switch (status) {
    case 1: line(3, "ارتباط با سرور (1)"); break;
    case 2:
      line(3, "عدم ارتباط با سرور 1");
      line(5, "در زمان مورد نظر");
      break;
    case 3: line(3, "عدم ارتباط با سرور 1"); break;
    case 4: line(3, "ارتباط با سرور (2)"); break;
    case 5:
      line(3, "عدم ارتباط با سرور 2");
      line(5, "در زمان مورد نظر");
      break;
    case 6: line(3, "عدم ارتباط با سرور 2"); break;
    default: snprintf(text, sizeof text, "سایر خطاهای ارتباطی: %d", status); line(3, text);
  }
  lcdFlip();
}

// Blocks for the beep and the key wait of 5 seconds, then returns 0 whatever the code, so callers
// supply their own failure value.
int RecvErrorScreen(int code, int sysErrno) {
  lcdClrLine(2, 7);
  char text[64];
  if (code == -3) {
    line(3, "عدم دریافت پاسخ");
    line(5, "در زمان مورد نظر");
  } else if (code == -2) {
    line(3, "لغو توسط کاربر");
  } else if (code == -1) {
    snprintf(text, sizeof text, "خطای ارتباطی: %d", sysErrno);
    line(3, text);
  } else {
    snprintf(text, sizeof text, "سایر خطاهای ارتباطی: %d", code);
    line(3, text);
  }
  lcdFlip();
  failWait(5);
  return 0;
}

int WirelessEvent(int event) {
  if (event < 2000 || event > 2034) return 0;
  switch (event) {
    case 2003:
    case 2011:
    case 2012:
    case 2013:
    case 2015:
    case 2016:
    case 2020:
    case 2032:
      // These events name a cause that WirelessConnect can show once the wait has failed.
      s_lastEvent = event;
      lcdFlip();
      break;
    case 2017:
      // Forgets an earlier cause, so a later failure is not blamed on it.
      s_lastEvent = 0;
      lcdFlip();
      break;
    case 2000:
    case 2007:
    case 2009:
    case 2018:
    case 2019:
    case 2026:
    case 2027:
    case 2028:
    case 2031:
    case 2034:
      // These events only appear as a number, at a place that depends on the display capability;
      // they do not touch s_lastEvent.
      if (gstPosCapability.words[8]) lcdDisplay(268, 10, 0x01, "%d", event);
      else lcdDisplay(104, 7, 0x01, "%d", event);
      lcdFlip();
      break;
    default: break;
  }
  return 0;
}

// Returns 0 when the interface is up and has an address, 1 otherwise. An address of all zeros or
// all ones counts as none.
int WlanUp(void) {
  int flags = 0;
  uint32_t ip = 0;
  if (netif_get_flags("wlan0", &flags) != 0 || !(flags & 0x40)) return 1;
  if (netif_get_ipaddr("wlan0", &ip) != 0 || ip == 0 || ip == 0xFFFFFFFFu) return 1;
  return 0;
}

void RefreshModuleKind(void) {
  // A reference, so the capability word itself is changed. Exactly one of the two PPP bits remains
  // for kinds 1 and 2; another kind leaves both as they were.
  int &caps = gstPosCapability.words[3];
  if (!(caps & (LINK_WNET_PPP_A | LINK_WNET_PPP_B))) return;
  int kind = wc_module_kind();
  if (kind == 2) caps = (caps | LINK_WNET_PPP_A) & ~LINK_WNET_PPP_B;
  else if (kind == 1) caps = (caps | LINK_WNET_PPP_B) & ~LINK_WNET_PPP_A;
}

// The test is on the masked bit: 0 means present and -2 absent, so the result must not be read as
// a boolean.
int IsWifiPresent(void) { return gstPosCapability.words[3] & LINK_WIFI ? 0 : -2; }

int TcpConnect(int wait) {
  const CommCfg *c = CommActiveCfg();
  // The secondary configuration is recognised by its address and has one server; the main one
  // offers two.
  bool secondary = c == &stPosParam.stTmsCommCfg;
  WcConnectReq req{};
  bool fits = true;
  if (secondary) {
    fits = put(req.ip1, c->ucCommType == LINK_WIFI ? c->szWifiIp : c->szPppIp);
    req.port1 = atoi(c->ucCommType == LINK_WIFI ? c->szWifiPort : c->szPppPort);
  } else {
    // Orders 0 and 1 put server 1 first, a higher one server 2. Addresses and ports must be
    // swapped together.
    bool oneFirst = stPosParam.ucServerOrder <= 1;
    const char *ipA = oneFirst ? stPosParam.szSvr1Ip : stPosParam.szSvr2Ip;
    const char *ipB = oneFirst ? stPosParam.szSvr2Ip : stPosParam.szSvr1Ip;
    fits = put(req.ip1, ipA) && put(req.ip2, ipB);
    req.port1 = atoi(oneFirst ? stPosParam.szSvr1Port : stPosParam.szSvr2Port);
    req.port2 = atoi(oneFirst ? stPosParam.szSvr2Port : stPosParam.szSvr1Port);
    // Turns the digit character into its number; any other character counts as 0, which means the
    // two addresses are used.
    req.singleHost = stPosParam.cSingleHost >= '0' && stPosParam.cSingleHost <= '9' ? stPosParam.cSingleHost - '0' : 0;
    if (req.singleHost) {
      fits = fits && put(req.hostName, c->szHostName);
      // With a host name the port is that of server 1, whatever the server order says.
      req.port1 = atoi(stPosParam.szSvr1Port);
    }
  }
  req.timeoutMs = static_cast<int32_t>(c->uiConnectTimeout);
  req.mode = wait ? 1 : 2;
  req.network = c->ucCommType == LINK_WNET_TCP ? 2 : c->ucCommType == LINK_WIFI ? 3 : 1;
  // A text that does not fit its field is refused, never cut.
  int rc = fits ? wc_tcpip_connect(&req, ConnectStatus, cancelCb) : -4;
  if (rc >= 0) {
    // When the second address answered, the order flips so that this server comes first next time:
    // order 1 becomes 2, and server 2 is then sent as ip1.
    if (req.answered == 2) stPosParam.ucServerOrder = stPosParam.ucServerOrder == 2 ? 1 : 2;
    SaveSysParamLog();
    return rc;
  }
  // A text that did not fit arrives here as -4 and gets the parameter error screen.
  if (rc == -2 || rc == -4) {
    line(3, rc == -2 ? "لغو کاربر" : "خطای پارامترهای ارتباطی");
    lcdFlip();
    // Other failures pause only when wait is 0. With wait set they return at once, which lets
    // WirelessConnect retry without a delay.
    failWait(5);
  } else if (!wait) {
    failWait(5);
  }
  return rc;
}

int SocketConnect(int wait) {
  // Without wait there is nothing to prepare, and an open socket is used again.
  if (!wait || s_sock >= 0) return 0;
  if (CommActiveCfg()->ucCommType == LINK_WIFI) {
    lcdClrLine(2, 7);
    uint32_t start = sysGetTimerCount();
    while (WlanUp() != 0) {
      // Wi-Fi may still be getting its address, so this allows 60 seconds. Running out gives 22,
      // and Cancel gives 1.
      if (sysGetTimerCount() - start > 60000) {
        line(2, "خطا در برقراری ارتباط");
        line(4, "آدرس آی پی دریافت نشد");
        lcdFlip();
        failWait(5);
        return 22;
      }
      line(3, "برقراری ارتباط");
      lcdFlip();
      // The 100 ms key wait also sets the pace of the loop.
      if (kbGetKeyMs(100) == KEY_CANCEL) return 1;
    }
  }
  int s = TcpConnect(0);
  if (s < 0) return 22;
  s_sock = s;
  return 0;
}

int SocketClose(int release) {
  if (s_sock >= 0) wc_close(s_sock);
  s_sock = -1;
  if (release) PPPLogout(2);
  return 0;
}

// Collects pieces until the message is complete. Its first two bytes give the length of the rest,
// high byte first: 00 05 means 7 bytes in all, and 7 goes to received. On failure an error screen
// has been shown, the result is 22 and received is not written.
int TimedRecv(int fd, unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received) {
  uint32_t start = sysGetTimerCount();
  unsigned n = 0;
  for (;;) {
    unsigned elapsed = (sysGetTimerCount() - start) / 1000;
    if (elapsed > timeoutSeconds) return RecvErrorScreen(-3, 0), 22;
    if (n >= 2) {
      unsigned l = (static_cast<unsigned>(buf[0]) << 8) | buf[1];
      if (l + 2 > size) return RecvErrorScreen(-1, EMSGSIZE), 22;  // the message would not fit
      if (n >= l + 2) {
        *received = l + 2;
        return 0;
      }
    }
    // Reached only with a buffer under 2 bytes, since otherwise the length check has already ended
    // the loop; it prevents a read of zero bytes.
    if (n == size) return RecvErrorScreen(-1, EMSGSIZE), 22;
    int r =
        wc_recv_data(fd, buf + n, static_cast<int>(size - n), static_cast<int>(timeoutSeconds - elapsed), DispRecvTime);
    if (r <= 0) {
      // A failed read at or past the limit is shown as a missing answer, as is a read of 0 bytes;
      // an earlier negative result is shown as an error number.
      bool late = (sysGetTimerCount() - start) / 1000 >= timeoutSeconds;
      int code = late || r == 0 ? -3 : -1;
      RecvErrorScreen(code, r < 0 ? -r : 0);
      return 22;
    }
    n += static_cast<unsigned>(r);
  }
}

int SocketSend(const unsigned char *data, unsigned len) {
  // A partly sent message counts as failed. The socket is then closed, so the next SocketConnect
  // opens a new one.
  if (s_sock < 0 || wc_send_data(s_sock, data, static_cast<int>(len)) != static_cast<int>(len)) {
    RecvErrorScreen(-1, errno);
    SocketClose(0);
    return 22;
  }
  return 0;
}

// Leaves the socket open after success and failure alike, so closing it is up to the caller.
int SocketRecv(unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received) {
  if (s_sock < 0) return RecvErrorScreen(-1, EBADF), 22;
  return TimedRecv(s_sock, buf, size, timeoutSeconds, received);
}

int WirelessStartModule(const CommCfg *cfg) {
  if (!cfg) return ERR_COMM_INV_PARAM;
  return startModule(*cfg, "start wnet fail", 3);
}

// Tries TCP first and waits for PPP after a failure, then tries TCP again; the second TCP failure
// ends with 22. With wait 0 it only pushes the module towards dialling and returns.
int WirelessConnect(int wait) {
  if (s_handle >= 0) return 0;
  const CommCfg &c = *CommActiveCfg();
  int rc = startModule(c, "خطای ارتباط بیسیم", 3);
  if (rc) return rc;
  if (!wait) {
    s_tempFlag = 1;
    int st = wc_get_state();
    if (st == WC_STATE_STOPPED) wc_set_state(WC_STATE_STARTED);
    else if (st == WC_STATE_IDLE || st == WC_STATE_PPP_UP) wc_set_state(WC_STATE_DIAL);
    sysDelayMs(10);
    return 0;
  }
  // After a failed exchange the PPP wait comes first, unless PPP is up and a pre-dial has set the
  // flag.
  bool needPpp = s_recheck && (wc_get_state() != WC_STATE_PPP_UP || s_tempFlag == 0);
  int failures = 0;
  for (;;) {
    if (!needPpp) {
      int s = TcpConnect(1);
      if (s >= 0) {
        s_handle = s;
        return 0;
      }
      // A cancel or a parameter error would not improve with a new PPP link, so there is no second
      // try.
      if (s == -4 || s == -2) return 22;
      wc_ready_pppclose();
      if (++failures >= 2) {
        failWait(5);
        return 22;
      }
    }
    // Cleared so that the pass after a successful wait goes to TcpConnect.
    needPpp = false;
    line(3, "برقراری ارتباط با مرکز");
    line(5, "لطفا منتظر بمانید");
    lcdFlip();
    s_lastEvent = 0;
    int w;
    for (;;) {
      w = wc_wait_ppp_ready(WirelessEvent, cancelCb);
      if (w == -2) break;
      // Clearing the flag limits this to one extra wait; the next failure leaves the loop.
      if (w != 0 && s_cancelled) {
        s_cancelled = 0;
        continue;
      }
      break;
    }
    if (w == 0) {
      // Keeps the authentication kind the module reports after the wait, for setModuleParams to
      // hand over at the next module start.
      stPosParam.uiPppAuth = static_cast<uint32_t>(wc_get_ppp_auth());
      SaveSysParamLog();
      continue;
    }
    if (w == -2) {
      s_cancelled = 1;
      line(3, "لغو کاربر");
      lcdFlip();
      failWait(5);
      return 22;
    }
    line(2, "خطای ارتباطی");
    // The SIM card and PIN cases turn this off, because restarting the module does not supply a
    // card or a PIN.
    bool reset = true;
    switch (s_lastEvent) {
      case 2003: line(4, "خطای ماژول سیم کارت"); break;
      case 2011: line(4, "خطای کنترل سیم کارت"); break;
      case 2012:
        line(4, "عدم وجود سیم کارت در پوز");
        reset = false;
        break;
      case 2013:
        line(4, "رمز سیم کارت اشتباه است");
        reset = false;
        break;
      case 2015:
        line(4, "ورود رمز سیم کارت:");
        reset = false;
        break;
      case 2016:
        line(4, "رمز دوم سیم کارت اشتباه است");
        reset = false;
        break;
      case 2020: line(4, "تایم اوت"); break;
      case 2032: line(4, "خطای ارتباطی"); break;
      default: break;
    }
    lcdFlip();
    ErrBeep();
    if (reset) {
      // The state is set back to started only after the module has stopped or 30 seconds have
      // passed.
      waitState13();
      wc_set_state(WC_STATE_STARTED);
    }
    WaitForKey(5);
    return 22;
  }
}

// stop outranks release: it closes PPP, stops the module and waits for that. Without release the
// link is closed with flag 1; with release a call is made only while PPP is up, with flag 0. These
// three ways all forget the handle and store recheck.
int WirelessClose(int release, int stop, int recheck) {
  if (wc_get_state() == WC_STATE_STOPPED) return 22;
  if (stop) {
    lcdCls();
    line(2, "بستن جی پی آر اس");
    line(4, "لطفا منتظر بمانید");
    lcdFlip();
    wc_ppp_close(s_handle, 1);
    wc_stop_wnet();
    waitState13();
  } else if (!release) {
    wc_ppp_close(s_handle, 1);
  } else if (wc_get_state() == WC_STATE_PPP_UP) {
    wc_ppp_close(s_handle >= 0 ? s_handle : 1024, 0);
  }
  s_recheck = recheck;
  s_handle = -1;
  return 0;
}

int WirelessSend(const unsigned char *data, unsigned len) {
  if (s_handle < 0 || wc_send_data(s_handle, data, static_cast<int>(len)) != static_cast<int>(len)) {
    RecvErrorScreen(-1, errno);
    // A dead connection is not kept: the next connect makes a new one.
    if (s_handle >= 0) {
      wc_ready_pppclose();
      // recheck 1 makes the next connect look at PPP before it trusts the link again.
      WirelessClose(0, 0, 1);
    }
    return 22;
  }
  return 0;
}

// Closes the connection after success and failure alike, so a new WirelessConnect is needed before
// the next send. Only a failure asks for a PPP check then.
int WirelessRecv(unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received) {
  int rc = s_handle < 0 ? (RecvErrorScreen(-1, EBADF), 22) : TimedRecv(s_handle, buf, size, timeoutSeconds, received);
  if (rc == 0) {
    WirelessClose(0, 0, 0);
  } else {
    wc_ready_pppclose();
    WirelessClose(0, 0, 1);
  }
  return rc;
}

// Builds a text of 25 characters of SIM id, 10 digits for the serving cell and up to five
// neighbours of 11 characters. The record needs room for 91 bytes with the terminator; for other
// link kinds it is left untouched.
void GetCellInfo(char *record) {
  if (!record) return;
  uint8_t type = stPosParam.stCommCfg.ucCommType;
  if (type != LINK_WNET_PPP_A && type != LINK_WNET_PPP_B) return;
  if (!s_simRead) {
    char id[25] = {};
    if (wc_get_simid(id, sizeof id) == 0) {
      snprintf(s_simId, sizeof s_simId, "%-24.24s", id);
      s_simRead = 1;
    }
  }
  char out[25 + 10 + 5 * 11 + 1];
  // Blanks hold the place when no id could be read, so the later fields keep their positions.
  snprintf(out, 26, "%-25.25s", s_simRead ? s_simId : "");
  int kind = type & LINK_WNET_PPP_B ? 1 : 2;
  WcCell cell{};
  wc_get_cell(kind, &cell);
  unsigned a = cell.kind == kind ? static_cast<unsigned>(cell.w[4]) : 0;
  unsigned b = cell.kind == kind ? static_cast<unsigned>(cell.w[3]) : static_cast<unsigned>(cell.w[6]);
  // The remainder keeps each number at five digits: 42 gives 00042 and 123456 gives 23456.
  snprintf(out + 25, 11, "%05u%05u", a % 100000, b % 100000);
  WcCell nb[8];
  int n = 0;
  // Up to four attempts with pauses of 300, 600 and 1200 ms between them, 2.1 seconds in all.
  for (int attempt = 0, pause = 300; attempt < 4; attempt++, pause *= 2) {
    n = wc_get_neighbours(kind, nb, 8);
    if (n > 0) break;
    if (attempt < 3) sysDelayMs(pause);
  }
  size_t at = 35;
  if (n > 0 && nb[0].kind == 1) {
    unsigned pa = 0, pb = 0;
    for (int i = 0, shown = 0; i < n && shown < 5; i++) {
      unsigned x = static_cast<uint16_t>(nb[i].w[4]), y = static_cast<unsigned>(nb[i].w[3]);
      auto bad = [](unsigned v) { return v == 0 || v == 0xFFFF || v == 0xFFFFFFFFu; };
      // Skips unusable values and a repeat of the pair shown just before; skipped entries do not
      // count towards the five.
      if (bad(x) || bad(y) || (x == pa && y == pb)) continue;
      snprintf(out + at, 12, "|%05u%05u", x % 100000, y % 100000);
      at += 11;
      shown++;
      pa = x, pb = y;
    }
  }
  out[at] = 0;
  memcpy(record, out, at + 1);
}

// The first wait without a key disconnects the host, once only, and the function goes on waiting.
// It returns only on a key; 255 counts as no key.
void WaitKeyHangup(void) {
  bool hungUp = false;
  for (;;) {
    int k = kbGetKeyMs(static_cast<int>(PosKeySeconds()) * 1000);
    if (k > 0 && k != 255) return;
    if (!hungUp) {
      DisconnectHostWithMsg(0);
      hungUp = true;
    }
  }
}
