// Every Code 128 and QR code on receipts, decoded by zbarimg from the job's picture.
#include <string.h>
#include <unistd.h>

#include "DeviceStatus.h"
#include "Journal.h"
#include "PrintImages.h"
#include "PrintReceipt.h"
#include "print_env.h"

namespace {

// Jobs are numbered from 1 without gaps, so the count is also the number of the newest job.
std::vector<std::string> DecodeLast() { return pt::decode(pt::job(pt::jobCount())); }

// The transaction and the configuration are shared by all tests of the program, so both are set
// again before each one. A barcode or QR mode chosen by one test therefore does not reach the
// next.
class Codes : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::approvedPurchase();
    pt::setCfg("TERMINAL.BARCODE", "");
    pt::setCfg("TERMINAL.QRCODE", "");
  }
};

// The digits are put together from the fields of approvedPurchase: field 37 (612345678901), field
// 11 (000123) and field 4 (000001500000). Mode 2, for example, is field 11 followed by field 4. A
// change to those fields needs the same change here.
TEST_F(Codes, EveryBarcodeModeDecodesToItsDigits) {
  struct {
    const char *mode, *digits;
  } cases[] = {{"1", "612345678901000001500000"},
               {"2", "000123000001500000"},
               {"3", "000001500000"},
               {"4", "612345678901"},
               {"5", "000123"}};
  for (auto &c : cases) {
    pt::setCfg("TERMINAL.BARCODE", c.mode);
    PrintTransaction(0);
    std::vector<std::string> got = DecodeLast();
    ASSERT_EQ(got.size(), 1u) << "mode " << c.mode;
    EXPECT_EQ(got[0], std::string("CODE-128:") + c.digits) << "mode " << c.mode;
  }
}

TEST_F(Codes, EveryDigitPairAndCheckValueDecodes) {
  // All pairs 00..99 in runs of 12, so every set-C symbol and many check values print once.
  for (int start = 0; start < 100; start += 12) {
    std::string digits;
    for (int v = start; v < start + 12; ++v) {
      char p[3];
      // The last run starts at 96 and goes past 99, so the remainder turns 100 to 107 into 00 to
      // 07 and keeps each value at two digits.
      snprintf(p, sizeof p, "%02d", v % 100);
      digits += p;
    }
    int before = pt::jobCount();
    ASSERT_GE(OpenPrinter(0), 0);
    ReadPrinterParam();
    SetPrintColor(0xFFFFFFFF);
    Current_YValue = 20;
    PrnFont(PF_CODE128);
    PrintBarcode128(digits.c_str());
    PrintCanvas(Current_YValue + 120);
    ClosePrinter();
    ASSERT_EQ(pt::jobCount(), before + 1);
    std::vector<std::string> got = DecodeLast();
    ASSERT_EQ(got.size(), 1u) << digits;
    EXPECT_EQ(got[0], "CODE-128:" + digits);
  }
}

TEST_F(Codes, PurchaseQRCodeCarriesReferenceDateTimeAndAmount) {
  pt::setCfg("TERMINAL.QRCODE", "1");
  PrintTransaction(0);
  pt::Job j = pt::job(pt::jobCount());
  std::vector<std::string> got = pt::decode(j);
  ASSERT_EQ(got.size(), 1u);
  // The time is field 12, 102030, with colons. The date is the clock's, because an empty argument
  // makes jalaliThisYear ignore field 13.
  EXPECT_EQ(got[0], "QR-Code:BORLU612345678901," + pt::jalaliThisYear("") + ",10:20:30,000001500000");
  // Doubled and centred on the dot width.
  const pt::Line *qr = nullptr;
  for (auto &l : j.lines)
    if (l.kind == "P") qr = &l;
  ASSERT_NE(qr, nullptr);
  int x = 0, w = 0, h = 0;
  ASSERT_EQ(sscanf(qr->text.c_str(), "barcode.png x=%d w=%d h=%d", &x, &w, &h), 3);
  // Half the 384 dots less half the picture: a picture 100 dots wide starts at 142.
  EXPECT_EQ(x, 192 - w / 2);
}

TEST_F(Codes, QRPurchaseReceiptPrintsTheLinkOfField61) {
  g_TranObj.TransType = 12;
  g_TranObj.bInvoice = 1;
  snprintf(g_TranObj.szInvoiceNo, sizeof g_TranObj.szInvoiceNo, "%s", "4711");
  const char *link = "https://pay.example.ir/q?d=12345678&t=1&i=4711&c=1&a=1500000&s=ab12";
  pt::setBytesField(61, link);
  PrintTransaction(0);
  pt::Job j = pt::job(pt::jobCount());
  EXPECT_TRUE(j.has("4711"));
  EXPECT_TRUE(j.has("شماره فاکتور"));
  // This looks inside each text, where Job::has compares whole lines, so a banner within a longer
  // line is found too.
  for (const std::string &text : j.texts())
    EXPECT_EQ(text.find("تراکنش موفق"), std::string::npos) << text;  // no banner
  std::vector<std::string> got = pt::decode(j);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::string("QR-Code:") + link);
}

TEST_F(Codes, WalletReceiptCarriesThePaymentLink) {
  const char *link = "https://wallet.example.ir/pay?d=12345678&t=2&i=9&c=3&a=250000&s=zz";
  // Replaces the 1,500,000 of the fixture; the receipt must show it without leading zeros and with
  // a thousands comma.
  pt::setField(4, "000000250000");
  // Filled by the print call: eight and six characters, each with room for the terminator.
  char date[9], time[7];
  int before = pt::jobCount();
  PrintVelmorQRReceipt(date, time, link);
  ASSERT_EQ(pt::jobCount(), before + 1);
  EXPECT_EQ(strlen(date), 8u);
  EXPECT_EQ(strlen(time), 6u);
  pt::Job j = pt::job(pt::jobCount());
  EXPECT_TRUE(j.has("خرید کیوآر ولمور  -------  رسید مشتری"));
  EXPECT_TRUE(j.has("250,000 ریال"));
  std::vector<std::string> got = pt::decode(j);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::string("QR-Code:") + link);
}

TEST_F(Codes, ATextThatDoesNotEncodePrintsNoCodeNotTheLastOne) {
  // A good code comes first, so that there is a picture on disk which the failing call has to
  // remove.
  ASSERT_EQ(MakeQRImage("first"), 0);
  ASSERT_EQ(access("barcode.png", F_OK), 0);
  std::string huge(8000, '7');  // beyond what a QR symbol holds
  EXPECT_EQ(MakeQRImage(huge.c_str()), -1);
  EXPECT_NE(access("barcode.png", F_OK), 0);
  int before = pt::jobCount();
  ASSERT_GE(OpenPrinter(0), 0);
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  Current_YValue = 0;
  PrintBarcodeImage();
  EXPECT_EQ(Current_YValue, 0);
  PrintText("x", ALIGN_LEFT);
  // The pen is still at 0, so the rows are given as a number to get a job that can be searched for
  // a code.
  PrintCanvas(40);
  ClosePrinter();
  ASSERT_EQ(pt::jobCount(), before + 1);
  EXPECT_TRUE(DecodeLast().empty());
}

}  // namespace
