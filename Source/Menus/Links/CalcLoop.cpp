// The external calculator's mode: one run draws the calculator screen, does
// the idle maintenance, serves keys and swiped cards, and ends after one
// amount message, one key or a port condition. An amount message runs a
// cash-register purchase of its amount; the calculator gets no answer.
#include <stdio.h>
#include <string.h>

#include "AmountDevice.h"
#include "CfgAccess.h"
#include "CfgBackup.h"
#include "FeedbackThreads.h"
#include "HostEntries.h"
#include "IdleDispatch.h"
#include "IdleLoop.h"
#include "MenuEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "Passwords.h"
#include "PcPos.h"
#include "ReportScreens.h"
#include "Startup.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "lcd.h"
#include "magcard.h"
#include "system.h"
#include "uart.h"

namespace {

const int kPort = 0;
const int kMessageMax = 200;
const char *const kTitle = "ارتباط با ماشین حساب";

int OnKey(int key) {
  switch (key) {
    case KEY_BACKSPACE: QrKeySale(); return -7;
    case KEY_ENTER:
    case KEY_TOUCH:
      DeviceModeMainMenu();
      DispCalcIdle();
      return -7;
    case KEY_CANCEL:
      ShowDeviceInfoFull();
      DispCalcIdle();
      return -7;
    case '0': return IdleKeyZero();
    case '1':
      if (PromptForUserPassword("گزارشات") == 0) ReportMenu();
      DispCalcIdle();
      return -7;
    case '2':
      ShowServerInfo();
      DispCalcIdle();
      return 22;
    case '3':
      InitialSettingsMenu();
      ResetTran();
      DispCalcIdle();
      return -7;
    case '4':
      if (PromptForConfigPassword("دریافت پیکربندی") == 0) {
        DoBORLUTMS(1, 0);
        DisconnectHostWithMsg(1);
      }
      if (GetCfgInt("TRANSACTION.PCPOS") == 1) {
        WaitPendingTrans();
        ResetTran();
        DisconnectHostWithMsg(1);
        // One cycle of the cash-register mode, then back to the loop that called us.
        PCPOSCycle();
        return 0;
      }
      DispCalcIdle();
      return -7;
    case KEY_UP:
      if (GetLimitShowTranWithPass() == 0 || PromptForUserPassword("نمایش تراکنش ها") == 0) ShowCashDeskToday();
      return 22;
    case KEY_DOWN:
      if (GetLimitShowTranWithPass() == 0 || PromptForUserPassword("نمایش تراکنش ها") == 0) ShowLastTran();
      return 22;
    case KEY_ALPHA: FactoryKeyPress(); return 22;
    case KEY_FUNC:
      CommMediaEntry();
      DispCalcIdle();
      return -7;
    default: return -7;
  }
}

// A swiped card starts an ordinary sale while the calculator waits.
void SwipePoll() {
  int r = PollMagCardIdle();
  if (r == 0 || r == 1 || r == 12) {
    magReset();
    TouchClose();
  }
  if (g_TranObj.CardEntryMethod != 1) return;
  if (SaleEntry(0) == 0) {
    printf("h9  ");
    DoTransaction();
    WaitPendingTrans();
    ResetTran();
  }
  DisconnectHostWithMsg(1);
  sysDelayMs(1000);
  DispCalcIdle();
}

}  // namespace

int ExternalDeviceLoop(void) {
  TranObj &t = g_TranObj;
  t.CardEntryMethod = 0;
  DispCalcIdle();
  const bool swipes = GetCfgInt("TRANSACTION.PCPOSSWIPE") != 0;
  bool trayDone = false;
  // The backlight stays on while the mode waits (once: each call is a device request).
  lcdLight(2);
  for (;;) {
    ClearTranObjs();
    DeviceModeMaintenance(&trayDone, DispCalcIdle);
    if (swipes) SwipePoll();
    if (kbhit()) {
      sysDelayMs(1000);
      return OnKey(kbGetKey());
    }
    int r = DeviceModePortPoll(kPort);
    if (r == 1) break;
    if (r != 0) return r;
  }

  unsigned char msg[kMessageMax];
  memset(msg, 0, sizeof msg);
  size_t n = 0;
  while (n < sizeof msg) {
    unsigned char b;
    if (portRecv(kPort, &b, 20) != 0) break;
    msg[n++] = b;
  }
  CalcScrambler s;
  CalcScramblerFromSettings(&s);
  char amount[13];
  const int m = CalcMessageAmount(msg, n, s, amount);
  if (m == CALC_MESSAGE_EMPTY) {
    printf("len is 0 ");
    UIDispCls();
    StartThreadBeepPinpad();
    DispMsgBox(MSGBOX_ERROR, kTitle, "ارتباط با ماشین حساب قطع می باشد", NULL, 1000);
    return -1;
  }
  StartThreadBeepPinpad();
  // Shorter than its block, or no amount in it: refused without a transaction.
  if (m != CALC_MESSAGE_OK) return 1048577;

  lcdLight(2);
  memcpy(t.RespCode, "-1", 2);
  StartPreDialSilent();
  UIDispCls();
  PcPosSetPurchase(amount);
  SalePCPOS(1);
  sysDelayMs(1000);
  portClose(kPort);
  SalePCPOS(0);
  DeviceModeRequestDone(1);
  return 0;
}
