/*
 * Runs a modal entry screen that turns keypad digits into GB2312 text through a pinyin dictionary
 * or through the characters printed on a key. The dictionary file is read and checked on each
 * call, before the screen is touched. The loop then redraws, waits for a key and moves between
 * three states: editing the text, composing a digit sequence, and choosing a candidate. A chosen
 * candidate is appended and editing resumes. The caller's buffer is written only on Enter, and the
 * saved screen is put back on every way out of the loop.
 */
#include "hzlib.h"

#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "init.h"
#include "lcd.h"
#include "pos_system.h"
#include "system.h"

namespace {

const char kHeader[] = "CHS PINYIN IME LIB";
// Indexed by digit, and each string starts with its own digit, so character mode offers the digit
// as the first choice.
const char *const kGroups[10] = {"0.,*# \\:;+-=?$&%!~@^()|/_[]{}<>`'\"",
                                 "1QZqz",
                                 "2ABCabc",
                                 "3DEFdef",
                                 "4GHIghi",
                                 "5JKLjkl",
                                 "6MNOmno",
                                 "7PRSprs",
                                 "8TUVtuv",
                                 "9WXYwxy"};

struct Syllable {
  std::string pinyin;
  std::vector<std::string> cands;  // GB2312 characters
};

// The top byte is widened to unsigned before the shift, since a value of 0x80 or more would
// otherwise reach the sign bit of an int.
uint32_t le32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Skips the leading digit of each group, so only letters match, in either case: 'n' gives '6'.
// Group 0 is not searched, and 0 means the character is on no letter key.
char digitOf(char letter) {
  for (int d = 1; d < 10; d++)
    if (strchr(kGroups[d] + 1, letter)) return static_cast<char>('0' + d);
  return 0;
}

// Candidates of one line: single bytes below 0x81, GB2312 pairs, other bytes skipped.
std::vector<std::string> decodeLine(const unsigned char *p, const unsigned char *end) {
  std::vector<std::string> out;
  while (p < end && *p != '\n' && *p != '\r' && *p != 0) {
    if (*p < 0x81) {
      out.emplace_back(1, static_cast<char>(*p));
      p++;
    } else if (*p >= 0xA1 && *p <= 0xF7 && p + 1 < end && p[1] >= 0xA1 && p[1] <= 0xFE) {
      out.emplace_back(reinterpret_cast<const char *>(p), 2);
      p += 2;
    } else {
      // Moving on by one byte lets decoding pick up again at the next valid character after a
      // stray lead byte.
      p++;
    }
  }
  return out;
}

// Every count and offset is checked against the file before it is used.
int parseDict(const std::vector<unsigned char> &f, std::vector<Syllable> *out) {
  if (f.size() < 256 || !memmem(f.data(), f.size(), kHeader, sizeof kHeader - 1)) return -14;
  uint64_t n = le32(&f[96]), p = le32(&f[100]), e = le32(&f[104]);
  if (p == 0 || p > 64 || e < 4 || e > 4096) return -14;
  // The sum is done in 64 bits, so a huge count cannot wrap past the check. With n 400, p 8 and e
  // 4 the file needs at least 256 + 400 * 12 = 5056 bytes.
  if (256 + n * (p + e) > f.size()) return -14;
  for (uint64_t i = 0; i < n; i++) {
    const unsigned char *entry = &f[256 + i * (p + e)];
    size_t len = strnlen(reinterpret_cast<const char *>(entry), p);
    // An empty name ends the table early, even if the count promises more entries.
    if (len == 0) break;
    if (len == p) return -14;  // no terminator inside its field
    uint32_t off = le32(entry + p);
    if (off >= f.size()) return -14;
    Syllable s;
    s.pinyin.assign(reinterpret_cast<const char *>(entry), len);
    // A name with a character on no letter key could never be typed, so the whole file is refused.
    for (char c : s.pinyin)
      if (!digitOf(c)) return -14;
    s.cands = decodeLine(&f[off], f.data() + f.size());
    out->push_back(std::move(s));
  }
  return 0;
}

// A missing file gives -2 and one that cannot be opened for another reason -1. A file above 64 MiB
// is treated like a failed allocation, -12.
int loadDict(std::vector<Syllable> *out) {
  char path[512];
  if (!sys_fs_path(HZ_DICT_PATH, path, sizeof path)) return -2;
  FILE *fp = fopen(path, "rbe");
  if (!fp) return errno == ENOENT ? -2 : -1;
  std::vector<unsigned char> data;
  try {
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || st.st_size > (64 << 20)) {
      fclose(fp);
      return -12;
    }
    data.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc &) {
    fclose(fp);
    return -12;
  }
  size_t got = data.empty() ? 0 : fread(data.data(), 1, data.size(), fp);
  fclose(fp);
  // After a short read only the bytes that arrived remain, so parseDict checks its offsets against
  // real data.
  data.resize(got);
  try {
    return parseDict(data, out);
  } catch (const std::bad_alloc &) {
    return -12;
  }
}

// The dictionary and the text are GB2312, which GB18030 contains, while the display calls are
// given UTF-8. If no converter is available the bytes are returned as they are.
std::string toUtf8(const std::string &gb) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gb;
  // Four output bytes for each input byte are enough for this conversion, so the buffer does not
  // fill up.
  std::string out(gb.size() * 4 + 4, 0);
  char *in = const_cast<char *>(gb.data());
  size_t inLeft = gb.size(), outLeft = out.size();
  char *o = &out[0];
  while (inLeft && iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
    // iconv has advanced in and o up to the bad byte, so the next round continues from there.
    if (errno != EILSEQ && errno != EINVAL) break;
    in++, inLeft--;  // skip what does not convert
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// EDIT changes the text, COMPOSE collects digits, CHOOSE picks by number. Outside EDIT, digits is
// never empty, which choices() depends on.
enum State { EDIT, COMPOSE, CHOOSE };

struct Layout {
  int prompt = 0, textLine = 2, input = 4, cand = 6;
  int smallW = 10, perPage = 6, groupPerPage = 8;
  const char *prev = "\xA1\xF8", *next = "\xA8\x8B";
  int w = 320;
};

Layout layoutFor(int w, int h) {
  Layout l;
  l.w = w;
  if (w == 128 && h == 64) {
    l.smallW = 6, l.perPage = 5, l.groupPerPage = 7, l.prev = "\x1E", l.next = "\x1F";
  } else {
    // The lower bound of 1 matters because the page size is used as a divisor. A width of 320
    // gives 310 / 50 = 6 candidates and 310 / 30 = 10, cut to 8, key characters.
    l.perPage = std::min(12, std::max(1, (w - 10) / 50));
    l.groupPerPage = std::min(8, std::max(1, (w - 10) / 30));
  }
  return l;
}

void beepRefused() { sysBeef(5, 500); }

// Removes the last character: two bytes for a GB2312 pair.
void dropLast(std::string &t) {
  if (t.empty()) return;
  size_t n = t.size() >= 2 && static_cast<unsigned char>(t[t.size() - 2]) >= 0xA1 &&
                     static_cast<unsigned char>(t.back()) >= 0xA1
                 ? 2
                 : 1;
  t.resize(t.size() - n);
}

}  // namespace

// The limits count bytes, not characters, and text needs room for max + 1 bytes.
extern "C" int kbGetHZ(int min, int max, int timeout_ms, char *text) {
  if (!text || max > 256 || min < 0 || min > max || strnlen(text, 257) > static_cast<size_t>(max)) return -3;
  std::vector<Syllable> dict;
  int rc = loadDict(&dict);
  // Leaving here is possible without finish because the screen has not been saved or cleared yet.
  if (rc) return rc;
  int W = 320, H = 240;
  lcdGetSize(&W, &H);
  Layout L = layoutFor(W, H);
  IDirectFBSurface *saved = nullptr;
  lcd_store(&saved);
  auto finish = [&](int result) {
    if (saved) {
      lcd_restore(saved);
      saved->Release(saved);
    }
    return result;
  };
  lcdClrLine(L.prompt, L.cand + 1);

  std::string t(text);
  bool pinyin = true;
  State state = EDIT;
  std::string digits;
  std::vector<int> matches;  // dictionary indexes, sorted
  int sel = 0, page = 0;
  uint32_t start = sysGetTimerCount();

  // Finds the syllables whose first letters lie on the typed keys, then sorts them by length and
  // alphabet. Digits "64" match "mi" and "ni" first, then longer ones such as "ming" and "ning".
  // The limit of 64 applies in dictionary order, before sorting.
  auto rematch = [&] {
    matches.clear();
    for (size_t i = 0; i < dict.size() && matches.size() < 64; i++) {
      const std::string &py = dict[i].pinyin;
      if (py.size() < digits.size()) continue;
      bool ok = true;
      for (size_t k = 0; k < digits.size() && ok; k++) ok = digitOf(py[k]) == digits[k];
      if (ok) matches.push_back(static_cast<int>(i));
    }
    std::sort(matches.begin(), matches.end(), [&](int a, int b) {
      const std::string &x = dict[a].pinyin, &y = dict[b].pinyin;
      return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    sel = 0;
    page = 0;
  };
  // What can be chosen now: the chosen syllable's line, or the key group.
  auto choices = [&]() -> std::vector<std::string> {
    if (pinyin) return matches.empty() ? std::vector<std::string>() : dict[matches[sel]].cands;
    std::vector<std::string> g;
    for (const char *c = kGroups[digits.back() - '0']; *c; c++) g.emplace_back(1, *c);
    return g;
  };
  auto perPage = [&] { return pinyin ? L.perPage : L.groupPerPage; };

  for (;;) {
    // The limit covers the whole entry, as keys do not restart it. Unsigned subtraction survives a
    // counter wrap, and because a key wait lasts up to 500 ms the return can come that much late.
    if (timeout_ms > 0 && sysGetTimerCount() - start >= static_cast<uint32_t>(timeout_ms)) return finish(-2);
    lcdClrLine(L.prompt, L.cand + 1);
    lcdDisplay(0, L.prompt, 0x51, "%s", pinyin ? " [拼音输入模式] " : " [字符输入模式] ");
    std::string shown = toUtf8(t);
    bool blink = ((sysGetTimerCount() - start) / 500) % 2 == 0;
    lcdDisplay(0, L.textLine, 0x01, "%s%s", shown.c_str(), blink ? "_" : " ");
    if (state != EDIT) {
      std::string line = digits + " ";
      if (pinyin)
        for (size_t i = 0; i < matches.size() && i < 6; i++)
          line += (static_cast<int>(i) == sel ? "[" : "") + dict[matches[i]].pinyin +
                  (static_cast<int>(i) == sel ? "] " : " ");
      lcdDisplay(0, L.input, 0x00, "%s", line.c_str());
      std::vector<std::string> c = choices();
      // Rounds up: 14 candidates at 6 a page make (14 + 5) / 6 = 3 pages, and an empty list still
      // counts as one.
      int pp = perPage(), pages = std::max(1, (static_cast<int>(c.size()) + pp - 1) / pp);
      // The paging keys only add or subtract one; the wrap happens here, before the next key is
      // read, so the page is valid again when CHOOSE computes an index.
      if (page < 0) page = pages - 1;
      if (page >= pages) page = 0;
      int step = (W - L.smallW) / pp;
      for (int i = 0; i < pp && page * pp + i < static_cast<int>(c.size()); i++) {
        int x = 10 + i * step;
        lcdDisplay(x + L.smallW, L.cand, 0x01, "%s", toUtf8(c[page * pp + i]).c_str());
        if (state == CHOOSE) lcdDisplay(x, L.cand + 1, 0x80, "%d", i + 1);
        else lcdDisplay(x, L.cand + 1, 0x00, " ");
      }
      if (page > 0) lcdDisplay(0, L.cand, 0x01, "%s", toUtf8(L.prev).c_str());
      if (page < pages - 1) lcdDisplay(W - L.smallW, L.cand, 0x01, "%s", toUtf8(L.next).c_str());
    }
    lcdFlip();

    int k = kbGetKeyMs(500);
    // A wait without a key still goes round, which keeps the cursor blinking and the time limit
    // checked.
    if (k <= 0) continue;
    bool digit = k >= '0' && k <= '9';
    if (k == KEY_FUNC) {
      pinyin = !pinyin;
      // Digits mean different things in the two modes, so a half-finished sequence is dropped; the
      // text stays.
      state = EDIT;
      digits.clear();
      continue;
    }
    switch (state) {
      case EDIT:
        if (digit) {
          // Pinyin normally adds two bytes, so with max 10 and 9 bytes present only character mode
          // may start.
          bool room = static_cast<int>(t.size()) < max && (!pinyin || static_cast<int>(t.size()) + 2 <= max);
          if (!room || (pinyin && k == '0')) {
            beepRefused();
            break;
          }
          digits.assign(1, static_cast<char>(k));
          rematch();
          state = COMPOSE;
        } else if (k == KEY_BACKSPACE) {
          dropLast(t);
        } else if (k == KEY_CLEAR) {
          t.clear();
        } else if (k == KEY_ENTER) {
          if (static_cast<int>(t.size()) < min) {
            beepRefused();
            break;
          }
          memcpy(text, t.c_str(), t.size() + 1);
          return finish(static_cast<int>(t.size()));
        } else if (k == KEY_CANCEL) {
          return finish(-1);
        } else {
          beepRefused();
        }
        break;
      case COMPOSE:
        if (digit) {
          // In character mode another digit replaces the key group; in pinyin it extends the
          // sequence, up to six digits.
          if (!pinyin) digits.assign(1, static_cast<char>(k));
          else if (k == '0' || digits.size() >= 6) {
            beepRefused();
            break;
          } else {
            digits += static_cast<char>(k);
          }
          rematch();
        } else if (k == KEY_UP || k == KEY_DOWN) {
          int n = static_cast<int>(matches.size());
          // Adding n - 1 steps back without going negative: with 3 matches, up from 0 gives 2.
          if (pinyin && n) sel = (sel + (k == KEY_DOWN ? 1 : n - 1)) % n;
          page = 0;
        } else if (k == KEY_BACKSPACE) {
          digits.pop_back();
          if (digits.empty()) state = EDIT;
          else rematch();
        } else if (k == KEY_ENTER) {
          if (choices().empty()) beepRefused();
          else state = CHOOSE, page = 0;
        } else if (k == KEY_CANCEL || k == KEY_CLEAR) {
          digits.clear();
          state = EDIT;
        } else {
          beepRefused();
        }
        break;
      case CHOOSE:
        if (k >= '1' && k <= '9') {
          std::vector<std::string> c = choices();
          // Key 3 on page 1 with 6 a page gives index 6 + 2 = 8. The length is checked again with
          // the candidate's real size, since it may be one byte or two.
          size_t idx = static_cast<size_t>(page * perPage() + (k - '1'));
          if (k - '1' >= perPage() || idx >= c.size() || static_cast<int>(t.size() + c[idx].size()) > max) {
            beepRefused();
            break;
          }
          t += c[idx];
          digits.clear();
          state = EDIT;
        } else if (k == KEY_UP) {
          page--;
        } else if (k == KEY_DOWN) {
          page++;
        } else if (k == KEY_BACKSPACE || k == KEY_CANCEL || k == KEY_CLEAR) {
          // The digits and the selected syllable are kept, so the user can go on typing or pick
          // another syllable.
          state = COMPOSE;
        } else {
          beepRefused();
        }
        break;
    }
  }
}
