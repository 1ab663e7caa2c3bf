// The approved-transaction summary: what it shows of the card, the terminal
// row, the receipt hint by the print limit, and the melody it starts.
#include <string.h>
#include <unistd.h>

#include <functional>

#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "steps_env.h"

namespace {

void approved(const char *pan, const char *amount12) {
  ps::newRecord(TRANS_SALE, pan, amount12);
  g_TranObj.CardEntryMethod = 1;
  snprintf(g_TranObj.szIssuerName, sizeof g_TranObj.szIssuerName, "%s", "ملی");
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F11), 7, "%s", "000123");
  snprintf(TranSlot(&g_TranObj, 3467), 7, "%s", "103045");
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F37), 13, "%s", "612345678901");
  snprintf(g_TranObj.szTranDate, sizeof g_TranObj.szTranDate, "%s", "20261226");
}

st::Shot show() {
  ShowTranSuccess();
  st::Shot s = st::shot();
  if (const char *dir = getenv("SUCCESS_PNG")) probe::writePng(dir, s.width, s.height, s.px.data());
  return s;
}

class Success : public ::testing::Test {
 protected:
  void SetUp() override {
    ps::put("TERMINAL.NAME", "فروشگاه نمونه");
    ps::put("ACQS._1.HOST.TID", "12345678");
    ps::put("ACQS._1.HOST.YEKTAID", "");
    ps::put("TERMINAL.LIMITPRINT", "0");
  }
};

TEST_F(Success, ShowsFirstSixAndLastFourOnly) {
  approved("6037991234567890", "000000150000");
  st::Shot a = show();
  approved("6037995555557890", "000000150000");
  EXPECT_TRUE(ps::sameScreen(a, show()));  // the hidden digits do not show
  approved("6037991234560000", "000000150000");
  EXPECT_FALSE(ps::sameScreen(a, show()));
  approved("6037991234567890", "000000150001");
  EXPECT_FALSE(ps::sameScreen(a, show()));

  // A contactless instrument shows its stored tail, never the card number.
  approved("6037991234567890", "000000150000");
  g_TranObj.CardEntryMethod = 2;
  snprintf(g_TranObj.szPanTail, sizeof g_TranObj.szPanTail, "%s", "7890");
  st::Shot c = show();
  EXPECT_FALSE(ps::sameScreen(a, c));
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F2), 20, "%s", "5022291111111111");
  EXPECT_TRUE(ps::sameScreen(c, show()));
}

// Each value lands in its row's box: a change of one input changes pixels
// only inside the label (160, y, 145, H) or value (15, y, 145, H) box of its row.
TEST_F(Success, RowsInTheirBoxes) {
  const int h22 = UIFontHeight(UIDispGetFont(FONT_FARSI, 22));
  const int h20 = UIFontHeight(UIDispGetFont(FONT_FARSI, 20));
  const int row[5] = {h22, h22 + (h20 + 2), h22 + 2 * (h20 + 2), h22 + 3 * (h20 + 2), h22 + 4 * (h20 + 2) + 3};
  struct Case {
    const char *name;
    std::function<void()> change;
    int row;
    bool label;
  } cases[] = {
      {"shop", [] { ps::put("TERMINAL.NAME", "نانوایی"); }, 0, false},
      {"issuer", [] { snprintf(g_TranObj.szIssuerName, 65, "%s", "صادرات"); }, 1, true},
      {"terminal", [] { ps::put("ACQS._1.HOST.TID", "87654321"); }, 2, false},
      {"card-reader code", [] { ps::put("ACQS._1.HOST.YEKTAID", "98765"); }, 2, true},
      {"trace", [] { snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F11), 7, "%s", "000999"); }, 3, false},
      {"date", [] { snprintf(g_TranObj.szTranDate, 9, "%s", "20270101"); }, 4, true},
      {"time", [] { snprintf(TranSlot(&g_TranObj, 3467), 7, "%s", "235959"); }, 4, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    approved("6037991234567890", "000000150000");
    st::Shot before = show();
    c.change();
    st::Shot after = show();
    int x0 = c.label ? 160 : 15, y0 = row[c.row];
    int changed = 0, outside = 0;
    for (int y = 0; y < 216; y++)
      for (int x = 0; x < 320; x++) {
        if (before.app(x, y) == after.app(x, y)) continue;
        changed++;
        // The terminal row with a card-reader code changes both of its boxes.
        // Glyph edges may reach a pixel or two past the text box.
        bool inRow = y >= y0 - 2 && y < y0 + h20 + 2;
        bool inBox = inRow && (c.row == 2 && c.label ? true : x >= x0 - 2 && x < x0 + 147);
        if (!inBox && outside++ < 3) ADD_FAILURE() << "changed at " << x << "," << y << " row " << y0;
      }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
  }
}

// The title and the rows above the amount do not depend on the print limit.
TEST_F(Success, PrintLimitChangesOnlyTheHint) {
  const int h22 = UIFontHeight(UIDispGetFont(FONT_FARSI, 22));
  const int h20 = UIFontHeight(UIDispGetFont(FONT_FARSI, 20));
  const int amountRow = h22 + 3 * (h20 + 2) + (h20 + 5) + (h20 + 2);
  approved("6037991234567890", "000000150000");
  st::Shot above = show();
  ps::put("TERMINAL.LIMITPRINT", "200000");
  st::Shot under = show();
  for (int y = 0; y < amountRow + h20 && y < 216; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(above.app(x, y), under.app(x, y)) << x << "," << y;
  // The hints are drawn in yellow below the amount, and only there.
  const unsigned yellow = st::argbOf(UIPalette[7]);
  auto yellowRows = [&](const st::Shot &s, int from, int to) {
    int n = 0;
    for (int y = from; y < to && y < 216; y++)
      for (int x = 0; x < 320; x++) n += s.app(x, y) == yellow;
    return n;
  };
  EXPECT_EQ(yellowRows(above, 0, amountRow), 0);
  EXPECT_GT(yellowRows(above, amountRow, 216), 20);
  EXPECT_EQ(yellowRows(under, 0, amountRow), 0);
  EXPECT_GT(yellowRows(under, amountRow, 216), 20);
  EXPECT_FALSE(ps::sameScreen(above, under));
}

TEST_F(Success, MelodyPlaysAfterReturn) {
  approved("6037991234567890", "000000150000");
  // Melodies of the screens before have played out once no beep came for a while.
  for (size_t n = st::logMark(), seen = 0; seen < 8; usleep(100 * 1000)) {
    size_t m = st::logMark();
    seen = m == n ? seen + 1 : 0;
    n = m;
  }
  size_t mark = st::logMark();
  unsigned t0 = st::now();
  ShowTranSuccess();
  // Back before the tune is over: by the clock, or, on a machine too loaded to
  // draw in that time, by the beeps not all played yet.
  unsigned took = st::now() - t0;
  size_t played = st::beepsSince(mark).size();
  EXPECT_TRUE(took < 4 * 140u || played < 4) << took << " ms, " << played << " beeps";
  std::vector<std::string> want = {"4000 140", "3000 140", "4000 140", "3000 140"};
  std::vector<std::string> got;
  for (unsigned start = st::now(); st::now() - start < 10000; usleep(50 * 1000)) {
    got = st::beepsSince(mark);
    if (got.size() >= 4) break;
  }
  ASSERT_GE(got.size(), 4u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(got[i].substr(0, want[i].size()), want[i]) << got[i];
}

}  // namespace
