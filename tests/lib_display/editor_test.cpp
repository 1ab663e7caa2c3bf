// The line editor, fed by DirectFB key events.
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "screen_env.h"

using namespace vt;
using Clock = std::chrono::steady_clock;

namespace {
std::vector<int> repeat(int key, int n) { return std::vector<int>(n, key); }

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Counts the log lines written after mark that hold the error tone, so beeps from earlier cases do
// not disturb the result.
int beepsSince(size_t mark) {
  int n = 0;
  for (const std::string &l : logSince(mark))
    if (l.find("beep 2700 100") != std::string::npos) n++;
  return n;
}
}  // namespace

TEST(LineEditor, KeysGiveTheText) {
  // result is the length of the text, or -1 after cancel. Each change key, KEY_ALPHA or KEY_FUNC,
  // steps the last character through the set of its digit: 2, A, B, C and back to 2, so four
  // changes restore the digit. The set of 0 has 34 characters, hence 33 changes reach its last one
  // and 34 return to 0.
  struct Case {
    const char *name;
    // Mode bits in these cases: 0x14 letters, 0x02 amount, 0x08 password, 0x80 start from the text
    // already in the buffer. For a preset the editor looks up the last character, in either case,
    // and goes on from there: b is followed by C, and 4 by G.
    int mode, min, max;
    const char *preset;
    std::vector<int> keys;
    int result;
    const char *text;
  } cases[] = {
      {"letters: 2 then two changes", 0x14, 0, 10, "", {'2', KEY_ALPHA, KEY_ALPHA, KEY_ENTER}, 1, "B"},
      {"letters: third change", 0x14, 0, 10, "", {'2', KEY_ALPHA, KEY_FUNC, KEY_ALPHA, KEY_ENTER}, 1, "C"},
      {"letters: fourth change wraps", 0x14, 0, 10, "", join({{'2'}, repeat(KEY_ALPHA, 4), {KEY_ENTER}}), 1, "2"},
      {"letters: 0 then a change", 0x14, 0, 10, "", {'0', KEY_ALPHA, KEY_ENTER}, 1, "."},
      {"letters: 34 changes of 0", 0x14, 0, 10, "", join({{'0'}, repeat(KEY_ALPHA, 34), {KEY_ENTER}}), 1, "0"},
      {"letters: 33 changes of 0", 0x14, 0, 10, "", join({{'0'}, repeat(KEY_ALPHA, 33), {KEY_ENTER}}), 1, "\""},
      {"letters: a new digit starts a new letter",
       0x14,
       0,
       10,
       "",
       {'7', KEY_ALPHA, '7', KEY_ALPHA, KEY_ALPHA, KEY_ENTER},
       2,
       "PR"},
      {"letters: a change after backspace does nothing",
       0x14,
       0,
       10,
       "",
       {'5', '6', KEY_BACKSPACE, KEY_ALPHA, KEY_ENTER},
       1,
       "5"},
      {"amount drops a leading 0", 0x02, 0, 10, "", {'0', '0', '5', KEY_ENTER}, 1, "5"},
      {"amount: 0 then Enter", 0x02, 1, 10, "", {'0', KEY_ENTER}, 0, "0"},
      {"digits with backspace", 0x00, 0, 10, "", {'1', '2', '3', KEY_BACKSPACE, '4', KEY_ENTER}, 3, "124"},
      {"password", 0x08, 0, 10, "", {'9', '8', KEY_ENTER}, 2, "98"},
      {"too short: Enter beeps and goes on", 0x00, 3, 10, "", {'1', KEY_ENTER, '2', '3', KEY_ENTER}, 3, "123"},
      {"cancel", 0x00, 0, 10, "", {'1', KEY_CANCEL}, -1, nullptr},
      {"preset text goes on from its last letter", 0x94, 0, 10, "AB", {KEY_ALPHA, KEY_ENTER}, 2, "AC"},
      {"preset lower-case letter", 0x94, 0, 10, "ab", {KEY_ALPHA, KEY_ENTER}, 2, "aC"},
      {"preset digit", 0x94, 0, 10, "x4", {KEY_ALPHA, KEY_ENTER}, 2, "xG"},
      {"preset symbol", 0x94, 0, 10, "a$", {KEY_ALPHA, KEY_ENTER}, 2, "a&"},
      {"preset with an unknown last character is dropped", 0x94, 0, 10, "A\x01", {KEY_ENTER}, 0, ""},
      {"preset cut to the maximum", 0x94, 0, 2, "ABC", {KEY_ENTER}, 2, "AB"},
      {"password ignores the preset", 0x88, 0, 10, "12", {'3', KEY_ENTER}, 1, "3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    drain();
    lcdCls();
    lcdGoto(100, 2);
    // The keys are queued before the editor starts, and drain has removed leftovers of the
    // previous case, so the editor reads precisely this sequence.
    for (int k : c.keys) sendKey(k);
    char buf[64];
    // One buffer serves as input and output: the preset goes in here and the edited text comes
    // back in the same place. After cancel its content is not checked, which the null text marks.
    strcpy(buf, c.preset);
    int r = kbGetString(c.mode, c.min, c.max, 5000, buf);
    EXPECT_EQ(r, c.result);
    if (c.text) {
      EXPECT_STREQ(buf, c.text);
    }
  }
}

TEST(LineEditor, ErrorsBeepTwiceAndFlushTheKeys) {
  struct Case {
    const char *name;
    int mode, max;
    std::vector<int> keys;  // the last one fails
    const char *text;
  } cases[] = {
      {"digit over the maximum", 0x00, 2, {'1', '2', '3'}, "12"},
      {"letter change in digits mode", 0x00, 5, {'1', KEY_ALPHA}, "1"},
      {"backspace on nothing", 0x00, 5, {KEY_BACKSPACE}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    drain();
    for (int k : c.keys) sendKey(k);
    // If the 7 survived, it would end up in the text or raise another error. The expected text and
    // the count of two beeps would then no longer match.
    sendKey('7');  // flushed by the error signal
    // Enter cannot be queued with the other keys, because the flush would drop it and the editor
    // would run into its time-out. A second thread sends it once the editor is waiting for a key
    // again.
    std::thread later([] {
      probe::awaitKeyWait();  // the error signal has emptied the keyboard
      sendKey(KEY_ENTER);
    });
    size_t mark = logMark();
    char buf[16] = "";
    int r = kbGetString(c.mode, 0, c.max, 5000, buf);
    later.join();
    EXPECT_EQ(r, (int)strlen(c.text));
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(beepsSince(mark), 2);
  }
}

TEST(LineEditor, TimeOutAndNoTimeOut) {
  drain();
  char buf[16] = "";
  auto t = Clock::now();
  // The time-out is in milliseconds, and running out of time gives -2, distinct from the -1 of
  // cancel.
  EXPECT_EQ(kbGetString(0x00, 0, 5, 300, buf), -2);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 2500);

  // A time-out of 0 never expires; a key restarts the time.
  std::thread later([] {
    usleep(700 * 1000);
    sendKey('4');
    usleep(700 * 1000);
    sendKey(KEY_ENTER);
  });
  t = Clock::now();
  EXPECT_EQ(kbGetString(0x00, 0, 5, 0, buf), 1);
  later.join();
  EXPECT_STREQ(buf, "4");
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count(), 1300);
}

// What the editor shows: the amount form, right-aligned at the cursor, on an
// inverted box unless bit 0x01 is set.
TEST(LineEditor, ShowsTheAmountFormAtTheCursor) {
  IDirectFBFont *small = lcdGetFontExt(0);
  IDirectFBFont *big = lcdGetFontExt(1);
  int H = 0, HB = 0;
  small->GetHeight(small, &H);
  big->GetHeight(big, &HB);
  // Digits fill the amount from the right: mode 0x02 shows two decimals and adding 0x200 shows
  // three, so 98765 reads 987.65 or 98.765. Missing places are filled with zeros, which gives 0.00
  // before the first key. A password shows one star for each digit.
  struct Case {
    int mode;
    std::vector<int> keys;
    const char *shown;
  } cases[] = {
      {0x02, {'0', '0', '5'}, "0.05"},
      {0x202, {'5'}, "0.005"},
      {0x02, {'9', '8', '7', '6', '5'}, "987.65"},
      {0x202, {'9', '8', '7', '6', '5'}, "98.765"},
      {0x02, {}, "0.00"},
      {0x08, {'1', '2', '3'}, "***"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    drain();
    lcdSetBgColor(-1);
    lcdSetFgColor(255);
    lcdCls();
    lcdFlip();
    lcdGoto(200, 4);
    const int y0 = 4 * (HB - 1) / 2;  // lcdGoto counts in half big-font lines
    for (int k : c.keys) sendKey(k);
    // Cancel ends the editor without clearing what it drew, so the last state can still be read
    // from the screen after the call.
    sendKey(KEY_CANCEL);  // taken after the others, each drawn before the next is read
    char buf[16] = "";
    EXPECT_EQ(kbGetString(c.mode, 0, 10, 5000, buf), -1);
    int w = 0;
    small->GetStringWidth(small, c.shown, -1, &w);
    Shot s = shot();
    // The inverted box ends at the cursor and is as wide as the shown text.
    EXPECT_EQ(s.app(200 - w, y0), 0xFF000000u);
    // The cursor column is not part of the box. For a text 30 pixels wide the box covers columns
    // 170 to 199, and column 169 is still white.
    EXPECT_EQ(s.app(199, y0), 0xFF000000u);
    EXPECT_EQ(s.app(200 - w - 1, y0), 0xFFFFFFFFu);
    // The box is H - 1 rows high, one less than the font: row y0 + H - 2 is its last and the next
    // one is background again.
    EXPECT_EQ(s.app(200 - w, y0 + H - 2), 0xFF000000u);
    EXPECT_EQ(s.app(200 - w, y0 + H - 1), 0xFFFFFFFFu);
  }
}
