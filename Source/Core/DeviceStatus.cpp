/*
 * Reads the clock, card reader, network interfaces, battery and hardware description of the
 * terminal and turns them into texts, codes or simple screens. The network screen first asks which
 * hardware is present, queries the link state only for the wired and wireless interfaces that
 * exist, builds four lines and then draws them. Card reads go straight into slots of the shared
 * transaction record, and capability words into a shared structure. The remaining routines reshape
 * request texts in the caller's buffers, which must be large enough.
 */
#include "DeviceStatus.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include "AmountText.h"
#include "LineScreens.h"
#include "MsgBox.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"
#include "magcard.h"
#include "pos_system.h"
#include "printer.h"
#include "system.h"

AsanKharidList g_AsanKharid_Darou;

void GetDateTime(char *date, char *time) {
  BcdDateTime t;
  if (sysGetTime(&t) != 0) return;
  // The clock fields are packed decimal, so printing them as hex shows the decimal digits: 0x24
  // prints as "24".
  if (date) snprintf(date, 9, "20%02X%02X%02X", t.year, t.month, t.day);
  if (time) snprintf(time, 7, "%02X%02X%02X", t.hour, t.minute, t.second);
}

int SetDateTime(const char *text) {
  if (!text) return -1;
  // The scan stops at the first non-digit, so a short text is never read past its terminator.
  for (int i = 0; i < 12; i++)
    if (text[i] < '0' || text[i] > '9') return -1;
  if (text[12] != 0) return -1;
  BcdDateTime t;
  memset(&t, 0, sizeof t);
  // Six bytes are written from year onwards, so year, month, day, hour, minute and second must
  // stay adjacent single bytes in this order. The digits "24" are stored as 0x24.
  unsigned char *b = &t.year;
  for (int i = 0; i < 6; i++) b[i] = (unsigned char)(((text[2 * i] - '0') << 4) | (text[2 * i + 1] - '0'));
  return sysSetTime(&t) == 0 ? 0 : -1;
}

int ReadTrack2(char *track2, char *pan) {
  // The reader hands back up to 244 bytes; the record's slot holds 37.
  char raw[MAG_TRACK_BUFFER];
  char track3[105];
  memset(raw, 0, sizeof raw);
  memset(track3, 0, sizeof track3);
  int mask = magRead(NULL, raw, NULL);
  // Any bit of 0x70 rejects the read, and bit 0x02 must be set for the track passed as the second
  // buffer to count.
  if ((mask & 0x70) || !(mask & 0x02)) return 12;
  size_t len = strlen(raw);
  if (len < 24 || len > 37) return 12;
  // The track is stored before the card number is extracted, so track2 is already filled when
  // GetPanFromTrack reports a failure through the return value.
  memcpy(track2, raw, len + 1);
  return GetPanFromTrack(pan, raw, track3);
}

int ReadMagCard(void) {
  g_TranObj.CardEntryMethod = 1;
  return ReadTrack2(TranSlot(&g_TranObj, TRAN_SLOT_F35), TranSlot(&g_TranObj, TRAN_SLOT_F2));
}

// Reads the operational state of an interface straight from sysfs; the name never
// reaches a shell and cannot step out of the interface directory.
static bool ReadOperState(const char *iface, char *word, size_t size) {
  size_t n = strnlen(iface, IFNAMSIZ);
  // A length of IFNAMSIZ means no terminator was found within the limit, so the name is refused
  // before it enters the path.
  if (n == 0 || n >= IFNAMSIZ || strchr(iface, '/') || !strcmp(iface, ".") || !strcmp(iface, "..")) return false;
  char path[64];
  snprintf(path, sizeof path, "/sys/class/net/%s/operstate", iface);
  FILE *f = fopen(path, "r");
  if (!f) return false;
  char fmt[16];
  // %s adds a terminator beyond its width, hence size - 1: a 32-byte word gives "%31s".
  snprintf(fmt, sizeof fmt, "%%%zus", size - 1);
  bool ok = fscanf(f, fmt, word) == 1;
  fclose(f);
  return ok;
}

void GetLinkState(const char *iface, char *out) {
  char word[32];
  // "unknown" counts as up because some Linux drivers do not report an operational state.
  if (!iface || !ReadOperState(iface, word, sizeof word) || (strcmp(word, "up") && strcmp(word, "unknown"))) {
    out[0] = LINK_DOWN;
    return;
  }
  // Set before the lookup, so a failed address query or an interface without IPv4 ends with this
  // code.
  out[0] = LINK_UP_NO_ADDRESS;
  struct ifaddrs *list = NULL;
  if (getifaddrs(&list) != 0) return;
  for (struct ifaddrs *a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name || strcmp(a->ifa_name, iface)) continue;
    char text[INET_ADDRSTRLEN];
    const struct sockaddr_in *in = reinterpret_cast<const struct sockaddr_in *>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      // The first IPv4 address wins; its longest text is 15 characters plus the terminator,
      // exactly LINK_STATE_SIZE.
      memcpy(out, text, strlen(text) + 1);
      break;
    }
  }
  freeifaddrs(list);
}

void StripLeadingZerosCopy(const char *src, char *dst) {
  while (*src == '0') src++;
  if (!*src) {
    dst[0] = '0';
    return;
  }
  // Only the remaining characters are copied, so dst must be zeroed beforehand to be read as a
  // string.
  memcpy(dst, src, strlen(src));
}

void SkipLeadingChar(char *text, char c) {
  size_t skip = 0;
  while (text[skip] && text[skip] == c) skip++;
  // The regions overlap, which rules out memcpy; the extra byte carries the terminator.
  if (skip) memmove(text, text + skip, strlen(text + skip) + 1);
}

// The next ';' field from *cursor into out (size bytes); false when no separator
// follows. A field that does not fit leaves out empty.
static bool NextField(char **cursor, char *out, size_t size) {
  char *sep = strchr(*cursor, ';');
  if (!sep) return false;
  size_t n = (size_t)(sep - *cursor);
  if (out) {
    if (n < size) {
      memcpy(out, *cursor, n);
      out[n] = 0;
    } else {
      out[0] = 0;
    }
  }
  *cursor = sep + 1;
  return true;
}

void ParseDateAmountList(const char *text, int length, AsanKharidList *list) {
  memset(list, 0, sizeof *list);
  if (!text || length < 0) return;
  // A copy with the closing separator, so the caller's buffer is never written past.
  std::string work(text, strnlen(text, (size_t)length));
  // This lets NextField find the end of the last field, which has no separator of its own in the
  // text.
  work += ';';
  char *cursor = &work[0];
  char countText[12] = "";
  if (!NextField(&cursor, countText, sizeof countText)) return;
  // Stays 0 when the first field is not a number, so no entries are read.
  int count = 0;
  sscanf(countText, "%d", &count);
  NextField(&cursor, NULL, 0);
  for (int i = 0; i < count && i < 12; i++) {
    AsanKharidEntry &e = list->entries[i];
    // Running out of dates ends the reading, and the entries not reached stay zeroed.
    if (!NextField(&cursor, e.szDate, sizeof e.szDate)) break;
    NextField(&cursor, e.szAmount, sizeof e.szAmount);
    printf("count:%d , date[%d]:%s , amount[%d]:%s\n", count, i, e.szDate, i, e.szAmount);
  }
  // The number comes from the first field, clipped to 0..12, not from the pairs read:
  // "3;x;20240101;500" gives 3 with one filled entry.
  list->nCount = count < 0 ? 0 : count < 12 ? count : 12;
}

void DumpHex(const void *data, int length) {
  const unsigned char *p = static_cast<const unsigned char *>(data);
  // A row takes 12 characters for the offset, 48 for the hex, 2 before the text, 16 of text and 2
  // to close, 80 in all, which the border matches.
  char border[81];
  border[0] = '+';
  memset(border + 1, '-', 78);
  border[79] = '+';
  border[80] = 0;
  printf("%s\n", border);
  printf("| Offset  : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | 0123456789ABCDEF |\n");
  printf("%s\n", border);
  for (int row = 0; row < length; row += 16) {
    printf("| %08X: ", row);
    for (int i = 0; i < 16; i++) {
      if (row + i < length) printf("%02X ", p[row + i]);
      else printf("   ");
    }
    printf("| ");
    for (int i = 0; i < 16; i++) {
      if (row + i < length) putchar(p[row + i] >= 0x20 && p[row + i] <= 0x7E ? p[row + i] : '.');
      else putchar(' ');
    }
    printf(" |\n");
  }
  printf("%s\n", border);
  fflush(stdout);
}

int GetBatteryInfoWord(void) {
  SysBatteryInfo info;
  if (sys_battery_info(&info) != 0) return -1;
  return info.percent;
}

void FillPosCapabilityFrom(const unsigned char cfg[14], int wideDisplay, PosCapability *cap) {
  static const int kModem1[] = {1200, 2400, 9600, 14400};
  static const int kModem2[] = {1200,  2400,  4800,  7200,  9600,  12000, 14400, 19200,
                                24000, 26400, 28800, 31200, 33600, 48000, 56000};
  // Words without a matching setting keep this zero, including the two speeds when their index is
  // outside its table.
  memset(cap, 0, sizeof *cap);
  int *w = cap->words;
  w[0] = cfg[0];
  w[1] = cfg[13];
  w[2] = cfg[1];
  // Bit 0x01 is always set and the options are added to it: with only cfg[2] and cfg[9] nonzero
  // the word is 0x01 | 0x43 | 0x10 = 0x53.
  w[3] = 0x01;
  if (cfg[2]) w[3] |= 0x43;
  if (cfg[8]) w[3] |= 0x04;
  if (cfg[9]) w[3] |= 0x10;
  if (cfg[10]) w[3] |= 0x08;
  if (cfg[11]) w[3] |= 0x20;
  // Indexes start at 1, so a value of 3 selects 9600 and 0 means no entry.
  if (cfg[3] >= 1 && cfg[3] <= 4) w[4] = kModem1[cfg[3] - 1];
  if (cfg[4] >= 1 && cfg[4] <= 15) w[5] = kModem2[cfg[4] - 1];
  w[6] = cfg[12];
  if (wideDisplay) w[7] = cfg[5];
  w[8] = wideDisplay ? 1 : 0;
  w[9] = (cfg[0] == 4 || cfg[0] == 5) ? 6 : 0;
}

void FillPosCapability(void) {
  unsigned char cfg[14] = {0};
  if (sysReadConfig(cfg) <= 0) return;
  int width = 0, height = 0;
  lcdGetSize(&width, &height);
  FillPosCapabilityFrom(cfg, !(width == 128 && height == 64), &gstPosCapability);
}

namespace {
bool HardwarePresent(const char *name) {
  int present = 0;
  // Present only if the query itself succeeds and also reports a nonzero value.
  return sys_get_hardware_config(name, nullptr, &present) == 0 && present;
}

const char *LinkText(const char *state) {
  // The codes must be tested before the state is used as text, because they are single bytes in
  // place of an address.
  if (state[0] == LINK_UP_NO_ADDRESS) return "غیر قابل استفاده";
  if (state[0] == LINK_DOWN || !state[0]) return "غیر فعال";
  return state;
}
}  // namespace

void NetworkInfoLines(const int present[4], const char *eth0, const char *wlan0, char lines[4][96]) {
  // The link state is consulted only when the hardware is present.
  snprintf(lines[0], 96, "آی پی محلی کابلی: %s", present[0] ? LinkText(eth0) : "ندارد");
  snprintf(lines[1], 96, "آی پی محلی بیسیمی: %s", present[1] ? LinkText(wlan0) : "ندارد");
  snprintf(lines[2], 96, "شبکه سیمکارتی: %s", present[2] ? "دارد" : "ندارد");
  snprintf(lines[3], 96, "شبکه تلفنی: %s", present[3] ? "دارد" : "ندارد");
}

void ShowNetworkInfo(void) {
  int present[4] = {HardwarePresent("lan"), HardwarePresent("wifi"), HardwarePresent("wireless"),
                    HardwarePresent("modem")};
  char eth0[LINK_STATE_SIZE] = {0}, wlan0[LINK_STATE_SIZE] = {0};
  if (present[0]) GetLinkState("eth0", eth0);
  if (present[1]) GetLinkState("wlan0", wlan0);
  char lines[4][96];
  NetworkInfoLines(present, eth0, wlan0, lines);
  {
    // The inner braces end the guard's life before the key wait, so it is not held for those 15
    // seconds.
    UIScreenGuard g;
    IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 22);
    int H = UIFontHeight(font);
    UIDispSetFont(font);
    UIDispCls();
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    UIDispText(10, 2, 300, 35, 1, ConvTextForDisp("اطلاعات شبکه دستگاه"), 1, 12);
    // Rows start at y = 45 and step by the font height plus 8: a height of 22 gives 45, 75, 105
    // and 135.
    for (int i = 0; i < 4; i++) UIDispText(10, 45 + i * (H + 8), 300, H, 1, ConvTextForDisp(lines[i]), 2, 2);
    UIDispFlip();
  }
  UIWaitKeyMs(15000);
}

void CheckPrinterHardware(void) {
  unsigned char cfg[14] = {0};
  // The result is not checked; if nothing is filled in, cfg[0] stays 0 and the general printer
  // error is shown below.
  sysReadConfig(cfg);
  lcdCls();
  DispLcdText(0, 0, 0x51, "بررسی سخت افزار پوز");
  lcdFlip();
  int r = prnInit();
  if (r != 0) {
    // Code 107 of either sign on hardware type 4 asks for the terminal to be put on its base;
    // other failures show a general start error.
    DispLcdText(0, 4, 1,
                (r == -107 || r == 107) && cfg[0] == 4 ? "لطفا پوز را برروی پایه قرار دهید" : "خطای راه اندازی چاپگر");
    lcdFlip();
    sysDelayMs(3000);
  } else {
    int status = prnStatus();
    if (status == PRN_OK) {
      DispLcdText(0, 4, 1, "وضعیت چاپگر... موفق");
      lcdFlip();
      sysDelayMs(1000);
    } else {
      DispLcdText(0, 4, 1, status == PRN_NOPAPER ? "وضعیت چاپگر... بدون کاغذ" : "وضعیت چاپگر... خطا");
      lcdFlip();
      sysBeef(1, 100);
      WaitForKey(0);
    }
  }
  prnClose();
}

void InsertSpacesBeforeDigits(const char *text, char *out) {
  size_t n = strlen(text);
  // Starting at 1 means a digit in first place does not count. "AB12" has its digit at 2, so the
  // output is two blanks, "AB", four blanks and "12".
  size_t digit = 1;
  while (digit < n && !(text[digit] >= '0' && text[digit] <= '9')) digit++;
  char *p = out;
  *p++ = ' ';
  *p++ = ' ';
  if (digit >= n) {
    memcpy(p, text, n + 1);
    return;
  }
  memcpy(p, text, digit);
  p += digit;
  memset(p, ' ', digit + 2);
  p += digit + 2;
  memcpy(p, text + digit, n - digit + 1);
}
