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
#include "MsgBox.h"
#include "ReportScan.h"
#include "ReportScreens.h"
#include "ScreenLib.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "job_lines.h"
#include "journal_tool.h"
#include "key_entry.h"
#include "layer_probe.h"
#include "print_env.h"

namespace {

// The last field goes to UIDispText unchanged as the alignment: value boxes here use 0, titles 1
// and labels 2. A narrower box can replace a wider one only if the text lands on the same pixels,
// as with {200, y, 105} and {160, y, 145}, which both end at x = 305.
struct Box {
  int x, y, w, h, align;
};
// Colour arguments for UIDispText. White is expected for titles on the header and for the
// information screens over the background picture, black for the report rows.
constexpr int kBlack = 1, kWhite = 2;

// Line height of the Farsi font at a size. The expected row positions below are built from it, so
// they follow the font instead of being fixed pixel numbers.
int Height(int size) { return UIFontHeight(UIDispGetFont(FONT_FARSI, size)); }

// Pixels of the text band of the box (the rows a line of the font takes in it)
// that differ between the screen and the same background with only that text.
int Differing(const probe::Shot &s, const Box &b, const std::string &text, int size, int colour, bool bg,
              const char *font = FONT_FARSI) {
  {
    // The guard covers the whole redraw, and its block closes before probe::shot() takes the
    // reference. The caller's screen survives only as the Shot passed in, because the display
    // itself is overwritten here.
    UIScreenGuard g;
    UIDispCls();
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    // Whole pixels are compared, so the background must match the one the screen draws. This
    // picture starts at row 34 and so covers the last row of the 35-row header; drawing the two in
    // the other order would change that row.
    if (bg) UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    UIDispSetFont(UIDispGetFont(font, size));
    bool farsi = false;
    // One byte of 0x80 or more means UTF-8 text outside ASCII, and the whole string then goes
    // through ConvTextForDisp; plain digits and dots are drawn as they are. The loop variable is
    // unsigned because a signed char would be negative there and fail the test.
    for (unsigned char c : text) farsi |= c >= 0x80;
    UIDispText(b.x, b.y, b.w, b.h, b.align, farsi ? ConvTextForDisp(text.c_str()) : text.c_str(), colour, 0);
    UIDispFlip();
  }
  probe::Shot ref = probe::shot();
  const int lineH = UIFontHeight(UIDispGetFont(font, size));
  const int top = b.y + (b.h - lineH) / 2;
  int n = 0;
  // Rows outside the text band are skipped, so a box that overlaps a neighbouring row does not
  // count that row's text. The bounds 216 and 320 keep the reads inside the window.
  for (int y = std::max(top, 0); y < top + lineH && y < 216; ++y)
    for (int x = b.x; x < b.x + b.w && x < 320; ++x) n += s.app(x, y) != ref.app(x, y);
  return n;
}

// Label and value boxes of a row at y.
Box LabelAt(int y, int h) { return {160, y, 145, h, 2}; }
// Values cover columns 15 to 159 and labels start at 160, so the two halves of a row are compared
// without seeing each other's text.
Box ValueAt(int y, int h) { return {15, y, 145, h, 0}; }

// Runs the screen on this thread; at each key it waits for, takes the screen
// and presses the next key.
std::vector<probe::Shot> Drive(const std::function<void()> &screen, std::vector<int> keys) {
  // Only the key thread appends to this vector, and it is read after join(), so it needs no lock.
  std::vector<probe::Shot> shots;
  std::thread t([&] {
    for (int k : keys) {
      // The thread stops at the first key nobody waits for, which leaves fewer shots than keys.
      // That is why the tests assert the size before they index the result.
      if (!probe::awaitKeyWait()) {
        ADD_FAILURE() << "no screen waits for key " << k;
        return;
      }
      // The shot is taken before the key is sent: shots[i] is the screen on which keys[i] was
      // pressed. The effect of that key shows in shots[i + 1], and the effect of the last key is
      // in no shot.
      shots.push_back(probe::shot());
      probe::sendKeyTaken(k);
    }
  });
  // The screen function must return by itself once the keys are used up. With an empty list the
  // thread ends at once, which is how the tests prove that a screen asks for no key.
  screen();
  t.join();
  return shots;
}

std::string Today() {
  // Eight date digits, year first, and a terminator; callers cut the year off with substr(0, 4).
  char d[9] = {0};
  GetDateTime(d, nullptr);
  return d;
}

// Gives each test an approved purchase as its starting state and blank settings for shift,
// merchants, password guard and card-reader code, so that values set by one test do not steer the
// next.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::approvedPurchase();
    // Blanked after approvedPurchase(), so these five settings are empty whatever that call
    // stored. The lower-case l in MUlTIMERCHANT is part of the key and has to match the spelling
    // used further down.
    for (const char *k :
         {"SHIFT.STATUS", "SHIFT.NO", "MUlTIMERCHANT.STATUS", "TERMINAL.LIMITSHOWTRANWITHPASS", "ACQS._1.HOST.YEKTAID"})
      pt::setCfg(k, "");
  }
};

// The cash-desk summary in the shot: its title and six rows against
// tools/journal's totals under the options.
void ExpectCashDesk(const probe::Shot &s, const std::string &options, bool shiftMode) {
  // The row pitch comes from the size 22 font although labels and values are drawn at size 19; the
  // comparison centres the smaller line in the taller box.
  const int h = Height(22);
  auto want = ToolTotals(options);
  struct Row {
    const char *label, *kind;
    bool sum;
  } rows[] = {{"تعداد خرید:", "purchase", false}, {"مبلغ خرید:", "purchase", true}, {"تعداد شارژ:", "topup", false},
              {"مبلغ شارژ:", "topup", true},      {"تعداد قبض:", "bill", false},    {"مبلغ قبض:", "bill", true}};
  // Rows start at h + 21 and step by h + 5, so the third row, the top-up count, lies at 3h + 31.
  int y = h + 21;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    const auto &k = want[r.kind];
    // Index 0 holds the count and index 1 the sum. A kind without both figures stops the check
    // here instead of being read out of range.
    ASSERT_GE(k.size(), 2u) << options;
    // Sums are shown with thousands separators and the currency word, counts as bare digits.
    std::string value = r.sum ? Grouped(k[1]) + " ریال" : std::to_string(k[0]);
    EXPECT_EQ(Differing(s, LabelAt(y, h), r.label, 19, kBlack, false), 0);
    EXPECT_EQ(Differing(s, ValueAt(y, h), value, 19, kBlack, false), 0) << value;
    y += h + 5;
  }
  const char *title = shiftMode ? " نمایش سرجمع صندوق شیفت جاری" : " نمایش سرجمع صندوق روز جاری";
  EXPECT_EQ(Differing(s, {10, 2, 300, 35, 1}, title, 22, kWhite, false), 0);
}

// Shift mode on or off (the current shift 2), one merchant or two.
void SetShiftAndMerchants(bool shiftMode, bool merchants) {
  pt::setCfg("SHIFT.STATUS", shiftMode ? "1" : "0");
  // The shift number is stored even when shift mode is off, so the cases without shift mode also
  // show that a leftover number does not filter the totals.
  pt::setCfg("SHIFT.NO", "2");
  // Two merchants stay configured until a call with merchants false or the next SetUp, so a loop
  // over cases has to come through here for each case.
  if (merchants) SetTwoMerchants();
  else pt::setCfg("MUlTIMERCHANT.STATUS", "0");
}

// The screen now is the error box with that title and line, as drawn alone.
bool ShowsBox(const char *title, const char *line) {
  // The shot has to come first, because DispMsgBox draws over the screen being judged. Afterwards
  // the display holds the reference box, whatever the result.
  probe::Shot now = probe::shot();
  DispMsgBox(MSGBOX_ERROR, title, line, nullptr, 0);
  return probe::sameScreen(now, probe::shot());
}

// Checks the summary of the current day with and without shift mode, then the empty journal. The
// records go in with today's date computed at run time, and the expected figures come from the
// tool, so no totals are written down here.
TEST_F(Screens, CashDeskShowsTodaysTotals) {
  const std::string today = Today();
  // Same month and day, one year back: 20261215 becomes 20251215. The record carrying this date
  // must stay out of the totals, which a comparison of month and day alone would not achieve.
  const std::string lastYear = std::to_string(std::stoi(today.substr(0, 4)) - 1) + today.substr(4);
  const std::string d = " date=" + today;
  // The amounts are chosen to pass 2,147,483,647, the largest signed 32-bit value: one purchase of
  // 3,000,000,000, and a top-up of 1,500,000,000 which repeat=2 stores twice, so that each record
  // fits but their sum does not.
  WriteJournal("type=1 amount=3000000000 shift=2" + d + "\n" + "type=1 amount=150000 resp=51 shift=2" + d + "\n" +
               "type=2 amount=999 shift=2" + d + "\n" + "type=1 tashim=1 merchant=400000 amount=1000000 shift=1" + d +
               "\n" + "type=8 amount=1500000000 repeat=2 shift=2" + d + "\n" + "type=7 amount=20000 shift=0" + d +
               "\n" + "type=37 amount=50000 shift=2" + d + "\n" + "type=1 gas=1 amount=360000 shift=2" + d + "\n" +
               "type=1 fuel=1 amount=70000 shift=2" + d + "\n" + "type=29 amount=80000 shift=2" + d + "\n" +
               "type=1 amount=555 shift=2 date=" + lastYear + "\n");
  // The options are appended to today's date range for the tool and must select the same records
  // as the shift setting beside them.
  struct Case {
    const char *name, *shiftMode, *options;
  } cases[] = {{"the day", "0", ""}, {"the current shift", "1", " --shift 2"}};
  const int h = Height(22);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pt::setCfg("SHIFT.STATUS", c.shiftMode);
    pt::setCfg("SHIFT.NO", "2");
    // The summary waits for one key, and the green key closes it; the single shot is the finished
    // summary.
    auto shots = Drive(ShowCashDeskToday, {KEY_ENTER});
    ASSERT_EQ(shots.size(), 1u);
    ExpectCashDesk(shots[0], "--from " + today + " --to " + today + c.options, c.shiftMode[0] == '1');
    EXPECT_GT(Differing(shots[0], ValueAt(h + 21, h), "0", 19, kBlack, false), 0);  // a wrong figure shows
  }
  // With nothing to sum, the screen leaves the error box standing and returns without a key wait,
  // so the box can still be compared after Drive.
  WriteJournal("");
  EXPECT_EQ(Drive(ShowCashDeskToday, {}).size(), 0u);
  EXPECT_TRUE(ShowsBox("گزارش سرجمع صندوق", "شماره رکورد پیدا نشد"));
}

// 1405/09/24 is 2026-12-15.
const std::vector<int> kDayTyped = Entry("14050924", 8);
// Must name the same day as kDayTyped: the terminal is given the Jalali date and the tool the
// Gregorian one. Changing one without the other makes the totals disagree.
const char kDayOptions[] = "--from 20261215 --to 20261215";

// The variants over an entered day: the shift asked in shift mode (the current
// one, another, or left out), the hours from <= hour < to, cancels that leave.
TEST_F(Screens, CashDeskOfAnEnteredDayShiftAndHours) {
  // Several records sit on a boundary. The bill at 12:00:00 falls outside the hours 8 to 12, the
  // top-ups at 11:30 fall inside, the bill at 23:59:59 belongs to the full day, and the amounts
  // 555 and 777 lie a year before and a day after.
  WriteJournal(
      "type=1 amount=3000000000 shift=2 date=20261215 time=083000\n"
      "type=1 amount=150000 resp=51 shift=2 date=20261215 time=083500\n"
      "type=1 tashim=1 merchant=400000 amount=1000000 shift=1 date=20261215 time=101500 tid=22222222\n"
      "type=2 amount=999 shift=2 date=20261215 time=103000\n"
      "type=8 amount=1500000000 repeat=2 shift=2 date=20261215 time=113000\n"
      "type=37 amount=50000 shift=2 date=20261215 time=090000\n"
      "type=1 gas=1 amount=360000 shift=2 date=20261215 time=091000\n"
      "type=7 amount=20000 shift=0 date=20261215 time=120000\n"
      "type=7 amount=30000 shift=1 date=20261215 time=235959 tid=22222222\n"
      "type=1 amount=555 shift=2 date=20251215 time=083000\n"
      "type=1 amount=777 shift=2 date=20261216 time=083000\n");
  struct Case {
    const char *name;
    void (*screen)();
    bool shiftMode, merchants;
    // Keys for the questions only, in the order they are asked: shift or merchant first, then the
    // date, then the two hours. At the shift question the green key takes the current shift 2,
    // while cancel drops the shift filter instead of leaving the screen.
    std::vector<int> keys;
    // Added to kDayOptions. The tool's window counts to the last minute included, so hours 8 to 12
    // become 0800-1159.
    const char *options;
  } cases[] = {
      {"by shift, no shift mode", ShowCashDeskByShift, false, false, kDayTyped, ""},
      {"by shift, the current shift", ShowCashDeskByShift, true, false, Join({{KEY_ENTER}, kDayTyped}), " --shift 2"},
      {"by shift, another shift", ShowCashDeskByShift, true, false, Join({Entry("1", 1), kDayTyped}), " --shift 1"},
      {"by shift, shift left out", ShowCashDeskByShift, true, false, Join({{KEY_CANCEL}, kDayTyped}), ""},
      {"by shift, the second merchant", ShowCashDeskByShift, false, true, Join({{'2', '2'}, kDayTyped}),
       " --tid 22222222"},
      {"by time, 8 to 12", ShowCashDeskByTime, false, false, Join({kDayTyped, Entry("08", 2), Entry("12", 2)}),
       " --window 0800-1159"},
      {"by time, all hours of shift 1", ShowCashDeskByTime, true, false,
       Join({Entry("1", 1), kDayTyped, {KEY_ENTER, KEY_ENTER}}), " --shift 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetShiftAndMerchants(c.shiftMode, c.merchants);
    // The added green key closes the summary, which makes shots.back() the summary and the earlier
    // shots the questions.
    auto keys = Join({c.keys, {KEY_ENTER}});
    auto shots = Drive(c.screen, keys);
    ASSERT_EQ(shots.size(), keys.size());
    ExpectCashDesk(shots.back(), kDayOptions + std::string(c.options), c.shiftMode);
  }
  // Without merchants and shift mode the first question is the date, which the key lists below
  // rely on.
  pt::setCfg("MUlTIMERCHANT.STATUS", "0");
  pt::setCfg("SHIFT.STATUS", "0");
  struct Left {
    const char *name;
    void (*screen)();
    // Cancel at each question in turn; a green key at the from hour leaves that bound open and
    // moves on to the to hour.
    std::vector<int> keys;
  } left[] = {{"date cancelled", ShowCashDeskByShift, {KEY_CANCEL}},
              {"from hour cancelled", ShowCashDeskByTime, Join({kDayTyped, {KEY_CANCEL}})},
              {"to hour cancelled", ShowCashDeskByTime, Join({kDayTyped, {KEY_ENTER, KEY_CANCEL}})}};
  for (const Left &c : left) {
    SCOPED_TRACE(c.name);
    // Returns without the summary, which would wait for a key.
    EXPECT_EQ(Drive(c.screen, c.keys).size(), c.keys.size());
  }
}

// Pressing 0 asks for confirmation: the green key flips the stored setting and cancel leaves it
// alone. The four cases pair both starting values with both answers.
TEST_F(Screens, KeyZeroSwitchesThePasswordGuard) {
  // One record dated today is enough to give both screens something to show; an empty journal
  // would leave no screen to press 0 on.
  WriteJournal("type=1 amount=100 date=" + Today() + "\n");
  struct Case {
    const char *before;
    int answer;
    const char *after;
  } cases[] = {{"0", KEY_CANCEL, "0"}, {"0", KEY_ENTER, "1"}, {"1", KEY_ENTER, "0"}, {"1", KEY_CANCEL, "1"}};
  // The cash-desk summary and the transaction viewer: "0" then closes either.
  for (void (*screen)() : {ShowCashDeskToday, ShowLastTran})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
      pt::setCfg("TERMINAL.LIMITSHOWTRANWITHPASS", c.before);
      // Two shots mean that the 0 and the answer were both awaited and that the screen then
      // returned without asking for a third key.
      EXPECT_EQ(Drive(screen, {'0', c.answer}).size(), 2u);
      char v[4] = {0};
      CfgText("TERMINAL.LIMITSHOWTRANWITHPASS", v, sizeof v);
      EXPECT_STREQ(v, c.after);
    }
}

// The viewer on a journal whose newest records do not qualify, across a
// balance inquiry between two purchases.
TEST_F(Screens, ViewerStepsThroughApprovedTransactions) {
  // Five records, of which the first and the third qualify. The newest two, one with resp=51 and
  // one of type 2, must be passed over when the viewer opens.
  WriteJournal(
      "type=1 amount=1000 stan=000011 rrn=600000000011 time=090000\n"
      "type=5 amount=0\n"
      "type=7 amount=2000 stan=000012 rrn=600000000012 time=091500\n"
      "type=1 amount=3000 resp=51\n"
      "type=2 amount=4000\n");
  const int h = Height(19);
  // The title and amount are what is on the screen when the key is pressed. The title ends with
  // the number of stored records and the position of the shown one, so (5-3) is the third of five,
  // counted from the oldest.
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
    // The title line is at h + 25 and the rows below it step by h + 9; the amount is the fourth
    // row under the title.
    const int y = h + 25;
    EXPECT_EQ(Differing(shots[i], {10, y, 300, h, 1}, steps[i].title, 19, kBlack, false), 0);
    EXPECT_EQ(Differing(shots[i], ValueAt(y + 4 * (h + 9), h), steps[i].amount, 19, kBlack, false), 0);
  }
  // The third row joins trace and reference number; the trace 000011 is shown without its leading
  // zeros.
  EXPECT_EQ(Differing(shots[1], ValueAt(h + 25 + 3 * (h + 9), h), "11 - 600000000011", 19, kBlack, false), 0);
  // The green key prints the duplicate and closes the viewer.
  int mark = pt::jobCount();
  EXPECT_EQ(Drive(ShowLastTran, {KEY_ENTER}).size(), 1u);
  EXPECT_EQ(pt::jobCount(), mark + 1);
}

// The browsers by date, hours, dates, trace and reference number: each record
// that passes on the detail screen, oldest first, one key each; the shown
// amounts against tools/journal's count and sum of the same selection.
TEST_F(Screens, BrowsersShowEachSelectedRecord) {
  // Trace 000012 is carried by an approved bill, a declined purchase and a later approved record,
  // so a search for it has to choose. The record with merchant=400 and amount=6000 is expected as
  // 400, both on the screen and in the tool's sum.
  WriteJournal(
      "type=1 amount=1000 date=20261215 time=083000 shift=1 stan=000011 rrn=600000000011 pan=6037991234567890\n"
      "type=7 amount=2000 date=20261215 time=101500 shift=2 stan=000012 rrn=600000000012\n"
      "type=1 amount=3000 resp=51 date=20261215 time=103000 shift=2 stan=000012 rrn=600000000016\n"
      "type=5 amount=0 date=20261215 time=110000 shift=2\n"
      "type=8 amount=4000 date=20261215 time=120000 shift=2 tid=22222222\n"
      "type=2 amount=8000 date=20261215 time=090000 shift=2\n"
      "type=37 amount=5000 date=20261216 time=090000 shift=2 stan=000012 rrn=600000000016\n"
      "type=1 tashim=1 merchant=400 amount=6000 date=20261217 time=093000 shift=2 rrn=600000000017\n"
      "type=1 amount=7000 date=20251215 time=083000 shift=1\n");
  struct Shown {
    const char *name, *amount;
  };
  struct Case {
    const char *name;
    // A std::function, because some screens take an argument and are wrapped in lambdas while
    // others are passed as plain functions.
    std::function<void()> screen;
    bool shiftMode, merchants;
    std::vector<int> keys;
    // Listed in journal order, not by date: the 7,000 from 2025 was stored last and is expected
    // last.
    std::vector<Shown> shown;
    const char *options;  // tools/journal's selection; none for trace and reference
  } cases[] = {
      {"by date, all kinds",
       [] { ShowTranByDate(0); },
       false,
       false,
       {},
       {{"خرید", "1,000"},
        {"پرداخت قبض", "2,000"},
        {"خرید شارژ", "4,000"},
        {"خرید نان", "5,000"},
        {"خرید", "400"},
        {"خرید", "7,000"}},
       "--types 1,7,8,32,37"},
      {"by date, purchases",
       [] { ShowTranByDate(1); },
       false,
       false,
       {},
       {{"خرید", "1,000"}, {"خرید نان", "5,000"}, {"خرید", "400"}, {"خرید", "7,000"}},
       "--types 1,32,37"},
      {"day and hours 8 to 12",
       [] { ShowTranByDateTime(0); },
       false,
       false,
       Join({kDayTyped, Entry("08", 2), Entry("12", 2)}),
       {{"خرید", "1,000"}, {"پرداخت قبض", "2,000"}},
       "--from 20261215 --to 20261215 --window 0800-1159 --types 1,7,8,32,37"},
      {"day, shift 1, purchases",
       [] { ShowTranByDateTime(1); },
       true,
       false,
       Join({Entry("1", 1), kDayTyped, {KEY_ENTER, KEY_ENTER}}),
       {{"خرید", "1,000"}},
       "--from 20261215 --to 20261215 --shift 1 --types 1,32,37"},
      {"day, shift 2, purchases: none",
       [] { ShowTranByDateTime(1); },
       true,
       false,
       Join({{KEY_ENTER}, kDayTyped, {KEY_ENTER, KEY_ENTER}}),
       {},
       "--from 20261215 --to 20261215 --shift 2 --types 1,32,37"},
      {"dates, the second merchant",
       ShowTranDateToDate,
       false,
       true,
       Join({{'2', '2'}, kDayTyped, Entry("14050926", 8)}),
       {{"خرید شارژ", "4,000"}},
       "--from 20261215 --to 20261217 --tid 22222222 --types 1,7,8,32,37"},
      {"dates",
       ShowTranDateToDate,
       false,
       false,
       Join({kDayTyped, Entry("14050926", 8)}),
       {{"خرید", "1,000"}, {"پرداخت قبض", "2,000"}, {"خرید شارژ", "4,000"}, {"خرید نان", "5,000"}, {"خرید", "400"}},
       "--from 20261215 --to 20261217 --types 1,7,8,32,37"},
      {"trace: the earliest approved",
       ShowTranByTrace,
       false,
       false,
       Entry("12", 0),
       {{"پرداخت قبض", "2,000"}},
       nullptr},
      {"trace: none", ShowTranByTrace, false, false, Entry("99", 0), {}, nullptr},
  };
  const int h = Height(19);
  const int mark = pt::jobCount();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetShiftAndMerchants(c.shiftMode, c.merchants);
    auto keys = c.keys;
    // One key for each expected record. A missing record makes Drive report a key nobody waits
    // for.
    keys.insert(keys.end(), c.shown.size(), KEY_CANCEL);  // any key goes on to the next
    auto shots = Drive(c.screen, keys);
    ASSERT_EQ(shots.size(), keys.size());
    long long sum = 0;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      SCOPED_TRACE(i);
      // The first c.keys.size() shots belong to the questions, so the records start after them; a
      // case without questions starts at shots[0].
      const probe::Shot &s = shots[c.keys.size() + i];
      EXPECT_EQ(Differing(s, {10, h + 25, 300, h, 1}, c.shown[i].name, 19, kBlack, false), 0);  // no counter
      EXPECT_EQ(
          Differing(s, ValueAt(h + 25 + 4 * (h + 9), h), c.shown[i].amount + std::string(" ریال"), 19, kBlack, false),
          0);
      // The separators are removed before the conversion, since std::stoll would stop at the comma
      // and read "4,000" as 4.
      std::string digits;
      for (const char *p = c.shown[i].amount; *p; ++p)
        if (*p != ',') digits += *p;
      sum += std::stoll(digits);
    }
    if (c.options) {
      long long count = 0, total = 0;
      // The entry named "records" is not a kind of transaction, so it is left out of the count and
      // the sum.
      for (auto &k : ToolTotals(c.options))
        if (k.first != "records") count += k.second[0], total += k.second[1];
      EXPECT_EQ(count, (long long)c.shown.size());
      EXPECT_EQ(total, sum);
    }
    if (c.shown.empty()) {
      // The title is picked by the first letter of the case name: names starting with t are the
      // trace searches. Renaming a case can therefore change the box that is expected.
      const char *title = c.name[0] == 't' ? "نمایش تراکنش با پیگیری" : "نمایش تراکنش با تاریخ";
      EXPECT_TRUE(ShowsBox(title, "شماره رکورد پیدا نشد"));
    }
  }
  EXPECT_EQ(pt::jobCount(), mark);  // nothing printed on the way
  // The first row of the detail screen and the trace row.
  auto shots = Drive(ShowTranByTrace, Join({Entry("11", 0), {KEY_CANCEL}}));
  ASSERT_FALSE(shots.empty());
  // The first six and last four digits of the card stay, with four stars between them however many
  // digits are hidden.
  EXPECT_EQ(Differing(shots.back(), ValueAt(h + 25 + h + 9, h), "603799****7890", 19, kBlack, false), 0);
  EXPECT_EQ(Differing(shots.back(), ValueAt(h + 25 + 3 * (h + 9), h), "11 - 600000000011", 19, kBlack, false), 0);
  // On an empty journal the date browser shows nothing, not even the box.
  WriteJournal("");
  // Taken before the browser runs, so any drawing at all, even an error box, would show as a
  // difference.
  const probe::Shot before = probe::shot();
  EXPECT_EQ(Drive([] { ShowTranByDate(0); }, {}).size(), 0u);
  EXPECT_TRUE(probe::sameScreen(before, probe::shot()));
}

// The reference-number browser: the earliest approved record of that number on
// its own detail screen; none gives the box.
TEST_F(Screens, BrowserByReferenceNumber) {
  // Three records share the reference number. The first has resp=51 and is skipped, the second is
  // the one expected, and the third shows that the search stops at the first match.
  WriteJournal(
      "type=1 amount=3000 resp=51 date=20261215 time=103000 rrn=600000000016\n"
      "type=37 amount=5000 date=20261216 time=090510 rrn=600000000016 pan=6037991234567890\n"
      "type=7 amount=2000 date=20261217 time=101500 rrn=600000000016\n");
  const int h = Height(22);
  auto shots = Drive(ShowTranByRRN, Join({Entry("600000000016", 0), {KEY_CANCEL}}));
  // Twelve digits and the confirming key make 13 waits; the detail screen adds the fourteenth.
  ASSERT_EQ(shots.size(), 14u);
  const probe::Shot &s = shots.back();
  EXPECT_EQ(Differing(s, {10, 2, 300, 35, 1}, "اطلاعات تراکنش", 22, kWhite, false), 0);
  int y = h + 25;
  // This screen names the type=37 record with the plain purchase title, whereas the browsers by
  // date give it a name of its own.
  EXPECT_EQ(Differing(s, {10, y, 300, h, 1}, "خرید", 22, kBlack, false), 0);
  // The time of day stands in the label column with the date beside it. A null value marks that
  // date, which is computed at run time because its year is the current one.
  struct Row {
    const char *label, *value;
  } rows[] = {{"شماره کارت", "603799******7890"},
              {"09:05:10", nullptr},  // this year's date of field 13
              {"شماره مرجع", "600000000016"},
              {"مبلغ", "5,000"}};
  const std::string date = pt::jalaliThisYear("1216");
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // Moved before the comparison, so the first row lies one step below the title.
    y += h + 9;
    // The label's right part: the masked number in courbd runs on beyond its box.
    EXPECT_EQ(Differing(s, {200, y, 105, h, 2}, r.label, 22, kBlack, false), 0);
    const std::string value = r.value ? r.value : date;
    EXPECT_EQ(Differing(s, ValueAt(y, h), value, 18, kBlack, false, FONT_LATIN), 0) << value;
  }
  // The waits end with the entry: no detail screen opens for a number that is not found.
  EXPECT_EQ(Drive(ShowTranByRRN, Entry("600000000099", 0)).size(), 13u);
  EXPECT_TRUE(ShowsBox("نمایش تراکنش با مرجع", "شماره رکورد پیدا نشد"));
}

// Seven purchases of 1,000 to 7,000 fill one page of five and one of two, newest first. Each
// amount is different, so the first row alone tells which page is shown.
TEST_F(Screens, LastSalesFiveToAPage) {
  std::string records;
  for (int i = 1; i <= 7; ++i)
    records += "type=1 amount=" + std::to_string(i * 1000) + " time=1000" + std::to_string(i) + "0\n";
  records += "type=5 amount=1\ntype=7 amount=5\n";  // newest, neither a purchase
  WriteJournal(records);
  const int h = Height(20);
  // The range line has a fixed place below five rows, even on a page with fewer. With h = 20 the
  // rows start at 55, step by 25, and the range line is at 175.
  const int rangeY = h + 10 + h + 5 + 5 * (h + 5) - 5;
  auto shots = Drive(ShowLastSales, {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_CANCEL});
  ASSERT_EQ(shots.size(), 4u);
  // One entry for each shot, before its key takes effect. The second down key is pressed on the
  // last page and stays there, hence the repeated range.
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
  // This screen reads its list from the global object and not from the journal, so the test fills
  // the rows directly.
  g_QRTranObj.nCount = 2;
  for (int i = 0; i < 2; ++i) {
    QRTranRow &r = g_QRTranObj.rows[i];
    // Amounts are stored as twelve digits with leading zeros: 25000 becomes 000000025000 and is
    // shown as 25,000.
    snprintf(r.szAmount, sizeof r.szAmount, "%012d", (i + 1) * 25000);
    snprintf(r.szStan, sizeof r.szStan, "00010%d", i);
    snprintf(r.szPan, sizeof r.szPan, "%s", "6037991234567890");
    snprintf(r.szDateTime, sizeof r.szDateTime, "%s", "20261226102030");
    snprintf(r.szRrn, sizeof r.szRrn, "61000000000%d", i);
    snprintf(r.szTerminal, sizeof r.szTerminal, "1234567%d", i);  // a whole terminal ID
  }
  const int h = Height(19);
  // Fifth row of a layout without a title line, since the card number already stands at h + 25.
  // The position line follows directly below the amount.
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
  ASSERT_EQ(pt::jobCount(), mark + 1);  // the green key printed the one shown
  // Jobs are numbered from 1, so the new one is mark + 1. The terminal ending in 1 belongs to the
  // second row, the one on the screen when the green key was pressed.
  EXPECT_EQ(ValueBeside(pt::job(mark + 1), "شماره پایانه"), "12345671");
  g_QRTranObj.nCount = 0;
  mark = probe::logMark(pt::root());
  EXPECT_EQ(Drive(ShowQRTrans, {}).size(), 0u);  // only the box, no key wait
}

TEST_F(Screens, DeviceInformation) {
  pt::setCfg("TERMINAL.NAME", "فروشگاه نمونه");
  pt::setCfg("ACQS._1.HOST.TID", "12345678");
  pt::setCfg("ACQS._1.HOST.MID", "000000123456789");
  // One record and three repeated ones give the 4 expected in the transaction row.
  WriteJournal("type=1 amount=1\nrepeat=3 type=7 amount=2\n");
  const int h = Height(22);
  struct Case {
    // A card-reader code changes three things at once: the label, the value, which gets the code
    // joined by a hyphen, and the font size. Shift mode replaces the shop label with the shift
    // number.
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
    y += h + 3;
    // The joined terminal line is drawn at size 16 instead of 19; comparing at the wrong size
    // would fail even with the right text.
    const int size = c.yekta[0] ? 16 : 19;
    EXPECT_EQ(Differing(shots[0], LabelAt(y, h), c.terminalLabel, size, kWhite, true), 0);
    EXPECT_EQ(Differing(shots[0], ValueAt(y, h), c.terminalValue, size, kWhite, true), 0);
    y += 2 * (h + 3);
    EXPECT_EQ(Differing(shots[0], ValueAt(y, h), "4", 22, kWhite, true), 0);  // the stored transactions
    // The software line, the lowest text, ends well above the window's bottom edge.
    int lowest = -1;
    for (int yy = 0; yy < 216; yy++)
      for (int x = 0; x < 320; x++) {
        unsigned p = shots[0].app(x, yy);
        // A pixel counts as text when red, green and blue are all above 200. Rows are scanned
        // downwards, so the last hit is the lowest row of text.
        if ((p >> 16 & 255) > 200 && (p >> 8 & 255) > 200 && (p & 255) > 200) lowest = yy;
      }
    // Guards the margin check after it: with no text found, lowest would still be -1 and the upper
    // limit alone would pass.
    EXPECT_GT(lowest, 150);
    EXPECT_LT(lowest, 216 - 8) << "the software line has no margin";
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
    // A second host takes a row of its own and pushes the rows after it down by one, so this is 1
    // with one host and 2 with two.
    int tmsRow;
  } cases[] = {{"one host", "", 1}, {"two hosts", "10.1.2.4", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The empty address is what removes the second host row; its port is set in both cases and
    // does not bring the row back.
    pt::setCfg("ACQS._1.HOST.ETH._2.IP", c.second);
    pt::setCfg("ACQS._1.HOST.ETH._2.PORT", "8584");
    // Four digits and the green key answer the password question, and cancel closes the screen.
    // The sixth shot is therefore the information itself.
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
