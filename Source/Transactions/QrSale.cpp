// The QR purchase (a payment request to the host, its QR code, the payment
// check and the list inquiry) and the campaign wallet's payment link.
#include "QrSale.h"

#include <stdio.h>
#include <string.h>

#include <functional>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "FlowSteps.h"
#include "HostCounters.h"
#include "HostItems.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "PrintImages.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReportScreens.h"
#include "ReqHeader.h"
#include "ScreenLib.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"
#include "varn.h"

namespace {

const char kTitle[] = "خرید کیو آر";
const char kQrPicture[] = "../images/yesnoreceipt_QR.png";
const char kQrFile[] = "/home/user0/ZAVPOS/barcode.png";
constexpr int kPollMs = 5;

struct Rect {
  int x, y, w, h;
};
bool Touched(const Rect &r) { return TouchInRect(r.x, r.y, r.w, r.h) != 0; }

// A question over the QR code: 1 yes, 0 no, -2 when nobody answered in time.
// The letter key shows the code larger (redraw).
int AskOverQr(const std::function<void(bool)> &draw) {
  // The touch panel is opened before the first drawing, and each answer leaves the loop by break
  // so that TouchClose runs. A new exit must do the same.
  TouchOpen();
  draw(false);
  UIFlushKeys();
  int seconds = CfgNumber("QRTRANSACTION.QUESTIONTIMEOUT", 6);
  // A setting of zero or less becomes 60 seconds, so the question cannot end at once.
  if (seconds <= 0) seconds = 60;
  const unsigned limit = (unsigned)seconds * 1000u;
  const unsigned start = sysGetTimerCount();
  int r = -2;
  for (;;) {
    if (TouchPoll()) {
      if (Touched({152, 108, 150, 121})) {
        r = 1;
        break;
      }
      if (Touched({0, 108, 150, 121})) {
        r = 0;
        break;
      }
      // A touch outside both answer areas is dropped and the question goes on.
      TouchReset();
    } else if (const int key = UIPollKey()) {
      if (key == KEY_ENTER) {
        r = 1;
        break;
      }
      if (key == KEY_CANCEL) {
        r = 0;
        break;
      }
      // Enlarging does not restart the time limit, which counts from the first drawing. The larger
      // view stays up, and the same keys and touch areas still answer.
      if (key == KEY_ALPHA) draw(true);
    } else if (sysGetTimerCount() - start >= limit) {
      break;
    }
    sysDelayMs(kPollMs);
  }
  TouchClose();
  return r;
}

// The field-61 text of the last answer; empty when it carried none.
void LastQrText(char *out, size_t size) {
  const unsigned char *image = g_TranObj.IsoImage;
  out[0] = 0;
  // The slot is read only when the bitmap marks field 61 as present.
  if (!BitmapTestBit(IsoSlot(image, 1), 61)) return;
  int n = IsoGetLength(image, 61);
  if (n < 0) n = 0;
  if (n > IsoSlotMaxLen(61)) n = IsoSlotMaxLen(61);
  // The length is cut to the slot's maximum and then to the buffer less one, which leaves room for
  // the terminator. The text itself starts two bytes into the slot.
  if ((size_t)n >= size) n = (int)size - 1;
  memcpy(out, IsoSlot(image, 61) + 2, (size_t)n);
  out[n] = 0;
}

void ReadMobile(const char *key, char *slot, size_t size) {
  memset(slot, 0, size);
  CfgText(key, slot, (int)size);
}

// The mobile texts of a new purchase: their first 11 characters zeros.
void ZeroMobile(char *slot, size_t size) {
  const size_t n = strnlen(slot, size - 1);
  memset(slot, '0', 11 < size - 1 ? 11 : size - 1);
  // Characters after the eleventh are kept. A text of 11 or fewer gets no terminator here and
  // relies on the zeros that ReadMobile put behind it.
  if (n > 11) slot[n] = 0;
}

void StoreMobile(const char *key, const char *slot, size_t size) {
  PutCfgData(key, slot, (int)strnlen(slot, size - 1));
}

// The digits an entered invoice number may have: the request sends it behind
// the serial number and four digits of the trace number, and the whole must
// fit its slot.
int InvoiceRoom() {
  char sn[13];
  ReadTerminalSerial(sn);
  const int serialPart = strlen(sn) > 4 ? (int)strlen(sn) - 4 : 0;
  // A serial of ten characters counts as 6, and 5 more come off for the trace part. The result can
  // be zero or negative, which the caller must refuse; the cap of 12 keeps the entry within
  // NewPurchase's 16-byte buffer.
  const int room = (int)sizeof g_TranObj.szInvoiceNo - 1 - serialPart - 5;
  return room < 12 ? room : 12;
}

// Prepares a payment check for the purchase whose reference DoQRInquiry left in QRTranRRN_. That
// copy lives outside g_TranObj, so NewPurchase can call ResetTran and then rebuild the request
// from it.
void InquiryOfLast() {
  TranObj &t = g_TranObj;
  memset(t.szQRRef, 0, sizeof t.szQRRef);
  memcpy(t.szQRRef, QRTranRRN_, strnlen(QRTranRRN_, sizeof QRTranRRN_));
  t.TransType = TRANS_QR;
  t.nQRState[1] = 1;
  t.nQRState[0] = 2;
}

bool Approved() { return strncmp(g_TranObj.RespCode, "00", 2) == 0; }

// Runs in two stages: the payment request, whose answer brings the QR code, then payment checks
// until the sale is approved, refused or given up. Failures before the request return their own
// code; once it has been sent the result is 0 whatever the outcome.
int NewPurchase() {
  TranObj &t = g_TranObj;
  int r = GetAmount(1, 0);
  if (r != 0) return r;
  ZeroMobile(t.szQRMobile1, sizeof t.szQRMobile1);
  ZeroMobile(t.szQRMobile2, sizeof t.szQRMobile2);
  const int room = InvoiceRoom();
  if (room < 1) {
    DispMsgBox(MSGBOX_ERROR, "پیغام سیستم", "خطا در پردازش", NULL, 2000);
    return 22;
  }
  char invoice[16] = "";
  r = GetInput(kTitle, "شماره فاکتور را وارد کنید", "* شماره فاکتور تکراری نباشد *", 1, 0, 1, room, invoice);
  if (r != 0) return r;
  // Stored only once the purchase goes ahead: a cancelled entry leaves them as they were.
  StoreMobile("QRTRANSACTION.MOBILE1", t.szQRMobile1, sizeof t.szQRMobile1);
  StoreMobile("QRTRANSACTION.MOBILE2", t.szQRMobile2, sizeof t.szQRMobile2);
  memset(t.szInvoiceNo, 0, sizeof t.szInvoiceNo);
  memcpy(t.szInvoiceNo, invoice, strnlen(invoice, sizeof t.szInvoiceNo - 1));
  t.TransType = TRANS_QR;
  t.nQRState[0] = 1;
  const int k = DoQRInquiry(1);
  ResetTran();
  // Only an approved request answered with yes goes on to the check. After a no or a timeout, the
  // payment can still be checked from the menu, because the reference was saved.
  if (k != 1) return 0;
  for (;;) {
    InquiryOfLast();
    DoQRInquiry(0);
    if (Approved()) {
      ShowQRTrans();
      break;
    }
    // Only code 25 leads to another try. Yes repeats the inquiry, no prints, and a timeout (-2)
    // ends without printing.
    if (strncmp(t.RespCode, "25", 2) != 0) break;
    const int again = ShowQRAskRetry();
    if (again == 1) continue;
    if (again == 0) PrintTransaction(0);
    break;
  }
  ResetTran();
  return 0;
}

}  // namespace

// Gives the item 1 to 3, 0 for cancel, or -2 after ten seconds without a choice; the enter key
// counts as item 1.
int QRMenu(void) {
  TouchOpen();
  {
    UIScreenGuard g;
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
    UIDispCls();
    UIDispPicture(0, 0, 320, 216, Bmp_Display_QR_Menu);
    UIDispFlip();
  }
  UIFlushKeys();
  unsigned start = sysGetTimerCount();
  for (;;) {
    int r = -1;
    if (TouchPoll()) {
      // The order of these tests matters because the areas overlap. A touch at (200, 110) lies in
      // both the first and the second and gives 1.
      if (Touched({0, 0, 260, 120})) r = 1;
      else if (Touched({160, 108, 150, 121})) r = 2;
      else if (Touched({0, 108, 150, 121})) r = 3;
      else TouchReset();
    } else if (const int key = UIPollKey()) {
      switch (key) {
        case KEY_ENTER:
        case '1': r = 1; break;
        case '2': r = 2; break;
        case '3': r = 3; break;
        case KEY_CANCEL: r = 0; break;
        // An unassigned key restarts the ten seconds; a touch outside the areas does not.
        default: start = sysGetTimerCount(); break;
      }
    } else if (sysGetTimerCount() - start >= 10000) {
      r = -2;
    }
    if (r != -1) {
      TouchClose();
      return r;
    }
    sysDelayMs(kPollMs);
  }
}

int ShowQRAskPrint(const char *text) {
  // When the image cannot be made, the question is still asked, only without the code.
  const bool drawn = MakeQRImage(text) == 0;
  const int r = AskOverQr([&](bool larger) {
    UIScreenGuard g;
    UIDispCls();
    if (!larger) {
      UIDispSetFont(UIDispGetFont(FONT_FARSI, 25));
      UIDispPicture(0, 0, 320, 35, IMG_HEADER);
      UIDispText(10, 8, 300, 28, 1, ConvTextForDisp("آیا نیاز به چاپ می باشد؟"), 2, 0);
      UIDispPicture(0, 35, 320, 181, kQrPicture);
      if (drawn) UIDispPicture(110, 40, 120, 120, kQrFile);
    } else if (drawn) {
      UIDispPicture(90, 40, 140, 140, kQrFile);
    }
    UIDispFlip();
  });
  // A timeout counts as no here, unlike in ShowQRAskRetry, which passes -2 on.
  return r == 1 ? 1 : 0;
}

int ShowQRAskRetry(void) {
  char text[1000];
  LastQrText(text, sizeof text);
  const bool drawn = text[0] && MakeQRImage(text) == 0;
  return AskOverQr([&](bool larger) {
    UIScreenGuard g;
    UIDispCls();
    if (!larger) {
      UIDispPicture(0, 0, 320, 216, kQrPicture);
      if (drawn) UIDispPicture(80, 0, 155, 155, kQrFile);
    } else if (drawn) {
      UIDispPicture(90, 40, 140, 140, kQrFile);
    }
    UIDispFlip();
  });
}

// Sends the request that the caller has set up in nQRState. With showQr it displays the returned
// code and gives 1 only for a yes; otherwise it gives 0 even when approved, so callers look at
// RespCode for the outcome.
int DoQRInquiry(int showQr) {
  TranObj &t = g_TranObj;
  t.TransType = TRANS_QR;
  t.bInvoice = 1;
  t.bIsVAS = 1;
  FlowConnectStep();
  const int r = OnlineCommProc(0, 0);
  if (r == 0 && Approved()) {
    if (!showQr) {
      DisplayResp();
      return 0;
    }
    const int k = ShowQRAskRetry();
    // The reference is saved whatever the answer was, since InquiryOfLast needs it for a later
    // check.
    memset(QRTranRRN_, 0, sizeof QRTranRRN_);
    memcpy(QRTranRRN_, t.szInvoiceNo, strnlen(t.szInvoiceNo, sizeof QRTranRRN_ - 1));
    if (k == 0) {
      PrintTransaction(0);
      return 0;
    }
    return k == 1 ? 1 : 0;
  }
  FlowErrorNumberBox();
  return 0;
}

int ManageQRTrans(void) {
  TranObj &t = g_TranObj;
  printf("ManageQRTrans: QR menu\n");
  fflush(stdout);
  if (bIsDeviceIsReady() != 1) return 22;
  ReadMobile("QRTRANSACTION.MOBILE1", t.szQRMobile1, sizeof t.szQRMobile1);
  ReadMobile("QRTRANSACTION.MOBILE2", t.szQRMobile2, sizeof t.szQRMobile2);
  UIDispCls();
  switch (QRMenu()) {
    // A new purchase runs its own inquiries and reset, while items 2 and 3 only set the state and
    // share the single inquiry below.
    case 1: return NewPurchase();
    case 2: InquiryOfLast(); break;
    case 3:
      t.nQRState[0] = 3;
      t.nQRState[1] = 3;
      t.TransType = TRANS_QR;
      break;
    default: return 22;
  }
  DoQRInquiry(0);
  if (Approved()) ShowQRTrans();
  ResetTran();
  return 0;
}

int MakeQRPayLink(const char *amount12, const char *date, const char *time, char *out, int size) {
  char prefix[101], tid[10], amount[13];
  CfgText("QRTRANSACTION.LINKPREFIX", prefix, sizeof prefix);
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  snprintf(amount, sizeof amount, "%.12s", amount12);
  // The twelve-digit amount goes into the link without its leading zeros: 000000050000 becomes
  // 50000. The trace number does the opposite and is padded to six digits, 42 becoming 000042.
  StripLeadingZeros(amount);
  const int n = snprintf(out, (size_t)size, "%s?d=%s%s&t=%s&i=34&c=ir&a=%s&s=%06d", prefix, date, time, tid, amount,
                         CfgNumber("TRANSACTION.STAN", 10));
  // A link that was cut short would be unusable, so the output is emptied and -1 returned.
  // Otherwise the result is the link's length.
  if (n < 0 || n >= size) {
    out[0] = 0;
    return -1;
  }
  return n;
}

int VelmorQRSale(void) {
  TranObj &t = g_TranObj;
  char date[16] = "", time[16] = "";
  // The date and time are taken once, before the amount is typed, so the link and the receipt
  // carry the same values.
  GetDateTime(date, time);
  t.bQRPay = 1;
  const int r = GetAmount(1, 0);
  if (r != 0) {
    // Code 25 goes back without a message; other failures are shown first.
    if (r != 25) DispMsgBox(MSGBOX_ERROR, NULL, "مبلغ ورودی اشتباه است", NULL, 1000);
    return r;
  }
  // This must come before the link is built, because MakeQRPayLink reads the trace number from the
  // settings.
  IncStan();
  char link[256];
  if (MakeQRPayLink(TranSlot(&t, TRAN_SLOT_F4), date, time, link, sizeof link) < 0) {
    DispMsgBox(MSGBOX_ERROR, "پیغام سیستم", "خطا در پردازش", NULL, 2000);
    return 0;
  }
  if (ShowQRAskPrint(link) == 1) PrintVelmorQRReceipt(date, time, link);
  return 0;
}
