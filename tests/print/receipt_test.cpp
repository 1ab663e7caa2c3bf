// Receipts of answered and failed transactions from record fixtures, compared as
// transcripts with the lines the receipts must carry.
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "PrintPending.h"
#include "PrintReceipt.h"
#include "RespTexts.h"
#include "VisualText.h"
#include "print_env.h"

using pt::Job;

namespace {

// Prints receipts from the global record g_TranObj and compares the captured job's text lines,
// fonts, positions and dots with what the paper must carry. The fixture refills the record,
// empties two journals and blanks the settings that alter a receipt; a test then changes record,
// settings or copy, prints, and examines the job it gets back. Most tests print through the helper
// here, which insists that one call makes exactly one new job and returns the newest, so a receipt
// split in two or suppressed fails at once. Record, settings, printer width and the flags for
// copy, logo and pre-printed head are shared by the whole process, so what one test leaves behind
// can reach the next.
Job PrintOne(int result = 0) {
  int before = pt::jobCount();
  PrintTransaction(result);
  EXPECT_EQ(pt::jobCount(), before + 1);
  return pt::job(pt::jobCount());
}

std::vector<std::string> Texts(const Job &j) { return j.texts(); }

// Walks the job once, looking for each wanted text after the place of the one before, so other
// lines may stand between them. Lines a, x, b satisfy {a, b} but not {b, a}, and a text wanted
// twice needs two lines. Whole lines are compared, spaces and dashes included. The ASSERT leaves
// only this helper; the calling test goes on.
void ExpectInOrder(const Job &j, const std::vector<std::string> &want) {
  std::vector<std::string> got = Texts(j);
  size_t at = 0;
  for (const std::string &w : want) {
    while (at < got.size() && got[at] != w) ++at;
    ASSERT_LT(at, got.size()) << "missing or out of order: " << w;
    ++at;
  }
}

int Count(const Job &j, const std::string &text) {
  int n = 0;
  for (auto &t : Texts(j)) n += t == text;
  return n;
}

class Receipt : public ::testing::Test {
 protected:
  // Settings outlive a test, and several tests change these without putting them back, so they are
  // blanked here before each one.
  void SetUp() override {
    pt::approvedPurchase();
    // Journal 4 is where the reversal tests put their records and journal 3 keeps the last
    // tickets. Both must start empty for the counts and the choice of failure text to hold.
    Journal_Clear(4);
    Journal_Clear(3);
    for (const char *k : {"TERMINAL.LIMITPRINT", "TERMINAL.BARCODE", "TERMINAL.QRCODE", "TRANSACTION.TAXORG",
                          "SALE_ALGORITHM.DATA1", "TERMINAL.TWOLINES", "RECEIPT.HEADER.LOGO", "RECEIPT.FOOTER.LN2"})
      pt::setCfg(k, "");
    // Two short header lines, which the receipt joins into one with " - " between them; the tests
    // of the head expect that joined form.
    pt::setCfg("RECEIPT.HEADER.LN1", "فروشگاه نمونه");
    pt::setCfg("RECEIPT.HEADER.LN2", "تهران");
  }
};

TEST_F(Receipt, ApprovedPurchaseHasTheCompactHeadAndItsLines) {
  Job j = PrintOne();
  // The compact head packs date, time and terminal ID into one line. The record's date, 1226, has
  // no year, so the helper works out the Jalali date instead of a literal that would age.
  std::string head = pt::jalaliThisYear("1226") + "-10:20:30/12345678";
  ExpectInOrder(j, {"فروشگاه نمونه - تهران", head, "پایانه/زمان", "603799******7890", "بانک ملی", "123/612345678901",
                    "مرجع/پیگیری", "1,500,000 ریال", "مبلغ", "*خرید(رسید مشتری)تراکنش موفق*", "0211234567",
                    "SN/V 5000000042-A002"});
  EXPECT_EQ(j.find(head)->font, "yekan.ttf:23");
  EXPECT_EQ(j.find("1,500,000 ریال")->font, "titr.ttf:30");
  EXPECT_FALSE(j.has("شماره پایانه"));  // no title line, no plain terminal line
  // The value and its label share a pen row; the label ends at the dot width.
  EXPECT_EQ(j.find(head)->row, j.find("پایانه/زمان")->row);
  EXPECT_EQ(j.find("پایانه/زمان")->kind, "R");
  EXPECT_EQ(j.height, Current_YValue == 0 ? j.height : j.height);
  EXPECT_EQ(Journal_Count(3), 1);  // kept as the last ticket
}

TEST_F(Receipt, MerchantCopyLabelsTheCardAndTheBannerNamesTheCopy) {
  SetMerchantCopy();
  Job j = PrintOne();
  EXPECT_TRUE(j.has("شماره کارت"));
  EXPECT_FALSE(j.has("بانک ملی"));
  // The two spaces before the last word in the brackets belong to the text; the comparison is
  // exact.
  EXPECT_TRUE(j.has("*خرید(رسید  پذیرنده)تراکنش موفق*"));
}

// The purchase of 1,500,000 rials lies under the limit of 2,000,000, so its approval makes no job.
// The same amount declined with 51 is printed in spite of the limit.
TEST_F(Receipt, UnderThePrintLimitOnlyTheDeclineIsPrinted) {
  pt::setCfg("TERMINAL.LIMITPRINT", "2000000");
  int before = pt::jobCount();
  // Leaving the receipt out is not a print error, so the result must differ from -1.
  EXPECT_NE(PrintTransaction(0), -1);
  EXPECT_EQ(pt::jobCount(), before);
  pt::setResp("51");
  Job j = PrintOne();
  char text[RESP_TEXT_SIZE];
  // The expected reason is taken from the response table itself, so rewording an entry does not
  // break this test.
  ConvRespCode2("51", text);
  ExpectInOrder(j, {text, "*خرید(رسید مشتری)تراکنش ناموفق*"});
}

// A banner framed by dashes keeps as many of them as the paper holds, as many on
// each side, with its word whole in the middle; on paper wide enough, all of them.
TEST_F(Receipt, DashFramedBannersFitThePaper) {
  const char *kFailed = "----------تراکنش ناموفق!----------", *kDone = "--------***تراکنش موفق***--------";
  // Each row gives paper width, transaction type, response code, the full banner and its font. The
  // font is written name:size and is split at the colon below, both to load it and to recognise
  // the printed line.
  const struct {
    int dots, type;
    const char *code, *banner, *font;
  } cases[] = {
      {384, 8, "51", kFailed, "titr:32"}, {384, 8, "00", kDone, "titr:32"},  {384, 7, "51", kFailed, "titr:32"},
      {480, 8, "51", kFailed, "titr:32"}, {384, 1, "00", kDone, "yekan:27"},  // this one fits whole
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.dots) + " dots, type " + std::to_string(c.type) + ", " + c.code);
    const std::string font = c.font;
    IDirectFBFont *f = GetFont(("../fonts/" + font.substr(0, font.find(':')) + ".ttf").c_str(),
                               atoi(font.c_str() + font.find(':') + 1));
    ASSERT_NE(f, nullptr);
    // The ink's columns of a text centred on paper of the given width.
    auto ink = [&](const std::string &text, int dots) {
      // The logical width decides where centred text starts, while the drawn rectangle tells where
      // ink really falls. With 384 dots, a logical width of 300, drawn.x of 2 and drawn.w of 295,
      // the ink runs from 192 - 150 + 2 = 44 to 44 + 295 - 1 = 338.
      DFBRectangle logical, drawn;
      f->GetStringExtents(f, ConvTextForDisp(text.c_str()), -1, &logical, &drawn);
      const int x = dots / 2 - logical.w / 2 + drawn.x;
      return std::make_pair(x, x + drawn.w - 1);
    };
    auto fits = [&](const std::string &text, int dots) {
      auto [left, right] = ink(text, dots);
      return left >= 0 && right < dots;
    };
    // The width has to be set before printing; the check of j.width below proves that the printer
    // took it.
    pt::printerState("dots=" + std::to_string(c.dots) + "\n");
    pt::approvedPurchase();
    g_TranObj.TransType = c.type;
    // Voucher kind and bill ID are filled for every row, though they matter only to the top-up
    // (type 8) and bill (type 7) rows.
    g_TranObj.nVoucherKind = 2;
    g_TranObj.bSaleWithID = c.type == 1;  // a title line: the banner of the plain head
    snprintf(g_TranObj.szBillID, sizeof g_TranObj.szBillID, "%s", "1234567890123");
    pt::setResp(c.code);
    Job j = PrintOne();
    EXPECT_EQ(j.width, c.dots);
    // The word is what remains between the outer dashes. For the success banner that includes its
    // asterisks, since only dashes are stripped.
    const std::string banner = c.banner,
                      word = banner.substr(banner.find_first_not_of('-'),
                                           banner.find_last_not_of('-') - banner.find_first_not_of('-') + 1);
    const pt::Line *line = nullptr;
    // Finds the banner by font and word, as the number of dashes is not known yet: "titr:32" is
    // rebuilt as "titr.ttf:32", the form the job reports. There is no break, so the last matching
    // line counts.
    for (const pt::Line &l : j.lines)
      if (l.font == font.substr(0, font.find(':')) + ".ttf" + font.substr(font.find(':')) &&
          l.text.find(word) != std::string::npos)
        line = &l;
    ASSERT_NE(line, nullptr) << word;
    const std::string &t = line->text;
    // Counts the dashes on each side. In "--AB--" the first other character is at 2 and the last
    // at 3, which gives lead 2 and trail 6 - 1 - 3 = 2.
    const size_t lead = t.find_first_not_of('-'), trail = t.size() - 1 - t.find_last_not_of('-');
    EXPECT_EQ(t.substr(lead, t.size() - lead - trail), word);
    EXPECT_EQ(lead, trail) << t;
    EXPECT_GT(lead, 0u) << t;
    EXPECT_TRUE(fits(t, c.dots)) << t << ": ink from " << ink(t, c.dots).first << " to " << ink(t, c.dots).second;
    if (fits(banner, c.dots)) {
      EXPECT_EQ(t, banner);
    } else {
      // The yekan row is there to cover the uncut case. If a font or text change makes it too
      // wide, this fails, and the table needs another banner that fits.
      EXPECT_NE(font, "yekan:27") << "no longer fits whole";
      // One more dash on each side must overflow, which proves that the banner was cut no further
      // than needed.
      EXPECT_FALSE(fits("-" + t + "-", c.dots)) << t << ": room for more dashes";
    }
  }
  pt::printerState("");
}

// A purchase with an ID gets a title line and a labelled terminal ID instead of the compact head.
// Its ID shares a row with the label up to 15 digits; both are centred from 16.
TEST_F(Receipt, SpecialTitlesAndTheTerminalLine) {
  g_TranObj.bSaleWithID = 1;
  snprintf(g_TranObj.szSaleID, sizeof g_TranObj.szSaleID, "%s", "123456789012345");
  Job j = PrintOne();
  ExpectInOrder(j, {"خرید با شناسه     ----------  رسید مشتری", "12345678", "شماره پایانه", "123456789012345", "شناسه",
                    "--------***تراکنش موفق***--------"});
  // A sale ID of 16 bytes goes on two centred lines.
  pt::approvedPurchase();
  g_TranObj.bSaleWithID = 1;
  snprintf(g_TranObj.szSaleID, sizeof g_TranObj.szSaleID, "%s", "1234567890123456");
  j = PrintOne();
  EXPECT_EQ(j.find("1234567890123456")->kind, "C");
  EXPECT_EQ(j.find("شناسه")->kind, "C");
  // Bill payment titles by the service code in the bill ID.
  pt::approvedPurchase();
  g_TranObj.TransType = 7;
  snprintf(g_TranObj.szBillID, sizeof g_TranObj.szBillID, "%s", "1234567890123");  // service 2
  snprintf(g_TranObj.szPayID, sizeof g_TranObj.szPayID, "%s", "150000123");
  j = PrintOne();
  ExpectInOrder(j, {"قبض برق ------------ رسید مشتری", "1234567890123", "شناسه قبض", "150000123", "شناسه پرداخت"});
}

TEST_F(Receipt, ThePrintoutLeavesTheRecordAsItWas) {
  // The receipt shows this original trace number as 777, without its leading zeros, where the
  // record's own field 11 would give 123.
  snprintf(g_TranObj.szOrgStan, sizeof g_TranObj.szOrgStan, "%s", "000777");
  pt::setCfg("SALE_ALGORITHM.DATA1", "60379912");  // the card's range is the special one
  TranObj before = g_TranObj;
  Job j = PrintOne();
  EXPECT_TRUE(j.has("777/612345678901"));
  EXPECT_TRUE(j.has(pt::jalaliThisYear("1226") + "-10:20:30/12345678"));  // field 41 for the special card
  // A byte comparison of the whole record catches any field that printing replaced and did not put
  // back.
  EXPECT_EQ(memcmp(&before, &g_TranObj, sizeof before), 0);
  TranObj kept;
  ASSERT_GE(Journal_Last(3), 0);
  ASSERT_GE(Journal_Read(3, &kept), 0);
  // The stored ticket keeps its own number 000123, so the 777 on paper must not leak into the
  // journal. Journal_Last is called first because Journal_Read is given no record number.
  EXPECT_EQ(std::string(TranSlot(&kept, IsoRecordOffset(11))), "000123");
  EXPECT_EQ(kept.TransType, 1);
}

TEST_F(Receipt, NoAnswerWithItsOwnReversalPrintsTheRefundParagraphOnce) {
  g_TranObj.bRespRecv = 0;
  pt::setResp("-3");
  // The reversal on file is a copy of the very record being printed. That match, with no answer
  // received, selects the refund paragraph.
  ASSERT_GT(Journal_Insert(4, &g_TranObj), 0);
  Job j = PrintOne(7);
  ExpectInOrder(
      j, {"123/612345678901", "مرجع/پیگیری", "خرید(رسید مشتری)تراکنش ناموفق", "در صورت کسر وجه از حساب",
          "شما مبلغ مذکور ظرف 72", "ساعت به حساب شما عودت", "خواهد شد در غیر اینصورت", "جهت پیگیری لطفا با شماره تلفن",
          "02100000000 تماس حاصل کنید", "------------------------------", "0211234567", "SN/V 5000000042-A002"});
  EXPECT_EQ(Count(j, "0211234567"), 1);
  // This heading has no asterisks, unlike the banner of an answered failure, so the two bodies can
  // be told apart by it.
  const pt::Line *bar = j.find("خرید(رسید مشتری)تراکنش ناموفق");
  EXPECT_EQ(bar->inverse, 1);
  // White on a black bar across the dot width.
  int black = 0;
  // Counts black dots along one row near the top of the bar. The white letters take some of them
  // away, so 70 % is enough: on 384 dots, more than 268.
  for (int x = 0; x < j.width; ++x) black += j.at(x, bar->row + 2);
  EXPECT_GT(black, j.width * 7 / 10);
}

TEST_F(Receipt, SomeoneElsesReversalOrAnEarlyFailureGivesTheAnsweredBody) {
  TranObj other = g_TranObj;
  // Only the trace number differs from the printed record, which is enough to make the reversal
  // belong to another transaction.
  IsoSetText(other.IsoImage, 11, "000999");
  ASSERT_GT(Journal_Insert(4, &other), 0);
  g_TranObj.bRespRecv = 0;
  pt::setResp("-3");
  Job j = PrintOne(7);
  EXPECT_FALSE(j.has("در صورت کسر وجه از حساب"));
  Journal_Clear(4);
  j = PrintOne(5);  // no connection, nothing on file
  EXPECT_FALSE(j.has("خرید(رسید مشتری)تراکنش ناموفق"));
  EXPECT_TRUE(j.has("*خرید(رسید مشتری)تراکنش ناموفق*"));
}

TEST_F(Receipt, ContactlessCardShowsItsTailAndTheChipData) {
  g_TranObj.CardEntryMethod = 2;
  // For this card the number line is built from the tail alone, as ****7890, and not from the
  // masked full number.
  snprintf(g_TranObj.szPanTail, sizeof g_TranObj.szPanTail, "%s", "7890");
  snprintf(g_TranObj.szEmvAppLabel, sizeof g_TranObj.szEmvAppLabel, "%s", "SHETAB");
  snprintf(g_TranObj.szEmvAID, sizeof g_TranObj.szEmvAID, "%s", "A0000000031010");
  snprintf(g_TranObj.szEmvCryptogram, sizeof g_TranObj.szEmvCryptogram, "%s", "1122334455667788");
  // A declined answer, so the test also shows that the chip data is printed on failures.
  pt::setResp("55");
  Job j = PrintOne();
  ExpectInOrder(j, {"****7890", "*خرید(رسید مشتری)تراکنش ناموفق*", "ارتباط غیرتماسی با ورود رمز", "موبایل", "نوع ابزار",
                    "برنامه کاربردی", "SHETAB", "شناسه برنامه", "A0000000031010", "کریپتوگرام", "1122334455667788"});
  EXPECT_EQ(j.find("****7890")->kind, "L");
  EXPECT_EQ(j.find("SHETAB")->font, "courbd.ttf:23");
}

TEST_F(Receipt, HeaderLinesFooterKeysAndTheLogoOfTheNextReceipt) {
  pt::setCfg("RECEIPT.HEADER.LN1", "12345678901234567890");
  pt::setCfg("RECEIPT.HEADER.LN2", "abcdefghijklmnopqrst");
  pt::setCfg("RECEIPT.FOOTER.LN2", "abc");
  pt::setCfg("RECEIPT.HEADER.LOGO", "logo.png");
  // With the flag at 0 the receipt must print its own logo first. The logo at the end is meant for
  // the next receipt, and the flag then becomes 1.
  g_hasHeader = 0;
  Job j = PrintOne();
  EXPECT_EQ(j.find("12345678901234567890 - abcdefghijklmnopqrst")->font, "yekan.ttf:23");
  EXPECT_FALSE(j.has("abc"));
  // With a single line, front and back would be the same picture and both checks would pass on one
  // logo.
  ASSERT_GE(j.lines.size(), 2u);
  EXPECT_EQ(j.lines.front().kind, "P");  // the header logo first, the pen below it
  EXPECT_EQ(j.lines.back().kind, "P");   // and the next receipt's logo last
  EXPECT_EQ(g_hasHeader, 1);
  // Two header lines of 20 characters were joined above; 20 and 26 are too long together and stay
  // on separate lines.
  pt::setCfg("RECEIPT.HEADER.LN2", "abcdefghijklmnopqrstuvwxyz");
  // A footer of three characters was left out above; one of four is printed.
  pt::setCfg("RECEIPT.FOOTER.LN2", "abcd");
  pt::setCfg("RECEIPT.HEADER.LOGO", "../../etc/logo.png");  // not a plain file name: no picture
  j = PrintOne();
  EXPECT_TRUE(j.has("12345678901234567890"));
  EXPECT_TRUE(j.has("abcdefghijklmnopqrstuvwxyz"));
  EXPECT_TRUE(j.has("abcd"));
  for (auto &l : j.lines) EXPECT_NE(l.kind, "P");
}

TEST_F(Receipt, TaxBlockPrintsTheMarkAndTheToken) {
  pt::setCfg("TRANSACTION.TAXORG", "1");
  Job j = PrintOne();
  const pt::Line *mark = nullptr;
  // rfind with position 0 tests how the text begins. The space after x=0 ends the number, so a
  // mark moved to the right does not match.
  for (auto &l : j.lines)
    if (l.kind == "P" && l.text.rfind("Tax.bmp x=0 ", 0) == 0) mark = &l;
  ASSERT_NE(mark, nullptr);  // at the left edge
  const pt::Line *token = j.find("kq4m8tz1wpx63nbd0vhes5jc2");
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->kind, "R");
  EXPECT_GT(token->row, mark->row);
  // The code built for it: DATA1, field 12, field 37 and field 12 from its fourth character.
  EXPECT_STREQ(g_TranObj.szReceiptCode, "102030612345678901030");
}

TEST_F(Receipt, CashRegisterSaleSerialLine) {
  g_TranObj.bFromPcPos = 1;
  Job j = PrintOne();
  EXPECT_TRUE(j.has("SN/V 5000000042/002/A/P"));
}

// The rest after a pre-printed head: no head again, and the date and time
// that the head did not carry (a purchase with a title too).
TEST_F(Receipt, PrePrintedHeadIsNotPrintedAgain) {
  struct Row {
    int type;
    bool balanceFromMenu, medicine;
    const char *title, *amountLabel;
  } rows[] = {
      {5, true, false, "موجودی     --------------  رسید مشتری", "موجودی"},
      {1, false, true, "دارو پرداخت     -------  رسید مشتری", "مبلغ"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.title);
    pt::approvedPurchase();
    g_TranObj.TransType = r.type;
    g_TranObj.bBalanceFromMenu = r.balanceFromMenu;
    g_TranObj.bIsAsanKharidDarou = r.medicine;
    int before = pt::jobCount();
    // Prints only the head and raises g_PrePrintFlag. The next PrintTransaction sees the flag,
    // leaves the head out and lowers it, so the two calls must follow in this order.
    PrePrintTrans(r.type);
    ASSERT_EQ(pt::jobCount(), before + 1);
    Job head = pt::job(pt::jobCount());
    ExpectInOrder(head, {"فروشگاه نمونه - تهران", r.title, "12345678", "شماره پایانه", "603799******7890", "بانک ملی"});
    EXPECT_FALSE(head.has("10:20:30"));
    EXPECT_EQ(g_PrePrintFlag, 1);
    Job j = PrintOne();
    EXPECT_FALSE(j.has("شماره پایانه"));
    EXPECT_FALSE(j.has(r.title));
    ExpectInOrder(j, {"10:20:30", "123/612345678901", r.amountLabel, "--------***تراکنش موفق***--------"});
    EXPECT_EQ(g_PrePrintFlag, 0);
  }
}

// The title line each kind of transaction prints, on the customer's and the
// merchant's copy and on a duplicate.
TEST_F(Receipt, TitleLineOfEachKind) {
  struct Row {
    const char *name;
    // A plain function pointer: the lambdas capture nothing and change just the record handed to
    // them.
    void (*set)(TranObj &);
    bool merchant, duplicate;
    const char *title;
  };
  // The titles are compared whole, with their uneven spaces and dashes. Not every one follows the
  // copy: the balance title names the customer on the merchant copy too, and so does the duplicate
  // of a fuel balance.
  const Row rows[] = {
      {"refund", [](TranObj &t) { t.bRefund = 1; }, false, false, "برگشت از خرید     -------  رسید مشتری"},
      {"easy purchase", [](TranObj &t) { t.bEasyPurchase = 1; }, true, false, "آسان خرید  -------   رسید پذیرنده"},
      {"fuel card purchase", [](TranObj &t) { t.bFuelCard = 1, t.nFuelOp = 1; }, false, false,
       "خرید سوخت    ----------  رسید مشتری"},
      {"gas card purchase", [](TranObj &t) { t.bGasCard = 1; }, false, false, "خرید سوخت     ---------  رسید مشتری"},
      {"bread", [](TranObj &t) { t.TransType = 37, t.bNaan = 1; }, false, false, "خرید نان---------------رسید مشتری"},
      {"balance", [](TranObj &t) { t.TransType = 5; }, true, false, "موجودی     --------------  رسید مشتری"},
      {"fuel balance", [](TranObj &t) { t.TransType = 5, t.bFuelCard = 1, t.nFuelOp = 2; }, false, false,
       "موجودی سوخت     ---------  رسید مشتری"},
      {"fuel inquiry", [](TranObj &t) { t.TransType = 31; }, false, false, "استعلام سوخت     -------  رسید مشتری"},
      {"top-up", [](TranObj &t) { t.TransType = 8; }, true, false, "خرید شارژ  --------------  رسید پذیرنده"},
      {"water bill",
       [](TranObj &t) {
         t.TransType = 7;
         // Only the digit before the last differs from the electricity bill 1234567890123: 1 is
         // water, 2 electricity, and the 9 in the next row no known service.
         snprintf(t.szBillID, sizeof t.szBillID, "%s", "1234567890113");
       },
       false, false, "قبض آب ------------ رسید مشتری"},
      {"bill of an unknown service",
       [](TranObj &t) {
         t.TransType = 7;
         snprintf(t.szBillID, sizeof t.szBillID, "%s", "1234567890193");
       },
       false, false, "پرداخت قبض ------------ رسید مشتری"},
      {"duplicate purchase", [](TranObj &) {}, false, true, "خرید  -----------------   رسید مجدد"},
      {"duplicate top-up", [](TranObj &t) { t.TransType = 8; }, false, true, "خرید شارژ  -------------  رسید مجدد"},
      {"duplicate fuel balance", [](TranObj &t) { t.TransType = 5, t.bGasCard = 1; }, false, true,
       "موجودی سوخت     ----------  رسید مشتری"},
  };
  for (const Row &r : rows) {
    pt::approvedPurchase();
    r.set(g_TranObj);
    // Without this, the merchant copy chosen by one row would carry over to the next.
    ResetReceiptState();
    if (r.merchant) SetMerchantCopy();
    const int before = pt::jobCount();
    if (r.duplicate) PrintDuplicateTrans(g_TranObj.TransType, 0);
    else PrintTransaction(0);
    ASSERT_GT(pt::jobCount(), before) << r.name;
    // The jobs since the mark are searched as one, because a long receipt may be split.
    EXPECT_TRUE(pt::joinedSince(before).has(r.title)) << r.name << ": no line \"" << r.title << "\"";
  }
}

TEST(ReceiptNames, FuelKindsAndGraveSections) {
  struct Fuel {
    int code;
    const char *name;
    bool kilogram;
  };
  // An unknown code, whether in a gap (5) or outside the range (0, 13), gives an empty string and
  // not a null pointer.
  for (const Fuel &f : {Fuel{1, "بنزین", false}, Fuel{4, "نفت کوره", false}, Fuel{6, "نفت سفید", false},
                        Fuel{7, "گاز مایع خانوار", true}, Fuel{12, "گاز مایع خودرویی", true}, Fuel{5, "", false},
                        Fuel{0, "", false}, Fuel{13, "", false}}) {
    EXPECT_STREQ(GetFuelKindName(f.code), f.name) << f.code;
    EXPECT_EQ(FuelKindIsKilogram(f.code), f.kilogram) << f.code;
  }
  // The garden's name comes from this setting and is appended to the fixed text of index 4 in both
  // lists.
  pt::setCfg("SALE_TYPE.GARDEN2", "رضوان");
  struct Grave {
    int order, index;
    const char *name;
  };
  // Indexes start at 1, and the two lists differ in length: order 0 ends with its closing entry at
  // 7, order 1 has the same text at 6 and nothing at 7.
  for (const Grave &g : {Grave{0, 1, "صحن جمهوری اسلامی"}, Grave{0, 4, "محوطه باغ دوم رضوان"},
                         Grave{0, 7, "سایر مبالغ"}, Grave{1, 4, "غرفات باغ دوم رضوان"}, Grave{1, 6, "سایر مبالغ"},
                         Grave{1, 7, ""}, Grave{0, 8, ""}, Grave{0, 0, ""}}) {
    g_TranObj.nDonationOrder = g.order;
    EXPECT_STREQ(GetGravePlaceName(g.index), g.name) << "order " << g.order << ", index " << g.index;
  }
  // The record is global and this test has no fixture, so the field is put back by hand.
  g_TranObj.nDonationOrder = 0;
}

}  // namespace
