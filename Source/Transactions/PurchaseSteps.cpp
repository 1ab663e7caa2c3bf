// The purchase's steps after its request header, shared by the card purchases.
#include "TransEntries.h"

#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "PurchasePending.h"
#include "ReceiptDecision.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "Timers.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

// Bookkeeping of an approved purchase: its advice went on file with the
// answer, before the screens and receipts; it is sent now.
int ApprovedBookkeeping() {
  TranObj &t = g_TranObj;
  m_bIsCheck400220 = 0;
  if (IsRefInvoiceTranType(t.TransType)) IncRefInvoice();
  if (IsVerifyTranType(t.TransType)) SendPendingVerify(0);
  return 22;
}

}  // namespace

int PurchaseOnlineSteps(int pinpad, bool resultScreen) {
  TranObj &t = g_TranObj;
  const int online = OnlineCommProcNoVerify(0, 1);
  t.nLastTransType = t.TransType;
  m_ucRetComm = (unsigned char)online;
  if (pinpad != 0) g_Hooks.SendPinpadRescode();
  ReceiptPlan plan = PlanReceipts(CurrentReceiptCase(online));
  plan.resultScreen = plan.resultScreen && resultScreen;
  if (plan.printAtOnce) PrintTransaction(online);
  RunReceiptPlan(plan, online, "خرید");

  WaitPrintTransaction();
  if (plan.approved && strncmp(TranSlot(&t, TRAN_SLOT_F39), "00", 2) == 0) return ApprovedBookkeeping();
  return 22;
}
