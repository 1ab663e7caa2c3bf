// The balance inquiry: card, PIN, one exchange, the balance on screen and an
// optional receipt. Not journalled.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "Hooks.h"
#include "ImageDialogs.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "pos_system.h"

namespace {
const char kTitle[] = "موجودی";

int Approved() {
  TranObj &t = g_TranObj;
  beep(2580, 300);
  const char *f4 = TranSlot(&t, TRAN_SLOT_F4);
  // An approved answer with a zero amount shows an error and ends with 0, before the balance step
  // is reached.
  if (strncmp(f4, "000000000000", 12) == 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "خطا در پردازش", NULL, 1000);
    return 0;
  }
  char amount[32], line2[64];
  GroupedAmount(f4, amount, sizeof amount);
  snprintf(line2, sizeof line2, "مبلغ %s ریال", amount);
  return FlowBalanceShownStep(kTitle, kTitle, line2);
}
}  // namespace

// The steps answer -1 to go on; any other value ends the inquiry and is returned to the caller.
int BalanceTrans(void) {
  TranObj &t = g_TranObj;
  t.bFixedAmountItem = 0;
  int r = FlowCardStep();
  if (r != -1) return r;
  r = FlowSpecialRangeStep();
  if (r != -1) return r;
  // Changed only after the card steps, which still see the goods type; bBalanceReq keeps the
  // difference for later.
  if (t.TransType == TRANS_GOODS_BALANCE) {
    t.bBalanceReq = 1;
    t.TransType = TRANS_BALANCE;
  }
  if (!t.bBalanceFromMenu) {
    r = FlowConfirmStep("TRANSACTION.CONFIRMATIONMSG.BALANCE", kTitle);
    if (r != -1) return r;
  }
  r = FlowPinStep(0);
  if (r != -1) return r;

  if (t.bSaleType == 0) {
    SetCommReqField();
  } else {
    // The special request is built after track 2 and the card number have been copied to the
    // temporary buffers.
    snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&t, TRAN_SLOT_F35));
    snprintf(m_szTempPan, sizeof m_szTempPan, "%s", TranSlot(&t, TRAN_SLOT_F2));
    SetCommReqFieldSpecialPay();
  }
  const int online = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)online;
  // Approval needs both a completed exchange and code 00. Everything else is shown and printed
  // below and returns 22.
  if (online == 0 && strncmp(t.RespCode, "00", 2) == 0) return Approved();
  // The PIN pad is sent a result here only when the exchange itself failed.
  if (online != 0 && GetPinpadMode() != 0) g_Hooks.SendPinpadRescode();
  DisplayResp();
  PrintTransaction(online);
  return 22;
}
