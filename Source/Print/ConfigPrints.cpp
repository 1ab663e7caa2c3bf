// Short printouts that are not transaction receipts: the operator exchange's
// results, the bread price list and the notice of a terminal not registered.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "Jalali.h"
#include "PrintReceipt.h"
#include "ReportPrint.h"
#include "ReportScreens.h"
#include "Startup.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "pos_system.h"
#include "system.h"

namespace {

const char kDashes[] = "------------------------------";

void TimeDateLine() {
  ReceiptClock c = ClockNow();
  char time[16], date[24];
  // "093015" prints as 09:30:15. The strnlen offsets keep the pointers inside a shorter text, so
  // an empty time gives just the two colons.
  snprintf(time, sizeof time, "%.2s:%.2s:%.2s", c.time, c.time + strnlen(c.time, 2), c.time + strnlen(c.time, 4));
  snprintf(date, sizeof date, "%04d/%02d/%02d", c.date.year, c.date.month, c.date.day);
  PrnFont(PF_YEKAN27);
  SetInverse(0);
  PrintText(time, ALIGN_LEFT);
  PrintText(date, ALIGN_RIGHT);
  PrintLineFeed();
}

// Both callers take the PrintJobLock first, so the printer is opened and set up under the lock.
void OpenListJob() {
  OpenPrinter(0);
  sysDelayMs(50);
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
}

// The frame of the three list prints around body; the footer is a job of its own.
template <typename Body>
void ListPrint(const char *title, Body body) {
  // Done before the printer test, so the receipt state is reset even where nothing can be printed.
  ResetReceiptState();
  if (!HasPrinter()) return;
  {
    // The lock ends with this block, so PrintReportFooter starts its own job after this one has
    // been closed and released.
    PrintJobLock job;
    OpenListJob();
    PrintReceiptHeader();
    PrintCentred(kDashes);
    PrnFont(PF_TITR32);
    PrintCentred(title);
    TimeDateLine();
    body();
    g_PrePrintFlag = 0;
    PrintCanvas(Current_YValue);
    ClosePrinter();
  }
  PrintReportFooter();
}

// The pattern holds a %d for the entry number: "NAAN._%d.NAME" with 2 reads NAAN._2.NAME.
void Indexed(const char *pattern, int n, char *out, int size) { CfgText(ConfigPath(pattern, n), out, size); }

// A count of 0 or less prints no entries.
void MerchantList(int count) {
  for (int n = 1; n <= count; ++n) {
    char name[701], tid[20], mid[20];
    Indexed("MUlTIMERCHANT._%d.NAME", n, name, sizeof name);
    Indexed("MUlTIMERCHANT._%d.TID", n, tid, sizeof tid);
    Indexed("MUlTIMERCHANT._%d.MID", n, mid, sizeof mid);
    PrintCentred(name);
    PrintLabelLine(tid, "پایانه");
    PrintLabelLine(mid, "پذیرنده");
    // Only the first merchant is followed by a dashed line, which sets it apart from the rest; a
    // list of one gets it too.
    if (n == 1) PrintCentred(kDashes);
  }
}

}  // namespace

// The old ids must come from the caller, because the new ones are read from the configuration at
// print time. The new settings therefore have to be stored before this call. The old ids appear
// only when there is exactly one merchant.
void PrintMultiMerchantConfig(const char *tidBefore, const char *midBefore) {
  const int count = CfgNumber("MUlTIMERCHANT.COUNT", 3);
  // Capturing by reference is fine here, as ListPrint runs the body before it returns.
  ListPrint("*پیکربندی موفق*", [&] {
    if (count != 1) {
      MerchantList(count);
      return;
    }
    char tid[20], mid[20];
    CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
    CfgText("ACQS._1.HOST.MID", mid, sizeof mid);
    // A null old id prints as an empty value beside its label.
    PrintLabelLine(tidBefore ? tidBefore : "", "پایانه قدیم");
    PrintLabelLine(midBefore ? midBefore : "", "پذیرنده قدیم");
    PrintLabelLine(tid, "پایانه جدید");
    PrintLabelLine(mid, "پذیرنده جدید");
  });
}

void PrintMultiMerchantList(void) {
  const int count = CfgNumber("MUlTIMERCHANT.COUNT", 3);
  ListPrint("*پیکربندی موفق*", [&] { MerchantList(count); });
}

void PrintNaanItemList(void) {
  const int count = CfgNumber("NAAN.COUNT", 3);
  ListPrint("*لیست اقلام نان*", [&] {
    for (int n = 1; n <= count; ++n) {
      char name[701], reversed[1024], price[51], line[1100];
      Indexed("NAAN._%d.NAME", n, name, sizeof name);
      Indexed("NAAN._%d.AMOUNT", n, price, sizeof price);
      // Only the name is reversed, before the price is joined to it; reversing the finished line
      // would turn the price's digits round as well.
      ReverseUtf8Str(name, reversed);
      snprintf(line, sizeof line, "%s(%sریالی)", reversed, price);
      PrintCentred(line);
    }
  });
}

// Has a frame of its own instead of ListPrint's: logos at the top and bottom, and neither the
// receipt header nor the report footer.
void PrintTerminalInfo(void) {
  ResetReceiptState();
  if (!HasPrinter()) return;
  char media[10] = {0};
  CfgText("TRANSACTION.MEDIA", media, sizeof media);
  static const struct {
    const char *value, *line;
  } kMedia[] = {{"IP", "ارتباط از طریق شبکه"},
                {"DIAL", "ارتباط از طریق تلفن"},
                {"GPRS", "ارتباط از طریق سیم کارت"},
                {"WIFI", "ارتباط از طریق وای فای"}};
  const char *medium = "";
  // The comparison is exact, capitals included. A medium not in the table leaves the text empty,
  // and the notice is printed without naming a connection.
  for (const auto &m : kMedia)
    if (strcmp(media, m.value) == 0) medium = m.line;
  // Held until the function returns, so ClosePrinter still runs under the lock.
  PrintJobLock job;
  OpenListJob();
  PrintLogo("RECEIPT.HEADER.LOGO", 1);  // the title below the logo, not over it
  PrnFont(PF_YEKAN27);
  PrintCentred("نگهداری و تعمیرات");
  PrintCentred(kDashes);
  PrnFont(PF_TITR32);
  PrintCentred(medium);
  PrintCentred("دستگاه ثبت نشده است");
  TimeDateLine();
  PrintCentred(kDashes);
  PrintLogo("RECEIPT.FOOTER.LOGO", 0);
  PrnFont(PF_COURBD20);
  char sn[24] = {0};
  // At most 20 characters are asked for, so the zero-filled buffer of 24 keeps its terminator.
  sys_get_sn(sn, LEN_SERIALNO < 20 ? LEN_SERIALNO : 20);
  char line[64];
  snprintf(line, sizeof line, "SN/V %s-%s%s", sn, "A", "002");
  PrintText(line, ALIGN_CENTER);
  PrintLineFeedTight();
  PrintCanvas(Current_YValue + 88);
  g_PrePrintFlag = 0;
  ClosePrinter();
}
