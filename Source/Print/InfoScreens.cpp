// What the terminal is and how it is connected: device information (short and
// full, with the serial number as a bar code on request) and the server
// information behind the configuration password.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "Conv.h"
#include "DeviceStatus.h"
#include "Journal.h"
#include "Passwords.h"
#include "PrintImages.h"
#include "ReportScreens.h"
#include "ScreenRows.h"
#include "Startup.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

const int kWaitMs = 30000;
// The full screen's row step: six rows under the title bar leave the software
// line a margin above the window's bottom edge.
const int kFullStep = 3;

// The common frame; the header font's height, the row step of the screen.
int Frame(const char *title) {
  // Callers keep this height as their row measure even after changing to a smaller font, so the
  // rows stay evenly spaced.
  const int h = ScreenFont(22);
  UIDispCls();
  UIDispPicture(0, 0, 320, 35, IMG_HEADER);
  UIDispPicture(0, 34, 320, 182, "../images/bg.png");
  UIDispText(10, 2, 300, 35, 1, ConvTextForDisp(title), SCREEN_WHITE, 0);
  return h;
}

// Reads the serial number, cut to size - 1 characters; the zeroed last byte ends the text.
void Serial(char *sn, int size) {
  memset(sn, 0, (size_t)size);
  sys_get_sn(sn, LEN_SERIALNO < size - 1 ? LEN_SERIALNO : size - 1);
}

// Leaves the Latin font selected, so both screens draw this line last.
void SoftwareLine(int x, int y, int h, const char *sn) {
  char line[64];
  snprintf(line, sizeof line, "SN/V %s-%s%s", sn, "A", "002");
  UIDispSetFont(UIDispGetFont(FONT_LATIN, 20));
  UIDispText(x, y, 145, h, 0, line, SCREEN_WHITE, 0);
}

// The colon is written even when both settings are empty, so the result is never an empty text.
void Address(const char *ipKey, const char *portKey, char *out, size_t size) {
  char ip[20] = {0}, port[20] = {0};
  CfgText(ipKey, ip, sizeof ip);
  CfgText(portKey, port, sizeof port);
  snprintf(out, size, "%s:%s", ip, port);
}

// Gives the text for one interface in two steps: whether the hardware is there, then the state of
// its link.
void NetworkState(const char *hardware, const char *iface, char *out, size_t size) {
  int present = 0;
  // A query that fails counts as hardware that is not there.
  if (sys_get_hardware_config(hardware, nullptr, &present) != 0 || !present) {
    snprintf(out, size, "%s", "ندارد");
    return;
  }
  char state[LINK_STATE_SIZE] = {0};
  GetLinkState(iface, state);
  // The first character serves as a state code. An empty state reads as down, and anything other
  // than the two codes is shown as it stands.
  if (state[0] == LINK_UP_NO_ADDRESS) snprintf(out, size, "%s", "غیر قابل استفاده");
  else if (state[0] == LINK_DOWN || !state[0]) snprintf(out, size, "%s", "غیر فعال");
  else snprintf(out, size, "%s", state);
}

void SerialBarcode(const char *sn) {
  {
    UIScreenGuard guard;
    const int h = Frame("سریال دستگاه");
    char symbol[64] = {0};
    // Code 128 set C packs digits in pairs. The result is a string for the bar code font, not
    // readable text.
    MakeCode128C(sn, symbol);
    UIDispSetFont(UIDispGetFont("../fonts/code128.ttf", 100));
    UIDispText(0, 100, 145, h, 0, symbol, SCREEN_BLACK, 0);
    UIDispFlip();
  }
  // Waits outside the block, after the screen guard has been released.
  UIWaitKeyMs(kWaitMs);
}

}  // namespace

void ShowDeviceInfo(void) {
  {
    UIScreenGuard guard;
    const int h = Frame("اطلاعات دستگاه");
    char sn[24];
    Serial(sn, sizeof sn);
    // Zeros are added on the left of this copy only; the software line below shows the serial
    // number as it was read.
    char padded[24];
    snprintf(padded, sizeof padded, "%s", sn);
    LeftPadString(padded, LEN_SERIALNO < 20 ? LEN_SERIALNO : 20, '0');
    ScreenFont(19);
    int y = h + 21;
    ScreenRow(y, h, "سریال:", padded, SCREEN_WHITE);
    y += h + 5;
    ScreenLabel(y, h, "شماره نسخه:", SCREEN_WHITE);
    y += h + 5;
    SoftwareLine(15, y, h, sn);
    UIDispFlip();
  }
  UIWaitKeyMs(kWaitMs);
}

void ShowDeviceInfoFull(void) {
  // Read outside the guarded block, because the bar code at the end needs it too.
  char sn[24];
  Serial(sn, sizeof sn);
  {
    UIScreenGuard guard;
    const int h = Frame("اطلاعات دستگاه");
    char name[500] = {0}, tid[10] = {0}, yekta[15] = {0}, mid[20] = {0}, text[160];
    CfgText("TERMINAL.NAME", name, sizeof name);
    CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
    CfgText("ACQS._1.HOST.YEKTAID", yekta, sizeof yekta);
    CfgText("ACQS._1.HOST.MID", mid, sizeof mid);
    ScreenFont(19);
    int y = h + 21;
    if (GetShiftStatus() != 0) {
      // With shifts on, the shift number takes the place of the shop label, for example "شیفت/3",
      // and the shop name stays as the value.
      snprintf(text, sizeof text, "%s/%d", "شیفت", GetShiftNo());
      ScreenRow(y, h, text, name, SCREEN_WHITE);
    } else {
      ScreenRow(y, h, "نام فروشگاه:", name, SCREEN_WHITE);
    }
    y += h + kFullStep;
    // Without this second id the terminal id stands alone; with it, both are joined by a dash in a
    // smaller font.
    if (!yekta[0]) {
      ScreenRow(y, h, "ترمینال:", tid, SCREEN_WHITE);
    } else {
      ScreenFont(16);
      snprintf(text, sizeof text, "%s-%s", tid, yekta);
      ScreenRow(y, h, "ترمینال/کارتخوان:", text, SCREEN_WHITE);
    }
    // Sets the size for the remaining rows whichever branch ran, as the font is 19 or 16 at this
    // point.
    ScreenFont(22);
    y += h + kFullStep;
    ScreenRow(y, h, "پذیرنده:", mid, SCREEN_WHITE);
    y += h + kFullStep;
    // A negative count, the journal's failure result, is shown as 0.
    snprintf(text, sizeof text, "%d", Journal_Count(JOURNAL_TRAN) < 0 ? 0 : Journal_Count(JOURNAL_TRAN));
    ScreenRow(y, h, "تعداد تراکنش های کل:", text, SCREEN_WHITE);
    y += h + kFullStep;
    ScreenLabel(y, h, "شماره نسخه:", SCREEN_WHITE);
    y += h + kFullStep;
    SoftwareLine(35, y, h, sn);
    UIDispFlip();
  }
  // Key 1 opens the bar code. This screen's guard has ended by then, so SerialBarcode can take its
  // own.
  if (UIWaitKeyMs(kWaitMs) == '1') SerialBarcode(sn);
}

void ShowServerInfo(void) {
  // Asked before anything is read or drawn, so a refused password shows none of the addresses.
  if (PromptForConfigPassword("نمایش اطلاعات شبکه") != 0) return;
  {
    UIScreenGuard guard;
    const int h = Frame("اطلاعات سرور");
    ScreenFont(19);
    char second[20] = {0}, rows[6][64];
    // The second host's IP is read on its own for the test in the loop: rows[1] always holds at
    // least the colon and cannot tell whether a host is set.
    CfgText("ACQS._1.HOST.ETH._2.IP", second, sizeof second);
    Address("ACQS._1.HOST.ETH._1.IP", "ACQS._1.HOST.ETH._1.PORT", rows[0], sizeof rows[0]);
    Address("ACQS._1.HOST.ETH._2.IP", "ACQS._1.HOST.ETH._2.PORT", rows[1], sizeof rows[1]);
    Address("TMS_BORLU.HOST.TCP.IP", "TMS_BORLU.HOST.TCP.PORT", rows[2], sizeof rows[2]);
    // Only a capital Y counts as on; another character, or none, shows as off.
    snprintf(rows[3], sizeof rows[3], "%s", GetCfgChar("ACQS._1.HOST.ETH._1.SSL") == 'Y' ? "فعال" : "غیر فعال");
    NetworkState("lan", "eth0", rows[4], sizeof rows[4]);
    NetworkState("wifi", "wlan0", rows[5], sizeof rows[5]);
    static const char *const kLabels[6] = {
        "آدرس هاست:", "آدرس هاست:", "آدرس تی ام اس:", "ارتباط امن:", "شبکه کابلی:", "شبکه بیسیمی:"};
    // Rows follow each other without a gap: with a height of 25 they start at 38, 63, 88 and so
    // on.
    int y = h + 13;
    for (int i = 0; i < 6; ++i) {
      if (i == 1 && !second[0]) continue;  // no second host: the rows below move up
      ScreenRow(y, h, kLabels[i], rows[i], SCREEN_WHITE);
      y += h;
    }
    UIDispFlip();
  }
  UIWaitKeyMs(kWaitMs);
}
