// Response-code texts: known codes of every converter, the edge rows of each
// table and the texts that hang on the transaction, against the texts they must give.
#include <stdio.h>
#include <string.h>

#include <string>

#include "RespTexts.h"
#include "host_env.h"

namespace {

using Conv = char *(*)(const char *, char *);

// The transaction a text may depend on.
enum Tran { kPlain, kEasy, kDarou, kAlg68, kAlg69Easy, kAlg67, kType2Alg68 };

// Writes both settings and both flags on every call, so nothing of the previous row's transaction
// carries over to the next.
void SetTran(Tran t) {
  // Status "1" goes with the algorithms 68, 69 and 67. kType2Alg68 pairs 68 with status "2", to
  // show that the algorithm number alone does not change a text.
  const char *status = t == kAlg68 || t == kAlg69Easy || t == kAlg67 ? "1" : t == kType2Alg68 ? "2" : "0";
  const char *alg = t == kAlg68 || t == kType2Alg68 ? "68" : t == kAlg69Easy ? "69" : t == kAlg67 ? "67" : "0";
  HostEnv::Key("SALE_TYPE.STATUS", status);
  HostEnv::Key("SALE_ALGORITHM.NO", alg);
  // kAlg69Easy is the one case that combines a flag with the sale settings.
  g_TranObj.bEasyPurchase = t == kEasy || t == kAlg69Easy;
  g_TranObj.bIsAsanKharidDarou = t == kDarou;
}

// Of the codes tried in these tests, only "00" may give this text.
const char kOk[] = "عملیات موفق";
// Stands alone for some codes, such as 96 and 99 on the standard screen, and is the first line of
// the texts that show an unlisted code.
const char kFailed[] = "عملیات ناموفق";

// SetTran writes settings through HostEnv, so the tests that call it need env_ to exist first.
class RespTexts : public ::testing::Test {
 protected:
  HostEnv env_;
};

// Screen and receipt converters differ in how they treat the code. The screens read it as a
// number, so "1" and "01" give the same text and "+5" is accepted. The receipts put the code
// behind the text exactly as it came, so "1" ends in 1 and "01" in 01.
TEST_F(RespTexts, KnownCodesGiveTheirTexts) {
  struct Row {
    const char *conv;
    // The same names are also called with a buffer size further down. Storing them as Conv picks
    // the two-argument form.
    Conv f;
    // Matters for 33, 66 and 77. On the standard screen, 33 changes its text for status 1 with
    // algorithm 68 or 69, but not for 67 or for status 2. There 66 follows the easy purchase flag
    // and 77 the bIsAsanKharidDarou flag, while the campaign converters ignore both flags for 77.
    Tran tran;
    const char *code;
    // A std::string, because some of the expected texts are put together at run time from failed
    // and the code.
    std::string want;
  };
  // The screens show a code without a text of its own on a second line: "02" on the standard
  // screen gives the failure text, a line break and 02.
  const std::string failed = std::string(kFailed) + "\n";
  // The same code can have different texts on different converters, so each row names its own. 02
  // is a plain failure on the standard screen but a specific text for campaigns, and 31 differs
  // between screens by a single blank. Such small differences are part of what is expected here.
  const Row rows[] = {
      // The standard screen.
      {"ConvRespCode1", ConvRespCode1, kPlain, "00", kOk},
      {"ConvRespCode1", ConvRespCode1, kPlain, "01", "از انجام تراکنش صرف نظر شد"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "1", "از انجام تراکنش صرف نظر شد"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "+5", "ایراد کارت یا مرکز"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "02", failed + "02"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "31", "پذیرنده  پشتیبانی نمی شود"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "51", "موجودی کافی نیست"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "57", "تراکنش نامعتبر 57"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "58", "پایانه مجاز نمی باشد"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "75", "کارت مسدود شد"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "96", kFailed},
      {"ConvRespCode1", ConvRespCode1, kPlain, "98", failed + "98"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "99", kFailed},
      {"ConvRespCode1", ConvRespCode1, kPlain, "100", failed + "100"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "-3", failed + "-3"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "5X", failed + "5X"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "33", "تاریخ عضویت در آسان خریدمنقضی شده است"},
      {"ConvRespCode1", ConvRespCode1, kAlg68, "33", "تاریخ عضویت منقضی شده است"},
      {"ConvRespCode1", ConvRespCode1, kAlg69Easy, "33", "تاریخ عضویت منقضی شده است"},
      {"ConvRespCode1", ConvRespCode1, kAlg67, "33", "تاریخ عضویت در آسان خریدمنقضی شده است"},
      {"ConvRespCode1", ConvRespCode1, kType2Alg68, "33", "تاریخ عضویت در آسان خریدمنقضی شده است"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "66", "مسدودی حساب"},
      {"ConvRespCode1", ConvRespCode1, kEasy, "66", "حساب منقضی شده است"},
      {"ConvRespCode1", ConvRespCode1, kPlain, "77", "روز مالی صحیح نیست"},
      {"ConvRespCode1", ConvRespCode1, kDarou, "77", "مشتری محدود شده است"},
      // The fuel and gas card screen.
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "00", kOk},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "02", failed + "02"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "31", "پذیرنده پشتیبانی نمی شود"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kAlg68, "33", "تاریخ عضویت منقضی شده است"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "33", "تاریخ عضویت در آسان خریدمنقضی شده است"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "57", "57 تراکنش نا معتبر"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kEasy, "66", "مسدودی حساب"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kEasy, "77", "روز مالی صحیح نیست"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "78", "مصرف کننده مورد تایید نیست"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "84", "خطای وب سرویس"},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "99", kFailed},
      {"ConvRespCodeSpecial", ConvRespCodeSpecial, kPlain, "-1", failed + "-1"},
      // The campaign and QR screen.
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "00", kOk},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "01", failed + "01"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "02", "اصلاحیه این تراکنش قبلا ارسال شده"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kAlg68, "33", "کارت منقضی شده است"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "57", "57 تراکنش نا معتبر"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "60", "محدودیت روزانه کارت سپری شده است"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kEasy, "77", "روز مالی صحیح نیست"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "84", failed + "84"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "85", "شماره فاکتور اشتباه است"},
      {"ConvRespCodeCampaign", ConvRespCodeCampaign, kPlain, "99", kFailed},
      // The standard receipt: the text, a blank and the code as it came.
      {"ConvRespCode2", ConvRespCode2, kPlain, "00", kOk},
      {"ConvRespCode2", ConvRespCode2, kPlain, "", kFailed},
      {"ConvRespCode2", ConvRespCode2, kPlain, "-3", kFailed},
      {"ConvRespCode2", ConvRespCode2, kPlain, "01", "تراکنش انجام نشد 01"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "1", "تراکنش انجام نشد 1"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "23", "کارمزد ارسالی پذیرنده غیر قابل قبول است 23"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "31", "پذیرنده  پشتیبانی نمی شود 31"},
      {"ConvRespCode2", ConvRespCode2, kAlg68, "33", "تاریخ انقضای کارت سپری شده است 33"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "51", "موجودی کافی نیست 51"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "57", "تراکنش نا معتبر 57"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "58", "عملیات ناموفق 58"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "76", "خطای 76"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "77", "روز مالی صحیح نیست 77"},
      {"ConvRespCode2", ConvRespCode2, kEasy, "77", "مشتری محدود شده است"},
      {"ConvRespCode2", ConvRespCode2, kDarou, "77", "مشتری محدود شده است"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "93", "عدم پاسخ از سوئیچ صادر کننده 93"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "94", "خطای 94"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "96", "خطای 96"},
      {"ConvRespCode2", ConvRespCode2, kPlain, "A", "خطای A"},
      // The fuel and gas card receipt.
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "00", kOk},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "", kFailed},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "-3", "خطای -3"},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "31", "پذیرنده  پشتیبانی نمی شود 31"},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "75", "شماره درخواست تکراری می باشد 75"},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kDarou, "77", "مشتری محدود شده است"},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "78", "مصرف کننده موردتایید نیست 78"},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "93", "عدم پاسخ از سوئیچ صادر کننده 93"},
      {"ConvRespCodeSpecialPrint", ConvRespCodeSpecialPrint, kPlain, "99", "خطای 99"},
      // The campaign and QR receipt.
      {"ConvRespCode3", ConvRespCode3, kPlain, "00", kOk},
      {"ConvRespCode3", ConvRespCode3, kPlain, "", kFailed},
      {"ConvRespCode3", ConvRespCode3, kPlain, "-1", "خطای -1"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "01", "خطای 01"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "02", "اصلاحیه این تراکنش قبلا ارسال شده 02"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "31", "پذیرنده پشتیبانی نمی شود 31"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "59", "محدودیت روزانه کارت سپری شده است 59"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "73", "خطای 73"},
      {"ConvRespCode3", ConvRespCode3, kEasy, "77", "روز مالی صحیح نیست 77"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "85", "شماره فاکتور اشتباه است 85"},
      {"ConvRespCode3", ConvRespCode3, kPlain, "96", "خطای 96"},
  };
  for (const Row &r : rows) {
    // Must come before the conversion, because the converters look at the settings and flags while
    // they run.
    SetTran(r.tran);
    char out[RESP_TEXT_SIZE] = {};
    const char *got = r.f(r.code, out);
    // Compares addresses: the converter must return the caller's own buffer, so that a call can be
    // used directly as a text.
    EXPECT_EQ(got, out) << r.conv;
    // Compares contents, because one side is a std::string.
    EXPECT_EQ(r.want, out) << r.conv << "(\"" << r.code << "\"), transaction " << r.tran;
  }
}

TEST_F(RespTexts, NoCodeButZerosReadsAsSuccess) {
  const std::string ok = kOk;
  // All six converters have to agree on this rule, the three for the screen and the three for the
  // receipt.
  const Conv all[6] = {ConvRespCode1, ConvRespCodeSpecial,      ConvRespCodeCampaign,
                       ConvRespCode2, ConvRespCodeSpecialPrint, ConvRespCode3};
  for (Conv c : all) {
    char out[RESP_TEXT_SIZE] = {};
    EXPECT_EQ(ok, c("00", out));
    // Many of these would be 0 if simply read as a number: "0", "000", "-0", " 0", and also "0A"
    // and "O0", where reading stops at the letter. An approval must therefore depend on the exact
    // two characters "00" and not on the numeric value.
    for (const char *code : {"", "\x01", "  ", "0", "000", "0A", "O0", "-0", "+0", " 0", "0 ", "-1", "-3"}) {
      // Clears the text of the previous code, so a converter that writes nothing cannot pass with
      // an old result.
      memset(out, 0, sizeof out);
      EXPECT_NE(ok, c(code, out)) << "\"" << code << "\"";
    }
  }
}

TEST_F(RespTexts, SmallBuffersTakeWholeCharactersOnly) {
  // The longest receipt text with its code does not fit 65 bytes.
  char out[80];
  // Every size is smaller than the real buffer of 80 bytes, so out[size] can still be read to look
  // for a write past the limit.
  for (size_t size : {1, 2, 3, 10, 33, 65}) {
    // The filling has no zero byte, so the terminator found below must come from the converter.
    memset(out, 'x', sizeof out);
    ConvRespCode2("23", out, size);
    const size_t n = strlen(out);
    // The terminator has to fit inside the given size. With size 1 it is all there is room for, so
    // the text is empty.
    EXPECT_LT(n, size);
    EXPECT_EQ(out[size], 'x');
    char whole[RESP_TEXT_SIZE];
    ConvRespCode2("23", whole);
    // The shortened text must be a plain beginning of the full one, with nothing replaced or left
    // out in between.
    EXPECT_EQ(std::string(whole).substr(0, n), out);
    // In UTF-8 a byte whose top two bits are 10 continues a character. The first byte left out
    // must not be one, or half a letter would remain at the end. Size 10 leaves nine bytes for
    // text, enough for four of the two-byte letters it starts with, and the ninth byte stays
    // unused.
    EXPECT_NE(static_cast<unsigned char>(whole[n]) & 0xC0, 0x80) << "cut inside a character at " << size;
  }
  memset(out, 'x', sizeof out);
  ConvRespCode1("51", out, 0);  // nothing written
  // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
  EXPECT_EQ(out[0], 'x');
}

TEST(RespChecks, ValidatorsAndFormatter) {
  struct Row {
    // These checks return 0 for a valid text and 1 for an invalid one, while CheckMod11Id below
    // returns 1 for a match and -1 otherwise. Their results cannot be tested the same way.
    int (*check)(const char *);
    const char *text;
    int want;
  };
  // The dates cover the century rule: 2000 is divisible by 400 and has a 29 February, 2100 is not
  // and has none. The others step just past a limit, such as 31 April, month 13, day 0, hour 24 or
  // minute 60, or have a digit missing or a letter among the digits. In CheckYearMonth the last
  // two digits are the month.
  const Row rows[] = {
      {CheckDateText, "20240229", 0}, {CheckDateText, "20000229", 0}, {CheckDateText, "21000229", 1},
      {CheckDateText, "20230229", 1}, {CheckDateText, "20240431", 1}, {CheckDateText, "20241231", 0},
      {CheckDateText, "20241301", 1}, {CheckDateText, "20240100", 1}, {CheckDateText, "2024011", 1},
      {CheckTimeText, "235959", 0},   {CheckTimeText, "240000", 1},   {CheckTimeText, "126000", 1},
      {CheckTimeText, "12a000", 1},   {CheckYearMonth, "0312", 0},    {CheckYearMonth, "0313", 1},
      {CheckYearMonth, "0300", 1},    {CheckYearMonth, "03", 1},
  };
  for (const Row &r : rows) EXPECT_EQ(r.check(r.text), r.want) << r.text;
  char b[32];
  // The result is the length without the terminator: "123.45" has 6 characters.
  EXPECT_EQ(FormatHundredths(b, 12345), 6);
  EXPECT_STREQ(b, "123.45");
  // The part after the point always needs two digits: without the padding zero, 7 would read as
  // 0.7.
  FormatHundredths(b, 7);
  EXPECT_STREQ(b, "0.07");
  // The sign may appear only once, in front: -105 is -1 and 5 hundredths, and the remainder of a
  // negative division in C++ is negative too.
  FormatHundredths(b, -105);
  EXPECT_STREQ(b, "-1.05");
  // 12345 weighted 2,3,4,5,6 from the right: 10+12+12+10+6 = 50, r = 6, check 5.
  EXPECT_EQ(CheckMod11Id("123455", 1), 1);
  // The same digits need check digit 5, so a 4 at the end is refused.
  EXPECT_EQ(CheckMod11Id("123454", 1), -1);
  // With 2 the check digit is the one before the last: 12345 again needs a 5, and the 9 at the end
  // does not spoil the match.
  EXPECT_EQ(CheckMod11Id("1234559", 2), 1);
  EXPECT_EQ(CheckMod11Id("123455", 3), -1);
  // Here the last 5 is itself the check digit. 1234 gives 8 + 9 + 8 + 5 = 30, remainder 8, which
  // would need a 3.
  EXPECT_EQ(CheckMod11Id("12345", 1), -1);
  EXPECT_EQ(CheckMod11Id("123456789012345678901234567", 1), -1);
  // 11 - 1 would be 10, which is not a single digit, so remainder 1 takes 0 instead.
  EXPECT_EQ(CheckMod11Id("000060", 1), 1);    // 6 * 2 = 12, r 1: check 0
  // The 1 is the seventh digit from the right of the check digit's left neighbours, after the
  // weights 2 to 7 are used up. It gets weight 2 again: the sum is 2 and the check digit 11 - 2 =
  // 9.
  EXPECT_EQ(CheckMod11Id("10000009", 1), 1);  // the weights start again at 2 after 7
}

}  // namespace
