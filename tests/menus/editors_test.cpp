// The market and sale-ID list editors at their limits.
#include "MenuEntries.h"
#include "ZAVPOS.h"
#include "menus_env.h"

using namespace drv;

namespace {

class Editors : public ::testing::Test {
 protected:
  void SetUp() override { mt::Reset(); }
  static void Markets(int count) {
    Put("MARKET.COUNT_AMOUNT", std::to_string(count));
    // The count may be stored as 0 with no entries written. Each amount carries its entry's
    // number, 1500011 for entry 11, so a check can tell which entry it reads.
    for (int n = 1; n <= count && n <= 71; n++) {
      Put(ConfigPath("MARKET._%d.NAME", n), "M" + std::to_string(n));
      Put(ConfigPath("MARKET._%d.AMOUNT", n), std::to_string(1500000 + n));
    }
  }
};

TEST_F(Editors, MarketAmountEditedWithinTheFirstTen) {
  Markets(12);
  Play({Menu('2'), Type("2500000\r")}, [] {
    MarketMenu(1);
    return 0;
  });
  EXPECT_EQ(Get("MARKET._2.AMOUNT"), "2500000");
  // The eleventh market: the list pages down to it, and nothing is edited.
  std::vector<Act> down{Menu(KEY_DOWN)};
  // One down key is already queued and nine more follow, ten in all, which moves from entry 1 to
  // entry 11.
  for (int i = 0; i < 9; i++) down.push_back(More(KEY_DOWN));
  down.push_back(More(KEY_ENTER));
  Play(down, [] {
    MarketMenu(1);
    return 0;
  });
  EXPECT_EQ(Get("MARKET._11.AMOUNT"), "1500011");
  // An entry left: nothing changes.
  EXPECT_EQ(Play({Type("\x1b")}, [] { return SetMarketAmount(3); }), 253);
  EXPECT_EQ(Get("MARKET._3.AMOUNT"), "1500003");
}

TEST_F(Editors, ListsNeedOneToSeventyEntries) {
  // 0 and 71 are the nearest counts outside the range of one to seventy.
  for (int count : {0, 71}) {
    Markets(count);
    // Markets(0) writes no entry and Markets(71) writes 1500001, so entry 1 gets the same known
    // amount for both counts.
    Put("MARKET._1.AMOUNT", "1500000");
    // Only the refusal box: no editor of entry 1 opens.
    Play({Ask(KEY_ENTER), Type("999\r")}, [] {
      MarketMenu(1);
      return 0;
    });
    EXPECT_EQ(Get("MARKET._1.AMOUNT"), "1500000") << count;
    Put("SALE_ID.COUNT", std::to_string(count));
    Put("SALE_ID._1.NAME", "A");
    Play({Ask(KEY_ENTER), Type("999\r")}, [] {
      SaleIdListMenu(53);
      return 0;
    });
    EXPECT_EQ(Get("SALE_ID._1.NAME"), "A") << count;
  }
}

TEST_F(Editors, SaleIdOfAlgorithm72TakesExactlyThirtyDigits) {
  Put("SALE_ID._1.NAME", "A");
  std::string thirty(30, '7');
  // Enter after 29 digits does not end the entry; the escape that follows in the same text does,
  // with 253 and the old name kept.
  EXPECT_EQ(Play({Type(std::string(29, '7') + "\r\x1b")}, [] { return SetSaleIdItem(1, 72); }), 253);
  EXPECT_EQ(Get("SALE_ID._1.NAME"), "A");
  EXPECT_EQ(Play({Type(thirty + "\r")}, [] { return SetSaleIdItem(1, 72); }), 0);
  EXPECT_EQ(Get("SALE_ID._1.NAME"), thirty);
  // The length rule belongs to 72: under 53 five digits are accepted and replace the thirty stored
  // above.
  EXPECT_EQ(Play({Type("12345\r")}, [] { return SetSaleIdItem(1, 53); }), 0);
  EXPECT_EQ(Get("SALE_ID._1.NAME"), "12345");
}

}  // namespace
