// Failure receipt and the fuel-card receipt with its fuel-credit bodies.
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "HostCounters.h"
#include "Journal.h"
#include "PrintReceipt.h"
#include "ZAVPOS.h"

namespace {

// Prints the failure receipt and the whole fuel-card receipt, taking amounts and flags from the
// current transaction record. PrintFuelCardTrans runs a complete job: it prints the head unless
// that went out earlier, decides whether the transaction counts as answered, picks one body and
// prints the tail. The two fuel bodies draw only their own lines and leave the tail to the caller.
// PrintFailTrans, in contrast, prints its tail and closes the printer, so its callers must stop
// after it.
void RefundParagraph(bool fuelAddition) {
  for (const char *l : {"در صورت کسر وجه از حساب", "شما مبلغ مذکور ظرف 72", "ساعت به حساب شما عودت",
                        "خواهد شد در غیر اینصورت", "جهت پیگیری لطفا با شماره تلفن"})
    PrintCentred(l);
  char phone[32];
  CfgText("TERMINAL.SUPPORTPHONE", phone, sizeof phone);
  char line[96];
  snprintf(line, sizeof line, "%s %s", phone, "تماس حاصل کنید");
  PrintCentred(line);
  if (fuelAddition)
    for (const char *l : {"همچنین می توانید با استفاده از", "کد مرجع بر روی رسید از طریق",
                          "استعلام از خرید خود اطمینان", "حاصل نمایید"})
      PrintCentred(l);
  PrintCentred("------------------------------");
}

void InverseLine(const char *text) {
  SetInverse(1);
  PrintText(PrnVis(text), ALIGN_CENTER);
  PrintLineFeed();
  SetInverse(0);
}

// The withdrawal from the fuel credit: the sale's amount less what was left to
// pay. Once the rest is paid by card, field 4 holds that rest and the fuel
// price the sale's amount.
const char *Withdrawal() {
  const TranObj &t = TranRec();
  // Both stages give the same result. Before the card payment, field 4 is 500000 and the remainder
  // 200000, so 300000 was withdrawn. Afterwards field 4 is 200000, but the fuel price holds 500000
  // and the result is again 300000.
  int64_t w = t.szFuelPrice[0] ? TextToInt64(t.szFuelPrice) : FieldAmount();
  w -= TextToInt64(t.szFuelRemain);
  // A remainder larger than the amount would print a negative withdrawal, so it is held at zero.
  if (w < 0) w = 0;
  // The static buffer is overwritten by the next call. The callers here pass it straight to
  // AmountText, which copies it.
  static char d[24];
  snprintf(d, sizeof d, "%lld", (long long)w);
  return d;
}

bool RemainNotZero() { return TextToInt64(TranRec().szFuelRemain) != 0; }

}  // namespace

void PrintFailTrans(int type) {
  if (!HasPrinter()) return;
  ReceiptClock clk = ClockNow();
  PrnFont(PF_YEKAN27);
  // Other types get no failure wording, only the contactless block where it applies and the tail.
  if (IsType(type, {1, 8, 32, 37})) {
    PrintOneLineReference(true);
    PrintTimeDateLine(clk);
    InverseLine("خرید(رسید مشتری)تراکنش ناموفق");
    RefundParagraph(TranRec().bFuelCard || TranRec().bGasCard);
  }
  if (TranRec().CardEntryMethod == 2) PrintContactlessBlock();
  PrintFooter(200);
  PrintSerialLine();
  PrintLineFeed();
  PrintLogo("RECEIPT.HEADER.LOGO", 0);
  PrintCanvas(Current_YValue + 60);
  g_PrePrintFlag = 0;
  ClosePrinter();
}

void PrintFuelSuccessBody(int type, int live) {
  if (!HasPrinter()) return;
  const TranObj &t = TranRec();
  ReceiptClock clk = live ? ClockNow() : ClockFromRecord(false);
  // The time is taken from field 12 in both modes. Only the date differs: today's for a live
  // print, the recorded one for a duplicate.
  snprintf(clk.time, sizeof clk.time, "%.6s", FieldText(12));
  PrnFont(PF_YEKAN27);
  if (type != 8) {
    PrintTimeDateLine(clk);
    PrintReferenceLines(false);
  }
  if (IsType(type, {1, 5, 7, 8, 12, 32, 33, 37})) {
    PrnFont(PF_YEKAN27);
    if (IsType(type, {1, 32, 37}) && RespOk()) PrintBarcodeOfMode();
  }
  // Type 8 gets nothing from this body: the lines above skip it and the fuel amounts do not apply
  // to it.
  if (type == 8) return;
  if (RespOk()) {
    PrnFont(PF_TITR30);
    PrintLabelLine(AmountText(t.szFuelPrice), "بهای سوخت");
    PrintLabelLine(AmountText(t.szFuelBalance), "مانده اعتبار سوخت");
    PrintLabelLine(AmountText(Withdrawal()), "برداشت از اعتبار سوخت");
    if (t.nFuelPayState == 2) PrintCentred("!پرداخت سوخت کامل نشده!");
    // State 1 shows the remainder as zero although the record still holds the sum, which
    // Withdrawal needs for its subtraction.
    if (RemainNotZero())
      PrintLabelLine(t.nFuelPayState == 1 ? "0 ریال" : AmountText(t.szFuelRemain), "باقی مانده مبلغ");
    PrnFont(PF_YEKAN27);
    // The tip appears on the merchant's copy only, and only with the tip setting on.
    if (Customer_Copy == 1 && CfgNumber("TRANSACTION.TIP", 3) != 0) {
      PrnFont(PF_YEKAN32);
      PrintLabelLine(AmountText(t.szTipAmt), "مبلغ انعام");
      PrnFont(PF_YEKAN27);
    }
  } else {
    PrintResponseText();
  }
  PrnFont(PF_TITR32);
  PrintCentred(RespOk() ? "--------***تراکنش موفق***--------" : "----------تراکنش سوخت ناموفق!----------");
  PrintTaxBlock();
  PrnFont(PF_YEKAN27);
  if (IsType(type, {1, 32, 37}) && RespOk() && GetQRCodeMode()) {
    char text[128];
    // The code carries reference, Jalali date, time and the raw field 4, for example
    // "123456789012,1403/01/15,09:45:12,000000500000".
    snprintf(text, sizeof text, "%s,%04d/%02d/%02d,%.2s:%.2s:%.2s,%s", FieldText(37), clk.date.year, clk.date.month,
             clk.date.day, clk.time, clk.time + strnlen(clk.time, 2), clk.time + strnlen(clk.time, 4), FieldText(4));
    PrintQRCode(text);
  }
}

void PrintFuelFailBody(int type) {
  if (!HasPrinter()) return;
  const TranObj &t = TranRec();
  ReceiptClock clk = ClockNow();
  PrnFont(PF_YEKAN27);
  if (IsType(type, {1, 8, 32, 37})) {
    PrintOneLineReference(true);
    PrintTimeDateLine(clk);
  }
  PrnFont(PF_TITR30);
  PrintLabelLine(AmountText(FieldText(4)), "بهای سوخت");
  PrintLabelLine(AmountText(t.szFuelBalance), "مانده اعتبار سوخت");
  // In state 3 the withdrawal line is left out; the other states show it even when it is zero.
  if (t.nFuelPayState != 3) PrintLabelLine(AmountText(Withdrawal()), "برداشت از اعتبار سوخت");
  PrintCentred("!پرداخت سوخت کامل نشده!");
  if (RemainNotZero()) PrintLabelLine(AmountText(t.szFuelRemain), "باقی مانده مبلغ");
  if (IsType(type, {1, 8, 32, 37})) {
    InverseLine("تراکنش نا معتبر است");
    PrnFont(PF_TITR30);
    RefundParagraph(false);
  }
}

namespace {

const char *FuelCopyLabel(int type) {
  if (!IsType(type, {1, 5, 7, 8, 27, 32, 33, 37})) return "";
  return Customer_Copy == 1 ? "رسید پذیرنده" : "رسید مشتری";
}

}  // namespace

void PrintFuelCardTrans(int result) {
  const TranObj &t = TranRec();
  int type = t.TransType;
  PrintJobLock job;
  OpenPrinter(0);
  ReceiptClock clk = ClockNow();
  (void)clk;
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  // With the head already on paper, printing it again would repeat the title and card lines, so
  // only the body and tail follow.
  if (!g_PrePrintFlag) {
    PrintLogo("RECEIPT.HEADER.LOGO", 1);
    PrnFont(PF_YEKAN27);
    PrintReceiptHeader();
    FuelCardTitle(type, FuelCopyLabel(type));
    char tid[16];
    // Passing false keeps the ordinary acquirer key even when bAnbar is set, unlike the heads in
    // PrintReceipt.cpp.
    HeadTerminalId(type, tid, sizeof tid, false);
    PrintLabelLine(tid, "شماره پایانه");
    if (IsYektaIdSet()) {
      char id[15];
      CfgText("ACQS._1.HOST.YEKTAID", id, sizeof id);
      PrintLabelLine(id, "کد کارتخوان");
    }
    // States 1 and 4 involve two cards, so each is listed with its own reference: the fuel card
    // with szFuelRrn, then the card of field 2 with field 37. The other states show the fuel card
    // alone.
    if (t.nFuelPayState == 1 || t.nFuelPayState == 4) {
      PrintLabelLine(MaskPan(t.szFuelCardPan), Customer_Copy == 0 ? "شماره کارت سوخت" : "شماره کارت");
      PrintLabelLine(t.szIssuerName, "صادرکننده");
      char rrn[16];
      snprintf(rrn, sizeof rrn, "%.13s", t.szFuelRrn);
      PrintText(rrn, ALIGN_LEFT);
      PrintLineFeed();
      Current_YValue += 9;
      PrintText(PrnVis("مرجع سوخت"), ALIGN_RIGHT);
      PrintLineFeed();
      PrintLabelLine(MaskPan(FieldText(2)), "شماره کارت");
      PrintLabelLine(t.szIssuerName, "صادرکننده");
      PrintText(FieldText(37), ALIGN_LEFT);
      PrintLineFeed();
      Current_YValue += 9;
      PrintText(PrnVis("مرجع"), ALIGN_RIGHT);
      PrintLineFeed();
    } else {
      PrintLabelLine(MaskPan(t.szFuelCardPan), "شماره کارت");
      if (Customer_Copy == 0) PrintLabelLine(t.szIssuerName, "صادرکننده");
    }
  }
  bool answered;
  if (t.bRespRecv) {
    const char *mti = FieldText(0);
    answered = false;
    for (const char *m : {"0210", "0220", "0230", "0110", "0310"})
      if (strcmp(mti, m) == 0) answered = true;
    // Response code 91 counts as unanswered even in a proper reply: "0210" with "91" is not saved
    // as the last ticket.
    if (t.RespCode[0] == '9' && t.RespCode[1] == '1') answered = false;
    if (answered) SaveLastTicket();
  } else {
    // Without a response, results 20, 9 and 4 count as answered. For other results the journal
    // decides: a stored reversal of this transaction means it did not go through.
    answered = result == 20 || result == 9 || result == 4 || !OwnReversalOnFile();
  }
  // The order matters. Type 12 bypasses the answer test, and an answered transaction that is no
  // fuel-card sale gets the ordinary body. State 2 takes the fuel success body even when
  // unanswered, where RespOk still chooses between amounts and the response text.
  if (type == 12) PrintSuccessTrans(12, 1, 0);
  else if (answered && !t.bFuelCardSale) PrintSuccessTrans(type, 1, 0);
  else if (answered || t.nFuelPayState == 2) PrintFuelSuccessBody(type, 1);
  else PrintFuelFailBody(type);
  PrintFooter(500);
  PrintLogo("RECEIPT.FOOTER.LOGO", 0);
  PrintSerialLine();
  PrintCanvas(Current_YValue + 88);
  g_PrePrintFlag = 0;
  ClosePrinter();
}
