// WiFi: the module powered at start, a network chosen from a scan, its password
// and the connection; the settings can be forgotten.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "ImageDialogs.h"
#include "LineScreens.h"
#include "LinkSetup.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "ScreenLib.h"
#include "TextEntry.h"
#include "WifiSettings.h"
#include "ZAVUIDisplay.h"
#include "wifi.h"

// Holds a copy of the shown list, because the scan buffers are gone once WifiSelectNetwork returns
// its position.
WifiScanRecord g_ssid[WIFI_SCAN_ROOM];

namespace {

int g_networkChoice = 1;
int g_securityChoice = 1;

// Copies text into a zero-filled field of size bytes, at most size - 1 characters.
void PutText(unsigned char *field, size_t size, const char *text) {
  // The terminating zero is not copied but is the byte left over from the zero fill. In a 16-byte
  // field a text of 20 characters is cut to 15.
  size_t n = strnlen(text, size - 1);
  memcpy(field, text, n);
}

void NothingFound(int count) {
  lcdClrLine(2, 7);
  DispLcdText(0, 3, LCD_MODE_BIG | LCD_MODE_CENTER, "امکان جستجو وجود ندارد");
  DispLcdText(0, 5, LCD_MODE_BIG | LCD_MODE_CENTER, "لطفا مجددا سعی نمایید");
  // Shows how many networks the scan reported, nameless ones included: three networks without
  // names end here with a 3.
  lcdDisplay(96, 7, 0, "%d", count);
  lcdFlip();
  UIWaitKeyMs(3000);
}

}  // namespace

int WifiScan(WifiScanRecord *records, int *count) {
  if (!records || !count || *count < 1) return -1;
  // The library overwrites *count with its result, so the room has to be kept for the check after
  // the call.
  const int room = *count;
  std::vector<unsigned char> area((size_t)room * WIFI_SCAN_ENTRY_SIZE);
  int r = wifi_scan_ssid(area.data(), count);
  if (r != 0) return r;
  // The library tells how many it found; no more than the room were written.
  if (*count > room) *count = room;
  if (*count < 0) *count = 0;
  for (int i = 0; i < *count; i++) {
    const unsigned char *e = area.data() + (size_t)i * WIFI_SCAN_ENTRY_SIZE;
    WifiScanRecord &rec = records[i];
    // Zeroing the record and copying one byte less than the field keep the name terminated, even
    // when the entry fills all 100 bytes.
    memset(&rec, 0, sizeof rec);
    memcpy(rec.name, e + WIFI_SCAN_NAME_OFFSET, sizeof rec.name - 1);
    // Copied bytewise, since the offset in the raw area need not be aligned for a 32-bit read.
    memcpy(&rec.word, e + WIFI_SCAN_WORD_OFFSET, 4);
  }
  return 0;
}

int WifiSelectNetwork() {
  for (;;) {
    lcdCls();
    lcdClrLine(2, 7);
    UIDispPicture(0, 0, 320, 216, "../images/wificonnection.png");
    lcdFlip();
    // Every scan has room for the whole list, a repeated one too.
    WifiScanRecord found[WIFI_SCAN_ROOM];
    // Set again in each pass, because WifiScan replaces it with the number found.
    int count = WIFI_SCAN_ROOM;
    // A failed scan is treated as one that found nothing.
    if (WifiScan(found, &count) != 0) count = 0;
    sleep(1);
    // Only named networks are shown; the list keeps them in the order shown, so
    // that a position in it is the network the merchant saw.
    WifiScanRecord shown[WIFI_SCAN_ROOM];
    const char *items[WIFI_LIST_ROOM];
    int n = 0;
    for (int i = 0; i < count && n < WIFI_LIST_ROOM; i++)
      if (found[i].name[0]) shown[n++] = found[i];
    for (int i = 0; i < n; i++) items[i] = shown[i].name;
    if (n <= 0) {
      NothingFound(count);
      return WIFI_NO_CHOICE;
    }
    UIDispCls();
    int r = ListMenuSmall("انتخاب شبکه وای فای", 0, items, (unsigned)n, g_networkChoice, 1, 2);
    if (r >= 1 && r <= n) {
      g_networkChoice = r;
      // The global list changes only on a choice. Leaving the menu keeps the earlier networks,
      // while a new choice clears the entries beyond the n copied.
      memset(g_ssid, 0, sizeof g_ssid);
      memcpy(g_ssid, shown, sizeof(WifiScanRecord) * (size_t)n);
      return r - 1;
    }
    // Reached when the list was left without a choice. Yes scans again; any other answer resets
    // the highlight to the first item and gives up.
    if (DispYesNo("تنظیم وای فای", "مایل به جستجوی دوباره هستید؟", NULL, NULL, NULL, 1) != 1) {
      g_networkChoice = 1;
      return WIFI_NO_CHOICE;
    }
  }
}

// Lays the request out at the fixed offsets wifi_connect_ssid is given. Bytes not written stay
// zero, which PutText relies on for its terminators.
void WifiBuildBlock(const WifiConnectRequest &req, unsigned char block[WIFI_CONNECT_BLOCK_SIZE]) {
  memset(block, 0, WIFI_CONNECT_BLOCK_SIZE);
  block[WIFI_BLOCK_FLAG_OFFSET] = 1;
  memcpy(block + WIFI_BLOCK_MODE_OFFSET, &req.security, 4);
  memcpy(block + WIFI_BLOCK_WORD_OFFSET, &req.word, 4);
  // One byte longer than the request's fields, so that a name or password filling all 100 bytes
  // still ends in a zero before PutText measures it.
  char name[sizeof req.name + 1] = "", password[sizeof req.password + 1] = "";
  memcpy(name, req.name, sizeof req.name);
  memcpy(password, req.password, sizeof req.password);
  PutText(block + WIFI_BLOCK_NAME_OFFSET, WIFI_BLOCK_NAME_SIZE, name);
  PutText(block + WIFI_BLOCK_PASSWORD_OFFSET, WIFI_BLOCK_PASSWORD_SIZE, password);
  // Wipes the local copy of the password; unlike a plain memset, explicit_bzero is not optimised
  // away for a buffer about to die.
  explicit_bzero(password, sizeof password);
  for (int i = 0; i < 5; i++) {
    char t[WIFI_BLOCK_TEXT_SIZE + 1] = "";
    memcpy(t, req.texts[i], WIFI_BLOCK_TEXT_SIZE);
    // A text using all 16 bytes loses its last character, since PutText keeps room for the zero.
    PutText(block + WIFI_BLOCK_TEXTS_OFFSET + i * WIFI_BLOCK_TEXT_SIZE, WIFI_BLOCK_TEXT_SIZE, t);
  }
}

int WifiConnect(const WifiConnectRequest *req) {
  if (!req) return -1;
  UIDispSetFont(UIDispGetFont(FONT_FARSI, 22));
  unsigned char block[WIFI_CONNECT_BLOCK_SIZE];
  WifiBuildBlock(*req, block);
  int r = wifi_connect_ssid(block);
  // The block holds the password too, so it is wiped before the message box can keep the function
  // waiting.
  explicit_bzero(block, sizeof block);
  if (r != 0) DispMsgBox(MSGBOX_WARNING, "اتصال شبکه", "لطفا دوباره تلاش کنید", NULL, 1000);
  return r;
}

// Returns -1 when a step is left, and 0 both without WiFi hardware and after a connection attempt,
// whatever its result.
int WifiSettingsMenu() {
  if (!HaveHardware("wifi")) {
    DispMsgBox(MSGBOX_ERROR, NULL, "پشتیبانی نمی شود", NULL, 1000);
    return 0;
  }
  // Forgetting the settings does not end the dialog: the network choice follows either answer.
  if (DispYesNo("تنظیم وای فای", "مایل به فراموشی تنظیمات هستید؟", NULL, NULL, NULL, 1) == 1) wifi_disconnect();
  UIDispCls();
  int chosen = WifiSelectNetwork();
  // The position indexes g_ssid below, so WIFI_NO_CHOICE and anything outside the array stop here.
  if (chosen < 0 || chosen >= WIFI_SCAN_ROOM) return -1;
  WifiConnectRequest req;
  memset(&req, 0, sizeof req);
  req.flag = 1;
  req.word = g_ssid[chosen].word;
  memcpy(req.name, g_ssid[chosen].name, sizeof req.name);
  static const char *const kItems[] = {"بدون رمز", "شبکه همراه با رمز"};
  int r = MenuChoose(g_securityChoice, "تنظیم وای فای", kItems, 2);
  if (r != 1 && r != 2) return -1;
  // Item 1 gives 0 (open) and item 2 gives 2, the values the security field uses.
  req.security = r == 1 ? 0 : 2;
  if (r == 2) {
    UIDispCls();
    char password[sizeof req.password + 1] = "";
    if (GetLatinText(password, (int)sizeof req.password, 2, "WIFI Password") == 0) {
      explicit_bzero(password, sizeof password);
      return -1;
    }
    // Takes exactly the field's 100 bytes; the extra terminator byte stays behind, and
    // WifiBuildBlock supplies its own.
    memcpy(req.password, password, sizeof req.password);
    explicit_bzero(password, sizeof password);
  }
  UIDispCls();
  UIDispPicture(0, 0, 320, 240, "../images/wifi.png");
  UIDispFlip();
  WifiConnect(&req);
  explicit_bzero(&req, sizeof req);
  return 0;
}

int WifiSettingsScreen(void) {
  // Tested before the screen is cleared, so a terminal without the capability keeps what it was
  // showing.
  if (!(gstPosCapability.words[3] & 0x20)) return -2;
  lcdCls();
  DispLcdText(0, 0, LCD_MODE_CENTER | LCD_MODE_INVBAR, "تنظیم وای فای");
  lcdFlip();
  return EditServerIPPort();
}
