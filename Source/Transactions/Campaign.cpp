// Campaign sale and balance of the Velmor card ranges: an inquiry of the card's
// campaigns, the customer's choice, then the discounted purchase or the balance.
#include <stdio.h>
#include <string.h>

#include "Campaign.h"

#include "AmountText.h"
#include "CfgAccess.h"
#include "FlowSteps.h"
#include "HostEntries.h"
#include "HostLists.h"
#include "ImageDialogs.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"

namespace {

// Copies track 2 and the card number from the record into two buffers outside it, so that
// RestoreCard can put them back after VelmorCampaignMenu has reset the record.
void KeepCard() {
  snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&g_TranObj, TRAN_SLOT_F35));
  snprintf(m_szTempPan, sizeof m_szTempPan, "%s", TranSlot(&g_TranObj, TRAN_SLOT_F2));
}

void ForgetCard() {
  WipeSecret(m_szTempTrack2, sizeof m_szTempTrack2);
  WipeSecret(m_szTempPan, sizeof m_szTempPan);
}

// Both slots are zeroed in full first, because the copies below carry no terminator: a shorter
// number would otherwise keep the tail of the one before it. Buffers that ForgetCard has wiped
// simply leave the slots empty.
void RestoreCard() {
  TranObj &t = g_TranObj;
  char *f35 = TranSlot(&t, TRAN_SLOT_F35);
  char *f2 = TranSlot(&t, TRAN_SLOT_F2);
  memset(f35, 0, IsoSlotMaxLen(35) + 2);
  memset(f2, 0, IsoSlotMaxLen(2) + 2);
  memcpy(f35, m_szTempTrack2, strnlen(m_szTempTrack2, sizeof m_szTempTrack2));
  memcpy(f2, m_szTempPan, strnlen(m_szTempPan, sizeof m_szTempPan));
}

// The printer opened as the first-print mode asks.
char OpenPrinterForFirstPrint() {
  const char first = GetCfgChar("TERMINAL.FIRSTPRINT");
  const int mode = first == '0' ? 1 : 0;
  OpenPrinter(mode);
  CheckPrinterPaper(mode);
  return first;
}

// Units '0' to '2' discount an amount, '4' and '5' a count, '6' and '7' a quantity. Anything else,
// including the 0 passed when no campaign is found, gives an empty title.
const char *ConfirmTitle(char unit) {
  switch (unit) {
    case '0':
    case '1':
    case '2': return "مبلغ نهایی بعد از تخفیف";
    case '4':
    case '5': return "تعداد نهایی بعد از تخفیف";
    case '6':
    case '7': return "مقدار نهایی بعد از تخفیف";
    default: return "";
  }
}

// The online result alone is not enough: the record must also hold response code 00 and message
// type 0210. Result 7 passes on the same terms as 0.
bool Approved(int r) {
  const TranObj &t = g_TranObj;
  return (r == 0 || r == 7) && strncmp(t.RespCode, "00", 2) == 0 &&
         strncmp(TranSlot(&t, IsoRecordOffset(0)), "0210", 4) == 0;
}

}  // namespace

int SelectVelmorType() {
  static const char *const kItems[] = {"خرید", "موجودی"};
  UIDispCls();
  const int r = ListMenu("ولمور", 0, kItems, 2, 1, 1, 1);
  return r == 1 || r == 2 ? r : 0;
}

int DoCampaignInquiry(void) {
  TranObj &t = g_TranObj;
  t.TransType = TRANS_CAMPAIGN_INQUIRY;
  // No campaign is chosen yet; the sale and the balance later store the number less one here.
  t.nCampaignIdx = -1;
  t.bIsVAS = 1;
  t.nCampaignCount = 0;
  FlowConnectStep();
  const int r = OnlineCommProc(0, 0);
  if (r == 0 && strncmp(t.RespCode, "00", 2) == 0) {
    // With one campaign, or none, there is nothing to choose, so the caller goes on with number 1
    // and no list is shown.
    if (StoredCampaignCount() < 2) return 1;
    const int choice = ShowCampaignList();
    return choice >= 1 && choice <= 10 ? choice : 0;
  }
  FlowErrorNumberBox();
  return 0;
}

// The entered amount is discounted before the question, the PIN and the request, so all three come
// after the amount slot holds the reduced figure; szTranAmtORG keeps what was typed.
int DoCampaignSale(int n) {
  TranObj &t = g_TranObj;
  const char first = OpenPrinterForFirstPrint();
  t.nCampaignIdx = n - 1;
  t.TransType = TRANS_CAMPAIGN_SALE;
  t.bIsVAS = 1;
  t.bVelmorSale = 1;
  int r = GetAmount(1, 0);
  if (r == 25) return 25;
  if (r != 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "مبلغ ورودی اشتباه است", NULL, 1000);
    return r;
  }
  char *f4 = TranSlot(&t, TRAN_SLOT_F4);
  char entered[13];
  // Works on a copy, so the slot stays as entered until the discount is known: 000000150000
  // becomes 150000 here.
  snprintf(entered, sizeof entered, "%.12s", f4);
  StripLeadingZeros(entered);
  memset(t.szTranAmtORG, 0, sizeof t.szTranAmtORG);
  memcpy(t.szTranAmtORG, entered, strlen(entered));
  char final[13];
  CalcCampaignDiscount(entered, final);
  // An empty text means no discounted amount and stops the sale with 72, whereas a text of 0 is a
  // valid, free purchase and goes on.
  if (!final[0]) return 72;
  // The amount slot holds its 12 digits, whatever the discount left.
  snprintf(f4, 13, "%012llu", (unsigned long long)TextToInt64(final));
  RestoreCard();

  const VelmorCampaign *c = ChosenCampaign();
  const char unit = c ? c->cUnit : 0;
  char title[64], line[96];
  // A free purchase gets its own wording but still needs the customer's consent, the PIN and the
  // host's approval.
  if (TextToInt64(final) == 0) {
    snprintf(title, sizeof title, "%s", "مبلغ نهایی بعد از تخفیف");
    snprintf(line, sizeof line, "%s", "رایگان می باشد");
  } else {
    char grouped[32];
    GroupedAmount(f4, grouped, sizeof grouped);
    snprintf(title, sizeof title, "%s", ConfirmTitle(unit));
    snprintf(line, sizeof line, "%s %s می باشد", grouped, CampaignUnitOf(unit, false));
  }
  r = DispYesNo(title, line, "آیا فرایند خرید را ادامه می دهید؟", "خیر", "بلی", 1);
  if (r != 1) return 22;
  r = GetPin();
  if (r != 0) return r;

  SetCommReqField();
  const int online = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)online;
  // In first-print mode the receipt starts before the outcome is examined, approved or not, so the
  // branches below leave the customer's copy out.
  const bool background = first == '1';
  if (background) StartThreadPrintTran();
  const bool approved = Approved(online);
  // An approval outside first-print mode is announced by ShowTranSuccess instead.
  if (!t.bRespMismatch && !(approved && !background)) DisplayResp();
  // Other results print nothing here. Results 23 and 5 can never count as approved, so they reach
  // the plain print at the end.
  if (online == 0 || online == 7 || online == 23 || online == 5) {
    if (approved) {
      if (!background) {
        ShowTranSuccess();
        // Keys pressed earlier are dropped, so only a fresh key 8 within 30 seconds prints the
        // customer's receipt.
        UIFlushKeys();
        if (UIWaitKeyMs(30000) == 8) StartThreadPrintTran();
      }
      if (!m_bIs3000seri && IsSecondPrint() != 0) {
        bool wanted = true;
        // The fast setting replaces the question with a three-second pause, and the merchant copy
        // then always prints.
        if (GetSecondPrintFast() != 0) sysDelayMs(3000);
        else wanted = DispYesNoReceipt("خرید", "چاپ رسید پذیرنده", "") == 1;
        if (wanted) {
          // The merchant copy follows the customer's, which the print thread may still be printing.
          WaitPrintTransaction();
          SetMerchantCopy();
          PrintTransaction(online);
        }
      }
    } else if (!background) {
      PrintTransaction(online);
    }
  }
  // The caller resets the record next, so a receipt still printing from it must finish first.
  WaitPrintTransaction();
  return online;
}

int DoCampaignBalance(int n) {
  TranObj &t = g_TranObj;
  static const char kTitle[] = "موجودی ولمور";
  OpenPrinterForFirstPrint();
  RestoreCard();
  t.nCampaignIdx = n - 1;
  t.bVelmorSale = 1;
  t.TransType = TRANS_CAMPAIGN_BALANCE;
  t.bIsVAS = 1;
  int r = GetPin();
  if (r != 0) return r;
  SetCommReqField();
  r = OnlineCommProc(0, 0);
  if (r == 0 && strncmp(t.RespCode, "00", 2) == 0) {
    beep(2580, 300);
    char amount[32], line2[64];
    GroupedAmount(TranSlot(&t, TRAN_SLOT_F4), amount, sizeof amount);
    // An empty amount text is shown as 0.
    snprintf(line2, sizeof line2, "مبلغ %s ریال", amount[0] ? amount : "0");
    // Only this branch lets the customer decline the receipt; the other shows the balance and then
    // prints regardless.
    if (!m_bIs3000seri) {
      const int a = DispYesNo(kTitle, "چاپ رسید", line2, "خیر", "بلی", 1);
      if (a != 1) return a;
    } else {
      DispMsgBox(MSGBOX_INFO, kTitle, line2, NULL, 10000);
    }
    PrintTransaction(0);
  } else {
    FlowErrorNumberBox();
  }
  return r;
}

// The card is held outside the record only while this menu runs: each way out wipes the copies.
// Once a campaign is settled the return is 0, whatever the sale or balance returned.
int VelmorCampaignMenu(void) {
  KeepCard();
  if (bIsDeviceIsReady() != 1) {
    ForgetCard();
    return 22;
  }
  UIDispCls();
  const int kind = SelectVelmorType();
  if (kind != 1 && kind != 2) {
    ForgetCard();
    return 22;
  }
  const int n = DoCampaignInquiry();
  if (n == 0) {
    ForgetCard();
    ResetTran();
    return 22;
  }
  // Must come before the reset, which would otherwise leave no card to save; the sale or balance
  // restores it into the fresh record.
  KeepCard();
  ResetTran();
  if (kind == 1) DoCampaignSale(n);
  else DoCampaignBalance(n);
  ResetTran();
  DisconnectHostWithMsg(1);
  ForgetCard();
  return 0;
}
