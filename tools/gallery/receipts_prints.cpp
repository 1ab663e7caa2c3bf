// The print jobs: a receipt of each kind of transaction, the customer's and the
// merchant's copy, approved and failed; the reports and lists; the settings
// print-outs. Each is printed from a record set up here as the flows leave it.
#include <stdio.h>
#include <string.h>

#include "IsoCodec.h"
#include "PrintReceipt.h"
#include "ReportPrint.h"
#include "ReportScreens.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "gallery.h"

namespace {

// The length is in bytes without the closing null, as the Farsi texts below need.
void put(const char *key, const char *value) { PutCfgData(key, value, (int)strlen(value)); }

// Writes into the shared g_TranObj, so it has to follow record(), which clears that object first.
void field(int n, const char *text) { IsoSetText(g_TranObj.IsoImage, n, text); }

// Keeps the code in both places, RespCode and field 39, so that they agree. The code must have at
// least two characters; RespCode gets the first two and no terminator here.
void resp(const char *code) {
  g_TranObj.RespCode[0] = code[0];
  g_TranObj.RespCode[1] = code[1];
  field(39, code);
}

// The merchant's receipt settings: the header lines, the footer, the serial line.
void receiptSettings() {
  // Run at the start of nearly every job, so that the receipt keys do not depend on which job was
  // printed before.
  put("ACQS._1.HOST.TID", "12345678");
  put("ACQS._1.HOST.MID", "123456789012345");
  put("RECEIPT.HEADER.LN1", "فروشگاه نمونه");
  put("RECEIPT.HEADER.LN2", "تهران");
  put("RECEIPT.FOOTER.LN1", "0211234567");
  put("RECEIPT.HEADER.LOGO", "logo.png");
  put("TERMINAL.PRINTSERIAL", "1");
  put("TERMINAL.LIMITPRINT", "");
}

// g_TranObj as a swiped transaction of 1,500,000 rials answered with code.
void record(int type, const char *code) {
  receiptSettings();
  // Cleared before filling, so that flags of the previous kind, such as bRefund, do not carry over
  // into this one.
  ClearTranObjs();
  TranObj &t = g_TranObj;
  t.TransType = type;
  t.AcqNo = 1;
  t.CardEntryMethod = 1;
  t.bRespRecv = 1;
  snprintf(t.szIssuerName, sizeof t.szIssuerName, "%s", "بانک ملی");
  field(0, "0210");
  field(2, "6037991234567890");
  field(3, "000000");
  // Twelve digits, padded with zeros on the left: 000001500000 is 1,500,000.
  field(4, "000001500000");
  field(11, "000123");
  field(12, "102030");
  field(13, "1226");
  field(37, "612345678901");
  field(41, "12345678");
  resp(code);
}

// One kind of receipt: the name goes into the job's name, the type into TransType, and set adds
// what tells it from others of the same type.
struct Kind {
  const char *name;
  int type;
  void (*set)(TranObj &);
};

// Purchase, refund and fuel-card all have type 1; just the flags put by set tell them apart.
const Kind kKinds[] = {
    {"purchase", 1, [](TranObj &) {}},
    {"refund", 1, [](TranObj &t) { t.bRefund = 1; }},
    {"balance", 5, [](TranObj &) {}},
    {"bill", 7, [](TranObj &t) { snprintf(t.szBillID, sizeof t.szBillID, "%s", "1234567890113"); }},
    {"topup", 8, [](TranObj &) {}},
    {"charity", 27, [](TranObj &) {}},
    {"bread", 37, [](TranObj &t) { t.bNaan = 1; }},
    {"fuel-card", 1, [](TranObj &t) { t.bFuelCard = 1, t.nFuelOp = 1; }},
};

void receipt(const Kind &k, const char *code, bool merchant) {
  record(k.type, code);
  // Has to follow record(), which would clear these changes.
  k.set(g_TranObj);
  ResetReceiptState();
  // The header flag and the merchant's copy are chosen after the reset, so that it cannot undo
  // them.
  g_hasHeader = 1;
  if (merchant) SetMerchantCopy();
  PrintTransaction(0);
}

}  // namespace

GALLERY_PRINTS(receipts) {
  // Eight kinds, two codes and two copies give 32 jobs.
  for (const Kind &k : kKinds)
    for (const char *code : {"00", "51"})
      for (bool merchant : {false, true}) {
        // Refund with "51" for the merchant gives "print-receipt-refund-failed-merchant".
        std::string name = std::string("print-receipt-") + k.name + (code[0] == '0' ? "-approved" : "-failed") +
                           (merchant ? "-merchant" : "-customer");
        // k can be held by reference because kKinds lives as long as the program. The code and the
        // copy are loop variables, gone when the job runs, so they are captured by value.
        add(name, [&k, code, merchant] { receipt(k, code, merchant); });
      }
  add("print-receipt-purchase-duplicate", [] {
    record(1, "00");
    ResetReceiptState();
    PrintDuplicateTrans(1, 0);
  });
}

GALLERY_PRINTS(reports) {
  add("print-report-date-to-date", [] {
    receiptSettings();
    PrintHeaderDateToDate(1, "1405/10/01", "1405/10/06", "", "گزارش تاریخ تا تاریخ");
    for (const char *trace : {"000123", "000124"}) {
      record(1, "00");
      // Replaces the 000123 that record() put, so that the lines can be told apart.
      field(11, trace);
      PrintReportTranDetail(1, "1405/10/06");
    }
    // The totals are given figures, not sums of the records: 2 and 3000000 are written to match
    // the two records of 1,500,000 above.
    PrintTotalsMany(2, 3000000, 1, 50000, 1, 170000, 1, 0, "1405/10/06", "10:20:30", 0, 0, 1, 400000, 12);
  });
  add("print-report-columns", [] {
    receiptSettings();
    PrintHeaderDateToDateColumns("1405/10/01", "1405/10/06", 1, 0);
    for (const char *trace : {"000123", "000124", "000125"}) {
      record(1, "00");
      field(11, trace);
      PrintReportLineTrace();
    }
    PrintReportFooter();
  });
  add("print-report-hours", [] {
    receiptSettings();
    PrintHeaderHourToHour("1405/10/06", "08:00", "12:00", "گزارش ساعت به ساعت");
    PrintTotalsAll(4, 6000000, 2, 100000, 1, 170000, 0, 0, "", "", 1, 1500000, 0, 0, 0, 0);
  });
  add("print-report-totals-discount", [] {
    receiptSettings();
    PrintTotalsDiscount(3, 4200000, 4500000, 1, 50000, 1, 170000, 1, 0, "1405/10/06", "10:20:30", 0, 0);
  });
  add("print-report-totals-sale", [] {
    receiptSettings();
    PrintTotalsSale(3, 4500000);
  });
  add("print-report-totals-refund", [] {
    receiptSettings();
    PrintTotalsSaleRefund(3, 4500000, 1, 1500000);
  });
  add("print-report-totals-bread", [] {
    receiptSettings();
    PrintTotalsSaleNaan(3, 4500000, 2, 240000);
  });
}

GALLERY_PRINTS(settings) {
  add("print-settings-terminal", [] {
    receiptSettings();
    PrintTerminalInfo();
  });
  add("print-settings-merchants", [] {
    receiptSettings();
    put("MUlTIMERCHANT.COUNT", "2");
    put("MUlTIMERCHANT._1.NAME", "فروشگاه نمونه");
    put("MUlTIMERCHANT._1.TID", "12345678");
    put("MUlTIMERCHANT._1.MID", "123456789012345");
    put("MUlTIMERCHANT._2.NAME", "نانوایی سنگک");
    put("MUlTIMERCHANT._2.TID", "87654321");
    put("MUlTIMERCHANT._2.MID", "543210987654321");
    PrintMultiMerchantList();
  });
  add("print-settings-merchant-change", [] {
    receiptSettings();
    // The job above leaves the count at 2 in the store, so it is put again here.
    put("MUlTIMERCHANT.COUNT", "1");
    PrintMultiMerchantConfig("87654321", "543210987654321");
  });
  add("print-settings-bread-items", [] {
    receiptSettings();
    // Entries are numbered from 1, and the count must match the entries put below.
    put("NAAN.COUNT", "2");
    put("NAAN._1.NAME", "نان سنگک");
    put("NAAN._1.AMOUNT", "50000");
    put("NAAN._2.NAME", "نان بربری");
    put("NAAN._2.AMOUNT", "40000");
    PrintNaanItemList();
  });
}
