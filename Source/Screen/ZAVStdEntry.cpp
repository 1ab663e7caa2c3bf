/*
 * Runs a text box on the keypad. Init sizes the buffers and selects a key map; Run then polls
 * keys, passes them to HandleKey and redraws when the text has changed, until the entry is
 * accepted, cancelled or left idle too long. HandleKey edits m_text only, and BuildDisplayText
 * derives m_display from it, masked and grouped, before each drawing. Repeated presses of one key
 * step through its characters until another key or a pause of half a second closes the tap.
 */
#include "ZAVStdEntry.h"

#include "ZAVUIDisplay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Taps of one key: a NULL-terminated list after the key text.
#define ROW(k, ...) \
  { k, __VA_ARGS__, nullptr }
// A null key text makes GetTapChar pass over the row, so that key only beeps.
#define NOROW \
  { nullptr }

// With a single tap per key a repeated digit is appended at once, without waiting for the tap
// pause.
const EntryKeyMap kDigits = {
    ROW("0", "0"), ROW("1", "1"), ROW("2", "2"), ROW("3", "3"), ROW("4", "4"),
    ROW("5", "5"), ROW("6", "6"), ROW("7", "7"), ROW("8", "8"), ROW("9", "9"),
};
const EntryKeyMap kUpper = {
    NOROW,
    ROW("1", "Q", "Z"),
    ROW("2", "A", "B", "C"),
    ROW("3", "D", "E", "F"),
    ROW("4", "G", "H", "I"),
    ROW("5", "J", "K", "L"),
    ROW("6", "M", "N", "O"),
    ROW("7", "P", "R", "S"),
    ROW("8", "T", "U", "V"),
    ROW("9", "W", "X", "Y"),
};
// Key 1 gives q and z, as in the upper-case table.
const EntryKeyMap kLower = {
    NOROW,
    ROW("1", "q", "z"),
    ROW("2", "a", "b", "c"),
    ROW("3", "d", "e", "f"),
    ROW("4", "g", "h", "i"),
    ROW("5", "j", "k", "l"),
    ROW("6", "m", "n", "o"),
    ROW("7", "p", "r", "s"),
    ROW("8", "t", "u", "v"),
    ROW("9", "w", "x", "y"),
};
const EntryKeyMap kSymbols = {
    ROW("0", ".", ",", "*", "#"), ROW("1", " ", "-", "_"), ROW("2", "+", "="),       ROW("3", "@", "%"),
    ROW("4", "$", "'", "\""),     ROW("5", "!", "?"),      ROW("6", "^", "/", "\\"), ROW("7", "&", "~"),
    ROW("8", "[", "]"),           ROW("9", "{", "}"),
};
// The rows not given are zero-filled, so keys 2 to 9 find no match.
const EntryKeyMap kBinary = {ROW("0", "0"), ROW("1", "1")};
const EntryKeyMap kHex = {
    ROW("0", "0"),
    ROW("1", "1"),
    ROW("2", "2", "A", "B", "C"),
    ROW("3", "3", "D", "E", "F"),
    ROW("4", "4"),
    ROW("5", "5"),
    ROW("6", "6"),
    ROW("7", "7"),
    ROW("8", "8"),
    ROW("9", "9"),
};

#undef ROW
#undef NOROW

// Turns an empty string into null, so a plain null test on m_format or m_mask means that none was
// given. The copy is released with free.
char *CopyOrNull(const char *s) {
  if (!s || !*s) return nullptr;
  return strdup(s);
}

// explicit_bzero is used because a compiler may drop a plain memset on memory that is freed right
// after.
void Wipe(char *p, size_t n) {
  if (p) explicit_bzero(p, n);
}

}  // namespace

cZAVStdEntry::cZAVStdEntry() {}

// During construction the virtual call reaches this class's own Init, not an override in a derived
// class.
cZAVStdEntry::cZAVStdEntry(const char *initial, unsigned int flags, int maxLen, int minLen, const char *format,
                           const char *mask, int align, const EntryKeyMap *keyMap, int border, int idleSeconds, int x,
                           int y, int w, int h, IDirectFBFont *font) {
  Init(initial, flags, maxLen, minLen, format, mask, align, keyMap, border, idleSeconds, x, y, w, h, font);
}

// The sizes to wipe come from m_maxLen, so it must still hold the value the buffers were allocated
// with. The pointers end up null, which makes a second call harmless.
void cZAVStdEntry::Release() {
  // The text may be a PIN or a password: nothing of it stays in freed memory.
  if (m_text) Wipe(m_text, (size_t)(m_maxLen > 0 ? m_maxLen : 0) + 1);
  if (m_display) Wipe(m_display, (size_t)(m_maxLen > 0 ? m_maxLen : 0) * 2 + 2);
  free(m_text);
  free(m_display);
  free(m_format);
  free(m_mask);
  m_text = m_display = m_format = m_mask = nullptr;
}

cZAVStdEntry::~cZAVStdEntry() { Release(); }

void cZAVStdEntry::SetFormat(const char *format) {
  free(m_format);
  m_format = CopyOrNull(format);
}

void cZAVStdEntry::SetMaskChar(const char *mask) {
  free(m_mask);
  m_mask = CopyOrNull(mask);
}

void cZAVStdEntry::Init(const char *initial, unsigned int flags, int maxLen, int minLen, const char *format,
                        const char *mask, int align, const EntryKeyMap *keyMap, int border, int idleSeconds, int x,
                        int y, int w, int h, IDirectFBFont *font) {
  // Has to come before m_maxLen is replaced, as Release wipes by the old length.
  Release();
  m_maxLen = maxLen;
  m_flags = flags;
  m_minLen = minLen;
  m_firstDraw = 1;
  m_changed = 0;
  m_result = 0;
  m_font = nullptr;
  SetFormat(format);
  SetMaskChar(mask);
  m_idleSeconds = idleSeconds;
  m_align = align;
  m_text = (char *)calloc((size_t)(maxLen > 0 ? maxLen : 0) + 1, 1);
  m_length = 0;
  m_full = 0;
  SetText(initial);
  // SetText marks a non-null initial text as a change; the mark is taken back because the user has
  // not edited yet.
  m_changed = 0;
  m_border = border;
  m_x = x;
  m_y = y;
  m_w = w;
  m_h = h;
  m_tap = 0;
  m_lastKey = 0;
  m_fontFile[0] = 0;
  m_fontSize = 0;
  if (!font) {
    // Must be set before SetFont below, which looks up this file when it receives no font.
    snprintf(m_fontFile, sizeof m_fontFile, "%s", FONT_FARSI);
    m_fontSize = 30;
  }
  SetFont(font);
  memset(m_callerMap, 0, sizeof m_callerMap);
  // Copies the pointers only; the caller's strings have to outlive this object.
  if (keyMap) memcpy(m_callerMap, *keyMap, sizeof m_callerMap);
  // Just a starting point: LoadKeyMap moves on to the first mode that the flags allow, so flags 6
  // end up in mode 2.
  m_mode = 1;
  LoadKeyMap();
  // Twice the length leaves room for the separators: 8 digits in pairs need 11 characters and a
  // terminator, and 18 bytes are there.
  m_display = (char *)calloc((size_t)(maxLen > 0 ? maxLen : 0) * 2 + 2, 1);
}

// Without a font and without a file name the present font stays. The object never releases a font,
// so it must remain valid while the box is in use.
void cZAVStdEntry::SetFont(IDirectFBFont *font) {
  if (font) m_font = font;
  else if (g_pUIDisp && m_fontFile[0]) m_font = g_pUIDisp->GetFont(m_fontFile, m_fontSize);
}

// Cuts what does not fit: with m_maxLen 4, "12345" is stored as "1234" and m_full is set. Null
// empties the text without marking a change.
void cZAVStdEntry::SetText(const char *text) {
  if (m_maxLen < 1 || !m_text) return;
  if (!text) {
    m_text[0] = 0;
    m_length = 0;
    m_full = 0;
    return;
  }
  size_t n = strlen(text);
  size_t take = n < (size_t)m_maxLen ? n : (size_t)m_maxLen;
  memcpy(m_text, text, take);
  m_text[take] = 0;
  m_length = (int)take;
  m_full = n >= (size_t)m_maxLen;
  m_changed = 1;
}

// buf must hold the whole text and a terminator, up to m_maxLen + 1 bytes.
void cZAVStdEntry::GetText(char *buf) const {
  if (!buf) return;
  const char *t = m_text ? m_text : "";
  memcpy(buf, t, strlen(t) + 1);
}

// Returns -1 if none of the seven mode bits is set. LoadKeyMap depends on this, since its search
// would otherwise never end.
int cZAVStdEntry::CheckInputMode(unsigned int flags) { return (flags & 0x7F) ? 0 : -1; }

void cZAVStdEntry::NextInputMode() {
  m_mode *= 2;
  // After 64 the doubling gives 128, which is no mode, and the cycle starts again at 1.
  if (m_mode >= 128 || m_mode <= 0) m_mode = 1;
}

int cZAVStdEntry::LoadKeyMap() {
  if (CheckInputMode(m_flags) == -1) {
    memset(m_keyMap, 0, sizeof m_keyMap);
    return -1;
  }
  for (;;) {
    if (m_mode & m_flags) {
      memset(m_keyMap, 0, sizeof m_keyMap);
      const EntryKeyMap *src = nullptr;
      switch (m_mode) {
        case 1: src = &kDigits; break;
        case 2: src = &kUpper; break;
        case 4: src = &kLower; break;
        case 8: src = &kSymbols; break;
        case 16: src = &kBinary; break;
        case 32: src = &kHex; break;
        case 64: src = &m_callerMap; break;
      }
      if (src) memcpy(m_keyMap, *src, sizeof m_keyMap);
      return 0;
    }
    NextInputMode();
  }
}

const char *cZAVStdEntry::ModeTag() const {
  switch (m_mode) {
    case 1: return "[123]";
    case 2: return "[ABC]";
    case 4: return "[abc]";
    case 8: return "[.,*]";
    case 16: return "[01]";
    case 32: return "[HEX]";
    case 64: return "[CST]";
    default: return nullptr;
  }
}

// Closes the current tap. Only here does a text filled by typing become full; until then its last
// character can still be changed by further taps.
void cZAVStdEntry::ResetTap() {
  m_lastKey = 0;
  m_tap = 0;
  if (m_length >= m_maxLen) m_full = 1;
}

// Returns 0 for no character, 2 for the next tap in the row and 1 for a row with a single tap that
// is pressed again. On the upper-case map key 2 gives A, B, C; the fourth press finds no tap 4,
// sets m_tap to 0 and the second pass returns A again.
int cZAVStdEntry::GetTapChar(unsigned short key, char *ch) {
  const char *const *row = nullptr;
  for (int r = 0; r < 10; r++) {
    if (m_keyMap[r][0] && (unsigned char)m_keyMap[r][0][0] == (key & 0xFF)) {
      row = m_keyMap[r];
      break;
    }
  }
  if (!row) return 0;
  for (int pass = 0; pass < 2; pass++) {
    int t = m_tap;
    if (t + 1 <= 9 && row[t + 1]) {
      *ch = row[t + 1][0];
      m_tap = t + 1;
      return 2;
    }
    if (t == 0) return 0;
    if (t == 1) {
      *ch = row[1][0];
      return 1;
    }
    m_tap = 0;  // past the last tap: back to the first
  }
  return 0;
}

void cZAVStdEntry::AppendChar(char c) {
  // A repeated single-tap key can get here with the text at its limit and m_full still 0, so the
  // length is checked again.
  if (m_length >= m_maxLen) return;
  m_text[m_length++] = c;
  m_text[m_length] = 0;
  m_changed = 1;
}

void cZAVStdEntry::ReplaceLastChar(char c) {
  if (m_length == 0) return;
  m_text[m_length - 1] = c;
  m_changed = 1;
}

void cZAVStdEntry::ErrorBeep() { beep(2700, 30); }

// Keys typed ahead stay queued: a digit lost here would be a wrong PIN.
int cZAVStdEntry::HandleKey(unsigned short key) {
  int result = ENTRY_KEY_IGNORED;
  if (key == KEY_BACKSPACE) {
    if (m_length >= 1) {
      m_text[--m_length] = 0;
      m_changed = 1;
      if (m_length < m_maxLen) m_full = 0;
    } else {
      ErrorBeep();
    }
    result = ENTRY_KEY_CHANGED;
  } else if (key == KEY_ENTER) {
    if (m_length >= m_minLen) result = ENTRY_KEY_ACCEPT;
    else ErrorBeep();
  } else if (key == KEY_CANCEL) {
    result = ENTRY_KEY_CANCEL;
  } else if (key >= '0' && key <= '9') {
    bool same = key == m_lastKey;
    // A new key closes the previous tap first; if the text has reached its limit, m_full is set
    // here and the key is refused below.
    if (!same) ResetTap();
    char c = 0;
    int r = m_full ? 0 : GetTapChar(key, &c);
    if (r != 0 && c != 0) {
      // The first press of a key appends, and a further press replaces the character it cycles
      // through. A single-tap row (r == 1) appends every time.
      if (r == 1 || !same) AppendChar(c);
      else ReplaceLastChar(c);
      result = ENTRY_KEY_CHANGED;
    } else {
      ErrorBeep();
    }
  } else if (key == KEY_ALPHA) {
    // The result stays ENTRY_KEY_IGNORED: the text has not changed, and the indicator is drawn
    // right here.
    NextInputMode();
    LoadKeyMap();
    DrawModeIndicator();
  }
  // Stored for every key, so a digit pressed after backspace or a mode change starts a new
  // character.
  m_lastKey = key;
  return result;
}

// Returns 0 on accept, -3 on cancel and -2 on timeout, and keeps the same value for GetResult.
int cZAVStdEntry::Run() {
  unsigned int idleStart = sysGetTimerCount();
  unsigned int tapStart = idleStart;
  DrawFrame();
  ResetTap();
  for (;;) {
    int key = UIPollKey();
    unsigned int now = sysGetTimerCount();
    if (key) {
      int r = HandleKey((unsigned short)key);
      if (r == ENTRY_KEY_ACCEPT) {
        m_result = 0;
        return 0;
      }
      if (r == ENTRY_KEY_CANCEL) {
        m_result = -3;
        return -3;
      }
      if (r == ENTRY_KEY_CHANGED) DrawText(0);
      // Read again after drawing, so the time spent on the screen counts neither as tap pause nor
      // as idle time.
      now = sysGetTimerCount();
      tapStart = now;
      if (m_idleSeconds > 0) idleStart = now;
      continue;
    }
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 it is
    // 0x20. An m_idleSeconds of 0 or less waits without limit.
    if (m_idleSeconds > 0 && now - idleStart >= (unsigned int)m_idleSeconds * 1000u) {
      m_result = ENTRY_RESULT_TIMEOUT;
      return ENTRY_RESULT_TIMEOUT;
    }
    if (now - tapStart > 499) {
      DrawText(1);
      ResetTap();
      tapStart = now;
    }
    sysDelayMs(10);
  }
}

// Counts from the right: "1234567" with n = 3 becomes "1234,567" and then "1,234,567", while "123"
// gets no leading separator. The buffer must have room for the growth.
void cZAVStdEntry::InsertGroupSep(char *text, char sep, int n) {
  if (!text || n <= 0) return;
  int len = (int)strlen(text);
  int count = 0;
  for (int pos = len; pos > 0; pos--) {
    count++;
    // If a space stands to the left, count is not reset, passes n, and no further separator
    // follows.
    if (count == n && pos - 1 > 0 && text[pos - 2] != ' ') {
      // insert sep at pos - 1 (in front of the character just counted)
      memmove(text + pos, text + pos - 1, (size_t)(len - (pos - 1)) + 1);
      text[pos - 1] = sep;
      len++;
      count = 0;
    }
  }
}

void cZAVStdEntry::BuildDisplayText() {
  if (!m_display) return;
  if (m_flags & ENTRY_FLAG_PASSWORD) {
    char m = m_mask && m_mask[0] ? m_mask[0] : '*';
    memset(m_display, m, (size_t)m_length);
    m_display[m_length] = 0;
  } else {
    memcpy(m_display, m_text, (size_t)m_length + 1);
  }
  // Any format other than "XX-XX-XX" groups by thousands. Masked text is grouped too.
  if (m_format) {
    if (strcmp(m_format, "XX-XX-XX") == 0) InsertGroupSep(m_display, '-', 2);
    else InsertGroupSep(m_display, ',', 3);
  }
}

// Draws one nested rectangle per unit of border. It uses g_pUIDisp unchecked, so callers test it
// first.
void cZAVStdEntry::DrawRings(int doubleHeight) {
  for (int i = 0; i < m_border; i++) {
    int h = doubleHeight ? 2 * (m_h - 5 - i) : m_h - 2 * i;
    g_pUIDisp->DrawRectColor(m_x + i, m_y + i, m_w - 5 - 2 * i, h, 0, 0);
  }
}

void cZAVStdEntry::DrawModeIndicator() {
  int bits = 0;
  for (int b = 0; b < 8; b++) bits += (m_flags >> b) & 1;
  // With a single mode there is nothing to switch, so no tag is shown.
  if (bits < 2 || (m_flags & ENTRY_FLAG_PASSWORD) || !g_pUIDisp) return;
  UIScreenGuard g;
  const char *tag = ModeTag();
  g_pUIDisp->SetFontExt(g_pUIDisp->GetFont(FONT_LATIN, 14));
  g_pUIDisp->SetBgColor(2);
  g_pUIDisp->DrawRect(0, 36, 60, 20);
  if (tag) g_pUIDisp->DrawTextBox(0, 36, 30, 20, 0, tag, 0, 0);
  g_pUIDisp->Flip();
  // DrawText sets no font itself, so the box font must be put back after the tag.
  g_pUIDisp->SetFontExt(m_font);
}

void cZAVStdEntry::DrawFrame() {
  if (!g_pUIDisp) return;
  UIScreenGuard g;
  g_pUIDisp->SetFontExt(m_font);
  DrawRings(0);
  DrawModeIndicator();
  DrawText(0);
}

void cZAVStdEntry::DrawText(int commit) {
  if (commit && !(m_flags & ENTRY_FLAG_PASSWORD)) return;
  // Done before the display check, so DisplayText() is up to date even without a screen.
  BuildDisplayText();
  if (!g_pUIDisp) return;
  UIScreenGuard g;
  int b = m_border;
  g_pUIDisp->DrawRect(m_x + b, m_y + b, m_w - 10 - 2 * b, m_h - 2 * b);
  int restAt = 0;
  UIFontFitWidth(m_font, m_display, m_w - 10 - b, &restAt);
  int len = (int)strlen(m_display);
  if (restAt >= len) {
    // Clears down to row 216 to remove a second line left from a longer text. This also wipes the
    // frame, hence the new rings.
    g_pUIDisp->DrawRect(m_x, m_y, 320, 216 - m_y);
    DrawRings(0);
    g_pUIDisp->DrawTextBox(m_x + b, m_y + b + 5, m_w - 10 - b, m_h - b, m_align, m_display, 0, 0);
  } else {
    DrawRings(1);
    char first[sizeof(char) * 256];
    // At most 255 bytes go into first, leaving one for the terminator.
    int n = restAt < (int)sizeof first - 1 ? restAt : (int)sizeof first - 1;
    memcpy(first, m_display, (size_t)n);
    first[n] = 0;
    g_pUIDisp->DrawTextBox(m_x + b, m_y + b + 5, m_w - 10 - b, m_h - b, m_align, first, 0, 0);
    g_pUIDisp->DrawTextBox(m_x + b, m_y + b + m_h - 5, m_w - 10 - b, m_h - b, m_align, m_display + restAt, 0, 0);
    explicit_bzero(first, sizeof first);
  }
  g_pUIDisp->Flip();
}
