// Sale types, merchant sale data, instalments and lists, market items and the
// terminal identity, driven by keys on the headless display.
#include <string.h>

#include <string>

#include "DeviceStatus.h"
#include "Instalments.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "MarketSelect.h"
#include "MerchantData.h"
#include "Reprints.h"
#include "SaleTypes.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "driver.h"

using namespace drv;

namespace {

// Each test gets a fresh fixture, and SetUp empties the transaction objects so that amounts, flags
// and card data from one test don't leak into the next. ClearTranObjs leaves the settings written
// with Put in place, which is why several tests call it halfway through and go on using their
// menus.
class Steps : public ::testing::Test {
 protected:
  void SetUp() override { ClearTranObjs(); }
};

// Walks 2 flags, 10 statuses, 6 algorithms and 2 special values, 240 combinations in all. Each
// predicate is therefore checked both where it must hold and where a neighbouring status or
// algorithm must not trigger it.
TEST_F(Steps, SaleTypeTruthTable) {
  for (int flag = 0; flag < 2; flag++)
    for (int status = 0; status <= 9; status++)
      for (int alg : {0, 5, 6, 38, 40, 41}) {
        for (int special = 0; special < 2; special++) {
          // Without this trace a failed expectation would not tell which of the 240 combinations
          // broke.
          SCOPED_TRACE(testing::Message()
                       << "flag " << flag << " status " << status << " algorithm " << alg << " special " << special);
          Put("SALE_TYPE.STATUS", std::to_string(status));
          Put("SALE_ALGORITHM.NO", std::to_string(alg));
          // Has to be set again on each pass, because IsSaleType8Alg5 turns it to N for the club
          // sale and that N would spoil the check in later passes.
          Put("TRANSACTION.PREDIAL", "Y");
          g_TranObj.bSaleType = (uint8_t)flag;
          g_TranObj.bSpecialPC670000 = (uint8_t)special;
          // Status 1 counts even with bSaleType off, and so does status 8 with algorithm 6 below.
          // The other status checks need the flag as well.
          EXPECT_EQ(IsSaleTypeStatus1(), status == 1);
          EXPECT_EQ(IsSaleType2(), flag && status == 2);
          EXPECT_EQ(IsSaleType3(), flag && status == 3);
          EXPECT_EQ(IsSaleType4(), flag && status == 4);
          EXPECT_EQ(IsSaleType5(), flag && status == 5);
          EXPECT_EQ(IsSaleType6(), flag && status == 6);
          EXPECT_EQ(IsSaleType7(), flag && status == 7);
          EXPECT_EQ(IsSaleType8Alg6(), status == 8 && alg == 6);
          EXPECT_EQ(IsSaleType8Alg40(), flag && status == 8 && alg == 40);
          // Depends on the algorithm and bSpecialPC670000 alone; neither the status nor bSaleType
          // matters.
          EXPECT_EQ(IsSaleAlg38Flag(), alg == 38 && special);
          bool club = flag && status == 8 && alg == 5;
          // This call is what changes the predial setting, so it must run before the setting is
          // read back. Flag 1, status 8 and algorithm 5 give N; any other combination keeps Y.
          EXPECT_EQ(IsSaleType8Alg5(), club);
          EXPECT_EQ(Get("TRANSACTION.PREDIAL"), club ? "N" : "Y") << "predial off with the club sale";
        }
      }
  Put("SALE_TYPE.STATUS", "");
  EXPECT_EQ(IsSaleTypeStatus1(), 0);
}

TEST_F(Steps, TollAndGasMenus) {
  // Entries are separated by stars and the key picks by position: item 2 is 250000, stored in
  // field 4 zero-padded to 12 digits.
  Put("SALE_ALGORITHM.DATA1", "150000*250000*400000");
  EXPECT_EQ(Play({Menu('2')}, SelectTollAmount), 1);
  EXPECT_EQ(Field(4), "000000250000");
  Put("SALE_ALGORITHM.DATA1", "150000*250000");
  // Item 3 can still be chosen when the list has two entries, and the call reports success.
  EXPECT_EQ(Play({Menu('3')}, SelectTollAmount), 1);
  EXPECT_EQ(Field(4), "000000000000") << "a missing entry is zero";
  // A marker amount. It must survive both the cancel and the refused 13-digit entry, showing that
  // field 4 is written only after the choice is accepted.
  Amount("000000000777");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectTollAmount), 0);
  EXPECT_EQ(Field(4), "000000000777");
  Put("SALE_ALGORITHM.DATA1", "1234567890123*1");
  EXPECT_EQ(Play({Menu('1')}, SelectTollAmount), 0) << "13 digits do not fit the amount";
  EXPECT_EQ(Field(4), "000000000777");
  EXPECT_EQ(Play({Menu('2')}, SelectGasPurchaseKind), 1);
  EXPECT_EQ(g_TranObj.nGasUnit, 2);
  // The remembered choice: Enter takes it, a cancel puts it back to 1.
  EXPECT_EQ(Play({Menu(KEY_ENTER)}, SelectGasPurchaseKind), 1);
  EXPECT_EQ(g_TranObj.nGasUnit, 2);
  // The cancel returns 0 but also resets the remembered unit from 2, so the plain Enter that
  // follows gives unit 1.
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectGasPurchaseKind), 0);
  EXPECT_EQ(Play({Menu(KEY_ENTER)}, SelectGasPurchaseKind), 1);
  EXPECT_EQ(g_TranObj.nGasUnit, 1);
}

TEST_F(Steps, DonationAmounts) {
  // Seven different amounts, 1,000,000 to 7,000,000, so the value in field 4 shows which setting
  // an item was mapped to.
  for (int v = 1; v <= 7; v++) Put(ConfigPath("DONATION._%d.AMOUNT", v), std::to_string(v * 1000000));
  for (int s = 1; s <= 4; s++) Put(ConfigPath("DONATION._%d.NAME", s), "صحن " + std::to_string(s));
  // Gravestone: V7, nothing else changes.
  g_TranObj.nDonationItem = 9;
  // This choice finishes in the first menu. The 9 set beforehand proves that the item number is
  // not touched on this path.
  EXPECT_EQ(Play({Menu('3')}, SelectDonationAmount), 1);
  EXPECT_EQ(Field(4), "000007000000");
  EXPECT_EQ(g_TranObj.nDonationItem, 9);
  EXPECT_EQ(g_TranObj.bFixedAmountItem, 0);
  // Purchase item 3 is V4; pre-purchase items 3 and 5 are V2.
  EXPECT_EQ(Play({Menu('1'), Menu('3')}, SelectDonationAmount), 1);
  EXPECT_EQ(Field(4), "000004000000");
  EXPECT_EQ(g_TranObj.nDonationItem, 3);
  // The order flag is 0 for a purchase and 1 for a pre-purchase, so the same item number can be
  // told apart later.
  EXPECT_EQ(g_TranObj.nDonationOrder, 0);
  EXPECT_EQ(g_TranObj.bFixedAmountItem, 1);
  // The cursor starts on item 1, and four downs bring it to item 5 before Enter.
  EXPECT_EQ(Play({Menu('2'), Menu(KEY_DOWN), More(KEY_DOWN), More(KEY_DOWN), More(KEY_DOWN), More(KEY_ENTER)},
                 SelectDonationAmount),
            1);
  EXPECT_EQ(Field(4), "000002000000");
  EXPECT_EQ(g_TranObj.nDonationItem, 5);
  EXPECT_EQ(g_TranObj.nDonationOrder, 1);
  EXPECT_EQ(Play({Menu('2'), Menu('4')}, SelectDonationAmount), 1);
  EXPECT_EQ(Field(4), "000003000000");
  // The free amount: cancelled leaves the item and the flag alone.
  ClearTranObjs();
  // Five downs from item 1 reach item 6, the free amount. The keys are kept in one list so that
  // the cancelled and the typed run differ only in what follows.
  const std::vector<Act> free{Menu('2'),      Menu(KEY_DOWN), More(KEY_DOWN), More(KEY_DOWN),
                              More(KEY_DOWN), More(KEY_DOWN), More(KEY_ENTER)};
  auto freeThen = [&](const Str &keys) {
    std::vector<Act> a = free;
    a.push_back(Type(keys));
    return a;
  };
  // Escape in the amount entry must come before the successful run, while the item and flag are
  // still 0 from the clear.
  EXPECT_EQ(Play(freeThen("\x1b"), SelectDonationAmount), 0);
  EXPECT_EQ(g_TranObj.nDonationItem, 0);
  EXPECT_EQ(g_TranObj.bFixedAmountItem, 0);
  EXPECT_EQ(Play(freeThen("5000\r"), SelectDonationAmount), 1);
  EXPECT_EQ(Field(4), "000000005000");
  EXPECT_EQ(g_TranObj.nDonationItem, 6);
  EXPECT_EQ(g_TranObj.bFixedAmountItem, 1);
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectDonationAmount), 0);
  EXPECT_EQ(Play({Menu('1'), Menu(KEY_CANCEL)}, SelectDonationAmount), 0);
  // An amount setting that is missing refuses its item.
  Put("DONATION._7.AMOUNT", "");
  EXPECT_EQ(Play({Menu('3')}, SelectDonationAmount), 0);
}

TEST_F(Steps, ClubMember) {
  Put("CLUB.REGISTRATIONAMOUNT", "500000");
  // Item 1 asks for a 10-digit and then an 11-digit number, and takes the amount from the
  // registration setting instead of asking for it.
  EXPECT_EQ(Play({Menu('1'), Type("1234567890\r09121234567\r")}, GetClubMemberData), 1);
  EXPECT_EQ(g_TranObj.nCardProgKind, 1);
  EXPECT_EQ(g_TranObj.bCardProg, 1);
  EXPECT_EQ(Field(4), "000000500000");
  // The 22 characters live in a slot that has room; the 10-byte slot stays empty.
  EXPECT_STREQ(g_TranObj.szSaleData2, "1234567890|09121234567");
  EXPECT_EQ(g_TranObj.szClubMemberData[0], 0);
  EXPECT_EQ(g_TranObj.szCustomerInfo[0][0], 0) << "nothing written past the slot";
  ClearTranObjs();
  // Enter on a short number does not end the entry, so the script needs an Escape to leave it, and
  // that cancel is what returns 0. The next line does the same with a second number of 10 digits.
  EXPECT_EQ(Play({Menu('1'), Type("123456789\r\x1b")}, GetClubMemberData), 0) << "nine digits are not taken";
  EXPECT_EQ(Play({Menu('1'), Type("1234567890\r0912123456\r\x1b")}, GetClubMemberData), 0);
  EXPECT_EQ(g_TranObj.bCardProg, 0);
  // Item 2 asks only for an amount and stores kind 2.
  EXPECT_EQ(Play({Menu('2'), Type("70000\r")}, GetClubMemberData), 1);
  EXPECT_EQ(g_TranObj.nCardProgKind, 2);
  EXPECT_EQ(Field(4), "000000070000");
  EXPECT_EQ(Play({Menu('3')}, GetClubMemberData), 0);
  EXPECT_EQ(g_TranObj.bCardProg, 0);
  // ClubMenu returns 1 on cancel, unlike the selection functions here that return 0, so callers
  // can't treat its result the same way.
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, ClubMenu), 1);
}

TEST_F(Steps, InstalmentOptions) {
  // The first entry is the number of options and the labels follow. The chosen label is stored
  // whole, text included.
  Put("SALE_ALGORITHM.DATA1", "1*6 ماهه");
  EXPECT_EQ(Play({Menu('1')}, SelectInstallmentCount), 1);
  EXPECT_STREQ(g_TranObj.szSaleData, "6 ماهه");
  // Twelve options and "other" as item 13; the menu starts on the last choice.
  Str list = "12";
  // Builds 12*10*20 and so on up to 120, which makes option 2 the label 20.
  for (int i = 1; i <= 12; i++) list += "*" + std::to_string(i * 10);
  Put("SALE_ALGORITHM.DATA1", list);
  EXPECT_EQ(Play({Menu('2')}, SelectInstallmentCount), 1);
  EXPECT_STREQ(g_TranObj.szSaleData, "20");
  // The menu opens on item 2 from the previous choice, so 1 + 10 downs land on item 13. Changing
  // the earlier choice would shift this script.
  std::vector<Act> toOther{Menu(KEY_DOWN)};
  for (int i = 0; i < 10; i++) toOther.push_back(More(KEY_DOWN));
  toOther.push_back(More(KEY_ENTER));
  toOther.push_back(Type("60\r"));
  EXPECT_EQ(Play(toOther, SelectInstallmentCount), 1);
  EXPECT_STREQ(g_TranObj.szSaleData, "60");
  // The menu now opens on item 13, so Enter alone reaches the typed count. 60 was taken above and
  // 61 is refused.
  EXPECT_EQ(Play({Menu(KEY_ENTER), Type("61\r")}, SelectInstallmentCount), 0);
  strcpy(g_TranObj.szSaleData, "before");
  EXPECT_EQ(Play({Menu(KEY_ENTER), Type("\x1b")}, SelectInstallmentCount), 0) << "a cancelled count is a cancellation";
  EXPECT_STREQ(g_TranObj.szSaleData, "before");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectInstallmentCount), 0);
  // The leading count is 13, zero, negative or absent. These calls get no keys, since the list
  // must be refused before a choice is needed.
  for (const char *bad : {"13*1*2*3*4*5*6*7*8*9*10*11*12*13", "0", "-2*1", ""}) {
    Put("SALE_ALGORITHM.DATA1", bad);
    EXPECT_EQ(SelectInstallmentCount(), 0) << bad;
  }
  // Option 100 asks the instalment ID.
  strcpy(g_TranObj.szSaleData, "100");
  EXPECT_EQ(Play({Type("4455\r")}, GetInstallmentID), 1);
  EXPECT_STREQ(g_TranObj.szSaleData, "100|4455");
  strcpy(g_TranObj.szSaleData, "100");
  EXPECT_EQ(Play({Type("\x1b")}, GetInstallmentID), 0);
  // Begins with 100 but is another option. The whole text must be compared, or this call would ask
  // for an ID; it gets no keys and leaves the data unchanged.
  strcpy(g_TranObj.szSaleData, "1000");
  EXPECT_EQ(GetInstallmentID(), 1);
  EXPECT_STREQ(g_TranObj.szSaleData, "1000");
}

TEST_F(Steps, MedicineSchedule) {
  Put("SALE_TYPE.STATUS", "1");
  Put("SALE_ALGORITHM.NO", "43");
  // Fixes the clock at 15 June 2026, 12:00, so the date offered in the dialog is known. In the
  // Jalali calendar this is 14050325.
  SetDateTime("260615120000");
  char date[9];
  GetDateTime(date, nullptr);
  // The expected date goes through the same converter, so this test covers how the schedule uses
  // the date and not the conversion itself.
  JalaliDate j = GregorianToJalali(date);
  char today[16];
  snprintf(today, sizeof today, "%04d%02d%02d", j.year, j.month, j.day);
  Amount("003000006000");
  // 3,000,006,000 rials: the sum goes past 32 bits.
  std::vector<Act> three{Type("77\r3\r1000000000\r"), Ask(KEY_ENTER), Type("1000000000\r"), Ask(KEY_ENTER),
                         Type("1000006000\r"),        Ask(KEY_ENTER)};
  EXPECT_EQ(Play(three, MakeAsanKharidDaroo), 1);
  EXPECT_EQ(g_TranObj.bIsAsanKharidDarou, 1);
  Str t = today;
  // The record is the row count, the ID and then one date,amount group per row, each part closed
  // by a bar, the last one too.
  EXPECT_EQ(Str(g_TranObj.szSaleData), "3|77|" + t + ",1000000000|" + t + ",1000000000|" + t + ",1000006000|");
  EXPECT_EQ(g_AsanKharid_Darou.nCount, 3);
  EXPECT_STREQ(g_AsanKharid_Darou.entries[2].szAmount, "1000006000");
  EXPECT_EQ(Str(g_AsanKharid_Darou.entries[0].szDate), t);
  // One rial short of the amount.
  ClearTranObjs();
  Amount("003000006001");
  // The same rows now add up to 1 less than the sale amount, so the schedule is refused with 0 and
  // the flag stays off.
  EXPECT_EQ(Play(three, MakeAsanKharidDaroo), 0);
  EXPECT_EQ(g_TranObj.bIsAsanKharidDarou, 0);
  // Thirteen rows give -1, which a caller can tell from a sum that doesn't match (0) and a
  // cancelled dialog (-3).
  EXPECT_EQ(Play({Type("77\r13\r")}, MakeAsanKharidDaroo), -1);
  EXPECT_EQ(Play({Type("77\r0\r")}, MakeAsanKharidDaroo), 0) << "no rows: a sum of 0";
  EXPECT_EQ(Play({Type("\x1b")}, MakeAsanKharidDaroo), -3) << "the dialog's result";
  // A date that is not a date.
  EXPECT_EQ(Play({Type("77\r1\r5000\r"), Ask(8), More(8), Type("99\r")}, MakeAsanKharidDaroo), 0) << "day 99";
}

TEST_F(Steps, PriceListAndDiscount) {
  Pan("6037991234567890");
  // After the count of 2 come price pairs, column A then B: 1000 and 2000 for item 1, 3000 and
  // 4000 for item 2. The last part lists the card prefixes, and this card starts with 603799, so
  // item 2 costs 4000.
  Put("SALE_ALGORITHM.DATA1", "6$2*1000*2000*3000*4000$A2*603799*589210");
  EXPECT_EQ(Play({Menu('2')}, SelectSaleItem), 1);
  EXPECT_EQ(Field(4), "000000004000") << "the listed card takes column B";
  Pan("6104331234567890");
  // 610433 is not in the list, so the same item is charged from column A.
  EXPECT_EQ(Play({Menu('2')}, SelectSaleItem), 1);
  EXPECT_EQ(Field(4), "000000003000");
  Put("SALE_ALGORITHM.DATA1", "6$2*1000*2000*3000*4000$^");
  EXPECT_EQ(Play({Menu('1')}, SelectSaleItem), 1);
  EXPECT_EQ(Field(4), "000000002000") << "^: column B for every card";
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectSaleItem), 0);
  Put("SALE_ALGORITHM.DATA1", "6$8*1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16$^");
  EXPECT_EQ(SelectSaleItem(), 0) << "more than 7 prices";
  // Discount: A - p * (A / 100).
  Put("SALE_ALGORITHM.DATA1", "6$10$A1*610433");
  Amount("000000250050");
  // The card in use starts with 610433 and is listed. 250050 / 100 is cut to 2500, and 10 times
  // that is 25000, leaving 225050. Taking 90 percent directly would give 225045, so the order of
  // the arithmetic matters.
  EXPECT_EQ(GetAmountFromList(), 1);
  EXPECT_EQ(Field(4), "000000225050");
  EXPECT_STREQ(g_TranObj.szTranAmtORG, "000000250050");
  EXPECT_EQ(g_TranObj.bListAmount, 1);
  Amount("999999999999");
  EXPECT_EQ(GetAmountFromList(), 1);
  // 999999999999 / 100 is 9999999999, and ten times that is 99999999990, which is subtracted from
  // the amount.
  EXPECT_EQ(Field(4), "900000000009") << "64-bit arithmetic";
  Pan("6037991234567890");
  ClearTranObjs();
  Pan("6037991234567890");
  Amount("000000250050");
  // An unlisted card gets no discount and a result of 0, yet the original amount is still copied
  // to szTranAmtORG.
  EXPECT_EQ(GetAmountFromList(), 0);
  EXPECT_EQ(Field(4), "000000250050");
  EXPECT_STREQ(g_TranObj.szTranAmtORG, "000000250050");
  EXPECT_EQ(g_TranObj.bListAmount, 0);
  Put("SALE_ALGORITHM.DATA1", "6$150$^");
  EXPECT_EQ(GetAmountFromList(), 0) << "a discount above 100 percent is not applied";
  EXPECT_EQ(Field(4), "000000250050");
}

// Fills the market settings with count items priced at 1500 times their number. Both counts are
// equal, so the name list and the amount list have the same length.
void Market(int count) {
  Put("MARKET.MARKET_NAME", "بازار");
  Put("MARKET.COUNT_AMOUNT", std::to_string(count));
  Put("MARKET.COUNT_ID", std::to_string(count));
  for (int i = 1; i <= count; i++) {
    Put(ConfigPath("MARKET._%d.NAME", i), "کالا " + std::to_string(i));
    Put(ConfigPath("MARKET._%d.AMOUNT", i), std::to_string(i * 1500));
  }
}

TEST_F(Steps, MarketAmounts) {
  Market(3);
  // Wraps GetAmount_Market as a callable for Play. The inner lambda copies mode and other because
  // both are gone once run returns.
  auto run = [](int mode, int other) { return [=] { return GetAmount_Market(1, 0, mode, (unsigned char)other); }; };
  // A listed amount is confirmed.
  EXPECT_EQ(Play({Menu('2'), Ask(KEY_ENTER)}, run(2, 0)), 0);
  EXPECT_EQ(Field(4), "000000003000");
  EXPECT_EQ(g_TranObj.nIsMarket, 1);
  EXPECT_STREQ(g_TranObj.szMarketName, "کالا 2");
  EXPECT_EQ(Play({Menu('2'), Ask(KEY_CANCEL)}, run(2, 0)), 25) << "not confirmed";
  // Mode 1: a count above the limit is refused and asked again.
  Put("MARKET.LIMIT_COUNT", "5");
  ClearTranObjs();
  // Item 3 costs 4500. A count of 6 is over the limit of 5, and the accepted count of 4 gives
  // 18000.
  EXPECT_EQ(Play({Menu('3'), Mark(), Type("6\r"), Back(), Type("4\r"), Ask(KEY_ENTER)}, run(1, 0)), 0);
  EXPECT_EQ(Field(4), "000000018000");
  EXPECT_EQ(g_TranObj.nMarketCount, 4);
  EXPECT_EQ(Play({Menu('3'), Type("\x1b")}, run(1, 0)), 25);
  // Mode 3: the name is kept and the amount typed.
  ClearTranObjs();
  EXPECT_EQ(Play({Menu('1'), Type("7000\r")}, run(3, 0)), 0);
  EXPECT_STREQ(g_TranObj.szMarketName, "کالا 1");
  EXPECT_EQ(Field(4), "000000007000");
  // Twelve typed digits are refused with 72, the same code as a product that is too large further
  // down.
  EXPECT_EQ(Play({Menu('1'), Type("123456789012\r")}, run(3, 0)), 72);
  int zero = Play({Menu('1'), Type("0\r")}, run(3, 0));
  EXPECT_TRUE(zero == 25 || zero == 27) << zero;
  // Mode 4 marks the sale; "other" asks the amount.
  EXPECT_EQ(Play({Menu('4'), Type("9000\r")}, run(4, 1)), 0);
  EXPECT_STREQ(g_TranObj.szMarketName, "سایر");
  EXPECT_EQ(g_TranObj.nIsMarket, 4);
  EXPECT_EQ(Field(4), "000000009000");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, run(4, 1)), 25);
  EXPECT_EQ(GetAmount_Market(0, 0, 2, 0), 0) << "nothing asked";
  // Mode 5 lists the amounts themselves.
  EXPECT_EQ(Play({Menu('1'), Ask(KEY_ENTER)}, run(5, 0)), 0);
  EXPECT_STREQ(g_TranObj.szMarketName, "1,500 ریال");
  // Mode 1 in 64 bits: 11 digits times 5 digits.
  Put("MARKET._1.AMOUNT", "99999999999");
  Put("MARKET.LIMIT_COUNT", "99999");
  // 99999999999 times 99999 is 9999899999900001, 16 digits against the 12 of field 4. The product
  // must be computed in full before it is checked, or a wrapped value could pass.
  EXPECT_EQ(Play({Menu('1'), Type("99999\r"), Ask(KEY_ENTER)}, run(1, 0)), 72);
  // Item 11 of 11 is refused.
  Market(11);
  char amount[12];
  // One down plus nine more move from item 1 to item 11.
  std::vector<Act> toEleven{Menu(KEY_DOWN)};
  for (int i = 0; i < 9; i++) toEleven.push_back(More(KEY_DOWN));
  toEleven.push_back(More(KEY_ENTER));
  EXPECT_EQ(Play(toEleven, [&] { return SelectMarketAmount(amount, 2, 0); }), 22);
  // A name longer than the record keeps is refused, not cut.
  Put("MARKET._1.NAME", Str(50, 'n'));
  EXPECT_EQ(Play({Menu('1')}, [&] { return SelectMarketAmount(amount, 2, 0); }), 22);
}

TEST_F(Steps, MarketNameAndAmountLists) {
  Market(3);
  // The two lists are chosen from independently: the name comes from item 2 and the amount, 4500,
  // from item 3.
  EXPECT_EQ(Play({Menu('2'), Menu('3'), Ask(KEY_ENTER)}, [] { return GetAmount_Market_Alg56(0); }), 0);
  EXPECT_STREQ(g_TranObj.szMarketName, "کالا 2");
  EXPECT_EQ(Field(4), "000000004500");
  EXPECT_EQ(g_TranObj.nIsMarket, 6);
  // "Other" in both lists: the typed amount is not confirmed.
  EXPECT_EQ(Play({Menu('4'), Menu('4'), Type("8000\r")}, [] { return GetAmount_Market_Alg56(1); }), 0);
  EXPECT_STREQ(g_TranObj.szMarketName, "سایر");
  EXPECT_EQ(Field(4), "000000008000");
  // A cancel in either the name list or the amount list ends with 25.
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, [] { return GetAmount_Market_Alg56(0); }), 25);
  EXPECT_EQ(Play({Menu('1'), Menu(KEY_CANCEL)}, [] { return GetAmount_Market_Alg56(0); }), 25);
}

TEST_F(Steps, TerminalIdentity) {
  Put("ACQS._1.HOST.TID", "12345678");
  // Three terminal and merchant ID pairs: a star splits a pair and a dollar sign separates the
  // pairs. The repeated digits show which pair reached fields 41 and 42.
  Put("SALE_ALGORITHM.DATA1", "58921040*111111111111111$22222222*222222222222222$33333333*333333333333333");
  EXPECT_EQ(SetTidMidFromData1(), 1);
  // The acquirer's own terminal ID is kept in szSaleID while field 41 takes the one from the pair.
  EXPECT_STREQ(g_TranObj.szSaleID, "12345678");
  EXPECT_EQ(Field(41), "58921040");
  EXPECT_EQ(Field(42), "111111111111111");
  EXPECT_EQ(SetTidMidWelfare(2), 1);
  EXPECT_EQ(Field(41), "22222222");
  // Kind 3 does not select the third pair, although one is configured; that pair is reached
  // through SetTidMidFromData1Part3.
  EXPECT_EQ(SetTidMidWelfare(3), 1);
  EXPECT_EQ(Field(41), "12345678") << "another kind: only the acquirer's ID";
  EXPECT_EQ(SetTidMidFromData1Part3(), 1);
  EXPECT_EQ(Field(42), "333333333333333");
  // Pairs longer than the fields are refused and change nothing.
  Put("SALE_ALGORITHM.DATA1", "589210401*111111111111111$22222222*2222222222222222");
  // Clearing first makes the empty values below meaningful: the lengths have to be checked before
  // anything is stored, szSaleID included.
  ClearTranObjs();
  EXPECT_EQ(SetTidMidFromData1(), 0);
  EXPECT_EQ(SetTidMidFromData1Part2(), 0);
  EXPECT_EQ(SetTidMidWelfare(1), 0);
  EXPECT_EQ(Field(41), "");
  EXPECT_STREQ(g_TranObj.szSaleID, "");
  EXPECT_EQ(SetTidMidFromData1Part3(), 0) << "no third pair";
}

TEST_F(Steps, ServiceKind) {
  Put("ACQS._1.HOST.TID", "12345678");
  Put("RECEIPT.HEADER.LN1", "فروشگاه");
  Put("SALE_ALGORITHM.DATA1", "58921040*111111111111111");
  Pan("5892104012345678");
  // The special card belongs to item 1, which sets the sale flags and takes the merchant ID from
  // DATA1.
  EXPECT_EQ(Play({Menu('1')}, SelectServiceKind), 1);
  EXPECT_EQ(g_TranObj.TransType, 2);
  EXPECT_EQ(g_TranObj.bSpecialBinCard, 1);
  EXPECT_EQ(g_TranObj.bSaleWithID, 1);
  EXPECT_STREQ(g_TranObj.szMerchantName, "فروشگاه");
  EXPECT_EQ(Field(42), "111111111111111");
  EXPECT_EQ(Play({Menu('2')}, SelectServiceKind), 22) << "the special card on the second item";
  ClearTranObjs();
  Pan("6037991234567890");
  Amount("000000001234");
  EXPECT_EQ(Play({Menu('2')}, SelectServiceKind), 1);
  // Item 2 wipes the preset amount of 1234 to zero.
  EXPECT_EQ(Field(4), "000000000000");
  EXPECT_STREQ(g_TranObj.szMerchantName, "فروشگاه");
  // An ordinary card on item 1 fails with 22, the mirror of the special card on item 2. A cancel
  // gives 0, so the two can be told apart.
  EXPECT_EQ(Play({Menu('1')}, SelectServiceKind), 22);
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectServiceKind), 0);
}

TEST_F(Steps, SecondBankAndReportMerchants) {
  Put("VUROR._2.NAME", "بانک دوم");
  Put("VUROR._2.TID", "87654321");
  Put("VUROR._2.MID", "876543210987654");
  Put("MUlTIMERCHANT.STATUS", "1");
  Put("MUlTIMERCHANT._1.NAME", "پذیرنده یک");
  // Enter confirms the merchant. With the multi-merchant status at 1, the receipt header is also
  // replaced by the name of merchant 1.
  EXPECT_EQ(Play({Ask(KEY_ENTER)}, [] { return SelectSecondBankMerchant(2); }), 0);
  EXPECT_EQ(Field(41), "87654321");
  EXPECT_EQ(Field(42), "876543210987654");
  EXPECT_EQ(Get("RECEIPT.HEADER.LN1"), "پذیرنده یک");
  EXPECT_EQ(Play({Ask(KEY_CANCEL)}, [] { return SelectSecondBankMerchant(2); }), 22);
  EXPECT_EQ(Play({Ask(KEY_ENTER)}, [] { return SelectSecondBankMerchant(3); }), 22) << "no such merchant";
  Put("VUROR._2.MID", "8765432109876543");
  // Sixteen digits against the 15 of field 42; the call gets no keys because it must fail before
  // the confirmation.
  EXPECT_EQ(SelectSecondBankMerchant(2), 22) << "a merchant ID longer than the field";
  Put("MUlTIMERCHANT.STATUS", "0");
  // Report chooser: merchant 2 of 3 disabled.
  Put("MUlTIMERCHANT.COUNT", "3");
  for (int i = 1; i <= 3; i++) {
    Put(ConfigPath("MUlTIMERCHANT._%d.NAME", i), "فروشگاه " + std::to_string(i));
    Put(ConfigPath("MUlTIMERCHANT._%d.TID", i), "1000000" + std::to_string(i));
    Put(ConfigPath("MUlTIMERCHANT._%d.STATUS", i), i == 2 ? "0" : "1");
  }
  Put("MUlTIMERCHANT.ENABLE_INDEX", "1");
  char tid[9] = "", name[40] = "";
  // The menu numbers only the enabled merchants, so key 2 means merchant 3 and its terminal ID
  // ends in 3. Using the key directly as the merchant index would return the disabled one.
  EXPECT_EQ(Play({Menu('2')}, [&] { return SelectMerchantForReport(tid, name); }), 0);
  EXPECT_STREQ(tid, "10000003");
  EXPECT_STREQ(name, "فروشگاه 3");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, [&] { return SelectMerchantForReport(tid, name); }), 22);
}

}  // namespace
