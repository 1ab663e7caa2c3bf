/*
 * Decides whether a sale, bill or payment ID carries the check digits that its other digits call
 * for. A text first passes DigitLen, then a weighted sum is taken from the left, from the right or
 * in the cycle 2..7, and its remainder is compared with the digits kept in the ID. The
 * account-bound routines pad the caller's buffer to 17 digits and add the account, and for some
 * the amount in g_TranObj, to the same sum, so that amount must be set before they run. Alg25
 * differs: it looks the ID up in a text file.
 */
#include "SaleIdChecks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

bool AllDigits(const char *s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Length of a digits-only text, or -1.
int DigitLen(const char *s) {
  // An empty text has length 0, not -1, so callers set their own lower limit.
  if (!s) return -1;
  size_t n = strlen(s);
  return AllDigits(s, n) ? (int)n : -1;
}

int V(char c) { return c - '0'; }

// n is the length of the text and must be at least 2: "1223" with n = 4 gives 23.
int Pair(const char *s, int n) { return V(s[n - 2]) * 10 + V(s[n - 1]); }

// The body flush right in a field of w positions; weights by field position.
long RightAligned(const char *body, int len, const int *weights, int w) {
  long sum = 0;
  for (int i = 0; i < len; i++) sum += (long)V(body[i]) * weights[w - len + i];
  return sum;
}

// weights[0] on the last character, weights[1] on the one before, ...
long FromRight(const char *body, int len, const int *weights) {
  long sum = 0;
  for (int k = 0; k < len; k++) sum += (long)V(body[len - 1 - k]) * weights[k];
  return sum;
}

// Cycle 2..7 from the right over a text given in two parts (b follows a).
long Cycle27(const char *a, int na, const char *b, int nb) {
  // k runs on from b into a, so the two parts weigh as one joined text. "123" gives 3*2 + 2*3 +
  // 1*4 = 16, and the seventh digit from the right has weight 2 again.
  long sum = 0;
  int k = 0;
  for (int i = nb - 1; i >= 0; i--, k++) sum += (long)V(b[i]) * (2 + k % 6);
  for (int i = na - 1; i >= 0; i--, k++) sum += (long)V(a[i]) * (2 + k % 6);
  return sum;
}

// W comes from the table, so the table's length sets the longest body accepted. A shorter body
// uses only the table's last weights.
template <int W>
int Mod99Right(const char *id, int minLen, const int (&weights)[W], int modulus = 99) {
  int n = DigitLen(id);
  if (n < minLen || n < 2 || n - 2 > W) return 0;
  // A remainder mod 99 is 0..98, so a check pair of 99 never matches.
  return RightAligned(id, n - 2, weights, W) % modulus == Pair(id, n) ? 1 : 0;
}

template <int N>
int Mod99FromRight(const char *id, const int (&weights)[N]) {
  int n = DigitLen(id);
  if (n < 2 || n - 2 > N) return 0;
  return FromRight(id, n - 2, weights) % 99 == Pair(id, n) ? 1 : 0;
}

// How the remainder r becomes the check digit. TEN_AS_ZERO keeps r and turns 10 into 0;
// BELOW_TWO_AS_IS keeps 0 and 1 and turns the rest into 11 - r. An r of 9 thus means digit 9 under
// the first and 2 under the second.
enum DigitRule { TEN_AS_ZERO, BELOW_TWO_AS_IS };

template <int W>
int Mod11Digit(const char *id, const int (&weights)[W], DigitRule rule) {
  int n = DigitLen(id);
  if (n < 3 || n - 1 > W) return 0;
  int r = (int)(RightAligned(id, n - 1, weights, W) % 11);
  int digit = rule == TEN_AS_ZERO ? (r == 10 ? 0 : r) : (r < 2 ? r : 11 - r);
  return V(id[n - 1]) == digit ? 1 : 0;
}

// P15 weighs the first 15 digits of a padded ID, P10 a ten-digit account, P12 and Q15 the amount.
const int kP15[15] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
const int kP10[10] = {5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
const int kP12[12] = {17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61};
const int kQ15[15] = {7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61};
const int kZamyad13[13] = {7, 11, 13, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

long FromLeft(const char *s, const int *weights, int n) {
  long sum = 0;
  for (int i = 0; i < n; i++) sum += (long)V(s[i]) * weights[i];
  return sum;
}

// A digit text right-aligned with '0' into exactly width digits; false when it is
// longer or not digits.
bool PadTo(const char *text, int width, char *out) {
  // out needs width + 1 bytes and must not overlap text, which is why callers pad into a local
  // buffer and copy back. "123" at width 10 becomes "0000000123"; an empty text becomes all zeros.
  int n = DigitLen(text);
  if (n < 0 || n > width) return false;
  memset(out, '0', (size_t)(width - n));
  memcpy(out + width - n, text, (size_t)n);
  out[width] = 0;
  return true;
}

// The record's amount as 12 digits.
bool Amount12(char *out) { return PadTo(TranSlot(&g_TranObj, TRAN_SLOT_F4), 12, out); }

// Pads the ID in place to 17 digits and weighs its first 15 with P15.
bool Id17(char *id, long *sum) {
  // The caller's buffer is rewritten before any verdict, so a refused ID of up to 17 digits stays
  // padded. A longer one, or one with other characters, is left as it was.
  char padded[18];
  if (!PadTo(id, 17, padded)) return false;
  memcpy(id, padded, 18);
  *sum = FromLeft(id, kP15, 15);
  return true;
}

// The last two digits are the check pair; Id17 leaves them out of the sum.
int Verdict17(const char *id, long sum) { return sum % 99 == Pair(id, 17) ? 1 : 0; }

enum AmountPart { NO_AMOUNT, AMOUNT_P12, AMOUNT_Q15 };

// S of the ID, a 10-digit account and the amount part; the ID padded first.
int AccountAndAmount(char *id, const char *account10, AmountPart amount) {
  long sum;
  if (!Id17(id, &sum)) return 0;
  // The account must have exactly ten digits here; callers that accept shorter ones pad them
  // first.
  if (!account10 || DigitLen(account10) != 10) return 0;
  sum += FromLeft(account10, kP10, 10);
  char a[16];
  if (amount != NO_AMOUNT) {
    if (!Amount12(a)) return 0;
    if (amount == AMOUNT_P12) {
      sum += FromLeft(a, kP12, 12);
    } else {
      // The three zeros put in front take the Q15 weights 7, 11 and 13. The twelve amount digits
      // then meet 17..61, the same weights as P12, so both amount parts add the same sum.
      char a15[16];
      PadTo(a, 15, a15);
      sum += FromLeft(a15, kQ15, 15);
    }
  }
  return Verdict17(id, sum);
}

void Data1(char *buf, int size) { CfgText("SALE_ALGORITHM.DATA1", buf, size); }

// c := 11 - r; the value a c of 1 becomes (0 or 9).
int ElevenMinus(long sum, int one) {
  int c = 11 - (int)(sum % 11);
  return c == 1 ? one : c;
}
// 'low' when r < 2, else 11 - r.
int BelowTwo(long sum, int low) {
  // A sum of 16 leaves 5 and gives 6; a sum of 22 or 23 leaves 0 or 1 and gives low.
  int r = (int)(sum % 11);
  return r < 2 ? low : 11 - r;
}

}  // namespace

// The body "12" takes the last two weights: 1*7 + 2*8 = 23, so "1223" is valid.
int CheckSaleID_Alg4(const char *id) {
  static const int w[9] = {9, 1, 2, 3, 4, 5, 6, 7, 8};
  return Mod99Right(id, 3, w);
}

// One table serves Alg5 and Alg64, so a change to it alters both.
static const int kW15[15] = {15, 14, 13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
int CheckSaleID_Alg5(const char *id) { return Mod99Right(id, 3, kW15); }
int CheckSaleID_Alg64(const char *id) { return Mod99Right(id, 3, kW15); }

int CheckSaleID_Alg7(const char *id) {
  static const int w[13] = {13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
  return Mod99Right(id, 4, w);
}

// Alg10 and Alg44 differ only in the shortest ID they take, 4 digits against 3.
static const int kW8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
int CheckSaleID_Alg10(const char *id) { return Mod99Right(id, 4, kW8); }
int CheckSaleID_Alg44(const char *id) { return Mod99Right(id, 3, kW8); }

int CheckSaleID_Alg63(const char *id) {
  static const int w[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  return Mod99Right(id, 3, w);
}

int CheckSaleID_Alg11(const char *id) {
  static const int w[11] = {11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
  return Mod99Right(id, 4, w);
}

int CheckSaleID_Alg68(const char *id) {
  static const int w[17] = {17, 16, 15, 14, 13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
  return Mod99Right(id, 3, w);
}

int CheckSaleID_Alg70(const char *id) {
  static const int w[15] = {11, 13, 15, 12, 10, 7, 14, 3, 1, 2, 7, 6, 4, 5, 9};
  return Mod99Right(id, 3, w);
}

// Modulo 9 keeps the check pair within 00..08: the body "12" sums to 23, which leaves 5, so "1205"
// is valid.
int CheckSaleID_Alg33(const char *id) {
  static const int w[10] = {10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
  return Mod99Right(id, 3, w, 9);
}

// Alg12, Alg59 and Alg61 use the same weight sequence and differ only in the longest body, 15, 13
// and 17 digits. It is also the Alg5 table read from its right end, so the body "12" again gives
// 2*8 + 1*7 = 23.
static const int kRight17[17] = {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15, 16, 17};
int CheckSaleID_Alg12(const char *id) {
  static const int w[15] = {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15};
  return Mod99FromRight(id, w);
}
int CheckSaleID_Alg59(const char *id) {
  static const int w[13] = {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13};
  return Mod99FromRight(id, w);
}
int CheckSaleID_Alg61(const char *id) { return Mod99FromRight(id, kRight17); }

// The body "12" gives 1*5 + 2*3 = 11, which leaves 0, so "120" is valid.
int CheckSaleID_Alg6(const char *id) {
  static const int w[8] = {23, 19, 17, 13, 11, 7, 5, 3};
  return Mod11Digit(id, w, TEN_AS_ZERO);
}

// The body "12" gives 1*6 + 2*7 = 20, which leaves 9, so "129" is valid.
int CheckSaleID_Alg17(const char *id) {
  static const int w[7] = {1, 2, 3, 4, 5, 6, 7};
  return Mod11Digit(id, w, TEN_AS_ZERO);
}

// The body "12" gives 1*3 + 2*2 = 7, and 11 - 7 makes "124" valid.
int CheckSaleID_Alg65(const char *id) {
  static const int w[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  return Mod11Digit(id, w, BELOW_TWO_AS_IS);
}

// Weights 10 down to 2 on the first nine digits, with the tenth as check digit. 123456789 sums to
// 210, which leaves 1, so the tenth digit must be 1.
int CheckNationalCode(const char *id) {
  int n = DigitLen(id);
  if (n < 10) return 0;
  long sum = 0;
  for (int i = 0; i < 9; i++) sum += (long)V(id[i]) * (10 - i);
  int r = (int)(sum % 11);
  return V(id[9]) == (r < 2 ? r : 11 - r) ? 1 : 0;
}

int CheckSaleID_Alg71(const char *id) {
  int n = DigitLen(id);
  if (n < 2 || n - 2 > 12) return 0;
  // The appended '0' takes weight 2, the last body digit 3, ...
  long sum = 0;
  // The appended zero adds nothing to the sum and only shifts the weights, so they start at 3. The
  // body "12" gives 2*3 + 1*4 = 10, the remainder 10 counts as 0, and "1200" is valid.
  for (int k = 0; k < n - 2; k++) sum += (long)V(id[n - 3 - k]) * (3 + k);
  int r = (int)(sum % 11);
  if (r == 10) r = 0;
  return Pair(id, n) == r ? 1 : 0;
}

int CheckSaleID_Alg2(const char *id) {
  if (DigitLen(id) != 11) return 0;
  long first = 0, last = 0;
  for (int i = 0; i < 5; i++) first = first * 10 + V(id[i]);
  for (int i = 5; i < 10; i++) last = last * 10 + V(id[i]);
  // The ten-digit body mod 7, taken in two halves so that the value stays below 700000 and fits a
  // 32-bit long. For 1234567890, 12345 leaves 4, 467890 leaves 3, and the last digit must be 3.
  return V(id[10]) == (first % 7 * 100000 + last) % 7 ? 1 : 0;
}

int CheckSaleID_Alg3(const char *id) {
  static const int primes[18] = {13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83};
  int n = DigitLen(id);
  if (n < 16 || n > 18) return 0;
  char field[18];
  memset(field, '0', sizeof field);
  field[17] = '1';
  // The body of 14 to 16 digits ends at index 15, followed by a fixed '0' and '1'. The '1' always
  // adds 83, so a body of zeros leaves 6 and needs 5 as its first check digit.
  memcpy(field + 16 - (n - 2), id, (size_t)(n - 2));
  long sum = FromLeft(field, primes, 18);
  int r = (int)(sum % 11);
  if (V(id[n - 2]) != (r < 2 ? 0 : 11 - r)) return 0;
  // The last digit states the body's length: 4, 5 or 6 for 14, 15 or 16 digits.
  return V(id[n - 1]) == (n - 2) % 10 ? 1 : 0;
}

int CheckSaleID_Alg35(char *id) {
  char padded[16];
  if (!PadTo(id, 15, padded)) return 0;
  memcpy(id, padded, sizeof padded);
  long sum = 0;
  for (int i = 0; i < 13; i++) sum += (long)(i + 1) * (9 - V(id[i]));
  char text[24];
  snprintf(text, sizeof text, "%ld", sum);
  long rest = 0;
  // Drops the sum's first decimal digit, which is not the same as mod 100: 819 leaves 19, but 45
  // leaves 5. The sum is at most 9 * 91 = 819, so the rest always fits the check pair.
  for (const char *p = text + 1; *p; p++) rest = rest * 10 + V(*p);
  return rest == Pair(id, 15) ? 1 : 0;
}

int CheckSaleID_Alg40(void) {
  // The flag stays set even when the ID is then refused.
  g_TranObj.bSaleWithID = 1;
  const char *id = g_TranObj.szSaleID;
  if (DigitLen(id) != 8) return 0;
  long sum = 0;
  for (int i = 0; i < 6; i++) sum += (long)V(id[i]) * (3 + i);
  // The integer division makes this equal to sum mod 99. "123456" sums to 133, 13300 / 99 is 134,
  // and the pair must be 34.
  return (100 * sum / 99) % 100 == Pair(id, 8) ? 1 : 0;
}

int CheckSaleID_Alg25(const char *id) {
  if (DigitLen(id) != 8) return 0;
  FILE *f = fopen(SALEID25_FILE, "r");
  // Without the list file every ID is refused.
  if (!f) return 0;
  // Whole lines, however long: the tail of a long line, or what follows a
  // stray CR or zero byte inside one, is no ID of the list.
  char *line = NULL;
  size_t room = 0;
  ssize_t n;
  int found = 0;
  while (!found && (n = getline(&line, &room, f)) >= 0) {
    if (n > 0 && line[n - 1] == '\n') --n;
    if (n > 0 && line[n - 1] == '\r') --n;
    // The length is tested first, so memcmp never reads past a short line, and a line with extra
    // blanks does not match.
    found = n == 8 && memcmp(line, id, 8) == 0;
  }
  free(line);
  fclose(f);
  return found;
}

namespace {
// The account is DATA1's first ten characters as they stand.
int Data1Account(char *id, AmountPart amount) {
  char data[150];
  Data1(data, sizeof data);
  char account[11];
  // Longer DATA1 text is cut to ten characters, while shorter text is not padded and
  // AccountAndAmount refuses it.
  snprintf(account, sizeof account, "%.10s", data);
  return AccountAndAmount(id, account, amount);
}
}  // namespace

int CheckSaleID_Alg1(char *id) { return Data1Account(id, AMOUNT_P12); }
int CheckSaleID_Alg31(char *id) { return Data1Account(id, NO_AMOUNT); }

int CheckSaleID_Alg37(char *id) {
  char data[150], account[11];
  Data1(data, sizeof data);
  // Here DATA1 as a whole is the account: fewer than ten digits are padded, more than ten refused.
  if (!PadTo(data, 10, account)) return 0;
  return AccountAndAmount(id, account, NO_AMOUNT);
}

int CheckSaleID_Alg53(char *id, const char *account) {
  char padded[11];
  long sum;
  // The ID is padded even when the account turns out unusable.
  if (!Id17(id, &sum)) return 0;
  if (!PadTo(account, 10, padded)) return 0;
  return Verdict17(id, sum + FromLeft(padded, kP10, 10));
}

int CheckSaleID_Alg39(char *id) {
  char data[600], account[11];
  Data1(data, sizeof data);
  int m = g_TranObj.nMultiAcqNo;
  // Merchant numbers start at 1 and tokens at 0, so merchant 2 uses token 1 of DATA1.
  if (m < 1 || !GetTokenDollar(data, m - 1, account, sizeof account)) {
    char tmp[18];
    // Still pads the ID as the other account routines do.
    if (PadTo(id, 17, tmp)) memcpy(id, tmp, 18);
    return 0;
  }
  return AccountAndAmount(id, account, AMOUNT_P12);
}

int CheckSaleID_Alg42(char *id) {
  char data[20] = "", account[11];
  int m = g_TranObj.nMultiAcqNo;
  // Each of the merchants 1..8 has its own configuration entry, and the entry's digits are padded
  // to a ten-digit account.
  if (m >= 1 && m <= 8) CfgText(ConfigPath("MUlTIMERCHANT._%d.SALEDATA", m), data, sizeof data);
  if (!PadTo(data, 10, account)) {
    char tmp[18];
    if (PadTo(id, 17, tmp)) memcpy(id, tmp, 18);
    return 0;
  }
  return AccountAndAmount(id, account, AMOUNT_Q15);
}

int pv_CheckZamyadSaipa(char *id) {
  long sum;
  if (!Id17(id, &sum)) return 0;
  char data[150], account[14], amount[13], amount15[16];
  Data1(data, sizeof data);
  if (!PadTo(data, 13, account) || !Amount12(amount)) return 0;
  PadTo(amount, 15, amount15);
  // The account has 13 digits here. The last ten weights equal P10, so up to ten digits of DATA1
  // weigh as in Alg37; the three places before them weigh 7, 11 and 13.
  sum += FromLeft(account, kZamyad13, 13) + FromLeft(amount15, kQ15, 15);
  return Verdict17(id, sum);
}

int CheckBillID_Alg51(const char *billId) {
  int n = DigitLen(billId);
  if (n < 2) return 0;
  // "123" sums to 16, which leaves 5, so "1236" is valid.
  return V(billId[n - 1]) == ElevenMinus(Cycle27(billId, n - 1, "", 0), 0) ? 1 : 0;
}

namespace {
// The two checks of a bill ID: characters 6.. against 5, then 1.. against 0.
int BillTwoChecks(const char *billId, bool belowTwo) {
  int n = DigitLen(billId);
  if (n < 6) return 0;
  long s1 = Cycle27(billId + 6, n - 6, "", 0);
  int c1 = belowTwo ? BelowTwo(s1, 0) : ElevenMinus(s1, 0);
  if (V(billId[5]) != c1) return 0;
  // The second sum includes the check digit at index 5, so both must agree. In "4000091" the final
  // 1 gives 2 and needs 9 at index 5; then 1*2 + 9*3 = 29 leaves 7 and needs 4 in front.
  long s2 = Cycle27(billId + 1, n - 1, "", 0);
  int c2 = belowTwo ? BelowTwo(s2, 9) : ElevenMinus(s2, 9);
  return V(billId[0]) == c2 ? 1 : 0;
}

int PayTwoChecks(const char *billId, const char *payId, bool belowTwo) {
  int nb = DigitLen(billId), np = DigitLen(payId);
  if (nb < 0 || np < 2) return 0;
  long s1 = Cycle27(payId + 2, np - 2, "", 0);
  int c1 = belowTwo ? BelowTwo(s1, 0) : ElevenMinus(s1, 0);
  if (V(payId[1]) != c1) return 0;
  // The bill ID is weighed in front of the payment ID, which ties the payment to that bill: with
  // bill "4000091", "591" is valid because the sum 94 leaves 6.
  long s2 = Cycle27(billId, nb, payId + 1, np - 1);
  int c2 = belowTwo ? BelowTwo(s2, 9) : ElevenMinus(s2, 9);
  return V(payId[0]) == c2 ? 1 : 0;
}
}  // namespace

int CheckBillID_Alg38(const char *billId) { return BillTwoChecks(billId, false); }
int CheckBillID_Alg54(const char *billId) { return BillTwoChecks(billId, true); }
int CheckPayID_Alg38(const char *billId, const char *payId) { return PayTwoChecks(billId, payId, false); }
int CheckPayID_Alg54(const char *billId, const char *payId) { return PayTwoChecks(billId, payId, true); }

// Here the check digits stand at the end. The last but one covers the digits before it; the last
// covers the bill ID followed by all of the payment ID but itself.
int CheckPayID_Alg73(const char *billId, const char *payId) {
  int nb = DigitLen(billId), np = DigitLen(payId);
  if (nb < 0 || np < 2) return 0;
  if (V(payId[np - 2]) != BelowTwo(Cycle27(payId, np - 2, "", 0), 0)) return 0;
  return V(payId[np - 1]) == BelowTwo(Cycle27(billId, nb, payId, np - 1), 0) ? 1 : 0;
}

int StripLeadingChar(char *text, char ch) {
  size_t k = 0;
  while (text[k] && text[k] == ch) k++;
  // memmove because the ranges overlap; the + 1 carries the terminator along. "007" becomes "7"
  // and returns 2.
  memmove(text, text + k, strlen(text + k) + 1);
  return (int)k;
}
