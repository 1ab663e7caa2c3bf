/*
 * Runs the key-driven setup screens for the link settings held in stPosParam. Two input helpers
 * carry the work: editText edits a copy of a text field, and InputDottedIp builds an address digit
 * by digit; both leave the old value alone on cancel. The serial and SIM screens work on the main
 * configuration, the PPP and dial screens on the secondary one. Screens that can be left early
 * return 27, and fields accepted before that point keep their new values.
 */
#include "LinkSetup.h"

#include <stdio.h>
#include <string.h>

#include "Dump.h"
#include "LineScreens.h"
#include "LinkLib.h"
#include "ZAVUIDisplay.h"
#include "lcd.h"
#include "system.h"

namespace {

void title(const char *text) {
  lcdCls();
  DispLcdText(0, 0, 0x51, text);
}

// Line editor kinds: digits over the old value; texts also take letters
// through the letter key; a secret shows as stars.
enum : int { kDigits = 0x18, kText = 0x18 | 0x02, kSecretDigits = 0x18 | 0x04, kSecretText = kText | 0x04 };

// One text field: prompt, then the line editor over the old value. true when
// a new, different value was stored.
template <size_t N>
bool editText(const char *prompt, char (&field)[N], int maxLen, bool *cancelled = nullptr, int kind = kDigits) {
  lcdClrLine(2, 7);
  DispLcdText(0, 2, 0x41, prompt);
  // The editor works on a copy, so a nonzero result leaves the field as it was.
  char buf[64];
  snprintf(buf, sizeof buf, "%s", field);
  // The caller's limit is cut to what the array can hold with its terminator: a limit of 6 on a
  // char[6] becomes 5.
  int limit = maxLen < static_cast<int>(N) - 1 ? maxLen : static_cast<int>(N) - 1;
  int rc = LineGetString(kind, 0, limit, buf, static_cast<unsigned char>(PosKeySeconds()), 1);
  if (rc != 0) {
    // The flag is only ever set here, never cleared, so the caller must start it at false.
    if (cancelled) *cancelled = true;
    return false;
  }
  size_t n = strnlen(buf, sizeof buf);
  if (n >= N || strcmp(buf, field) == 0) return false;
  memcpy(field, buf, n + 1);
  return true;
}

// Polls in 200 ms slices and returns 0 once the time is up. The unsigned difference stays right
// when the timer count wraps.
int key(unsigned seconds) {
  uint32_t start = sysGetTimerCount();
  for (;;) {
    int k = UIWaitKeyMs(200);
    if (k) return k;
    if (sysGetTimerCount() - start >= seconds * 1000u) return 0;
  }
}

CommCfg &secondary() { return stPosParam.stTmsCommCfg; }

}  // namespace

int InputDottedIp(int x, int line, char *ip) {
  char parts[4][4] = {"---", "---", "---", "---"};
  int part = 0, len = 0;  // digits typed in the current part
  bool typed = false;
  for (;;) {
    char shown[16];
    snprintf(shown, sizeof shown, "%s.%s.%s.%s", parts[0], parts[1], parts[2], parts[3]);
    lcdDisplay(x, line, 0x01, "%s", shown);
    lcdFlip();
    int k = key(PosKeySeconds());
    if (k == 0 || k == KEY_CANCEL) return -1;
    if (k >= '0' && k <= '9') {
      // Only the last part can stand full, because parts 0 to 2 move on at their third digit.
      if (part == 3 && len == 3) {
        sysBeef(5, 100);
        continue;
      }
      typed = true;
      parts[part][len++] = static_cast<char>(k);
      if (len == 3) {
        int v = (parts[part][0] - '0') * 100 + (parts[part][1] - '0') * 10 + (parts[part][2] - '0');
        // A value such as 300 puts the dashes back, and the same part is typed again.
        if (v > 255) {
          strcpy(parts[part], "---");
          len = 0;
        } else if (part < 3) {
          part++;
          len = 0;
        }
      }
    } else if (k == KEY_BACKSPACE) {
      // At the start of a part, backspace steps into the previous one, which always has three
      // digits, and removes its last digit.
      if (len == 0 && part > 0) {
        part--;
        len = 3;
      }
      if (len > 0) parts[part][--len] = '-';
    } else if (k == KEY_ENTER) {
      // typed stays true after deletions, so Enter keeps the old address only when no digit was
      // ever typed.
      if (!typed) return 1;
      if (len == 0 && !(part == 3)) {
        sysBeef(5, 100);
        continue;
      }
      // A short part is padded with zeros on the left: 7 becomes 007 and 42 becomes 042.
      if (len > 0 && len < 3) {
        char d[4] = "000";
        memcpy(d + 3 - len, parts[part], len);
        memcpy(parts[part], d, 4);
        len = 3;
      }
      if (part < 3) {
        part++;
        len = 0;
        continue;
      }
      if (len < 3) {
        sysBeef(5, 100);
        continue;
      }
      // Four parts of three digits and three dots make 15 characters, which fill the caller's 16
      // bytes with the terminator.
      snprintf(ip, 16, "%s.%s.%s.%s", parts[0], parts[1], parts[2], parts[3]);
      return 0;
    } else {
      sysBeef(5, 100);
    }
  }
}

int EditServerIPPort(void) {
  struct {
    char *ip;
    // A pointer to the whole array keeps its size in the type, which editText needs to deduce N.
    char (*port)[6];
  } servers[] = {{stPosParam.szSvr1Ip, &stPosParam.szSvr1Port}, {stPosParam.szSvr2Ip, &stPosParam.szSvr2Port}};
  for (auto &s : servers) {
    lcdClrLine(2, 7);
    char ip[16];
    snprintf(ip, sizeof ip, "%s", s.ip);
    int rc = InputDottedIp(0, 4, ip);
    if (rc < 0) return 27;
    if (rc == 0) memcpy(s.ip, ip, 16);
    bool cancelled = false;
    editText("Port:", *s.port, 5, &cancelled);
    if (cancelled) return 27;
  }
  return 0;
}

int SetupPhoneNumbers(void) {
  title("تنظیم ارتباطات");
  if (editText("پیش شماره تلفن:", stPosParam.szPrefix, 9)) SaveTransCtrlLog();
  editText("ورود شماره اول:", stPosParam.szTel[0], 14);
  editText("ورود شماره دوم:", stPosParam.szTel[1], 14);
  editText("ورود شماره سوم:", stPosParam.szTel[2], 14);
  return 0;
}

int SetupSerialFraming(void) {
  CommCfg &c = stPosParam.stCommCfg;
  int mode = c.ucPortMode ? 1 : 0;
  for (;;) {
    lcdCls();
    lcdDisplay(0, 2, 0x01, "SERIAL: ");
    lcdDisplay(0, 4, 0x01, "%s", mode == 0 ? "=>Org. Msg" : "  Org. Msg");
    lcdDisplay(0, 6, 0x01, "%s", mode == 1 ? "=>Pack Msg" : "  Pack Msg");
    lcdFlip();
    int k = key(PosKeySeconds());
    if (k == '1' || k == '2') {
      mode = k - '1';
      break;
    }
    if (k == KEY_UP || k == KEY_DOWN) {
      mode ^= 1;
      continue;
    }
    // Enter, Cancel and the time-out all end the loop, and the mode last shown is stored.
    if (k == KEY_ENTER || k == KEY_CANCEL || k == 0) break;
  }
  c.ucPortMode = static_cast<uint8_t>(mode);
  c.ucPortNo = static_cast<uint8_t>(gstPosCapability.words[5]);
  lcdCls();
  lcdDisplay(0, 0, 0x01, "SETUP SERIES");
  editText("", c.szPortAttr, 24, nullptr, kText);
  return 0;
}

int SetupGprsParams(void) {
  if (EditServerIPPort() == 27) return 27;
  CommCfg &c = stPosParam.stCommCfg;
  editText("ورود رمز سیم کارت", c.szSimPin, 30, nullptr, kSecretDigits);
  // Only the two PPP kinds set up the module at once, and its result becomes the result of this
  // screen.
  if (c.ucCommType == LINK_WNET_PPP_A || c.ucCommType == LINK_WNET_PPP_B) return CommInitModule(&c);
  return 0;
}

int SetupPppParams(void) {
  CommCfg &c = secondary();
  title("تنظیم پارامترهای پی پی پی");
  DispLcdText(0, 2, 0x41, "تنظیم آدرس آی پی");
  char ip[16];
  memcpy(ip, c.szPppIp, 15);
  ip[15] = 0;
  int rc = InputDottedIp(0, 4, ip);
  if (rc < 0) return 27;
  if (rc == 0) snprintf(c.szPppIp, sizeof c.szPppIp, "%s", ip);
  editText("تنظیم پورت", c.szPppPort, 6);
  editText("تنظیم نام شبکه", c.szApn, 30, nullptr, kText);
  editText("تنظیم نام کاربری", c.szUser, 40, nullptr, kText);
  editText("تنظیم کلمه عبور", c.szPwd, 30, nullptr, kSecretText);
  return 0;
}

int SetupLinkParams(void) { return secondary().ucCommType == LINK_MODEM_PPP ? SetupPppParams() : SetupDialComm(); }

int SetupDialComm(void) {
  CommCfg &c = secondary();
  editText("ورود شماره تلفن:", stPosParam.szDialTel, 20);
  title("تنظیم ارتباطات");
  if (!stPosParam.szTpdu[0]) strcpy(stPosParam.szTpdu, "6000000000");
  editText("تی پی دی یو:", stPosParam.szTpdu, 10);
  static const unsigned kRates[15] = {33600, 31200, 28800, 26400, 24000, 21600, 19200, 16800,
                                      14400, 12000, 9600,  7200,  4800,  2400,  1200};
  unsigned baud = c.uiModemParam[1];
  // A stored rate that is not in the table leaves the choice on the first entry, 33600.
  int cur = 0;
  for (int i = 0; i < 15; i++)
    if (kRates[i] == baud) cur = i;
  for (;;) {
    lcdCls();
    lcdDisplay(0, 0, 0x01, "BAUD RATE(%u)", kRates[cur]);
    // Three rates are visible, and from index 2 on the chosen one is in the bottom row: cur 5
    // shows 26400, 24000 and 21600.
    for (int row = 0, i = cur > 2 ? cur - 2 : 0; row < 3 && i < 15; row++, i++)
      lcdDisplay(0, 2 + 2 * row, 0x01, "%s%u", i == cur ? "=>" : "  ", kRates[i]);
    lcdFlip();
    int k = key(PosKeySeconds());
    if (k == KEY_UP && cur > 0) cur--;
    else if (k == KEY_DOWN && cur < 14) cur++;
    else if (k == KEY_ENTER || k == KEY_CANCEL || k == 0) break;
  }
  // The status time-out (word 4) stays the link's own.
  const uint32_t params[8] = {0, kRates[cur], 0, 1, c.uiModemParam[4], 60, 1, 97};
  // Replaces words 0 to 7 in one copy; word 1 is the rate that the next visit reads back.
  memcpy(c.uiModemParam, params, sizeof params);
  unsigned char tail[2] = {10, 10};
  // Only the first two bytes at word 8 change.
  memcpy(&c.uiModemParam[8], tail, 2);
  return 0;
}

void CommDefaultModemParams(void) {
  title("تنظیم ارتباطات");
  // Seven words are written, and those behind them keep their values. Word 1 is the baud rate.
  const uint32_t p[7] = {1, 1200, 0, 1, 30, 60, 1};
  memcpy(stPosParam.stCommCfg.uiModemParam, p, sizeof p);
}
