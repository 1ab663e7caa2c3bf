/*
 * Shows texts on numbered screen lines and runs the small dialogs built on them: messages, a menu,
 * and string and amount entry. Each dialog keeps its state in local variables and loops: draw
 * under a UIScreenGuard, let the guard's block end, wait for a key, change the state, draw again.
 * Ending the guard before the wait matters, because a dialog may wait for a long time. Input
 * functions work on a private copy and write the caller's buffer only when Enter is accepted.
 * Time-outs count idle time, so a key press starts them anew.
 */
#include "LineScreens.h"

#include "LinkRecords.h"
#include "ScreenLib.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Each string begins with its own digit, and LineGetString steps one character to the right per
// press, then back to the start. Key 2 gives 2, A, B, C, a, b, c and 2 again, so the order here is
// the order the user sees.
const char *const LineKeyLetters[10] = {"0.,*# ~`!@$%^&-+=(){}[]<>_|\\:;\"'?/",
                                        "1QZqz ",
                                        "2ABCabc",
                                        "3DEFdef",
                                        "4GHIghi",
                                        "5JKLjkl",
                                        "6MNOmno",
                                        "7PRSprs",
                                        "8TUVtuv",
                                        "9WXYwxy"};

namespace {

// Used by LineMenuSelect when a menu that expects typed numbers has no title.
const char kDefaultPrompt[] = "PLS INPUT:";

int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

int DispLcdText(int x, int line, int mode, const char *text) {
  UIScreenGuard g;
  const char *v = ConvTextForDisp(text);
  return lcdDisplay(x, line, mode, "%s", v ? v : "");
}

// Time-out and cancel both come back as KEY_CANCEL, so the caller can't tell them apart. Any key
// outside the accepted four starts the full wait again. A null title or text leaves its line
// undrawn.
unsigned char DispTwoLineMsg(const char *title, int useFirst, const char *textA, const char *textB, const char *valueA,
                             const char *valueB, int seconds) {
  {
    UIScreenGuard g;
    lcdCls();
    if (title) lcdDisplay(0, 0, 0x51, "%s", title);
    const char *t = useFirst ? textA : textB;
    if (t) lcdDisplay(0, 2, 1, "%s", t);
    lcdDisplay(0, 4, 1, "%s", valueA ? valueA : "");
    lcdDisplay(0, 6, 1, "%s", valueB ? valueB : "");
    lcdFlip();
  }
  for (;;) {
    int k = UIWaitKeyMs(seconds * 1000);
    if (k == 0 || k == 255) return KEY_CANCEL;
    if (k == KEY_ENTER || k == '1' || k == '2' || k == KEY_CANCEL) return (unsigned char)k;
  }
}

unsigned char DispChoice2(const char *question, const char *choice1, const char *choice2) {
  UIFlushKeys();
  {
    UIScreenGuard g;
    lcdClrLine(2, 7);
    // The "[1]." prefix and the final zero leave 15 bytes for a choice; snprintf cuts the rest
    // before the text is converted.
    char line[20];
    lcdDisplay(0, 2, 0x41, "%s", ConvTextForDisp(question ? question : ""));
    snprintf(line, sizeof line, "[1].%s", choice1 ? choice1 : "");
    lcdDisplay(0, 4, 1, "%s", ConvTextForDisp(line));
    snprintf(line, sizeof line, "[2].%s", choice2 ? choice2 : "");
    lcdDisplay(0, 6, 1, "%s", ConvTextForDisp(line));
    lcdFlip();
  }
  for (;;) {
    int k = UIWaitKeyMs(1000);
    if (k == KEY_ENTER || k == KEY_CANCEL || k == '1' || k == '2') return (unsigned char)k;
  }
}

// Stops at the terminator or at length, whichever comes first. The cast is needed because a plain
// char may be signed and would then never reach 0x80.
int HasNonAscii(const char *text, int length) {
  if (!text || length <= 0) return 0;
  for (int i = 0; i < length && text[i]; i++)
    if ((unsigned char)text[i] >= 0x80) return 1;
  return 0;
}

void DispLineCentred(unsigned char lineAndFlags, const char *text) {
  if (!text) return;
  UIScreenGuard g;
  int line = lineAndFlags & ~0x10;
  lcdClrLine(line, line + 1);
  // Half of the free columns, at 8 units each, go in front: 10 characters start at x = 6 * 4 = 24.
  // Longer texts are cut to 16.
  int n = Min((int)strlen(text), 16);
  lcdDisplay((16 - n) * 4, line, (lineAndFlags & 0x10) ? 0x11 : 1, "%.*s", n, text);
}

void DispCenterLines(int line, const char *text1, const char *text2) {
  line = Min(line, 4);
  DispLineCentred((unsigned char)line, text1);
  DispLineCentred((unsigned char)(line + 2), text2);
}

// Takes digits in the smallest unit and places the point itself: "001234567" with 2 decimals and
// flag 0x80 gives "12,345.67". Flag 0x40 puts a minus sign before the number. The result is always
// 0. The caller must supply an out buffer large enough for prefix, separators and fraction, and
// decimals must not exceed 7, the room in frac.
int FormatLineAmount(const char *prefix, const char *digits, int decimals, char *out, int flags) {
  char d[41];
  snprintf(d, sizeof d, "%.40s", digits ? digits : "");
  const char *p = d;
  while (*p == '0') p++;
  int L = (int)strlen(p);
  char *o = out;
  if (prefix && *prefix) o += sprintf(o, "%.3s ", prefix);
  if (flags & 0x40) *o++ = '-';
  if (L > decimals) {
    int intDigits = L - decimals;
    for (int i = 0; i < intDigits; i++) {
      *o++ = p[i];
      // Counts the whole digits still to come; a comma follows when that is a multiple of three
      // but not zero, so 1234567 becomes 1,234,567.
      int follow = intDigits - i - 1;
      if ((flags & 0x80) && follow > 0 && follow % 3 == 0) *o++ = ',';
    }
  } else {
    *o++ = '0';
  }
  *o = 0;
  if (decimals > 0) {
    char frac[8] = {};
    int have = L > decimals ? decimals : L;
    const char *src = L > decimals ? p + L - decimals : p;
    // Fills up a fraction with too few digits from the left: "5" with 2 decimals has one digit,
    // gets one zero and ends as "0.05".
    int pad = decimals - have;
    memset(frac, '0', (size_t)pad);
    memcpy(frac + pad, src, (size_t)have);
    frac[decimals] = 0;
    sprintf(o, ".%s", frac);
  }
  return 0;
}

void DispLine(const char *text, unsigned char flags) {
  if (!text) return;
  UIScreenGuard g;
  int n = Min((int)(strlen(text) % 256), 16);
  // The low four bits hold the line and the high four the layout. 0x10 clears the screen and
  // ignores the given line, 0x20 centres and 0x40 aligns right; other values start at x 0. For 10
  // characters that means x 24 when centred and 48 when right-aligned.
  int line = flags & 0x0F, x = 0;
  switch (flags & 0xF0) {
    case 0x10:
      lcdCls();
      line = 3;
      x = (16 - n) * 4;
      break;
    case 0x20:
      lcdClrLine(line, line + 1);
      x = (16 - n) * 4;
      break;
    case 0x40: x = (16 - n) * 8; break;
    default: break;
  }
  lcdClrLine(line, line + 1);
  lcdDisplay(x, line, 1, "%.*s", n, text);
}

void DispCenterLine(int clear, const char *text) {
  if (!text) return;
  UIScreenGuard g;
  if (clear) lcdCls();
  char padded[17];
  int n = Min((int)strlen(text), 16);
  // Padding to the full 16 characters makes the title cover the whole line. With an odd rest the
  // extra blank goes behind: 5 characters get 5 in front and 6 after.
  int front = (16 - n) / 2;
  memset(padded, ' ', 16);
  memcpy(padded + front, text, (size_t)n);
  padded[16] = 0;
  lcdDisplay(0, 0, 0x51, "%-16.16s", padded);
}

// Never returns. The guard's block ends before the endless wait, so this thread doesn't keep the
// screen. pause() comes back after a handled signal, which is why it sits in a loop.
void DispFatalError(const char *file, int line) {
  {
    UIScreenGuard g;
    lcdCls();
    int err = 0;
    sysGetLastError(0, &err);
    lcdDisplay(0, 0, 0, "File:%s,\nLine:%d,\nRet:%d", file ? file : "", line, err);
    lcdDisplay(0, 4, 1, "%s", "PLS RECORD");
    lcdDisplay(0, 6, 1, "%s", "THEN RESTART POS");
    lcdFlip();
  }
  // The other threads go on; this one waits for the terminal to be restarted.
  for (;;) pause();
}

// Drops keys pressed before the call, so an earlier press can't answer a new question. With 0
// seconds it waits until a key comes; otherwise 0 means that the time ran out.
int WaitForKey(int seconds) {
  UIFlushKeys();
  if (seconds == 0) {
    int k;
    while ((k = UIWaitKeyMs(1000)) == 0) {
    }
    return k;
  }
  return UIWaitKeyMs(seconds * 1000);
}

// Other keys are ignored, but each one starts the whole time again. With 0 seconds only cancel
// gives 0.
int WaitEnterOrCancel(int seconds) {
  for (;;) {
    int k = WaitForKey(seconds);
    if (k == KEY_ENTER) return 1;
    if (k == KEY_CANCEL || k == 0) return 0;
  }
}

int IsKeyHit(void) {
  UIScreenGuard g;
  return kbhit() ? 1 : 0;
}

// Holds the caller for at least 200 ms, which also delays the next key read in the input loops.
void ErrBeep(void) {
  sysBeef(1, 200);
  sysDelayMs(200);
}

void TripleBeep(void) {
  for (int i = 0; i < 3; i++) {
    sysBeef(6, 60);
    sysDelayMs(80);
  }
}

// Returns the position in items, -1 without a list, -2 for an item lacking its own number under
// flag 0x01, -3 with nothing to show, and -4 on cancel or time-out. Flag 0x01 means that the texts
// carry numbers, 0x02 that the menu adds them; without both, the arrow keys move a highlighted
// row. 0x10 centres the rows as a block.
int LineMenuSelect(const char *title, LineMenuItem *items, int flags, int seconds) {
  UIFlushKeys();
  if (!items) return -1;
  int total = 0, shown = 0, longest = 0;
  bool wide = false;
  // An empty text ends the list, so an array with fewer than 99 items needs such an entry at its
  // end.
  while (total < 99 && items[total].text[0]) {
    const LineMenuItem &it = items[total];
    int len = (int)strnlen(it.text, sizeof it.text);
    if (flags & 0x01) {
      bool numbered = (len >= 2 && it.text[0] >= '0' && it.text[0] <= '9' && it.text[1] == '.') ||
                      (len >= 3 && it.text[0] >= '0' && it.text[0] <= '9' && it.text[1] >= '0' && it.text[1] <= '9' &&
                       it.text[2] == '.');
      if (!numbered) return -2;
    }
    if (it.shown) shown++;
    if (len > longest) longest = len;
    if (HasNonAscii(it.text, len)) wide = true;
    total++;
  }
  if (total == 0 || shown == 0) return -3;
  // Maps visible rows to item positions, since hidden items take no row. With the middle one of
  // three hidden it holds 0 and 2, and choosing the second row returns 2.
  int index[99], n = 0;
  for (int i = 0; i < total; i++)
    if (items[i].shown) index[n++] = i;
  bool typed = (flags & 0x03) != 0;
  int numWidth = (flags & 0x02) ? (n < 10 ? 2 : 3) : 0;
  // Large type has 16 columns and small type 21. A number width of 2 with a longest text of 14
  // just fits the large type; 15 switches to small. Flag 0x40 turns off this automatic choice,
  // while 0x80 or a non-ASCII text forces the large type.
  bool big = (flags & 0x80) || wide || (!(flags & 0x40) && numWidth + longest <= 16);
  int columns = big ? 16 : 21;
  const char *prompt = title && *title ? title : (typed ? kDefaultPrompt : nullptr);
  int rows = big ? 4 : 8;
  if (prompt) rows = big ? 3 : 6;
  bool promptTop = items && prompt && !typed;
  int textWidth = Min(columns - numWidth, longest);
  int spare = columns - numWidth - textWidth;
  int cur = 0, page = 0;
  char number[4] = "";
  for (;;) {
    {
      UIScreenGuard g;
      lcdCls();
      if (prompt) {
        // DispCenterLine takes the screen guard again while this block holds one, so the guard has
        // to allow nesting on one thread.
        if (promptTop) DispCenterLine(1, prompt);
        else lcdDisplay(0, gstPosCapability.words[8] ? 7 : 6, 0x21, "%s", prompt);
      }
      if (typed) lcdDisplay(gstPosCapability.words[8] ? 260 : 112, gstPosCapability.words[8] ? 7 : 6, 1, "%2s", number);
      int first = page * rows;
      lcdSetIcon(8, first > 0);
      lcdSetIcon(9, first + rows < n);
      for (int r = 0; r < rows && first + r < n; r++) {
        int k = first + r;
        const LineMenuItem &it = items[index[k]];
        int x = (flags & 0x10) ? spare * (big ? 4 : 3) : 0;
        int line = (promptTop ? 2 : 0) + r * (big ? 2 : 1);
        int mode = big ? 1 : 0;
        if (!typed && k == cur) mode |= 0x10;
        if (flags & 0x02) lcdDisplay(x, line, mode, "%*d.%.*s", numWidth - 1, k + 1, textWidth, it.text);
        else lcdDisplay(x, line, mode, "%.*s", textWidth, it.text);
      }
      lcdFlip();
    }
    int key = WaitForKey(seconds);
    lcdSetIcon(8, 0);
    lcdSetIcon(9, 0);
    if (key == KEY_CANCEL || key == 0 || key == 255) return -4;
    int pages = (n + rows - 1) / rows;
    if (key == KEY_UP || key == KEY_DOWN) {
      int step = key == KEY_UP ? -1 : 1;
      if (!typed) {
        // Adding n before the remainder keeps the value from going negative: up from row 0 leads
        // to n - 1. The page then follows the row.
        cur = (cur + step + n) % n;
        page = cur / rows;
      } else {
        page = (page + step + pages) % pages;
      }
    } else if (key >= '0' && key <= '9') {
      // With fewer than ten added numbers one digit is unambiguous, so it chooses at once without
      // Enter.
      if (flags & 0x02 && n < 10) {
        int d = key - '0';
        if (d >= 1 && d <= n) {
          cur = d - 1;
          break;
        }
        continue;
      }
      // Without typed numbers numWidth is 0 and the limit becomes -1, so digits have no effect.
      int maxDigits = (flags & 0x01) ? 2 : numWidth - 1;
      size_t len = strlen(number);
      if ((int)len < maxDigits) {
        number[len] = (char)key;
        number[len + 1] = 0;
        // Takes back a digit that makes the number larger than the item count: with 12 items, 1
        // then 5 leaves 1. Numbers carried by the texts must therefore not exceed that count
        // either.
        if (atoi(number) > total) number[len] = 0;
      }
    } else if (key == KEY_CLEAR) {
      number[0] = 0;
    } else if (key == KEY_BACKSPACE) {
      size_t len = strlen(number);
      if (len) number[len - 1] = 0;
    } else if (key == KEY_ENTER) {
      if (!typed) break;
      // Enter without a number turns the page, and from the last one it goes back to the first.
      if (!number[0]) {
        page = (page + 1) % pages;
        continue;
      }
      int want = atoi(number);
      int found = -1;
      for (int k = 0; k < n && found < 0; k++) {
        if (flags & 0x01) {
          // atoi stops at the dot, so "12.Name" compares as 12.
          if (atoi(items[index[k]].text) == want) found = k;
        } else if (k + 1 == want) {
          found = k;
        }
      }
      if (found >= 0) {
        cur = found;
        break;
      }
      number[0] = 0;
    }
  }
  LineMenuItem &chosen = items[index[cur]];
  // Runs after the screen guard has ended and before the return, so an action may open screens of
  // its own.
  if (chosen.action) chosen.action();
  return index[cur];
}

// Returns 0 when accepted and 1 on cancel or time-out, leaving buf unchanged in the second case.
// buf needs maxLen + 1 bytes. Flags 0x08 and 0x10 start with its present text, 0x04 shows
// asterisks, 0x20 limits the text to hex digits, and 0x02 or 0x20 enables the letter key.
int LineGetString(int flags, int minLen, int maxLen, char *buf, unsigned char seconds, unsigned char allowEmpty) {
  int letterKey = gstPosCapability.words[0] == 4 ? KEY_FUNC : KEY_ALPHA;
  char text[513] = "";
  if (maxLen > 512) maxLen = 512;
  if (maxLen < 0) maxLen = 0;
  if ((flags & 0x18) && buf) snprintf(text, sizeof text, "%.*s", maxLen, buf);
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  if (flags & 0x20)
    for (char *p = text; *p; p++)
      if (!isHex(*p)) {
        text[0] = 0;
        break;
      }
  // The first digit replaces the initial text instead of extending it. Only a digit ends this
  // state.
  bool replaceStart = (flags & 0x10) && text[0];
  unsigned int last = sysGetTimerCount();
  for (;;) {
    {
      UIScreenGuard g;
      int len = (int)strlen(text);
      int lines = len == 0 ? 1 : (len + 15) / 16;
      if (lines >= 4) lcdCls();
      else lcdClrLine((4 - lines) * 2, 7);
      char shown[513];
      for (int i = 0; i < len; i++) shown[i] = (flags & 0x04) ? '*' : text[i];
      shown[len] = 0;
      int end = len;
      for (int l = 0; l < 3 && end > 0; l++) {
        int start = end - 16 < 0 ? 0 : end - 16;
        int n = end - start;
        lcdDisplay((16 - n) * 8, 6 - 2 * l, 1, "%.*s", n, shown + start);
        end = start;
      }
      // Cleared here and framed again after the key wait, this small bar blinks as a cursor.
      lcdClrRect(150, 144, 170, 145);
      lcdFlip();
    }
    int key = UIWaitKeyMs(100);
    {
      UIScreenGuard g;
      lcdDrawFrame(150, 144, 170, 145, 1);
      lcdFlip();
    }
    if (!key) {
      sysDelayMs(150);
      // The unsigned difference stays right when the timer wraps around. With seconds 0 there is
      // no time-out.
      if (seconds && sysGetTimerCount() - last >= (unsigned int)seconds * 1000u) return 1;
      continue;
    }
    last = sysGetTimerCount();
    int len = (int)strlen(text);
    if (key == KEY_CANCEL) return 1;
    if (key == KEY_ENTER) {
      if (len >= minLen || (len == 0 && allowEmpty == 1)) {
        if (buf) memcpy(buf, text, (size_t)len + 1);
        return 0;
      }
    } else if (key >= '0' && key <= '9') {
      if (replaceStart) {
        text[0] = 0;
        len = 0;
        replaceStart = false;
      }
      if (len < maxLen) {
        text[len] = (char)key;
        text[len + 1] = 0;
      }
    } else if (key == KEY_CLEAR) {
      text[0] = 0;
    } else if (key == KEY_BACKSPACE) {
      if (len) text[len - 1] = 0;
    } else if (key == letterKey && (flags & 0x22) && len) {
      char c = text[len - 1];
      for (int d = 0; d < 10; d++) {
        const char *s = LineKeyLetters[d];
        const char *at = strchr(s, c);
        if (!at && c >= 'a' && c <= 'z') at = strchr(s, c - 32);
        if (!at) continue;
        // Changes the last character in place: the digit key types it, and each letter key press
        // moves it on, wrapping from the end of the string to its digit.
        char next = at[1] ? at[1] : s[0];
        // A step to a character outside hex is refused with a beep; a 4 stays 4 because G comes
        // next.
        if ((flags & 0x20) && !isHex(next)) {
          ErrBeep();
        } else {
          text[len - 1] = next;
        }
        break;
      }
    }
  }
}

// Returns 0 when accepted, 254 for unusable limits or no buffer, and 255 on cancel or time-out.
// out receives the bare digits without a point, or "0" when nothing was typed and minLen allows
// it. The limit of 12 matches the digits array.
int LineAmountInput(const char *prefix, int decimals, int minLen, int maxLen, char *out, unsigned char seconds,
                    unsigned char flags) {
  if (minLen > maxLen || decimals > 5 || maxLen > 12 || !out) return 254;
  char digits[13] = "";
  unsigned int last = sysGetTimerCount();
  for (;;) {
    {
      UIScreenGuard g;
      lcdClrLine(6, 7);
      char amount[64], line[80];
      FormatLineAmount(nullptr, digits, decimals, amount, flags);
      snprintf(line, sizeof line, "%.4s%s", prefix ? prefix : "", amount);
      if (strlen(line) <= 16) {
        lcdDisplay(0, 6, 1, "%16.16s", line);
      } else {
        size_t al = strlen(amount);
        // Too long for 16 columns: keeps the prefix, two dots and the end of the amount, where new
        // digits appear. With a prefix of 3 the last 11 characters of the amount remain.
        int tail = 16 - (int)strnlen(prefix ? prefix : "", 4) - 2;
        if (tail < 1) tail = 1;
        lcdDisplay(0, 6, 1, "%.4s..%s", prefix ? prefix : "", amount + (al > (size_t)tail ? al - (size_t)tail : 0));
      }
      lcdFlip();
    }
    int key = UIWaitKeyMs(100);
    if (!key) {
      sysDelayMs(150);
      if (seconds && sysGetTimerCount() - last >= (unsigned int)seconds * 1000u) return 255;
      continue;
    }
    last = sysGetTimerCount();
    int len = (int)strlen(digits);
    if (key == KEY_CANCEL) return 255;
    if (key >= '0' && key <= '9') {
      // A leading zero is refused, so the length counts significant digits only.
      if (len < maxLen && !(len == 0 && key == '0')) {
        digits[len] = (char)key;
        digits[len + 1] = 0;
      } else {
        ErrBeep();
      }
    } else if (key == KEY_BACKSPACE) {
      if (len) digits[len - 1] = 0;
      else ErrBeep();
    } else if (key == KEY_CLEAR) {
      digits[0] = 0;
    } else if (key == KEY_ENTER) {
      if (len >= minLen) {
        strcpy(out, len ? digits : "0");
        return 0;
      }
      ErrBeep();
    } else {
      ErrBeep();
    }
  }
}

// Returns the digit, or -1 on cancel or time-out; buf needs two bytes and its present text is the
// first proposal. Enter on an empty line passes LineGetString, since minLen is 0, and the question
// is simply asked again.
int GetNumberLine6(char *buf) {
  for (;;) {
    {
      UIScreenGuard g;
      lcdClrLine(6, 6);
      lcdFlip();
      lcdGoto(120, 6);
    }
    // The time is an unsigned char there, so larger values are capped; 256 would otherwise turn
    // into 0 and wait forever.
    if (LineGetString(0x11, 0, 1, buf, (unsigned char)(PosKeySeconds() < 255 ? PosKeySeconds() : 255), 0) != 0)
      return -1;
    if (buf[0]) return atoi(buf);
  }
}
