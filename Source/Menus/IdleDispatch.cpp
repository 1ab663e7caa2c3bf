/*
 * Waits for one event on the idle screen, refreshes the POS link's clock, and runs the screen,
 * menu or sale bound to that event. Sale handlers set TransType in g_TranObj and TransTypeMenu
 * before they call the flow, which works from that shared record. Two values live across passes:
 * the last event other than '4', and the count of alpha presses, which many other events clear.
 * Prompts for a password count as passed when they return 0. The calculator mode calls the QR,
 * zero and alpha handlers directly.
 */
#include "IdleDispatch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "CfgBackup.h"
#include "DeviceStatus.h"
#include "HostEntries.h"
#include "MenuEntries.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "PosCom.h"
#include "PrintEntries.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "pos_system.h"
#include "system.h"
#include "varn.h"

int m_LastKeyPressed;

static int SaleAlgorithm(void) {
  // Room for two digits and the terminator. If nothing is written the text stays empty and atoi
  // gives 0, which OnCardRead treats as an ordinary sale.
  char text[3] = "";
  GetCfgData("SALE_ALGORITHM.NO", text, sizeof text);
  return atoi(text);
}

static int OnCardRead(void) {
  m_CounterOfReset = 0;
  // Fast sale skips both the card range check and the sale algorithm, and hands back the result of
  // SaleTrans unchanged.
  if (GetCfgInt("TERMINAL.FASTSALE") != 0) {
    g_TranObj.TransType = TRANS_SALE;
    TransTypeMenu = 1;
    return SaleTrans(0);
  }
  int r;
  if (CheckVelmorCardBin() == 1) {
    r = VelmorCampaignMenu();
  } else {
    switch (SaleAlgorithm()) {
      case 62:
        g_TranObj.TransType = TRANS_NAAN_AUTH;
        TransTypeMenu = 1;
        r = NaanTrans(1);
        break;
      case 71:
        g_TranObj.TransType = TRANS_ONLINE_INQUIRY;
        TransTypeMenu = 1;
        r = OnlineSaleTrans(1);
        break;
      default: r = SaleEntry(0); break;
    }
  }
  // Only 22 passes through; other results become 0, so the caller goes on to the transaction.
  return r == 22 ? 22 : 0;
}

static int OnKeyZero(void) {
  int alg = SaleAlgorithm();
  if (alg == 58) {
    g_TranObj.nSaleEntryMode = 2;
  } else {
    // The entry mode is set before the early returns, so a mode 2 left from an earlier sale does
    // not survive a refused key.
    g_TranObj.nSaleEntryMode = 0;
    if (alg == 38) return 22;
  }
  char status[2] = "";
  GetCfgData("MENU.CUSTOMER._1.STATUS", status, sizeof status);
  if (status[0] != '1') return 22;
  g_TranObj.TransType = TRANS_SALE;
  TransTypeMenu = 1;
  return SaleTrans(1);
}

static int OnKeyFour(void) {
  printf("ZAVKEY_4 ");
  fflush(stdout);
  m_CounterOfReset = 0;
  if (PromptForConfigPassword("دریافت پیکربندی") == 0) {
    // The second argument is 1 when 7 was the last event before this key: 7 then 4 gives 1, 3 then
    // 4 gives 0.
    DoBORLUTMS(1, m_LastKeyPressed == '7' ? 1 : 0);
    ResetTran();
    DisconnectHostWithMsg(0);
    PCPOSModeLoop();
  }
  return 0;
}

// Scans WiFi and waits for the wired interface to get an address, or for the cancel key.
static void OnKeyFive(void) {
  int lan = 0;
  sys_get_hardware_config("lan", NULL, &lan);
  if (!lan) return;
  DispMsgBox(MSGBOX_WAITING, "درحال دریافت اطلاعات شبکه", "لطفا منتظر بمانید", NULL, 500);
  for (;;) {
    ScanWifiNetworks(10);
    sysDelayMs(1000);
    char state[LINK_STATE_SIZE];
    // Cleared each round, so an old state cannot end the loop.
    memset(state, 0, sizeof state);
    GetLinkState("eth0", state);
    if (state[0] > 0) break;
    // Cancel is looked for once per round, after the scan and the delay, so it may take a while to
    // act.
    if (kbGetKeyMs(1000) == KEY_CANCEL) break;
  }
}

// Transaction lists ask the user password first when so configured.
static int TransListAllowed(void) {
  if (GetLimitShowTranWithPass() == 0) return 1;
  return PromptForUserPassword("نمایش تراکنش ها") == 0;
}

int IdleKeyZero(void) { return OnKeyZero(); }

void FactoryKeyPress(void) {
  // Tested before the increment: from 0, ten presses bring the count to 10 and the eleventh asks
  // for the password.
  if (m_CounterOfReset == 10) {
    m_CounterOfReset = 0;
    if (PromptForFactoryPassword("تنظیمات کارخانه") == 0) RestoreConfigBackup();
  }
  m_CounterOfReset++;
}

void QrKeySale(void) {
  if (CheckVelmorCardBin() != 0) {
    VelmorQRSale();
    ResetTran();
  } else {
    ManageQRTrans();
  }
}

int IdleKeyDispatch(void) {
  int e = WaitIdleEvent();
  RefreshPosComClock();
  // Key 4 is not stored because OnKeyFour needs to see the key pressed before it.
  if (e != '4') m_LastKeyPressed = e;

  switch (e) {
    // The number 0 is the card event; the key zero arrives as the character '0'.
    case 0: return OnCardRead();
    case KEY_BACKSPACE: QrKeySale(); return 22;
    case KEY_ENTER: m_CounterOfReset = 0; return MainMenu(1);
    case KEY_TOUCH: m_CounterOfReset = 0; return MainMenu(0);
    case KEY_CANCEL:
      m_CounterOfReset = 0;
      ShowDeviceInfoFull();
      return 22;
    case '0': return OnKeyZero();
    case '1':
      m_CounterOfReset = 0;
      if (PromptForUserPassword("گزارشات") != 0) return 22;
      return ReportMenu();
    case '2':
      m_CounterOfReset = 0;
      ShowServerInfo();
      return 22;
    case '3':
      m_CounterOfReset = 0;
      printf("ZAVKEY_3 ");
      fflush(stdout);
      return InitialSettingsMenu();
    case '4': return OnKeyFour();
    case '5': OnKeyFive(); return 22;
    case '6':
      m_CounterOfReset = 0;
      BillPayTrans("", "", 1);
      ResetTran();
      return 0;
    // Does nothing by itself, but has been remembered above for a following 4.
    case '7': return 22;
    case '8':
      if (TransListAllowed()) ShowLastSales();
      return 22;
    case '9':
      if (PromptForAdminPassword("تنظیمات تراکنش") == 0) CommSettingsMenu();
      return 22;
    case KEY_UP:
      if (TransListAllowed()) ShowCashDeskToday();
      return 22;
    case KEY_DOWN:
      if (TransListAllowed()) ShowLastTran();
      return 22;
    case KEY_ALPHA: FactoryKeyPress(); return 22;
    case KEY_FUNC: m_CounterOfReset = 0; return CommMediaEntry();
    default: m_CounterOfReset = 0; return 22;
  }
}
