// The warehouse purchase: a purchase with the warehouse's sale ID, sent to the
// warehouse acquirer's host over the medium the merchant has just chosen.
#include <string.h>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "HostEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "ResultScreen.h"
#include "SaleId.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

int AnbarSaleTrans(int preDial) {
  TranObj &t = g_TranObj;
  t.bSaleWithID = 1;
  TransTypeMenu = TRANS_SALE;
  t.TransType = TRANS_SALE;
  t.bAnbar = 1;
  if (preDial) StartPreDial();
  OpenPrinter(1);
  CheckPrinterPaper(1);
  m_CounterOfReset = 0;
  t.bMultiMerchant = 0;

  int r = WaitForCardSwipeTrans(1, 30);
  if (r != 0) return r;
  r = AmountEntryResult(GetAmount(0, 0));
  if (r != 0) return r;
  if (!ProcessSaleID()) {
    DispMsgBox(MSGBOX_ERROR, "شناسه خرید", "خطا در ورود شناسه", NULL, 1000);
    return 253;
  }
  CfgText("RECEIPT.HEADER.LN1_ANBAR", t.szMerchantName, sizeof t.szMerchantName);
  r = GetPin();
  if (r != 0) return r;

  SetCommReqField();
  const int online = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)online;
  t.nLastTransType = t.TransType;
  const bool approved = FlowApprovedAnswer(online);
  if (approved) DisplayResp();
  if (online == 0 || online == 7 || online == 23 || online == 5) {
    if (strncmp(t.RespCode, "00", 2) != 0) {
      // Without a connection there is nothing to put on paper.
      if (online != 5) PrintTransaction(online);
    } else if (approved) {
      PrintTransaction(online);
      if (!m_bIs3000seri) {
        WaitPrintTransaction();
        SetMerchantCopy();
        PrintTransaction(online);
      }
    }
  }
  WaitPrintTransaction();
  return 22;
}
