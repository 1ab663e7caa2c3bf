// The PIN pad's text link as both ends read it: fields, card numbers of the
// track, command words, the date and time that may set the clock, and the
// balance text.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "PinpadProtocol.h"

namespace {

// The buffer starts as "x", so an expected "refused:" with nothing after it also proves that a
// refusal empties the output instead of leaving the old content there.
std::string Pan(const std::string &track) {
  char pan[PINPAD_MAX_PAN + 1] = "x";
  return PinpadPanOfTrack(track.data(), track.size(), pan) == 0 ? std::string(pan) : "refused:" + std::string(pan);
}

// Once the field count is reached, the last field keeps the rest with its separators: "a*b*c*d"
// with a maximum of 3 ends in "c*d". Empty text still gives one empty field. A NUL ends the text
// before its given length, so that case builds its string with an explicit 7; the plain literal
// would already lose the "*d".
TEST(PinpadProtocol, FieldsStopAtTheirCountAndTheText) {
  struct Case {
    std::string text;
    int max;
    std::vector<std::string> fields;
  } cases[] = {
      {"ZAVTRACKPIN*3*1*000000150000**0", 6, {"ZAVTRACKPIN", "3", "1", "000000150000", "", "0"}},
      {"a*b*c*d", 3, {"a", "b", "c*d"}},
      {"", 3, {""}},
      {"0", 3, {"0"}},
      {std::string("ab*c\0*d", 7), 6, {"ab", "c"}},
      {"***", 6, {"", "", "", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Six entries are the room for the largest maximum in the table; a case with a higher one
    // needs a larger array.
    PinpadField f[6];
    int n = PinpadSplit(c.text.data(), c.text.size(), f, c.max);
    // This must stop the test on a mismatch, because the loop below indexes the expected fields by
    // n.
    ASSERT_EQ(n, (int)c.fields.size());
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::string(f[i].p, f[i].n), c.fields[i]);
  }
  // Five characters need six bytes with the terminator, so a five-byte buffer is refused rather
  // than given a shortened copy.
  PinpadField f{"12345", 5};
  char small[5];
  EXPECT_EQ(PinpadFieldCopy(f, small, sizeof small), -1);
  char fits[6];
  EXPECT_EQ(PinpadFieldCopy(f, fits, sizeof fits), 0);
  EXPECT_STREQ(fits, "12345");
}

// The cases sit on both sides of the length limits: 13 and 19 digits pass, 12 and 20 are refused.
// The number may end at '=', at 'D' or with the text; another character such as '?' refuses it.
TEST(PinpadProtocol, CardNumberIsTheWholeNumberUpToTheSeparator) {
  struct Case {
    const char *track, *pan;
  } cases[] = {
      {"6037991234567890=25121010000012345678", "6037991234567890"},
      {"6274121234567890123=25121010000012", "6274121234567890123"},
      {"5022291234567=2512101", "5022291234567"},
      {"5022291234567D2512101", "5022291234567"},
      {"6037991234567890", "6037991234567890"},
      {"502229123456=2512101", "refused:"},
      {"62741212345678901234=2512", "refused:"},
      {"6037991234567890?2512", "refused:"},
      {"=6037991234567890", "refused:"},
      {"", "refused:"},
  };
  for (const Case &c : cases) EXPECT_EQ(Pan(c.track), c.pan) << c.track;
}

// Matching is by prefix and case-sensitive: "ECHOANYTHING" still counts as an echo, while
// "ZAVLOGO", one letter short, is no command.
TEST(PinpadProtocol, CommandWordsByTheirFirstCharacters) {
  struct Case {
    const char *text;
    int kind;
  } cases[] = {
      {"BALANCE*000000001000", PINPAD_CMD_BALANCE},
      {"RESCODE*00*261227101500", PINPAD_CMD_RESCODE},
      {"ECHOKELVO", PINPAD_CMD_ECHO},
      {"ECHOANYTHING", PINPAD_CMD_ECHO},
      {"TRACK*3*1*000000150000**0", PINPAD_CMD_TRACK},
      {"PINPAD*3*1*000000150000*x*1", PINPAD_CMD_PINPAD},
      {"ZAVTRACKPIN*3*1*0**0", PINPAD_CMD_TRACKPIN},
      {"ZAVLOGON*1", PINPAD_CMD_LOGON},
      {"ZAVLOGO", PINPAD_CMD_NONE},
      {"ECH", PINPAD_CMD_NONE},
      {"track*3", PINPAD_CMD_NONE},
      {"", PINPAD_CMD_NONE},
  };
  for (const Case &c : cases) EXPECT_EQ(PinpadCommandOf(c.text, strlen(c.text)), c.kind) << c.text;
}

// The text is exactly twelve digits, year first and seconds last. Day limits follow the month and
// year: 240229 passes, 250229 and 260431 do not.
TEST(PinpadProtocol, OnlyARealDateAndTimeSetsTheClock) {
  struct Case {
    const char *text;
    int valid;
  } cases[] = {
      {"261227101500", 1}, {"240229235959", 1},  {"000101000000", 1},  // 2000 is a leap year
      {"250229120000", 0}, {"261301101500", 0},  {"261200101500", 0}, {"261232101500", 0},
      {"260431101500", 0}, {"261227241500", 0},  {"261227106000", 0}, {"261227101560", 0},
      {"26122710150", 0},  {"2612271015000", 0}, {"26122710150x", 0}, {"", 0},
      {"99", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(PinpadDateTimeValid(c.text, strlen(c.text)), c.valid) << c.text;
}

TEST(PinpadProtocol, BalanceGroupedWithoutLeadingZeros) {
  struct Case {
    const char *amount, *text;
  } cases[] = {
      {"000012345678", "12,345,678"},      {"000000001000", "1,000"}, {"000000000999", "999"},
      {"123456789012", "123,456,789,012"}, {"000000000000", "0"},     {"", "0"},
      {"0000001000001234", "100,000"},  // only the first 12 characters count
  };
  for (const Case &c : cases) {
    // Twelve digits with three commas and the terminator take 16 bytes, so 24 leaves room. In the
    // 16-character case the part used is 000000100000, hence "100,000".
    char out[24];
    PinpadGroupedAmount(c.amount, strlen(c.amount), out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.amount;
  }
}

}  // namespace
