// Voucher and top-up, campaign, bread basket, split settlement, balances, fuel card,
// duplicates, the lottery notice and the last-ticket journal.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <thread>

#include "CfgAccess.h"
#include "HostCounters.h"
#include "HostLists.h"
#include "Journal.h"
#include "PrintPending.h"
#include "PrintReceipt.h"
#include "job_lines.h"
#include "print_env.h"

using pt::Job;

namespace {

// Prints the receipts that need more than an ordinary purchase and checks the values standing
// beside their labels. The fixture refills the global record, a test adds the fields of its kind
// of transaction and sometimes a global list or setting, then prints and reads the captured job.
// Lists, settings and the chosen copy outlive a print, so tests clear or restore them where a
// later print depends on it. The last two tests go past the paper: one to the rules for storing
// tickets, the other to which thread may show a notice. The helper here requires exactly one new
// job for each call.
Job Print(int result = 0) {
  int before = pt::jobCount();
  PrintTransaction(result);
  EXPECT_EQ(pt::jobCount(), before + 1);
  return pt::job(pt::jobCount());
}

// Returns the command's output without trailing newlines and spaces, or an empty string if it
// cannot be started. The exit status is not looked at, so callers have to check the output.
std::string Shell(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class Special : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::approvedPurchase();
    pt::setCfg("TERMINAL.TIP", "");
    pt::setCfg("TERMINAL.TWOLINES", "");
  }
};

// Makes the record a voucher sale. The PIN is given as hex cipher text, while len is the number of
// clear digits to print. Kind 1 carries a PIN; tests of a direct top-up change it to 2 afterwards.
void Voucher(const char *pin, int len) {
  TranObj &t = g_TranObj;
  t.TransType = 8;
  t.nVoucherKind = 1;
  snprintf(t.szTopupPin, sizeof t.szTopupPin, "%s", pin);
  t.nTopupPinLen = len;
  snprintf(t.szTopupSerial, sizeof t.szTopupSerial, "%s", "SN778899");
  snprintf(t.szVoucherName, sizeof t.szVoucherName, "%s", "ایرانسل");
  snprintf(t.szVoucherProductId, sizeof t.szVoucherProductId, "%s", "0000000000935");
  snprintf(t.szVoucherAmt, sizeof t.szVoucherAmt, "%s", "شارژ ۱۰۰۰۰");
  pt::setField(4, "000000100000");
}

TEST_F(Special, VoucherPinIsDecipheredUnderTheSettingsKeyAsOpensslDoes) {
  const char *cipher = "0011223344556677";
  // An independent reckoning of the clear PIN: xxd turns the hex into 8 bytes, openssl deciphers
  // that one block without padding, and xxd gives back 16 upper-case digits. OpenSSL 3 keeps
  // single DES in its legacy provider, so both providers are named.
  std::string clear = Shell(std::string("printf '%s' ") + cipher +
                            " | xxd -r -p | openssl enc -des-ecb -d -nopad -K 3A5C7E91B2D4F608 -provider legacy "
                            "-provider default | xxd -p -u");
  // Stops here if a tool is missing or fails, before a short string is compared with the receipt.
  ASSERT_EQ(clear.size(), 16u) << clear;
  Voucher(cipher, 12);
  Job j = Print();
  // The block holds 16 digits but the record says 12, so the last four must not be printed.
  EXPECT_EQ(ValueBeside(j, "رمز شارژ"), clear.substr(0, 12));
  EXPECT_EQ(ValueBeside(j, "سریال"), "SN778899");
  // The voucher's amount text serves as the label here, and the operator's name is the value.
  EXPECT_EQ(ValueBeside(j, "شارژ ۱۰۰۰۰"), "ایرانسل");
  EXPECT_TRUE(j.has("100,000 ریال"));
  EXPECT_EQ(j.find("100,000 ریال")->font, "yekan.ttf:32");
  // The dialling code of the product, under its heading.
  const pt::Line *how = j.find("روش شارژ نمودن"), *dial = j.find("*141*PIN#");
  ASSERT_TRUE(how && dial);
  EXPECT_GT(dial->row, how->row);
  // A duplicate shows serial and product but never the PIN.
  int before = pt::jobCount();
  PrintDuplicateTrans(8, 0);
  ASSERT_EQ(pt::jobCount(), before + 1);
  Job d = pt::job(pt::jobCount());
  EXPECT_TRUE(d.has("SN778899"));
  EXPECT_FALSE(d.has("رمز شارژ"));
  EXPECT_TRUE(d.has("خرید شارژ  -------------  رسید مجدد"));
}

TEST_F(Special, AVoucherPinThatIsNot16HexDigitsPrintsAnErrorLine) {
  // A PIN too short, one of the right length with letters that are not hex, and none at all: each
  // must give the error text, not a wrong PIN.
  for (const char *bad : {"12345", "00112233445566ZZ", ""}) {
    Voucher(bad, 12);
    Job j = Print();
    EXPECT_EQ(ValueBeside(j, "رمز شارژ"), "خطا در پردازش") << bad;
  }
  // Without the key setting, the same.
  pt::setCfg("VOUCHER.PINKEY", "");
  Voucher("0011223344556677", 16);
  Job j = Print();
  EXPECT_EQ(ValueBeside(j, "رمز شارژ"), "خطا در پردازش");
  // The fixture does not set this key, so it is put back for the tests that follow.
  pt::setCfg("VOUCHER.PINKEY", "3A5C7E91B2D4F608");
}

TEST_F(Special, TopupPrintsTheMobileAndNoDiallingCode) {
  Voucher("0011223344556677", 16);
  g_TranObj.nVoucherKind = 2;
  snprintf(g_TranObj.szTopupMobile, sizeof g_TranObj.szTopupMobile, "%s", "09121234567");
  Job j = Print();
  EXPECT_EQ(ValueBeside(j, "شماره موبایل"), "09121234567");
  // A direct top-up has no PIN to sell, so the same label now carries the words for direct
  // charging in place of the operator's name.
  EXPECT_EQ(ValueBeside(j, "شارژ ۱۰۰۰۰"), "شارژِ مستقیم");
  EXPECT_FALSE(j.has("روش شارژ نمودن"));
}

// The top-up host's own terminal ID heads a top-up receipt; a terminal set up
// without one prints the terminal ID of its other receipts, never an empty line.
TEST_F(Special, TopupReceiptNamesItsTerminal) {
  const struct {
    const char *voucherTid, *code;
    bool merchant;
    const char *want;
  } cases[] = {
      {"87654321", "00", false, "87654321"}, {"87654321", "51", true, "87654321"}, {"", "00", false, "12345678"},
      {"", "00", true, "12345678"},          {"", "51", false, "12345678"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.voucherTid) + " " + c.code + (c.merchant ? " merchant" : " customer"));
    pt::setCfg("VOUCHER.HOST.TID", c.voucherTid);
    pt::approvedPurchase();
    Voucher("0011223344556677", 16);
    g_TranObj.nVoucherKind = 2;
    pt::setResp(c.code);
    if (c.merchant) SetMerchantCopy();
    Job j = Print();
    EXPECT_EQ(ValueBeside(j, "شماره پایانه"), c.want);
    // Drops the merchant copy that some rows choose, so the next row starts with the customer's.
    ResetReceiptState();
  }
  pt::setCfg("VOUCHER.HOST.TID", "");
}

TEST_F(Special, CampaignDiscountInItsUnitAndNeverWrapped) {
  // The discount is the original amount less the amount charged: 2,500,000 - 1,500,000 =
  // 1,000,000.
  g_TranObj.TransType = 32;
  g_TranObj.nCampaignIdx = 0;
  snprintf(_VelmorCampaign[0].szName, sizeof _VelmorCampaign[0].szName, "%s", "نوروز");
  // Unit 4 prints bare digits with a counting word and labels the charge as a purchase; unit 0
  // below gives rials with thousands separators and the usual amount label.
  _VelmorCampaign[0].cUnit = '4';
  snprintf(g_TranObj.szTranAmtORG, sizeof g_TranObj.szTranAmtORG, "%s", "000002500000");
  Job j = Print();
  EXPECT_TRUE(j.has("کمپین:نوروز"));
  EXPECT_EQ(ValueBeside(j, "تخفیف کمپین"), "1000000 تعداد");
  EXPECT_EQ(ValueBeside(j, "خرید"), "1500000 تعداد");
  _VelmorCampaign[0].cUnit = '0';
  // The original amount is now below the charge, and the difference of -500,000 must appear as 0,
  // not as a negative or a huge number.
  snprintf(g_TranObj.szTranAmtORG, sizeof g_TranObj.szTranAmtORG, "%s", "000001000000");  // charged above
  j = Print();
  EXPECT_EQ(ValueBeside(j, "تخفیف کمپین"), "0 ریال");
  EXPECT_EQ(ValueBeside(j, "مبلغ"), "1,500,000 ریال");
}

TEST_F(Special, BreadBasketPrintsTheLinesBought) {
  TranObj &t = g_TranObj;
  t.TransType = 37;
  t.bNaan = 1;
  t.nNaanBasketNo = 17;
  const struct {
    const char *name, *amount;
    int32_t qty;
  } rows[3] = {{"بربری", "00000060000", 2}, {"سنگک", "00000080000", 0}, {"لواش", "00000020000", 1}};
  for (int i = 0; i < 3; ++i) {
    // A basket row is 92 raw bytes: name from 0, amount from 74, quantity in the last four from
    // 88. Row 1 thus starts at 92 and has its quantity at 180. memcpy writes the number without
    // relying on the buffer's alignment.
    unsigned char *r = t.NaanBasket + i * 92;
    snprintf((char *)r, 64, "%s", rows[i].name);
    snprintf((char *)r + 74, 14, "%s", rows[i].amount);
    memcpy(r + 88, &rows[i].qty, 4);
  }
  t.nNaanBasketCount = 3;
  Job j = Print();
  EXPECT_TRUE(j.has("شماره:17"));
  EXPECT_EQ(ValueBeside(j, "بربری-60,000ریالی"), "2 عدد");
  // A row with quantity 0 was offered but not bought, so it is left out.
  EXPECT_FALSE(j.has("سنگک-80,000ریالی"));
  EXPECT_EQ(ValueBeside(j, "لواش-20,000ریالی"), "1 عدد");
  // Counts the rows bought, two here, and not the three loaves in them.
  EXPECT_EQ(ValueBeside(j, "تعداد خرید"), "2 عدد");
  EXPECT_TRUE(j.has("خرید نان---------------رسید مشتری"));
}

TEST_F(Special, SplitSettlementShareOnTheMerchantCopyInIntegers) {
  TranObj &t = g_TranObj;
  t.bTashim = 1;
  t.nTashimNo = 1;
  pt::setField(4, "000001000000");
  snprintf(t.szTranAmtORG, sizeof t.szTranAmtORG, "%s", "000001000000");
  // The share is in hundredths of a percent: 1,000,000 * 150 / 10,000 = 15,000 rials, which leaves
  // the merchant 985,000.
  pt::setCfg("TASHIM._1.MERCHANT_DISCOUNT", "150");
  SetMerchantCopy();
  Job m = Print();
  EXPECT_EQ(ValueBeside(m, "تسهیم"), "15,000 ریال");
  EXPECT_EQ(ValueBeside(m, "مبلغ"), "985,000 ریال");
  EXPECT_EQ(ValueBeside(m, "مبلغ کل"), "1,000,000 ریال");
  // Back to the customer's copy, which must show the full amount and no word of the split.
  ResetReceiptState();
  Job c = Print();
  EXPECT_FALSE(c.has("تسهیم"));
  EXPECT_EQ(ValueBeside(c, "مبلغ"), "1,000,000 ریال");
  // 0.03 % of 10,000 rials is 3 rials.
  pt::setField(4, "000000010000");
  snprintf(t.szTranAmtORG, sizeof t.szTranAmtORG, "%s", "000000010000");
  pt::setCfg("TASHIM._1.MERCHANT_DISCOUNT", "3");
  SetMerchantCopy();
  m = Print();
  EXPECT_EQ(ValueBeside(m, "تسهیم"), "3 ریال");
  // The remainder comes from the same whole number: 10,000 - 3 = 9,997.
  EXPECT_EQ(ValueBeside(m, "مبلغ"), "9,997 ریال");
}

TEST_F(Special, BalanceRowsAndTheFeeNote) {
  TranObj &t = g_TranObj;
  t.TransType = 5;
  g_BalanceTranObj = {};
  g_BalanceTranObj.nCount = 2;
  // Balances come as 12 digits padded with zeros; this one prints as 12,345,000. Type 1 with sign
  // 1 is labelled as the actual balance, type 2 with sign 0 as a debt.
  snprintf(g_BalanceTranObj.rows[0].szBalance, 16, "%s", "000012345000");
  g_BalanceTranObj.rows[0].nBalanceType = 1;
  g_BalanceTranObj.rows[0].nSign = 1;
  snprintf(g_BalanceTranObj.rows[1].szBalance, 16, "%s", "000000500000");
  g_BalanceTranObj.rows[1].nBalanceType = 2;
  g_BalanceTranObj.rows[1].nSign = 0;
  Job j = Print();
  EXPECT_TRUE(j.has("موجودی     --------------  رسید مشتری"));
  EXPECT_EQ(ValueBeside(j, "مانده واقعی"), "12,345,000 ریال");
  EXPECT_EQ(ValueBeside(j, "بدهی"), "500,000 ریال");
  EXPECT_TRUE(j.has("کارمزد مانده موجودی 1,440 ریال"));
  // The fee note belongs to a balance not started from the menu; with this flag it must disappear.
  t.bBalanceFromMenu = 1;
  j = Print();
  EXPECT_FALSE(j.has("کارمزد مانده موجودی 1,440 ریال"));
  g_BalanceTranObj = {};
}

TEST_F(Special, FuelCardReceiptShowsBothCardsAndTheRemainder) {
  TranObj &t = g_TranObj;
  t.bFuelCardSale = 1;
  t.nFuelPayState = 1;
  snprintf(t.szFuelCardPan, sizeof t.szFuelCardPan, "%s", "7000111122223333");
  snprintf(t.szFuelRrn, sizeof t.szFuelRrn, "%s", "FRRN12345");
  snprintf(t.szFuelPrice, sizeof t.szFuelPrice, "%s", "000000030000");
  snprintf(t.szFuelBalance, sizeof t.szFuelBalance, "%s", "000000090000");
  // The receipt is expected to show a remainder of 0, not the 5,000 stored here.
  snprintf(t.szFuelRemain, sizeof t.szFuelRemain, "%s", "000000005000");
  int before = pt::jobCount();
  PrintFuelCardTrans(0);
  ASSERT_GE(pt::jobCount(), before + 1);  // a long receipt goes out in more than one job
  Job j = pt::joinedSince(before);
  const pt::Line *fuel = j.find("700011******3333"), *bank = j.find("603799******7890");
  ASSERT_TRUE(fuel && bank);
  // Both cards are masked alike, so their order on the paper matters: the fuel card stands above
  // the bank card.
  EXPECT_LT(fuel->row, bank->row);
  EXPECT_EQ(ValueBeside(j, "شماره کارت سوخت"), "700011******3333");
  EXPECT_TRUE(j.has("FRRN12345"));
  EXPECT_EQ(ValueBeside(j, "بهای سوخت"), "30,000 ریال");
  EXPECT_EQ(ValueBeside(j, "باقی مانده مبلغ"), "0 ریال");
  // The success banner, its dashes cut to the paper in the large font.
  bool banner = false;
  // How many dashes survive depends on the paper, so they are stripped from both ends and only the
  // words between are compared.
  for (const std::string &text : j.texts())
    banner |= text.size() > 2 && text.front() == '-' && text.back() == '-' &&
              text.substr(text.find_first_not_of('-'), text.find_last_not_of('-') - text.find_first_not_of('-') + 1) ==
                  "***تراکنش موفق***";
  EXPECT_TRUE(banner);
}

TEST_F(Special, DuplicatesOfAFailedAndOfAnOrdinaryPurchase) {
  // With no answer received, the duplicate must carry the failure heading under its title, and the
  // footer only once.
  g_TranObj.bRespRecv = 0;
  int before = pt::jobCount();
  PrintDuplicateTrans(1, 0);
  ASSERT_EQ(pt::jobCount(), before + 1);
  Job f = pt::job(pt::jobCount());
  EXPECT_TRUE(f.has("خرید  -----------------   رسید مجدد"));
  EXPECT_TRUE(f.has("خرید(رسید مشتری)تراکنش ناموفق"));
  int footers = 0;
  for (auto &t : f.texts()) footers += t == "0211234567";
  EXPECT_EQ(footers, 1);
  pt::approvedPurchase();
  // Date and time differ from the fixture's, so the head found below can only come from this
  // record.
  pt::setField(13, "0321");
  pt::setField(12, "080910");
  PrintDuplicateTrans(1, 1);
  Job c = pt::job(pt::jobCount());
  bool compactHead = false;
  // Searches from the dash before the time, which spares the test from working out the Jalali
  // date.
  for (auto &t : c.texts()) compactHead |= t.find("-08:09:10/12345678") != std::string::npos;
  EXPECT_TRUE(compactHead);
  EXPECT_TRUE(c.has("*خرید(رسید  مجدد)تراکنش موفق*"));
}

TEST_F(Special, QRListReceiptPrintsTheChosenRow) {
  g_QRTranObj = {};
  g_QRTranObj.nCount = 1;
  QRTranRow &r = g_QRTranObj.rows[0];
  snprintf(r.szAmount, sizeof r.szAmount, "%s", "000000420000");
  snprintf(r.szTerminal, sizeof r.szTerminal, "%s", "123456");
  snprintf(r.szStan, sizeof r.szStan, "%s", "000321");
  snprintf(r.szPan, sizeof r.szPan, "%s", "6037991234567890");
  // Gregorian date and time in one string; 26 December 2026 must be printed as 1405/10/05.
  snprintf(r.szDateTime, sizeof r.szDateTime, "%s", "20261226102030");
  snprintf(r.szRrn, sizeof r.szRrn, "%s", "999888777666");
  int before = pt::jobCount();
  PrintQRTransReceipt(0, 0);
  ASSERT_EQ(pt::jobCount(), before + 1);
  Job j = pt::job(pt::jobCount());
  EXPECT_EQ(ValueBeside(j, "مبلغ"), "420,000 ریال");
  EXPECT_EQ(ValueBeside(j, "مرجع"), "999888777666");
  // The terminal is the one in the list row, not the 12345678 of the current record.
  EXPECT_EQ(ValueBeside(j, "شماره پایانه"), "123456");
  EXPECT_TRUE(j.has("1405/10/05"));
  g_QRTranObj = {};
}

TEST_F(Special, LastTicketJournalCounts) {
  Journal_Clear(3);
  // A successful save returns the number of tickets now stored, so the first gives 1.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(SaveLastTicket(), i + 1);
  EXPECT_EQ(SaveLastTicket(), 21);  // 20 stored: a 21st is added
  EXPECT_EQ(SaveLastTicket(), 1);   // 21 stored: emptied first
  EXPECT_EQ(Journal_Count(3), 1);
  // From here the saves must add nothing. A 0220 message gives a result other than 0, while type 8
  // below is passed over with 0.
  pt::setField(0, "0220");
  EXPECT_NE(SaveLastTicket(), 0);
  EXPECT_EQ(Journal_Count(3), 1);
  pt::setField(0, "0210");
  g_TranObj.TransType = 8;  // not a reversal type
  EXPECT_EQ(SaveLastTicket(), 0);
  g_TranObj.TransType = 1;
  pt::setResp("51");
  EXPECT_NE(SaveLastTicket(), 0);
  // Still the one ticket, which also shows that neither the type 8 record nor the declined one was
  // stored.
  EXPECT_EQ(Journal_Count(3), 1);
  // Track 2 and the PIN block never reach the file.
  pt::setResp("00");
  // Filled with values other than zero, so the zeros read back prove that the journal's copy was
  // wiped and not merely empty from the start.
  memset(TranSlot(&g_TranObj, TRAN_SLOT_F35), '5', 20);
  memset(TranSlot(&g_TranObj, TRAN_SLOT_F52), 0x77, 8);
  ASSERT_EQ(SaveLastTicket(), 2);
  TranObj kept;
  // Positions count from 0: with two tickets stored the last is 1.
  ASSERT_EQ(Journal_Last(3), 1);
  ASSERT_GE(Journal_Read(3, &kept), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(TranSlot(&kept, TRAN_SLOT_F35)[i], 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TranSlot(&kept, TRAN_SLOT_F52)[i], 0);
  Journal_Clear(3);
}

TEST_F(Special, LotteryNoticeIsShownByTheMainThreadOnly) {
  g_TranObj.bLottery = 1;
  pt::setCfg("TRANSACTION.CONFIRMATIONMSG.LOTTERY1", "برنده شدید");
  size_t mark = probe::logMark(pt::root());
  // Counts the notice's beeps logged after the mark, so sounds of earlier tests do not matter.
  auto tunes = [&] {
    int n = 0;
    for (auto &l : probe::logSince(pt::root(), mark)) n += l.find("beep 4000 400") != std::string::npos;
    return n;
  };
  std::thread printer([] { PrintTransaction(0); });
  // The print has to be finished before its job and the record's flag are read.
  printer.join();
  Job j = pt::job(pt::jobCount());
  EXPECT_TRUE(j.has("*****************"));
  EXPECT_TRUE(j.has("برنده شدید"));
  EXPECT_EQ(g_TranObj.bLottery, 0);
  EXPECT_EQ(tunes(), 0);  // nothing from the print thread
  ClosePrinter();         // the record's reset, on the main thread
  // The four beeps come now although bLottery is already 0, so the waiting notice is held apart
  // from the record and survives until the main thread gets to it.
  EXPECT_EQ(tunes(), 4);
}

}  // namespace
