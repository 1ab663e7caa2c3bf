// Purchases that the cash register (or an external amount device) asked for:
// the amount and the sale data are in the record already; the card and the PIN
// are taken here, the request sent and the receipts printed. The plain one and
// the one with sale data run in two calls: the transaction, and after the cash
// register has its reply, the last ticket and the merchant copy.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "Hooks.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "ImageDialogs.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"

namespace {

constexpr int kPinpadNoCard = 0x20;

int FirstPrintMode() { return GetCfgChar("TERMINAL.FIRSTPRINT") == '0' ? 1 : 0; }

bool Approved() {
  const TranObj &t = g_TranObj;
  return strncmp(t.RespCode, "00", 2) == 0 && !t.bRespMismatch;
}

bool ApprovedType() {
  const char *mti = TranSlot(&g_TranObj, IsoRecordOffset(0));
  return strncmp(mti, "0210", 4) == 0 || strncmp(mti, "0220", 4) == 0;
}

// The card: the reader, or the external PIN pad's reader. -1 to go on.
int CardStep(int saleTypeStatus) {
  TranObj &t = g_TranObj;
  if (t.CardEntryMethod == 1) return -1;
  const int pinpad = GetPinpadMode();
  if (pinpad == 0) {
    int r = WaitForCardSwipeTrans(1, 30);
    return r != 0 ? r : -1;
  }
  if (saleTypeStatus == 2 || saleTypeStatus == 3) {
    int r = g_Hooks.SendPinpadTrack(1);
    if ((r & 0xFF) == kPinpadNoCard) {
      r = WaitForCardSwipeTrans(1, 30);
      if (r != 0) return r;
    } else if (r != 1) {
      return 22;  // no card from the PIN pad
    }
    t.CardEntryMethod = 1;
  }
  if (GetPCPOS() == 1 && GetPCPOSPinpadType() != 0) {
    int r = WaitForCardSwipeTrans(1, 30);
    if (r != 0) return r;
  }
  return -1;
}

void PrintNow(int r) {
  ResetReceiptState();
  PrintTransaction(r);
}

// The success screen for up to ms; 1 when the yellow key asked for the receipt.
bool SuccessScreen(int ms) {
  ShowTranSuccess();
  UIFlushKeys();
  return UIWaitKeyMs(ms) == 8;
}

// The merchant copy after the customer's: a short pause or the question.
void MerchantCopy(int r) {
  if (m_bIs3000seri || !IsSecondPrint()) return;
  if (GetSecondPrintFast()) {
    sysDelayMs(3000);
  } else if (DispYesNoReceipt("خرید", "چاپ رسید پذیرنده", "") != 1) {
    return;
  }
  SetMerchantCopy();
  PrintTransaction(r);
}

// After the reply: the last ticket and the merchant copy of an approved purchase.
void AfterReply(bool limitTest) {
  OpenPrinter(FirstPrintMode());
  CheckPrinterPaper(FirstPrintMode());
  if (Approved() && ApprovedType() && (!limitTest || IsUnderPrintLimit() != 1)) {
    SaveLastTicket();
    MerchantCopy(0);
  }
}

}  // namespace

int SalePCPOS(int run) {
  TranObj &t = g_TranObj;
  if (run == 0) {
    AfterReply(true);
    WaitPrintTransaction();
    return 22;
  }
  OpenPrinter(FirstPrintMode());
  CheckPrinterPaper(FirstPrintMode());
  const int saleTypeStatus = CfgNumber("SALE_TYPE.STATUS", 3);
  t.CardEntryMethod = -1;
  int r = CardStep(saleTypeStatus);
  if (r != -1) return r;
  if (IsExternalCalculator() && IsMultiMerchant()) {
    t.bMultiMerchant = 1;
    r = SelectMerchant();
    if (r != 0) {
      t.bMultiMerchant = 0;
      return r;
    }
  }
  r = FlowPinStep(1);
  if (r != -1) return r;

  SetCommReqField();
  r = OnlineCommProc(0, 0);
  m_ucRetComm = (unsigned char)r;
  const char firstPrint = GetCfgChar("TERMINAL.FIRSTPRINT");
  if (r == 0 || r == 7 || r == 23 || r == 5) {
    if (Approved()) {
      if (ApprovedType() || t.bRefund) {
        SaveLastTicket();
        if (m_bIs3000seri) {
          SuccessScreen(5000);
        } else if (IsUnderPrintLimit() == 1) {
          SuccessScreen(5000);
        } else if (firstPrint == '0') {
          if (SuccessScreen(10000)) PrintNow(r);
        } else {
          DisplayResp();
          PrintNow(r);
        }
      }
    } else {
      DisplayResp();
      if (firstPrint != '1' && r != 5) PrintNow(r);
    }
  }
  WaitPrintTransaction();
  return 22;
}

int SalePCPOSSaleData(int run) {
  TranObj &t = g_TranObj;
  if (run == 0) {
    AfterReply(false);
    return 22;
  }
  OpenPrinter(0);
  CheckPrinterPaper(0);
  const int saleTypeStatus = CfgNumber("SALE_TYPE.STATUS", 3);
  t.CardEntryMethod = -1;
  int r = CardStep(saleTypeStatus);
  if (r != -1) return r;
  r = FlowPinStep(1);
  if (r != -1) return r;
  SetCommReqFieldSpecialPay();
  r = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)r;
  DisplayResp();
  PrintTransaction(r);
  return r == 0 ? 0 : 22;
}

int SalePCPOSMedicine(int preDial) {
  TranObj &t = g_TranObj;
  if (preDial) StartPreDial();
  OpenPrinter(1);
  CheckPrinterPaper(1);
  t.bMultiMerchant = 0;
  const int saleTypeStatus = CfgNumber("SALE_TYPE.STATUS", 3);
  m_CounterOfReset = 0;
  int r = CardStep(saleTypeStatus);
  if (r != -1) return r;
  snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&t, TRAN_SLOT_F35));
  snprintf(m_szTempPan, sizeof m_szTempPan, "%s", TranSlot(&t, TRAN_SLOT_F2));
  if (t.TransType == TRANS_SALE_WITH_ID) {
    t.TransType = TRANS_SALE;
    if (!ProcessSaleID()) {
      DispMsgBox(MSGBOX_ERROR, "خرید", "خطا در پردازش", NULL, 1000);
      return 253;
    }
    t.bSaleWithID = 1;
  } else {
    t.bSaleWithID = 0;
  }
  r = FlowPinStep(1);
  if (r != -1) return r;
  if (t.bSaleType) SetCommReqFieldSpecialPay();
  else SetCommReqField();
  r = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)r;
  if (GetPinpadMode() != 0) g_Hooks.SendPinpadRescode();
  const char firstPrint = GetCfgChar("TERMINAL.FIRSTPRINT");
  // The head went to paper while the host answered: the rest follows it.
  if (firstPrint == '1') PrintTransaction(r);
  const bool approvedAnswer = Approved() && ApprovedType();
  if (!t.bRespMismatch && !((r == 0 || r == 7) && approvedAnswer && firstPrint != '1')) DisplayResp();
  if (r == 0 || r == 5 || r == 7 || r == 23) {
    if (approvedAnswer) {
      if (firstPrint != '1' && SuccessScreen(30000)) PrintNow(r);
      MerchantCopy(r);
    } else if (!Approved() && firstPrint != '1') {
      PrintNow(r);
    }
  }
  WaitPrintTransaction();
  return 22;
}
