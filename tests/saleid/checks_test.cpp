// The sale-ID check routines: tables of valid and failing IDs worked out by hand
// from their arithmetic, and each routine against a model of its own written here
// from the description of the rule, on 100,000 random IDs of every entry length.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../core/TestDir.h"
#include "Jalali.h"
#include "SaleIdChecks.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

using Str = std::string;

// Writes a setting with its exact length. A failed ASSERT returns from this helper only, so the
// failure is recorded but the calling test goes on.
void Put(const char *key, const Str &value) { ASSERT_EQ(PutCfgData(key, value.c_str(), (int)value.size()), 0); }
// Puts the amount into the field 4 slot of the global transaction. The copy is unchecked, so
// callers pass the field's twelve digits.
void Amount(const char *amt) { strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F4), amt); }

// Each test gets its own directory object, a freshly initialized configuration and cleared
// transaction objects. The member dir_ is constructed before SetUp runs and lives until the test
// is over, so the configuration is opened with it in place.
class Checks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", nullptr, nullptr), 0);
    // Clears the merchant number, sale ID and flag that an earlier test may have left in the
    // globals, since several routines read them.
    ClearTranObjs();
  }
  TestDir dir_;
};

// ---------------------------------------------------------------- models

int D(char c) { return c - '0'; }
// The last two digits as a number, so "1234501" gives 1. Needs at least two characters, which the
// callers check or guarantee by padding.
int PairOf(const Str &s) { return D(s[s.size() - 2]) * 10 + D(s.back()); }

// Body right-aligned in a field of W characters, weights by field position.
long FieldSum(const Str &body, const std::vector<int> &w) {
  // The body must not be longer than the weights, or the unsigned subtraction wraps to a huge
  // length; callers compare the sizes first.
  Str field = Str(w.size() - body.size(), '0') + body;
  long s = 0;
  for (size_t i = 0; i < field.size(); i++) s += D(field[i]) * w[i];
  return s;
}

// The remainder must equal the last two digits. With the 15 weights of Alg5, the body 12345 meets
// the weights 4 to 8: 4 + 10 + 18 + 28 + 40 = 100, which leaves 1 modulo 99, so 1234501 is valid.
bool RightAligned99(const Str &id, size_t minLen, const std::vector<int> &w, int mod = 99) {
  if (id.size() < minLen || id.size() < 2) return false;
  Str body = id.substr(0, id.size() - 2);
  if (body.size() > w.size()) return false;
  return FieldSum(body, w) % mod == PairOf(id);
}

// The first weight belongs to the last digit of the body, so leading zeros change nothing. For 756
// the body is 7, and 7 times 8 gives the pair 56; 0756 passes as well.
bool FromRight99(const Str &id, const std::vector<int> &w) {
  if (id.size() < 2) return false;
  Str body = id.substr(0, id.size() - 2);
  if (body.size() > w.size()) return false;
  long s = 0;
  int k = 0;
  for (auto it = body.rbegin(); it != body.rend(); ++it) s += D(*it) * w[k++];
  return s % 99 == PairOf(id);
}

// One check digit instead of a pair, with the body right-aligned under the weights. For Alg65, the
// body 12 meets the weights 3 and 2, and the sum 7 gives 11 - 7 = 4, so 124 is valid.
bool Mod11(const Str &id, const std::vector<int> &w, bool tenAsZero) {
  if (id.size() < 3 || id.size() - 1 > w.size()) return false;
  int r = (int)(FieldSum(id.substr(0, id.size() - 1), w) % 11);
  // With tenAsZero a remainder of 10 becomes 0 and the others stand as they are. Otherwise 0 and 1
  // stand and the rest are taken from 11, so the result is a single digit either way.
  int digit = tenAsZero ? r % 10 : (r < 2 ? r : 11 - r);
  return D(id.back()) == digit;
}

// Nine digits are weighed with 10 down to 2 and the tenth is the check digit. In 0000000019 the
// sum is 1 times 2, and 11 - 2 gives the 9. Characters after the tenth are accepted and ignored.
bool ModelNational(const Str &id) {
  if (id.size() < 10) return false;
  long s = 0;
  for (int i = 0; i < 9; i++) s += D(id[i]) * (10 - i);
  int r = (int)(s % 11);
  return r < 2 ? D(id[9]) == r : D(id[9]) == 11 - r;
}

bool Model71(const Str &id) {
  if (id.size() < 2) return false;
  // The pair is replaced by a single 0 that takes the weight 2, so the last body digit is weighed
  // with 3. For 504 the sum is 5 times 3, and 15 mod 11 = 4 matches the pair 04.
  Str t = id.substr(0, id.size() - 2) + "0";
  long s = 0;
  int weight = 2;
  for (auto it = t.rbegin(); it != t.rend(); ++it) s += D(*it) * weight++;
  int r = (int)(s % 11);
  // After this the remainder is at most 9, so a valid ID has 0 as its last but one digit; 514
  // fails although its last digit is right.
  if (r == 10) r = 0;
  return PairOf(id) == r;
}

bool Model2(const Str &id) {
  if (id.size() != 11) return false;
  // Ten digits can exceed a 32-bit integer, hence long long. 1234567890 leaves 3 modulo 7, so
  // 12345678903 is valid.
  long long ten = std::stoll(id.substr(0, 10));
  return D(id[10]) == ten % 7;
}

bool Model3(const Str &id) {
  size_t n = id.size();
  if (n < 16 || n > 18) return false;
  Str field = Str(17, '0') + "1";
  // The body is placed so that it ends at index 15; the constant digits 0 and 1 stay behind it,
  // and the last weight 83 is therefore added to every sum.
  field.replace(16 - (n - 2), n - 2, id.substr(0, n - 2));
  static const int p[18] = {13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83};
  long s = 0;
  for (int i = 0; i < 18; i++) s += D(field[i]) * p[i];
  int r = (int)(s % 11);
  // In 1111111111111104 the fourteen ones add up to 654, and with 83 the sum is 737, a multiple of
  // 11. That gives the digit 0, and the body length 14 gives the final 4.
  return D(id[n - 2]) == (r < 2 ? 0 : 11 - r) && D(id[n - 1]) == (int)((n - 2) % 10);
}

bool Model35(const Str &id) {
  if (id.size() > 15) return false;
  Str f = Str(15 - id.size(), '0') + id;
  long s = 0;
  // Each digit counts by its distance from 9, so padding zeros add to the sum. For 106 the sum is
  // 819 - 13 = 806.
  for (int i = 1; i <= 13; i++) s += i * (9 - D(f[i - 1]));
  // The first digit of the sum is dropped and the rest must equal the last two digits: 806 leaves
  // 06. A sum of one digit leaves an empty string, which counts as 0.
  Str rest = std::to_string(s).substr(1);
  return (rest.empty() ? 0 : std::stol(rest)) == std::stol(f.substr(13, 2));
}

bool Model40(const Str &id) {
  if (id.size() != 8) return false;
  long s = 0;
  for (int i = 0; i < 6; i++) s += D(id[i]) * (i + 3);
  // Integer division keeps the first two decimals of s / 99. For 12345634 the sum is 133, 13300 /
  // 99 gives 134, and its last two digits are the 34.
  return (100 * s / 99) % 100 == std::stol(id.substr(6));
}

// Weights for the first 15 digits of a padded ID. P10 goes with a ten-digit account, P12 with a
// twelve-digit amount and Q15 with an amount padded to 15 digits.
const std::vector<int> P15 = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
const std::vector<int> P10 = {5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
const std::vector<int> P12 = {17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61};
const std::vector<int> Q15 = {7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61};

// Reads as many digits as there are weights, so the string must be at least that long; anything
// beyond is ignored.
long Weigh(const Str &s, const std::vector<int> &w) {
  long t = 0;
  for (size_t i = 0; i < w.size(); i++) t += D(s[i]) * w[i];
  return t;
}
// A string that is already long enough comes back unchanged and is not cut.
Str Lpad(const Str &s, size_t n) { return s.size() >= n ? s : Str(n - s.size(), '0') + s; }

// ID padded to 17; ID part, account part, amount part; pair at 16 and 17.
bool ModelAccount(const Str &id, const Str &account, const std::vector<int> &accountWeights, const Str &amount,
                  const std::vector<int> &amountWeights) {
  // Checked before the padding, because Lpad leaves a longer ID as it is and the pair would then
  // lie outside the 17 positions.
  if (id.size() > 17) return false;
  Str f = Lpad(id, 17);
  // Account 777 with ID 55508 and no amount: the ID digits give 5 * (43 + 47 + 53) = 715, the
  // account 7 * (29 + 31 + 37) = 679. The total 1394 leaves 8 modulo 99, which matches the pair
  // 08.
  long s = Weigh(f, P15) + Weigh(account, accountWeights);
  if (!amountWeights.empty()) s += Weigh(amount, amountWeights);
  return s % 99 == PairOf(f);
}

// Cycle 2..7 from the right, mod 11.
int Cycle(const Str &s) {
  long t = 0;
  // The weights run 2 to 7 from the last digit and then start again. 123456789 sums to 174, which
  // leaves 9 modulo 11. An empty string gives 0.
  for (size_t k = 0; k < s.size(); k++) t += D(s[s.size() - 1 - k]) * (2 + (int)(k % 6));
  return (int)(t % 11);
}
// The parameter replaces the result 1, which comes from remainder 10. Remainders 0 and 1 give 11
// and 10, which no single digit can equal, so the check fails for them.
int ElevenMinusR(int r, int one) {
  int c = 11 - r;
  return c == 1 ? one : c;
}
// Remainders 0 and 1 both give the fallback digit, so unlike ElevenMinusR there is a valid digit
// for each remainder; 10 gives 1.
int LowOrElevenMinus(int r, int low) { return r < 2 ? low : 11 - r; }

bool ModelBill51(const Str &b) {
  if (b.size() < 2) return false;
  return D(b.back()) == ElevenMinusR(Cycle(b.substr(0, b.size() - 1)), 0);
}
bool ModelBill38(const Str &b, bool low) {
  if (b.size() < 6) return false;
  // The digit at index 5 is checked against what follows it, and the first digit against all the
  // rest, index 5 included. In 4123467654321 the tail 7654321 sums to 126, remainder 5, which
  // gives the 6 at index 5. A bill of six characters has an empty tail.
  int r1 = Cycle(b.substr(6 < b.size() ? 6 : b.size())), r2 = Cycle(b.substr(1));
  if (D(b[5]) != (low ? LowOrElevenMinus(r1, 0) : ElevenMinusR(r1, 0))) return false;
  return D(b[0]) == (low ? LowOrElevenMinus(r2, 9) : ElevenMinusR(r2, 9));
}
bool ModelPay38(const Str &b, const Str &p, bool low) {
  if (p.size() < 2) return false;
  int r1 = Cycle(p.substr(2 < p.size() ? 2 : p.size()));
  if (D(p[1]) != (low ? LowOrElevenMinus(r1, 0) : ElevenMinusR(r1, 0))) return false;
  // The second check runs over the bill followed by the payment from index 1 on, so it covers the
  // first check digit and ties the payment to its bill.
  int r2 = Cycle(b + p.substr(1));
  return D(p[0]) == (low ? LowOrElevenMinus(r2, 9) : ElevenMinusR(r2, 9));
}
bool ModelPay73(const Str &b, const Str &p) {
  if (p.size() < 2) return false;
  // Here the check digits stand at the end. For payment 150087 the body 1500 sums to 25, remainder
  // 3, which gives the 8; the last digit then covers the bill and everything before it.
  if (D(p[p.size() - 2]) != LowOrElevenMinus(Cycle(p.substr(0, p.size() - 2)), 0)) return false;
  return D(p.back()) == LowOrElevenMinus(Cycle(b + p.substr(0, p.size() - 1)), 0);
}

// ---------------------------------------------------------------- production wrappers

int Padded(int (*f)(char *), const Str &id) {
  // The wrapped routines pad their argument in place, so they need a writable buffer with room to
  // grow, not the string's own characters.
  char buf[45] = {};
  snprintf(buf, sizeof buf, "%s", id.c_str());
  return f(buf);
}
// This routine takes no argument and reads the sale ID from the global transaction.
int Run40(const Str &id) {
  snprintf(g_TranObj.szSaleID, sizeof g_TranObj.szSaleID, "%s", id.c_str());
  return CheckSaleID_Alg40();
}

// Pairs a production routine with its model. The routine reports a valid ID with 1, while the
// model returns a bool.
struct Routine {
  const char *name;
  size_t maxLen;  // the entry limit of its rule (the minimum is 1)
  std::function<int(const Str &)> real;
  std::function<bool(const Str &)> model;
};

// The last eight positions weigh 1 to 8, and the seven before them 15 down to 9. Shared by Alg5
// and Alg64.
const std::vector<int> W15 = {15, 14, 13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<int> W8 = {1, 2, 3, 4, 5, 6, 7, 8};

// IDs drawn for each model: fewer under the sanitizers, which find a bad read
// in any of them and run many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int kDraws = 20000;
#else
const int kDraws = 100000;
#endif

// The account and amount routines read this configuration.
const char *kAccount = "4071234568", *kAmount = "000012345600", *kSaleData = "87654", *kZamyad = "9988776655443";

// Adapts a routine taking a C string to the common signature. The pointer is valid only during the
// call, so this suits routines that do not keep it.
std::function<int(const Str &)> C(int (*f)(const char *)) {
  return [f](const Str &s) { return f(s.c_str()); };
}

// For the weighted checks the entry limit is the number of weights plus the check characters: nine
// weights and a pair make 11 for Alg4, eight weights and one digit make 9 for Alg6. Changing a
// weight list means changing that limit too.
std::vector<Routine> AllRoutines() {
  using std::vector;
  return {
      {"Alg4", 11, C(CheckSaleID_Alg4),
       [](const Str &s) {
         return RightAligned99(s, 3, {9, 1, 2, 3, 4, 5, 6, 7, 8});
       }},
      {"Alg5", 17, C(CheckSaleID_Alg5), [](const Str &s) { return RightAligned99(s, 3, W15); }},
      {"Alg64", 17, C(CheckSaleID_Alg64), [](const Str &s) { return RightAligned99(s, 3, W15); }},
      {"Alg7", 15, C(CheckSaleID_Alg7),
       [](const Str &s) {
         return RightAligned99(s, 4, {13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8});
       }},
      {"Alg10", 10, C(CheckSaleID_Alg10), [](const Str &s) { return RightAligned99(s, 4, W8); }},
      {"Alg44", 10, C(CheckSaleID_Alg44), [](const Str &s) { return RightAligned99(s, 3, W8); }},
      {"Alg63", 10, C(CheckSaleID_Alg63),
       [](const Str &s) {
         return RightAligned99(s, 3, {8, 7, 6, 5, 4, 3, 2, 1});
       }},
      {"Alg11", 13, C(CheckSaleID_Alg11),
       [](const Str &s) {
         return RightAligned99(s, 4, {11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8});
       }},
      {"Alg68", 19, C(CheckSaleID_Alg68),
       [](const Str &s) {
         return RightAligned99(s, 3, {17, 16, 15, 14, 13, 12, 11, 10, 9, 1, 2, 3, 4, 5, 6, 7, 8});
       }},
      {"Alg70", 17, C(CheckSaleID_Alg70),
       [](const Str &s) {
         return RightAligned99(s, 3, {11, 13, 15, 12, 10, 7, 14, 3, 1, 2, 7, 6, 4, 5, 9});
       }},
      {"Alg33", 12, C(CheckSaleID_Alg33),
       [](const Str &s) {
         // The pair is compared with a remainder modulo 9 here, not 99.
         return RightAligned99(s, 3, {10, 9, 1, 2, 3, 4, 5, 6, 7, 8}, 9);
       }},
      {"Alg12", 17, C(CheckSaleID_Alg12),
       [](const Str &s) {
         return FromRight99(s, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15});
       }},
      {"Alg59", 15, C(CheckSaleID_Alg59),
       [](const Str &s) {
         return FromRight99(s, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13});
       }},
      {"Alg61", 19, C(CheckSaleID_Alg61),
       [](const Str &s) {
         return FromRight99(s, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15, 16, 17});
       }},
      {"Alg6", 9, C(CheckSaleID_Alg6),
       [](const Str &s) {
         return Mod11(s, {23, 19, 17, 13, 11, 7, 5, 3}, true);
       }},
      {"Alg17", 8, C(CheckSaleID_Alg17),
       [](const Str &s) {
         return Mod11(s, {1, 2, 3, 4, 5, 6, 7}, true);
       }},
      {"Alg65", 10, C(CheckSaleID_Alg65),
       [](const Str &s) {
         return Mod11(s, {10, 9, 8, 7, 6, 5, 4, 3, 2}, false);
       }},
      {"National", 10, C(CheckNationalCode), ModelNational},
      {"Alg71", 13, C(CheckSaleID_Alg71), Model71},
      {"Alg2", 11, C(CheckSaleID_Alg2), Model2},
      {"Alg3", 18, C(CheckSaleID_Alg3), Model3},
      {"Alg35", 15, [](const Str &s) { return Padded(CheckSaleID_Alg35, s); }, Model35},
      {"Alg40", 8, Run40, Model40},
      {"Alg1", 17, [](const Str &s) { return Padded(CheckSaleID_Alg1, s); },
       [](const Str &s) { return ModelAccount(s, kAccount, P10, kAmount, P12); }},
      {"Alg31", 17, [](const Str &s) { return Padded(CheckSaleID_Alg31, s); },
       [](const Str &s) { return ModelAccount(s, kAccount, P10, "", {}); }},
      {"Alg37", 17, [](const Str &s) { return Padded(CheckSaleID_Alg37, s); },
       [](const Str &s) { return ModelAccount(s, kAccount, P10, "", {}); }},
      {"Alg53", 17,
       [](const Str &s) {
         char buf[45] = {};
         snprintf(buf, sizeof buf, "%s", s.c_str());
         return CheckSaleID_Alg53(buf, kSaleData);
       },
       [](const Str &s) { return ModelAccount(s, Lpad(kSaleData, 10), P10, "", {}); }},
      {"Alg39", 17, [](const Str &s) { return Padded(CheckSaleID_Alg39, s); },
       [](const Str &s) { return ModelAccount(s, kAccount, P10, kAmount, P12); }},
      {"Alg42", 17, [](const Str &s) { return Padded(CheckSaleID_Alg42, s); },
       [](const Str &s) { return ModelAccount(s, Lpad(kSaleData, 10), P10, Lpad(kAmount, 15), Q15); }},
      {"Zamyad", 17, [](const Str &s) { return Padded(pv_CheckZamyadSaipa, s); },
       [](const Str &s) {
         return ModelAccount(s, kZamyad, {7, 11, 13, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}, Lpad(kAmount, 15), Q15);
       }},
      {"Bill51", 13, C(CheckBillID_Alg51), ModelBill51},
      {"Bill38", 18, C(CheckBillID_Alg38), [](const Str &b) { return ModelBill38(b, false); }},
      {"Bill54", 18, C(CheckBillID_Alg54), [](const Str &b) { return ModelBill38(b, true); }},
  };
}

// ---------------------------------------------------------------- tables

struct Case {
  const char *id;
  int valid;
};

// Compares the exact return value, so a routine that reported success with something other than 1
// would fail.
void ExpectTable(const char *name, int (*check)(const char *), std::vector<Case> cases) {
  for (const Case &c : cases) EXPECT_EQ(check(c.id), c.valid) << name << " " << c.id;
}

TEST_F(Checks, RightAlignedModulo99) {
  // Body 1: weight of the last field position; 12345 right-aligned.
  ExpectTable("Alg4", CheckSaleID_Alg4, {{"108", 1}, {"1234501", 1}, {"99999999909", 1}, {"109", 0}, {"08", 0}});
  // The all-nines ID uses all 15 weights at once: they add up to 120, and 9 * 120 = 1080 leaves 90
  // modulo 99.
  ExpectTable("Alg5", CheckSaleID_Alg5,
              {{"108", 1}, {"1234501", 1}, {"99999999999999990", 1}, {"01234501", 1}, {"1234502", 0}});
  ExpectTable("Alg7", CheckSaleID_Alg7, {{"1234501", 1}, {"999999999999927", 1}, {"108", 0}});
  // Alg44 and Alg10 share their weights; only Alg44 takes three characters.
  ExpectTable("Alg10", CheckSaleID_Alg10, {{"1234501", 1}, {"9999999927", 1}, {"108", 0}, {"0108", 1}});
  ExpectTable("Alg44", CheckSaleID_Alg44, {{"108", 1}, {"1234501", 1}, {"107", 0}});
  // The weights of Alg10 in reverse, so the last body digit weighs 1: 12345 gives 5 + 8 + 9 + 8 +
  // 5 = 35.
  ExpectTable("Alg63", CheckSaleID_Alg63, {{"101", 1}, {"1234535", 1}, {"9999999927", 1}, {"1234536", 0}});
  ExpectTable("Alg11", CheckSaleID_Alg11, {{"1234501", 1}, {"9999999999900", 1}, {"108", 0}});
  ExpectTable("Alg68", CheckSaleID_Alg68, {{"108", 1}, {"9999999999999999990", 1}, {"9999999999999999991", 0}});
  ExpectTable("Alg70", CheckSaleID_Alg70, {{"109", 1}, {"1234596", 1}, {"99999999999999981", 1}, {"108", 0}});
  // Modulo 9: only pairs 00 to 08 can pass.
  ExpectTable("Alg33", CheckSaleID_Alg33, {{"108", 1}, {"999999999900", 1}, {"1234501", 1}, {"117", 0}});
  // The pair must equal the remainder, not merely be congruent to it. For the body 1 the remainder
  // is 8, so 108 passes and 117 fails although 17 mod 9 is also 8.
  for (int pair = 9; pair < 100; pair++) {
    char id[16];
    for (const char *body : {"1", "12345", "9999999999"}) {
      snprintf(id, sizeof id, "%s%02d", body, pair);
      EXPECT_EQ(CheckSaleID_Alg33(id), 0) << id;
    }
  }
}

TEST_F(Checks, FromTheRightAndOneDigit) {
  ExpectTable("Alg12", CheckSaleID_Alg12,
              {{"756", 1}, {"3141592663", 1}, {"99999999999999990", 1}, {"757", 0}, {"0756", 1}, {"7", 0}});
  ExpectTable("Alg59", CheckSaleID_Alg59, {{"756", 1}, {"999999999999927", 1}, {"3141592664", 0}});
  ExpectTable("Alg61", CheckSaleID_Alg61, {{"3141592663", 1}, {"9999999999999999990", 1}, {"9999999999999999991", 0}});
  // In 120 the digits 1 and 2 meet the weights 5 and 3, and the sum 11 leaves 0. In 00000013 the
  // zeros fill the field without changing the sum.
  ExpectTable("Alg6", CheckSaleID_Alg6,
              {{"120", 1}, {"45679", 1}, {"999999992", 1}, {"00000013", 1}, {"121", 0}, {"12", 0}});
  ExpectTable("Alg17", CheckSaleID_Alg17, {{"129", 1}, {"45675", 1}, {"99999990", 1}, {"45676", 0}});
  ExpectTable("Alg65", CheckSaleID_Alg65, {{"124", 1}, {"45675", 1}, {"9999999999", 1}, {"00000019", 1}, {"125", 0}});
  // National codes: the eleventh character is not looked at.
  ExpectTable("National", CheckNationalCode,
              {{"0000000019", 1},
               {"1234567891", 1},
               {"9876543210", 1},
               {"12345678917", 1},
               {"1234567892", 0},
               {"123456789", 0}});
  ExpectTable("Alg71", CheckSaleID_Alg71, {{"504", 1}, {"1234500", 1}, {"9999999999900", 1}, {"505", 0}, {"514", 0}});
  ExpectTable("Alg2", CheckSaleID_Alg2,
              {{"12345678903", 1}, {"99999999993", 1}, {"00000000011", 1}, {"12345678904", 0}, {"1234567890", 0}});
  // Alg3: the last character is the body length mod 10.
  ExpectTable("Alg3", CheckSaleID_Alg3,
              {{"1111111111111104", 1},
               {"1234567890123474", 1},
               {"12345678901234595", 1},
               {"123456789012345646", 1},
               {"1234567890123475", 0},
               {"123456789012345636", 0}});
}

TEST_F(Checks, PaddedAndListed) {
  char id[45];
  strcpy(id, "106");
  EXPECT_EQ(CheckSaleID_Alg35(id), 1);
  EXPECT_STREQ(id, "000000000000106");  // padded in place
  ExpectTable("Alg35", [](const char *s) { return Padded(CheckSaleID_Alg35, s); },
              {{"123456789012360", 1}, {"999999999999900", 1}, {"8888888888815", 1}, {"123456789012361", 0}});
  for (Case c : std::vector<Case>{{"12345634", 1}, {"00000108", 1}, {"99999900", 1}, {"12345635", 0}, {"1234563", 0}}) {
    // Cleared before each call, so the check after it proves that the routine sets the flag
    // itself, for refused IDs as well.
    g_TranObj.bSaleWithID = 0;
    EXPECT_EQ(Run40(c.id), c.valid) << c.id;
    EXPECT_EQ(g_TranObj.bSaleWithID, 1);
  }
  // The merchant's list is the data file beside the program.
  ASSERT_EQ(CheckSaleID_Alg25("33002109"), 0) << "no list in the working directory";
  std::ifstream in(ZAV_BINARY_DIR "/Source/" SALEID25_FILE);
  std::vector<Str> ids;
  for (Str line; std::getline(in, line);) ids.push_back(line);
  ASSERT_EQ(ids.size(), 322u);
  // A set drops duplicates, so an equal size means that all the IDs are different.
  EXPECT_EQ(std::set<Str>(ids.begin(), ids.end()).size(), 322u);
  // Both streams are temporaries, closed at the end of this statement, so the copy is complete on
  // disk before the first lookup.
  std::ofstream(SALEID25_FILE) << std::ifstream(ZAV_BINARY_DIR "/Source/" SALEID25_FILE).rdbuf();
  for (const Str &s : ids) {
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.substr(0, 2), "33");
    EXPECT_EQ(CheckSaleID_Alg25(s.c_str()), 1) << s;
  }
  for (const char *bad : {"33", "3300210", "330021090", "33002108", "", "3300210x"}) {
    // Protects the list of bad IDs: if the data file ever gained one of them, the test would stop
    // here instead of blaming the routine.
    ASSERT_FALSE(std::set<Str>(ids.begin(), ids.end()).count(bad));
    EXPECT_EQ(CheckSaleID_Alg25(bad), 0) << bad;
  }
  // Only a whole line is an ID: not the tail of a long line, nor what comes
  // before a stray CR or zero byte; a line may end in CR LF.
  std::ofstream(SALEID25_FILE, std::ios::binary) << Str(63, '9') << "11111111\n22222222\rjunk\n"
                                                 << Str("33333333\0junk\n", 14) << "44444444\r\n55555555";
  // The explicit length 14 keeps the zero byte in the written data, where a plain literal would
  // end. The last line has no line end and still counts. The lookups find the new content, so the
  // file is read again after it is replaced.
  for (Case c : std::vector<Case>{{"11111111", 0}, {"22222222", 0}, {"33333333", 0}, {"44444444", 1}, {"55555555", 1}})
    EXPECT_EQ(CheckSaleID_Alg25(c.id), c.valid) << c.id;
}

TEST_F(Checks, AccountAndAmount) {
  Put("SALE_ALGORITHM.DATA1", "1234567890");
  Amount("000000150000");
  char id[45];
  // The body 4711 gives 565, the account 975 and the amount 256. The total 1796 leaves 14 modulo
  // 99, the last two digits.
  strcpy(id, "471114");
  EXPECT_EQ(CheckSaleID_Alg1(id), 1);
  EXPECT_STREQ(id, "00000000000471114");
  strcpy(id, "12345678901234582");
  EXPECT_EQ(CheckSaleID_Alg1(id), 1);
  Amount("000000150001");
  // The ID is copied afresh before each call, because the routines write the padded form back into
  // the buffer.
  strcpy(id, "12345678901234582");
  EXPECT_EQ(CheckSaleID_Alg1(id), 0) << "the amount takes part";
  // The same body and account as the ID ending in 82. The amount had added 256, which is 58 modulo
  // 99, and without it 82 becomes 24.
  strcpy(id, "12345678901234524");
  EXPECT_EQ(CheckSaleID_Alg31(id), 1) << "no amount part";
  // DATA1 longer than the account: its first ten characters; shorter: refused.
  Put("SALE_ALGORITHM.DATA1", "1234567890$999");
  strcpy(id, "12345678901234524");
  EXPECT_EQ(CheckSaleID_Alg31(id), 1);
  Put("SALE_ALGORITHM.DATA1", "123456789");
  strcpy(id, "12345678901234524");
  EXPECT_EQ(CheckSaleID_Alg31(id), 0);
  // Alg37 fills a short account with zeros, whereas Alg31 above refuses one of nine characters.
  Put("SALE_ALGORITHM.DATA1", "12345");
  strcpy(id, "9876589");
  EXPECT_EQ(CheckSaleID_Alg37(id), 1) << "DATA1 padded to 10";
  strcpy(id, "55508");
  EXPECT_EQ(CheckSaleID_Alg53(id, "777"), 1);
  EXPECT_STREQ(id, "00000000000055508");
  strcpy(id, "55508");
  EXPECT_EQ(CheckSaleID_Alg53(id, "12345678901"), 0) << "an account of 11 digits";
  EXPECT_STREQ(id, "00000000000055508") << "padded even when refused";
  strcpy(id, "123456789012345678");
  EXPECT_EQ(CheckSaleID_Alg53(id, "777"), 0) << "18 digits cannot be padded to 17";
  Put("MUlTIMERCHANT._3.SALEDATA", "777");
  // Chooses the merchant whose SALEDATA setting Alg42 reads, so it must match the number in the
  // key above.
  g_TranObj.nMultiAcqNo = 3;
  Amount("000000150000");
  // The ID 555 and account 777 again give 1394. The amount, padded to 15 digits, adds 41 + 5 * 43
  // = 256, and 1650 leaves 66 modulo 99.
  strcpy(id, "55566");
  EXPECT_EQ(CheckSaleID_Alg42(id), 1);
  Put("SALE_ALGORITHM.DATA1", "1234567890123");
  strcpy(id, "10020030055");
  Put("SALE_ALGORITHM.DATA1", "0001234567890");
  EXPECT_EQ(pv_CheckZamyadSaipa(id), 1);
  Put("SALE_ALGORITHM.DATA1", "12345678901234");
  strcpy(id, "10020030055");
  EXPECT_EQ(pv_CheckZamyadSaipa(id), 0) << "a 14-digit account";
  // Alg39: the merchant's own '$' field of DATA1.
  Put("SALE_ALGORITHM.DATA1", "1111111111$1234567890$2222222222");
  // Fields are counted from 0 and merchants from 1, so merchant 2 gets the middle field, the
  // account for which this ID was valid under Alg1. Merchant 4 would need a fourth field.
  g_TranObj.nMultiAcqNo = 2;
  strcpy(id, "12345678901234582");
  EXPECT_EQ(CheckSaleID_Alg39(id), 1);
  g_TranObj.nMultiAcqNo = 4;
  strcpy(id, "12345678901234582");
  EXPECT_EQ(CheckSaleID_Alg39(id), 0) << "no field for merchant 4";
}

TEST_F(Checks, BillAndPaymentIds) {
  ExpectTable("Bill51", CheckBillID_Alg51,
              {{"1234567892", 1}, {"0000000019", 1}, {"1111111118", 1}, {"50", 1}, {"1234567893", 0}, {"", 0}});
  // Remainders 0 and 1 give 11 and 10: no last digit passes. The bill check of the
  // core takes 0 for both, so the two disagree there on purpose.
  for (const char *body : {"000000000", "000000006"}) {
    // The nine-digit bodies weigh 0 and 12, which leave the remainders 0 and 1. Trying all ten
    // digits shows that none is accepted.
    for (char d = '0'; d <= '9'; d++) {
      Str b = Str(body) + d;
      EXPECT_EQ(CheckBillID_Alg51(b.c_str()), 0) << b;
    }
  }
  EXPECT_EQ(CheckBillIdDigit("0000000000"), 1);
  EXPECT_EQ(CheckBillID_Alg51("0000000000"), 0);
  // Bill 38/54: first check on character 5, then on character 0.
  ExpectTable(
      "Bill38", CheckBillID_Alg38,
      {{"4123467654321", 1}, {"998765123456789012", 1}, {"4123457654321", 0}, {"5123467654321", 0}, {"9000000", 0}});
  // Remainders 0 and 1: 38 has no digit for them, 54 takes 0 and 9.
  ExpectTable("Bill54", CheckBillID_Alg54,
              {{"4123467654321", 1}, {"9000000", 1}, {"998765123456789012", 1}, {"0000000", 0}});
  // The payment without its first two digits sums to 108, remainder 9, which gives the 2 at index
  // 1. Both routines accept the pair because neither check meets a remainder they treat
  // differently.
  EXPECT_EQ(CheckPayID_Alg38("9123456789012", "92140000123456"), 1);
  EXPECT_EQ(CheckPayID_Alg54("9123456789012", "92140000123456"), 1);
  EXPECT_EQ(CheckPayID_Alg38("9123456789013", "92140000123456"), 0) << "the bill takes part in the second check";
  EXPECT_EQ(CheckPayID_Alg38("9123456789012", "93140000123456"), 0);
  EXPECT_EQ(CheckPayID_Alg73("1234567892", "150087"), 1);
  EXPECT_EQ(CheckPayID_Alg73("1234567892", "1234567890183"), 1);
  EXPECT_EQ(CheckPayID_Alg73("1234567893", "150087"), 0);
  // A wrong first check digit refuses without weighing the bill: any bill gives 0.
  EXPECT_EQ(CheckPayID_Alg73("", "150097"), 0);
}

// ---------------------------------------------------------------- differential

struct Gen {
  // A fixed seed, so a failing ID turns up again on the next run. Adding or removing a draw
  // changes the IDs that follow.
  std::mt19937_64 rng{20261226};
  Str Digits(size_t n) {
    Str s(n, '0');
    for (char &c : s) c = (char)('0' + rng() % 10);
    return s;
  }
  // Random digits of length 1..maxLen; a quarter start with a run of zeros; half are
  // made to pass the model by trying the last two characters.
  Str Id(size_t maxLen, const std::function<bool(const Str &)> &model) {
    // Lengths run from 1, so IDs too short for a routine's minimum are drawn as well.
    size_t n = 1 + rng() % maxLen;
    Str s = Digits(n);
    if (rng() % 4 == 0)
      for (size_t k = 1 + rng() % n, i = 0; i < k; i++) s[i] = '0';
    if (rng() % 2 && n >= 2) {
      // All 100 endings are tried on a copy. If none satisfies the model, for example because the
      // length is wrong, the random ID is returned, so callers must ask the model again.
      Str t = s;
      for (int k = 0; k < 100; k++) {
        t[n - 2] = (char)('0' + k / 10);
        t[n - 1] = (char)('0' + k % 10);
        if (model(t)) return t;
      }
    }
    return s;
  }
};

TEST_F(Checks, EveryRoutineAgreesWithItsModel) {
  Put("SALE_ALGORITHM.DATA1", kAccount);
  Amount(kAmount);
  Put("MUlTIMERCHANT._2.SALEDATA", kSaleData);
  // Alg42 needs merchant 2 instead, so the loop switches the number for that routine and puts it
  // back afterwards.
  g_TranObj.nMultiAcqNo = 1;  // Alg39 weighs '$' field 0: the whole of DATA1
  const auto routines = AllRoutines();
  Gen gen;
  for (const Routine &r : routines) {
    // This routine weighs a 13-digit account, and the others that read this setting a ten-digit
    // one. The swap has to surround the whole run and be undone after it.
    if (Str(r.name) == "Zamyad") Put("SALE_ALGORITHM.DATA1", kZamyad);
    if (Str(r.name) == "Alg42") g_TranObj.nMultiAcqNo = 2;
    int accepted = 0, disagree = 0;
    for (int i = 0; i < kDraws; i++) {
      Str id = gen.Id(r.maxLen, r.model);
      bool want = r.model(id);
      accepted += want;
      // The counter goes up only on a mismatch, and the first five are printed; the total is
      // checked after the loop, so one broken routine does not flood the output.
      if ((r.real(id) == 1) != want && ++disagree <= 5) ADD_FAILURE() << r.name << " " << id << " model " << want;
    }
    EXPECT_EQ(disagree, 0) << r.name;
    // At least one ID in a hundred must have been valid, 1000 of 100000 draws. Otherwise a routine
    // that refuses everything could agree with its model.
    EXPECT_GT(accepted, kDraws / 100) << r.name << ": too few valid IDs to tell anything";
    if (Str(r.name) == "Zamyad") Put("SALE_ALGORITHM.DATA1", kAccount);
    if (Str(r.name) == "Alg42") g_TranObj.nMultiAcqNo = 1;
  }
}

TEST_F(Checks, BillChecksAgreeWithTheirModels) {
  Gen gen;
  // The value 0 compares Alg38 and 1 compares Alg54; it is passed on as the flag that selects the
  // digit rule in the model.
  for (int low = 0; low < 2; low++) {
    int accepted = 0;
    for (int i = 0; i < kDraws; i++) {
      size_t n = 7 + gen.rng() % 12;
      Str b = gen.Digits(n);
      // The number of characters removed and the number of zeros put in are drawn separately, so
      // the length can change; the resize after it restores n by cutting or adding zeros.
      if (gen.rng() % 4 == 0) b.replace(0, 1 + gen.rng() % 5, Str(1 + gen.rng() % 5, '0'));
      b.resize(n, '0');
      if (gen.rng() % 2) {
        // Tries the 100 pairs of digits at the two check positions and stops at the first the
        // model accepts. If none fits, the bill stays invalid and is tested as such.
        for (int k = 0; k < 100 && !ModelBill38(b, low); k++) b[0] = (char)('0' + k / 10), b[5] = (char)('0' + k % 10);
      }
      bool want = ModelBill38(b, low);
      accepted += want;
      ASSERT_EQ((low ? CheckBillID_Alg54(b.c_str()) : CheckBillID_Alg38(b.c_str())) == 1, want) << low << " " << b;
    }
    EXPECT_GT(accepted, kDraws / 100);
  }
  // Kind 0 is Alg38, 1 is Alg54 and 2 is Alg73.
  for (int kind = 0; kind < 3; kind++) {
    int accepted = 0;
    for (int i = 0; i < kDraws; i++) {
      // 38 and 54: bill 7..18, payment 8..18; 73: both 6..13.
      size_t nb = kind == 2 ? 6 + gen.rng() % 8 : 7 + gen.rng() % 12;
      size_t np = kind == 2 ? 6 + gen.rng() % 8 : 8 + gen.rng() % 11;
      Str b = gen.Digits(nb), p = gen.Digits(np);
      if (gen.rng() % 4 == 0) p.replace(0, 1 + gen.rng() % 3, Str(1 + gen.rng() % 3, '0'));
      p.resize(np, '0');
      auto model = [&](const Str &pp) { return kind == 2 ? ModelPay73(b, pp) : ModelPay38(b, pp, kind == 1); };
      if (gen.rng() % 2) {
        // Where the two check digits stand: at the start of the payment for Alg38 and Alg54, at
        // its end for Alg73. Only these are varied, so the bill and the payment body stay as
        // drawn.
        size_t i1 = kind == 2 ? np - 2 : 1, i0 = kind == 2 ? np - 1 : 0;
        for (int k = 0; k < 100 && !model(p); k++) p[i1] = (char)('0' + k / 10), p[i0] = (char)('0' + k % 10);
      }
      // Asked again after the search, since half of the payments were left random and the search
      // may have found nothing.
      bool want = model(p);
      accepted += want;
      int got = kind == 0   ? CheckPayID_Alg38(b.c_str(), p.c_str())
                : kind == 1 ? CheckPayID_Alg54(b.c_str(), p.c_str())
                            : CheckPayID_Alg73(b.c_str(), p.c_str());
      ASSERT_EQ(got == 1, want) << kind << " " << b << " " << p;
    }
    EXPECT_GT(accepted, kDraws / 100);
  }
}

TEST_F(Checks, StripLeadingChar) {
  char t[16] = "000120";
  // Returns how many characters were removed and changes the string in place. The zero at the end
  // of 120 stays, and a string of nothing but zeros becomes empty.
  EXPECT_EQ(StripLeadingChar(t, '0'), 3);
  EXPECT_STREQ(t, "120");
  strcpy(t, "0000");
  EXPECT_EQ(StripLeadingChar(t, '0'), 4);
  EXPECT_STREQ(t, "");
}

}  // namespace
