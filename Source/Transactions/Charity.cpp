// The charity payment: a purchase sent with the chosen charity's own terminal
// and merchant identifiers. Not journalled; the engine keeps its advice.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "Charity.h"
#include "FlowSteps.h"
#include "ImageDialogs.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

const char kTitle[] = "منوی نیکوکاری";
int g_lastChoice = 1;

}  // namespace

int CharityList(CharityRow *rows, int capacity) {
  const int wanted = CfgNumber("NIKOOKARI.COUNT", 5);
  int taken = 0;
  // Only the entries the store holds are scanned: a count above them ends at the last one.
  for (int n = 1; taken < wanted && taken < capacity; ++n) {
    char status[3];
    if (GetCfgData(ConfigPath("NIKOOKARI._%d.STATUS", n), status, sizeof status) < 0) break;
    if (TextToInt(status) == 0) continue;
    CharityRow &r = rows[taken++];
    r.no = n;
    CfgText(ConfigPath("NIKOOKARI._%d.NAME", n), r.name, sizeof r.name);
  }
  return taken;
}

int NikookariTrans(void) {
  TranObj &t = g_TranObj;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  if (bIsDeviceIsReady() != 1) return 22;
  // Only a touch on its right half gives: Enter never does.
  if (DispYesNo("نیکوکاری", "آیا مطمئن هستید؟", NULL, "خیر", "بلی", 0) != 1) return 22;

  CharityRow rows[kCharityRows];
  const int count = CharityList(rows, kCharityRows);
  const char *names[kCharityRows];
  static const char kNone[] = "";
  for (int i = 0; i < count; ++i) names[i] = rows[i].name;
  if (count == 0) names[0] = kNone;
  UIDispCls();
  const int choice = ListMenu(kTitle, 0, names, (unsigned)(count > 0 ? count : 1), g_lastChoice, 1, 1);
  if (choice < 1 || choice > count) {
    g_lastChoice = 1;
    return 22;
  }
  g_lastChoice = choice;
  t.nCharityNo = rows[choice - 1].no;

  if (t.CardEntryMethod != 1 && (GetPinpadMode() == 0 || (GetPCPOS() == 1 && GetPCPOSPinpadType() != 0))) {
    const int r = WaitForCardSwipeTrans(1, 30);
    if (r != 0) return r;
  }
  int r = GetAmount_Nikookari(1, 0);
  if (r != 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "مبلغ ورودی اشتباه است", NULL, 1000);
    return r;
  }
  snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&t, TRAN_SLOT_F35));
  snprintf(m_szTempPan, sizeof m_szTempPan, "%s", TranSlot(&t, TRAN_SLOT_F2));
  CfgText("RECEIPT.HEADER.LN1", t.szMerchantName, sizeof t.szMerchantName);
  r = FlowPinStep(1);
  if (r != -1) return r;

  SetCommReqFieldNikookari();
  const int online = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)online;
  if (GetPinpadMode() != 0) g_Hooks.SendPinpadRescode();
  PrintTransaction(online);
  if (!t.bRespMismatch) DisplayResp();
  WaitPrintTransaction();
  return 22;
}
