// The card purchase from the reader or an external PIN pad: printer, card,
// amount, sale type and merchant, sale ID, PIN, request, online exchange,
// result screen, receipts and the bookkeeping of an approved purchase.
#include "TransEntries.h"

#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReceiptDecision.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "Timers.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

// Compared with the low byte of the SendPinpadTrack result; WaitForCardSwipeTrans then takes over.
constexpr int kPinpadNoCard = 0x20;

int Busy() {
  DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "صفحه کلید خارجی مشغول است", NULL, 2000);
  return 22;
}

// The whole destination is cleared before the read, so a shorter value leaves nothing of an
// earlier merchant behind it.
void CopyKey(const char *key, char *dst, int size) {
  memset(dst, 0, (size_t)size);
  GetCfgData(key, dst, size);
}

// Terminal, merchant and name of a multi-merchant entry into the record and the receipt header.
void TakeMerchant(int no, int nameSize) {
  TranObj &t = g_TranObj;
  CopyKey(ConfigPath("MUlTIMERCHANT._%d.TID", no), TranSlot(&t, TRAN_SLOT_F41), 10);
  CopyKey(ConfigPath("MUlTIMERCHANT._%d.MID", no), TranSlot(&t, IsoRecordOffset(42)), 17);
  CopyKey(ConfigPath("MUlTIMERCHANT._%d.NAME", no), t.szMerchantName, nameSize);
  // The header line is written from the record, so the name has to be read into it first.
  PutCfgData("RECEIPT.HEADER.LN1", t.szMerchantName, (int)strlen(t.szMerchantName));
}

// Without a merchant choice the name comes out of the receipt header, the opposite direction to
// TakeMerchant.
void HeaderLineAsMerchantName() {
  CopyKey("RECEIPT.HEADER.LN1", g_TranObj.szMerchantName, sizeof g_TranObj.szMerchantName);
}

// The purchase ID of algorithm 40; -1 when the flow goes on.
int PurchaseIdAlg40() {
  TranObj &t = g_TranObj;
  if (SelectServiceKind() == 22) return 22;
  if (!t.bSpecialBinCard) {
    char id[12] = "";
    // The outcome of the entry sits in the low byte. A left entry returns 0, which also ends the
    // purchase, since only -1 goes on.
    if ((GetInput("شناسه خرید razizo", "لطفا شناسه را وارد کنید", NULL, 1, 0, 1, 8, id) & 0xFF) != 0) return 0;
    snprintf(t.szSaleID, sizeof t.szSaleID, "%s", id);
    if (!CheckSaleID_Alg40()) {
      DispMsgBox(MSGBOX_ERROR, "خرید zuv", "خطا در پردازش", NULL, 1000);
      return 22;
    }
    // ProcessSaleID has no case for 40, so the ID taken here is not asked a second time.
    t.TransType = TRANS_SALE_WITH_ID;
  } else {
    // No ID is asked for such a card. This type makes SaleTrans pass over ProcessSaleID and build
    // the request with SetCommReqFieldNoMerchant.
    t.TransType = TRANS_SALE_SPECIAL_BIN;
  }
  t.bSaleWithID = 1;
  return -1;
}

// Algorithm 40's ID step and its amount, asked again after it; -1 to go on.
int Alg40Steps(int tip) {
  TranObj &t = g_TranObj;
  if (t.bSaleType) {
    int r = PurchaseIdAlg40();
    if (r != -1) return r;
  }
  // Has to be cleared before the request is built: with the flag set, SaleTrans would choose
  // SetCommReqFieldSpecialPay.
  t.bSaleType = 0;
  int r = PurchaseAmountStep(tip);
  return r == 0 ? -1 : r;
}

// Called only when SALE_TYPE.STATUS is not 0 and bSaleType is set. A status collects its own data
// or amount; one without a case goes straight on with -1.
int SaleTypeSteps() {
  TranObj &t = g_TranObj;
  switch (CfgNumber("SALE_TYPE.STATUS", 3)) {
    case 1:
      if (IsSaleType_Alg43_68_69()) return MakeAsanKharidDaroo() == 1 ? -1 : 22;
      if (!t.bRefund) {
        if (!SelectInstallmentCount()) {
          t.bSaleType = 0;
          return 22;
        }
        GetInstallmentID();
        t.bSaleType = 1;
      } else {
        char ref[13] = "";
        if ((GetInput("آسان خرید", "شماره مرجع", NULL, 1, 0, 1, 12, ref) & 0xFF) != 0) return 22;
        // The 13 bytes are up to 12 digits and the terminator.
        memcpy(TranSlot(&t, TRAN_SLOT_F37), ref, sizeof ref);
      }
      return -1;
    case 2: return SelectSaleItem() ? -1 : 22;
    case 3: GetAmountFromList(); return -1;
    case 5: return SelectTollAmount() ? -1 : 22;
    case 6: return SelectDonationAmount() ? -1 : 22;
    case 8:
      if (IsSaleType8Alg5() && !GetClubMemberData()) return 22;
      if (IsSaleType8Alg6() && !ClubMenu()) return 22;
      return -1;
    default: return -1;
  }
}

// The merchant of the purchase; -1 to go on.
int MerchantStep(int alg, int tip) {
  TranObj &t = g_TranObj;
  if (t.TransType == TRANS_SALE_SPECIAL_BIN) {
    if (alg == 27) {
      char shop[4] = "";
      int r = GetInput("انتخاب فروشگاه", "شماره فروشگاه را وارد کنید", NULL, 1, 0, 1, 2, shop);
      if (r != 0) return r;
      r = SelectSecondBankMerchant(TextToInt(shop));
      if (r != 0) return r;
      CopyKey("TERMINAL.NAME", t.szMerchantName, sizeof t.szMerchantName);
    } else if (alg == 60 || alg == 30) {
      if (t.bRefahiCard) {
        SetTidMidWelfare(2);
        // As a purchase with ID it goes on to ProcessSaleID in SaleTrans, where number 60 asks the
        // national code. The other branch makes a plain purchase, which asks no ID.
        t.TransType = TRANS_SALE_WITH_ID;
        HeaderLineAsMerchantName();
      } else if (t.bSpecialBinCard) {
        t.TransType = TRANS_SALE;
        HeaderLineAsMerchantName();
      }
    }
    return -1;
  }
  if (IsMultiMerchant()) {
    t.bMultiMerchant = 1;
    if (alg == 40) return Alg40Steps(tip);
    if (alg == 21) {
      if (!SelectInsuranceKind()) {
        DispMsgBox(MSGBOX_ERROR, "خرید", "خطا در پردازش", NULL, 1000);
        return 253;
      }
      t.bSaleWithID = 1;
      // The insurance kind is also the number of the merchant entry: kind 3 reads
      // MUlTIMERCHANT._3.
      TakeMerchant(t.nInsuranceMerchantNo, 71);
      return -1;
    }
    if (alg == 52 && t.TransType == TRANS_SALE_WITH_ID) {
      TakeMerchant(1, 100);
      return -1;
    }
    int r = SelectMerchant();
    if (r != 0) {
      // The mark set above is taken back, as no merchant was chosen.
      t.bMultiMerchant = 0;
      return r;
    }
    return -1;
  }
  if (alg == 40) {
    int r = Alg40Steps(tip);
    if (r != -1) return r;
  }
  HeaderLineAsMerchantName();
  return -1;
}

// The amount step; -1 to go on.
int AmountStep(int alg, int tip, int market) {
  TranObj &t = g_TranObj;
  // Nothing is asked here when the amount comes by another path, as number 38 gets it in
  // BillPairs38.
  if (t.TransType == TRANS_GOODS_SALE || IsSaleType2() || IsSaleType5() || IsSaleType6() || IsSaleType8Alg5() ||
      IsSaleAlg38Flag() || IsSaleType8Alg40())
    return -1;
  const bool fixedAmount = market == 1 || market == 2;
  int r;
  if (fixedAmount && t.TransType == TRANS_SALE && !t.bSaleType) {
    r = GetAmount_Market(1, (unsigned char)tip, market, GetCfgInt("MARKET.OTHER_MENU") != 0 ? 1 : 0);
  } else if ((market == 3 || market == 4 || market == 5) && t.TransType == TRANS_SALE_WITH_ID) {
    r = GetAmount_Market(1, (unsigned char)tip, market, 0);
  } else if (market == 6 && t.TransType == TRANS_SALE_WITH_ID) {
    r = GetAmount_Market_Alg56(0);
  } else if (fixedAmount && t.TransType == TRANS_SALE) {
    // Reached only with bSaleType set, because the first branch already took the fixed-amount
    // purchase without it. The two do not combine.
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "نوع تراکنش مبالغ ثابت می باشد", NULL, 2000);
    return 22;
  } else if ((alg == 73 || alg == 54) && t.TransType == TRANS_SALE_WITH_ID) {
    // ProcessSaleID writes this amount later, out of the payment ID, through SpecialBillPair.
    return -1;
  } else {
    r = GetAmount(1, (unsigned char)tip);
  }
  r = AmountEntryResult(r);
  return r == 0 ? -1 : r;
}

}  // namespace

// Gets the card before anything else is asked: -1 goes on, another value is the result the
// purchase ends with. A card that is already in the record passes at once. Without a PIN pad the
// terminal's reader is used; with one, sale type statuses 2 and 3 fetch the track from it here.
int PurchaseCardStep(int pinpad, int saleTypeStatus, bool pcposBusyTest) {
  TranObj &t = g_TranObj;
  if (t.CardEntryMethod == 1) return -1;
  if (pinpad == 0) {
    int r = WaitForCardSwipeTrans(1, 30);
    return r != 0 ? r : -1;
  }
  if (saleTypeStatus == 2 || saleTypeStatus == 3) {
    if (!g_Hooks.IsPinpadTimeout()) return Busy();
    int r = g_Hooks.SendPinpadTrack(1);
    if ((r & 0xFF) == kPinpadNoCard) {
      r = WaitForCardSwipeTrans(1, 30);
      if (r != 0) return r;
    } else if (r == 22) {
      ClearTimeout(&m_timeoutPinpad);
      return 22;
    } else if (r != 1) {
      return 22;  // no card from the PIN pad
    }
    // Marks the card as read, so another call of this step returns at once.
    t.CardEntryMethod = 1;
  }
  if (GetPCPOS() == 1) {
    if (pcposBusyTest && !g_Hooks.IsPinpadTimeout()) return Busy();
    if (GetPCPOSPinpadType() != 0) {
      int r = WaitForCardSwipeTrans(1, 30);
      if (r != 0) return r;
    }
  }
  return -1;
}

// The step functions return -1 to go on; another value becomes the result of the purchase. The
// card comes first because number 60 derives the transaction type from it, and the amount and
// merchant steps branch on that type. The request is built last, from the finished record.
int SaleTrans(int preDial) {
  TranObj &t = g_TranObj;
  if (preDial) StartPreDial();
  // The mode runs against the setting: '0' gives 1, another character gives 0.
  const int firstPrintMode = GetCfgChar("TERMINAL.FIRSTPRINT") == '0' ? 1 : 0;
  OpenPrinter(firstPrintMode);
  CheckPrinterPaper(firstPrintMode);
  t.bMultiMerchant = 0;

  const int alg = CfgNumber("SALE_ALGORITHM.NO", 3);
  const int saleTypeStatus = CfgNumber("SALE_TYPE.STATUS", 3);
  const int tip = GetCfgInt("TRANSACTION.TIP") != 0 ? 1 : 0;
  const int market = GetMarketMode();
  m_CounterOfReset = 0;
  const int pinpad = GetPinpadMode();

  int r = PurchaseCardStep(pinpad, saleTypeStatus, true);
  if (r != -1) return r;

  if (alg == 60) {
    // Under number 60 a purchase with ID is refused for a card that this test does not recognise,
    // while a plain purchase goes on with it.
    if (SetSpecialTranByBin() == 1) {
      t.TransType = TRANS_SALE_SPECIAL_BIN;
    } else if (t.TransType == TRANS_SALE_WITH_ID) {
      DispMsgBox(MSGBOX_ERROR, "پیغام سیستم", "کارت اشتباه است", NULL, 2000);
      return 22;
    }
  }

  r = AmountStep(alg, tip, market);
  if (r != -1) return r;

  if (saleTypeStatus != 0) {
    snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&t, TRAN_SLOT_F35));
    snprintf(m_szTempPan, sizeof m_szTempPan, "%s", TranSlot(&t, TRAN_SLOT_F2));
    if (t.bSaleType) {
      r = SaleTypeSteps();
      if (r != -1) return r;
    }
  }

  r = MerchantStep(alg, tip);
  if (r != -1) return r;

  // Read after the merchant step, which can change the type itself, and kept because TransType
  // falls back to TRANS_SALE before the ID is processed.
  const bool withId = t.TransType == TRANS_SALE_WITH_ID;
  if (withId) {
    t.TransType = TRANS_SALE;
    if (market != 3 && !ProcessSaleID()) {
      DispMsgBox(MSGBOX_ERROR, "خرید", "خطا در پردازش", NULL, 1000);
      return 253;
    }
  }
  t.bSaleWithID = withId ? 1 : 0;

  r = FlowPinStep(1);
  if (r != -1) return r;

  if (t.TransType == TRANS_SALE_SPECIAL_BIN) {
    // The special type has done its work in the merchant step and in choosing this branch; the
    // request is built as a plain purchase.
    t.TransType = TRANS_SALE;
    t.bMultiMerchant = 1;
    SetCommReqFieldNoMerchant();
  } else if (t.bSaleType) {
    SetCommReqFieldSpecialPay();
  } else {
    SetCommReqField();
  }

  return PurchaseOnlineSteps(pinpad);
}
