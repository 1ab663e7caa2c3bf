// Amount texts, field lists, labels and the byte/BCD/decimal conversions.
#include <gtest/gtest.h>

#include <string.h>

#include <limits>
#include <string>

#include "AmountText.h"
#include "Conv.h"
#include "TranObj.h"

namespace {

// Pins down the exact results of the text, amount and number conversions, mostly as tables of an
// input and its expected output. Many of the functions edit the caller's buffer, so the tests copy
// each input into a fresh or refilled buffer before the call. Output buffers are often filled with
// a marker first, to show which bytes a call writes and that a refused call leaves them alone.
// Binary results are turned into hex text so they can be compared as strings.
std::string Hex(const unsigned char *b, size_t n) {
  static const char k[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += k[b[i] >> 4];
    s += k[b[i] & 15];
  }
  return s;
}

// Groups are counted from the right and only between digits, so the spaces before 5678 get no
// comma. Stripping stops at the first character that is not a zero, so leading spaces stay, and
// twelve zeros still leave one.
TEST(AmountText, InPlaceAmountEdits) {
  struct Case {
    const char *in;
    const char *sep3, *stripped;
  };
  const Case cases[] = {
      {"9876543", "9,876,543", "9876543"},
      {"123", "123", "123"},
      {"  5678", "  5,678", "  5678"},
      {"000000015000", "000,000,015,000", "15000"},
      {"000000000000", "000,000,000,000", "0"},
      {"", "", "0"},
      {"1000", "1,000", "1000"},
      {" 123", " 123", " 123"},
  };
  for (const Case &c : cases) {
    char buf[40];
    strcpy(buf, c.in);
    EXPECT_STREQ(InsertSeparator(buf, ',', 3), c.sep3) << c.in;
    strcpy(buf, c.in);
    StripLeadingZeros(buf);
    EXPECT_STREQ(buf, c.stripped) << c.in;
  }
  char buf[20] = "15000";
  LeftPadZeros(buf, 12);
  EXPECT_STREQ(buf, "000000015000");
  // Text already longer than the width is neither cut nor padded.
  strcpy(buf, "123456789012345");
  LeftPadZeros(buf, 12);
  EXPECT_STREQ(buf, "123456789012345");
}

TEST(AmountText, CommaFormatting) {
  struct Case {
    const char *in, *out;
  };
  // Eighteen digits are the most it formats; with nineteen the result is an empty string, not a
  // shortened number.
  for (Case c : {Case{"15000", "15,000"}, Case{"999", "999"}, Case{"9876543", "9,876,543"}, Case{"987654", "987,654"},
                 Case{"5678", "5,678"}, Case{"0", "0"}, Case{"", ""}, Case{"999999999999", "999,999,999,999"},
                 Case{"123456789012345678", "123,456,789,012,345,678"}, Case{"1234567890123456789", ""}}) {
    EXPECT_STREQ(FormatAmountComma(c.in), c.out) << c.in;
  }
}

TEST(AmountText, BillAmountAndDecimalPoint) {
  char out[16];
  // The last five digits are dropped and three zeros added: 0000250018105 leaves 00002500, which
  // becomes 00002500000. With exactly five digits only the zeros remain, while 4 and 15 digits are
  // refused with an empty result.
  GetBillAmountFromPayId("0000250018105", out);
  EXPECT_STREQ(out, "00002500000");
  GetBillAmountFromPayId("12345", out);
  EXPECT_STREQ(out, "000");
  GetBillAmountFromPayId("1234", out);
  EXPECT_STREQ(out, "");
  GetBillAmountFromPayId("123456789012345", out);
  EXPECT_STREQ(out, "");

  struct Case {
    const char *in, *out;
    int len;
  };
  // The number is filled up to three digits before the point goes in, so 5 becomes 0.05. The text
  // grows in place, so the buffer needs room for that; the return value is the new length.
  for (Case c : {Case{"", "0.00", 4}, Case{"5", "0.05", 4}, Case{"25", "0.25", 4}, Case{"125", "1.25", 4},
                 Case{"150000", "1500.00", 7}}) {
    char buf[16];
    strcpy(buf, c.in);
    EXPECT_EQ(AmountAddDecimalPoint(buf), c.len) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  const unsigned char amt[6] = {0x00, 0x00, 0x00, 0x01, 0x50, 0x00};
  const unsigned char zero[6] = {0};
  EXPECT_EQ(BcdAmountToStr(amt, out), 6);
  EXPECT_STREQ(out, "150.00");
  BcdAmountToStr(zero, out);
  EXPECT_STREQ(out, "0.00");
  // Characters other than digits are dropped. Each Farsi digit takes two bytes in UTF-8, and
  // output stops at 64 bytes, so 40 digits give only 32.
  EXPECT_STREQ(DigitsToFarsi("12a3"), "\xDB\xB1\xDB\xB2\xDB\xB3");
  std::string many(40, '7');
  EXPECT_EQ(strlen(DigitsToFarsi(many.c_str())), 64u);
  EXPECT_EQ(CountLeadingDigits("123a5", 5), 3);
  EXPECT_EQ(CountLeadingDigits("12345", 2), 2);
  EXPECT_EQ(LeadingDigitsToInt("0042x", 5), 42);
}

TEST(AmountText, FieldLists) {
  // The pointer types select the three-argument form; GetTokenPipe also has one that takes the
  // output size, used at the end of this test.
  char *(*pipe)(const char *, int, char *) = GetTokenPipe;
  char *(*star)(const char *, int, char *) = GetTokenStar;
  char *(*dollar)(const char *, int, char *) = GetTokenDollar;
  char *(*bslash)(const char *, int, char *) = GetTokenBackslash;
  struct Row {
    char *(*fn)(const char *, int, char *);
    const char *text;
    int n;
    const char *field;
  };
  // Fields count from 0 and empty ones count too: a|b||d has an empty field 2, and a trailing
  // separator adds an empty last field. Asking beyond the last field gives null and leaves the
  // output alone, which is how a caller tells a missing field from an empty one.
  const Row rows[] = {
      {pipe, "a|b||d", 0, "a"},     {pipe, "a|b||d", 2, ""},         {pipe, "a|b||d", 3, "d"},
      {pipe, "a|b||d", 4, nullptr}, {pipe, "a|b|", 2, ""},           {pipe, "abc", 0, "abc"},
      {pipe, "abc", 1, nullptr},    {star, "3*100*250", 1, "100"},   {dollar, "x$y", 1, "y"},
      {bslash, "p\\q\\r", 2, "r"},  {bslash, "p\\q\\r", 3, nullptr}, {pipe, "", 0, ""},
  };
  for (const Row &r : rows) {
    char out[16] = "untouched";
    char *got = r.fn(r.text, r.n, out);
    if (r.field) {
      EXPECT_EQ(got, out) << r.text << " " << r.n;
      EXPECT_STREQ(out, r.field) << r.text << " " << r.n;
    } else {
      EXPECT_EQ(got, nullptr) << r.text << " " << r.n;
      EXPECT_STREQ(out, "untouched") << r.text << " " << r.n;
    }
  }
  // A field longer than the room given is refused, the output left alone.
  char small[4] = "xyz";
  EXPECT_EQ(GetTokenPipe("a|toolong", 1, small, sizeof small), nullptr);
  EXPECT_STREQ(small, "xyz");
  // The size includes the terminator, so three characters just fit into four bytes.
  EXPECT_EQ(GetTokenPipe("a|abc", 1, small, sizeof small), small);
  EXPECT_STREQ(small, "abc");
}

TEST(AmountText, StarListValues) {
  struct Case {
    const char *list;
    int n, value;
  };
  // The first number says how many values follow and limits n: in 3*100*250*75*9 the fourth value
  // is not reachable. Index 0, a negative index and a value missing from the list all give 0, as
  // does a value of seven digits; six are accepted. A result of 0 can therefore also mean failure.
  const Case cases[] = {
      {"3*100*250*75", 2, 250}, {"3*100*250*75", 1, 100},  {"3*100*250*75", 3, 75},
      {"3*100*250*75", 0, 0},   {"3*100*250*75", 4, 0},    {"3*100*250*75*9", 4, 0},
      {"3*100*250", 3, 0},      {"3*100*250", -1, 0},      {"", 1, 0},
      {"2*1234567*5", 1, 0},    {"2*123456*5", 1, 123456},
  };
  for (const Case &c : cases) EXPECT_EQ(GetStarListValue(c.list, c.n), c.value) << c.list << " " << c.n;
}

TEST(AmountText, SplitAtChar) {
  char out[16];
  const char *text = "12:30";
  // The result points into the input just behind the separator, here at 30, so it lives only as
  // long as that text. Without a separator the whole text is copied and null is returned.
  EXPECT_EQ(SplitAtChar(text, ':', out), text + 3);
  EXPECT_STREQ(out, "12");
  EXPECT_EQ(SplitAtChar("1230", ':', out), nullptr);
  EXPECT_STREQ(out, "1230");
  EXPECT_EQ(SplitAtChar(nullptr, ':', out), nullptr);
}

TEST(AmountText, Labels) {
  struct Case {
    int type;
    const char *name;
  };
  // Several types share one label, and an unknown type gives an empty string rather than null, so
  // the result can be printed directly.
  for (Case c : {Case{1, "خرید"}, Case{32, "خرید"}, Case{2, "خرید با شناسه"}, Case{5, "موجودی"}, Case{33, "موجودی"},
                 Case{7, "پرداخت قبض"}, Case{13, "پرداخت قبض"}, Case{8, "شارژ"}, Case{12, "خرید کیو آر"},
                 Case{36, "خرید نان"}, Case{38, "خرید نان"}, Case{39, "خرید آنلاین"}, Case{40, "خرید آنلاین"},
                 Case{3, ""}, Case{41, ""}, Case{0, ""}, Case{-1, ""}}) {
    EXPECT_STREQ(GetTransTypeName(c.type), c.name) << c.type;
  }
  EXPECT_STREQ(GetPersianOrdinal(1), "اول");
  EXPECT_STREQ(GetPersianOrdinal(12), "دوازدهم");
  EXPECT_STREQ(GetPersianOrdinal(0), "");
  EXPECT_STREQ(GetPersianOrdinal(13), "");
  EXPECT_EQ(IsMultipleOf20(40), 1);
  EXPECT_EQ(IsMultipleOf20(41), 0);
  EXPECT_EQ(CheckTranAllowed(), 0);
}

TEST(AmountText, PanFromTracks) {
  struct Case {
    const char *t2, *t3;
    int result;
    const char *pan;
  };
  // A result of 0 means found and 12 not found. The separator must come after 13 to 19 digits.
  // With no track 2 the number is taken from track 3, behind its first two digits, under the same
  // lower limit.
  const Case cases[] = {
      {"6037991234567890=12345", "", 0, "6037991234567890"},
      {"603799123456=1234", "", 12, nullptr},       // separator at 12
      {"6037991234567=1", "", 0, "6037991234567"},  // 13 digits
      {"6037991234567890123=1", "", 0, "6037991234567890123"},
      {"60379912345678901234=1", "", 12, nullptr},  // no '=' within 20
      {"6037991234567890", "", 12, nullptr},
      {"", "016037991234567890=99", 0, "6037991234567890"},
      {"", "01603799123456=99", 12, nullptr},
      {"", "", 12, nullptr},
  };
  for (const Case &c : cases) {
    char t2[64] = {0}, t3[128] = {0}, out[32] = "none";
    strcpy(t2, c.t2);
    strcpy(t3, c.t3);
    EXPECT_EQ(GetPanFromTrack(out, t2, t3), c.result) << c.t2 << c.t3;
    if (c.pan) {
      EXPECT_STREQ(out, c.pan);
    }
  }
}

TEST(Conv, HexAndBcd) {
  unsigned char b[8];
  char t[40];
  memset(t, 'x', sizeof t);
  const unsigned char in[] = {0x01, 0xAB, 0xFF};
  EXPECT_EQ(BinToHexUpper(t, in, 3), 1);
  // The seventh character is still the marker: this variant writes no terminator, while
  // BinToHexStrUpper adds one and returns the text length.
  EXPECT_EQ(std::string(t, 7), "01ABFFx");
  EXPECT_EQ(BinToHexStrUpper(t, in, 3), 6);
  EXPECT_STREQ(t, "01ABFF");
  t[0] = 'q';
  EXPECT_EQ(BinToHexStrUpper(t, in, 0), 0);
  // With no input bytes not even a terminator is written, so the buffer keeps its old text.
  EXPECT_EQ(t[0], 'q');

  HexToBytes("01abFF", b, 3);
  EXPECT_EQ(Hex(b, 3), "01ABFF");
  HexCharsToBytes("c0FfEe", 6, b);
  EXPECT_EQ(Hex(b, 3), "C0FFEE");
  memset(b, 0x77, sizeof b);
  EXPECT_EQ(HexStrToBin("000000015000", b), 12);
  EXPECT_EQ(Hex(b, 6), "000000015000");
  memset(b, 0x77, sizeof b);
  // The return value counts the characters read, not bytes written. Bytes after the converted ones
  // are set to zero, which the 0x77 filling makes visible.
  EXPECT_EQ(HexStrToBin("12", b), 2);
  EXPECT_EQ(Hex(b, 4), "12000000");

  // The separator = becomes the nibble D, as in packed track data. An odd number of characters
  // leaves the last low nibble 0, so 987 gives 98 70.
  AscToBcd(b, "98765=4321", 10);
  EXPECT_EQ(Hex(b, 5), "98765D4321");
  AscToBcd(b, "987", 3);
  EXPECT_EQ(Hex(b, 2), "9870");
  // Letters work in either case, : and ? give A and F, and the remaining characters here, x and
  // the space, become F.
  AscToBcd(b, "aF:?x ", 6);
  EXPECT_EQ(Hex(b, 3), "AFAFFF");
  const unsigned char bcd[] = {0x12, 0x3D, 0x4F};
  BcdToAsc(t, bcd, 6);
  EXPECT_STREQ(t, "123D4F");
  // The length counts digits, not bytes, so an odd one stops after the high nibble of the last
  // byte.
  BcdToAsc(t, bcd, 3);
  EXPECT_STREQ(t, "123");

  memset(b, 0x55, sizeof b);
  // Only entries with two hex digits are taken: 0x1 and zz are skipped without leaving a gap, so
  // FF is the third byte and the fourth keeps its 55.
  ParseHexByteList(b, "0x12,0xab 0x1 zz,0xFF", 8);
  EXPECT_EQ(Hex(b, 4), "12ABFF55");
  ParseHexByteList(b, "", 3);
  EXPECT_EQ(Hex(b, 4), "00000055");
}

TEST(Conv, Numbers) {
  unsigned char b[8];
  // 16909060 is 0x01020304. A wider field gets leading zero bytes, while a narrower one keeps only
  // the low bytes, as C3D4 below shows, without an error.
  UlongToBytesBE(16909060, 6, b);
  EXPECT_EQ(Hex(b, 6), "000001020304");
  uint32_t v = 0;
  EXPECT_EQ(BytesToUlongBE(b, 6, &v), 16909060u);
  EXPECT_EQ(v, 16909060u);
  UlongToBytesBE(0xA1B2C3D4, 2, b);
  EXPECT_EQ(Hex(b, 2), "C3D4");
  const unsigned char bcd[] = {0x01, 0x23, 0x45};
  EXPECT_EQ(BcdToUlong(bcd, 3), 12345u);
  long l = 0;
  EXPECT_EQ(BcdToLong(bcd, 3, &l), 12345);
  EXPECT_EQ(l, 12345);
  EXPECT_EQ(BcdHighNibble(0x9A), 9);
  EXPECT_EQ(BcdLowNibble(0x9A), 10);
  EXPECT_EQ(UlongToBcd(1234, 3, b), 0);
  EXPECT_EQ(Hex(b, 3), "001234");
  b[0] = 0x77;
  // Three bytes hold six digits, so seven are refused with -1 and the output stays as it was,
  // unlike the silent cut of UlongToBytesBE.
  EXPECT_EQ(UlongToBcd(1234567, 3, b), -1);
  EXPECT_EQ(b[0], 0x77);
  EXPECT_EQ(AtolN("12345678901234567890", 4, nullptr), 1234);
  // Fifteen digits at most; a long of 32 bits (the terminal's) holds at its largest instead of wrapping.
  EXPECT_EQ(AtolN("987654321098765432", 30, nullptr),
            sizeof(long) == 8 ? 987654321098765L : std::numeric_limits<long>::max());
  int32_t i32 = 0;
  // The last argument is the size of the target integer in bytes, not the length of the text, and
  // must match the variable passed.
  AscToIntN(&i32, "70000", 4);
  EXPECT_EQ(i32, 70000);
  int16_t i16 = 0;
  AscToIntN(&i16, "300", 2);
  EXPECT_EQ(i16, 300);
  EXPECT_STREQ(LongLongToStr(-255, 16), "-ff");
  EXPECT_STREQ(LongLongToStr(0, 10), "0");
  EXPECT_STREQ(LongLongToStr(5, 2), "101");
  // The smallest value has no positive counterpart in 64 bits, so simply negating it before
  // conversion would overflow.
  EXPECT_STREQ(LongLongToStr(INT64_MIN, 16), "-8000000000000000");
}

TEST(Conv, DecimalTextArithmetic) {
  EXPECT_EQ(CompareDecimalStr("603799", "603800"), -1);
  EXPECT_EQ(CompareDecimalStr("603800", "603799"), 1);
  EXPECT_EQ(CompareDecimalStr("1234567890123456789", "1234567890123456789"), 0);
  // A result of 0 does not prove equality: a text with a non-digit gives 0, and so do these
  // twenty-digit numbers below, which differ in their last digit. Nineteen digits still compare
  // properly.
  EXPECT_EQ(CompareDecimalStr("6037", "60A7"), 0);
  EXPECT_EQ(CompareDecimalStr("12345678901234567891", "12345678901234567892"), 0);

  char t[16];
  strcpy(t, "0999");
  EXPECT_EQ(DecStrIncrement(t, 4), 0);
  EXPECT_STREQ(t, "1000");
  strcpy(t, "9999");
  // The width is fixed, so 9999 wraps to 0000 and the return value 1 reports the carry;
  // decrementing reports a borrow in the same way.
  EXPECT_EQ(DecStrIncrement(t, 4), 1);
  EXPECT_STREQ(t, "0000");
  strcpy(t, "1000");
  EXPECT_EQ(DecStrDecrement(t, 4), 0);
  EXPECT_STREQ(t, "0999");
  strcpy(t, "0000");
  EXPECT_EQ(DecStrDecrement(t, 4), 1);
  EXPECT_STREQ(t, "9999");

  char out[128];
  // A carry makes the sum one digit longer than the inputs, so the output needs room for that
  // digit and the terminator. Subtraction keeps the width and wraps: 001 - 002 gives 999.
  DecStrAdd("999", "001", 3, out);
  EXPECT_STREQ(out, "1000");
  DecStrAdd("123", "456", 3, out);
  EXPECT_STREQ(out, "579");
  DecStrSub("100", "001", 3, out);
  EXPECT_STREQ(out, "099");
  DecStrSub("001", "002", 3, out);
  EXPECT_STREQ(out, "999");
  DecStrMul("000", "25", out);
  EXPECT_STREQ(out, "0");
  DecStrMul("12", "12", out);
  EXPECT_STREQ(out, "144");
  DecStrMul("999999999999", "999999999999", out);
  EXPECT_STREQ(out, "999999999998000000000001");
  std::string big(60, '9');
  strcpy(out, "keep");
  // The product would have 120 digits; it is refused with -1 before anything is written.
  EXPECT_EQ(DecStrMul(big.c_str(), big.c_str(), out), -1);
  EXPECT_STREQ(out, "keep");

  unsigned char a[2] = {0x09, 0x99};
  const unsigned char one[2] = {0x00, 0x01};
  EXPECT_EQ(BcdAdd(a, one, 2), 0);
  EXPECT_EQ(Hex(a, 2), "1000");
  unsigned char c[2] = {0x99, 0x99};
  EXPECT_EQ(BcdAdd(c, one, 2), 1);
  EXPECT_EQ(Hex(c, 2), "0000");
  unsigned char r[2];
  const unsigned char x[2] = {0x10, 0x00}, y[2] = {0x00, 0x01};
  EXPECT_EQ(BcdSub(x, y, 2, r), 0);
  EXPECT_EQ(Hex(r, 2), "0999");
  // When the second number is larger, the result is the plain difference, 1000 - 1 = 0999, and 1
  // marks it as negative. This differs from DecStrSub, which wraps.
  EXPECT_EQ(BcdSub(y, x, 2, r), 1);
  EXPECT_EQ(Hex(r, 2), "0999");
  EXPECT_EQ(BcdAddPair(x, y, 2, r), 0);
  EXPECT_EQ(Hex(r, 2), "1001");
  const unsigned char n9[2] = {0x99, 0x99};
  // Overflow is -1 here, while BcdAdd reports its carry as 1.
  EXPECT_EQ(BcdAddPair(n9, y, 2, r), -1);
}

TEST(Conv, CheckValuesAndTexts) {
  EXPECT_EQ(CalcCrc16(reinterpret_cast<const unsigned char *>("abc"), 3), 0x4250);
  const unsigned char one = 0x01;
  EXPECT_EQ(CalcCrc16(&one, 1), 0x9705);
  EXPECT_EQ(CalcCrc16(nullptr, 0), 0);
  // The bytes are XORed together from the start value: 0x61 ^ 0x62 ^ 0x63 = 0x60.
  EXPECT_EQ(CalcLrc(reinterpret_cast<const unsigned char *>("abc"), 3, 0), 0x60);
  unsigned char a[2] = {0xF0, 0x0F};
  const unsigned char b[2] = {0xFF, 0xFF};
  XorBytes(a, b, 2);
  EXPECT_EQ(Hex(a, 2), "0FF0");
  EXPECT_EQ(IsTripleZero("0001"), 1);
  EXPECT_EQ(IsTripleZero("0010"), 0);
  EXPECT_EQ(StrICmp("abc", "ABC"), 0);
  // When one text is the start of the other, the shorter sorts first; null sorts before a text and
  // is not read.
  EXPECT_EQ(StrICmp("ab", "abc"), -1);
  EXPECT_EQ(StrICmp("abc", "ab"), 1);
  EXPECT_EQ(StrICmp(nullptr, "a"), -1);
  EXPECT_LT(StrICmp("abc", "abd"), 0);

  struct Case {
    void (*fn)(char *, char);
    const char *in, *out;
  };
  for (Case c : {Case{TrimLeadingChar, "00120", "120"}, Case{TrimTrailingChar, "00120", "0012"},
                 Case{TrimChar, "00120", "12"}, Case{TrimChar, "000", ""}}) {
    char buf[16];
    strcpy(buf, c.in);
    c.fn(buf, '0');
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char buf[32];
  strcpy(buf, " \t ab c\r\n");
  TrimSpaces(buf);
  EXPECT_STREQ(buf, "ab c");
  strcpy(buf, "Ab1z");
  StrToUpper(buf);
  EXPECT_STREQ(buf, "AB1Z");
  StrToLower(buf);
  EXPECT_STREQ(buf, "ab1z");
  ReverseStr(buf);
  EXPECT_STREQ(buf, "z1ba");
  ReverseStrRecursive(buf);
  EXPECT_STREQ(buf, "ab1z");
  strcpy(buf, "42");
  EXPECT_STREQ(LeftPadString(buf, 6, '0'), "000042");
  // The text already has six characters, so a width of 4 changes nothing.
  EXPECT_STREQ(LeftPadString(buf, 4, '0'), "000042");
  strcpy(buf, "42");
  LeftPadInPlace(buf, 5, '*');
  EXPECT_STREQ(buf, "***42");
  strcpy(buf, "7");
  LeftPadZerosN(buf, 3);
  EXPECT_STREQ(buf, "007");
  // The limit includes the terminator, so at most three characters are copied.
  CopyBounded(buf, "abcdef", 4);
  EXPECT_STREQ(buf, "abc");
  CopyBounded(buf, "ab", 4);
  EXPECT_STREQ(buf, "ab");
  strcpy(buf, "a-b-c");
  // Inserted text is not searched again, or replacing a dash by two would never end. The text
  // grows from 5 to 7 characters in place, so the buffer must have the room.
  EXPECT_STREQ(ReplaceInPlace(buf, "-", "--"), "a--b--c");
  EXPECT_STREQ(ReplaceInPlace(buf, "--", ""), "abc");
  strcpy(buf, "x\xF2y\xF2");
  // Each F2 byte becomes the two bytes 91 F3, so the text grows by one byte per match, here from 4
  // to 6.
  ReplaceCodeF2(buf);
  EXPECT_STREQ(buf, "x\x91\xF3y\x91\xF3");
}

}  // namespace
