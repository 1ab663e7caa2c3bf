// The PIN pad's text link: splitting, the reply's bounds, command words,
// the date of RESCODE and the balance text.
#include "PinpadProtocol.h"

#include <string.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A decimal field of at most 4 digits; -1 when it is none.
int SmallNumber(const PinpadField &f) {
  // Four digits keep the value at 9999 or less, so the sum below cannot overflow. A sign or a
  // space counts as no number.
  if (f.n == 0 || f.n > 4) return -1;
  int v = 0;
  for (size_t i = 0; i < f.n; ++i) {
    if (!IsDigit(f.p[i])) return -1;
    v = v * 10 + (f.p[i] - '0');
  }
  return v;
}

int Two(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

}  // namespace

// The fields point into text, which must outlive them, and nothing is copied or terminated. An
// empty text still gives one empty field. With max 3, "A*B*C*D" gives "A", "B" and "C*D".
int PinpadSplit(const char *text, size_t len, PinpadField *out, int max) {
  if (max <= 0) return 0;
  size_t end = 0;
  while (end < len && text[end] != 0) ++end;
  int count = 0;
  size_t start = 0;
  // The pass at i == end closes the last field, so "A*" gives "A" and an empty field.
  for (size_t i = 0; i <= end; ++i) {
    if (i < end && (text[i] != '*' || count == max - 1)) continue;
    out[count].p = text + start;
    out[count].n = i - start;
    ++count;
    start = i + 1;
  }
  return count;
}

int PinpadFieldCopy(const PinpadField &f, char *out, size_t cap) {
  // A field as long as cap is refused too, since the terminator needs a byte; out is then left
  // untouched.
  if (cap == 0 || f.n >= cap) return -1;
  memcpy(out, f.p, f.n);
  out[f.n] = 0;
  return 0;
}

int PinpadPanOfTrack(const char *track, size_t n, char pan[PINPAD_MAX_PAN + 1]) {
  pan[0] = 0;
  size_t digits = 0;
  while (digits < n && IsDigit(track[digits])) ++digits;
  // The whole run of digits is counted first, so a run of 20 is refused rather than cut to 19.
  if (digits < PINPAD_MIN_PAN || digits > PINPAD_MAX_PAN) return -1;
  // The number ends at the separator, or with the track itself.
  if (digits < n && track[digits] != '=' && track[digits] != 'D') return -1;
  memcpy(pan, track, digits);
  pan[digits] = 0;
  return 0;
}

// The PIN block and the track are judged apart: a reply with a bad track can still set pinOk, and
// the reverse. The zeroing leaves both flags at 0 and the texts terminated on every early return.
void PinpadParseReply(const char *text, size_t len, PinpadReply *r) {
  memset(r, 0, sizeof *r);
  PinpadField f[3];
  int count = PinpadSplit(text, len, f, 3);
  if (count >= 2 && f[1].n == PINPAD_PIN_HEX) {
    bool hex = true;
    for (size_t i = 0; i < f[1].n; ++i) hex = hex && IsHex(f[1].p[i]);
    if (hex) {
      memcpy(r->pinHex, f[1].p, PINPAD_PIN_HEX);
      r->pinOk = 1;
    }
  }
  if (count < 3) return;
  // The track is the told number of characters of the first field, which holds them all.
  int told = SmallNumber(f[2]);
  // The told length may be shorter than the field, and the surplus is dropped. "1234567890123=99"
  // told as 14 keeps the track up to "=".
  if (told < 2 || told > PINPAD_MAX_TRACK2 || (size_t)told > f[0].n) return;
  if (PinpadPanOfTrack(f[0].p, (size_t)told, r->pan) != 0) return;
  memcpy(r->track, f[0].p, (size_t)told);
  r->track[told] = 0;
  r->trackOk = 1;
}

int PinpadCommandOf(const char *text, size_t len) {
  static const struct {
    const char *word;
    int kind;
  } kWords[] = {
      {"BALANCE", PINPAD_CMD_BALANCE}, {"RESCODE", PINPAD_CMD_RESCODE}, {"ECHO", PINPAD_CMD_ECHO},
      {"TRACK", PINPAD_CMD_TRACK},     {"PINPAD", PINPAD_CMD_PINPAD},   {"ZAVTRACKPIN", PINPAD_CMD_TRACKPIN},
      {"ZAVLOGON", PINPAD_CMD_LOGON},
  };
  // Words match as prefixes, so "ECHOKELVO" is an ECHO. The first hit wins: a new word that begins
  // with an existing one must stand before it.
  for (const auto &w : kWords) {
    size_t n = strlen(w.word);
    if (len >= n && memcmp(text, w.word, n) == 0) return w.kind;
  }
  return PINPAD_CMD_NONE;
}

int PinpadDateTimeValid(const char *text, size_t len) {
  if (len != 12) return 0;
  for (size_t i = 0; i < 12; ++i)
    if (!IsDigit(text[i])) return 0;
  const int year = 2000 + Two(text), month = Two(text + 2), day = Two(text + 4);
  if (month < 1 || month > 12 || day < 1) return 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // 240229 passes because 2024 is a leap year; 230229 fails.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return 0;
  return Two(text + 6) < 24 && Two(text + 8) < 60 && Two(text + 10) < 60;
}

void PinpadGroupedAmount(const char *amount, size_t len, char *out, size_t cap) {
  if (cap == 0) return;
  size_t n = 0;
  while (n < len && n < 12 && amount[n] != 0) ++n;
  size_t start = 0;
  while (start < n && amount[start] == '0') ++start;
  char digits[13];
  size_t d = 0;
  for (size_t i = start; i < n; ++i)
    if (IsDigit(amount[i])) digits[d++] = amount[i];
  if (d == 0) digits[d++] = '0';
  size_t o = 0;
  for (size_t i = 0; i < d && o + 1 < cap; ++i) {
    // A comma goes in where the digits left are a multiple of three: "000001250000" leaves 7
    // digits, with commas before the second and the fifth, giving "1,250,000".
    if (i > 0 && (d - i) % 3 == 0) {
      out[o++] = ',';
      if (o + 1 >= cap) break;
    }
    out[o++] = digits[i];
  }
  out[o] = 0;
}
