// What the device modes share: their idle screen, main menu, port poll and the
// end of a request.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "DeviceStatus.h"
#include "HostEntries.h"
#include "Jalali.h"
#include "MenuEntries.h"
#include "OnlineEngine.h"
#include "PcPos.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"
#include "uart.h"

const char *Bmp_Display_pc_pos = "../images/usb.png";

namespace {

enum { kBlack = 1, kWhite = 2 };
enum { kAlignLeft = 0, kAlignRight = 2 };

}  // namespace

void DispDeviceModeIdle(const char *picture, bool algorithmName) {
  UIDispSetFont(UIDispGetFont("../fonts/koodakbd.ttf", 20));
  UIDispCls();
  char date[9] = "";
  GetDateTime(date, NULL);
  JalaliDate j = GregorianToJalali(date);
  // The picture goes first: the text strip starting at row 196 lies within its 216 rows and would
  // otherwise be painted over.
  UIDispPicture(0, 0, 320, 216, picture);

  // Later writes win: algorithm 21 replaces the configured name when the caller asks for it, and
  // PIN-pad mode replaces either.
  char left[100] = "";
  GetCfgData("TERMINAL.NAME", left, sizeof left);
  char alg[4] = "";
  GetCfgData("SALE_ALGORITHM.NO", alg, sizeof alg);
  if (algorithmName && atoi(alg) == 21) snprintf(left, sizeof left, "%s", "بیمه zov");
  if (GetCfgInt("TERMINAL.PINPADMODE") != 0) snprintf(left, sizeof left, "%s", "صفحه کلید");

  UIDispSetBgColor(kWhite);
  UIDispSetFgColor(kBlack);
  char dateText[16];
  snprintf(dateText, sizeof dateText, "%d/%02d/%02d", j.year, j.month, j.day);
  UIDispText(0, 196, 320, 18, kAlignRight, dateText, kWhite, 0);
  const char *visual = ConvTextForDisp(left);
  if (visual) UIDispText(0, 196, 320, 18, kAlignLeft, visual, kWhite, 0);
  UIDispFlip();
}

void DeviceModeMainMenu(void) {
  g_TranObj.bFromPcPos = 0;
  MainMenuNoSale();
  WaitPendingTrans();
  ResetTran();
  StartThreadDCNetwork();
}

// Clears the request's flags, then waits for pending transactions before the record is reset;
// force is only handed on to the disconnect.
void DeviceModeRequestDone(int force) {
  g_TranObj.bFromPcPos = 0;
  g_TranObj.bSaleWithID = 0;
  WaitPendingTrans();
  ResetTran();
  DisconnectHostWithMsg(force);
}

// Gives 1 when bytes wait and 0 after a 20 ms pause when none do, so a caller can loop on it
// without a delay of its own. An error keeps its code under an added bit, 3 becoming 0x100003, and
// so cannot be taken for 0 or 1.
int DeviceModePortPoll(int port) {
  int r = portCheckRecvBuf(port);
  if (r == 1) return 1;
  if (r != 0) {
    // A port that does not open or read: the loop around tries again, not at once.
    sysDelayMs(500);
    return r | 0x100000;
  }
  sysDelayMs(20);
  return 0;
}

void DispPCPOSIdle() { DispDeviceModeIdle(Bmp_Display_pc_pos); }
