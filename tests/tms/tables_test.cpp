// The split-settlement and multi-merchant tables of the follow-up exchanges.
#include "Tms.h"
#include "VisualText.h"
#include "text_files.h"
#include "tms_env.h"

using namespace tms;

namespace {

typedef std::vector<std::pair<std::string, std::string>> Keys;

// Fields of a split-settlement message with entries e = 1..n, each field
// named after its entry and place ("e2f3").
std::vector<std::string> Tashim(const std::string &count, int fields) {
  std::vector<std::string> f(static_cast<size_t>(fields));
  // Index 4 holds the entry count; the fields before it stay empty. The check keeps a very short
  // message from being written past its end.
  if (fields > 4) f[4] = count;
  // Entries start at index 5 and take 14 fields each. Index 19 gives 14 / 14 + 1 = 2 and 14 % 14 =
  // 0, so "e2f0"; five full entries need 5 + 5 * 14 = 75 fields.
  for (int i = 5; i < fields; ++i)
    f[static_cast<size_t>(i)] = "e" + std::to_string((i - 5) / 14 + 1) + "f" + std::to_string((i - 5) % 14);
  return f;
}

// Entry names are stored after conversion to UTF-8, so expected names go through the same
// conversion. The argument is a copy because the converter takes a writable pointer.
std::string Shown(std::string name) {
  char out[FARSI_MAX_OUT + 1] = "";
  ConvFarsiToUtf8(&name[0], out);
  return out;
}

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { FreshTerminal(1); }
  // Joins the fields with backslashes, the separator of these tables, and calls the given apply
  // function with its output captured for the box counts.
  int Run(int (*apply)(), const std::vector<std::string> &fields) {
    SetField61(Join(fields, '\\'));
    int r = 99;
    console_ = Console([&] { r = apply(); });
    return r;
  }
  std::string console_;
};

// Entries missing from the message are stored as empty values, as the count 0 row shows for
// entries 1 and 5. The count is stored as received: 7 is accepted although the 20 fields hold one
// full entry and just the name of the second.
TEST_F(Tables, SplitSettlement) {
  struct Row {
    const char *what;
    std::vector<std::string> fields;
    Keys keys;
  } rows[] = {
      {"count 0, nothing else",
       Tashim("0", 5),
       {{"TASHIM.STATUS", "0"}, {"TASHIM.COUNT", "0"}, {"TASHIM._1.NAME", ""}, {"TASHIM._5.ORG", ""}}},
      {"count 7", Tashim("7", 20), {{"TASHIM.STATUS", "1"}, {"TASHIM.COUNT", "7"}, {"TASHIM._2.NAME", Shown("e2f0")}}},
      {"all five entries",
       Tashim("5", 75),
       {{"TASHIM._1.NAME", Shown("e1f0")},
        {"TASHIM._1.OVERAL_DISCOUNT", "e1f1"},
        {"TASHIM._1.MERCHANT_DISCOUNT", "e1f2"},
        {"TASHIM._1.SUB1", "e1f3"},
        {"TASHIM._1.SUB8", "e1f10"},
        {"TASHIM._1.SUB9", "e1f11"},
        {"TASHIM._1.SALEID", "e1f12"},
        {"TASHIM._1.ORG", "e1f13"},
        {"TASHIM._5.NAME", Shown("e5f0")},
        {"TASHIM._5.ORG", "e5f13"}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    FreshTerminal(1);
    EXPECT_EQ(Run(ApplyTashimParam, row.fields), 0);
    for (auto &kv : row.keys) EXPECT_EQ(Key(kv.first), kv.second) << kv.first;
  }
}

// Sub-value 9 of six characters or more is the terminal of one of the acquirers.
TEST_F(Tables, SplitSettlementTerminal) {
  // A matching terminal is replaced by its acquirer's number: 33333333 is stored as 3. 999999 is
  // long enough to be looked up but matches none, so the old value stays. 22 is too short for a
  // lookup and is stored as it is, and an empty value clears the key.
  struct Row {
    const char *sub9;
    const char *stored;
  } rows[] = {{"33333333", "3"}, {"11111111", "1"}, {"999999", "old"}, {"22", "22"}, {"", ""}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.sub9);
    FreshTerminal(1);
    // Gives acquirers 1 to 4 terminals made of their own digit, from 11111111 to 44444444, so the
    // stored number tells which one matched.
    for (int a = 1; a <= 4; ++a)
      SetKey("ACQS._" + std::to_string(a) + ".HOST.TID", std::string(8, static_cast<char>('0' + a)));
    SetKey("TASHIM._1.SUB9", "old");
    std::vector<std::string> f = Tashim("1", 19);
    // Sub-value 9 is place 11 of its entry, so for the first entry it is at 5 + 11 = 16.
    f[16] = row.sub9;
    EXPECT_EQ(Run(ApplyTashimParam, f), 0);
    EXPECT_EQ(Key("TASHIM._1.SUB9"), row.stored);
  }
}

// Merchants sit six fields apart: MID, TID and name are at 1, 2, 3 for the first and 7, 8, 9 for
// the second. The first merchant also becomes the terminal's own identity and name, and slots
// without data are emptied.
TEST_F(Tables, MultiMerchant) {
  std::vector<std::string> f(10);
  f[1] = "111111111111111", f[2] = "11111111", f[3] = "first";
  f[7] = "222222222222222", f[8] = "22222222", f[9] = "second";
  EXPECT_EQ(Run(ApplyMultiMerchantParam, f), 0);
  const Keys keys = {
      {"MUlTIMERCHANT._1.MID", f[1]},     {"ACQS._1.HOST.MID", f[1]},     {"VOUCHER.HOST.MID", f[1]},
      {"MUlTIMERCHANT._1.TID", f[2]},     {"ACQS._1.HOST.TID", f[2]},     {"VOUCHER.HOST.TID", f[2]},
      {"MUlTIMERCHANT._1.NAME", "first"}, {"TERMINAL.NAME", "first"},     {"RECEIPT.HEADER.LN1", "first"},
      {"MUlTIMERCHANT._2.MID", f[7]},     {"MUlTIMERCHANT._2.TID", f[8]}, {"MUlTIMERCHANT._2.NAME", "second"},
      {"MUlTIMERCHANT._3.MID", ""},       {"MUlTIMERCHANT._8.NAME", ""}};
  for (auto &kv : keys) EXPECT_EQ(Key(kv.first), kv.second) << kv.first;
}

// Tables that do not hold together store nothing, and their runs report no success.
TEST_F(Tables, RefusedTablesChangeNothing) {
  // longTid and noFirst each carry one good merchant beside the bad or missing one; the unchanged
  // store shows that the whole table is checked before the first write.
  std::vector<std::string> longMid(10), noFirst(10), longTid(10);
  longMid[1] = "1234567890123456", longMid[2] = "11111111";
  noFirst[7] = "222222222222222", noFirst[8] = "22222222";
  longTid[1] = "111111111111111", longTid[2] = "11111111", longTid[8] = "123456789";
  std::vector<std::string> longName = Tashim("1", 19);
  // Index 5 is the name of the first entry, here 46 bytes long.
  longName[5] = std::string(46, 'n');
  struct Row {
    const char *what;
    int (*apply)();
    std::vector<std::string> fields;
    // An empty answer also returns -1 but shows no box, so the box count separates it from a
    // malformed table.
    int boxes;
  } rows[] = {
      {"split count -1", ApplyTashimParam, Tashim("-1", 19), 1},
      {"split count x", ApplyTashimParam, Tashim("x", 19), 1},
      {"split name of 46", ApplyTashimParam, longName, 1},
      {"split empty", ApplyTashimParam, {}, 0},
      {"merchant MID of 16", ApplyMultiMerchantParam, longMid, 1},
      {"merchant TID of 9", ApplyMultiMerchantParam, longTid, 1},
      {"no first merchant", ApplyMultiMerchantParam, noFirst, 1},
      {"merchants empty", ApplyMultiMerchantParam, {}, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    FreshTerminal(1);
    const std::string before = textfiles::ReadFile("INTERNALCFG.XML");
    EXPECT_EQ(Run(row.apply, row.fields), -1);
    EXPECT_EQ(textfiles::ReadFile("INTERNALCFG.XML"), before);
    EXPECT_EQ(Boxes(console_, kBadData), row.boxes);
  }
}

}  // namespace
