// The entry field driven by keys: multi-tap, modes, lengths, masking, grouping, time-outs.
#include "InputDialogs.h"
#include "ZAVStdEntry.h"
#include "ZAVUIDisplay.h"
#include "screen_env.h"
#include "skip_clock.h"
#include "system.h"

#include <string.h>

#include <atomic>
#include <thread>

namespace {

using Keys = std::vector<std::pair<int, int>>;  // delay before the key in ms, key

struct FieldRun {
  int result;
  std::string text;
  std::string shown;
  std::vector<std::string> beeps;
  unsigned ms;
};

FieldRun runField(unsigned flags, int maxLen, int minLen, const char *initial, const char *format, Keys keys,
                  int idle = 20, const char *mask = nullptr) {
  kbFlush();
  size_t mark = st::logMark();
  cZAVStdEntry field(initial, flags, maxLen, minLen, format, mask, 1, nullptr, 2, idle, 10, 140, 300, 40,
                     UIDispGetFont(FONT_FARSI, 26));
  unsigned t0 = st::now();
  {
    st::Typist typist(keys);
    field.Run();
  }
  FieldRun r;
  r.ms = st::now() - t0;
  r.result = field.GetResult();
  std::vector<char> buf((size_t)maxLen + 1);
  field.GetText(buf.data());
  r.text = buf.data();
  r.shown = field.DisplayText();
  r.beeps = st::beepsSince(mark);
  return r;
}

const int E = KEY_ENTER;

TEST(Entry, MultiTapWrapsAndCommits) {
  // Mode 2, key 2 four times quickly: A B C A; after 600 ms key 2 appends a new A.
  FieldRun r =
      runField(2, 10, 0, nullptr, nullptr, {{50, '2'}, {100, '2'}, {100, '2'}, {100, '2'}, {700, '2'}, {100, E}});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.text, "AA");
  // Mode 1: a single-tap key appends on every press.
  EXPECT_EQ(runField(1, 10, 0, nullptr, nullptr, {{50, '5'}, {50, '5'}, {50, E}}).text, "55");
  // Mode 32: key 2 twice quickly is 2, then A.
  EXPECT_EQ(runField(32, 10, 0, nullptr, nullptr, {{50, '2'}, {50, '2'}, {50, E}}).text, "A");
  // Symbols: key 0 steps . , * # and wraps to .
  EXPECT_EQ(runField(8, 10, 0, nullptr, nullptr, {{50, '0'}, {50, '0'}, {50, '0'}, {50, '0'}, {50, '0'}, {50, E}}).text,
            ".");
  // Lower case: key 1 gives q then z.
  EXPECT_EQ(runField(4, 10, 0, nullptr, nullptr, {{50, '1'}, {50, '1'}, {50, E}}).text, "z");
}

TEST(Entry, MaximumLength) {
  // Max 3, mode 2: ADG; key 4 again changes G to H; key 5 beeps and changes nothing.
  FieldRun r =
      runField(2, 3, 0, nullptr, nullptr, {{50, '2'}, {600, '3'}, {600, '4'}, {100, '4'}, {100, '5'}, {50, E}});
  EXPECT_EQ(r.text, "ADH");
  EXPECT_EQ(r.beeps, std::vector<std::string>({"2700 30"}));
  // Max 3, mode 1: after 123, key 3 again changes nothing silently; key 4 beeps.
  r = runField(1, 3, 0, nullptr, nullptr, {{50, '1'}, {50, '2'}, {50, '3'}, {50, '3'}, {50, E}});
  EXPECT_EQ(r.text, "123");
  EXPECT_TRUE(r.beeps.empty());
  r = runField(1, 3, 0, nullptr, nullptr, {{50, '1'}, {50, '2'}, {50, '3'}, {50, '4'}, {50, E}});
  EXPECT_EQ(r.text, "123");
  EXPECT_EQ(r.beeps.size(), 1u);
}

TEST(Entry, MinimumLengthBackAndCancel) {
  FieldRun r = runField(1, 6, 4, nullptr, nullptr, {{50, '1'}, {50, '2'}, {50, '3'}, {50, E}, {50, '4'}, {50, E}});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.text, "1234");
  EXPECT_EQ(r.beeps.size(), 1u);  // Enter with three characters
  r = runField(1, 6, 0, nullptr, nullptr, {{50, KEY_BACKSPACE}, {50, '7'}, {50, KEY_CANCEL}});
  EXPECT_EQ(r.result, -3);
  EXPECT_EQ(r.text, "7");
  EXPECT_EQ(r.beeps.size(), 1u);  // back on an empty field
}

TEST(Entry, KeysTypedAheadAreKept) {
  // Keys already queued when the field starts, as a fast PIN entry leaves them.
  kbFlush();
  st::sendKeys({'1', '2', '3', '4', KEY_ENTER});
  cZAVStdEntry field(nullptr, 0x8001, 6, 4, nullptr, "*", 1, nullptr, 2, 20, 10, 140, 300, 40,
                     UIDispGetFont(FONT_FARSI, 26));
  field.Run();
  EXPECT_EQ(field.GetResult(), 0);
  char buf[8];
  field.GetText(buf);
  EXPECT_STREQ(buf, "1234");
}

TEST(Entry, MaskingAndGrouping) {
  FieldRun r = runField(0x8001, 6, 4, nullptr, nullptr, {{50, '9'}, {50, '8'}, {50, '7'}, {50, '6'}, {50, E}}, 20, "*");
  EXPECT_EQ(r.text, "9876");
  EXPECT_EQ(r.shown, "****");
  r = runField(1, 9, 0, "2500000", "XXX,XXX,XXX", {{50, E}});
  EXPECT_EQ(r.text, "2500000");
  EXPECT_EQ(r.shown, "2,500,000");
  r = runField(1, 9, 0, "150000", "XXX,XXX,XXX", {{50, KEY_BACKSPACE}, {50, E}});
  EXPECT_EQ(r.shown, "15,000");
  r = runField(1, 6, 0, "940512", "XX-XX-XX", {{50, E}});
  EXPECT_EQ(r.shown, "94-05-12");

  struct Case {
    const char *in, *out;
    char sep;
    int n;
  } cases[] = {{"2500000", "2,500,000", ',', 3}, {"9405", "94-05", '-', 2}, {"100", "100", ',', 3},
               {"1000", "1,000", ',', 3},        {"", "", ',', 3},          {"  1234", "  1,234", ',', 3}};
  for (auto &c : cases) {
    char buf[32];
    strcpy(buf, c.in);
    cZAVStdEntry::InsertGroupSep(buf, c.sep, c.n);
    EXPECT_STREQ(buf, c.out);
  }
}

TEST(Entry, ModeKeyAndIndicator) {
  kbFlush();
  cZAVStdEntry field(nullptr, 5, 6, 0, nullptr, nullptr, 1, nullptr, 2, 20, 10, 140, 300, 40,
                     UIDispGetFont(FONT_FARSI, 26));
  EXPECT_STREQ(field.ModeTag(), "[123]");
  field.HandleKey(KEY_ALPHA);
  EXPECT_EQ(field.InputMode(), 4);
  EXPECT_STREQ(field.ModeTag(), "[abc]");
  field.HandleKey(KEY_ALPHA);
  EXPECT_STREQ(field.ModeTag(), "[123]");
  // No allowed mode: every digit is refused.
  cZAVStdEntry none(nullptr, 0x8000, 6, 0, nullptr, nullptr, 1, nullptr, 2, 20, 10, 140, 300, 40,
                    UIDispGetFont(FONT_FARSI, 26));
  EXPECT_EQ(none.HandleKey('1'), ENTRY_KEY_IGNORED);
}

TEST(Entry, IdleTimeOutRestartsAtEveryKey) {
  // The clock is moved on while the field waits: it must still wait just
  // short of its 20 s (from the last key, when one came) and end after them.
  for (bool key : {false, true}) {
    SCOPED_TRACE(key ? "a key after 12 s" : "no key");
    kbFlush();
    cZAVStdEntry field(nullptr, 1, 6, 0, nullptr, nullptr, 1, nullptr, 2, 20, 10, 140, 300, 40,
                       UIDispGetFont(FONT_FARSI, 26));
    std::atomic<bool> back{false};
    std::thread typist([&] {
      probe::awaitKeyWait();
      if (key) {
        skipclock::skip(12000);
        probe::sendKeyTaken('1');
        EXPECT_TRUE(probe::awaitKeyWait());
      }
      skipclock::skip(19000);
      EXPECT_TRUE(probe::awaitKeyWait());
      EXPECT_FALSE(back) << "ended before its 20 s";
      skipclock::skip(1500);
    });
    unsigned t0 = sysGetTimerCount();
    EXPECT_EQ(field.Run(), -2);
    back = true;
    typist.join();
    EXPECT_GE(sysGetTimerCount() - t0, key ? 32000u : 20000u);
    char buf[8] = "";
    field.GetText(buf);
    EXPECT_STREQ(buf, key ? "1" : "");
  }
}

TEST(Entry, LongTextWrapsIntoDoubleFrame) {
  UIDispCls();
  cZAVStdEntry field("12345678901234567890123456789012345678", 1, 40, 0, nullptr, nullptr, 1, nullptr, 2, 20, 10, 100,
                     300, 40, UIDispGetFont(FONT_FARSI, 26));
  field.DrawFrame();
  st::Shot s = st::shot();
  // Ink of the second line below the first box.
  st::Box second = st::inkBox(s, 12, 145, 280, 30, 0xFFFFFFFF);
  EXPECT_FALSE(second.empty());
}

TEST(InputDialogs, PasswordIsWipedOnCancel) {
  kbFlush();
  char buf[8] = "";
  {
    st::Typist t({{100, '1'}, {50, '2'}, {50, KEY_CANCEL}});
    EXPECT_EQ(GetPassword("رمز", " رمز را وارد کنید", nullptr, 4, 6, buf), -3);
  }
  EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '\0'));
  // Other dialogs leave what was typed.
  char num[8] = "";
  {
    st::Typist t({{100, '4'}, {50, '2'}, {50, KEY_CANCEL}});
    EXPECT_EQ(GetInput("عدد", "شماره", nullptr, 1, 0, 1, 6, num), -3);
  }
  EXPECT_STREQ(num, "42");
  char amount[13] = "150000";
  {
    st::Typist t({{100, KEY_BACKSPACE}, {50, KEY_ENTER}});
    EXPECT_EQ(GetAmountInput("مبلغ", "مبلغ را وارد کنید", 1, 12, amount), 0);
  }
  EXPECT_STREQ(amount, "15000");
}

}  // namespace
