// Bill payment: a bill inquiry and, once the host approves it, the payment on
// the same record; from the keypad, a barcode scanner typing into the key
// stream, or the cash register.
#include "Bill.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "FlowSteps.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "RespAddData.h"
#include "Startup.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"
#include "varn.h"

const char *Bmp_Display_barcodescanner = "../images/barcodescanner.png";
const char *Bmp_Display_Main_Menu_Barcode = "../images/mainmenubarcode.png";

namespace {

const char kTitle[] = "پرداخت قبض";
const char kSystem[] = "پیغام سیستم";
const char kBadBillId[] = "شناسه قبض نامعتبر می باشد";
const char kBadPayId[] = "شناسه  نامعتبر می باشد";
constexpr int kIdMax = 18;           // digits of a typed ID
constexpr int kScanCodes = 127;      // key codes the scan buffer holds
constexpr unsigned kScanMs = 25000;  // the whole scan, from its start
constexpr int kKeyEnter = 13, kKeyCancel = 27;

int Byte(int r) { return r & 0xFF; }

void CopyText(char *dst, size_t size, const char *src) { snprintf(dst, size, "%s", src); }

// A payment ID carries the amount before its last 5 digits: a shorter one has
// none and is refused with the ID's own error.
bool PayIdAccepted(const char *bill, const char *pay) { return strlen(pay) >= 5 && CheckPayIdDigit(bill, pay) == 1; }

}  // namespace

const char *BillServiceTitle(const char *billId) {
  static const char *const kNames[] = {"قبض آب", "قبض برق", "قبض گاز", "قبض تلفن", "قبض موبایل", "قبض شهرداری"};
  const size_t len = strlen(billId);
  if (len < 2) return kTitle;
  const char code = billId[len - 2];
  return code >= '1' && code <= '6' ? kNames[code - '1'] : kTitle;
}

int AskBillAmount(const char *title, const char *amountDigits) {
  char grouped[40];
  CopyText(grouped, sizeof grouped, amountDigits);
  InsertSeparator(grouped, ',', 3);
  char line[80];
  snprintf(line, sizeof line, "مبلغ %s ریال", grouped);
  return DispYesNo(title, "مبلغ قبض", line, "خیر", "بلی", 1);
}

namespace {

int AskPayIdAmount(const char *title, const char *pay) {
  char amount[16];
  GetBillAmountFromPayId(pay, amount);
  return AskBillAmount(title, amount);
}

// The card of the inquiry when the external PIN pad will read the real one.
int PlaceholderCard() {
  char pan[24] = "", track2[48] = "";
  GetCfgData("TRANSACTION.BILLPLACEHOLDERPAN", pan, sizeof pan);
  GetCfgData("TRANSACTION.BILLPLACEHOLDERTRACK2", track2, sizeof track2);
  const size_t n = strlen(pan);
  const bool ok = n >= 13 && n <= 19 && strspn(pan, "0123456789") == n && strncmp(track2, pan, n) == 0 &&
                  track2[n] == '=' && strlen(track2) <= 37;
  if (!ok) {
    DispMsgBox(MSGBOX_ERROR, kSystem, "خطا در پردازش", NULL, 2000);
    return 22;
  }
  TranObj &t = g_TranObj;
  CopyText(TranSlot(&t, TRAN_SLOT_F2), 20, pan);
  CopyText(TranSlot(&t, TRAN_SLOT_F35), 38, track2);
  return -1;
}

// The card for the inquiry: already swiped, the placeholder, or a swipe now.
int BillCardStep() {
  if (g_TranObj.CardEntryMethod == 1) return -1;
  if (GetPinpadMode() != 0) return PlaceholderCard();
  const int r = WaitForCardSwipeTrans(1, 30);
  return r != 0 ? r : -1;
}

// A typed ID of 1 to 18 digits, asked again while check says it is wrong.
int AskId(const char *prompt, char *out, const char *badText, bool (*check)(const char *, const char *),
          const char *bill) {
  for (;;) {
    out[0] = 0;
    const int r = GetInput(kTitle, prompt, NULL, 1, 0, 1, kIdMax, out);
    if (r != 0) return Byte(r);
    if (check(bill, out)) return -1;
    DispMsgBox(MSGBOX_ERROR, kSystem, badText, NULL, 2000);
  }
}

bool BillIdAccepted(const char *, const char *bill) { return CheckBillIdDigit(bill) == 1; }

// Ordinary bill by keypad: both IDs, the amount they carry and the PIN.
int TypedBill(char *bill, char *pay, const char **title) {
  int r = AskId("شناسه قبض", bill, kBadBillId, BillIdAccepted, NULL);
  if (r != -1) return r;
  r = AskId("شناسه پرداخت", pay, kBadPayId, PayIdAccepted, bill);
  if (r != -1) return r;
  *title = BillServiceTitle(bill);
  r = AskPayIdAmount(*title, pay);
  if (r != 1) return Byte(r);
  return FlowPinStep(1);
}

// The inquiry bill: its kind and the subscriber's ID; no amount, no PIN.
int InquiryBill() {
  TranObj &t = g_TranObj;
  t.bIsVAS = 1;
  t.bBillInquiry = 1;
  SelectBillType();
  char id[kIdMax + 1] = "";
  const int r = GetInput(kTitle, "شناسه قبض", NULL, 1, 0, 1, kIdMax, id);
  if (r != 0) return Byte(r);
  CopyText(t.szInquiryID, sizeof t.szInquiryID, id);
  return -1;
}

// Journalling and advice bookkeeping of an approved payment.
void PaidBookkeeping() {
  TranObj &t = g_TranObj;
  ProcessRespAddData();
  SetTranDateTimeFromHost();
  if (strncmp(t.RespCode, "00", 2) != 0 ||
      strncmp(reinterpret_cast<const char *>(IsoSlot(t.IsoImage, 0)), "0210", 4) != 0)
    return;
  SaveTranData();
  if (IsRefInvoiceTranType(t.TransType)) IncRefInvoice();
  // An advice went on file with the answer.
  if (IsVerifyTranType(t.TransType)) SendPendingTrans();
}

// The payment after an approved inquiry; -1 when it was answered.
int PayBill() {
  TranObj &t = g_TranObj;
  memcpy(TranSlot(&t, TRAN_SLOT_F39), "01", 3);
  memcpy(t.RespCode, "01", 2);
  if (OnlineCommProcBill() != 0) {
    bIsRelease = 1;
    DispMsgBox(MSGBOX_ERROR, "در حال پردازش", "ارتباط قطع شد", NULL, 1000);
    return 22;
  }
  PaidBookkeeping();
  return -1;
}

// The merchant copy of an approved payment when setting says so.
int SecondCopy(bool on, const char *title) {
  TranObj &t = g_TranObj;
  const char *mti = reinterpret_cast<const char *>(IsoSlot(t.IsoImage, 0));
  const bool paid = strncmp(t.RespCode, "00", 2) == 0 && (strncmp(mti, "0210", 4) == 0 || strncmp(mti, "0220", 4) == 0);
  if (!paid || m_bIs3000seri || !on) return 22;
  if (GetSecondPrintFast()) {
    sleep(3);
  } else if (DispYesNoReceipt(title, "چاپ رسید پذیرنده", NULL) != 1) {
    return 22;
  }
  SetMerchantCopy();
  PrintTransaction(0);
  return 22;
}

// Digits without their leading zeros ("0" for none but zeros).
const char *Significant(const char *digits) {
  while (*digits == '0' && digits[1]) ++digits;
  return digits;
}

// The payment goes with the amount of the inquiry's answer. One that is not
// the amount the customer confirmed is shown and asked again; an answer
// without an amount pays nothing. -1 to pay.
int AnswerAmountStep(const char *title, const char *confirmed) {
  TranObj &t = g_TranObj;
  char answer[13];
  snprintf(answer, sizeof answer, "%.12s", TranSlot(&t, TRAN_SLOT_F4));
  const size_t n = strlen(answer);
  const bool digits = n > 0 && strspn(answer, "0123456789") == n;
  if (digits && strcmp(Significant(answer), Significant(confirmed)) == 0) return -1;
  // Not paid: nothing after this may take the approved inquiry for the payment.
  memcpy(TranSlot(&t, TRAN_SLOT_F39), "-1", 3);
  memcpy(t.RespCode, "-1", 2);
  if (!digits) {
    DispMsgBox(MSGBOX_ERROR, title, "اشکال در دریافت اطلاعات", NULL, 2000);
    return 22;
  }
  const int a = AskBillAmount(title, Significant(answer));
  return a == 1 ? -1 : Byte(a);
}

// confirmed: the amount the customer confirmed before the inquiry, if any.
int Exchange(const char *title, const char *confirmed) {
  TranObj &t = g_TranObj;
  SetCommReqField();
  usleep(1400);
  const int r = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)r;
  if (r != 0) {
    DisplayResp();
    return 22;
  }
  if (strncmp(t.RespCode, "00", 2) == 0) {
    if (confirmed) {
      const int a = AnswerAmountStep(title, confirmed);
      if (a != -1) return a;
    }
    DispMsgBox(MSGBOX_SEND_RECEIVE, NULL, "در حال ارسال", NULL, 0);
    // The payment of an ordinary bill goes with the inquiry's STAN.
    if (!t.bBillInquiry) DecStan();
    const int p = PayBill();
    if (p != -1) return p;
  }
  DisplayResp();
  PrintTransaction(0);
  return SecondCopy(GetCfgInt("TERMINAL.SECONDPRINTBILL") != 0, title);
}

}  // namespace

void SelectBillType() {
  static int s_choice = 1;
  static const char *const kItems[] = {"توانیر", "آب و فاضلاب", "تلفن", "گاز"};
  UIDispCls();
  const int r = ListMenu("نوع استعلام را انتخاب کنید؟", 0, kItems, 4, s_choice, 1, 1);
  s_choice = r > 0 ? r : 1;
  if (r >= 1 && r <= 4) g_TranObj.nBillInquiryKind = r;
}

void ShowBarcodeScannerScreen(void) {
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, Bmp_Display_barcodescanner);
  UIDispFlip();
}

int ShowBarcodeMenuScreen(void) {
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, Bmp_Display_Main_Menu_Barcode);
  UIDispFlip();
  TouchOpen();
  const unsigned start = sysGetTimerCount();
  while (sysGetTimerCount() - start < 120000) {
    const int k = kbGetKeyMs(10);
    if (k == kKeyEnter || k == 8 || k == kKeyCancel) break;
    if (TouchPoll()) break;
  }
  TouchClose();
  return 1;
}

int ScanBillBarcode(char *bill, char *pay) {
  ShowBarcodeScannerScreen();
  const unsigned start = sysGetTimerCount();
  char text[kScanCodes + 1];
  int n = 0;
  for (;;) {
    const unsigned spent = sysGetTimerCount() - start;
    if (spent >= kScanMs) return 0;
    const int k = UIPollKey();
    if (k <= 0) {
      sysDelayMs(5);
      continue;
    }
    if (k == kKeyCancel) return 0;
    if (k == kKeyEnter) break;
    // A key code wider than a byte is no scanned character; the buffer's end
    // without the carriage return is no whole scan either.
    if (k > 0xFF || n == kScanCodes) return 0;
    text[n++] = (char)k;
  }
  text[n] = 0;
  if (n < 4) return 0;
  snprintf(bill, 14, "%.13s", text);
  char raw[14];
  snprintf(raw, sizeof raw, "%.13s", n > 13 ? text + 13 : "");
  StripLeadingZerosCopy(raw, pay);
  if (n <= 13) pay[0] = 0;
  return 1;
}

int GetBillIDPaymetFromBarcode(char *bill, char *pay) {
  if (ScanBillBarcode(bill, pay) != 1) return 0;
  if (CheckBillIdDigit(bill) != 1) {
    DispMsgBox(MSGBOX_ERROR, kSystem, kBadBillId, NULL, 2000);
    return 0;
  }
  if (!PayIdAccepted(bill, pay)) {
    DispMsgBox(MSGBOX_ERROR, kSystem, kBadPayId, NULL, 2000);
    return 0;
  }
  if (AskPayIdAmount(BillServiceTitle(bill), pay) != 1) return 0;
  if (TranSlot(&g_TranObj, TRAN_SLOT_F2)[0] && GetPin() != 0) return 0;
  return 1;
}

int BillPayTrans(const char *billIn, const char *payIn, int barcode) {
  printf("BillPayTrans(%d)\n", barcode);
  fflush(stdout);
  static int lastChoice = 1;
  TranObj &t = g_TranObj;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  t.bFixedAmountItem = 0;
  char bill[kIdMax + 14] = "", pay[kIdMax + 14] = "";
  const char *title = kTitle;
  int r;
  bool toConfirm = false;
  if (barcode) {
    if (GetBillIDPaymetFromBarcode(bill, pay) == 0) return 22;
    title = BillServiceTitle(bill);
    TransTypeMenu = 7;
    t.TransType = TRANS_BILL_PAY;
    r = WaitForCardSwipeTrans(1, 30);
    if (r != 0) return r;
    r = GetPin();
    if (r != 0) return r;
  } else {
    r = BillCardStep();
    if (r != -1) return r;
    r = FlowSpecialRangeStep();
    if (r != -1) return r;
    if (billIn && strlen(billIn) >= 5) {
      CopyText(bill, sizeof bill, billIn);
      CopyText(pay, sizeof pay, payIn ? payIn : "");
      toConfirm = true;
    } else {
      UIDispCls();
      static const char *const kItems[] = {"قبض معمولی", "قبض استعلامی", "بارکد خوان"};
      const int choice = ListMenu(kTitle, 0, kItems, 3, lastChoice, 1, 1);
      if (choice >= 1 && choice <= 3) lastChoice = choice;
      switch (choice) {
        case 1:
          r = TypedBill(bill, pay, &title);
          if (r != -1) return r;
          break;
        case 2:
          r = InquiryBill();
          if (r != -1) return r;
          toConfirm = true;
          break;
        case 3:
          if (GetBillIDPaymetFromBarcode(bill, pay) == 0) return 22;
          title = BillServiceTitle(bill);
          break;
        default: return 22;
      }
    }
  }
  CopyText(t.szBillID, sizeof t.szBillID, bill);
  CopyText(t.szPayID, sizeof t.szPayID, pay);
  if (!toConfirm) {
    DisconnectHostWithMsg(0);
    StartPreDial();
  }
  r = FlowConfirmStep("TRANSACTION.CONFIRMATIONMSG.BILLPAY", title);
  if (r != -1) return Byte(r);
  // Every path but the inquiry bill and the IDs given asked the payment ID's amount.
  char confirmed[24] = "";
  if (!toConfirm) GetBillAmountFromPayId(pay, confirmed);
  return Exchange(title, toConfirm ? NULL : confirmed);
}

int BillPayTransPCPOS(void) {
  TranObj &t = g_TranObj;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  t.CardEntryMethod = -1;
  int r = BillCardStep();
  if (r != -1) return r;
  r = FlowConfirmStep("TRANSACTION.CONFIRMATIONMSG.BILLPAY", kTitle);
  if (r != -1) return Byte(r);
  SetCommReqField();
  r = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)r;
  if (r != 0) {
    DisplayResp();
    return 22;
  }
  if (strncmp(t.RespCode, "00", 2) != 0) {
    DisplayResp();
    PrintTransaction(0);
    return 22;
  }
  char amount[13];
  snprintf(amount, sizeof amount, "%.12s", TranSlot(&t, TRAN_SLOT_F4));
  StripLeadingZeros(amount);
  const int a = AskBillAmount(kTitle, amount);
  memcpy(TranSlot(&t, TRAN_SLOT_F39), "-1", 3);
  memcpy(t.RespCode, "-1", 2);
  if (a != 1) return Byte(a);
  r = FlowPinStep(1);
  if (r != -1) return r;
  r = PayBill();
  if (r != -1) return r;
  DisplayResp();
  PrintTransaction(0);
  return SecondCopy(IsSecondPrint() != 0, kTitle);
}

void BillPayFromBarcode(void) {
  char bill[32] = "", pay[32] = "";
  if (ScanBillBarcode(bill, pay) == 1) {
    g_TranObj.TransType = TRANS_BILL_PAY;
    TransTypeMenu = 7;
    BillPayTrans(bill, pay, 1);
  }
  ClearTranObjs();
  ResetTran();
  DisconnectHostWithMsg(0);
}
