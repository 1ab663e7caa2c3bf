// Accessors and predicates over the real key store, in a scratch directory.
#include <gtest/gtest.h>

#include <string.h>

#include "CfgAccess.h"
#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "TestDir.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

// Each test gets its own fixture object. dir_ is a member, so it is constructed before SetUp opens
// the store and destroyed only after the test body has finished.
class CfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs on a store that did not
    // open.
    ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", nullptr, nullptr), 0);
    ClearTranObjs();
    memset(m_szTerminal, 0, sizeof m_szTerminal);
  }
  // The length leaves out the terminator, so an empty text is stored with length 0. A failed
  // ASSERT returns from this helper only: the test is marked as failed, but its body goes on.
  static void Put(const char *key, const char *value) {
    ASSERT_EQ(PutCfgData(key, value, static_cast<int>(strlen(value))), 0);
  }
  // Copied without a length check, so the text must fit its slot. It stays there until the next
  // Pan or ClearTranObjs.
  static void Pan(const char *pan) { strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F2), pan); }
  static void Amount(const char *amt) { strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F4), amt); }
  TestDir dir_;
};

TEST_F(CfgTest, NumbersReadLikeAtoi) {
  struct Case {
    const char *value;
    int number;
  };
  // Leading blanks are skipped and reading stops at the first character that is no digit: "3x"
  // gives 3, "x3" gives 0. A number too large for an int must come back as 2147483647, not
  // wrapped.
  for (Case c :
       {Case{"3x", 3}, Case{" 3", 3}, Case{"x3", 0}, Case{"", 0}, Case{"-2", -2}, Case{"99999999999", 2147483647}}) {
    SCOPED_TRACE(c.value);
    Put("TERMINAL.ExternalDeviceTYPE", c.value);
    EXPECT_EQ(CfgNumber("TERMINAL.ExternalDeviceTYPE", 20), c.number);
  }
  // The external calculator is type 3, read from at most two characters.
  for (const char *v : {"3", "3x", " 3"}) {
    Put("TERMINAL.ExternalDeviceTYPE", v);
    EXPECT_EQ(IsExternalCalculator(), 1) << v;
  }
  // "33" is the case that matters here: both characters are read, giving 33, so a first digit of 3
  // is not enough.
  for (const char *v : {"4", "", "33"}) {
    Put("TERMINAL.ExternalDeviceTYPE", v);
    EXPECT_EQ(IsExternalCalculator(), 0) << v;
  }
  // Must stay ahead of the Put below, because it relies on the key not having been written yet.
  EXPECT_EQ(GetPCPOS(), 0);  // missing key
  Put("TRANSACTION.PCPOS", "1");
  EXPECT_EQ(GetPCPOS(), 1);
  Put("SHIFT.NO", "17");
  EXPECT_EQ(GetShiftNo(), 17);
  // The stored 2 must come back as 1: the answer is a plain yes or no, not the number in the
  // store.
  Put("TRANSACTION.SCHEDULE_REVERSE", "2");
  EXPECT_EQ(IsScheduleReverse(), 1);
  EXPECT_EQ(GetQRInvoiceNumber(), 1);
}

TEST_F(CfgTest, PrintLimitComparesTwelveDigitAmounts) {
  struct Case {
    const char *limit, *amount;
    uint8_t anbar;
    int under;
  };
  // The amount must be strictly below the limit: 15000 against 15000 gives 0, as do an empty limit
  // and bAnbar set to 1. Cut to 32 bits, a limit of 5000000000 would become 705032704, and the
  // amount 4000000000 would wrongly count as over it.
  const Case cases[] = {
      {"", "000000015000", 0, 0},           {"20000", "000000015000", 0, 1},
      {"15000", "000000015000", 0, 0},      {"999999999999", "999999999998", 0, 1},  // beyond 32 bits
      {"5000000000", "004000000000", 0, 1}, {"5000000000", "006000000000", 0, 0},
      {"20000", "000000015000", 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.limit) + " " + c.amount);
    Put("TERMINAL.LIMITPRINT", c.limit);
    Amount(c.amount);
    g_TranObj.bAnbar = c.anbar;
    EXPECT_EQ(IsUnderPrintLimit(), c.under);
  }
  Put("TERMINAL.LIMITPRINT", "20000");
  Put("TERMINAL.SECONDPRINT", "1");
  Put("TERMINAL.SECONDPRINTFAST", "7");
  // The last row above left bAnbar at 1, which switches the limit off. Without this reset the
  // amount of 15000 would not count as under 20000 and the two zeros below would not hold.
  g_TranObj.bAnbar = 0;
  Amount("000000015000");
  // Under the limit both settings read as 0 although 1 and 7 are stored; at 25000 the stored
  // values come through.
  EXPECT_EQ(IsSecondPrint(), 0);
  EXPECT_EQ(GetSecondPrintFast(), 0);
  Amount("000000025000");
  EXPECT_EQ(IsSecondPrint(), 1);
  EXPECT_EQ(GetSecondPrintFast(), 7);
}

TEST_F(CfgTest, SaleAlgorithmPredicates) {
  struct Case {
    const char *status, *alg;
    int a43, a68;
  };
  // Status 1 is required by both predicates. Algorithm 43 satisfies only the wider one, 68 and 69
  // satisfy both, and 44 neither.
  for (Case c : {Case{"1", "43", 1, 0}, Case{"1", "68", 1, 1}, Case{"1", "69", 1, 1}, Case{"0", "68", 0, 0},
                 Case{"1", "44", 0, 0}}) {
    Put("SALE_TYPE.STATUS", c.status);
    Put("SALE_ALGORITHM.NO", c.alg);
    EXPECT_EQ(IsSaleType_Alg43_68_69(), c.a43) << c.status << c.alg;
    EXPECT_EQ(IsSaleType_Alg68_69(), c.a68) << c.status << c.alg;
  }
  Put("SALE_ALGORITHM.NO", "50");
  EXPECT_EQ(IsSaleAlg50(), 1);
  EXPECT_EQ(IsSaleAlg53(), 0);
  Put("SALE_ALGORITHM.NO", "56");
  EXPECT_EQ(IsSaleAlg46_56(), 1);
}

TEST_F(CfgTest, MarketMode) {
  struct Case {
    const char *status, *alg, *getCount, *fixId, *fixAmount;
    int mode;
  };
  // Status 0 or an unlisted algorithm such as 12 gives 0 whatever the other keys say. Under 47
  // GETCOUNT chooses between 1 and 2. Under 48 and 56 FIXID and FIXAMOUNT choose, and the two
  // algorithms differ only when both are 1: mode 4 against 6.
  const Case cases[] = {
      {"0", "47", "1", "1", "1", 0}, {"1", "47", "1", "", "", 1},  {"1", "47", "0", "", "", 2},
      {"1", "48", "", "0", "1", 5},  {"1", "48", "", "1", "1", 4}, {"1", "48", "", "1", "0", 3},
      {"1", "56", "", "0", "1", 5},  {"1", "56", "", "1", "1", 6}, {"1", "56", "", "1", "0", 3},
      {"1", "12", "1", "1", "1", 0},
  };
  for (const Case &c : cases) {
    Put("MARKET.STATUS", c.status);
    Put("SALE_ALGORITHM.NO", c.alg);
    Put("MARKET.GETCOUNT", c.getCount);
    Put("MARKET.FIXID", c.fixId);
    Put("MARKET.FIXAMOUNT", c.fixAmount);
    EXPECT_EQ(GetMarketMode(), c.mode) << c.status << " " << c.alg << " " << c.fixId << c.fixAmount;
  }
}

TEST_F(CfgTest, NeedReconnect) {
  struct Case {
    const char *alg, *reconnect, *saleId;
    uint8_t id2, refund, darou;
    int need;
  };
  // Under algorithm 0 a sale ID, bSaleID2 or bRefund is enough by itself. bIsAsanKharidDarou
  // counts under 43 but not 44, and under 12 a sale ID needs TERMINAL.RECONNECT as well.
  const Case cases[] = {
      {"0", "0", "1234", 0, 0, 0, 1},  {"0", "0", "", 0, 0, 0, 0},      {"0", "0", "", 1, 0, 0, 1},
      {"0", "0", "", 0, 1, 0, 1},      {"43", "0", "", 0, 0, 1, 1},     {"44", "0", "", 0, 0, 1, 0},
      {"12", "0", "1234", 0, 0, 0, 0}, {"12", "1", "1234", 0, 0, 0, 1}, {"65", "0", "9", 0, 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.alg) + "/" + c.reconnect + "/" + c.saleId);
    Put("SALE_ALGORITHM.NO", c.alg);
    Put("TERMINAL.RECONNECT", c.reconnect);
    strcpy(g_TranObj.szSaleID, c.saleId);
    g_TranObj.bSaleID2 = c.id2;
    g_TranObj.bRefund = c.refund;
    g_TranObj.bIsAsanKharidDarou = c.darou;
    // 7 is neither possible answer, so a row fails if SetNeedReconnect leaves the field untouched.
    g_TranObj.bIsNeedReconnect = 7;
    SetNeedReconnect();
    EXPECT_EQ(g_TranObj.bIsNeedReconnect, c.need);
  }
}

TEST_F(CfgTest, CardRanges) {
  Pan("6037991234567890");
  Put("SALE_ALGORITHM.NO", "49");
  Put("VELMOR.COUNT", "2");
  Put("VELMOR._1.CARDBIN", "5892");
  Put("VELMOR._2.CARDBIN", "603799");
  // The result is not the position of the entry: the second one matches here and the answer is
  // still 1. No match gives 2, and another algorithm gives 0.
  EXPECT_EQ(CheckVelmorCardBin(), 1);
  Put("VELMOR._2.CARDBIN", "603798");
  EXPECT_EQ(CheckVelmorCardBin(), 2);
  Put("VELMOR._1.CARDBIN", "");  // an empty range matches every card
  EXPECT_EQ(CheckVelmorCardBin(), 1);
  Put("SALE_ALGORITHM.NO", "48");
  EXPECT_EQ(CheckVelmorCardBin(), 0);

  EXPECT_EQ(IsFixedBinCard(), 0);
  Pan("5892104012345678");
  EXPECT_EQ(IsFixedBinCard(), 1);
  Pan("5058011412345678");
  EXPECT_EQ(IsFixedBinGroupCard(), 1);

  Pan("6037991234567890");
  // The first field carries the count after its letter, and the entries after it are numbered from
  // 1, so 603799 is found at 2.
  EXPECT_EQ(FindPanPrefixInList("x3*589210*603799*603770", 6), 2);
  EXPECT_EQ(FindPanPrefixInList("x3*589210*603798*603770", 6), -1);
  // Fields past the count are not looked at.
  EXPECT_EQ(FindPanPrefixInList("x1*589210*603799", 6), -1);
  // The count promises three entries but the text holds one; the search must end at the end of the
  // text.
  EXPECT_EQ(FindPanPrefixInList("x3*589210", 6), -1);

  Put("SALE_ALGORITHM.DATA1", "60379912");
  Pan("6037991298765432");
  // Set beforehand so that the check below can tell that a match clears it.
  g_TranObj.bRefahiCard = 1;
  EXPECT_EQ(SetSpecialTranByBin(), 1);
  EXPECT_EQ(g_TranObj.TransType, TRANS_SALE_SPECIAL_BIN);
  EXPECT_EQ(TransTypeMenu, 1);
  EXPECT_EQ(g_TranObj.bRefahiCard, 0);
  EXPECT_EQ(g_TranObj.bIsVAS + g_TranObj.bSpecialBinCard + g_TranObj.bSaleWithID, 3);
  // Clears the type and flags of the match above as well as the card number, so the next card has
  // to be written after it.
  ClearTranObjs();
  // Differs from DATA1 only in the eighth digit, 60379913 against 60379912, so the whole prefix
  // has to be compared.
  Pan("6037991398765432");
  EXPECT_EQ(SetSpecialTranByBin(), 0);
  EXPECT_EQ(g_TranObj.TransType, 0);

  // Under algorithm 60 the DATA1 prefix decides, and the card ending its first eight digits in 13
  // is still loaded. Under algorithm 1 the answer comes from TASHIM.STATUS.
  Put("SALE_ALGORITHM.NO", "60");
  EXPECT_EQ(IsTashimActive(), 0);
  Pan("6037991298765432");
  EXPECT_EQ(IsTashimActive(), 1);
  Put("SALE_ALGORITHM.NO", "1");
  Put("TASHIM.STATUS", "1");
  EXPECT_EQ(IsTashimActive(), 1);
}

TEST_F(CfgTest, TerminalAndShift) {
  Put("ACQS._1.HOST.TID", "12345678");
  strcpy(m_szTerminal, "12345678");
  EXPECT_EQ(IsMainTerminalId(), 1);
  strcpy(m_szTerminal, "87654321");
  EXPECT_EQ(IsMainTerminalId(), 0);
  Put("MUlTIMERCHANT._3.TID", "87654321");
  Put("MUlTIMERCHANT._3.NAME", "merchant three");
  Put("TERMINAL.NAME", "main");
  char name[50];
  EXPECT_EQ(GetMerchantNameForTerminal(name), 1);
  EXPECT_STREQ(name, "merchant three");
  strcpy(m_szTerminal, "11111111");
  // An unknown terminal is reported as 0, yet the buffer is still filled, with the name from
  // TERMINAL.NAME.
  EXPECT_EQ(GetMerchantNameForTerminal(name), 0);
  EXPECT_STREQ(name, "main");

  Put("SHIFT.STATUS", "1");
  Put("SHIFT.NO", "5");
  InsertShiftNoToTransaction();
  EXPECT_EQ(g_TranObj.nShiftNo, 5);
  ResetShift();
  char v[8];
  CfgText("SHIFT.NO", v, sizeof v);
  EXPECT_STREQ(v, "0");
  CfgText("SHIFT.STATUS", v, sizeof v);
  EXPECT_STREQ(v, "0");
  // nShiftNo still holds 5 from before, so the 0 shows that the call overwrites it after a reset.
  InsertShiftNoToTransaction();
  EXPECT_EQ(g_TranObj.nShiftNo, 0);

  // An update counts as pending only while NEEDTMS is 0; the same NEEDUPDATE of 2 gives 0 once
  // NEEDTMS is 1.
  Put("TERMINAL.NEEDUPDATE", "2");
  Put("TERMINAL.NEEDTMS", "0");
  EXPECT_EQ(IsTMSUpdatePending(), 1);
  Put("TERMINAL.NEEDTMS", "1");
  EXPECT_EQ(IsTMSUpdatePending(), 0);
}

}  // namespace
