// The purchase whose amount comes from the host: an inquiry, the customer's
// confirmation of the amount it answered, the PIN, then the sale itself.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "ImageDialogs.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

int OnlineSaleTrans(int preDial) {
  TranObj &t = g_TranObj;
  if (preDial) StartPreDial();
  const int printMode = GetCfgChar("TERMINAL.FIRSTPRINT") == '0' ? 1 : 0;
  GetCfgData("RECEIPT.HEADER.LN1", t.szMerchantName, sizeof t.szMerchantName);
  OpenPrinter(printMode);
  CheckPrinterPaper(printMode);

  t.TransType = TRANS_ONLINE_INQUIRY;
  t.bMultiMerchant = 0;
  t.bSaleWithID = 0;
  t.bIsVAS = 1;
  SetCommReqField();
  usleep(1400);
  // No receipt head while the inquiry is answered: an inquiry prints no
  // receipt, and the sale prints its own head.
  const int r = OnlineCommProc(0, 0);
  IncStan();
  if (r != 0) {
    DisplayResp();
    return 22;
  }
  if (strncmp(t.RespCode, "00", 2) != 0) return 22;

  // An amount of nothing is no sale.
  if (strncmp(TranSlot(&t, TRAN_SLOT_F4), "000000000000", 12) == 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "خطا در پردازش", NULL, 1000);
    return 22;
  }
  char amount[32], line[64];
  GroupedAmount(TranSlot(&t, TRAN_SLOT_F4), amount, sizeof amount);
  snprintf(line, sizeof line, "مبلغ %s ریال", amount);
  if (DispYesNo("مبلغ خرید", line, NULL, "خیر", "بلی", 1) != 1) return 25;

  const int pin = FlowPinStep(1);
  if (pin != -1) return pin;
  t.TransType = TRANS_ONLINE_SALE;
  SetCommReqField();
  return PurchaseOnlineSteps(GetPinpadMode(), false);
}
