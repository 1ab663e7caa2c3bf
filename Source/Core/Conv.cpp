/*
 * Converts bytes, packed decimal, digit texts and integers into one another and calculates on
 * decimal digits. The hex writers share one loop, while packed subtraction and pair addition
 * unpack to text with BcdToAsc, calculate with DecStrSub or DecStrAdd and pack the result with
 * AscToBcd. Addition and subtraction run from the last digit to the first, so both operands must
 * have the same width. The packed side counts bytes and the text side counts digits, which is why
 * calls between them pass 2 * n. Text edits happen in the caller's buffer, so routines that
 * lengthen a text rely on spare room there.
 */
#include "Conv.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Masking first makes any int acceptable: 0x1B gives 'B', the digit of its low four bits.
char NibbleToHexChar(int nibble) {
  nibble &= 0x0F;
  return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

namespace {

unsigned char HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  return 0;
}

// Writes exactly 2 * n characters and no terminator; callers that produce a C string add the zero
// themselves.
void HexOf(const unsigned char *bytes, int n, char *out) {
  for (int i = 0; i < n; ++i) {
    out[2 * i] = NibbleToHexChar(bytes[i] >> 4);
    out[2 * i + 1] = NibbleToHexChar(bytes[i] & 0x0F);
  }
}

}  // namespace

int BinToHexUpper(char *out, const unsigned char *bytes, int n) {
  HexOf(bytes, n, out);
  return 1;
}

// A zero or negative n returns 0 and leaves out without even a terminator, whereas BytesToHexStr
// still writes an empty string.
int BinToHexStrUpper(char *out, const unsigned char *bytes, int n) {
  if (n <= 0) return 0;
  HexOf(bytes, n, out);
  out[2 * n] = 0;
  return 2 * n;
}

void BytesToHex(const unsigned char *bytes, int n, char *out) { HexOf(bytes, n, out); }

void BytesToHexStr(const unsigned char *bytes, int n, char *out) {
  HexOf(bytes, n, out);
  out[2 * (n > 0 ? n : 0)] = 0;
}

void BytesToHexStrAlt(const unsigned char *bytes, char *out, int n) { BytesToHexStr(bytes, n, out); }

void HexToBytes(const char *text, unsigned char *out, int n) {
  for (int i = 0; i < n; ++i) {
    unsigned char v[2];
    for (int k = 0; k < 2; ++k) {
      int c = toupper(static_cast<unsigned char>(text[2 * i + k]));
      // ':' follows '9' in ASCII and 55 is 'A' - 10, so 'F' (70) becomes 15. The characters are
      // not validated; text must supply 2 * n hex digits.
      v[k] = static_cast<unsigned char>(c < ':' ? c - '0' : c - 55);
    }
    out[i] = static_cast<unsigned char>((v[0] << 4) | (v[1] & 0x0F));
  }
}

void HexCharsToBytes(const char *text, int count, unsigned char *out) {
  // Testing i + 1 drops an unpaired last character: a count of 5 writes two bytes.
  for (int i = 0; i + 1 < count; i += 2) {
    unsigned char v[2];
    for (int k = 0; k < 2; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      v[k] = c >= 'A' ? static_cast<unsigned char>(toupper(c) - 55) : (c & 0x0F);
    }
    out[i / 2] = static_cast<unsigned char>((v[0] << 4) | (v[1] & 0x0F));
  }
}

int HexStrToBin(const char *text, unsigned char *out) {
  // This clear ignores the text length, so out needs at least four bytes even for a short text.
  memset(out, 0, 4);
  int len = static_cast<int>(strlen(text));
  for (int i = 0; i < len; i += 2) {
    unsigned char hi = static_cast<unsigned char>(text[i] << 4);
    unsigned char lo = i + 1 < len ? static_cast<unsigned char>(text[i + 1] & 0x0F) : 0;
    out[i / 2] = static_cast<unsigned char>(hi | lo);
  }
  return len;
}

// The characters ':' to '?' pack as 10 to 15, just as the letters do, so '=' becomes 13; anything
// else outside the hex digits becomes 15.
void AscToBcd(unsigned char *out, const char *text, int count) {
  for (int i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= ':' && c <= '?') v = c - ':' + 10;
    else v = 15;
    // An even position assigns the whole byte and zeroes its low half, so out needs no clearing
    // beforehand and "123" packs as 12 30.
    if (i % 2 == 0) out[i / 2] = static_cast<unsigned char>(v << 4);
    else out[i / 2] = static_cast<unsigned char>(out[i / 2] | v);
  }
}

void BcdToAscRaw(char *out, const unsigned char *bcd, int count) {
  for (int i = 0; i < count; ++i) {
    unsigned char v = i % 2 == 0 ? bcd[i / 2] >> 4 : bcd[i / 2] & 0x0F;
    out[i] = static_cast<char>(v > 9 ? 'A' + v - 10 : '0' + v);
  }
}

void BcdToAsc(char *out, const unsigned char *bcd, int count) {
  BcdToAscRaw(out, bcd, count);
  out[count > 0 ? count : 0] = 0;
}

// Tokens end at a comma or a blank, and only "0x" plus two characters yields a byte; others are
// skipped without using a slot, so "0x1A,zz,0x2B" gives 1A 2B. The return value is 0 in every case
// and does not tell how many bytes were stored.
int ParseHexByteList(unsigned char *out, const char *text, int maxBytes) {
  if (!text[0]) {
    memset(out, 0, static_cast<size_t>(maxBytes));
    return 0;
  }
  int n = 0;
  const char *p = text;
  while (*p && n < maxBytes) {
    size_t len = strcspn(p, ", ");
    if (len == 4 && p[0] == '0' && p[1] == 'x')
      out[n++] = static_cast<unsigned char>((HexValue(p[2]) << 4) | HexValue(p[3]));
    p += len;
    if (*p) ++p;
  }
  return 0;
}

void UlongToBytesBE(uint32_t value, int n, unsigned char *out) {
  // Shifting a 32-bit value by 32 or more is undefined, so bytes beyond the fourth from the right
  // are set to 0. With n = 2, 0x12345678 keeps only 56 78.
  for (int i = n - 1, shift = 0; i >= 0; --i, shift += 8)
    out[i] = shift < 32 ? static_cast<unsigned char>(value >> shift) : 0;
}

uint32_t BytesToUlongBE(const unsigned char *bytes, int n, uint32_t *out) {
  // Only the last four bytes fit the result; earlier ones are ignored.
  int from = n > 4 ? n - 4 : 0;
  uint32_t v = 0;
  for (int i = from; i < n; ++i) v = (v << 8) | bytes[i];
  if (out) *out = v;
  return v;
}

long BcdToLong(const unsigned char *bcd, int n, long *out) {
  char digits[64];
  // 31 bytes give 62 digits, which with the terminator fit digits[64]; further bytes are ignored.
  if (n > 31) n = 31;
  BcdToAsc(digits, bcd, 2 * n);
  long v = strtol(digits, NULL, 10);
  if (out) *out = v;
  return v;
}

uint32_t BcdToUlong(const unsigned char *bcd, int n) {
  uint32_t v = 0;
  // Each byte adds two decimal places: 12 34 gives 12 * 100 + 34 = 1234. Larger values wrap modulo
  // 2^32.
  for (int i = 0; i < n; ++i) v = v * 100 + 10 * (bcd[i] >> 4) + (bcd[i] & 0x0F);
  return v;
}

unsigned char BcdHighNibble(unsigned char b) { return b >> 4; }
unsigned char BcdLowNibble(unsigned char b) { return b & 0x0F; }

int UlongToBcd(uint32_t value, int n, unsigned char *out) {
  char text[32];
  if (n <= 0 || n > 10) return -1;
  // The width pads with zeros but never cuts, so a longer result exposes a value that does not
  // fit: 1234 with n = 3 becomes "001234", while 12345 with n = 2 has five digits and is refused.
  int len = snprintf(text, sizeof text, "%0*lu", 2 * n, static_cast<unsigned long>(value));
  if (len != 2 * n) return -1;
  HexCharsToBytes(text, len, out);
  return 0;
}

long AtolN(const char *text, int n, long *out) {
  char buf[16];
  // The precision limits how much of text is read, so a digit field inside a longer record needs
  // no terminator; at most 15 characters count.
  snprintf(buf, sizeof buf, "%.*s", n < 15 ? (n > 0 ? n : 0) : 15, text);
  long v = strtol(buf, NULL, 10);
  if (out) *out = v;
  return v;
}

// Sizes other than 1, 2 and 4 leave out untouched. Copying through memcpy lets out have any
// alignment, and narrowing keeps the low bits: "300" in one byte is 44.
void AscToIntN(void *out, const char *text, int size) {
  long v = strtol(text, NULL, 10);
  if (size == 1) {
    unsigned char b = static_cast<unsigned char>(v);
    memcpy(out, &b, 1);
  } else if (size == 2) {
    int16_t w = static_cast<int16_t>(v);
    memcpy(out, &w, 2);
  } else if (size == 4) {
    int32_t w = static_cast<int32_t>(v);
    memcpy(out, &w, 4);
  }
}

const char *LongLongToStr(int64_t value, int base) {
  // The result lives here, so the next call overwrites it; copy it before converting a second
  // value.
  static char s_out[64];
  if (base < 2 || base > 16) {
    s_out[0] = 0;
    return s_out;
  }
  // Negating as unsigned avoids the signed overflow that the lowest int64_t would cause.
  uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char tmp[66];
  int n = 0;
  do {
    tmp[n++] = "0123456789abcdef"[u % static_cast<unsigned>(base)];
    u /= static_cast<unsigned>(base);
  } while (u);
  int o = 0;
  if (value < 0) s_out[o++] = '-';
  while (n) s_out[o++] = tmp[--n];
  s_out[o] = 0;
  return s_out;
}

// Compares from the left and reports equality at the first non-digit in either text, so numeric
// order needs operands of equal width, padded with zeros.
int CompareDecimalStr(const char *a, const char *b) {
  for (int i = 0; i < 19; ++i) {
    if (!isdigit(static_cast<unsigned char>(a[i])) || !isdigit(static_cast<unsigned char>(b[i]))) return 0;
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Returns 1 when the carry leaves the first digit: "0199" becomes "0200" with 0, "999" becomes
// "000" with 1.
int DecStrIncrement(char *text, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (text[i] != '9') {
      text[i]++;
      return 0;
    }
    text[i] = '0';
  }
  return 1;
}

int DecStrDecrement(char *text, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (text[i] != '0') {
      text[i]--;
      return 0;
    }
    text[i] = '9';
  }
  return 1;
}

int DecStrAdd(const char *a, const char *b, int n, char *out) {
  char sum[256];
  if (n < 0 || n > 254) return 0;
  int carry = 0;
  for (int i = n - 1; i >= 0; --i) {
    int d = (a[i] & 0x0F) + (b[i] & 0x0F) + carry;
    carry = d / 10;
    sum[i + 1] = static_cast<char>('0' + d % 10);
  }
  // The leading '1' is used only when a carry remains: "95" + "17" leaves "12" with carry 1,
  // giving "112" and length 3. Working in sum lets out be one of the operands.
  sum[0] = '1';
  sum[n + 1] = 0;
  const char *r = carry ? sum : sum + 1;
  if (out) strcpy(out, r);
  return static_cast<int>(strlen(r));
}

// Expects a to be at least b; BcdSub orders its operands first for this reason. For "503" - "278"
// the digits come out as 5, 2, 2 from the right, giving "225".
void DecStrSub(const char *a, const char *b, int n, char *out) {
  int borrow = 0;
  for (int i = n - 1; i >= 0; --i) {
    int d = ((a[i] & 0x0F) + 10 - (b[i] & 0x0F) - borrow) % 10;
    // The borrow must be taken before out[i] is stored, or it would compare a changed digit when
    // out is the same buffer as a or b.
    borrow = a[i] < b[i] + borrow;
    out[i] = static_cast<char>('0' + d);
  }
  out[n > 0 ? n : 0] = 0;
}

int DecStrMul(const char *a, const char *b, char *out) {
  int la = static_cast<int>(strlen(a)), lb = static_cast<int>(strlen(b));
  if (la + lb > 100) return -1;
  int work[100] = {0};
  // Columns collect products first and carries are settled afterwards. For "12" * "34" they hold
  // 0, 3, 10, 8, which settle to 0408 and print as "408".
  for (int i = la - 1; i >= 0; --i)
    for (int j = lb - 1; j >= 0; --j) work[i + j + 1] += (a[i] & 0x0F) * (b[j] & 0x0F);
  for (int k = la + lb - 1; k > 0; --k) {
    work[k - 1] += work[k] / 10;
    work[k] %= 10;
  }
  int k = 0;
  while (k < la + lb - 1 && work[k] == 0) ++k;
  char res[101];
  int o = 0;
  for (; k < la + lb; ++k) res[o++] = static_cast<char>('0' + work[k]);
  // Reached when both factors are empty; the product is then "0".
  if (o == 0) res[o++] = '0';
  res[o] = 0;
  if (out) strcpy(out, res);
  return 0;
}

int BcdAdd(unsigned char *a, const unsigned char *b, int n) {
  int carry = 0;
  for (int i = n - 1; i >= 0; --i) {
    int lo = (a[i] & 0x0F) + (b[i] & 0x0F) + carry;
    int hi = (a[i] >> 4) + (b[i] >> 4);
    // Each half is corrected past 9 separately: 58 + 67 gives low 15, so 5 with one carried up,
    // then high 12, so 2 with carry 1.
    if (lo > 9) {
      lo -= 10;
      hi++;
    }
    carry = hi > 9;
    if (carry) hi -= 10;
    a[i] = static_cast<unsigned char>((hi << 4) | lo);
  }
  return carry;
}

int BcdSub(const unsigned char *a, const unsigned char *b, int n, unsigned char *out) {
  char da[128], db[128], dr[128];
  if (n <= 0 || n > 63) return 0;
  BcdToAsc(da, a, 2 * n);
  BcdToAsc(db, b, 2 * n);
  // Both texts have the same width, so byte order is numeric order; out receives the absolute
  // difference and the return value 1 marks a below b.
  int swap = memcmp(da, db, static_cast<size_t>(2 * n)) < 0;
  if (swap) DecStrSub(db, da, 2 * n, dr);
  else DecStrSub(da, db, 2 * n, dr);
  AscToBcd(out, dr, 2 * n);
  return swap;
}

int BcdAddPair(const unsigned char *a, const unsigned char *b, int n, unsigned char *out) {
  char da[128], db[128], sum[130];
  if (n <= 0 || n > 63) return -1;
  BcdToAsc(da, a, 2 * n);
  BcdToAsc(db, b, 2 * n);
  // One digit more than 2 * n means a carry out of the top byte.
  if (DecStrAdd(da, db, 2 * n, sum) != 2 * n) return -1;
  AscToBcd(out, sum, 2 * n);
  return 0;
}

// Passing the previous result as initial continues the checksum over data that arrives in pieces.
unsigned char CalcLrc(const unsigned char *data, int n, unsigned char initial) {
  for (int i = 0; i < n; ++i) initial ^= data[i];
  return initial;
}

uint16_t CalcCrc16(const unsigned char *data, int n) {
  uint16_t reg = 0;
  for (int i = 0; i < n; ++i) {
    reg ^= data[i];
    for (int k = 0; k < 8; ++k) {
      bool out = reg & 1;
      reg >>= 1;
      if (out) reg ^= 0x8005;
    }
  }
  return reg;
}

void XorBytes(unsigned char *a, const unsigned char *b, int n) {
  for (int i = 0; i < n; ++i) a[i] ^= b[i];
}

int IsTripleZero(const char *text) { return strncmp(text, "000", 3) == 0; }

int StrICmp(const char *a, const char *b) {
  // Any null argument gives -1, even when both are null.
  if (!a || !b) return -1;
  for (;; ++a, ++b) {
    if (!*a) return *b ? -1 : 0;
    if (!*b) return 1;
    int ca = toupper(static_cast<unsigned char>(*a)), cb = toupper(static_cast<unsigned char>(*b));
    if (ca != cb) return ca - cb;
  }
}

void TrimLeadingChar(char *text, char ch) {
  size_t k = 0;
  while (text[k] && text[k] == ch) ++k;
  memmove(text, text + k, strlen(text + k) + 1);
}

void TrimTrailingChar(char *text, char ch) {
  size_t len = strlen(text);
  while (len > 0 && text[len - 1] == ch) text[--len] = 0;
}

void TrimChar(char *text, char ch) {
  TrimTrailingChar(text, ch);
  TrimLeadingChar(text, ch);
}

void TrimSpaces(char *text) {
  static const char kWs[] = " \t\n\r";
  size_t len = strlen(text);
  while (len > 0 && strchr(kWs, text[len - 1])) text[--len] = 0;
  // For a text of blanks only, the loop above has already emptied it, so k is 0 and just the
  // terminator moves.
  size_t k = strspn(text, kWs);
  memmove(text, text + k, len - k + 1);
}

void StrToUpper(char *text) {
  // The cast matters for bytes above 0x7F: toupper is undefined for negative values other than
  // EOF.
  for (; *text; ++text) *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

void StrToLower(char *text) {
  for (; *text; ++text) *text = static_cast<char>(tolower(static_cast<unsigned char>(*text)));
}

void ReverseBytes(unsigned char *buf, int n) {
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    unsigned char t = buf[i];
    buf[i] = buf[j];
    buf[j] = t;
  }
}

void ReverseStr(char *text) { ReverseBytes(reinterpret_cast<unsigned char *>(text), static_cast<int>(strlen(text))); }

// Reverses text[0..len) by moving the first character behind the reversed tail.
static void ReverseRec(char *text, size_t len) {
  if (len < 2) return;
  char first = text[0];
  // With "abc" the tail becomes "cb", then moves forward and 'a' goes last, giving "cba". The
  // recursion is as deep as the text is long.
  ReverseRec(text + 1, len - 1);
  memmove(text, text + 1, len - 1);
  text[len - 1] = first;
}

void ReverseStrRecursive(char *text) { ReverseRec(text, strlen(text)); }

char *LeftPadString(char *text, int width, char fill) {
  int len = static_cast<int>(strlen(text));
  if (len >= width) return text;
  char *copy = static_cast<char *>(malloc(static_cast<size_t>(width) + 1));
  // Without memory the text comes back unpadded, and the return value does not show it.
  if (!copy) return text;
  memset(copy, fill, static_cast<size_t>(width - len));
  memcpy(copy + (width - len), text, static_cast<size_t>(len) + 1);
  memcpy(text, copy, static_cast<size_t>(width) + 1);
  free(copy);
  return text;
}

void LeftPadInPlace(char *text, int width, char fill) {
  int len = static_cast<int>(strlen(text));
  if (len >= width) return;
  // The text moves before the fill is written, since the fill covers its old place.
  memmove(text + (width - len), text, static_cast<size_t>(len) + 1);
  memset(text, fill, static_cast<size_t>(width - len));
}

void LeftPadZerosN(char *text, int width) {
  if (width > 254) width = 254;
  char work[255];
  int len = static_cast<int>(strlen(text));
  if (len >= width) return;
  memset(work, '0', static_cast<size_t>(width - len));
  memcpy(work + (width - len), text, static_cast<size_t>(len) + 1);
  memcpy(text, work, static_cast<size_t>(width) + 1);
}

void ClearCopy(void *dst, const void *src, int n) {
  if (n < 0) return;
  if (n > 255) n = 255;
  memset(dst, 0, static_cast<size_t>(n));
  memcpy(dst, src, static_cast<size_t>(n));
}

void CopyBounded(char *dst, const char *src, int size) {
  if (size <= 0) return;
  if (size > 255) size = 255;
  // Clearing first supplies the terminator: size 4 with "abcdef" leaves "abc" and a zero.
  memset(dst, 0, static_cast<size_t>(size));
  size_t len = strlen(src);
  if (len < static_cast<size_t>(size)) memcpy(dst, src, len);
  else memcpy(dst, src, static_cast<size_t>(size) - 1);
}

char *ReplaceInPlace(char *text, const char *pattern, const char *replacement) {
  size_t pl = strlen(pattern), rl = strlen(replacement);
  // strstr finds an empty pattern at every position, so the loop would not end.
  if (pl == 0) return text;
  char *p = text;
  while ((p = strstr(p, pattern)) != NULL) {
    memmove(p + rl, p + pl, strlen(p + pl) + 1);
    memcpy(p, replacement, rl);
    // Continuing behind the replacement keeps a replacement that contains the pattern from being
    // expanded again.
    p += rl;
  }
  return text;
}

void ReplaceCodeF2(char *text) {
  // The work area of the terminal: 554 bytes and a terminator.
  size_t len = strlen(text), grow = 0;
  // Each 0xF2 byte turns into two bytes, so the text grows by one per occurrence; a result that
  // would be too long leaves the text unchanged.
  for (const char *p = text; *p; ++p) grow += static_cast<unsigned char>(*p) == 0xF2;
  if (len + grow > 554) return;
  ReplaceInPlace(text, "\xF2", "\x91\xF3");
}
