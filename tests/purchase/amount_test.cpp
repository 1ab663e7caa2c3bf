// Amount entry through key events: results, the 12-digit size check with and
// without a tip, split settlement in 64-bit arithmetic, the confirmation, the
// screens against the amount dialog, and the merchant choice.
#include <string.h>

#include "HostLists.h"
#include "InputDialogs.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "steps_env.h"

namespace {

// Turns a digit string into the key codes a person would press and adds the closing key: 13
// confirms the entry, 27 leaves it. For example typed("15", 27) gives '1', '5', 27.
std::vector<int> typed(const std::string &digits, int end = 13) {
  std::vector<int> k(digits.begin(), digits.end());
  k.push_back(end);
  return k;
}

// Copied into a std::string so that EXPECT_EQ compares the text and not two pointers.
std::string f4() { return std::string(TranSlot(&g_TranObj, TRAN_SLOT_F4)); }

// SetUp switches off split settlement and the confirmation question, which some tests turn on, so
// that a test meets only the amount entry unless it asks for more. MUlTIMERCHANT.ALL is not among
// these settings; the test that sets it has to put it back itself.
class Amount : public ::testing::Test {
 protected:
  void SetUp() override {
    ps::put("TASHIM.STATUS", "0");
    ps::put("SALE_ALGORITHM.NO", "0");
    ps::put("TRANSACTION.CONFIRMATIONMSG.SALE", "NONE");
    kbFlush();
  }
};

// The largest amount taken is 99,999,999,999, stored with a leading zero to fill twelve digits;
// one rial more gives 72. The tip is added before that check: 1,000 + 500 is stored as 1,500,
// while 99,999,999,999 + 1 is refused although the typed amount alone would pass.
TEST_F(Amount, ResultsAndSize) {
  struct Case {
    const char *name;
    std::vector<int> keys;
    int tip;
    int result;
    const char *stored;
  } cases[] = {
      {"plain", typed("150000"), 0, 0, "000000150000"},
      {"largest", typed("99999999999"), 0, 0, "099999999999"},
      {"too large", typed("100000000000"), 0, 72, nullptr},
      {"zero", typed("0"), 0, 27, nullptr},
      {"cancelled", typed("15", 27), 0, 25, nullptr},
      {"with tip", {'1', '0', '0', '0', 13, '5', '0', '0', 13}, 1, 0, "000000001500"},
      {"tip makes it too large", {'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', 13, '1', 13}, 1, 72, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ps::newRecord(TRANS_SALE);
    kbFlush();
    // The keys are queued first because GetAmount runs on this same thread and reads them while it
    // runs.
    st::sendKeys(c.keys);
    EXPECT_EQ(GetAmount(1, (unsigned char)c.tip), c.result);
    if (c.stored) {
      EXPECT_EQ(f4(), c.stored);
    }
    // The tip is also kept by itself, as typed and without the zero padding of the amount.
    if (c.tip && c.result == 0) {
      EXPECT_STREQ(g_TranObj.szTipAmt, "500");
    }
  }
}

// Discounts are in hundredths of a percent: 2500 is 25 % and 1000 is 10 %. The customer pays
// 1,000,000 - 250,000 = 750,000, and the typed amount stays in szTranAmtORG.
TEST_F(Amount, SplitSettlementDiscounts) {
  ps::put("TASHIM.STATUS", "1");
  ps::put("TASHIM.COUNT", "2");
  ps::put("TASHIM._1.NAME", "فروشگاه اول");
  ps::put("TASHIM._2.NAME", "فروشگاه دوم");
  ps::put("TASHIM._2.OVERAL_DISCOUNT", "2500");
  ps::put("TASHIM._2.MERCHANT_DISCOUNT", "1000");
  ps::newRecord(TRANS_SALE);
  // The first key group answers the merchant list, where '2' picks the second row; the second
  // group types the amount.
  int r = ps::runScreens([] { return GetAmount(1, 0); }, {{'2'}, typed("1000000")}).result;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g_TranObj.bTashim, 1);
  EXPECT_EQ(g_TranObj.nTashimNo, 2);
  EXPECT_EQ(f4(), "000000750000");
  EXPECT_STREQ(g_TranObj.szTranAmtORG, "000001000000");
  EXPECT_STREQ(g_TranObj.szMerchantAmt, "000000650000");  // 750,000 - 1,000,000 x 10 %

  // Amounts past 32 bits keep every rial.
  ps::newRecord(TRANS_SALE);
  // 25 % of 90,000,000,004 is 22,500,000,001, which leaves 67,500,000,003. The merchant's 10 % is
  // 9,000,000,000.4, cut to whole rials before it is taken off, hence 58,500,000,003.
  r = ps::runScreens([] { return GetAmount(1, 0); }, {{'2'}, typed("90000000004")}).result;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(f4(), "067500000003");
  EXPECT_STREQ(g_TranObj.szMerchantAmt, "058500000003");

  // Leaving the list cancels the amount.
  ps::newRecord(TRANS_SALE);
  EXPECT_EQ(ps::runShown([] { return GetAmount(1, 0); }, {27}).result, 25);
  EXPECT_EQ(g_TranObj.bTashim, 0);
}

TEST_F(Amount, Confirmation) {
  ps::put("TRANSACTION.CONFIRMATIONMSG.SALE", "none");
  ps::newRecord(TRANS_SALE);
  st::sendKeys(typed("5000"));
  EXPECT_EQ(GetAmount(1, 0), 0);  // lower case disables the question too

  ps::put("TRANSACTION.CONFIRMATIONMSG.SALE", "آیا مبلغ درست است؟");
  ps::newRecord(TRANS_SALE);
  // The second group answers the question: 13 agrees and 27 refuses, with the same result 25 as a
  // cancelled amount.
  EXPECT_EQ(ps::runScreens([] { return GetAmount(1, 0); }, {typed("5000"), {13}}).result, 0);
  // "No" is no consent: the purchase does not go on.
  ps::newRecord(TRANS_SALE);
  EXPECT_EQ(ps::runScreens([] { return GetAmount(1, 0); }, {typed("5000"), {27}}).result, 25);
}

// Each row leaves GetAmount at its first screen, then draws GetAmountInput directly with the
// expected texts and compares the two pictures. For a campaign, the unit picks the title; the
// prompt names the percent if there is one, the coupon count when max and min are equal (10 and
// 10), and otherwise speaks of conditions.
TEST_F(Amount, ScreensAreTheAmountDialog) {
  struct Case {
    int type;
    char unit;
    const char *percent, *max, *min;
    const char *title, *prompt;
  } cases[] = {
      {TRANS_SALE, 0, "", "", "", "خرید", "مبلغ به ریال"},
      {TRANS_SALE_WITH_ID, 0, "", "", "", "خرید با شناسه", "مبلغ به ریال"},
      {TRANS_CAMPAIGN_SALE, '5', "0", "10", "10", "کمپین نقدی(تعداد به کوپن)", "تخفیف 10 کوپن"},
      {TRANS_CAMPAIGN_SALE, '0', "0", "10", "5", "کمپین نقدی(مبلغ به ریال)", "تخفیف با شرایط اعمال می گردد"},
      {TRANS_CAMPAIGN_SALE, '7', "12", "0", "0", "کمپین نقدی(مقدار به لیتر)", "12درصد تخفیف اعمال می گردد"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.prompt);
    ps::newRecord(c.type);
    g_TranObj.nCampaignIdx = 0;
    // Cleared so that no row sees campaign data left by the one before.
    memset(&_VelmorCampaign[0], 0, sizeof _VelmorCampaign[0]);
    _VelmorCampaign[0].cUnit = c.unit;
    snprintf(_VelmorCampaign[0].szPercent, sizeof _VelmorCampaign[0].szPercent, "%s", c.percent);
    snprintf(_VelmorCampaign[0].szMax, sizeof _VelmorCampaign[0].szMax, "%s", c.max);
    snprintf(_VelmorCampaign[0].szMin, sizeof _VelmorCampaign[0].szMin, "%s", c.min);
    ps::Shown got = ps::runShown([] { return GetAmount(1, 0); }, {27});
    EXPECT_EQ(got.result, 25);
    ps::Shown want = ps::runShown(
        [&] {
          char buf[16] = "";
          return GetAmountInput(c.title, c.prompt, 1, 12, buf);
        },
        {27});
    // Pictures can only be compared once both screens have stopped changing.
    ASSERT_TRUE(got.settled && want.settled);
    EXPECT_TRUE(ps::sameScreen(got.shot, want.shot));
  }
}

// The list shows the enabled merchants; the chosen row is the merchant it shows.
TEST_F(Amount, MerchantChoiceSkipsDisabledMerchants) {
  // COUNT is 2 although the numbers run to 3, and merchant 3 must still be offered.
  ps::put("MUlTIMERCHANT.ALL", "1");
  ps::put("MUlTIMERCHANT.COUNT", "2");
  ps::put("MUlTIMERCHANT._1.STATUS", "0");
  ps::put("MUlTIMERCHANT._1.NAME", "یک");
  ps::put("MUlTIMERCHANT._1.TID", "11111111");
  ps::put("MUlTIMERCHANT._1.MID", "111111111111111");
  for (int m = 2; m <= 3; m++) {
    ps::put(ConfigPath("MUlTIMERCHANT._%d.STATUS", m), "1");
    ps::put(ConfigPath("MUlTIMERCHANT._%d.NAME", m), m == 2 ? "دو" : "سه");
    ps::put(ConfigPath("MUlTIMERCHANT._%d.TID", m), std::string(8, (char)('0' + m)));
    ps::put(ConfigPath("MUlTIMERCHANT._%d.MID", m), std::string(15, (char)('0' + m)));
  }
  struct Case {
    int key, result, no;
    const char *tid, *name;
  } cases[] = {{'1', 0, 2, "22222222", "دو"}, {'2', 0, 3, "33333333", "سه"}, {27, 22, 0, "", ""}};
  for (const Case &c : cases) {
    ps::newRecord(TRANS_SALE);
    // With merchant 1 disabled, key '1' gives merchant 2 and key '2' merchant 3. Cancel gives 22
    // and leaves the new record without a merchant.
    EXPECT_EQ(ps::runShown([] { return SelectMerchant(); }, {c.key}).result, c.result);
    EXPECT_EQ(g_TranObj.nMultiAcqNo, c.no);
    EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F41), c.tid);
    EXPECT_STREQ(g_TranObj.szMerchantName, c.name);
    if (c.result == 0) {
      EXPECT_EQ(std::string(TranSlot(&g_TranObj, 3722)), std::string(15, (char)('0' + c.no)));
      char header[100];
      // The choice also reaches the configuration: the receipt's first header line becomes the
      // merchant's name.
      GetCfgData("RECEIPT.HEADER.LN1", header, sizeof header);
      EXPECT_STREQ(header, c.name);
    }
  }
  // SetUp does not reset this one, so a later test would otherwise still find it on.
  ps::put("MUlTIMERCHANT.ALL", "0");
}

}  // namespace
