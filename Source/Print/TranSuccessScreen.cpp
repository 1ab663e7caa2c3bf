// The summary of an approved transaction: shop, card, trace and reference,
// date, time and amount, and how to get the receipt.
#include "TranSuccessScreen.h"

#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "FeedbackThreads.h"
#include "HostLists.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

constexpr int kWhite = 2;
constexpr int kYellow = 7;

// Leaves the chosen font current, so all later text uses it until the next call; the height
// returned is for spacing the rows.
int SelectFont(int size) {
  IDirectFBFont *f = UIDispGetFont(FONT_FARSI, size);
  UIDispSetFont(f);
  return UIFontHeight(f);
}

void Label(int y, int h, const char *text, int colour) {
  UIDispText(160, y, 145, h, 2, ConvTextForDisp(text), colour, 0);
}

// farsi is false for digits and ready-made text, which are drawn as they are without conversion.
void Value(int y, int h, const char *text, bool farsi, int colour) {
  UIDispText(15, y, 145, h, 0, farsi ? ConvTextForDisp(text) : text, colour, 0);
}

// First six and last four digits: nothing more of a card number is ever shown.
void MaskedCard(const TranObj &t, char *out, size_t size) {
  // For this entry method the text comes from szPanTail and field 2 is not read.
  if (t.CardEntryMethod == 2) {
    snprintf(out, size, "****%.5s", t.szPanTail);
    return;
  }
  const char *pan = TranSlot(&t, TRAN_SLOT_F2);
  size_t n = strnlen(pan, 19);
  // Below ten digits the first six and last four would overlap and give the whole number away, so
  // only stars are shown. From ten on, n - 4 finds the true tail: offset 12 for 16 digits, 15 for
  // 19.
  if (n < 10) {
    snprintf(out, size, "****");
    return;
  }
  snprintf(out, size, "%.6s****%.4s", pan, pan + n - 4);
}

}  // namespace

// Returns an empty text, not null, for a digit without a unit, '3' among them, so callers can
// format the result directly.
const char *CampaignUnitOf(char digit, bool kilogramsFor89) {
  switch (digit) {
    case '0': return "ریال";
    case '1': return "دلار";
    case '2': return "یورو";
    case '4': return "تعداد";
    case '5': return "کوپن";
    case '6': return "کیلوگرم";
    case '7': return "لیتر";
    case '8':
    case '9': return kilogramsFor89 ? "کیلوگرم" : "";
    default: return "";
  }
}

// Rows are placed by adding each row's height to y from the top down. Everything is read from
// g_TranObj, which must still hold the approved transaction.
void ShowTranSuccess(void) {
  UIScreenGuard guard;
  const TranObj &t = g_TranObj;
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, "../images/icon_tran_ok.png");

  const int h22 = SelectFont(22);
  UIDispText(10, h22 - 20, 300, h22 + 5, 1, ConvTextForDisp("** تراکنش موفق **"), kWhite, 0);

  int h20 = SelectFont(20);
  int y = h22;
  char text[160];
  CfgText("TERMINAL.NAME", text, 100);
  Label(y, h20, "فروشگاه:", kWhite);
  Value(y, h20, text, true, kWhite);

  y += h20 + 2;
  Label(y, h20, t.szIssuerName, kWhite);
  MaskedCard(t, text, sizeof text);
  Value(y, h20, text, false, kWhite);

  y += h20 + 2;
  char tid[10], yekta[15];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  CfgText("ACQS._1.HOST.YEKTAID", yekta, sizeof yekta);
  // Without a second identifier the row shows the terminal number alone; with one, both share the
  // row in a smaller font.
  if (!yekta[0]) {
    Label(y, h20, "پایانه:", kWhite);
    Value(y, h20, tid, false, kWhite);
  } else {
    SelectFont(16);
    Label(y, h20, "پایانه/کارتخوان:", kWhite);
    snprintf(text, sizeof text, "%s-%s", tid, yekta);
    Value(y, h20, text, false, kWhite);
  }

  y += h20 + 2;
  // The font shrinks to fit both numbers, but the row keeps the height h20 of the larger font, so
  // the spacing stays even.
  SelectFont(18);
  Label(y, h20, "پپیگیری/مرجع:", kWhite);
  snprintf(text, sizeof text, "%.6s-%.12s", TranSlot(&t, TRAN_SLOT_F11), TranSlot(&t, TRAN_SLOT_F37));
  Value(y, h20, text, false, kWhite);

  y += h20 + 5;
  h20 = SelectFont(20);
  JalaliDate d = GregorianToJalali(t.szTranDate);
  snprintf(text, sizeof text, "%04d/%02d/%02d", (int)d.year, (int)d.month, (int)d.day);
  UIDispText(160, y, 145, h20, 2, text, kWhite, 0);
  const char *f12 = TranSlot(&t, IsoRecordOffset(12));
  snprintf(text, sizeof text, "%2.2s:%2.2s:%2.2s", f12, f12 + 2, f12 + 4);
  Value(y, h20, text, false, kWhite);

  y += h20 + 2;
  const int h28 = SelectFont(28);
  char digits[24];
  snprintf(digits, sizeof digits, "%.12s", TranSlot(&t, TRAN_SLOT_F4));
  StripLeadingZeros(digits);
  if (t.TransType != TRANS_CAMPAIGN_SALE) {
    Label(y, h28, "مبلغ:", kWhite);
    snprintf(text, sizeof text, "%s ریال", FormatAmountComma(digits));
  } else {
    const VelmorCampaign *c = ChosenCampaign();
    // With no campaign chosen the digit is 0, which gives an empty unit and ungrouped digits.
    const char digit = c ? c->cUnit : 0;
    // Only the currency units get thousands separators; counts and weights are shown as plain
    // digits.
    const bool grouped = digit == '0' || digit == '1' || digit == '2';
    const char *unit = CampaignUnitOf(digit, true);
    Label(y, h28, "خرید:", kWhite);
    snprintf(text, sizeof text, "%s %s", grouped ? FormatAmountComma(digits) : digits, unit);
  }
  Value(y, h28, text, true, kWhite);

  // Above the print limit the yellow key is offered for a receipt; under it the customer is
  // pointed to the reprint in the reports menu.
  if (!IsUnderPrintLimit()) {
    y += h28;
    Label(y, h28, "دریافت رسید:", kYellow);
    Value(y, h28, "دکمه زرد", true, kYellow);
  } else {
    h20 = SelectFont(20);
    y += h20;
    UIDispText(10, y, 300, h20 + 5, 1, ConvTextForDisp("درصورت نیاز به  رسید"), kYellow, 0);
    y += h20;
    Value(y, h20, "ازمنو گزارشات رسید مجدد گرفته شود", true, kYellow);
  }
  UIDispFlip();
  // Started after the flip, so the summary is already on screen when the melody begins on its own
  // thread.
  StartThreadBeepTranOK();
}
