// Pinyin entry on the headless display with a small dictionary of our own.
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ZAVUIDisplay.h"
#include "hzlib.h"
#include "lcd.h"
#include "screen_env.h"

namespace {

struct Entry {
  const char *pinyin;
  std::string line;  // GB2312
};

void put32(std::string &f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) f[at + i] = static_cast<char>(v >> (8 * i));
}

// Header text, counts at 96/100/104, entries from 256 (8-byte syllable field,
// 4-byte offset), candidate lines after them.
std::string makeDict(const std::vector<Entry> &entries, uint32_t count = 0xFFFFFFFF) {
  const uint32_t P = 8, E = 4;
  std::string f(256, '\0');
  memcpy(&f[0], "CHS PINYIN IME LIB", 18);
  put32(f, 96, count == 0xFFFFFFFF ? entries.size() : count);
  put32(f, 100, P);
  put32(f, 104, E);
  f.resize(256 + entries.size() * (P + E), '\0');
  for (size_t i = 0; i < entries.size(); i++) {
    size_t at = 256 + i * (P + E);
    memcpy(&f[at], entries[i].pinyin, strlen(entries[i].pinyin));
    put32(f, at + P, static_cast<uint32_t>(f.size()));
    f += entries[i].line + "\n";
  }
  return f;
}

const std::string kNi = "\xC4\xE3", kMi = "\xC3\xD7", kHao = "\xBA\xC3";
// Eight candidates: more than one page of six on a 320-pixel screen.
const std::string kNiLine = kNi + "\xC4\xE1\xC4\xE0\xC4\xE2\xC4\xE4\xC4\xE5\xC4\xE6\xC4\xE7";

void install(const std::string &dict) {
  std::string dir = st::root() + "/usr/share/ime";
  mkdir((st::root() + "/usr").c_str(), 0755);
  mkdir((st::root() + "/usr/share").c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/pinyin_gb18030", std::ios::binary) << dict;
}

void standardDict() { install(makeDict({{"ni", kNiLine}, {"mi", kMi}, {"hao", kHao}, {"o", "\xC5\xB6"}})); }

int entry(const std::vector<int> &keys, char *text, int min = 0, int max = 32, int timeout = 20000) {
  UIFlushKeys();
  st::sendKeys(keys);
  return kbGetHZ(min, max, timeout, text);
}

TEST(KbGetHZ, MatchingChoosingAndPaging) {
  standardDict();
  char text[257] = "";
  // 6 4: "mi" and "ni" match, shortest then alphabetical, so "mi" comes first.
  EXPECT_EQ(entry({'6', '4', KEY_ENTER, '1', KEY_ENTER}, text), 2);
  EXPECT_EQ(std::string(text), kMi);
  // Down moves to "ni"; its line has two pages of six; Down pages on, 2 picks the eighth.
  text[0] = 0;
  EXPECT_EQ(entry({'6', '4', KEY_DOWN, KEY_ENTER, '1', '6', '4', KEY_DOWN, KEY_ENTER, KEY_DOWN, '2', KEY_ENTER}, text),
            4);
  EXPECT_EQ(std::string(text), kNi + "\xC4\xE7");
  // Up from the first page wraps to the last; backspace takes a whole character.
  text[0] = 0;
  EXPECT_EQ(entry({'4', '2', '6', KEY_ENTER, '1', '6', '4', KEY_DOWN, KEY_ENTER, KEY_UP, '1', KEY_BACKSPACE, KEY_ENTER},
                  text),
            2);
  EXPECT_EQ(std::string(text), kHao);
  // Character mode picks from the key group "2ABCabc".
  strcpy(text, "A");
  EXPECT_EQ(entry({KEY_FUNC, '2', KEY_ENTER, '4', KEY_ENTER}, text), 2);
  EXPECT_STREQ(text, "AC");
}

TEST(KbGetHZ, RoomLimitsAndCancel) {
  standardDict();
  char text[257] = "abcd";
  size_t mark = st::logMark();
  // max 5 with 4 bytes: no room for a two-byte character, the digit is refused.
  EXPECT_EQ(entry({'6', KEY_ENTER}, text, 0, 5), 4);
  EXPECT_STREQ(text, "abcd");
  EXPECT_FALSE(st::beepsSince(mark).empty());
  EXPECT_EQ(entry({'6', '4', KEY_ENTER, '1', KEY_CANCEL}, text), -1);
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(kbGetHZ(3, 2, 0, text), -3);
  EXPECT_EQ(kbGetHZ(0, 257, 0, text), -3);
  EXPECT_EQ(kbGetHZ(0, 3, 0, text), -3);  // the starting text is longer
  EXPECT_EQ(kbGetHZ(0, 3, 0, nullptr), -3);
}

TEST(KbGetHZ, TimeOutRestoresTheScreen) {
  standardDict();
  UIFlushKeys();
  st::Shot before = st::shot();
  char text[257] = "";
  unsigned t0 = st::now();
  EXPECT_EQ(kbGetHZ(0, 10, 1200, text), -2);
  EXPECT_GE(st::now() - t0, 1200u);
  EXPECT_TRUE(st::shot().px == before.px);
}

TEST(KbGetHZ, MissingOrCorruptDictionaryRefused) {
  char text[257] = "";
  std::string path = st::root() + "/usr/share/ime/pinyin_gb18030";
  standardDict();
  unlink(path.c_str());
  EXPECT_EQ(kbGetHZ(0, 10, 0, text), -2);
  install(std::string(300, 'x'));
  EXPECT_EQ(kbGetHZ(0, 10, 0, text), -14);    // no header text
  install(makeDict({{"ni", kNi}}, 1000000));  // more entries than the file holds
  EXPECT_EQ(kbGetHZ(0, 10, 0, text), -14);
  std::string d = makeDict({{"ni", kNi}});
  put32(d, 256 + 8, 1u << 30);  // candidate line past the end
  install(d);
  EXPECT_EQ(kbGetHZ(0, 10, 0, text), -14);
  d = makeDict({{"ni", kNi}});
  put32(d, 100, 0x7FFFFFFF);  // syllable field larger than the file
  install(d);
  EXPECT_EQ(kbGetHZ(0, 10, 0, text), -14);
  standardDict();
}

}  // namespace
