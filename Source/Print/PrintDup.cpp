// Duplicate receipts, the wallet QR receipt and the QR purchase receipt.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "HostCounters.h"
#include "Journal.h"
#include "PrintPending.h"
#include "PrintReceipt.h"
#include "ZAVPOS.h"

// Prints three kinds of receipt: the duplicate of the current transaction and two customer
// receipts for QR payments. Each entry point returns at once without a printer, takes the job
// lock, runs StartJob, draws head and body on the shared canvas, and lets EndJob print the tail
// and close the printer. The duplicate reads the current transaction record, while the QR receipts
// take their details mainly from arguments, configuration or a row of the QR table. A duplicate
// without a host response is finished by PrintFailTrans instead of EndJob.
char QRTranRRN_[15];

namespace {

void StartJob() {
  Customer_Copy = 0;
  g_PrePrintFlag = 0;
  OpenPrinter(0);
}

// The header logo drawn last belongs to the next receipt: g_hasHeader is set to 1 so that Head
// does not draw it again. PrintLogo returns at once for the footer key, so that call draws
// nothing.
void EndJob() {
  PrintLogo("RECEIPT.FOOTER.LOGO", 0);
  PrintSerialLine();
  PrintLineFeed();
  PrintLogo("RECEIPT.HEADER.LOGO", 0);
  PrintCanvas(Current_YValue + 60);
  g_PrePrintFlag = 0;
  g_hasHeader = 1;
  ClosePrinter();
}

void Head() {
  if (g_hasHeader == 0) PrintLogo("RECEIPT.HEADER.LOGO", 1);
  PrintReceiptHeader();
}

// Offsets go through strnlen so that a short time is never read past its terminator: "0930" gives
// "09:30", and "09:30:" with seconds.
void TimeDate(const ReceiptClock &c, bool seconds) {
  char t[16], d[16];
  if (seconds)
    snprintf(t, sizeof t, "%.2s:%.2s:%.2s", c.time, c.time + strnlen(c.time, 2), c.time + strnlen(c.time, 4));
  else snprintf(t, sizeof t, "%.2s:%.2s", c.time, c.time + strnlen(c.time, 2));
  snprintf(d, sizeof d, "%04d/%02d/%02d", c.date.year, c.date.month, c.date.day);
  PrintText(t, ALIGN_LEFT);
  PrintText(d, ALIGN_RIGHT);
  PrintLineFeed();
}

void SuccessBanner() {
  PrnFont(PF_TITR32);
  PrintCentred("--------***تراکنش موفق***--------");
  PrnFont(PF_YEKAN27);
}

}  // namespace

void PrintDuplicateTrans(int type, int compact) {
  if (!HasPrinter()) return;
  const TranObj &t = TranRec();
  PrintJobLock job;
  StartJob();
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  PrnFont(compact ? PF_YEKAN23 : PF_YEKAN27);
  Head();
  const char *L = !compact && IsType(type, {1, 5, 7, 8, 32, 33, 37}) ? "رسید مجدد" : "";
  if (!compact) {
    DuplicateTitle(type, L);
    PrnFont(PF_YEKAN27);
    PrintLabelLine(FieldText(41), "شماره پایانه");
  } else {
    PrnFont(PF_YEKAN23);
    ReceiptClock c = ClockFromRecord(false);
    char v[64];
    snprintf(v, sizeof v, "%04d/%02d/%02d-%.2s:%.2s:%.2s/%s", c.date.year, c.date.month, c.date.day, c.time,
             c.time + strnlen(c.time, 2), c.time + strnlen(c.time, 4), FieldText(41));
    PrintLabelLine(v, "پایانه/زمان");
  }
  PrintShiftLine(t.nShiftNo);
  PrintYektaLine();
  if (t.CardEntryMethod == 2) {
    char v[16];
    snprintf(v, sizeof v, "****%.5s", t.szPanTail);
    PrintText(v, ALIGN_LEFT);
    PrintLineFeed();
  } else {
    PrintLabelLine(MaskPan(FieldText(2)), t.szIssuerName);
  }
  // PrintFailTrans prints its own footer, serial line and logo and closes the printer, so going on
  // to EndJob would print a second tail.
  if (!t.bRespRecv) {
    PrintFailTrans(type);
    return;
  }
  PrintSuccessTrans(type, 0, compact);
  if (type == 8) PrintCentred("------------------------------");
  PrintFooter(500);
  EndJob();
}

void PrintVelmorQRReceipt(char *date, char *time, const char *link) {
  if (!HasPrinter()) return;
  PrintJobLock job;
  StartJob();
  GetDateTime(date, time);
  ReceiptClock c;
  c.date = GregorianToJalali(date ? date : "");
  snprintf(c.time, sizeof c.time, "%.6s", time ? time : "");
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  Head();
  PrintTitleFormat("%s  -------  %s", "خرید کیوآر ولمور", "رسید مشتری");
  char tid[10];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  PrintLabelLine(tid, "شماره پایانه");
  TimeDate(c, false);
  char stan[16];
  // Padded to six digits: 42 prints as 000042.
  snprintf(stan, sizeof stan, "%06d", CfgNumber("TRANSACTION.STAN", 10));
  PrintLabelLine(stan, "شماره پیگیری");
  PrintQRCode(link);
  PrintLineFeed();
  PrnFont(PF_TITR30);
  PrintLabelLine(AmountText(FieldText(4)), "مبلغ");
  PrintLineFeedTight();
  SuccessBanner();
  EndJob();
}

void PrintQRTransReceipt(int, int index) {
  if (!HasPrinter()) return;
  static const QRTranRow kEmpty = {};
  // An index outside 0 to 9 picks the empty row, so the receipt comes out with blank fields
  // instead of reading outside the table.
  const QRTranRow &r = index >= 0 && index < 10 ? g_QRTranObj.rows[index] : kEmpty;
  PrintJobLock job;
  StartJob();
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  Head();
  PrintTitleFormat("%s  -------------  %s", "خرید کیو آر", "رسید مشتری");
  char buf[32];
  snprintf(buf, sizeof buf, "%.8s", r.szTerminal);
  PrintLabelLine(buf, "شماره پایانه");
  PrintYektaLine();
  snprintf(buf, sizeof buf, "%.16s", r.szPan);
  PrintLabelLine(MaskPan(buf), TranRec().szIssuerName);
  char dt[16];
  snprintf(dt, sizeof dt, "%.14s", r.szDateTime);
  ReceiptClock c;
  c.date = GregorianToJalali(dt);
  // The row's stamp is date then time: "20240310094512" gives "094512" from offset 8. A stamp
  // shorter than eight characters gives an empty time.
  snprintf(c.time, sizeof c.time, "%.6s", strlen(dt) >= 8 ? dt + 8 : "");
  TimeDate(c, true);
  snprintf(buf, sizeof buf, "%.12s", r.szRrn);
  PrintLabelLine(buf, "مرجع");
  snprintf(buf, sizeof buf, "%.6s", r.szStan);
  PrintLabelLine(buf, "شماره پیگیری");
  PrnFont(PF_TITR30);
  snprintf(buf, sizeof buf, "%.12s", r.szAmount);
  PrintLabelLine(AmountText(buf), "مبلغ");
  PrintLineFeedTight();
  PrnFont(PF_YEKAN27);
  snprintf(buf, sizeof buf, "%.14s", QRTranRRN_);
  PrintLabelLine(buf, "شماره فاکتور");
  SuccessBanner();
  PrintBarcodeImage();
  PrintLineFeed();
  EndJob();
}
