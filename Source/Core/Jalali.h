// Solar Hijri (Jalali) calendar arithmetic and the modulus-11 check digits of
// bill and payment identifiers. Pure functions: no state, no locks.
#pragma once
#include <stdint.h>

struct JalaliDate {
  int32_t year;
  int32_t month;
  int32_t day;
};

int IsLeapYear(int year);
// From the first eight characters yyyymmdd of the text; {0, 0, 0} when they
// are not a Gregorian date.
JalaliDate GregorianToJalali(const char *text);
int JalaliDayOfYear(int month, int day);
int JalaliDaysBeforeMonth(int month);
int JalaliDaysSince1387(int year, int month, int day);
int GregorianToJulianDay(int year, int month, int day);
int CheckBillIdDigit(const char *digits);
int CheckPayIdDigit(const char *billId, const char *payId);
