/*
 * Cuts separator-delimited answer texts into fixed row tables and works out the campaign discount.
 * A parser copies its text into a ListText, whose cursor hands out Value views; Put, DecValue and
 * NameFromDigits turn those into slots, numbers and display names before the ListText goes out of
 * scope. The bread list is also written to the settings. Campaigns pass through shared state:
 * _FillCampaignStructure fills the table and has to run before ShowCampaignList offers it, and
 * CalcCampaignDiscount uses the row that nCampaignIdx in the record points to.
 */
#include "HostLists.h"

#include <stdio.h>
#include <string.h>

#include "ListMenu.h"
#include "VisualText.h"
#include "ZAVPOS.h"

VelmorCampaign _VelmorCampaign[VELMOR_CAMPAIGN_ROWS];
// Rows really read into the table; fewer than nCampaignCount in the record when the text ended
// early or announced more than fit.
static int g_campaignsStored;
GasMovazeList g_GasMovazeObj;
GasSilandrList g_GasSilandrObj;
GasInquiry g_GasInquiryObj;
OilInquiry g_OilInquiryObj;
VelmorBinList g_VelmorObj;

const VelmorCampaign *ChosenCampaign(void) {
  const int i = TranRec().nCampaignIdx;
  // The index is checked against the table, not against the rows read. An unread row is all zeros,
  // and CalcCampaignDiscount leaves the amount as it is for one.
  if (i < 0 || i >= VELMOR_CAMPAIGN_ROWS) return nullptr;
  return &_VelmorCampaign[i];
}

// 0 stands both for an empty field and for a missing separator; a caller tells them apart by
// whether text itself starts with the separator. When the field is copied, out needs its length
// plus one.
int GetNextField(const char *text, char *out, char separator, int lengthOnly) {
  if (!text) return -1;
  const char *end = strchr(text, separator);
  // strchr finds the terminator when asked for 0, so a zero separator is turned away separately.
  if (!end || !separator) return 0;
  const int n = static_cast<int>(end - text);
  if (!lengthOnly && out) {
    memcpy(out, text, n);
    out[n] = 0;
  }
  return n;
}

int PackDigitText(unsigned char *out, const char *digits, int outLen, int digitCount, int decimalOnly) {
  if (!out || outLen <= 0) return 0;
  memset(out, 0, outLen);
  if (!digits || digitCount <= 0) return 1;
  const int nibbles = 2 * outLen;
  // Short input is aligned to the right: "123" in two bytes gives 0x01 0x23. Surplus input loses
  // its tail: "12345" gives 0x12 0x34.
  int pos = digitCount < nibbles ? nibbles - digitCount : 0;
  for (int i = 0; i < digitCount && pos < nibbles; ++i, ++pos) {
    const char c = digits[i];
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (!decimalOnly && c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (!decimalOnly && c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else {
      // One bad character clears the digits already packed, so a result of 0 comes with zeroed
      // bytes.
      memset(out, 0, outLen);
      return 0;
    }
    out[pos / 2] |= static_cast<unsigned char>(pos % 2 ? v : v << 4);
  }
  return 1;
}

namespace {

// Answer texts come from one field: none is longer than 1,000 bytes.
constexpr int kListTextMax = 1000;

// A view into the ListText buffer, without a terminator of its own. found tells an empty value
// from an absent one.
struct Value {
  const char *p = nullptr;
  size_t n = 0;
  bool found = false;
};

// A list text with one "|" after its last character and a cursor over it.
class ListText {
 public:
  bool Load(const char *text, int length, bool closingBar = true) {
    if (!text || length < 0 || length > kListTextMax) return false;
    memcpy(buf_, text, length);
    // The added bar gives the last value a separator for Next to find. It is left out for reading
    // with NextOrEnd, where a second bar after a text that already ends in one would pass for
    // another row.
    buf_[length] = closingBar ? '|' : 0;
    buf_[length + 1] = 0;
    cur_ = buf_;
    return true;
  }
  bool AtEnd() const { return !*cur_; }
  // The value up to the separator, the cursor past it. Without the separator
  // nothing is found and the cursor moves on one character.
  Value Next(char sep) {
    Value v;
    const int n = GetNextField(cur_, nullptr, sep, 1);
    // A separator right at the cursor is an empty value that was found: "a;;b;" yields "a", "" and
    // "b".
    if (n > 0 || *cur_ == sep) {
      v = {cur_, static_cast<size_t>(n), true};
      cur_ += n + 1;
    } else if (*cur_) {
      ++cur_;
    }
    return v;
  }
  // The value up to the separator or the end of the text; nothing at the end.
  Value NextOrEnd(char sep) {
    Value v;
    if (AtEnd()) return v;
    const char *e = strchr(cur_, sep);
    v = {cur_, e ? static_cast<size_t>(e - cur_) : strlen(cur_), true};
    // Without a separator the cursor stops on the terminator, which is what AtEnd tests.
    cur_ += v.n + (e ? 1 : 0);
    return v;
  }

 private:
  char buf_[kListTextMax + 2] = {};
  const char *cur_ = buf_;
};

// A found value into its slot; one that does not fit leaves the slot empty.
template <size_t N>
void Put(const Value &v, char (&slot)[N]) {
  // An absent value leaves the slot as it was, so the callers zero their rows first. An oversized
  // one is emptied because a cut amount or ID would read as a different one.
  if (!v.found) return;
  if (v.n < N) {
    memcpy(slot, v.p, v.n);
    slot[v.n] = 0;
  } else {
    slot[0] = 0;
  }
}

// Decimal value as the host writes counts and quantities: leading blanks, a
// sign, digits up to the first other character; 0 without digits; clamped.
int32_t DecValue(const char *p, size_t n) {
  size_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
  int64_t v = 0;
  // Digits stop adding up once the value is past INT32_MAX, so no run of digits overflows the
  // 64-bit sum. 99999999999 ends as 2147483647, and " -12a" as -12.
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
    if (v <= INT32_MAX) v = v * 10 + (p[i] - '0');
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(neg ? -v : v);
}
int32_t DecValue(const Value &v) { return v.found ? DecValue(v.p, v.n) : 0; }
template <size_t N>
int32_t DecValue(const char (&slot)[N]) {
  return DecValue(slot, strnlen(slot, N));
}

// An absent number keeps the previous content of *out; the inquiry parsers rely on the caller for
// that starting value.
void TakeNumber(const Value &v, int32_t *out) {
  if (v.found) *out = DecValue(v);
}

// Host code-page name digits as display text (presentation forms, reading order).
void NameFromDigits(const Value &v, char (&out)[FARSI_MAX_OUT + 1]) {
  out[0] = 0;
  unsigned char packed[kListTextMax / 2 + 1] = {};
  const int n = static_cast<int>(v.n);
  if (!v.found || n / 2 == 0) return;
  // Two hex digits make one byte and an odd last digit is dropped: 7 digits give 3 bytes. A
  // character that is no hex digit clears the whole name.
  PackDigitText(packed, v.p, n / 2, n, 0);
  packed[n / 2] = 0;
  ConvFarsiToUtf8(reinterpret_cast<char *>(packed), out);
}

int Rows(int32_t count, int capacity) { return count < 0 ? 0 : count < capacity ? count : capacity; }

// A list of rows after its count: emptied, the count as announced, the rows
// that fit read.
template <typename List, typename ReadRow>
void ReadRowList(const char *text, int length, List *list, ReadRow readRow) {
  if (!list) return;
  memset(list, 0, sizeof *list);
  ListText t;
  if (!t.Load(text, length)) return;
  // nCount can be negative or above the capacity, since only the loop is clamped. Code that walks
  // the rows later has to clamp it again.
  list->nCount = DecValue(t.Next('|'));
  const int capacity = static_cast<int>(sizeof list->rows / sizeof list->rows[0]);
  for (int r = 0; r < Rows(list->nCount, capacity); ++r) readRow(t, list->rows[r]);
}

void PutKey(const char *key, const char *value) {
  // A setting that cannot be stored is reported on the console and the parsing goes on.
  if (key[0] && PutCfgData(key, value, static_cast<int>(strlen(value))) != 0)
    printf("bread list: %s not stored\n", key);
}

}  // namespace

void ParseQRTranData(const char *text, int length, QRTranList *list) {
  ReadRowList(text, length, list, [](ListText &t, QRTranRow &row) {
    Put(t.Next(';'), row.szTerminal);
    Put(t.Next(';'), row.szAmount);
    Put(t.Next(';'), row.szStan);
    Put(t.Next(';'), row.szRrn);
    Put(t.Next(';'), row.szPan);
    Put(t.Next(';'), row.szDateTime);
    Put(t.Next('|'), row.szExtra);
  });
}

void ParseNaanList(const char *text, int length, SabadNaanList *list) {
  if (!list) return;
  list->nCount = 0;
  memset(list->rows, 0, sizeof list->rows);
  ListText t;
  if (!t.Load(text, length)) return;
  // The first four values are read only to move the cursor to the count.
  for (int i = 0; i < 4; ++i) t.Next('|');
  char count[12] = "";
  // The count passes through a 12-byte slot: a text of 12 or more characters empties it and the
  // list counts as 0.
  Put(t.Next('|'), count);
  list->nCount = DecValue(count);
  if (list->nCount > 0) PutKey("NAAN.COUNT", count);
  // Settings are numbered from 1, rows from 0. A row missing from the text is stored as empty
  // values, while settings beyond the announced count keep their old content.
  for (int r = 0; r < Rows(list->nCount, 15); ++r) {
    SabadNaanRow &row = list->rows[r];
    const Value name = t.Next(';');
    Put(name, row.szNameHex);
    Put(t.Next(';'), row.szId);
    Put(t.Next('|'), row.szAmount);
    PutKey(ConfigPath("NAAN._%d.AMOUNT", r + 1), row.szAmount);
    PutKey(ConfigPath("NAAN._%d.ID", r + 1), row.szId);
    char shaped[FARSI_MAX_OUT + 1];
    // The name is taken from the slot, not from the answer, so one too long for the slot is empty
    // in the setting as it is in the row.
    const Value kept{row.szNameHex, strlen(row.szNameHex), name.found};
    NameFromDigits(kept, shaped);
    char reversed[sizeof shaped];
    ReverseUtf8Str(shaped, reversed);
    PutKey(ConfigPath("NAAN._%d.NAME", r + 1), reversed);
  }
}

void ParseGasMovazeList(const char *text, int length, GasMovazeList *list) {
  // "2|A*10|B*11" gives two rows, A with 10 and B with 11; the bar added by Load closes the last
  // one.
  ReadRowList(text, length, list, [](ListText &t, GasMovazeRow &row) {
    Put(t.Next('*'), row.szName);
    Put(t.Next('|'), row.szCode);
  });
}

void ParseGasSilandrList(const char *text, int length, GasSilandrList *list) {
  ReadRowList(text, length, list, [](ListText &t, GasSilandrRow &row) {
    Put(t.Next('*'), row.szSize);
    Put(t.Next('*'), row.szCode);
    Put(t.Next('|'), row.szValue);
  });
}

void ParseGasInquiry(const char *text, int length, GasInquiry *rec) {
  if (!rec) return;
  // Only the kind is reset. nValue and nQuantity keep their former content when the answer lacks
  // them, so nKind is to be looked at first.
  rec->nKind = 0;
  ListText t;
  if (!t.Load(text, length)) return;
  const Value first = t.Next('|');
  const char c = first.found && first.n ? first.p[0] : 0;
  if (c == 'C' || c == 'c') {
    rec->nKind = 1;
    // "C|500|x|y|20" gives kind 1, value 500 and quantity 20; the third and fourth values are
    // passed over.
    TakeNumber(t.Next('|'), &rec->nValue);
    t.Next('|');
    t.Next('|');
    TakeNumber(t.Next('|'), &rec->nQuantity);
  } else if (c == 'B' || c == 'b') {
    rec->nKind = 2;
    TakeNumber(t.Next('|'), &rec->nValue);
  }
}

void ParseOilInquiry(const char *text, int length, OilInquiry *rec) {
  if (!rec) return;
  rec->nKind = 0;
  ListText t;
  if (!t.Load(text, length)) return;
  const Value first = t.Next('|');
  // The kind is the seventh character of the first value: "ABCDEF3" gives 3. A shorter value or
  // another character leaves 0, and the litres are read all the same.
  if (first.found && first.n >= 7 && first.p[6] >= '0' && first.p[6] <= '9') rec->nKind = first.p[6] - '0';
  TakeNumber(t.Next('|'), &rec->nLitres);
}

int _FillCampaignStructure(const char *text, int length) {
  memset(_VelmorCampaign, 0, sizeof _VelmorCampaign);
  g_TranObj.nCampaignCount = 0;
  g_campaignsStored = 0;
  ListText t;
  // The result is 0 for a refused text too; StoredCampaignCount tells whether there is anything to
  // offer.
  if (!t.Load(text, length, false)) return 0;
  g_TranObj.nCampaignCount = DecValue(t.NextOrEnd('|'));
  // Only the campaigns that fit are kept; the menu offers those.
  for (int i = 0; i < Rows(g_TranObj.nCampaignCount, VELMOR_CAMPAIGN_ROWS) && !t.AtEnd(); ++i) {
    // Counted before its values are read, so a row cut short by the end of the text is still
    // offered, its missing values zero.
    g_campaignsStored = i + 1;
    VelmorCampaign &c = _VelmorCampaign[i];
    NameFromDigits(t.NextOrEnd('*'), c.szName);
    Put(t.NextOrEnd('*'), c.szId);
    // One-character values keep their last character.
    auto last = [](const Value &v, char *slot) {
      // "01" keeps '1'; an empty value leaves the zero from the clearing above.
      if (v.found && v.n) *slot = v.p[v.n - 1];
    };
    last(t.NextOrEnd('*'), &c.cUnit);
    Put(t.NextOrEnd('*'), c.szPercent);
    Put(t.NextOrEnd('*'), c.szMax);
    Put(t.NextOrEnd('*'), c.szMin);
    Put(t.NextOrEnd('*'), c.szValue7);
    last(t.NextOrEnd('*'), &c.cValue8);
    last(t.NextOrEnd('*'), &c.cValue9);
    Put(t.NextOrEnd('|'), c.szValue10);
  }
  return 0;
}

int StoredCampaignCount(void) {
  const int announced = Rows(g_TranObj.nCampaignCount, VELMOR_CAMPAIGN_ROWS);
  // The smaller count wins, so setting nCampaignCount to 0 in the record withdraws the campaigns
  // even though the table still holds them.
  return g_campaignsStored < announced ? g_campaignsStored : announced;
}

int ShowCampaignList(void) {
  const int offered = StoredCampaignCount();
  if (offered == 0) return 0;
  const char *items[VELMOR_CAMPAIGN_ROWS];
  for (int i = 0; i < offered; ++i) items[i] = _VelmorCampaign[i].szName;
  const int r = ListMenu("لیست کمپین", 0, items, static_cast<unsigned>(offered), 1, 1, 1);
  // The choice counts from 1, one above the table index; 0 means that nothing was chosen or
  // offered.
  return r >= 1 && r <= offered ? r : 0;
}

void CalcCampaignDiscount(const char *amount, char *out) {
  if (!out) return;
  out[0] = 0;
  if (!amount) return;
  const char *p = amount;
  while (*p == '0') ++p;
  uint64_t a = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Leading zeros were skipped and do not count. A longer amount leaves out empty, which differs
    // from the "0" of a full discount.
    if (++digits > 12) return;  // no amount has more than 12 digits
    a = a * 10 + static_cast<uint64_t>(*p - '0');
  }
  // Stays the result when no campaign is chosen: the amount without its leading zeros.
  uint64_t r = a;
  if (const VelmorCampaign *c = ChosenCampaign()) {
    const int32_t pct = DecValue(c->szPercent), mx = DecValue(c->szMax), mn = DecValue(c->szMin);
    const uint64_t percent = pct > 0 ? static_cast<uint64_t>(pct) : 0;
    const uint64_t max = mx > 0 ? static_cast<uint64_t>(mx) : 0;
    const uint64_t min = mn > 0 ? static_cast<uint64_t>(mn) : 0;
    const uint64_t d = a * percent / 100;
    // With 10 percent, minimum 5000 and maximum 15000: 100000 pays 90000, 200000 pays 185000 as
    // the discount is held to the maximum, and 20000 pays 15000 as it is raised to the minimum. A
    // maximum of 0 sets no upper limit. Testing d > a first keeps the later subtractions of d and
    // max from going below zero.
    if (d > a) r = 0;
    else if (min < d && d < max) r = a - d;
    else if (d < min) r = a > min ? a - min : 0;
    else if (d > max) r = max ? a - max : a - d;
    else r = a - d;  // the discount equals a bound
  }
  // out needs 13 bytes: the result is never above the amount, so 12 digits and the terminator
  // suffice.
  snprintf(out, 13, "%llu", static_cast<unsigned long long>(r));
}
