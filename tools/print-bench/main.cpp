// Receipt benchmark: the time to draw and write a purchase receipt against the
// time to write its picture alone, on the simulated printer.
//   print-bench ROOT [COUNT]
// ROOT is a laid-out terminal (fonts and images under home/user0).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "IsoCodec.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "PrintReceipt.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "bench_start.h"
#include "pos_printer.h"
#include "varn.h"

static void Purchase() {
  ClearTranObjs();
  TranObj &t = g_TranObj;
  t.TransType = 1;
  t.AcqNo = 1;
  t.CardEntryMethod = 1;
  t.bRespRecv = 1;
  snprintf(t.szIssuerName, sizeof t.szIssuerName, "%s", "بانک ملی");
  const struct {
    int f;
    const char *v;
  } fields[] = {{0, "0210"},    {2, "6037991234567890"}, {3, "000000"}, {4, "000001500000"},
                {11, "000123"}, {12, "102030"},          {13, "1226"},  {37, "612345678901"},
                {39, "00"},     {41, "12345678"}};
  for (auto &f : fields) IsoSetText(t.IsoImage, f.f, f.v);
  t.RespCode[0] = t.RespCode[1] = '0';
  ResetReceiptState();
}

int main(int argc, char **argv) {
  if (int r = BenchStart(argc, argv, "print-bench ROOT [COUNT]")) return r;
  int count = argc > 2 ? atoi(argv[2]) : 50;
  if (count < 1) count = 1;
  PutCfgData("TERMINAL.BARCODE", "1", 1);
  PutCfgData("TERMINAL.QRCODE", "1", 1);
  PutCfgData("RECEIPT.HEADER.LN1", "فروشگاه نمونه", (int)strlen("فروشگاه نمونه"));
  Purchase();
  PrintTransaction(0);  // warm: fonts and pictures cached by the system
  double t0 = BenchNow();
  for (int i = 0; i < count; ++i) {
    Purchase();
    PrintTransaction(0);
  }
  double receipt = (BenchNow() - t0) / count;
  // The picture alone: the same canvas handed to the printer again.
  int rows = 900;
  int fd = printer_open("/dev/printer0", 0x801);
  t0 = BenchNow();
  for (int i = 0; i < count; ++i) print_surface(fd, g_PrnSurface, rows);
  double png = (BenchNow() - t0) / count;
  printer_close(fd);
  printf(
      "receipt: %.2f ms per purchase receipt drawn and written, %.2f ms per %d-row picture written alone, "
      "ratio %.2f (%d receipts; no goal)\n",
      receipt, png, rows, receipt / png, count);
  fflush(stdout);
  _exit(0);
}
