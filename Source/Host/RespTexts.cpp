/*
 * Turns response codes into screen and receipt texts, and checks or formats short text values. The
 * converters are thin wrappers over ScreenText and ReceiptText, which differ in how they treat
 * codes without a text. Both read the code through CodeValue and write through Out, and a table
 * cell holding g_RespConditional is resolved at call time from the state of the transaction. The
 * functions after the converters stand alone, and their results differ in sense: the date and time
 * checks return 0 for valid text, CheckMod11Id returns 1.
 */
#include "RespTexts.h"

#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "RespTextTables.h"
#include "TranObj.h"

namespace {

enum { STANDARD = 0, SPECIAL = 1, CAMPAIGN = 2 };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a code that is a whole number: leading blanks, a sign, digits
// and nothing after them. Zero only from "00", the one code the flows take for
// approval, so that no other text ever reads as success. Large values are
// clamped; they lie beyond every table anyway.
bool CodeValue(const char *code, long *value) {
  if (!code) return false;
  const char *p = code;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  if (!IsDigit(*p)) return false;
  long v = 0;
  // Once the value reaches 1000000, further digits are skipped rather than added, so a long code
  // cannot overflow yet is still checked to its end.
  for (; IsDigit(*p); ++p)
    if (v < 1000000) v = v * 10 + (*p - '0');
  if (*p) return false;
  // Compares the whole original text, so "0", "000", "-0" and " 00" are refused.
  if (v == 0 && strcmp(code, "00") != 0) return false;
  *value = neg ? -v : v;
  return true;
}

// Appends to a bounded output, never splitting a UTF-8 character.
class Out {
 public:
  Out(char *buf, size_t size) : buf_(buf), size_(size) {
    if (size_) buf_[0] = 0;
  }
  void Add(const char *text) {
    if (!size_ || !text || full_) return;
    size_t n = strlen(text);
    if (len_ + n + 1 > size_) {
      // What follows a cut would read as part of the cut text.
      full_ = true;
      // Keeps what fits, then steps back while the first dropped byte is a UTF-8 continuation
      // byte. With 6 bytes of room and three two-byte letters, n goes from 5 to 4 and two whole
      // letters remain.
      n = size_ - 1 - len_;
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    memcpy(buf_ + len_, text, n);
    len_ += n;
    buf_[len_] = 0;
  }

 private:
  char *buf_;
  size_t size_;
  size_t len_ = 0;
  bool full_ = false;
};

bool EasyPurchase() { return TranRec().bEasyPurchase || TranRec().bIsAsanKharidDarou; }

const char *ScreenConditional(long n) {
  if (n == 33) return g_RespCode33Screen[IsSaleType_Alg68_69() ? 0 : 1];
  if (n == 66) return g_RespCode66Screen[EasyPurchase() ? 0 : 1];
  // Any marked code other than 33 and 66 lands here, so marking another table cell needs a branch
  // of its own above.
  return g_RespCode77Screen[EasyPurchase() ? 0 : 1];
}

char *ScreenText(int table, const char *code, char *out, size_t size) {
  if (!out) return out;
  Out o(out, size);
  long n = 0;
  const char *text = nullptr;
  if (CodeValue(code, &n) && n >= 0 && n < RESP_SCREEN_CODES) text = g_RespScreenTexts[table][n];
  // The marker is recognised by its address, not by its content.
  if (text == g_RespConditional) text = ScreenConditional(n);
  if (text) {
    o.Add(text);
  } else {
    o.Add(g_RespTextFailed);
    o.Add("\n");
    o.Add(code);
  }
  return out;
}

char *ReceiptText(int table, const char *code, char *out, size_t size) {
  if (!out) return out;
  Out o(out, size);
  if (!code || !code[0]) {
    o.Add(g_RespTextFailed);
    return out;
  }
  long n = 0;
  const bool number = CodeValue(code, &n);
  // A negative code gives the bare failure text in the standard table; in the other tables it
  // falls through to the error word and the code.
  if (number && n < 0 && table == STANDARD) {
    o.Add(g_RespTextFailed);
    return out;
  }
  if (number && n == 0) {
    o.Add(g_RespTextOk);
    return out;
  }
  // Codes 94 to 99 have a screen cell but no receipt cell, so "95" prints as the error word
  // followed by 95.
  const char *text = number && n > 0 && n < RESP_RECEIPT_CODES ? g_RespReceiptTexts[table][n] : nullptr;
  if (text == g_RespConditional) {
    if (EasyPurchase()) {
      o.Add(g_RespCode77Receipt[0]);
      return out;
    }
    text = g_RespCode77Receipt[1];
  }
  o.Add(text ? text : g_RespTextError);
  o.Add(" ");
  o.Add(code);
  return out;
}

// Stops at the first character that is not a digit, so a short text is not read past its NUL.
// Characters after the first n are not looked at.
int Digits(const char *text, int n, int *values) {
  for (int i = 0; i < n; ++i) {
    if (!IsDigit(text[i])) return 0;
    values[i] = text[i] - '0';
  }
  return 1;
}

}  // namespace

// The overload without a size assumes that the buffer holds RESP_TEXT_SIZE bytes; a smaller one
// must use the other overload.
#define RESP_CONVERTER(name, kind, table)                                                             \
  char *name(const char *code, char *out, size_t outSize) { return kind(table, code, out, outSize); } \
  char *name(const char *code, char *out) { return kind(table, code, out, RESP_TEXT_SIZE); }
RESP_CONVERTER(ConvRespCode1, ScreenText, STANDARD)
RESP_CONVERTER(ConvRespCodeSpecial, ScreenText, SPECIAL)
RESP_CONVERTER(ConvRespCodeCampaign, ScreenText, CAMPAIGN)
RESP_CONVERTER(ConvRespCode2, ReceiptText, STANDARD)
RESP_CONVERTER(ConvRespCodeSpecialPrint, ReceiptText, SPECIAL)
RESP_CONVERTER(ConvRespCode3, ReceiptText, CAMPAIGN)

int CheckYearMonth(const char *text) {
  int d[4];
  if (!text || !Digits(text, 4, d)) return 1;
  const int month = d[2] * 10 + d[3];
  return month >= 1 && month <= 12 ? 0 : 1;
}

int CheckTimeText(const char *text) {
  int d[6];
  if (!text || !Digits(text, 6, d)) return 1;
  return d[0] * 10 + d[1] <= 23 && d[2] * 10 + d[3] <= 59 && d[4] * 10 + d[5] <= 59 ? 0 : 1;
}

int CheckDateText(const char *text) {
  int d[8];
  if (!text || !Digits(text, 8, d)) return 1;
  const int year = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
  const int month = d[4] * 10 + d[5];
  const int day = d[6] * 10 + d[7];
  if (month < 1 || month > 12 || day < 1 || day > 31) return 1;
  if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return 1;
  if (month == 2) {
    // Gregorian rule: "20000229" passes, "19000229" does not.
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    if (day > (leap ? 29 : 28)) return 1;
  }
  return 0;
}

int FormatHundredths(char *out, int value) {
  // Widening first lets the lowest int be negated without overflow. The sign is printed apart
  // because the whole part may be zero: -5 gives "-0.05". A 32-bit value needs up to 13 bytes with
  // the NUL.
  const long long v = value;
  const long long a = v < 0 ? -v : v;
  return sprintf(out, "%s%lld.%02lld", v < 0 ? "-" : "", a / 100, a % 100);
}

int CheckMod11Id(const char *text, int mode) {
  if (!text) return -1;
  const size_t len = strlen(text);
  if (len < 6 || len > 26 || (mode != 1 && mode != 2)) return -1;
  // Mode 1 has the check digit last; mode 2 has it second to last and ignores the final character.
  const size_t check = mode == 1 ? len - 1 : len - 2;
  int sum = 0;
  for (size_t k = 0; k < check; ++k) {
    const char c = text[check - 1 - k];
    // Weights run 2 to 7 from the right and repeat; a character that is not a digit adds nothing
    // but still uses up its weight.
    sum += (IsDigit(c) ? c - '0' : 0) * static_cast<int>(2 + k % 6);
  }
  const int r = sum % 11;
  // For "123455" in mode 1 the sum is 10 + 12 + 12 + 10 + 6 = 50, the remainder 6 and the check
  // digit 11 - 6 = 5, so it passes. Remainders 0 and 1 would give 11 and 10, hence '0'.
  const char expected = r < 2 ? '0' : static_cast<char>('0' + 11 - r);
  return text[check] == expected ? 1 : -1;
}
