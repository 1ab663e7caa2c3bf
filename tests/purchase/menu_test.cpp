// The customer menu by keys and touches: the kinds it writes into the record,
// disabled buttons, the order of overlapping touch areas, and the sale entry's
// shortcuts for a card already read.
#include <string.h>

#include "MenuEntries.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "steps_env.h"

namespace {

const char *kActions[6] = {"SALE", "BALANCE", "BILL", "VOUCHER", "SPECIALTRANSACTION", "SALEID"};

void menu(const std::string &statuses) {
  for (int e = 1; e <= 6; e++) {
    ps::put(ConfigPath("MENU.CUSTOMER._%d.ACTION", e), kActions[e - 1]);
    ps::put(ConfigPath("MENU.CUSTOMER._%d.STATUS", e), std::string(1, statuses[e - 1]));
  }
}

class CustomerMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ps::put("TERMINAL.NEEDTMS", "1");
    ps::put("SALE_ALGORITHM.NO", "0");
    ps::put("SALE_TYPE.STATUS", "0");
    ps::put("TERMINAL.NIKOOKARI", "0");
    menu("111111");
    ps::newRecord(0);
    TransTypeMenu = 0;
  }
};

TEST_F(CustomerMenu, KeysChooseKinds) {
  ps::put("TERMINAL.NIKOOKARI", "1");
  struct Case {
    std::vector<int> keys;
    int result, type, menuType;
  } cases[] = {
      {{'1'}, 0, TRANS_SALE, 1},         {{13}, 0, TRANS_SALE, 1},   {{'2'}, 0, TRANS_BALANCE, 5},
      {{'3'}, 0, TRANS_BILL_PAY, 7},     {{'4'}, 0, TRANS_TOPUP, 8}, {{'5'}, 0, TRANS_CHARITY, 27},
      {{'7'}, 0, TRANS_SALE_WITH_ID, 1}, {{'9', 27}, 22, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys[0]);
    ps::newRecord(0);
    TransTypeMenu = 0;
    EXPECT_EQ(ps::runShown([] { return CustomerMenuTouch(0); }, c.keys).result, c.result);
    EXPECT_EQ(g_TranObj.TransType, c.type);
    EXPECT_EQ(TransTypeMenu, c.menuType);
  }
  // The contactless argument marks the card entry of a purchase.
  ps::newRecord(0);
  EXPECT_EQ(ps::runShown([] { return CustomerMenuTouch(1); }, {'1'}).result, 0);
  EXPECT_EQ(g_TranObj.CardEntryMethod, 2);
  // Subsidy wins over charity with algorithm 57.
  ps::put("SALE_ALGORITHM.NO", "57");
  ps::newRecord(0);
  EXPECT_EQ(ps::runShown([] { return CustomerMenuTouch(0); }, {'5'}).result, 0);
  EXPECT_EQ(g_TranObj.TransType, TRANS_SALE);
  EXPECT_EQ(g_TranObj.nSaleEntryMode, 1);
}

TEST_F(CustomerMenu, DisabledButtonsOnlyWait) {
  menu("000000");
  unsigned t0 = st::now();
  // Keys of disabled buttons are taken and ignored; the menu leaves after its
  // 10 seconds without a choice.
  EXPECT_EQ(ps::runShown([] { return CustomerMenuTouch(0); }, {'1', '2', '3', '4', '5', '6', '7', 13}).result, 22);
  EXPECT_GE(st::now() - t0, 10000u);
  EXPECT_EQ(g_TranObj.TransType, 0);
}

TEST_F(CustomerMenu, OverlappingTouchAreasInOrder) {
  ASSERT_TRUE(st::touchReady());
  ps::put("SALE_TYPE.STATUS", "2");
  EXPECT_EQ(ps::runTouched([] { return CustomerMenuTouch(0); }, 200, 140).result, 0);
  EXPECT_EQ(g_TranObj.TransType, TRANS_SALE);
  EXPECT_EQ(g_TranObj.bSaleType, 0);
  menu("000010");  // purchase off: the same touch is the special purchase
  ps::newRecord(0);
  EXPECT_EQ(ps::runTouched([] { return CustomerMenuTouch(0); }, 200, 140).result, 0);
  EXPECT_EQ(g_TranObj.bSaleType, 1);
  EXPECT_EQ(g_TranObj.bBalanceFromMenu, 1);
  EXPECT_EQ(g_TranObj.TransType, TRANS_SALE);
  menu("110111");
  ps::newRecord(0);
  EXPECT_EQ(ps::runTouched([] { return CustomerMenuTouch(0); }, 40, 40).result, 0);  // balance
  EXPECT_EQ(g_TranObj.TransType, TRANS_BALANCE);
}

TEST_F(CustomerMenu, NotReadyLeavesAtOnce) {
  ps::put("TERMINAL.NEEDTMS", "0");
  EXPECT_EQ(CustomerMenuTouch(0), 22);
  ps::put("TERMINAL.NEEDTMS", "1");
}

TEST_F(CustomerMenu, SaleEntryShortcuts) {
  ps::put("SALE_ALGORITHM.NO", "62");
  ps::newRecord(0, "6037991234567890");
  EXPECT_EQ(SaleEntry(0), 62);
  EXPECT_EQ(g_TranObj.TransType, TRANS_NAAN_AUTH);
  EXPECT_EQ(g_TranObj.bIsVAS, 1);

  ps::put("SALE_ALGORITHM.NO", "60");
  ps::put("SALE_ALGORITHM.DATA1", "60379912");
  ps::newRecord(0, "6037991234567890");
  EXPECT_EQ(SaleEntry(0), 1);
  EXPECT_EQ(g_TranObj.TransType, TRANS_SALE_SPECIAL_BIN);
  EXPECT_EQ(g_TranObj.bSpecialBinCard, 1);
  EXPECT_EQ(g_TranObj.bSaleWithID, 1);

  // A card outside the range gets the menu.
  ps::newRecord(0, "5022291234567890");
  EXPECT_EQ(ps::runShown([] { return SaleEntry(0); }, {'2'}).result, 0);
  EXPECT_EQ(g_TranObj.TransType, TRANS_BALANCE);
  ps::put("SALE_ALGORITHM.NO", "0");
}

}  // namespace
