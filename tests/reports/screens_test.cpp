// The report and information screens read back from the headless display:
// each value checked in its box against the same text drawn alone there, the
// counts and sums against tools/journal's totals, the keys as key events.
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "Jalali.h"
#include "Journal.h"
#include "ReportScan.h"
#include "ReportScreens.h"
#include "ScreenLib.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "journal_tool.h"
#include "layer_probe.h"
#include "print_env.h"

namespace {

struct Box {
  int x, y, w, h, align;
};
constexpr int kBlack = 1, kWhite = 2;

int Height(int size) { return UIFontHeight(UIDispGetFont(FONT_FARSI, size)); }

// Pixels of the text band of the box (the rows a line of the font takes in it)
// that differ between the screen and the same background with only that text.
int Differing(const probe::Shot &s, const Box &b, const std::string &text, int size, int colour, bool bg,
              const char *font = FONT_FARSI) {
  {
    UIScreenGuard g;
    UIDispCls();
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    if (bg) UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    UIDispSetFont(UIDispGetFont(font, size));
    bool farsi = false;
    for (unsigned char c : text) farsi |= c >= 0x80;
    UIDispText(b.x, b.y, b.w, b.h, b.align, farsi ? ConvTextForDisp(text.c_str()) : text.c_str(), colour, 0);
    UIDispFlip();
  }
  probe::Shot ref = probe::shot();
  const int lineH = UIFontHeight(UIDispGetFont(font, size));
  const int top = b.y + (b.h - lineH) / 2;
  int n = 0;
  for (int y = std::max(top, 0); y < top + lineH && y < 216; ++y)
    for (int x = b.x; x < b.x + b.w && x < 320; ++x) n += s.app(x, y) != ref.app(x, y);
  return n;
}

// Label and value boxes of a row at y.
Box LabelAt(int y, int h) { return {160, y, 145, h, 2}; }
Box ValueAt(int y, int h) { return {15, y, 145, h, 0}; }

// Runs the screen on this thread; at each key it waits for, takes the screen
// and presses the next key.
std::vector<probe::Shot> Drive(const std::function<void()> &screen, std::vector<int> keys) {
  std::vector<probe::Shot> shots;
  std::thread t([&] {
    for (int k : keys) {
      if (!probe::awaitKeyWait()) {
        ADD_FAILURE() << "no screen waits for key " << k;
        return;
      }
      shots.push_back(probe::shot());
      probe::sendKeyTaken(k);
    }
  });
  screen();
  t.join();
  return shots;
}

std::string Today() {
  char d[9] = {0};
  GetDateTime(d, nullptr);
  return d;
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::approvedPurchase();
    for (const char *k : {"SHIFT.STATUS", "SHIFT.NO", "MUlTIMERCHANT.STATUS", "TERMINAL.LIMITSHOWTRANWITHPASS",
                          "ACQS._1.HOST.YEKTAID"})
      pt::setCfg(k, "");
  }
};

TEST_F(Screens, CashDeskShowsTodaysTotals) {
  const std::string today = Today();
  const std::string lastYear = std::to_string(std::stoi(today.substr(0, 4)) - 1) + today.substr(4);
  const std::string d = " date=" + today;
  WriteJournal("type=1 amount=3000000000 shift=2" + d + "\n" +
               "type=1 amount=150000 resp=51 shift=2" + d + "\n" +
               "type=2 amount=999 shift=2" + d + "\n" +
               "type=1 tashim=1 merchant=400000 amount=1000000 shift=1" + d + "\n" +
               "type=8 amount=1500000000 repeat=2 shift=2" + d + "\n" +
               "type=7 amount=20000 shift=0" + d + "\n" +
               "type=37 amount=50000 shift=2" + d + "\n" +
               "type=1 gas=1 amount=360000 shift=2" + d + "\n" +
               "type=1 fuel=1 amount=70000 shift=2" + d + "\n" +
               "type=29 amount=80000 shift=2" + d + "\n" +
               "type=1 amount=555 shift=2 date=" + lastYear + "\n");
  struct Case {
    const char *name, *shiftMode, *options;
  } cases[] = {{"the day", "0", ""}, {"the current shift", "1", " --shift 2"}};
  const int h = Height(22);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pt::setCfg("SHIFT.STATUS", c.shiftMode);
    pt::setCfg("SHIFT.NO", "2");
    auto shots = Drive(ShowCashDeskToday, {KEY_ENTER});
    ASSERT_EQ(shots.size(), 1u);
    auto want = ToolTotals("--from " + today + " --to " + today + c.options);
    struct Row {
      const char *label, *kind;
      bool sum;
    } rows[] = {{"تعداد خرید:", "purchase", false}, {"مبلغ خرید:", "purchase", true},
                {"تعداد شارژ:", "topup", false},    {"مبلغ شارژ:", "topup", true},
                {"تعداد قبض:", "bill", false},      {"مبلغ قبض:", "bill", true}};
    int y = h + 21;
    for (const Row &r : rows) {
      SCOPED_TRACE(r.label);
      const auto &k = want[r.kind];
      std::string value = r.sum ? Grouped(k[1]) + " ریال" : std::to_string(k[0]);
      EXPECT_EQ(Differing(shots[0], LabelAt(y, h), r.label, 19, kBlack, false), 0);
      EXPECT_EQ(Differing(shots[0], ValueAt(y, h), value, 19, kBlack, false), 0) << value;
      y += h + 5;
    }
    EXPECT_GT(Differing(shots[0], ValueAt(h + 21, h), "0", 19, kBlack, false), 0);  // a wrong figure shows
    const char *title = c.shiftMode[0] == '1' ? " نمایش سرجمع صندوق شیفت جاری" : " نمایش سرجمع صندوق روز جاری";
    EXPECT_EQ(Differing(shots[0], {10, 2, 300, 35, 1}, title, 22, kWhite, false), 0);
  }
}

TEST_F(Screens, KeyZeroSwitchesThePasswordGuard) {
  WriteJournal("type=1 amount=100 date=" + Today() + "\n");
  struct Case {
    const char *before;
    int answer;
    const char *after;
  } cases[] = {{"0", KEY_CANCEL, "0"}, {"0", KEY_ENTER, "1"}, {"1", KEY_ENTER, "0"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    pt::setCfg("TERMINAL.LIMITSHOWTRANWITHPASS", c.before);
    Drive(ShowCashDeskToday, {'0', c.answer});
    char v[4] = {0};
    CfgText("TERMINAL.LIMITSHOWTRANWITHPASS", v, sizeof v);
    EXPECT_STREQ(v, c.after);
  }
}

// The viewer on a journal whose newest records do not qualify, across a
// balance inquiry between two purchases.
TEST_F(Screens, ViewerStepsThroughApprovedTransactions) {
  WriteJournal(
      "type=1 amount=1000 stan=000011 rrn=600000000011 time=090000\n"
      "type=5 amount=0\n"
      "type=7 amount=2000 stan=000012 rrn=600000000012 time=091500\n"
      "type=1 amount=3000 resp=51\n"
      "type=2 amount=4000\n");
  const int h = Height(19);
  struct Step {
    const char *title, *amount;
    int key;
  } steps[] = {{"پرداخت قبض(5-3)", "2,000 ریال", KEY_DOWN},  // the newest qualifying, its journal position
               {"خرید(5-1)", "1,000 ریال", KEY_UP},
               {"پرداخت قبض(5-3)", "2,000 ریال", KEY_UP},  // none newer: the same again
               {"پرداخت قبض(5-3)", "2,000 ریال", KEY_DOWN},
               {"خرید(5-1)", "1,000 ریال", KEY_DOWN}};  // none older: closes
  std::vector<int> keys;
  for (const Step &s : steps) keys.push_back(s.key);
  auto shots = Drive(ShowLastTran, keys);
  ASSERT_EQ(shots.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const int y = h + 25;
    EXPECT_EQ(Differing(shots[i], {10, y, 300, h, 1}, steps[i].title, 19, kBlack, false), 0);
    EXPECT_EQ(Differing(shots[i], ValueAt(y + 4 * (h + 9), h), steps[i].amount, 19, kBlack, false), 0);
  }
  EXPECT_EQ(Differing(shots[1], ValueAt(h + 25 + 3 * (h + 9), h), "11 - 600000000011", 19, kBlack, false), 0);
  // The green key prints the duplicate and closes the viewer.
  int mark = pt::jobCount();
  EXPECT_EQ(Drive(ShowLastTran, {KEY_ENTER}).size(), 1u);
  EXPECT_EQ(pt::jobCount(), mark + 1);
}

TEST_F(Screens, LastSalesFiveToAPage) {
  std::string records;
  for (int i = 1; i <= 7; ++i) records += "type=1 amount=" + std::to_string(i * 1000) + " time=1000" + std::to_string(i) + "0\n";
  records += "type=5 amount=1\ntype=7 amount=5\n";  // newest, neither a purchase
  WriteJournal(records);
  const int h = Height(20);
  const int rangeY = h + 10 + h + 5 + 5 * (h + 5) - 5;
  auto shots = Drive(ShowLastSales, {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_CANCEL});
  ASSERT_EQ(shots.size(), 4u);
  const char *ranges[] = {"1 - 5 / 7", "6 - 7 / 7", "6 - 7 / 7", "1 - 5 / 7"};
  const char *firstRow[] = {"7,000", "2,000", "2,000", "7,000"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Differing(shots[i], {10, rangeY, 300, 35, 1}, ranges[i], 20, kBlack, false), 0);
    // The amount column only: time and date share the row further right.
    EXPECT_EQ(Differing(shots[i], {10, h + 10 + h + 5, 120, 35, 0}, firstRow[i], 20, kBlack, false), 0);
  }
}

TEST_F(Screens, QrListOneAtATime) {
  g_QRTranObj.nCount = 2;
  for (int i = 0; i < 2; ++i) {
    QRTranRow &r = g_QRTranObj.rows[i];
    snprintf(r.szAmount, sizeof r.szAmount, "%012d", (i + 1) * 25000);
    snprintf(r.szStan, sizeof r.szStan, "00010%d", i);
    snprintf(r.szPan, sizeof r.szPan, "%s", "6037991234567890");
    snprintf(r.szDateTime, sizeof r.szDateTime, "%s", "20261226102030");
    snprintf(r.szRrn, sizeof r.szRrn, "61000000000%d", i);
  }
  const int h = Height(19);
  const int amountY = h + 25 + 4 * (h + 9);
  int mark = pt::jobCount();
  auto shots = Drive(ShowQRTrans, {KEY_UP, KEY_DOWN, KEY_DOWN, KEY_ENTER});
  ASSERT_EQ(shots.size(), 4u);
  const int shown[] = {0, 0, 1, 1};  // up on the first and down on the last stay
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    std::string amount = shown[i] == 0 ? "25,000 ریال" : "50,000 ریال";
    EXPECT_EQ(Differing(shots[i], ValueAt(amountY, h), amount, 19, kBlack, false), 0);
    std::string pos = std::to_string(shown[i] + 1) + " از 2";
    EXPECT_EQ(Differing(shots[i], {10, amountY + h, 300, 35, 1}, pos, 19, kBlack, false), 0);
  }
  EXPECT_EQ(Differing(shots[0], ValueAt(h + 25, h), "603799****7890", 19, kBlack, false), 0);
  EXPECT_EQ(pt::jobCount(), mark + 1);  // the green key printed the one shown
  g_QRTranObj.nCount = 0;
  mark = probe::logMark(pt::root());
  EXPECT_EQ(Drive(ShowQRTrans, {}).size(), 0u);  // only the box, no key wait
}

TEST_F(Screens, DeviceInformation) {
  pt::setCfg("TERMINAL.NAME", "فروشگاه نمونه");
  pt::setCfg("ACQS._1.HOST.TID", "12345678");
  pt::setCfg("ACQS._1.HOST.MID", "000000123456789");
  WriteJournal("type=1 amount=1\nrepeat=3 type=7 amount=2\n");
  const int h = Height(22);
  struct Case {
    const char *name, *shift, *yekta, *firstLabel, *terminalLabel, *terminalValue;
  } cases[] = {{"plain", "0", "", "نام فروشگاه:", "ترمینال:", "12345678"},
               {"shift mode, card-reader code", "1", "98765", "شیفت/4", "ترمینال/کارتخوان:", "12345678-98765"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pt::setCfg("SHIFT.STATUS", c.shift);
    pt::setCfg("SHIFT.NO", "4");
    pt::setCfg("ACQS._1.HOST.YEKTAID", c.yekta);
    auto shots = Drive(ShowDeviceInfoFull, {KEY_CANCEL});
    ASSERT_EQ(shots.size(), 1u);
    int y = h + 21;
    EXPECT_EQ(Differing(shots[0], LabelAt(y, h), c.firstLabel, 19, kWhite, true), 0);
    EXPECT_EQ(Differing(shots[0], ValueAt(y, h), "فروشگاه نمونه", 19, kWhite, true), 0);
    y += h + 5;
    const int size = c.yekta[0] ? 16 : 19;
    EXPECT_EQ(Differing(shots[0], LabelAt(y, h), c.terminalLabel, size, kWhite, true), 0);
    EXPECT_EQ(Differing(shots[0], ValueAt(y, h), c.terminalValue, size, kWhite, true), 0);
    y += 2 * (h + 5);
    EXPECT_EQ(Differing(shots[0], ValueAt(y, h), "4", 22, kWhite, true), 0);  // the stored transactions
  }
  // The key 1 shows the serial number as a bar code, any other key returns.
  EXPECT_EQ(Drive(ShowDeviceInfoFull, {'1', KEY_CANCEL}).size(), 2u);
  auto shots = Drive(ShowDeviceInfo, {KEY_CANCEL});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Differing(shots[0], ValueAt(h + 21, h), "005000000042", 19, kWhite, true), 0);
}

TEST_F(Screens, ServerInformationBehindThePassword) {
  pt::setCfg("ACQS._1.HOST.ETH._1.IP", "10.1.2.3");
  pt::setCfg("ACQS._1.HOST.ETH._1.PORT", "8583");
  pt::setCfg("TMS_BORLU.HOST.TCP.IP", "10.9.9.9");
  pt::setCfg("TMS_BORLU.HOST.TCP.PORT", "9000");
  pt::setCfg("ACQS._1.HOST.ETH._1.SSL", "Y");
  pt::setCfg("TERMINAL.FACTORYMODE", "1");  // the user password then
  pt::setCfg("TERMINAL.PASSWORDS.USER", "4321");
  const int h = Height(22);
  struct Case {
    const char *name, *second;
    int tmsRow;
  } cases[] = {{"one host", "", 1}, {"two hosts", "10.1.2.4", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pt::setCfg("ACQS._1.HOST.ETH._2.IP", c.second);
    pt::setCfg("ACQS._1.HOST.ETH._2.PORT", "8584");
    auto shots = Drive(ShowServerInfo, {'4', '3', '2', '1', KEY_ENTER, KEY_CANCEL});
    ASSERT_EQ(shots.size(), 6u);
    const probe::Shot &s = shots.back();
    EXPECT_EQ(Differing(s, ValueAt(h + 13, h), "10.1.2.3:8583", 19, kWhite, true), 0);
    EXPECT_EQ(Differing(s, ValueAt(h + 13 + c.tmsRow * h, h), "10.9.9.9:9000", 19, kWhite, true), 0);
    EXPECT_EQ(Differing(s, ValueAt(h + 13 + (c.tmsRow + 1) * h, h), "فعال", 19, kWhite, true), 0);
  }
  // A cancelled password shows nothing of the screen.
  EXPECT_EQ(Drive(ShowServerInfo, {KEY_CANCEL}).size(), 1u);
}

}  // namespace
