/*
 * Runs full-screen text entry on a numeric keypad. GetLatinText, GetDate and GetFarsiText each
 * check the buffer, then hand RunEntry an EntryKind holding their key tables, character width, tap
 * window and draw function. RunEntry edits the caller's buffer in place and redraws after each key
 * until Enter, Cancel or ten idle seconds. The entries share one pair of timers, so they cannot be
 * nested.
 */
#include "TextEntry.h"

#include "MsgBox.h"
#include "ScreenLib.h"
#include "Timers.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void UITimerStart(TimeoutTimer *t, unsigned int periodMs) { StartTimeout(t, periodMs); }

int UITimerExpired(const TimeoutTimer *t) { return IsTimeoutExpired(t); }

namespace {

// The idle period and the tap window of the entry on screen (one at a time).
TimeoutTimer &s_timeoutAll = m_timeoutFarsiAll;
TimeoutTimer &s_timeoutInput = m_timeoutFarsiInput;

// Repeated taps walk a string from left to right and wrap: key 2 gives 2, a, b, c, then 2 again.
const char *const kLatinLower[10] = {
    "0.,!@#$^&*()_-+=[]% ", "1qz", "2abc", "3def", "4ghi", "5jkl", "6mno", "7prs", "8tuv", "9wxy"};
const char *const kLatinUpper[10] = {
    "0.,!@#$^&*()_-+=[]% ", "1QZ", "2ABC", "3DEF", "4GHI", "5JKL", "6MNO", "7PRS", "8TUV", "9WXY"};
const char *const kDateKeys[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Every character is two bytes of UTF-8; key 1 carries the Persian digit one.
const char *const kFarsiKeys[10] = {
    "۰،", "ا۱", "بپتث۲", "جچحخ۳", "دذرزژ۴", "سشصض۵", "طظعغ۶", "فقکگ۷", "لمنو۸", "هیئ۹",
};

// lower and upper must have strings of equal length for each key, because KeyCount measures lower
// and the result indexes either table.
struct EntryKind {
  const char *const *lower;
  const char *const *upper;  // NULL: the letter-mode key does nothing
  int charBytes;             // 1, or 2 for the Farsi table
  unsigned int tapMs;
  void (*draw)(const char *text, const char *title);
};

int KeyCount(const EntryKind &k, int d) { return (int)(strlen(k.lower[d]) / (size_t)k.charBytes); }

void DrawFarsi(const char *text, const char *) { DispReportMsg(text); }

// The shared multi-tap loop; returns 1 for Enter and 0 otherwise.
int RunEntry(const EntryKind &kind, char *buf, int maxLen, const char *title) {
  // Text already in buf is kept and edited further. buf needs maxLen + 1 bytes, and what was typed
  // stays there even when the result is 0.
  int len = (int)strlen(buf);
  UITimerStart(&s_timeoutAll, 10000);
  kind.draw(buf, title);
  int lastKey = -1, tap = 0;
  bool upper = false;
  while (!UITimerExpired(&s_timeoutAll)) {
    int key = UIPollKey();
    if (!key) {
      sysDelayMs(10);
      continue;
    }
    // Any key restarts the ten seconds, even one that does nothing.
    UITimerStart(&s_timeoutAll, 10000);
    const char *const *table = upper && kind.upper ? kind.upper : kind.lower;
    int cb = kind.charBytes;
    if (key == KEY_BACKSPACE) {
      // Removes a whole character, two bytes in Farsi, so no half of a UTF-8 sequence is left
      // behind.
      if (len >= cb) len -= cb;
      else len = 0;
      buf[len] = 0;
      // Ends the tap run, so the same digit next adds a character instead of changing the one
      // before it.
      lastKey = -1;
    } else if (key == KEY_ENTER) {
      return 1;
    } else if (key == KEY_CANCEL) {
      return 0;
    } else if (key >= '0' && key <= '9') {
      int d = key - '0';
      // Same key within the tap window: the last character is replaced and the length stays the
      // same.
      if (d == lastKey && !UITimerExpired(&s_timeoutInput) && len >= cb) {
        tap = (tap + 1) % KeyCount(kind, d);
        memcpy(buf + len - cb, table[d] + tap * cb, (size_t)cb);
        UITimerStart(&s_timeoutInput, kind.tapMs);
        lastKey = d;
      } else if (len + cb <= maxLen) {
        // A new character starts with the key's first choice. With two-byte characters an odd
        // maxLen leaves its last byte unused.
        memcpy(buf + len, table[d], (size_t)cb);
        len += cb;
        buf[len] = 0;
        UITimerStart(&s_timeoutInput, kind.tapMs);
        tap = 0;
        lastKey = d;
      } else {
        // Full: the key adds nothing and must not step a character typed with another key.
        lastKey = -1;
      }
    } else if (key == KEY_ALPHA && kind.upper) {
      upper = !upper;
    }
    kind.draw(buf, title);
  }
  return 0;
}

void TitleBar(const char *title, bool convert) {
  UIDispPicture(0, 0, 320, 35, IMG_HEADER);
  if (title) UIDispText(10, 2, 300, 35, 1, convert ? ConvTextForDisp(title) : title, 2, 0);
}

// -1 stands for empty or non-digit text and fails the year range.
int DigitsValue(const char *text) {
  if (!text || !*text) return -1;
  for (const char *p = text; *p; p++)
    if (*p < '0' || *p > '9') return -1;
  return atoi(text);
}

}  // namespace

void DispTitledText(const char *text, const char *title) {
  UIScreenGuard g;
  IDirectFBFont *font = UIDispGetFont(FONT_LATIN, 23);
  int H = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  TitleBar(title, false);
  if (text) UIDispText(10, H + 43, 300, H, 1, text, 1, 2);
  UIDispFlip();
}

int GetLatinText(char *buf, int maxLen, int, const char *title) {
  if (!buf || (int)strlen(buf) > maxLen || kbhit()) return 0;
  static const EntryKind kind{kLatinLower, kLatinUpper, 1, 1000, DispTitledText};
  return RunEntry(kind, buf, maxLen, title);
}

void DispDateEntry(const char *text, const char *title) {
  UIScreenGuard g;
  IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 26);
  int H = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  TitleBar(title, true);
  char line[16] = "";
  // At most 8 digits are taken, as many as the table at has places. "14030" is shown as
  // "1403/0-/--".
  size_t n = text ? strnlen(text, 8) : 0;
  if (n > 0) {
    const char pattern[] = "----/--/--";
    memcpy(line, pattern, sizeof pattern);
    static const int at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (size_t i = 0; i < n; i++) line[at[i]] = text[i];
  }
  UIDispText(10, H + 43, 300, H, 1, line, 1, 2);
  UIDispFlip();
}

bool DateCheckYear(const char *text) {
  int v = text && strlen(text) == 4 ? DigitsValue(text) : -1;
  return v >= DATE_YEAR_MIN && v <= DATE_YEAR_MAX;
}

bool DateCheckMonth(const char *text) {
  int v = text ? atoi(text) : 0;
  return v >= 1 && v <= 12;
}

bool DateCheckDay(const char *text) {
  int v = text ? atoi(text) : 0;
  return v >= 1 && v <= 31;
}

int GetDate(char *buf, int, int, const char *title, char *year, char *month, char *day) {
  // A key already waiting refuses the entry before anything is drawn.
  if (!buf || strlen(buf) >= 9 || kbhit()) return 0;
  // Each key has one character, so a repeat within 100 ms replaces a digit with itself. This
  // absorbs key bounce; "11" needs presses further apart.
  static const EntryKind kind{kDateKeys, nullptr, 1, 100, DispDateEntry};
  if (RunEntry(kind, buf, 8, title) != 1) return 0;
  size_t n = strlen(buf);
  bool ok = n >= 4;
  if (ok) {
    snprintf(year, 5, "%.4s", buf);
    // "14030512" splits into 1403, 05 and 12. A part not typed becomes empty, reads as 0 and fails
    // its check, while a seventh digit alone is a one-digit day.
    snprintf(month, 3, "%.2s", n > 4 ? buf + 4 : "");
    snprintf(day, 3, "%.2s", n > 6 ? buf + 6 : "");
    ok = DateCheckYear(year) && DateCheckMonth(month) && DateCheckDay(day);
  }
  if (!ok) {
    DispMsgBox(MSGBOX_ERROR, "خطا در ورودی تاریخ", "خطا در پردازش", nullptr, 1000);
    return 0;
  }
  return 1;
}

int GetFarsiText(char *buf, int maxLen) {
  if (!buf || (int)strlen(buf) > maxLen || kbhit()) return 0;
  static const EntryKind kind{kFarsiKeys, nullptr, 2, 1000, DrawFarsi};
  return RunEntry(kind, buf, maxLen, nullptr);
}
