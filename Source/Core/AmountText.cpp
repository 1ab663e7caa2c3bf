/*
 * Edits and formats digit texts, cuts fields out of separated texts, supplies Persian labels and
 * takes the card number from track data. Several routines change the caller's buffer in place and
 * may lengthen the text without being told the buffer's size, so the caller must leave the room.
 * Others return static buffers, which all threads share. BcdAmountToStr finishes in
 * AmountAddDecimalPoint, LeadingDigitsToInt builds on CountLeadingDigits, and the token readers go
 * through GetToken, which also serves GetStarListValue.
 */
#include "AmountText.h"

#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "system.h"

// Works from the right end, so shifting the tail never moves characters still to be counted:
// "1234567" with ',' and 3 becomes "1234,567", then "1,234,567". The buffer needs one spare byte
// for each separator inserted.
char *InsertSeparator(char *text, char separator, int group) {
  if (!text || group <= 0) return text;
  int counter = 0;
  for (int p = static_cast<int>(strlen(text)); p >= 1; --p) {
    // A blank where a separator is due gets none, and counter then runs past group, so nothing
    // further left is separated either and blank padding stays whole.
    if (counter == group && text[p - 1] != ' ') {
      memmove(text + p + 1, text + p, strlen(text + p) + 1);
      text[p] = separator;
      counter = 0;
    }
    counter++;
  }
  return text;
}

void StripLeadingZeros(char *text) {
  size_t z = strspn(text, "0");
  // Only zeros, or no characters at all: a single "0" remains, so even an empty text needs a
  // buffer of two bytes.
  if (text[z] == 0) {
    strcpy(text, "0");
    return;
  }
  memmove(text, text + z, strlen(text + z) + 1);
}

// "75" with width 5 becomes "00075"; the buffer must hold width + 1 bytes. A text already that
// long is left alone, not cut.
void LeftPadZeros(char *text, int width) {
  int len = static_cast<int>(strlen(text));
  if (width <= len) return;
  // The terminator is not moved with the digits, so it is written again at the end.
  memmove(text + (width - len), text, static_cast<size_t>(len));
  memset(text, '0', static_cast<size_t>(width - len));
  text[width] = 0;
}

const char *FormatAmountComma(const char *text) {
  static char s_copy[25];
  static char s_out[100];
  size_t len = text ? strlen(text) : 0;
  if (len > 18) {
    s_copy[0] = 0;
    return s_copy;
  }
  // NULL is handled as the empty text. The copy also lets a text of up to three characters be
  // returned without touching s_out.
  memcpy(s_copy, text ? text : "", len + 1);
  if (len <= 3) return s_copy;
  size_t o = 0;
  for (size_t i = 0; i < len; ++i) {
    // Counted from the right end: a comma before every full group of three.
    if (i > 0 && (len - i) % 3 == 0) s_out[o++] = ',';
    s_out[o++] = s_copy[i];
  }
  s_out[o] = 0;
  return s_out;
}

// Drops the last five characters and appends three zeros: "1234567" gives "12000". The longest
// input, 14 characters, leaves 9 + 3 and the terminator, which fills 13 bytes.
void GetBillAmountFromPayId(const char *payId, char *out) {
  size_t len = strlen(payId);
  if (len < 5 || len > 14) {
    out[0] = 0;
    return;
  }
  memcpy(out, payId, len - 5);
  strcpy(out + (len - 5), "000");
}

// Puts the point before the last two digits and returns the new length: "1234" becomes "12.34" and
// gives 5. One or no digit is filled up with zeros, "7" to "0.07", so the buffer needs at least 5
// bytes.
int AmountAddDecimalPoint(char *text) {
  size_t len = strlen(text);
  if (len <= 2) {
    char digits[3] = "00";
    memcpy(digits + (2 - len), text, len);
    snprintf(text, 5, "0.%s", digits);
    return 4;
  }
  // Three bytes move: the two decimals and the terminator.
  memmove(text + len - 1, text + len - 2, 3);
  text[len - 2] = '.';
  return static_cast<int>(len + 1);
}

// Bytes 00 00 00 12 34 56 give "1234.56" and the result 7. With no leading zeros out takes 14
// bytes: 12 digits, the point and the terminator. An all-zero amount is stripped to nothing and
// comes back as "0.00".
int BcdAmountToStr(const unsigned char *bcd6, char *out) {
  char digits[13];
  for (int i = 0; i < 6; ++i) {
    digits[2 * i] = static_cast<char>('0' + (bcd6[i] >> 4));
    digits[2 * i + 1] = static_cast<char>('0' + (bcd6[i] & 0x0F));
  }
  digits[12] = 0;
  size_t z = strspn(digits, "0");
  strcpy(out, digits + z);
  return AmountAddDecimalPoint(out);
}

const char *DigitsToFarsi(const char *text) {
  static char s_out[65];
  size_t o = 0;
  // Each digit takes two bytes, so the bound stops after 32 digits, with the last byte kept for
  // the terminator. Other characters are dropped, separators and signs included.
  for (const char *p = text; *p && o + 2 < sizeof s_out; ++p) {
    if (*p < '0' || *p > '9') continue;
    // U+06F0 + d in UTF-8: DB B0..B9.
    s_out[o++] = static_cast<char>(0xDB);
    s_out[o++] = static_cast<char>(0xB0 + (*p - '0'));
  }
  s_out[o] = 0;
  return s_out;
}

int CountLeadingDigits(const char *text, int n) {
  int i = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  return i;
}

int LeadingDigitsToInt(const char *text, int n) {
  int k = CountLeadingDigits(text, n);
  int v = 0;
  // The low nibble of an ASCII digit is its value: '7' is 0x37. There is no overflow check, so n
  // should stay at 9 or below for an int.
  for (int i = 0; i < k; ++i) v = v * 10 + (text[i] & 0x0F);
  return v;
}

// Skips n separators, then copies up to the next one or the end. Adjacent separators enclose an
// empty field, which is a success: field 1 of "a**b" with '*' is "".
static char *GetToken(const char *text, int n, char *out, size_t outSize, char sep) {
  if (!text || !out || n < 0) return NULL;
  const char *p = text;
  for (int i = 0; i < n; ++i) {
    p = strchr(p, sep);
    if (!p) return NULL;
    ++p;
  }
  const char *end = strchr(p, sep);
  size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
  if (len + 1 > outSize) return NULL;
  memcpy(out, p, len);
  out[len] = 0;
  return out;
}

char *GetTokenDollar(const char *text, int n, char *out, size_t outSize) {
  return GetToken(text, n, out, outSize, '$');
}
char *GetTokenStar(const char *text, int n, char *out, size_t outSize) { return GetToken(text, n, out, outSize, '*'); }
char *GetTokenPipe(const char *text, int n, char *out, size_t outSize) { return GetToken(text, n, out, outSize, '|'); }
char *GetTokenBackslash(const char *text, int n, char *out, size_t outSize) {
  return GetToken(text, n, out, outSize, '\\');
}
char *GetTokenDollar(const char *text, int n, char *out) { return GetToken(text, n, out, SIZE_MAX, '$'); }
char *GetTokenStar(const char *text, int n, char *out) { return GetToken(text, n, out, SIZE_MAX, '*'); }
char *GetTokenPipe(const char *text, int n, char *out) { return GetToken(text, n, out, SIZE_MAX, '|'); }
char *GetTokenBackslash(const char *text, int n, char *out) { return GetToken(text, n, out, SIZE_MAX, '\\'); }

// For "2*15*30" and n 2 the result is 30. A count longer than two characters or a value longer
// than six does not fit its buffer and gives 0, so a result of 0 can also mean failure.
int GetStarListValue(const char *list, int n) {
  char count[3];
  if (!GetTokenStar(list, 0, count, sizeof count)) return 0;
  if (n < 1 || n > TextToInt(count)) return 0;
  char value[7];
  if (!GetTokenStar(list, n, value, sizeof value)) return 0;
  return TextToInt(value);
}

// Meant for stepping through a text: "a;b" puts "a" in out and returns "b", and the next call
// copies "b" and returns NULL. NULL thus marks the last piece as well as a NULL input. out must
// have room for the longest piece.
const char *SplitAtChar(const char *text, char separator, char *out) {
  if (!text) return NULL;
  const char *sep = strchr(text, separator);
  size_t len = sep ? static_cast<size_t>(sep - text) : strlen(text);
  memcpy(out, text, len);
  out[len] = 0;
  return sep ? sep + 1 : NULL;
}

const char *GetTransTypeName(int type) {
  static char s_name[65];
  memset(s_name, 0, sizeof s_name);
  const char *name = "";
  switch (type) {
    case 1:
    case 32: name = "خرید"; break;
    case 2: name = "خرید با شناسه"; break;
    case 5:
    case 33: name = "موجودی"; break;
    case 7:
    case 13: name = "پرداخت قبض"; break;
    case 8: name = "شارژ"; break;
    case 12: name = "خرید کیو آر"; break;
    case 36:
    case 37:
    case 38: name = "خرید نان"; break;
    case 39:
    case 40: name = "خرید آنلاین"; break;
    default: break;
  }
  strcpy(s_name, name);
  return s_name;
}

const char *GetPersianOrdinal(int n) {
  static const char *const kWords[] = {"اول",  "دوم",  "سوم", "چهارم", "پنجم",   "ششم",
                                       "هفتم", "هشتم", "نهم", "دهم",   "یازدهم", "دوازدهم"};
  if (n < 1 || n > 12) return "";
  return kWords[n - 1];
}

int IsMultipleOf20(int n) { return n % 20 == 0; }

int GetPanFromTrack(char *out, char *track2, char *track3) {
  track2[37] = 0;
  track3[104] = 0;
  const char *src;
  size_t len;
  if (track2[0]) {
    // The '=' is looked for in the first 20 characters only, which caps the number at 19 digits. A
    // track 2 that is present but fails here is final; track 3 is not tried.
    const char *eq = static_cast<const char *>(memchr(track2, '=', strnlen(track2, 20)));
    if (!eq) return 12;
    len = static_cast<size_t>(eq - track2);
    if (len < 13 || len > 19) return 12;
    src = track2;
  } else if (track3[0]) {
    const char *eq = static_cast<const char *>(memchr(track3, '=', strnlen(track3, 22)));
    if (!eq) return 12;
    size_t p = static_cast<size_t>(eq - track3);
    if (p < 15 || p > 21) return 12;
    // The two characters before the number on track 3 are skipped, so an '=' at position 15 to 21
    // again means 13 to 19 digits.
    src = track3 + 2;
    len = p - 2;
  } else {
    return 12;
  }
  memcpy(out, src, len);
  out[len] = 0;
  return 0;
}

int IsYektaIdSet(void) {
  char id[15];
  CfgText("ACQS._1.HOST.YEKTAID", id, sizeof id);
  return id[0] != 0;
}

int CheckTranAllowed(void) { return 0; }

void BeepLong(void) { sysBeef(6, 700); }

void BeepTriple(void) {
  for (int i = 0; i < 3; ++i) {
    sysBeef(3, 100);
    sysDelayMs(100);
  }
}

void BeepShort(void) {
  sysBeef(6, 200);
  sysDelayMs(200);
}

void GetDateTimeHex(char *out) {
  BcdDateTime t;
  sysGetTime(&t);
  // The clock gives BCD bytes, so printing them in hex yields the decimal digits: year 0x24 after
  // the fixed 0x20 reads "2024".
  snprintf(out, 15, "%02X%02X%02X%02X%02X%02X%02X", 0x20, t.year, t.month, t.day, t.hour, t.minute, t.second);
}
