// The lines of the listing reports: one job per journal record, so that a
// report of any length never needs more than one canvas.
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "PrintReceipt.h"
#include "ReportPrint.h"
#include "SaleTypeStatus.h"

namespace {

// The order of the tests ranks the flags when several are set: a sale with an identifier comes
// first, and a refund comes before the card kinds, so a refund on a welfare card is titled as a
// refund. The bill flag changes only the spacing of the fuel title.
const char *PurchaseTitle(const TranObj &t, bool bill) {
  if (t.bSaleWithID) {
    if (t.bSpecialBinCard) return "خرید بهین کارت";
    if (t.bRefahiCard) return "خرید رفاهی کارت";
    if (t.bAnbar) return "نگهداری و تعمیرات";
    return "خرید با شناسه";
  }
  if (t.bRefund) return "برگشت از خرید";
  if (t.bRefahiCard) return "خرید";
  if (t.bSpecialBinCard) return "خرید بهین کارت";
  if (t.bVelmorSale) return "خرید شبکه ولمور";
  if (t.bEasyPurchase) return "آسان خرید";
  if (t.bIsAsanKharidDarou) return IsSaleType_Alg68_69() ? "صنعت یار" : "دارو پرداخت";
  if (t.bGasCard || t.bFuelCard) return bill ? "خرید سوخت" : "خرید  سوخت";
  if (t.bNaan) return "خرید نان";
  if (t.bAnbar) return "نگهداری و تعمیرات";
  return "خرید";
}

// Types 33 and 5 are balance inquiries. Type 37 gets a purchase title only in the bill report; a
// type not listed gives an empty text, and the heading then starts with the slash.
const char *BlockTitle(int type, bool bill) {
  const TranObj &t = g_TranObj;
  if (type == 33 || type == 5) {
    if (t.bGasCard || t.bFuelCard) return "موجودی سوخت";
    return t.bVelmorSale ? "موجودی شبکه ولمور" : "موجودی";
  }
  if (type == 1 || type == 32 || (bill && type == 37)) return PurchaseTitle(t, bill);
  if (type == 7) return "پرداخت قبض";
  if (type == 8) return "خرید شارژ";
  return "";
}

void CardLine(const TranObj &t) {
  // For entry method 2 the line is built from the stored tail alone, up to five characters after
  // the stars, and no issuer name is shown.
  if (t.CardEntryMethod == 2) {
    char v[16];
    snprintf(v, sizeof v, "****%.5s", t.szPanTail);
    PrintText(v, ALIGN_LEFT);
    PrintLineFeed();
    return;
  }
  PrintLabelLine(MaskPan(FieldText(2)), t.szIssuerName);
}

// The setting chooses between two labelled lines and one joined line. The joined form drops the
// leading zeros of the trace number, 000123 becoming 123, and works on a copy because the
// stripping is done in place.
void ReferenceLines() {
  if (GetTwoLines() != 0) {
    PrintLabelLine(FieldText(37), "مرجع");
    PrintLabelLine(FieldText(11), "شماره پیگیری");
    return;
  }
  char stan[16], v[48];
  snprintf(stan, sizeof stan, "%s", FieldText(11));
  StripLeadingZeros(stan);
  snprintf(v, sizeof v, "%s/%s", stan, FieldText(37));
  char label[64];
  snprintf(label, sizeof label, "%s/%s", "مرجع", "پیگیری");
  PrintLabelLine(v, label);
  // Only the joined form moves the position down further, by the font height less 10.
  Current_YValue += nFontHeight - 10;
}

void TimeLine(const char *date, bool ownDateWhenShort) {
  const char *f12 = FieldText(12);
  char time[16], own[16];
  snprintf(time, sizeof time, "%.2s:%.2s:%.2s", f12, f12 + strnlen(f12, 2), f12 + strnlen(f12, 4));
  if (!date) date = "";
  // A date under five characters counts as missing. The bill report then takes the date from the
  // record itself, without falling back on the clock; the plain report prints what it was given.
  if (ownDateWhenShort && strlen(date) < 5) {
    ReceiptClock c = ClockFromRecord(false);
    snprintf(own, sizeof own, "%04d/%02d/%02d", c.date.year, c.date.month, c.date.day);
    date = own;
  }
  PrintLabelLine(time, date);
}

// Prints only for sale type 3 with a list amount, and not when sale type 2 also holds. The
// percentage is the second $-separated part of the setting, printed as it stands.
void DiscountLines(const TranObj &t) {
  if (IsSaleType2() || !IsSaleType3() || !t.bListAmount) return;
  PrintLabelLine(GroupedDigits(t.szTranAmtORG), "مبلغ اصلی");
  char d[24];
  snprintf(d, sizeof d, "%" PRId64, TextToInt64(t.szTranAmtORG) - FieldAmount());
  PrintLabelLine(FormatAmountComma(d), "مبلغ تخفیف");
  char data[128] = {0}, percent[64] = {0}, v[72];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  GetTokenDollar(data, 1, percent, sizeof percent);
  snprintf(v, sizeof v, "%s%%", percent);
  PrintLabelLine(v, "درصد تخفیف");
}

void SaleIdLines(const TranObj &t) {
  if (!t.bSaleWithID) return;
  if (!t.bSpecialPC670000) {
    if (CfgNumber("SALE_ALGORITHM.NO", 4) == 50) return;
    // The length is bounded by the field and the copy has one byte more, so an identifier that
    // fills the whole field still gets its terminator.
    size_t n = strnlen(t.szSaleID, sizeof t.szSaleID);
    char id[sizeof t.szSaleID + 1];
    snprintf(id, sizeof id, "%.*s", (int)n, t.szSaleID);
    // Up to 15 characters share a row with the label. Longer ones are centred with the label
    // beneath, and beyond 25 the smaller font is used; yekan 27 returns before the label, for the
    // lines that follow.
    if (n > 15) {
      if (n > 25) PrnFont(PF_YEKAN23);
      PrintCentred(id);
      PrnFont(PF_YEKAN27);
      PrintCentred(" شناسه");
    } else {
      PrintLabelLine(id, "شناسه");
    }
    return;
  }
  // "004|bill$payment|"
  char ids[sizeof t.szSaleID + 1] = {0}, bill[sizeof ids] = {0}, pay[sizeof ids] = {0};
  GetTokenPipe(t.szSaleID, 1, ids, sizeof ids);
  // The text between the first two bars is split again at the dollar sign, into the bill and the
  // payment identifier.
  GetTokenDollar(ids, 0, bill, sizeof bill);
  GetTokenDollar(ids, 1, pay, sizeof pay);
  PrintLabelLine(bill, "ش قبض");
  PrintLabelLine(pay, "ش پرداخت");
  if (t.nBillReceiptKind == 1) PrintCentred("انشعاب");
  else if (t.nBillReceiptKind == 2) PrintCentred("سایر در آمد ها");
}

void FuelLines(const TranObj &t) {
  if (!t.bGasCard && !t.bFuelCard) return;
  PrintLabelLine(GetFuelKindName(t.nTypeOil), "نوع");
  // Unit 1 turns cylinders into kilograms: 3 cylinders of 11 give 33. The cast comes before the
  // multiplication, so the product is formed in 64 bits.
  int64_t q = t.nGasUnit == 1 ? static_cast<int64_t>(t.nQuantity) * t.nGasDistributor[2] : t.nQuantity;
  char v[24];
  snprintf(v, sizeof v, "%" PRId64, q);
  PrintLabelLine(v, "کیلو مقدار");
}

// Prints one record from g_TranObj as a job of its own. The flag picks the middle part: discount
// lines for the plain report, identifier, bread basket and fuel for the bill report.
void Block(int type, const char *date, bool bill) {
  if (!HasPrinter()) return;
  const TranObj &t = g_TranObj;
  PrintJobLock job;
  g_PrePrintFlag = 0;
  OpenReportJob();
  // The first line keeps the font the previous job left.
  char title[160];
  snprintf(title, sizeof title, "%s/%s", BlockTitle(type, bill), "پایانه");
  PrintText(FieldText(41), ALIGN_LEFT);
  PrintText(PrnVis(title), ALIGN_RIGHT);
  PrnFont(PF_YEKAN27);
  PrintLineFeed();
  char yekta[16] = {0};
  CfgText("ACQS._1.HOST.YEKTAID", yekta, sizeof yekta);
  if (yekta[0]) PrintLabelLine(yekta, "کد کارتخوان");
  CardLine(t);
  ReferenceLines();
  TimeLine(date, bill);
  if (!bill) {
    DiscountLines(t);
  } else {
    SaleIdLines(t);
    if ((type == 37 || t.bNaan) && RespOk()) PrintNaanSection();
    FuelLines(t);
  }
  PrintLabelLine(AmountText(FieldText(4)), "مبلغ");
  PrintCentred("------------------------------");
  CloseReportJob(Current_YValue);
}

// One row under the headings of ColumnHeads: trace, time and amount, or reference and amount. The
// positions must match those headings. The amount carries no currency word because its heading
// names it.
void ColumnLine(bool trace) {
  if (!HasPrinter()) return;
  PrintJobLock job;
  OpenReportJob();
  PrnFont(PF_YEKAN27);
  if (trace) {
    const char *f12 = FieldText(12);
    char time[16];
    snprintf(time, sizeof time, "%.2s:%.2s:%.2s", f12, f12 + strnlen(f12, 2), f12 + strnlen(f12, 4));
    PrintText(FieldText(11), ALIGN_RIGHT);
    PrintText(time, ALIGN_CENTER);
  } else {
    PrintText(FieldText(37), ALIGN_RIGHT);
  }
  PrintText(GroupedDigits(FieldText(4)), ALIGN_LEFT);
  PrintLineFeed();
  CloseReportJob(Current_YValue);
}

}  // namespace

void PrintReportTranDetail(int type, const char *date) { Block(type, date, false); }

void PrintReportTranDetailBill(int type, const char *date) { Block(type, date, true); }

void PrintReportLineTrace(void) { ColumnLine(true); }

void PrintReportLineRRN(void) { ColumnLine(false); }
