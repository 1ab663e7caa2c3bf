// Receipt body of answered transactions.
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "PrintReceipt.h"
#include "ZAVPOS.h"

// Lays out the body of an answered transaction's receipt, from the identifiers down to the QR
// code. PrintSuccessTrans runs the sections in paper order on the shared pen and font, so a
// section that needs another font sets it before drawing. Vouchers take their own body and end
// early, and a declined transaction prints its response text in place of the amount.
// MakeReceiptCode builds a text kept in the transaction record: configured data, field 12, field
// 37, then field 12 again from its fourth character, cut to 44 characters. With 093015 in field 12
// that last part is 015.
const char *MakeReceiptCode() {
  char data1[41];
  CfgText("SALE_ALGORITHM.DATA1", data1, sizeof data1);
  char f12[8];
  snprintf(f12, sizeof f12, "%s", FieldText(12));
  char code[160];
  snprintf(code, sizeof code, "%s%s%s%s", data1, f12, FieldText(37), strlen(f12) > 3 ? f12 + 3 : "");
  snprintf(TranRec().szReceiptCode, sizeof TranRec().szReceiptCode, "%.44s", code);
  return TranRec().szReceiptCode;
}

static void PrintTimeDate(const ReceiptClock &c) {
  char t[16], d[16];
  // strnlen keeps the slices inside a short time text: 093015 gives 09:30:15, while 0930 gives
  // 09:30: with an empty last part.
  snprintf(t, sizeof t, "%.2s:%.2s:%.2s", c.time, c.time + strnlen(c.time, 2), c.time + strnlen(c.time, 4));
  snprintf(d, sizeof d, "%04d/%02d/%02d", c.date.year, c.date.month, c.date.day);
  PrintText(t, ALIGN_LEFT);
  PrintText(d, ALIGN_RIGHT);
  PrintLineFeed();
}

void PrintTimeDateLine(const ReceiptClock &c) { PrintTimeDate(c); }

// The first matching case prints and returns, so the order of the tests decides which layout a
// sale gets when several flags are set.
static void PrintSaleIdLines() {
  TranObj &t = TranRec();
  char buf[128];
  if (!t.bSaleWithID) {
    if (IsSaleAlg53() && CfgNumber("SALE_ID._1.STATUS", 10) == 0) {
      char name[64];
      CfgText("SALE_ID._1.NAME", name, sizeof name);
      PrintLabelLine(name, "شناسه");
      PrintLineFeed();
    }
    return;
  }
  if (t.bSpecialPC670000) {
    char part[64] = "", f0[64] = "", f1[64] = "";
    // Token 1 of the pipe-separated id holds two parts split by a dollar sign: 123$456 prints 123
    // as the bill number and 456 as the payment number. If the token is missing, both labels print
    // with blank values.
    if (GetTokenPipe(t.szSaleID, 1, part, sizeof part)) {
      GetTokenDollar(part, 0, f0, sizeof f0);
      GetTokenDollar(part, 1, f1, sizeof f1);
    }
    PrintLabelLine(f0, "ش قبض");
    PrintLabelLine(f1, "ش پرداخت");
    if (t.nBillReceiptKind == 1) PrintText(PrnVis("انشعاب"), ALIGN_CENTER);
    else if (t.nBillReceiptKind == 2) PrintText(PrnVis("سایر در آمد ها"), ALIGN_CENTER);
    PrintLineFeed();
    return;
  }
  if (t.bSaleAlg41) {
    const char *labels[3] = {"شماره مشتری", "شماره فاکتور", "تحویل دهنده"};
    for (int i = 0; i < 3; ++i) {
      // Emptied on each pass so that a missing field prints blank instead of repeating the one
      // before it.
      buf[0] = 0;
      if (!GetTokenPipe(t.szSaleData2, i, buf, sizeof buf)) buf[0] = 0;
      PrintLabelLine(buf, labels[i]);
    }
    return;
  }
  snprintf(buf, sizeof buf, "%.44s", t.szSaleID);
  if (t.bSaleID2) {
    PrintCentred("شناسه دولتی:");
    // The length is in bytes. Ids above 25 get the smaller font to fit on one row.
    if (strlen(buf) > 25) PrnFont(PF_YEKAN21);
    PrintText(PrnAuto(buf), ALIGN_CENTER);
    PrintLineFeed();
    return;
  }
  if (t.nIsMarket == 0) {
    if (IsSaleAlg50()) return;
    if (IsSaleAlg53()) {
      PrintLabelLine(buf, "شناسه");
      PrintLineFeed();
      return;
    }
    const char *label = CfgNumber("SALE_ALGORITHM.NO", 3) == 66 ? "شماره فاکتور" : "شناسه";
    // Up to 15 characters share a row with the label. Longer ids go centred below it, except for
    // special BIN cards, which print no long id here.
    if (strlen(buf) < 16) {
      PrintLabelLine(buf, label);
    } else if (!t.bSpecialBinCard) {
      PrnFont(PF_YEKAN27);
      PrintCentred(label);
      PrintText(PrnAuto(buf), ALIGN_CENTER);
      PrintLineFeed();
      PrintLineFeedTight();
    }
  } else if (t.nIsMarket == 3 || t.nIsMarket == 4) {
    if (strlen(buf) > 25) PrnFont(PF_YEKAN23);
    PrintText(PrnAuto(buf), ALIGN_CENTER);
    PrintLineFeed();
    PrnFont(PF_YEKAN27);
    PrintCentred("شناسه");
  }
}

void PrintBarcodeOfMode() {
  int mode = GetBarcodeMode();
  if (mode < 1) return;
  char digits[40] = "";
  char rrn[16], amt[16], stan[16];
  // Each part is cut to 15 characters, so a joined pair takes at most 30 of the 40 bytes in
  // digits.
  snprintf(rrn, sizeof rrn, "%s", FieldText(37));
  snprintf(amt, sizeof amt, "%s", FieldText(4));
  snprintf(stan, sizeof stan, "%s", ReceiptStan());
  switch (mode) {
    case 1: snprintf(digits, sizeof digits, "%s%s", rrn, amt); break;
    case 2: snprintf(digits, sizeof digits, "%s%s", stan, amt); break;
    case 3: snprintf(digits, sizeof digits, "%s", amt); break;
    case 4: snprintf(digits, sizeof digits, "%s", rrn); break;
    case 5: snprintf(digits, sizeof digits, "%s", stan); break;
    default: break;
  }
  PrnFont(PF_CODE128);
  // The font has to be chosen first, because nFontHeight is its height. If the bars would not fit,
  // the part drawn so far is printed and they start on a clean canvas.
  EnsureRows(2 * nFontHeight);
  PrintBarcode128(digits);
  // The three feeds below move by this font's height, not by the barcode font's.
  PrnFont(PF_TITR30);
  PrintLineFeed();
  PrintLineFeed();
  PrintLineFeed();
}

// A non-zero live means a fresh transaction and zero a reprint, which takes its date from the
// record. A non-zero compact uses smaller type and leaves out the clock row.
void PrintSuccessTrans(int type, int live, int compact) {
  TranObj &t = TranRec();
  // An approved live transaction of these types under the print limit leaves no paper at all.
  // Reprints and declined ones pass this test.
  if (live && RespOk() && IsType(type, {1, 2, 37}) && IsUnderPrintLimit()) return;
  if (!HasPrinter()) return;
  ReceiptClock clk = live ? ClockNow() : ClockFromRecord(false);
  // The time comes from field 12 in both cases, so a live receipt shows the transaction's time and
  // not the moment of printing.
  snprintf(clk.time, sizeof clk.time, "%.6s", FieldText(12));
  PrnFont(compact ? PF_YEKAN23 : PF_YEKAN27);
  if (type == 8) {
    PrintVoucherBody(live, compact, clk.date, clk.time);
  } else {
    if (type == 7) {
      if (!t.bBillInquiry) {
        PrintLabelLine(t.szBillID, "شناسه قبض");
        PrintLabelLine(t.szPayID, "شناسه پرداخت");
      } else {
        PrintLabelLine(t.szInquiryID, "شناسه قبض");
      }
    }
    if (!compact) PrintTimeDate(clk);
    PrintReferenceLines(false);
    if (type == 32 || type == 33) PrintCampaignSection(type);
    if ((type == 37 || t.bNaan) && RespOk()) PrintNaanSection();
    PrintSaleIdLines();
  }
  if (IsType(type, {1, 5, 7, 8, 12, 32, 33, 37})) {
    PrnFont(PF_YEKAN27);
    if (t.bSaleDataFlag || t.bSaleID2 || t.bFromPcPos) {
      for (int i = 0; i < 4; ++i) {
        char line[151];
        snprintf(line, sizeof line, "%.150s", t.szCustomerInfo[i]);
        // Empty lines are skipped without a feed, so they leave no gap on the paper.
        if (!line[0]) continue;
        if (i == 0 && CfgNumber("SALE_ALGORITHM.NO", 3) == 66) {
          PrintLabelLine(line, "شناسه واریز ");
        } else {
          PrintText(PrnAuto(line), ALIGN_CENTER);
          PrintLineFeed();
        }
      }
    }
    if (IsType(type, {1, 32, 37}) && RespOk()) PrintBarcodeOfMode();
    if (t.bSaleType && RespOk()) PrintSaleTypeSection();
  }
  if (type == 8) {
    PrintVoucherEnd();
    // Vouchers stop here, before the amount, banner, tax block and QR code.
    return;
  }
  if (RespOk()) PrintAmountSection();
  else PrintResponseText();
  if (type != 12) {
    PrnFont(PF_TITR32);
    if (RespOk()) {
      if (!compact) {
        PrnFont(PF_YEKAN27);
        PrintCentred("--------***تراکنش موفق***--------");
      } else {
        PrnFont(PF_YEKAN23);
        char line[128];
        const char *word = !live ? "رسید  مجدد" : Customer_Copy == 1 ? "رسید  پذیرنده" : "رسید مشتری";
        snprintf(line, sizeof line, "*خرید(%s)تراکنش موفق*", word);
        PrintCentred(line);
      }
    } else if (!compact) {
      // The one banner that keeps the PF_TITR32 font set above. PrintCentred drops dashes from
      // both ends when it is wider than the paper.
      PrintCentred("----------تراکنش ناموفق!----------");
    } else {
      PrnFont(PF_YEKAN23);
      PrintCentred("*خرید(رسید مشتری)تراکنش ناموفق*");
    }
    if (t.CardEntryMethod == 2) PrintContactlessBlock();
  }
  PrintTaxBlock();
  PrnFont(PF_YEKAN27);
  if (IsType(type, {1, 32, 37}) && RespOk() && GetQRCodeMode()) {
    char text[128], d[16], tm[16];
    snprintf(d, sizeof d, "%04d/%02d/%02d", clk.date.year, clk.date.month, clk.date.day);
    snprintf(tm, sizeof tm, "%.2s:%.2s:%.2s", clk.time, clk.time + strnlen(clk.time, 2),
             clk.time + strnlen(clk.time, 4));
    // Uses the same clock as PrintTimeDate, so a compact receipt without the clock row still
    // carries date and time in its QR code.
    snprintf(text, sizeof text, "BORLU%s,%s,%s,%s", FieldText(37), d, tm, FieldText(4));
    PrintQRCode(text);
  }
}
