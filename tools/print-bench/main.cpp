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
#include "pos_printer.h"
#include "varn.h"

static double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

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
  } fields[] = {{0, "0210"}, {2, "6037991234567890"}, {3, "000000"}, {4, "000001500000"}, {11, "000123"},
                {12, "102030"}, {13, "1226"}, {37, "612345678901"}, {39, "00"}, {41, "12345678"}};
  for (auto &f : fields) IsoSetText(t.IsoImage, f.f, f.v);
  t.RespCode[0] = t.RespCode[1] = '0';
  ResetReceiptState();
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: print-bench ROOT [COUNT]\n");
    return 2;
  }
  int count = argc > 2 ? atoi(argv[2]) : 50;
  if (count < 1) count = 1;
  setenv("TERMINAL_ROOT", argv[1], 1);
  if (chdir((std::string(argv[1]) + "/home/user0/ZAVPOS").c_str()) != 0) {
    perror("install directory");
    return 1;
  }
  int dfbArgc = 1;
  char *dfbArgv[] = {argv[0], nullptr};
  char **pa = dfbArgv;
  fflush(stdout);
  int out = dup(1);
  if (freopen("/dev/null", "w", stdout) == nullptr) return 1;  // the library's start-up chatter
  application_init(&dfbArgc, &pa);
  InitializeConfig("INTERNALCFG.XML", "../appcfg/ZAVPOS.txt", nullptr);
  Journal_Init();
  UIDispInit();
  InitPrinterCanvas();
  PutCfgData("TERMINAL.BARCODE", "1", 1);
  PutCfgData("TERMINAL.QRCODE", "1", 1);
  PutCfgData("RECEIPT.HEADER.LN1", "فروشگاه نمونه", (int)strlen("فروشگاه نمونه"));
  fflush(stdout);
  dup2(out, 1);
  close(out);
  Purchase();
  PrintTransaction(0);  // warm: fonts and pictures cached by the system
  double t0 = Now();
  for (int i = 0; i < count; ++i) {
    Purchase();
    PrintTransaction(0);
  }
  double receipt = (Now() - t0) / count;
  // The picture alone: the same canvas handed to the printer again.
  int rows = 900;
  int fd = printer_open("/dev/printer0", 0x801);
  t0 = Now();
  for (int i = 0; i < count; ++i) print_surface(fd, g_PrnSurface, rows);
  double png = (Now() - t0) / count;
  printer_close(fd);
  printf("receipt: %.2f ms per purchase receipt drawn and written, %.2f ms per %d-row picture written alone, "
         "ratio %.2f (%d receipts)\n",
         receipt, png, rows, receipt / png, count);
  fflush(stdout);
  _exit(0);
}
