/*
 * Converts between Gregorian and Jalali dates by way of plain day numbers, and verifies modulus-11
 * check digits. GregorianToJalali validates its text, turns it into days since 1970 and subtracts
 * the day number of the Jalali new year. CheckPayIdDigit joins its two identifiers and leaves the
 * sum to CheckBillIdDigit.
 */
#include "Jalali.h"

#include <stdio.h>
#include <string.h>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(long y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  // 2024-03-20 gives 19802.
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// C++ division truncates towards zero; this rounds down, so -1 / 33 gives -1.
long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A Jalali year is leap when (25 y + 11) mod 33 < 8; over year 0 .. y-1 that
// makes floor((8 y + 21) / 33) leap years. This 33-year rule agrees with the
// official (astronomical) calendar over the whole working life of the terminal.
long LeapsBefore(long jy) { return FloorDiv(8 * jy + 21, 33); }

// Day number of 1 Farvardin of a Jalali year, counted from 1 Farvardin 1403,
// which was 2024-03-20.
long NowruzDay(long jy) {
  static const long k1403 = DaysFromCivil(2024, 3, 20);
  // For 1404 the leap counts are 341 and 340, so it starts 366 days after 1403.
  return k1403 + 365 * (jy - 1403) + LeapsBefore(jy) - LeapsBefore(1403);
}

bool ParseDigits(const char *p, int n, int *out) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
  }
  *out = v;
  return true;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as the caller checks first.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

int IsLeapYear(int year) {
  if (year % 100 == 0) return year % 400 == 0;
  return year % 4 == 0;
}

JalaliDate GregorianToJalali(const char *text) {
  JalaliDate j = {0, 0, 0};
  int y, m, d;
  if (!text || strnlen(text, 8) < 8 || !ParseDigits(text, 4, &y) || !ParseDigits(text + 4, 2, &m) ||
      !ParseDigits(text + 6, 2, &d))
    return j;
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return j;
  long dn = DaysFromCivil(y, m, d);
  long jy = y - 621;
  // The guess is the Jalali year that begins in March of y; earlier dates step back one. 20240101
  // lies before 1403, so it counts from 1402: day 286 from 0, less 186 is 100, giving 1402/10/11.
  long start = NowruzDay(jy);
  if (dn < start) start = NowruzDay(--jy);
  long doy = dn - start;  // from 0
  j.year = static_cast<int32_t>(jy);
  if (doy < 186) {
    j.month = static_cast<int32_t>(doy / 31 + 1);
    j.day = static_cast<int32_t>(doy % 31 + 1);
  } else {
    doy -= 186;
    j.month = static_cast<int32_t>(doy / 30 + 7);
    j.day = static_cast<int32_t>(doy % 30 + 1);
  }
  return j;
}

int JalaliDayOfYear(int month, int day) {
  if (month == 12) return 336 + day;
  if (month >= 7 && month <= 11) return 30 * month - 24 + day;
  return 31 * (month - 1) + day;
}

int JalaliDaysBeforeMonth(int month) {
  if (month >= 1 && month <= 6) return 31 * (month - 1);
  if (month >= 7 && month <= 12) return 30 * (month - 1) + 6;
  return month - 1;
}

// Adds one leap day per four years instead of using the 33-year rule of LeapsBefore; 1387/1/1
// gives 2.
int JalaliDaysSince1387(int year, int month, int day) {
  int n = year - 1387;
  return n * 365 + n / 4 + JalaliDayOfYear(month, day) + 1;
}

int GregorianToJulianDay(int year, int month, int day) {
  // January and February become months 13 and 14 of the previous year. 2000-01-01 gives y = 9999,
  // m = 13 and the result 2451545.
  int y = year + 8000 - (month <= 2 ? 1 : 0);
  int m = month <= 2 ? month + 12 : month;
  return day - 1200913 + 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 3) / 5;
}

int CheckBillIdDigit(const char *digits) {
  size_t len = digits ? strlen(digits) : 0;
  if (len == 0) {
    printf("De1");
    return 0;
  }
  // The working copy of the terminal holds 128 characters; refuse what it cannot.
  if (len > 128) return 0;
  char last = digits[len - 1];
  int given = last >= '0' && last <= '9' ? last - '0' : 0;
  int sum = 0, weight = 2;
  // Weights run 2 to 7 and repeat, from the digit left of the check digit. For "124" the sum is
  // 2*2 + 1*3 = 7, so 11 - 7 = 4 matches.
  for (size_t i = len - 1; i-- > 0;) {
    sum += (digits[i] - '0') * weight;
    weight = weight == 7 ? 2 : weight + 1;
  }
  int r = sum % 11;
  int expected = r <= 1 ? 0 : 11 - r;
  printf("calc:%d , nCheckDigit:%d \n", expected, given);
  if (expected != given) {
    printf("De3");
    return 0;
  }
  return 1;
}

int CheckPayIdDigit(const char *billId, const char *payId) {
  if (!billId || !payId) return 0;
  // Leading zeros are dropped from both parts, because zeros at the front of payId would otherwise
  // shift the weights of billId's digits.
  billId += strspn(billId, "0");
  payId += strspn(payId, "0");
  size_t b = strlen(billId), p = strlen(payId);
  if (b >= 176 || p >= 176 || b + p >= 256) return 0;
  char joined[256];
  memcpy(joined, billId, b);
  memcpy(joined + b, payId, p + 1);
  return CheckBillIdDigit(joined);
}
