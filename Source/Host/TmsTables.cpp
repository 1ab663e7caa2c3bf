// The split-settlement and multi-merchant tables of the operator's follow-up
// exchanges: each checked whole, then stored with one save.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "MsgBox.h"
#include "Tms.h"
#include "VisualText.h"
#include "ZAVPOS.h"

namespace {

// Turns the text of field 61, split at backslashes, into configuration keys for the two tables.
// Each apply function checks a field before staging it in a CfgStage, and reaches Commit only
// after its whole loop has run. A refused field returns through Refuse before Commit. Both
// functions return 0 on success and -1 for empty text, a refused field or a failed commit.
constexpr int kTashimFields = 75, kTashimEntries = 5, kTashimStride = 14;
constexpr size_t kTashimNameWidth = 45, kMidWidth = 15, kTidWidth = 8;
constexpr int kMerchants = 8;

// Accepts an optional sign and digits, nine characters at most, so atoi stays within a 32-bit int.
// A negative number passes here, so the caller has to test the range. On failure n is left as it
// was.
bool Count(const std::string &s, int &n) {
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size() || s.size() > 9) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  n = atoi(s.c_str());
  return true;
}

// Returns -1 in every case, so a caller can log, warn and leave in one return statement.
int Refuse(const char *why) {
  printf("TMS: table refused (%s); nothing stored\n", why);
  TmsBox(MSGBOX_WARNING, kTmsTitle, kBadData, 9000);
  return -1;
}

// Sub-value 9 of six characters or more names a terminal: the acquirer that has it.
bool AcquirerOfTerminal(const std::string &tid, std::string &acq) {
  // The first acquirer with an equal terminal number wins. With no match, acq is left untouched.
  for (int a = 1; a <= 4; ++a) {
    char v[64];
    if (GetCfgData(ConfigPath("ACQS._%d.HOST.TID", a), v, sizeof v) >= 0 && tid == v) {
      acq = std::to_string(a);
      return true;
    }
  }
  return false;
}

}  // namespace

int ApplyTashimParam(void) {
  const std::string text = Field61Text();
  if (text.empty()) return -1;
  const std::vector<std::string> f = SplitFields(text, '\\');
  int entries = 0;
  if (!Count(FieldAt(f, 4), entries) || entries < 0) return Refuse("entry count");
  CfgStage s;
  s.Put("TASHIM.STATUS", entries > 0 ? "1" : "0");
  s.Put("TASHIM.COUNT", FieldAt(f, 4));
  for (int e = 1; e <= kTashimEntries; ++e) {
    // Entry 1 takes fields 5 to 18 and entry 5 takes 61 to 74: name, two discounts, SUB1 to SUB9,
    // sale ID, then ORG.
    const size_t base = 5 + static_cast<size_t>(kTashimStride * (e - 1));
    std::string name = FieldAt(f, base);
    // The length is checked before the conversion, which writes into a buffer of fixed size.
    if (name.size() > kTashimNameWidth) return Refuse("entry name");
    char shown[FARSI_MAX_OUT + 1] = "";
    ConvFarsiToUtf8(&name[0], shown);
    s.Put(ConfigPath("TASHIM._%d.NAME", e), shown);
    s.Put(ConfigPath("TASHIM._%d.OVERAL_DISCOUNT", e), FieldAt(f, base + 1));
    s.Put(ConfigPath("TASHIM._%d.MERCHANT_DISCOUNT", e), FieldAt(f, base + 2));
    for (int k = 1; k <= 8; ++k) s.Put(ConfigPath("TASHIM._%d.SUB%d", e, k), FieldAt(f, base + 2 + k));
    const std::string &sub9 = FieldAt(f, base + 11);
    std::string acq;
    if (sub9.size() < 6) s.Put(ConfigPath("TASHIM._%d.SUB%d", e, 9), sub9);
    else if (AcquirerOfTerminal(sub9, acq)) s.Put(ConfigPath("TASHIM._%d.SUB%d", e, 9), acq);
    // When sub-value 9 names a terminal that no acquirer has, no SUB9 is staged for the entry; the
    // rest of it still is.
    s.Put(ConfigPath("TASHIM._%d.SALEID", e), FieldAt(f, base + 12));
    s.Put(ConfigPath("TASHIM._%d.ORG", e), FieldAt(f, base + 13));
  }
  static_assert(5 + kTashimStride * kTashimEntries == kTashimFields, "five entries end at field 74");
  return s.Commit() == 0 ? 0 : -1;
}

int ApplyMultiMerchantParam(void) {
  const std::string text = Field61Text();
  if (text.empty()) return -1;
  const std::vector<std::string> f = SplitFields(text, '\\');
  CfgStage s;
  for (int k = 1; k <= kMerchants; ++k) {
    // Each merchant spans six fields, of which the first three are used: merchant 1 starts at
    // field 1, merchant 8 at field 43. Merchants after the first may be empty and are then stored
    // empty.
    const size_t base = static_cast<size_t>(6 * (k - 1) + 1);
    const std::string &mid = FieldAt(f, base), &tid = FieldAt(f, base + 1), &name = FieldAt(f, base + 2);
    if (mid.size() > kMidWidth) return Refuse("merchant number");
    if (tid.size() > kTidWidth) return Refuse("terminal number");
    // The first merchant is the terminal's own identity: never stored empty.
    if (k == 1 && (mid.empty() || tid.empty())) return Refuse("first merchant");
    s.Put(ConfigPath("MUlTIMERCHANT._%d.MID", k), mid);
    s.Put(ConfigPath("MUlTIMERCHANT._%d.TID", k), tid);
    s.Put(ConfigPath("MUlTIMERCHANT._%d.NAME", k), name);
    // The first merchant is copied to the acquirer, voucher, terminal and receipt keys in the same
    // stage, so one commit covers them all.
    if (k == 1) {
      s.Put("ACQS._1.HOST.MID", mid);
      s.Put("VOUCHER.HOST.MID", mid);
      s.Put("ACQS._1.HOST.TID", tid);
      s.Put("VOUCHER.HOST.TID", tid);
      s.Put("TERMINAL.NAME", name);
      s.Put("RECEIPT.HEADER.LN1", name);
    }
  }
  return s.Commit() == 0 ? 0 : -1;
}
