// The sale-ID step over its rule table on the headless display: the entry limits
// the dialog asks, the check it runs, what it leaves in the record.
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "DeviceStatus.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "SaleId.h"
#include "SaleIdChecks.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "driver.h"

using namespace drv;

namespace {

// The step under test works on globals: the record g_TranObj, the key store and the device clock.
// SetUp itself resets the record and the rule 25 list but no settings, so a test puts each setting
// it depends on.
class SaleIdStep : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTranObjs();
    Amount("000000150000");
    // Both streams are temporaries that close at the end of this statement, so the copy is flushed
    // before a check opens the file by its relative name.
    std::ofstream(SALEID25_FILE) << std::ifstream(ZAV_BINARY_DIR "/Source/" SALEID25_FILE).rdbuf();
  }
  // Several tests move the device clock. This puts it back to 15 June 2026, 12:00:00
  // (yymmddHHMMSS), even when an ASSERT ended the test early.
  void TearDown() override { SetDateTime("260615120000"); }
  // The keys go out as one act: the player waits for the step before the first key and after each
  // Enter. In "11\r\x1b" the cancel therefore reaches the second entry, while in "1\x1b" it
  // follows the digit into the same entry.
  static int Run(const Str &keys) { return Play({Type(keys)}, ProcessSaleID); }
  static void Alg(int n) { Put("SALE_ALGORITHM.NO", std::to_string(n)); }
};

// One row: the limits, then a valid and a failing ID and what the record keeps.
struct Row {
  // minLen must be at least 1, because the test takes minLen - 1 as a substring length. maxLen can
  // be at most 31, because one digit more than that is typed from a string of 32.
  int alg, minLen, maxLen;
  // validStored differs from valid for rules that pad with zeros: rule 35 turns "106" into 15
  // characters. A null failing skips the refusal part for that row.
  const char *valid, *validStored, *failing;
};

const Row kRows[] = {
    {0, 1, 30, "123", "123", nullptr},
    {1, 1, 17, "12345678901234582", "12345678901234582", "12345678901234583"},
    {2, 1, 11, "12345678903", "12345678903", "12345678904"},
    {3, 1, 18, "123456789012345646", "123456789012345646", "123456789012345636"},
    {4, 1, 11, "1234501", "1234501", "1234502"},
    {5, 1, 17, "1234501", "1234501", "1234502"},
    {6, 1, 9, "45679", "45679", "45678"},
    {7, 1, 15, "1234501", "1234501", "108"},
    {10, 1, 10, "1234501", "1234501", "108"},
    {11, 1, 13, "1234501", "1234501", "1234500"},
    {12, 1, 17, "3141592663", "3141592663", "3141592664"},
    {17, 1, 8, "45675", "45675", "45676"},
    {18, 1, 10, "1234567891", "1234567891", "1234567892"},
    {25, 1, 8, "33002109", "33002109", "33002108"},
    {28, 1, 19, "1234501", "1234501", "1234502"},
    {31, 1, 17, "12345678901234524", "12345678901234524", "12345678901234525"},
    {33, 1, 12, "1234501", "1234501", "1234510"},
    {35, 1, 15, "106", "000000000000106", "107"},
    {36, 1, 30, "7", "7", nullptr},
    {37, 1, 17, "9876589", "00000000009876589", "9876588"},
    {42, 1, 17, "55566", "00000000000055566", "55567"},
    {44, 1, 10, "108", "108", "109"},
    {47, 1, 30, "7", "7", nullptr},
    {50, 1, 30, "7", "7", nullptr},
    {52, 1, 19, "1234501", "1234501", "1234502"},
    {59, 1, 15, "3141592663", "3141592663", "3141592662"},
    {61, 1, 19, "3141592663", "3141592663", "3141592662"},
    {63, 1, 10, "1234535", "1234535", "1234536"},
    {64, 1, 17, "1234501", "1234501", "1234502"},
    {65, 1, 10, "45675", "45675", "45676"},
    {67, 6, 6, "123456", "123456", nullptr},
    {68, 1, 19, "1234501", "1234501", "1234502"},
    {70, 1, 17, "1234596", "1234596", "1234597"},
    {71, 1, 13, "1234500", "1234500", "1234501"},
};

// Each row runs the step three or four times: overlong digits for the limits, the valid ID, the
// failing ID if there is one, and a cancel. The settings before the loop serve rows that need more
// than DATA1.
TEST_F(SaleIdStep, EntryRulesAskCheckAndStore) {
  Put("SALE_TYPE.LENDATA1", "6");
  Put("MUlTIMERCHANT._2.SALEDATA", "777");
  for (const Row &r : kRows) {
    SCOPED_TRACE("algorithm " + std::to_string(r.alg));
    Alg(r.alg);
    // Set again on each pass because rule 37 is tested with a five-digit value and the other rows
    // with ten digits.
    Put("SALE_ALGORITHM.DATA1", r.alg == 37 ? "12345" : "1234567890");
    // Limits: Enter one digit short of the minimum does nothing; digits past the
    // maximum are not taken.
    ClearTranObjs();
    // The amount has to follow ClearTranObjs, which empties the record. Some checks weigh the
    // amount, so the sample IDs hold for 150000.
    Amount("000000150000");
    g_TranObj.nMultiAcqNo = 2;
    Str digits = "98765432109876543210987654321098";
    // For rule 67 (6 to 6) this types "98765", Enter, "43", Enter: the first Enter must be ignored
    // and the seventh digit dropped, leaving "987654". With a minimum of 1 the first Enter meets
    // an empty entry.
    Str keys = digits.substr(0, r.minLen - 1) + "\r" + digits.substr(r.minLen - 1, r.maxLen - r.minLen + 2) + "\r";
    int result = Run(keys);
    // This holds whether or not the check accepts the digits, since a refused ID stays in the
    // record. Padding does not disturb it either: the padding rules 35, 37 and 42 pad to exactly
    // their maxLen.
    EXPECT_EQ(Str(g_TranObj.szSaleID), digits.substr(0, r.maxLen));
    // The digits are picked for their length, not for the check, so either outcome is right here.
    EXPECT_TRUE(result == 0 || result == 1);
    ClearTranObjs();
    Amount("000000150000");
    g_TranObj.nMultiAcqNo = 2;
    EXPECT_EQ(Run(Str(r.valid) + "\r"), 1);
    EXPECT_STREQ(g_TranObj.szSaleID, r.validStored);
    if (r.failing) {
      ClearTranObjs();
      Amount("000000150000");
      g_TranObj.nMultiAcqNo = 2;
      EXPECT_EQ(Run(Str(r.failing) + "\r"), 0);
      // The refused ID stays in the record, in its padded form for the padding checks.
      Str f = r.failing;
      // The padded width is read off validStored. For rule 35 it is 15, so the failing "107" is
      // expected as twelve zeros and "107".
      Str want = strlen(r.validStored) > strlen(r.valid) ? Str(strlen(r.validStored) - f.size(), '0') + f : f;
      EXPECT_EQ(g_TranObj.szSaleID, want);
    }
    // Cancel ends the step with 0.
    EXPECT_EQ(Run("1\x1b"), 0);
  }
}

// For these numbers the step must return 1 without an entry. It is called directly, with no player
// thread to supply keys, and the pixels before and after must match.
TEST_F(SaleIdStep, RulesWithoutARowAskNothing) {
  for (int n : {13, 14, 15, 16, 19, 20, 21, 23, 24, 27, 30, 34, 40, 43, 49, 55, 57, 58, 62, 66, 69, 74, 99}) {
    Alg(n);
    ClearTranObjs();
    Blank();
    st::Shot before = st::shot();
    EXPECT_EQ(ProcessSaleID(), 1) << n;
    EXPECT_STREQ(g_TranObj.szSaleID, "") << n;
    EXPECT_EQ(st::shot().px, before.px) << n << ": nothing drawn";
  }
  Put("SALE_ALGORITHM.NO", "");
  EXPECT_EQ(Run("5\r"), 1) << "an empty rule number is rule 0";
  EXPECT_STREQ(g_TranObj.szSaleID, "5");
}

// These rules take the ID from a setting or from the record. ProcessSaleID is called directly
// where nothing may be asked, and Run is used for the one case that falls back to an entry.
TEST_F(SaleIdStep, ConfiguredIds) {
  Alg(8);
  Put("SALE_ALGORITHM.DATA1", "ID-OF-THE-MERCHANT");
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "ID-OF-THE-MERCHANT");
  // A DATA1 longer than the 44 characters of the ID is refused, not cut.
  Put("SALE_ALGORITHM.DATA1", Str(45, '7'));
  // Cleared first, so that the empty ID expected below shows that the refused call stored nothing
  // and is not mixed up with the ID of the call before.
  ClearTranObjs();
  EXPECT_EQ(ProcessSaleID(), 0);
  EXPECT_STREQ(g_TranObj.szSaleID, "");
  // 44 characters is the longest value that fits, the other side of the boundary from the 45
  // refused above.
  Put("SALE_ALGORITHM.DATA1", Str(44, '7'));
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_EQ(Str(g_TranObj.szSaleID), Str(44, '7'));
  Alg(9);
  Put("ACQS._1.HOST.TID", "12345678");
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "12345678");
  // 46: DATA1 when there is one, else asked; both mark the second ID.
  Alg(46);
  Put("SALE_ALGORITHM.DATA1", "4646");
  ClearTranObjs();
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "4646");
  EXPECT_EQ(g_TranObj.bSaleID2, 1);
  Put("SALE_ALGORITHM.DATA1", "");
  ClearTranObjs();
  // With DATA1 empty, rule 46 opens an entry of at most 30 digits: of the 31 ones typed, 30 are
  // kept.
  EXPECT_EQ(Run(Str(31, '1') + "\r"), 1);
  EXPECT_EQ(Str(g_TranObj.szSaleID), Str(30, '1'));
  EXPECT_EQ(g_TranObj.bSaleID2, 1);
  Alg(56);
  ClearTranObjs();
  strcpy(g_TranObj.szMarketName, "نان");
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "نان");
  EXPECT_EQ(g_TranObj.bSaleID2, 1);
  // A market name longer than the sale ID is refused.
  memset(g_TranObj.szMarketName, 'x', 49);
  // The 49 bytes of the name are over the 44 characters the sale ID holds.
  EXPECT_EQ(ProcessSaleID(), 0);
}

// With STATUS 1, FIXID decides where the ID comes from: 1 copies the market name and marks the
// record 4, 0 asks for the ID and marks it 5. With STATUS 0 the step passes without asking and the
// mark stays 0.
TEST_F(SaleIdStep, MarketModes) {
  Alg(48);
  Put("MARKET.STATUS", "1");
  Put("MARKET.FIXID", "1");
  Put("MARKET.FIXAMOUNT", "1");
  strcpy(g_TranObj.szMarketName, "شیر");
  // An ID already in the record, to show that the market name replaces it.
  strcpy(g_TranObj.szSaleID, "old");
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "شیر");
  EXPECT_EQ(g_TranObj.nIsMarket, 4);
  Put("MARKET.FIXID", "0");
  ClearTranObjs();
  EXPECT_EQ(Run("4848\r"), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "4848");
  EXPECT_EQ(g_TranObj.nIsMarket, 5);
  EXPECT_EQ(Run("1\x1b"), 0);
  Put("MARKET.STATUS", "0");
  ClearTranObjs();
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_EQ(g_TranObj.nIsMarket, 0);
}

TEST_F(SaleIdStep, WarehouseIdIsASetting) {
  Put("SALE_ALGORITHM.ANBARID", "1122334455");
  // Rule 99 asks nothing by itself, so the entry seen below comes from bAnbar alone.
  Alg(99);
  g_TranObj.bAnbar = 1;
  // Enter after nine digits is ignored; the 5 then completes 1122334455, which equals the setting.
  EXPECT_EQ(Run("112233445\r5\r"), 1) << "exactly ten digits";
  EXPECT_STREQ(g_TranObj.szSaleID, "1122334455");
  ClearTranObjs();
  g_TranObj.bAnbar = 1;
  EXPECT_EQ(Run("1122334456\r"), 0);
  // Unlike the rules of the table, a refused warehouse ID is not left in the record.
  EXPECT_STREQ(g_TranObj.szSaleID, "");
  Put("SALE_ALGORITHM.ANBARID", "");
  EXPECT_EQ(Run("0000000000\r"), 0) << "without the setting nothing is accepted";
}

TEST_F(SaleIdStep, BillIdOfRule51IsStoredOnlyWhenValid) {
  Alg(51);
  // Enter after nine digits does nothing, and the 2 completes the ten-digit bill ID with its valid
  // last digit.
  EXPECT_EQ(Run("123456789\r2\r"), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "1234567892");
  ClearTranObjs();
  EXPECT_EQ(Run("1234567893\r"), 0);
  EXPECT_STREQ(g_TranObj.szSaleID, "");
}

// The code typed selects the numbered SALE_ID entry: 3 reads SALE_ID._3. Mark remembers the entry
// screen and each Back waits until the error box has come and gone, so the next code is not typed
// into the box.
TEST_F(SaleIdStep, ListCodes) {
  Alg(53);
  Put("SALE_ID._3.NAME", "55508");
  Put("SALE_ID._3.ACCOUNT", "777");
  // Codes 0 and 16 show the error box and ask again.
  EXPECT_EQ(Play({Mark(), Type("0\r"), Back(), Type("16\r"), Back(), Type("3\r")}, ProcessSaleID), 1);
  // The five-digit name is padded with zeros to 17 characters, as rule 42 does with a typed ID.
  EXPECT_STREQ(g_TranObj.szSaleID, "00000000000055508");
  EXPECT_STREQ(g_TranObj.szSaleIDAccount, "777");
  Put("SALE_ID._3.NAME", "55509");
  ClearTranObjs();
  EXPECT_EQ(Run("3\r"), 0);
  EXPECT_STREQ(g_TranObj.szSaleID, "00000000000055509") << "padded though refused";
  // Eleven characters are too many for the account field, so the step refuses rather than storing
  // a shortened account.
  Put("SALE_ID._3.ACCOUNT", "12345678901");
  EXPECT_EQ(Run("3\r"), 0) << "an account that does not fit";
  EXPECT_EQ(Run("\x1b"), 0);
  // Rule 72 uses the same numbered names, but stores the text as it stands, without padding, and
  // marks it as a second ID.
  Alg(72);
  Put("SALE_ID._15.NAME", "بیمه پارسیان");
  ClearTranObjs();
  EXPECT_EQ(Run("15\r"), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "بیمه پارسیان");
  EXPECT_EQ(g_TranObj.bSaleID2, 1);
}

TEST_F(SaleIdStep, MenusCancelledAreCancellations) {
  Alg(26);
  // Rule 26 offers the two IDs separated by '*': menu key 1 takes "2626" and key 2 takes "6262".
  Put("SALE_ALGORITHM.DATA1", "2626*6262");
  EXPECT_EQ(Play({Menu('2')}, ProcessSaleID), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "6262");
  EXPECT_EQ(Play({Menu('1')}, ProcessSaleID), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "2626");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, ProcessSaleID), 0);
  EXPECT_STREQ(g_TranObj.szSaleID, "2626") << "kept as it was";
  Alg(45);
  Put("ACQS._1.HOST.TID", "12345678");
  g_TranObj.nMultiAcqNo = 2;
  EXPECT_EQ(Play({Menu('2')}, ProcessSaleID), 1);
  // The ID is the merchant number 2, then "000", the terminal number 12345678 and the menu choice
  // 2.
  EXPECT_STREQ(g_TranObj.szSaleID, "2000123456782");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, ProcessSaleID), 0) << "never formatted with kind -1";
  // Merchant 5 gets no menu: the step is called without a player and the last digit is 1.
  g_TranObj.nMultiAcqNo = 5;
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "5000123456781");
  Alg(41);
  ClearTranObjs();
  // Rule 41 asks three times and joins the answers with '|' in szSaleData2, not in szSaleID.
  EXPECT_EQ(Run("11\r22\r33\r"), 1);
  EXPECT_STREQ(g_TranObj.szSaleData2, "11|22|33");
  EXPECT_EQ(g_TranObj.bIsVAS, 1);
  EXPECT_EQ(g_TranObj.bSaleAlg41, 1);
  ClearTranObjs();
  strcpy(g_TranObj.szSaleData2, "before");
  EXPECT_EQ(Run("11\r\x1b"), 0);
  // The cancel comes at the second entry, after "11" was accepted. The old text survives, so the
  // joined text must be written only once the entries are complete.
  EXPECT_STREQ(g_TranObj.szSaleData2, "before");
  EXPECT_EQ(g_TranObj.bSaleAlg41, 0);
}

// Two entries, bill and payment, are stored as "kind|bill$payment|", and the amount in field 4 is
// cut out of the payment ID. For rule 38 the number before the first '$' of DATA1 selects the
// kind.
TEST_F(SaleIdStep, BillAndPaymentPairs) {
  Alg(38);
  // Kind 1: branch by the bill's service code, terminal pair from DATA1 part 2 or 3.
  Put("SALE_ALGORITHM.DATA1", "1$AAAAAAAA*111111111111111$BBBBBBBB*222222222222222");
  // Digits 3 to 5 of the bill are the service code, here 262, which selects the first terminal
  // pair.
  EXPECT_EQ(Run("112620000000000000\r"
                "12345671234\r"),
            1);
  EXPECT_STREQ(g_TranObj.szSaleID, "001|112620000000000000$12345671234|");
  // Kind 1 drops the first seven digits of the payment ID and appends "000": 12345671234 gives
  // 1234, then 1234000, padded to twelve digits.
  EXPECT_EQ(Field(4), "000001234000");
  EXPECT_EQ(Field(41), "AAAAAAAA");
  EXPECT_EQ(Field(42), "111111111111111");
  EXPECT_EQ(g_TranObj.nBillReceiptKind, 1);
  EXPECT_EQ(g_TranObj.bRefahiTerminal, 1);
  EXPECT_EQ(g_TranObj.bIsVAS, 1);
  ClearTranObjs();
  // Service code 462 selects the second terminal pair and receipt kind 2.
  EXPECT_EQ(Run("114620000000000000\r"
                "12345671234\r"),
            1);
  EXPECT_EQ(Field(41), "BBBBBBBB");
  EXPECT_EQ(g_TranObj.nBillReceiptKind, 2);
  ClearTranObjs();
  EXPECT_EQ(Run("113620000000000000\r"
                "12345671234\r"),
            0)
      << "neither 262 nor 462";
  EXPECT_EQ(Run("112620000000000000\r"
                "1234567\r"),
            0)
      << "payment shorter than 8";
  // An 18-digit payment ID carries 11 amount digits and "000": more than 12, refused.
  ClearTranObjs();
  // The last 11 digits and "000" make 14, which field 4 cannot hold.
  EXPECT_EQ(Run("112620000000000000\r"
                "123456712345678901\r"),
            0);
  EXPECT_EQ(Field(4), "") << "the amount is not cut";
  // A terminal pair longer than the fields is refused, not cut.
  Put("SALE_ALGORITHM.DATA1", "1$AAAAAAAAA*111111111111111$BBBBBBBB*222222222222222");
  // Nine characters for a terminal number of eight. The next case gives the merchant number 16
  // characters where 15 fit.
  EXPECT_EQ(Run("112620000000000000\r"
                "12345671234\r"),
            0);
  Put("SALE_ALGORITHM.DATA1", "1$AAAAAAAA*1111111111111111$BBBBBBBB*222222222222222");
  EXPECT_EQ(Run("112620000000000000\r"
                "12345671234\r"),
            0);
  // Kind 2: the ID, then the amount.
  Put("SALE_ALGORITHM.DATA1", "2");
  ClearTranObjs();
  EXPECT_EQ(Run("777\r"
                "25000\r"),
            1);
  EXPECT_STREQ(g_TranObj.szSaleID, "002|777|");
  // Kind 2 takes the amount as typed, padded to twelve digits, with no "000" appended.
  EXPECT_EQ(Field(4), "000000025000");
  EXPECT_EQ(Run("777\r\x1b"), 0) << "the amount cancelled";
  // Kind 4 and 5: no checks; 5 appends "000".
  Put("SALE_ALGORITHM.DATA1", "4");
  ClearTranObjs();
  // The payment's first seven digits, 9999999, are dropped, which leaves the amount 4321. Kind 5
  // below makes 4321000 from the same keys.
  EXPECT_EQ(Run("1234567890123\r"
                "99999994321\r"),
            1);
  EXPECT_STREQ(g_TranObj.szSaleID, "004|1234567890123$99999994321|");
  EXPECT_EQ(Field(4), "000000004321");
  Put("SALE_ALGORITHM.DATA1", "5");
  EXPECT_EQ(Run("1234567890123\r"
                "99999994321\r"),
            1);
  EXPECT_STREQ(g_TranObj.szSaleID, "005|1234567890123$99999994321|");
  EXPECT_EQ(Field(4), "000004321000");
  EXPECT_EQ(Run("123456789012\r3\r"
                "12345678\r"),
            1)
      << "a bill of at least 13";
  // Kinds outside 1 to 5, and an empty setting, must be refused before anything is drawn; the
  // direct call has no player to answer an entry.
  for (const char *bad : {"0", "6", ""}) {
    Put("SALE_ALGORITHM.DATA1", bad);
    Blank();
    st::Shot before = st::shot();
    EXPECT_EQ(ProcessSaleID(), 0) << bad;
    EXPECT_EQ(st::shot().px, before.px) << bad << ": no entry";
  }
  // 73: bill of rule 51, payment check of 73, amount without the last five digits.
  Alg(73);
  ClearTranObjs();
  EXPECT_EQ(Run("1234567892\r"
                "1234567890183\r"),
            1);
  EXPECT_STREQ(g_TranObj.szSaleID, "003|1234567892$1234567890183|");
  // 1234567890183 without its last five digits is 12345678; "000" is appended and the result
  // padded to twelve digits.
  EXPECT_EQ(Field(4), "012345678000");
  EXPECT_EQ(g_TranObj.bIsVAS, 1);
  EXPECT_EQ(g_TranObj.bSpecialPC670000, 1);
  ClearTranObjs();
  // No payment keys are supplied, so the step must return 0 straight after the bill.
  EXPECT_EQ(Run("1234567893\r"), 0) << "bill refused before the payment is asked";
  EXPECT_EQ(Run("1234567892\r"
                "1234567890193\r"),
            0);
  EXPECT_EQ(g_TranObj.bSpecialPC670000, 0);
  // 54: both checks of 54.
  Alg(54);
  ClearTranObjs();
  EXPECT_EQ(Run("4123467654321\r"
                "92140000123456\r"),
            1);
  EXPECT_STREQ(g_TranObj.szSaleID, "003|4123467654321$92140000123456|");
  // The payment ends in 123456, and "000" follows it in the amount.
  EXPECT_EQ(Field(4), "000123456000");
  EXPECT_EQ(Run("4123467654321\r"
                "93140000123456\r"),
            0);
  EXPECT_EQ(Run("5123467654321\r"), 0) << "bill refused";
}

// Kind 3 of rule 38: payment characters 3..6 are the last day, counted from 1387.
TEST_F(SaleIdStep, BillPairOfKind3Expires) {
  Alg(38);
  Put("SALE_ALGORITHM.DATA1", "3");
  // Fixes today, so that the day numbers built below and the day the step compares them with
  // agree.
  SetDateTime("260615120000");
  char date[9];
  GetDateTime(date, nullptr);
  JalaliDate j = GregorianToJalali(date);
  int today = JalaliDaysSince1387(j.year, j.month, j.day);
  // A payment ID of rule 38 for a bill, its check digits found by trying them.
  auto pay = [](const Str &bill, int day) {
    // The ID is two check digits, the free digit f, four day digits and 12345. The check digits
    // are tried from 00 to 99, and f gives ten more chances for a day where no pair fits.
    for (int f = 0; f < 10; f++) {
      char rest[32];
      snprintf(rest, sizeof rest, "%d%04d12345", f, day);
      for (int k = 0; k < 100; k++) {
        Str p = Str(1, (char)('0' + k / 10)) + (char)('0' + k % 10) + rest;
        if (CheckPayID_Alg38(bill.c_str(), p.c_str())) return p;
      }
    }
    // An empty result means no combination passed; the ASSERT in the caller stops the test there.
    return Str();
  };
  const Str bill = "4123467654321";
  // The last day itself still counts as valid: today and tomorrow are accepted, yesterday is
  // refused.
  for (int day : {today, today + 1, today - 1}) {
    Str p = pay(bill, day);
    ASSERT_FALSE(p.empty());
    ClearTranObjs();
    EXPECT_EQ(Run(bill + "\r" + p + "\r"), day >= today ? 1 : 0) << day;
    if (day >= today) {
      EXPECT_EQ(Str(g_TranObj.szSaleID), "003|" + bill + "$" + p + "|");
      // Kind 3 also skips seven characters, leaving 12345, but appends no "000".
      EXPECT_EQ(Field(4), "000000012345");
    }
  }
}

// A 17-digit ID with that year digit and day number that passes rule 1 with the
// account 1234567890 and the record's amount.
Str DatedId(int yearDigit, int dayNo) {
  // A side effect callers must allow for: DATA1 keeps this account afterwards, because the rule 1
  // check reads it from there. The record's amount must already be set, as the check digits depend
  // on it.
  Put("SALE_ALGORITHM.DATA1", "1234567890");
  char body[24];
  // Ten account digits, the year digit, three day digits and a 7. Year digit 5 and day 100 give
  // 123456789051007, and the two check digits bring it to 17.
  snprintf(body, sizeof body, "1234567890%d%03d7", yearDigit, dayNo);
  for (int k = 0; k < 100; k++) {
    char id[40];
    snprintf(id, sizeof id, "%s%02d", body, k);
    if (CheckSaleID_Alg1(id)) return id;
  }
  return "";
}

void SetJalali(int year, int dayOfYear) {
  // Walk from a Gregorian day known to be in that Solar Hijri year.
  for (int t = 0; t < 800; t++) {
    // Counting years of 365 days lands a little before 1 January; 40 days on is still ahead of the
    // March new year, and 800 days cover the whole year. The cast comes first because for 1420 the
    // product 71 * 365 * 86400 is 2239056000, beyond a 32-bit int.
    time_t s = (time_t)(year - 1395 + 2016 - 1970) * 365 * 86400 + (time_t)(t + 40) * 86400;
    struct tm g;
    gmtime_r(&s, &g);
    char date[9];
    strftime(date, sizeof date, "%Y%m%d", &g);
    JalaliDate j = GregorianToJalali(date);
    // The day of the year is the days in the months before plus the day of the month, compared
    // with the one asked for.
    if (j.year == year && JalaliDaysBeforeMonth(j.month) + j.day == dayOfYear) {
      char clock[16];
      strftime(clock, sizeof clock, "%y%m%d120000", &g);
      SetDateTime(clock);
      return;
    }
  }
  // Reached when the year has no such day, for example day 366 of a common year.
  ADD_FAILURE() << "no day " << dayOfYear << " in " << year;
}

TEST_F(SaleIdStep, DatedIdsReadTheirYearNearToday) {
  Alg(29);
  Put("SALE_ALGORITHM.ACCOUNT29", "1234567890");
  // Both years end in 5, so the same year digit must be read as 1395 or as 1405 depending on the
  // clock.
  for (int year : {1395, 1405}) {
    SCOPED_TRACE(year);
    // Year digit 5, day 100: good through day 100 of the year, refused from 101.
    SetJalali(year, 100);
    ClearTranObjs();
    Amount("000000150000");
    Str id = DatedId(5, 100);
    // This must come after DatedId, which sets DATA1 itself. The wrong account put here lets the
    // later read show that rule 29 replaced it with ACCOUNT29.
    Put("SALE_ALGORITHM.DATA1", "0000000000");
    EXPECT_EQ(Get("SALE_ALGORITHM.DATA1"), "0000000000");
    EXPECT_EQ(Run(id + "\r"), 1);
    EXPECT_EQ(Get("SALE_ALGORITHM.DATA1"), "1234567890") << "the fixed account weighed";
    SetJalali(year, 101);
    EXPECT_EQ(Run(id + "\r"), 0);
    // The year after the ID's and a few years before it.
    SetJalali(year + 1, 1);
    // On the first day of 1396 or 1406 the digit 5 still means the year just ended, so the ID is
    // out of date.
    EXPECT_EQ(Run(id + "\r"), 0);
    SetJalali(year - 3, 300);
    // Three years earlier, in 1392 or 1402, the digit 5 reads as the year to come, so day 100 lies
    // ahead although the clock is at day 300.
    EXPECT_EQ(Run(id + "\r"), 1);
    // Digit 9 in 1405 is 1409, in 1395 it is 1399: both still to come.
    SetJalali(year, 200);
    EXPECT_EQ(Run(DatedId(9, 1) + "\r"), 1);
    // Digit 0 five years away reads as the earlier year: gone.
    EXPECT_EQ(Run(DatedId(0, 365) + "\r"), 0);
  }
  // Without its account setting the rule refuses before asking.
  Put("SALE_ALGORITHM.ACCOUNT29", "");
  EXPECT_EQ(ProcessSaleID(), 0);
}

TEST_F(SaleIdStep, DatedIdWithoutYear) {
  Alg(32);
  Put("SALE_ALGORITHM.DATA1", "0001234567890");
  // Rule 32 compares the day only.
  char body[24];
  // The year digit is 0 and the day 150. The check digits are searched with the rule's own check,
  // as DatedId does with that of rule 1.
  snprintf(body, sizeof body, "1234567890%d%03d7", 0, 150);
  Str id;
  for (int k = 0; k < 100 && id.empty(); k++) {
    char t[40];
    snprintf(t, sizeof t, "%s%02d", body, k);
    if (pv_CheckZamyadSaipa(t)) id = t;
  }
  ASSERT_FALSE(id.empty());
  SetJalali(1405, 150);
  EXPECT_EQ(Run(id + "\r"), 1);
  // Day 151 is refused even in 1399, where a year digit of 0 could mean the following year: the
  // year plays no part.
  SetJalali(1399, 151);
  EXPECT_EQ(Run(id + "\r"), 0);
  SetJalali(1420, 20);
  EXPECT_EQ(Run(id + "\r"), 1);
}

TEST_F(SaleIdStep, PerMerchantRules) {
  // Empty keys mean the rule must finish without an entry. The cases go straight to
  // CheckSaleIDForAlg, where a number may behave differently from ProcessSaleID: 23 and 24 ask for
  // an ID here.
  struct Rule {
    int n;
    const char *keys, *stored;
    int result;
  };
  Put("ACQS._1.HOST.TID", "12345678");
  Put("MUlTIMERCHANT._2.SALEDATA", "777");
  Put("SALE_ALGORITHM.DATA1", "1234567890");
  for (Rule r : {Rule{0, "123456789012345678\r", "123456789012345678", 1},
                 Rule{1, "12345678901234582\r", "12345678901234582", 1}, Rule{2, "12345678904\r", "12345678904", 0},
                 Rule{4, "1234501\r", "1234501", 1}, Rule{5, "1234501\r", "1234501", 1}, Rule{6, "45679\r", "45679", 1},
                 Rule{7, "108\r", "108", 0}, Rule{10, "1234501\r", "1234501", 1}, Rule{11, "1234501\r", "1234501", 1},
                 Rule{23, "1234567890\r", "1234567890", 1}, Rule{23, "123456789\r", "123456789", 0},
                 Rule{24, "55566\r", "00000000000055566", 1}, Rule{9, "", "12345678", 1}, Rule{8, "", "777", 1},
                 Rule{25, "", "", 1}}) {
    ClearTranObjs();
    Amount("000000150000");
    // Merchant 2 makes rule 8 read "777" from the second merchant's SALEDATA instead of taking
    // DATA1.
    g_TranObj.nMultiAcqNo = 2;
    EXPECT_EQ(Play({Type(r.keys)}, [&] { return CheckSaleIDForAlg(r.n); }), r.result) << r.n;
    EXPECT_STREQ(g_TranObj.szSaleID, r.stored) << r.n;
  }
  // Rule 22: DATA1 gives each merchant its rule and data.
  Alg(22);
  // Three merchants with rules 0, 8 and 22; after the '$', x comes first and then their data AA,
  // BB and CC. Merchant 2 thus runs rule 8 with BB, which becomes its ID.
  Put("SALE_ALGORITHM.DATA1", "3*0*8*22$x*AA*BB*CC");
  ClearTranObjs();
  g_TranObj.nMultiAcqNo = 2;
  EXPECT_EQ(ProcessSaleID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleID, "BB");
  EXPECT_EQ(Get("MUlTIMERCHANT._1.SALEID"), "0");
  EXPECT_EQ(Get("MUlTIMERCHANT._3.SALEDATA"), "CC");
  // The count is 3, so nothing is written for a fourth merchant.
  EXPECT_EQ(Get("MUlTIMERCHANT._4.SALEID"), "");
  g_TranObj.nMultiAcqNo = 3;
  EXPECT_EQ(ProcessSaleID(), 0) << "a merchant rule 22 would call itself";
  g_TranObj.nMultiAcqNo = 9;
  // Merchant 9 is beyond the three that DATA1 describes.
  EXPECT_EQ(ProcessSaleID(), 0);
  Put("SALE_ALGORITHM.DATA1", "3*0*8*22$x*AA*" + Str(20, 'B') + "*CC");
  g_TranObj.nMultiAcqNo = 2;
  EXPECT_EQ(ProcessSaleID(), 0) << "sale data longer than its rule reads back";
  // DATA2 continues DATA1 when the full length says so.
  Put("SALE_ALGORITHM.DATA1", "2*5*8$x*AA*B");
  Put("SALE_ALGORITHM.DATA2", "B2");
  Put("SALE_ALGORITHM.FULLLEN", "41");
  ClearTranObjs();
  g_TranObj.nMultiAcqNo = 2;
  EXPECT_EQ(ProcessSaleID(), 1);
  // The last item is split across the two settings: "B" ends DATA1 and "B2" continues it. Merchant
  // 2 has rule 8, so the joined value becomes the ID.
  EXPECT_STREQ(g_TranObj.szSaleID, "BB2");
}

// The menu choice is kept in nInsuranceMerchantNo and decides how the ID typed next is checked.
// One dated ID is tried on its last day and on the day after, with kinds 3 and 6.
TEST_F(SaleIdStep, InsuranceKinds) {
  Put("SALE_ALGORITHM.ACCOUNTINSURANCE3", "1234567890");
  Put("SALE_ALGORITHM.ACCOUNTINSURANCE6", "1234567890");
  SetJalali(1405, 100);
  EXPECT_EQ(Play({Menu('1'), Type("1234501\r")}, SelectInsuranceKind), 1);
  EXPECT_EQ(g_TranObj.nInsuranceMerchantNo, 1);
  Str dated = DatedId(5, 100);
  ClearTranObjs();
  // The check digits of the dated ID were found for this amount, so it has to be restored after
  // the clear.
  Amount("000000150000");
  EXPECT_EQ(Play({Menu('3'), Type(dated + "\r")}, SelectInsuranceKind), 1);
  EXPECT_EQ(g_TranObj.nInsuranceMerchantNo, 3);
  SetJalali(1405, 101);
  // The menu starts on the remembered kind.
  EXPECT_EQ(Play({Menu(KEY_ENTER), Type(dated + "\r")}, SelectInsuranceKind), 0) << "kind 3 is dated";
  // The menu opens on kind 3, so three steps down reach kind 6, which accepts the ID that kind 3
  // has just refused as expired.
  EXPECT_EQ(
      Play({Menu(KEY_DOWN), More(KEY_DOWN), More(KEY_DOWN), More(KEY_ENTER), Type(dated + "\r")}, SelectInsuranceKind),
      1)
      << "kind 6 is not";
  EXPECT_EQ(g_TranObj.nInsuranceMerchantNo, 6);
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectInsuranceKind), 0);
  // Rule 21 leads to the same menu, and a cancel in the entry behind the menu also ends with 0.
  EXPECT_EQ(Play({Menu('1'), Type("\x1b")}, [] { return CheckSaleIDForAlg(21); }), 0);
}

}  // namespace
