// The maker's software download: the update mark the parameter message sets,
// the download over the maker's link and the install with its restart.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "HostEntries.h"
#include "IdleLoop.h"
#include "LineScreens.h"
#include "MenuEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "PosCom.h"
#include "ScreenLib.h"
#include "Startup.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "lcd.h"
#include "pos_system.h"
#include "system.h"
#include "tms.h"

namespace {

int g_lastDownload;

void Restart() {
  fflush(stdout);
  sysReset();
}

void ShowLine(int line, const char *text) {
  lcdClrLine(2, 7);
  lcdDisplay(2, line, LCD_MODE_BIG | LCD_MODE_CENTER, "%s", text);
  lcdFlip();
}

}  // namespace

int LastDownloadResult(void) { return g_lastDownload; }

void ForgetLastDownload(void) { g_lastDownload = TMS_ERR_LINK; }

int RemoteDownLoad(int socket, const char *text) {
  lcdSetFontExt(UIDispGetFont("/usr/share/fonts/arial.ttf", 20), 1024);
  lcdCls();
  TmsDownloadParam block;
  memset(&block, 0, sizeof block);
  block.one = 1;
  char media[16] = "";
  GetCfgData("TMS.SETTING.MEDIA", media, sizeof media);
  block.linkType = strcasecmp(media, "DIAL") == 0 ? TMS_LINK_DIAL : TMS_LINK_SOCKET;
  block.socket = socket;
  // A text that does not fit the block is not sent cut.
  if (text && strlen(text) < sizeof block.callerText) memcpy(block.callerText, text, strlen(text) + 1);
  tmsSetDispLang(0);
  PosCom.nDownload = 22;
  memset(stTemp, 0, sizeof stTemp);
  stTemp[0] = 22;
  const int backlight = sys_backlight_get_time();
  sys_backlight_set_time(-1);
  StartSuspendTimer(30, 0);
  const int r = block.callerText[0] ? tmsDownload(&block) : TMS_ERR_PARAM;
  StopSuspendTimer();
  sys_backlight_set_time(backlight);
  PosCom.nDownload = 0;
  g_lastDownload = r;
  if (r < 0) {
    lcdClrLine(2, 7);
    printf("DOWNLOAD FAILED: [%d] \n", r);
    fflush(stdout);
    lcdFlip();
    WaitForKey(5);
    return r & 0xFF;
  }
  ShowLine(7, "DOWNLOAD SUCCESS");
  WaitForKey(5);
  ShowLine(7, "UPDATE TASK...");
  WaitForKey(1);
  DoSystemUpdate();
  return r & 0xFF;
}

void DoSystemUpdate(void) {
  sysSetPowerKey(0);
  DispCenterLine(1, "SYSTEM UPDATE");
  lcdDisplay(0, 2, LCD_MODE_BIG | LCD_MODE_CENTER, "UPDATING");
  lcdDisplay(0, 4, LCD_MODE_BIG | LCD_MODE_CENTER, "NOT POWER OFF");
  lcdFlip();
  int count = 0, other = 0;
  const int r = tmsUpdate(1, &count, &other);
  // Installed: the mark goes before the restart, or the next start would fetch it again.
  if (r == 0 && count > 0) {
    PutCfgData("TERMINAL.NEEDUPDATE", "0", 1);
    printf("TMS: %d task(s) installed\n", count);
  } else {
    printf("TMS: update gave %d with %d task(s)\n", r, count);
  }
  sysSetPowerKey(1500);
  Restart();
  lcdClrLine(2, 7);
  if (r == 0 && count > 0) {
    lcdDisplay(0, 2, LCD_MODE_BIG | LCD_MODE_CENTER, "UPDATE (%d) TASK", count);
    lcdDisplay(0, 4, LCD_MODE_BIG | LCD_MODE_CENTER, "PLS REBOOT");
    lcdFlip();
    WaitForKey(1);
    Restart();
  } else if (r == TMS_NO_TASK || (r >= 0 && count == 0)) {
    lcdDisplay(0, 3, LCD_MODE_BIG | LCD_MODE_CENTER, "NO TASK");
    lcdFlip();
    WaitForKey(5);
  } else if (r < 0) {
    lcdDisplay(0, 2, LCD_MODE_BIG | LCD_MODE_CENTER, "UPDATE FAIL");
    lcdDisplay(0, 4, LCD_MODE_BIG | LCD_MODE_CENTER, "PLS RETRY");
    lcdDisplay(0, 6, LCD_MODE_BIG | LCD_MODE_CENTER, "ERR CODE:%d", r);
    lcdFlip();
    WaitForKey(5);
  }
}

