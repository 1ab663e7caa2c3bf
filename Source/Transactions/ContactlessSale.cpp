// The contactless purchase: the card's cryptogram covers the amount, so the
// amount comes before the card.
#include <string.h>

#include "HostEntries.h"
#include "MsgBox.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

int Sale_EMV(int preDial) {
  TranObj &t = g_TranObj;
  t.bMultiMerchant = 0;
  m_CounterOfReset = 0;

  int r = GetAmount(1, 0);
  if (r == 25) return 25;
  if (r != 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "مبلغ ورودی اشتباه است", NULL, 1000);
    return r;
  }

  r = WaitForCardSwipeEMV(1, 30);
  if ((r & 0xFF) != 0) return r;
  if (preDial) StartPreDial();

  memset(t.szMerchantName, 0, sizeof t.szMerchantName);
  GetCfgData("RECEIPT.HEADER.LN1", t.szMerchantName, sizeof t.szMerchantName);
  t.bSaleWithID = 0;

  r = GetPin();
  if (r != 0) return r;

  // A card swiped during the wait makes this a stripe purchase.
  if (t.CardEntryMethod == 2) SetCommReqFieldEMV();
  else SetCommReqField();
  return PurchaseOnlineSteps(0);
}
