// The maker's software download over the link the application opened, and
// its older form over the download service's own link; each install restarts.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "HostEntries.h"
#include "IdleLoop.h"
#include "LineScreens.h"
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

// The download with the terminal kept awake and the link layer told of it.
int Fetch(TmsDownloadParam &block) {
  PosCom.nDownload = 22;
  memset(stTemp, 0, sizeof stTemp);
  stTemp[0] = 22;
  const int backlight = sys_backlight_get_time();
  sys_backlight_set_time(-1);
  StartSuspendTimer(30, 0);
  const int r = tmsDownload(&block);
  StopSuspendTimer();
  sys_backlight_set_time(backlight);
  PosCom.nDownload = 0;
  g_lastDownload = r;
  return r;
}

// The kept package installed, under the update screen; the power key is off meanwhile.
int Install(int &count) {
  sysSetPowerKey(0);
  DispCenterLine(1, "SYSTEM UPDATE");
  lcdDisplay(0, 2, LCD_MODE_BIG | LCD_MODE_CENTER, "UPDATING");
  lcdDisplay(0, 4, LCD_MODE_BIG | LCD_MODE_CENTER, "NOT POWER OFF");
  lcdFlip();
  int other = 0;
  count = 0;
  const int r = tmsUpdate(1, &count, &other);
  // Installed: the mark goes before the restart, or the next start would fetch it again.
  if (r == 0 && count > 0) {
    PutCfgData("TERMINAL.NEEDUPDATE", "0", 1);
    printf("TMS: %d task(s) installed\n", count);
  } else {
    printf("TMS: update gave %d with %d task(s)\n", r, count);
  }
  sysSetPowerKey(1500);
  return r;
}

void Tasks(int count) {
  lcdDisplay(0, 2, LCD_MODE_BIG | LCD_MODE_CENTER, "UPDATE (%d) TASK", count);
  lcdDisplay(0, 4, LCD_MODE_BIG | LCD_MODE_CENTER, "PLS REBOOT");
  lcdFlip();
  WaitForKey(1);
  Restart();
}

void NoTask() {
  lcdDisplay(0, 3, LCD_MODE_BIG | LCD_MODE_CENTER, "NO TASK");
  lcdFlip();
  WaitForKey(5);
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
  const int r = block.callerText[0] ? Fetch(block) : TMS_ERR_PARAM;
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
  int count = 0;
  const int r = Install(count);
  Restart();
  lcdClrLine(2, 7);
  if (r == 0 && count > 0) {
    Tasks(count);
  } else if (r == TMS_NO_TASK || (r >= 0 && count == 0)) {
    NoTask();
  } else if (r < 0) {
    lcdDisplay(0, 2, LCD_MODE_BIG | LCD_MODE_CENTER, "UPDATE FAIL");
    lcdDisplay(0, 4, LCD_MODE_BIG | LCD_MODE_CENTER, "PLS RETRY");
    lcdDisplay(0, 6, LCD_MODE_BIG | LCD_MODE_CENTER, "ERR CODE:%d", r);
    lcdFlip();
    WaitForKey(5);
  }
}

void SystemUpdateOld(void) {
  int count = 0;
  const int r = Install(count);
  lcdClrLine(2, 7);
  if (r == 0 && count > 0) {
    Tasks(count);
  } else if (r == TMS_NO_TASK || count == 0) {
    NoTask();
  } else if (r < 0) {
    printf("------------------------------debug1---------------\n");
    fflush(stdout);
    WaitForKey(5);
  }
}

void RebootTerminal(void) {
  printf("RebootTerminal \n");
  fflush(stdout);
  lcdCls();
  DispLcdText(0, 0, LCD_MODE_BIG | LCD_MODE_INVBAR | LCD_MODE_CENTER, "اتصال به تی ام اس");
  DispLcdText(0, 0, LCD_MODE_BIG | LCD_MODE_INVBAR | LCD_MODE_CENTER, "REMOTE DOWNLOAD");
  lcdFlip();
  TmsDownloadParam block;
  memset(&block, 0, sizeof block);
  // No socket: the download service opens its own link to the maker.
  block.reserved4 = 1;
  block.one = 1;
  char media[16] = "";
  GetCfgData("TMS.SETTING.MEDIA", media, sizeof media);
  block.linkType = !strcmp(media, "DIAL")                           ? TMS_LINK_DIAL
                   : !strcmp(media, "GPRS")                         ? TMS_LINK_GPRS
                   : !strcmp(media, "IP") || !strcmp(media, "WIFI") ? TMS_LINK_SOCKET
                                                                    : 0;
  // A TID that does not fit the block reads as none, never cut.
  if (!block.linkType || GetCfgData("TMS.SETTING.TID", block.callerText, sizeof block.callerText) <= 0) {
    printf("RebootTerminal: no download over medium \"%s\"\n", media);
    fflush(stdout);
    ErrBeep();
    WaitForKey(3);
    return;
  }
  const int r = Fetch(block);
  lcdClrLine(2, 7);
  if (r < 0) {
    printf("DOWNLOAD FAILED: [%d] \n", r);
    fflush(stdout);
    lcdFlip();
    WaitForKey(5);
    return;
  }
  lcdDisplay(0, 3, LCD_MODE_BIG | LCD_MODE_CENTER, "REMOTE SUCC");
  lcdFlip();
  WaitForKey(1);
  SystemUpdateOld();
}
