/*
 * Works out which screens and receipt copies follow an online exchange, then carries them out.
 * CurrentReceiptCase gathers the answer and the settings from g_TranObj and the configuration,
 * PlanReceipts turns that case into a plan without touching anything else, and RunReceiptPlan acts
 * on the plan in a fixed order. RunReceiptPlan does not act on the plan's printAtOnce and
 * approved.
 */
#include "ReceiptDecision.h"

#include <string.h>

#include "CfgAccess.h"
#include "HostCounters.h"
#include "ImageDialogs.h"
#include "IsoCodec.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "Startup.h"
#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"
#include "varn.h"

ReceiptPlan PlanReceipts(const ReceiptCase &c) {
  ReceiptPlan p{};
  const bool answered = c.result == 0 || c.result == 7 || c.result == 23 || c.result == 5;
  // An answer that belongs to another request approves nothing: its reversal stays on file.
  const bool approved = c.approvedCode && !c.mismatch;
  p.printAtOnce = c.firstPrint && c.printer;

  bool wanted = true;
  // With result 0, code 00, a 0210 and no first print, wanted turns false: the success screen
  // takes the place of the response screen.
  if (!c.mismatch && (c.result == 0 || c.result == 7) && c.approvedCode && c.approvedType) wanted = c.firstPrint;
  p.resultScreen = wanted && !(c.underLimit && c.approvedCode);

  if (answered && approved && c.approvedType) {
    p.lastTicket = true;
    p.successScreen = !c.firstPrint || c.underLimit;
    p.yellowKeyPrints = p.successScreen && !c.underLimit && c.printer;
    if (c.printer && c.secondPrint) p.merchantCopy = c.secondFast ? kFastMerchantCopy : kAskMerchantCopy;
  } else if (answered && !approved) {
    p.customerCopy = c.printer && !c.firstPrint && c.result != 5;
  }
  p.approved = approved;
  return p;
}

ReceiptCase CurrentReceiptCase(int result) {
  const TranObj &t = g_TranObj;
  const char *mti = TranSlot(&t, IsoRecordOffset(0));
  ReceiptCase c{};
  c.result = result;
  c.approvedCode = strncmp(t.RespCode, "00", 2) == 0;
  c.approvedType = strncmp(mti, "0210", 4) == 0 || strncmp(mti, "0220", 4) == 0 || t.bRefund;
  c.mismatch = t.bRespMismatch != 0;
  c.underLimit = IsUnderPrintLimit() == 1;
  c.firstPrint = GetCfgChar("TERMINAL.FIRSTPRINT") == '1';
  c.printer = m_bIs3000seri == 0;
  c.secondPrint = IsSecondPrint() != 0;
  c.secondFast = GetSecondPrintFast() != 0;
  return c;
}

void RunReceiptPlan(const ReceiptPlan &plan, int result, const char *title) {
  if (plan.resultScreen) DisplayResp();
  if (plan.lastTicket) SaveLastTicket();
  if (plan.successScreen) {
    ShowTranSuccess();
    // Keys pressed before the screen was up are dropped, so an early press cannot print.
    UIFlushKeys();
    if (UIWaitKeyMs(10000) == 8 && plan.yellowKeyPrints) PrintTransaction(result);
  }
  if (plan.merchantCopy == kFastMerchantCopy) {
    sysDelayMs(3000);
  } else if (plan.merchantCopy == kAskMerchantCopy && DispYesNoReceipt(title, "چاپ رسید پذیرنده", "") != 1) {
    // Ending here loses no customer copy, as PlanReceipts never plans one together with a merchant
    // copy.
    return;
  }
  if (plan.merchantCopy != kNoMerchantCopy) {
    SetMerchantCopy();
    PrintTransaction(result);
  }
  if (plan.customerCopy) PrintTransaction(result);
}
