// The fuel-card sale: the purchase is charged first to the station's fuel card
// (its number a setting, sent behind the prefix 989); what its credit does not
// cover may be paid by the bank card, or another one, in a second exchange.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "ImageDialogs.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "PrintCanvas.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "ResultScreen.h"
#include "SaleId.h"
#include "SaleTypes.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

namespace {

enum PayState { kNothingMore = 0, kRestByCard = 1, kRestUnpaid = 2, kRefused = 3, kRestRefused = 4 };

constexpr int kFuelCardDigits = 16;

// The fuel card number of the settings: 16 digits, else empty.
bool FuelCardNumber(char *out, int size) {
  char no[32] = "";
  CfgText("SALE_TYPE.FUELCARD", no, sizeof no);
  const size_t n = strlen(no);
  if (n != kFuelCardDigits || strspn(no, "0123456789") != n) return false;
  snprintf(out, (size_t)size, "%s", no);
  return true;
}

void CopySlot(char *dst, size_t size, const char *slot, size_t width) {
  memset(dst, 0, size);
  memcpy(dst, slot, strnlen(slot, width < size - 1 ? width : size - 1));
}

// A non-negative amount of up to 12 digits as the 12 digits of an amount field.
void Digits12(int64_t v, char *dst) {
  char d[24];
  snprintf(d, sizeof d, "%012lld", (long long)v);
  memcpy(dst, d, 12);
  dst[12] = 0;
}

void ResultScreen() {
  if (!g_TranObj.bRespMismatch) DisplayResp();
}

// The bank card's exchange for what the fuel credit left to pay. A PIN not
// given leaves the rest unpaid, and its code is the flow's result: the fuel
// card's part is paid and gets its receipt all the same.
int PayRestByCard(int &online) {
  TranObj &t = g_TranObj;
  const int pin = GetPin();
  if (pin != 0) {
    t.nFuelPayState = kRestUnpaid;
    return pin;
  }
  memcpy(t.RespCode, "-1", 2);
  t.nFuelCardMode = 2;
  SetCommReqFieldFuelCard();
  online = OnlineCommProc(1, 0);
  m_ucRetComm = (unsigned char)online;
  t.nFuelPayState = strncmp(t.RespCode, "00", 2) == 0 ? kRestByCard : kRestRefused;
  return 22;
}

}  // namespace

int FuelCardSaleTrans(void) {
  TranObj &t = g_TranObj;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  t.bMultiMerchant = 0;
  t.TransType = TRANS_SALE;
  char fuelCard[kFuelCardDigits + 1];
  if (!FuelCardNumber(fuelCard, sizeof fuelCard)) {
    DispMsgBox(MSGBOX_ERROR, "خرید", "خطا در پردازش", NULL, 1000);
    return 22;
  }
  char *pan = TranSlot(&t, TRAN_SLOT_F2);
  // The bank card's number stays apart: the rest may be paid with it.
  char bankPan[21];
  CopySlot(bankPan, sizeof bankPan, pan, 21);
  snprintf(pan, 21, "%s", fuelCard);
  const int saleTypeStatus = CfgNumber("SALE_TYPE.STATUS", 3);
  const int tip = GetCfgInt("TRANSACTION.TIP") != 0 ? 1 : 0;
  m_CounterOfReset = 0;

  int r = PurchaseCardStep(GetPinpadMode(), saleTypeStatus, false);
  if (r != -1) return r;
  if (strcmp(pan, fuelCard) != 0) CopySlot(bankPan, sizeof bankPan, pan, 21);
  if (!(t.TransType == TRANS_GOODS_SALE || IsSaleType2() || IsSaleType5() || IsSaleType6() || IsSaleType8Alg5())) {
    r = PurchaseAmountStep(tip);
    if (r != 0) return r;
  }
  CfgText("RECEIPT.HEADER.LN1", t.szMerchantName, sizeof t.szMerchantName);
  const bool withId = t.TransType == TRANS_SALE_WITH_ID;
  if (withId) {
    t.TransType = TRANS_SALE;
    if (!ProcessSaleID()) {
      DispMsgBox(MSGBOX_ERROR, "خرید", "خطا در پردازش", NULL, 1000);
      return 253;
    }
  }
  t.bSaleWithID = withId ? 1 : 0;
  r = FlowPinStep(1);
  if (r != -1) return r;

  // The fuel card's exchange.
  t.TransType = TRANS_SALE;
  t.bFuelCardSale = 1;
  t.nFuelCardMode = 1;
  CopySlot(t.szFuelCardPanOrg, sizeof t.szFuelCardPanOrg, bankPan, sizeof bankPan);
  CopySlot(t.szFuelCardPan, sizeof t.szFuelCardPan, fuelCard, sizeof fuelCard);
  snprintf(pan, 21, "%s%.16s", "989", t.szFuelCardPan);
  snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&t, TRAN_SLOT_F35));
  snprintf(m_szTempPan, sizeof m_szTempPan, "%s", pan);
  char *amount = TranSlot(&t, TRAN_SLOT_F4);
  char sale[13];
  CopySlot(sale, sizeof sale, amount, 12);
  SetCommReqFieldFuelCard();
  int online = OnlineCommProc(1, 0);
  m_ucRetComm = (unsigned char)online;
  CopySlot(t.szFuelStan, sizeof t.szFuelStan, TranSlot(&t, TRAN_SLOT_F11), 8);

  int result = 22;
  const bool incomplete = strncmp(t.RespCode, "51", 2) == 0;
  t.bFuelIncomplete = incomplete ? 1 : 0;
  if (incomplete) CopySlot(t.szFuelRemain, sizeof t.szFuelRemain, amount, 12);
  // A "51" answer brings the rest in field 4: the sale's amount stays the
  // total and the fuel's price on the receipt.
  CopySlot(amount, 13, sale, sizeof sale);
  CopySlot(t.szFuelPrice, sizeof t.szFuelPrice, sale, sizeof sale);
  // What the fuel card left to pay cannot be more than the sale: such an
  // answer is refused rather than turned into a negative payment.
  const int64_t total = TextToInt64(sale), rest = TextToInt64(t.szFuelRemain);
  const bool restValid = rest >= 0 && rest <= total;
  if (incomplete && restValid) memcpy(t.RespCode, "00", 2);

  if (!restValid) {
    memcpy(t.RespCode, "-1", 2);
    CopySlot(t.szFuelRemain, sizeof t.szFuelRemain, amount, 12);
    t.nFuelPayState = kRefused;
    DispMsgBox(MSGBOX_ERROR, "خرید", "خطا در پردازش", NULL, 2000);
  } else if (strncmp(t.RespCode, "00", 2) == 0) {
    CopySlot(t.szFuelRrn, sizeof t.szFuelRrn, TranSlot(&t, TRAN_SLOT_F37), 14);
    if (rest == 0) {
      t.nFuelPayState = kNothingMore;
      ResultScreen();
    } else {
      Digits12(total - rest, t.szFuelCardAmt);
      if (DispFuelBalance(amount, "", t.szFuelBalance[0] ? t.szFuelBalance : "0", t.szFuelRemain) != 1) {
        t.nFuelPayState = kRestUnpaid;
        ResultScreen();
      } else {
        const int card = DispFuelCard("انتخاب کارت بانکی", 0, 0);
        Digits12(rest, amount);
        if (card == 0) {
          t.nFuelPayState = kRestUnpaid;
        } else {
          if (card == -1) CopySlot(pan, 21, t.szFuelCardPanOrg, sizeof t.szFuelCardPanOrg);
          result = PayRestByCard(online);
        }
      }
    }
  } else {
    CopySlot(t.szFuelRemain, sizeof t.szFuelRemain, amount, 12);
    t.nFuelPayState = kRefused;
    ResultScreen();
  }
  PrintFuelCardTrans(online);

  if (FlowApprovedAnswer(online) && !m_bIs3000seri && IsSecondPrint())
    FlowMerchantCopyStep("خرید", "", online, PrintFuelCardTrans);
  WaitPrintTransaction();
  return result;
}
