// Communication settings: the medium of the transactions, the hosts' addresses,
// ports and dial numbers, the SIM card's access point, the modem speed and the
// two terminal-management hosts.
#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "CfgAccess.h"
#include "HostEntries.h"
#include "InputDialogs.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "PrintPending.h"
#include "TextEntry.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"
#include "system.h"

namespace {

// The access point name is kept and read with this one width everywhere.
constexpr int kApnSize = 100;
// Width in bytes of a stored medium name. Buffers that hold one add a byte for the closing zero.
constexpr int kMediaField = 10;

// The 1-based item each menu starts on, kept at file level so that it outlives one visit.
// SetDialSpeed and SetTMSMedia first adjust theirs from the stored configuration.
int g_commChoice = 1;
int g_tmsChoice = 1;
int g_tms2Choice = 1;
int g_speedChoice = 1;
int g_simChoice = 1;
int g_tmsMediaChoice = 1;

// One row per medium: the name as stored, its key on the keypad, the hardware asked for, the
// picture's place and its three states, the touch rectangle, the confirmation and the status icon.
// The touch rectangle is separate from the picture's place and does not match it exactly.
struct Medium {
  const char *name;
  int key;
  const char *hardware;
  int x, y;
  const char *off, *current, *available;
  int tx, ty, tw, th;
  const char *confirmation;
  int icon;
};
#define CONN_IMG "../images/Connection Image/"
// ChooseMedium returns an index into this table, and both present[] and kTouchOrder use the same
// indexes. Moving a row means changing kTouchOrder too.
const Medium kMedia[] = {
    {"IP", '1', "lan", 160, 0, CONN_IMG "lanoff.png", CONN_IMG "lanon_enable.png", CONN_IMG "lanon.png", 176, 0, 144,
     131, "ارتباط از طریق شبکه", 10},
    {"DIAL", '2', "modem", 0, 0, CONN_IMG "dialoff.png", CONN_IMG "dialon_enable.png", CONN_IMG "dialon.png", 0, 0, 144,
     131, "ارتباط از طریق تلفن", 1},
    {"GPRS", '3', "wireless", 0, 108, CONN_IMG "gprsoff.png", CONN_IMG "gprson_enable.png", CONN_IMG "gprson.png", 0,
     125, 144, 131, "ارتباط از طریق موبایل", 2},
    {"WIFI", '4', "wifi", 160, 108, CONN_IMG "wifioff.png", CONN_IMG "wifion_enable.png", CONN_IMG "wifion.png", 176,
     125, 144, 131, "ارتباط از طریق وای فای", 2},
};
// Touches are tested in this order of the table's rows: IP, DIAL, WIFI, GPRS.
const int kTouchOrder[] = {0, 1, 3, 2};

// All ten bytes are handed over whatever the name's length, so "IP" written over "GPRS" leaves no
// letters of the longer name behind.
void PutMediaField(const char *key, const char *media) {
  // The name followed by zero bytes; a medium name is at most 4 characters.
  char field[kMediaField + 1] = {0};
  memcpy(field, media, strnlen(media, kMediaField));
  PutCfgData(key, field, kMediaField);
}

// The caller's buffer must hold kMediaField + 1 bytes. It is cleared first, so a read that writes
// nothing leaves an empty name.
void ReadMedia(char *media) {
  memset(media, 0, kMediaField + 1);
  GetCfgData("TRANSACTION.MEDIA", media, kMediaField + 1);
}

// Takes the communication layer down, waits a second and starts it again with the access point
// name from the configuration. New settings must therefore be stored before this is called.
void ReinitComms() {
  Comms_Deinitialize();
  sleep(1);
  char block[260] = {0};
  GetCfgData("TRANSACTION.GPRSAPN", block, kApnSize + 1);
  Comms_Initialize(block);
}

// Empty text passes, since no character breaks the rule. Validators that need at least one
// character test for that themselves.
bool OnlyFrom(const char *text, const char *allowed) {
  for (const char *p = text; *p; p++)
    if (!strchr(allowed, *p)) return false;
  return true;
}

}  // namespace

// Accepts 1 to 99 characters, so the name and its closing zero fit in kApnSize bytes.
bool ValidApn(const char *apn) {
  return apn && apn[0] && strlen(apn) < (size_t)kApnSize &&
         OnlyFrom(apn, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-");
}
// Empty text is valid here, which lets the prefix editors, with their minimum length of 0, clear a
// prefix.
bool ValidDialText(const char *text) { return text && OnlyFrom(text, "0123456789*#,+PpTtWw"); }
// inet_pton returns 1 only for a complete dotted address, so "192.168.1" is refused. The parsed
// bytes are not used.
bool ValidIpAddress(const char *text) {
  unsigned char addr[4];
  return text && inet_pton(AF_INET, text, addr) == 1;
}
bool ValidPort(const char *text) {
  // The limit of five digits comes before strtol, so the number cannot overflow. "65536" gets past
  // this line and is refused by the range below; "0" is refused there too.
  if (!text || !text[0] || !OnlyFrom(text, "0123456789") || strlen(text) > 5) return false;
  long v = strtol(text, NULL, 10);
  return v >= 1 && v <= 65535;
}

namespace {

enum Check { kNoCheck, kIp, kPort, kDial };

bool Passes(Check c, const char *text) {
  switch (c) {
    case kIp: return ValidIpAddress(text);
    case kPort: return ValidPort(text);
    case kDial: return ValidDialText(text);
    default: return true;
  }
}

// The default text serves kDial. kNoCheck needs none, because Passes never refuses it.
const char *RefusalText(Check c) {
  switch (c) {
    case kIp: return "آی پی آدرس نامعتبر است";
    case kPort: return "شماره پورت نامعتبر است";
    default: return "شماره تلفن نامعتبر است";
  }
}

// One entry of an editor: asks until the text passes its check; a checked value is
// stored at once. false when the entry was not accepted (the editor ends).
bool EditKey(const char *key, const char *title, const char *line1, const char *line2, int symbols, int minLen,
             int maxLen, Check check, bool alpha = false) {
  // maxLen + 1 is passed as the size of this buffer, so maxLen must stay below 64. The longest
  // entry asked for here is 25.
  char buf[64];
  for (;;) {
    // A refused text is not offered again: the stored value is.
    MenuCfgShown(key, buf, maxLen + 1);
    int r = alpha ? GetInputAlpha(title, line1, line2, 2, symbols, minLen, maxLen, buf)
                  : GetInput(title, line1, line2, 2, symbols, minLen, maxLen, buf);
    // Nothing is stored for this key, and false tells the caller to skip the entries that would
    // follow.
    if (r != 0) return false;
    if (Passes(check, buf)) break;
    DispMsgBox(MSGBOX_ERROR, title, RefusalText(check), NULL, 2000);
  }
  PutCfgData(key, buf, (int)strlen(buf));
  return true;
}

// IP address and port of one line of a host; false when an entry was left.
bool EditHostLine(const char *ipKey, const char *portKey, const char *name, int line) {
  char second[96];
  snprintf(second, sizeof second, "%s %d", "مرکز آی پی آدرس", line);
  if (!EditKey(ipKey, "آی پی آدرس", name, second, 1, 7, 15, kIp)) return false;
  snprintf(second, sizeof second, "%s %d", "شماره پورت مرکز", line);
  return EditKey(portKey, "آی پی آدرس", name, second, 0, 2, 5, kPort);
}

// A name that is not in the table, an empty one included, shows no message and lights no icon.
void ShowMediumChoice(const char *media) {
  for (const Medium &m : kMedia)
    if (strcmp(media, m.name) == 0) {
      DispMsgBox(MSGBOX_INFO, NULL, m.confirmation, NULL, 1000);
      lcdSetIcon(m.icon, 1);
      return;
    }
}

// The four quadrants; the medium chosen, or -1 for none.
int ChooseMedium(const bool present[4]) {
  char current[kMediaField + 1];
  ReadMedia(current);
  {
    // The inner block ends the guard's life once the picture is drawn, before the wait for touch
    // or key begins.
    UIScreenGuard g;
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
    UIDispCls();
    for (int i = 0; i < 4; i++) {
      const Medium &m = kMedia[i];
      // Missing hardware is tested first, so a stored medium the terminal lacks is drawn as off
      // and not as current.
      const char *pic = !present[i] ? m.off : strcmp(current, m.name) == 0 ? m.current : m.available;
      UIDispPicture(m.x, m.y, 160, 108, pic);
    }
    UIDispFlip();
  }
  uint32_t start = sysGetTimerCount();
  UIFlushKeys();
  for (;;) {
    if (TouchPoll()) {
      // The touch rectangles of the upper and lower rows overlap, so the order decides. At x 200,
      // y 128 both IP (y from 0, height 131) and WIFI (y from 125) hold the point: IP wins if
      // present, otherwise WIFI.
      for (int i : kTouchOrder)
        if (present[i] && TouchInRect(kMedia[i].tx, kMedia[i].ty, kMedia[i].tw, kMedia[i].th)) return i;
      TouchReset();
      continue;
    }
    int key = UIPollKey();
    if (key) {
      if (key == KEY_ENTER || key == KEY_CANCEL) return -1;
      for (int i = 0; i < 4; i++)
        if (key == kMedia[i].key && present[i]) return i;
      // A key without a use restarts the timeout. A touch that hits no present medium does not,
      // because it continues above without setting start.
      start = sysGetTimerCount();
      continue;
    }
    if (sysGetTimerCount() - start > 9999) return -1;
    sysDelayMs(10);
  }
}

}  // namespace

// Stores the chosen medium for transactions, copies it to the terminal-management setting and
// restarts the communication layer. A password that is not accepted returns before anything is
// changed.
void SelectCommMedia(int askPassword) {
  if (askPassword && PromptForUserPassword("تغییر بستر ارتباطی") != 0) return;
  TouchOpen();
  for (int icon : {7, 10, 1, 3}) lcdSetIcon(icon, 0);
  bool present[4];
  for (int i = 0; i < 4; i++) present[i] = HaveHardware(kMedia[i].hardware);
  int chosen = ChooseMedium(present);
  // With no choice (-1) the stored medium stays, but the steps below still run.
  if (chosen >= 0) PutMediaField("TRANSACTION.MEDIA", kMedia[chosen].name);
  TouchClose();
  char media[kMediaField + 1];
  ReadMedia(media);
  // The copy is made on each pass, so a medium set through SetTMSMedia lasts only until this
  // function next runs.
  PutMediaField("TMS.SETTING.MEDIA", media);
  ShowMediumChoice(media);
  ReinitComms();
}

int CommMediaEntry() {
  SelectCommMedia(1);
  return 22;
}

void SetDialSpeed() {
  static const char *const kSpeeds[] = {"1200", "2400", "4800", "7200", "9600"};
  char speed[8] = "";
  MenuCfgText("TRANSACTION.DIALSPEED", speed, sizeof speed);
  // A stored speed that is not in the list leaves the starting item as it was.
  for (int i = 0; i < 5; i++)
    if (strcmp(speed, kSpeeds[i]) == 0) g_speedChoice = i + 1;
  int r = MenuChoose(g_speedChoice, "سرعت مودم را انتخاب کنید", kSpeeds, 5);
  // The length 4 fits because each listed speed has four digits. A five-digit speed would be
  // stored cut short.
  if (r >= 1 && r <= 5) PutCfgData("TRANSACTION.DIALSPEED", kSpeeds[r - 1], 4);
  ReinitComms();
}

void SetGprsApn() {
  if (!HaveHardware("wireless")) {
    DispMsgBox(MSGBOX_ERROR, NULL, "پشتیبانی نمی شود", NULL, 1000);
    return;
  }
  // The old name is kept for the comparison at the end: the terminal restarts only when the name
  // has really changed.
  char old[kApnSize + 1] = "";
  GetCfgData("TRANSACTION.GPRSAPN", old, sizeof old);
  static const char *const kSims[] = {"همراه اول", "ایرانسل", "رایتل", "شرکتی", "سایر"};
  static const char *const kOperatorKeys[] = {"APN.MCI.NAME", "APN.IRANCELL.NAME", "APN.RIGHTEL.NAME",
                                              "APN.BORLU.NAME"};
  int r = MenuChoose(g_simChoice, "نوع سیمکارت را انتخاب کنید", kSims, 5);
  if (r < 1 || r > 5) return;
  char apn[kApnSize + 1] = "";
  // The first four items of kSims match kOperatorKeys by position, so item 2 reads
  // APN.IRANCELL.NAME. Item 5 has no key and is typed in. An operator key that yields an empty
  // name is refused by ValidApn.
  if (r <= 4) {
    GetCfgData(kOperatorKeys[r - 1], apn, sizeof apn);
  } else if (GetLatinText(apn, kApnSize, 2, "Simcard APN") == 0) {
    return;  // cancelled: nothing stored, nothing restarted
  }
  // The name goes to the chat script of the mobile link.
  if (!ValidApn(apn)) {
    DispMsgBox(MSGBOX_ERROR, NULL, "نام APN نامعتبر است", NULL, 2000);
    return;
  }
  PutCfgData("TRANSACTION.GPRSAPN", apn, (int)strlen(apn));
  DispMsgBox(MSGBOX_INFO, NULL, "تغییر انجام شد", NULL, 100);
  if (strcmp(apn, old) != 0) sysReset();
}

// The number is exactly eight characters long and goes to the first acquirer and the voucher host
// alike, the same pair of keys the multi-merchant table writes for its first merchant.
void SetTerminalIdTMS() {
  char tid[9];
  MenuCfgShown("ACQS._1.HOST.TID", tid, sizeof tid);
  if (GetInput("شماره ترمینال", "", "شماره پایانه تی ام اس ", 2, 1, 8, 8, tid) != 0) return;
  PutCfgData("ACQS._1.HOST.TID", tid, (int)strlen(tid));
  PutCfgData("VOUCHER.HOST.TID", tid, (int)strlen(tid));
}

// Walks through the address and port of each line of each acquirer, then those of the voucher
// host. Leaving one entry ends the whole walk, but entries already accepted stay stored. With no
// acquirers the voucher lines are not offered either.
void SetAcqHostIPs() {
  int acquirers = GetCfgInt("ACQS.COUNT");
  if (acquirers <= 0) return;
  for (int i = 1; i <= acquirers; i++) {
    char name[64] = "";
    MenuCfgText(ConfigPath("ACQS._%d.NAME", i), name, sizeof name);
    int lines = GetCfgInt(ConfigPath("ACQS._%d.HOST.ETH.COUNT", i));
    for (int j = 1; j <= lines; j++) {
      char ipKey[64], portKey[64];
      snprintf(ipKey, sizeof ipKey, "ACQS._%d.HOST.ETH._%d.IP", i, j);
      snprintf(portKey, sizeof portKey, "ACQS._%d.HOST.ETH._%d.PORT", i, j);
      if (!EditHostLine(ipKey, portKey, name, j)) return;
    }
  }
  int lines = GetCfgInt("VOUCHER.HOST.ETH.COUNT");
  for (int j = 1; j <= lines; j++) {
    char ipKey[64], portKey[64];
    snprintf(ipKey, sizeof ipKey, "VOUCHER.HOST.ETH._%d.IP", j);
    snprintf(portKey, sizeof portKey, "VOUCHER.HOST.ETH._%d.PORT", j);
    if (!EditHostLine(ipKey, portKey, "شارژ", j)) return;
  }
}

// The port is asked only after the address has been accepted and stored.
void SetTMSHostIP() {
  if (!EditKey("TMS.HOST.TCP.IP", "آی پی آدرس", "", "مرکز آی پی آدرس", 1, 7, 15, kIp)) return;
  EditKey("TMS.HOST.TCP.PORT", "آی پی آدرس", "", "شماره پورت مرکز", 0, 2, 5, kPort);
}

void SetTMSMedia() {
  char media[kMediaField + 1];
  ReadMedia(media);
  // The menu's starting item comes from the transaction medium, not from the TMS setting being
  // edited. An empty name or NONE counts as DIAL.
  if (strcasecmp(media, "IP") == 0) g_tmsMediaChoice = 1;
  else if (!media[0] || strcasecmp(media, "DIAL") == 0 || strcasecmp(media, "NONE") == 0) g_tmsMediaChoice = 2;
  else if (strcasecmp(media, "GPRS") == 0) g_tmsMediaChoice = 3;
  static const char *const kItems[] = {"IP", "DIAL", "GPRS", "WIFI"};
  for (;;) {
    int r = MenuChoose(g_tmsMediaChoice, "انتخاب نوع ارتباط", kItems, 4, 2);
    if (r == -1) return;
    // Any other result outside the list asks again; only -1 leaves without storing.
    if (r < 1 || r > 4) continue;
    // The menu texts are also the stored values, so they must remain the medium names and cannot
    // be translated.
    MenuPutText("TMS.SETTING.MEDIA", kItems[r - 1]);
    if (r == 4) WifiSettingsMenu();
    return;
  }
}

void SetAcqDialNumbers() {
  char sn[SYS_SN_MAX + 1] = "";
  sys_get_sn(sn, sizeof sn);
  // A serial number starting with 9 marks a terminal treated as mobile, for which no dial numbers
  // are edited.
  if (sn[0] == '9') {
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "دستگاه در حالت موبایل است", NULL, 3000);
    return;
  }
  if (GetCfgInt("ACQS.COUNT") < 1) return;
  char name[64] = "";
  MenuCfgText(ConfigPath("ACQS._%d.NAME", 1), name, sizeof name);
  int lines = GetCfgInt(ConfigPath("ACQS._%d.HOST.MODEM.COUNT", 1));
  // Only the first acquirer's lines are edited. A prefix may be empty, while a number takes 2 to
  // 25 characters; leaving either one ends the loop.
  for (int j = 1; j <= lines; j++) {
    char key[64], second[96];
    snprintf(key, sizeof key, "ACQS._%d.HOST.MODEM._%d.PREFIX", 1, j);
    snprintf(second, sizeof second, "%s %d", "پیش شماره مرکز", j);
    if (!EditKey(key, "تلفن", name, second, 0, 0, 12, kDial, true)) return;
    snprintf(key, sizeof key, "ACQS._%d.HOST.MODEM._%d.NUMBER", 1, j);
    snprintf(second, sizeof second, "%s %d", "شماره مرکز", j);
    if (!EditKey(key, "تلفن", name, second, 0, 2, 25, kDial)) return;
  }
}

void SetTMSBORLUDialPrefix() {
  EditKey("TMS_BORLU.HOST.DIAL.PREFIX", "تلفن", "", "پیش شماره مرکز", 0, 0, 10, kDial, true);
}

void SetTMSDialNumber() {
  if (!EditKey("TMS.HOST.DIAL.PREFIX", "تلفن", "", "پیش شماره مرکز", 0, 0, 10, kDial, true)) return;
  EditKey("TMS.HOST.DIAL.NUMBER", "تلفن", "", "شماره مرکز", 0, 2, 25, kDial);
}

// Returns to the list after each setting and ends only on -1, with 22 as the result for the
// calling menu.
int CommSettingsMenu() {
  static const char *const kItems[] = {
      "آی پی آدرس", "تلفن", "شبکه ارتباطی", "ارتباط امن", "سرعت مودم", "تنظیمات وای-فای", "سویچ خودکار آی پی"};
  for (;;) {
    switch (MenuChoose(g_commChoice, "تنظیمات ارتباطی", kItems, 7)) {
      case -1: return 22;
      case 1: SetAcqHostIPs(); break;
      case 2: SetAcqDialNumbers(); break;
      case 3: SelectCommMedia(0); break;
      case 4: SetSSLMode(); break;
      case 5: SetDialSpeed(); break;
      case 6: WifiSettingsMenu(); break;
      case 7: SetAutoSwitch(); break;
      default: break;
    }
  }
}

int TMSCenterMenu() {
  static const char *const kItems[] = {"پیش شماره تلفن"};
  for (;;) {
    int r = MenuChoose(g_tmsChoice, "مرکز تی ام اس", kItems, 1);
    if (r == -1) return 22;
    if (r == 1) SetTMSBORLUDialPrefix();
  }
}

int TMSCenterMenu2() {
  static const char *const kItems[] = {"شماره پایانه", "آی پی آدرس", "تلفن", "شبکه ارتباطی"};
  for (;;) {
    switch (MenuChoose(g_tms2Choice, "مرکز تی ام اس", kItems, 4)) {
      case -1: return 22;
      case 1: SetTerminalIdTMS(); break;
      case 2: SetTMSHostIP(); break;
      case 3: SetTMSDialNumber(); break;
      case 4: SetTMSMedia(); break;
      default: break;
    }
  }
}

// Runs one sale over a medium picked for it alone, then puts the earlier medium back. Pending
// reversals and verifications are sent and the host is disconnected first, while the old medium is
// still the stored one.
void SwitchCommMedia() {
  SendPendingReversal(1);
  SendPendingVerify(1);
  ResetTran();
  DisconnectHostWithMsg(1);
  memset(gszMediaAnbar, 0, sizeof gszMediaAnbar);
  // This must be read before SelectCommMedia, which overwrites the stored medium.
  char kept[kMediaField + 1];
  ReadMedia(kept);
  SelectCommMedia(0);
  char media[kMediaField + 1];
  ReadMedia(media);
  PutMediaField("TRANSACTION.MEDIA", media);
  const char *label = strcmp(media, "IP") == 0     ? "ارتباط از طریق شبکه"
                      : strcmp(media, "DIAL") == 0 ? "ارتباط از طریق تلفن"
                      : strcmp(media, "GPRS") == 0 ? "ارتباط از طریق سیم کارت"
                      : strcmp(media, "WIFI") == 0 ? "ارتباط از طریق وای فای"
                                                   : "";
  // The label has to be in place before AnbarSaleTrans runs and is cleared after it. A medium
  // outside the four gives an empty label.
  snprintf(gszMediaAnbar, sizeof gszMediaAnbar, "%s", label);
  AnbarSaleTrans(1);
  g_TranObj.bAnbar = 0;
  memset(gszMediaAnbar, 0, sizeof gszMediaAnbar);
  // SelectCommMedia wrote both keys, so both are set to the kept medium.
  PutMediaField("TRANSACTION.MEDIA", kept);
  PutMediaField("TMS.SETTING.MEDIA", kept);
}
