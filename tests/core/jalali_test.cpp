/*
 * Checks the conversion from Gregorian to Jalali dates against a second calculation that shares no
 * code with it. For each day from 1990 to 2100, Reference finds the Jalali new year through
 * Borkowski, counts the days since then with DayNumber, and splits them into month and day. Fixed
 * dates, rejected input, the day-count helpers and the check digits of bill and payment
 * identifiers follow as separate tests. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <time.h>

#include "Jalali.h"

namespace {

// Independent reference: Borkowski's algorithm as published in the jalaali
// calendar libraries, which places each 1 Farvardin from the break years of
// the astronomical calendar rather than from a single 33-year rule.
const int kBreaks[] = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                       1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

struct JalCal {
  int leap;   // 0 for a leap year
  int march;  // day of March of 1 Farvardin
};

// Counts the leap years of both calendars up to the year; their difference moves the new year
// around 20 March. For 1403 the stretch starts at 1210, both counts reach 341, and the result is
// 20 March 2024.
JalCal Borkowski(int jy) {
  int gy = jy + 621, leapJ = -14, jp = kBreaks[0], jump = 0;
  for (size_t i = 1; i < sizeof kBreaks / sizeof kBreaks[0]; ++i) {
    int jm = kBreaks[i];
    jump = jm - jp;
    // Leaves before the stretch holding jy is added, so jp is its start and jump its full length;
    // the code after the loop needs both.
    if (jy < jm) break;
    leapJ += jump / 33 * 8 + (jump % 33) / 4;
    jp = jm;
  }
  int n = jy - jp;
  leapJ += n / 33 * 8 + (n % 33 + 3) / 4;
  // Applies to one year only, four before the end of a stretch of 33k + 4 years, such as 2093 in
  // the 37 years from 2060 to 2097.
  if (jump % 33 == 4 && jump - n == 4) leapJ += 1;
  int leapG = gy / 4 - (gy / 100 + 1) * 3 / 4 - 150;
  int march = 20 + leapJ - leapG;
  if (jump - n < 6) n = n - jump + (jump + 4) / 33 * 33;
  int leap = ((n + 1) % 33 - 1) % 4;
  if (leap == -1) leap = 4;
  return {leap, march};
}

// Days since 1970-01-01 and back, by the proleptic Gregorian rules (not through
// time_t, which has 32 bits on the terminal and ends in 2038).
long DayNumber(int y, int m, int d) {
  // January and February are counted with the year before, which puts the leap day at the very end
  // of the counting year. 1970-01-01 becomes day 306 of 1969 and comes out as 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int &y, int &m, int &d) {
  z += 719468;
  // Division truncates towards zero, so a negative count is shifted first to land in the era
  // below.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

JalaliDate Reference(int y, int m, int d) {
  long dn = DayNumber(y, m, d);
  // The year that starts in March of y. Days before that start belong to the previous Jalali year,
  // so both the year and the start step back.
  int jy = y - 621;
  long start = DayNumber(y, 3, Borkowski(jy).march);
  if (dn < start) {
    --jy;
    start = DayNumber(y - 1, 3, Borkowski(jy).march);
  }
  long k = dn - start;
  // The first six months have 31 days, 186 in all, and the later ones are split by 30. 2024-01-01
  // is 286 days after the start of 1402; 100 remain, giving month 10, day 11.
  if (k < 186) return {jy, static_cast<int>(k / 31 + 1), static_cast<int>(k % 31 + 1)};
  k -= 186;
  return {jy, static_cast<int>(k / 30 + 7), static_cast<int>(k % 30 + 1)};
}

TEST(Jalali, AgreesWithTheAstronomicalCalendarEveryDay1990To2100) {
  int days = 0;
  for (long dn = DayNumber(1990, 1, 1); dn <= DayNumber(2100, 12, 31); ++dn) {
    int y, m, d;
    CivilFromDays(dn, y, m, d);
    char text[48];
    snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
    JalaliDate got = GregorianToJalali(text);
    JalaliDate want = Reference(y, m, d);
    ASSERT_TRUE(got.year == want.year && got.month == want.month && got.day == want.day)
        << text << " gives " << got.year << "/" << got.month << "/" << got.day << ", the calendar says " << want.year
        << "/" << want.month << "/" << want.day;
    ++days;
  }
  // 111 years of 365 days plus 27 leap days, as 2100 is not a leap year. This catches a loop that
  // skips days.
  EXPECT_EQ(days, 40542);
}

TEST(Jalali, KnownDates) {
  struct Case {
    const char *greg;
    int y, m, d;
  };
  // Many rows pair a new year with the day before it, which is the 29th or, at the end of 1403,
  // the 30th. The last row has extra digits, and only the first eight count.
  const Case cases[] = {
      {"20290320", 1408, 1, 1},      {"20290319", 1407, 12, 29}, {"20250320", 1403, 12, 30}, {"20250321", 1404, 1, 1},
      {"20240320", 1403, 1, 1},      {"20240319", 1402, 12, 29}, {"20230321", 1402, 1, 1},   {"20230320", 1401, 12, 29},
      {"20240101", 1402, 10, 11},    {"20241231", 1403, 10, 11}, {"20251231", 1404, 10, 10}, {"20240922", 1403, 7, 1},
      {"20240921", 1403, 6, 31},     {"20000229", 1378, 12, 10}, {"20000320", 1379, 1, 1},   {"19790211", 1357, 11, 22},
      {"2024032012345", 1403, 1, 1},
  };
  for (const Case &c : cases) {
    JalaliDate j = GregorianToJalali(c.greg);
    EXPECT_EQ(j.year * 10000 + j.month * 100 + j.day, c.y * 10000 + c.m * 100 + c.d) << c.greg;
  }
}

TEST(Jalali, NotADateGivesZero) {
  // Covers months 13 and 0, days missing from February in leap and common years, short text and
  // letters.
  for (const char *bad : {"20241301", "20240001", "20240230", "2024", "2024ab01", "", "20230229"}) {
    JalaliDate j = GregorianToJalali(bad);
    // The OR is 0 only if all three fields are 0, so a partly filled date fails too.
    EXPECT_EQ(j.year | j.month | j.day, 0) << bad;
  }
  JalaliDate j = GregorianToJalali(nullptr);
  EXPECT_EQ(j.year | j.month | j.day, 0);
}

TEST(Jalali, DayCounts) {
  EXPECT_EQ(IsLeapYear(2000), 1);
  EXPECT_EQ(IsLeapYear(1900), 0);
  EXPECT_EQ(IsLeapYear(2024), 1);
  EXPECT_EQ(IsLeapYear(2023), 0);
  EXPECT_EQ(JalaliDayOfYear(12, 30), 366);
  EXPECT_EQ(JalaliDayOfYear(1, 1), 1);
  EXPECT_EQ(JalaliDayOfYear(7, 1), 187);
  EXPECT_EQ(JalaliDayOfYear(11, 30), 336);
  EXPECT_EQ(JalaliDaysBeforeMonth(1), 0);
  EXPECT_EQ(JalaliDaysBeforeMonth(7), 186);
  EXPECT_EQ(JalaliDaysBeforeMonth(12), 336);
  EXPECT_EQ(JalaliDaysBeforeMonth(0), -1);
  EXPECT_EQ(JalaliDaysBeforeMonth(13), 12);
  EXPECT_EQ(JalaliDaysSince1387(1387, 1, 1), 2);
  EXPECT_EQ(JalaliDaysSince1387(1388, 1, 1), 367);
  EXPECT_EQ(JalaliDaysSince1387(1391, 1, 1), 1463);
  // 60 days apart, 31 of January and 29 of February, so the leap day of 2000 is counted.
  EXPECT_EQ(GregorianToJulianDay(2000, 3, 1), 2451605);
  EXPECT_EQ(GregorianToJulianDay(2000, 1, 1), 2451545);
}

TEST(Jalali, CheckDigits) {
  struct Case {
    const char *text;
    int ok;
  };
  // The pairs differ only in the last digit, so the check digit alone decides. A lone 0 passes,
  // while an empty text does not.
  for (Case c : {Case{"987654325", 1}, Case{"987654320", 0}, Case{"0", 1}, Case{"5", 0}, Case{"", 0}, Case{"88064", 1},
                 Case{"88065", 0}}) {
    EXPECT_EQ(CheckBillIdDigit(c.text), c.ok) << c.text;
  }
  // Leading zeros go from both identifiers: 0088 and 069 check the text 8869.
  EXPECT_EQ(CheckPayIdDigit("0088", "069"), 1);
  EXPECT_EQ(CheckPayIdDigit("0088", "064"), 0);
  EXPECT_EQ(CheckPayIdDigit("88", "69"), 1);
  EXPECT_EQ(CheckPayIdDigit("000", "000"), 0);  // nothing left to check
  std::string longText(200, '1');
  // Text far longer than an identifier must be refused with 0, in either function.
  EXPECT_EQ(CheckBillIdDigit(longText.c_str()), 0);
  EXPECT_EQ(CheckPayIdDigit(longText.c_str(), "1"), 0);
}

}  // namespace
