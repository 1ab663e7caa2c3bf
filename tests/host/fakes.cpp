// Stand-ins for services of other subsystems that are not in the tree yet.
// They are weak: once the real ones are linked in, those take over, and they
// read the same keys, so the tests do not change with the swap.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "HostDeps.h"

#define WEAK __attribute__((weak))

namespace {
int Num(const char *key, int size) {
  char buf[64] = "";
  GetCfgData(key, buf, size < 64 ? size : 64);
  return atoi(buf);
}
int SaleStatus() { return Num("SALE_TYPE.STATUS", 6); }
int SaleAlg() { return Num("SALE_ALGORITHM.NO", 3); }
int SaleTypeOf(int s) { return g_TranObj.bSaleType && SaleStatus() == s; }
}  // namespace

WEAK int GetAutoRRN(void) { return Num("TRANSACTION.AUTO_RRN", 10); }
WEAK int IsMultiMerchant(void) { return Num("MUlTIMERCHANT.STATUS", 3) != 0; }
WEAK int IsExternalCalculator(void) { return Num("TERMINAL.ExternalDeviceTYPE", 3) == 3; }
WEAK int GetQRInvoiceNumber(void) { return 1; }
WEAK int IsSaleType_Alg43_68_69(void) {
  const int a = SaleAlg();
  return Num("SALE_TYPE.STATUS", 3) == 1 && (a == 43 || a == 68 || a == 69);
}
WEAK int IsSaleType2(void) { return SaleTypeOf(2); }
WEAK int IsSaleType3(void) { return SaleTypeOf(3); }
WEAK int IsSaleType5(void) { return SaleTypeOf(5); }
WEAK int IsSaleType6(void) { return SaleTypeOf(6); }
WEAK int IsSaleType7(void) { return SaleTypeOf(7); }
WEAK int IsSaleType8Alg40(void) { return SaleTypeOf(8) && SaleAlg() == 40; }
WEAK int IsSaleType8Alg5(void) {
  if (!SaleTypeOf(8) || SaleAlg() != 5) return 0;
  PutCfgData("TRANSACTION.PREDIAL", "N", 1);
  return 1;
}
WEAK int IsSaleTypeStatus1(void) { return SaleStatus() == 1; }

WEAK char m_szTempPan[21];
WEAK char m_szTempTrack2[40];

WEAK void GetDateTime(char *date, char *time_) {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char b[64];
  snprintf(b, sizeof b, "20%02d%02d%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
  if (date) memcpy(date, b, 9);
  snprintf(b, sizeof b, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (time_) memcpy(time_, b, 7);
}
WEAK int SetDateTime(const char *) { return 0; }

WEAK JalaliDate GregorianToJalali(const char *text) {
  auto num = [&](int from, int n) {
    char b[5] = "";
    memcpy(b, text + from, n);
    return atoi(b);
  };
  auto leap = [](int y) { return y % 100 == 0 ? y % 400 == 0 : y % 4 == 0; };
  static const int common[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  static const int leapt[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  const int y = num(0, 4), m = num(4, 2), d = num(6, 2);
  if (m < 1 || m > 12) return {0, 0, 0};
  const int g = d + (leap(y) ? leapt : common)[m - 1];
  const int k = leap(y - 1) ? 11 : 10;
  JalaliDate j;
  if (g <= 79) {
    const int x = g + k;
    j = x % 30 == 0 ? JalaliDate{y - 622, x / 30 + 9, 30} : JalaliDate{y - 622, x / 30 + 10, x % 30};
  } else {
    int x = g - 79;
    if (x <= 186) {
      j = x % 31 == 0 ? JalaliDate{y - 621, x / 31, 31} : JalaliDate{y - 621, x / 31 + 1, x % 31};
    } else {
      x = g - 265;
      j = x % 30 == 0 ? JalaliDate{y - 621, x / 30 + 6, 30} : JalaliDate{y - 621, x / 30 + 7, x % 30};
    }
  }
  return j;
}
WEAK int JalaliDayOfYear(int m, int d) {
  if (m == 12) return 336 + d;
  if (m >= 7) return 30 * m - 24 + d;
  return 31 * (m - 1) + d;
}

WEAK void HexToBytes(const char *text, unsigned char *out, int n) {
  for (int i = 0; i < n; ++i) {
    unsigned char v[2];
    for (int k = 0; k < 2; ++k) {
      int c = static_cast<unsigned char>(text[2 * i + k]);
      if (c >= 'a' && c <= 'z') c -= 32;
      v[k] = static_cast<unsigned char>(c < ':' ? c - '0' : c - 55);
    }
    out[i] = static_cast<unsigned char>(v[0] << 4 | (v[1] & 0x0F));
  }
}

WEAK char *GetTokenStar(const char *text, int n, char *out, size_t outSize) {
  const char *p = text;
  for (int i = 0; i < n; ++i) {
    p = strchr(p, '*');
    if (!p) return nullptr;
    ++p;
  }
  const char *e = strchr(p, '*');
  const size_t len = e ? static_cast<size_t>(e - p) : strlen(p);
  if (len + 1 > outSize) return nullptr;
  memcpy(out, p, len);
  out[len] = 0;
  return out;
}

WEAK unsigned char _Field55[512];
WEAK int _Field55_Len;
WEAK char EMV_9F60[64];
