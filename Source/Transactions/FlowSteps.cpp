/*
 * Carries a transaction from card to receipt in small steps that a flow calls in its own order and
 * that work on the shared g_TranObj. The card, special-range, confirmation, PIN and merchant steps
 * answer -1 to go on, whereas amount entry answers 0. Card and PIN handling depend on
 * GetPinpadMode: with an external pad the card step is skipped and the PIN step may still have to
 * fetch the card. The remaining helpers prepare the connection, show errors or the balance, and
 * judge the answer.
 */
#include "FlowSteps.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "Hooks.h"
#include "HostEntries.h"
#include "ImageDialogs.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "Timers.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "system.h"

namespace {
// Compared with the low byte of the pad's answer; it moves PIN entry to the terminal's own GetPin.
constexpr int kPinpadNoCard = 0x20;
}

int FlowCardStep(void) {
  if (g_TranObj.CardEntryMethod == 1 || GetPinpadMode() != 0) return -1;
  const int r = WaitForCardSwipeTrans(1, 30);
  // The wait reports success as 0, which has to become -1 here because a flow stops on any other
  // value.
  return r != 0 ? r : -1;
}

int FlowSpecialRangeStep(void) {
  if (CfgNumber("SALE_ALGORITHM.NO", 3) != 60) return -1;
  TranObj &t = g_TranObj;
  const int type = t.TransType;
  if (SetSpecialTranByBin() != 1) return -1;
  // SetSpecialTranByBin may have changed the type in the record, so the refused transaction gets
  // its own type back.
  t.TransType = type;
  DispMsgBox(MSGBOX_ERROR, "پیغام سیستم", "کارت اشتباه است", NULL, 2000);
  return 22;
}

int FlowConfirmStep(const char *key, const char *title) {
  char text[51] = "";
  GetCfgData(key, text, sizeof text);
  // An empty setting or NONE in any letter case means there is nothing to confirm, and the flow
  // goes on unasked.
  if (!text[0] || strcasecmp(text, "NONE") == 0) return -1;
  const int r = DispYesNo(title, text, NULL, "خیر", "بلی", 1);
  return r == 1 ? -1 : r;
}

int AmountEntryResult(int r) {
  // 25 is a cancelled entry, so it passes through without the wrong-amount box.
  if (r != 0 && r != 25) DispMsgBox(MSGBOX_ERROR, NULL, "مبلغ ورودی اشتباه است", NULL, 1000);
  return r;
}

int PurchaseAmountStep(int tip) { return AmountEntryResult(GetAmount(1, (unsigned char)tip)); }

int FlowPinStep(int mode) {
  TranObj &t = g_TranObj;
  if (GetPinpadMode() == 0) {
    const int r = GetPin();
    return r != 0 ? r : -1;
  }
  if (!g_Hooks.IsPinpadTimeout()) {
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "صفحه کلید خارجی مشغول است", NULL, 2000);
    return 22;
  }
  const bool cardRead = t.CardEntryMethod == 1;
  // A card already swiped needs only the PIN from the pad; otherwise the pad is asked for the
  // track as well.
  int r = cardRead ? g_Hooks.SendPinpadPin(mode) : g_Hooks.SendPinpadTrackPin(mode);
  if ((r & 0xFF) == kPinpadNoCard) {
    // Without a card from either side, the terminal's reader takes it first, as GetPin comes after
    // the card.
    if (!cardRead) {
      const int w = WaitForCardSwipeTrans(1, 30);
      if (w != 0) return w;
    }
    r = GetPin();
    return r != 0 ? r : -1;
  }
  if (r == 22) {
    ClearTimeout(&m_timeoutPinpad);
    return 22;
  }
  // Cancelled, silent, a port fault or a card no acquirer serves: nothing to go on with.
  return r == 1 ? -1 : 22;
}

void GroupedAmount(const char *digits12, char *out, int size) {
  char d[13];
  // Takes at most 12 characters, so the field needs no terminator: 000001250000 becomes 1250000
  // and is shown as 1,250,000.
  snprintf(d, sizeof d, "%.12s", digits12);
  StripLeadingZeros(d);
  snprintf(out, (size_t)size, "%s", FormatAmountComma(d));
}

void FlowConnectStep(void) {
  DispMsgBox(MSGBOX_TRY_CONNECTION, NULL, "در حال اتصال", NULL, 0);
  StartPreDial();
  DispMsgBox(MSGBOX_TRY_CONNECTION, NULL, "در حال اتصال", NULL, 0);
  SetCommReqField();
}

void FlowErrorNumberBox(void) {
  const TranObj &t = g_TranObj;
  // One byte longer than RespCode, which may fill its array without a terminating zero.
  char code[sizeof t.RespCode + 1] = "";
  memcpy(code, t.RespCode, strnlen(t.RespCode, sizeof t.RespCode));
  if (!code[0]) return;
  char text[64];
  snprintf(text, sizeof text, "شماره خطا%s", code);
  DispMsgBox(MSGBOX_ERROR, "پیغام سیستم", text, NULL, 2000);
}

int FlowMerchantStep(bool headerName) {
  TranObj &t = g_TranObj;
  if (!IsMultiMerchant()) {
    if (headerName) CfgText("RECEIPT.HEADER.LN1", t.szMerchantName, sizeof t.szMerchantName);
    return -1;
  }
  // Set before the choice is made and taken back if SelectMerchant fails, so a cancelled choice
  // leaves no multi-merchant mark.
  t.bMultiMerchant = 1;
  const int r = SelectMerchant();
  if (r == 0) return -1;
  t.bMultiMerchant = 0;
  return r;
}

bool FlowMerchantCopyStep(const char *title, const char *line2, int result, void (*print)(int)) {
  if (GetSecondPrintFast()) sysDelayMs(3000);
  else if (DispYesNoReceipt(title, "چاپ رسید پذیرنده", line2) != 1) return false;
  WaitPrintTransaction();
  // Comes after the wait so that the customer copy is finished before the record is switched to
  // the merchant copy.
  SetMerchantCopy();
  print(result);
  return true;
}

int FlowBalanceShownStep(const char *title, const char *boxTitle, const char *line) {
  if (!m_bIs3000seri) {
    if (GetPinpadMode() != 0) g_Hooks.SendPinpadBalance();
    const int a = DispYesNo(title, "چاپ رسید", line, "خیر", "بلی", 1);
    if (a != 1) return a;
  } else {
    DispMsgBox(MSGBOX_INFO, boxTitle, line, NULL, 10000);
  }
  PrintTransaction(0);
  return 22;
}

bool FlowApprovedAnswer(int result) {
  const TranObj &t = g_TranObj;
  const char *mti = TranSlot(&t, IsoRecordOffset(0));
  // Result 0 or 7 alone is not enough: the answer must also match the request, carry code 00 and
  // have type 0210 or 0220.
  return !t.bRespMismatch && (result == 0 || result == 7) && strncmp(t.RespCode, "00", 2) == 0 &&
         (strncmp(mti, "0210", 4) == 0 || strncmp(mti, "0220", 4) == 0);
}
