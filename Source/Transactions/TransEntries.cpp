// The transaction dispatcher with its device-ready test and the acquirer log-on.
#include "TransEntries.h"

#include <stdio.h>
#include <string.h>

#include <stdlib.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "CfgBackup.h"
#include "DeviceStatus.h"
#include "HostEntries.h"
#include "IdleLoop.h"
#include "MsgBox.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "Touch.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "magcard.h"
#include "pos_system.h"
#include "system.h"
#include "varn.h"

// Gates and routes the transaction held in g_TranObj. DoTransaction runs the ready test, then
// CheckTranAllowed, and only then picks a flow by TransType; a refusal at either gate returns 22
// at once and leaves the record as it was. AcqLogonTrans is one of those flows and sets the type
// and acquirer before SetCommReqField and the exchange run.
int bIsDeviceIsReady(void) {
  if (m_bIsBadFile == 1) {
    UIDispCls();
    DispMsgBoxTimed(MSGBOX_ERROR, NULL, "حافظه دستگاه مشکل دارد", NULL, 20000);
    return 22;
  }
  char text[3] = "";
  GetCfgData("TERMINAL.NEEDTMS", text, sizeof text);
  // "1" passes; "0", text without leading digits or a value left empty gives 0 and ends in the
  // message.
  if (atoi(text) != 0) return 1;
  DispMsgBox(MSGBOX_ERROR, NULL, "دستگاه پیکربندی نشده است", NULL, 1000);
  return 22;
}

int AcqLogonTrans(void) {
  int acq = SelectAcquirer();
  if (acq < 1) return 22;
  g_TranObj.TransType = TRANS_LOGON;
  g_TranObj.AcqNo = acq;
  SetCommReqField();
  // Only the low byte of the exchange's result is kept, and the 0 below doesn't tell whether the
  // log-on succeeded.
  m_ucRetComm = (unsigned char)OnlineCommProc(0, 1);
  return 0;
}

int DoTransaction(void) {
  if (bIsDeviceIsReady() != 1) return 22;
  g_TranObj.bFixedAmountItem = IsUp50() ? 1 : 0;
  if (CheckTranAllowed() != 0) return 22;
  int r;
  switch (g_TranObj.TransType) {
    case TRANS_SALE: r = g_TranObj.CardEntryMethod == 2 ? Sale_EMV(1) : SaleTrans(0); break;
    case TRANS_SALE_WITH_ID:
    case TRANS_GOODS_SALE:
    case TRANS_SALE_SPECIAL_BIN: r = SaleTrans(0); break;
    case TRANS_BALANCE:
    case TRANS_GOODS_BALANCE: r = BalanceTrans(); break;
    case TRANS_BILL_PAY: r = BillPayTrans("", "", 0); break;
    case TRANS_TOPUP: r = VoucherTrans(); break;
    case TRANS_LOGON: r = AcqLogonTrans(); break;
    case TRANS_FUEL_SALE:
    case TRANS_GAS_SALE:
    case 30:
    case TRANS_FUEL_INQUIRY: r = FuelTrans(); break;
    case TRANS_CHARITY: r = NikookariTrans(); break;
    case TRANS_FUEL_CARD_SALE: r = FuelCardSaleTrans(); break;
    case 999: r = 22; break;
    default: r = 3; break;
  }
  // Reached for types without a flow and for 999 too; r already holds the result, so the reset
  // can't disturb it.
  ResetTran();
  CheckJournalRecordCount();
  return r;
}
