// The operator's parameter message applied to the key store: the field table,
// the feature digits, the sale algorithms, messages that must change nothing,
// and the identity check.
#include <unistd.h>

#include "CfgBackup.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "text_files.h"
#include "tms_env.h"

using namespace tms;

namespace {

typedef std::vector<std::pair<std::string, std::string>> Keys;

// Gives each test a fresh terminal with one merchant. The table tests call FreshTerminal again for
// every row, so no row sees keys stored by an earlier one.
class Params : public ::testing::Test {
 protected:
  void SetUp() override { FreshTerminal(1); }
  int Apply(const ParamMsg &m, int interactive = 1) { return Apply(m.Text(), interactive); }
  // Puts the text in field 61, applies it and keeps what was printed in console_, where the tests
  // count message boxes. The result starts at 99, which remains if the call inside Console does
  // not run.
  int Apply(const std::string &text, int interactive = 1) {
    SetField61(text);
    int r = 99;
    console_ = Console([&] { r = ApplyTMSParamMessage(interactive); });
    return r;
  }
  void Expect(const Keys &keys) {
    const auto disk = StoreOnDisk();
    for (auto &kv : keys) {
      auto it = disk.find(kv.first);
      EXPECT_EQ(it == disk.end() ? "<none>" : it->second, kv.second) << kv.first;
    }
  }
  std::string console_;
};

const std::string kFifty = std::string(48, 'a') + "ب";  // 50 bytes, the last character two of them

// Each row changes one field of an otherwise default message. The name rows show the cut at 50
// bytes: with "c" added to kFifty, the header keeps the first 50 bytes while TERMINAL.NAME keeps
// all 51. With "x" in front, byte 50 would be the first half of the last character, so the header
// stops at 49 bytes.
TEST_F(Params, FieldTable) {
  // For the TPDU rows, ten hex digits are accepted and digits three to six become the NII:
  // 6000120000 gives 0012. Values of seven or twelve digits, or with a G in them, leave their keys
  // absent, while the good values beside them in the same field are still stored.
  struct Row {
    int field;
    std::string value;
    int interactive;
    Keys keys;
    // Keys stored before the message is applied. The default lets rows leave it out; the TLS row
    // uses it to show that a "0" does not overwrite an existing "Y".
    Keys before = {};
  } rows[] = {
      {9, "خیابان آزادی", 1, {{"RECEIPT.HEADER.LN2", "خیابان آزادی"}}},
      {11, "555", 1, {{"VOUCHER.HOST.MID", "555"}}},
      {6, std::string(kTid) + "|77", 1, {{"ACQS._1.HOST.YEKTAID", "77"}}},
      {7, kFifty + "c", 1, {{"RECEIPT.HEADER.LN1", kFifty}, {"TERMINAL.NAME", kFifty + "c"}}},
      {7, "x" + kFifty, 1, {{"RECEIPT.HEADER.LN1", "x" + kFifty.substr(0, 48)}}},
      // The two acquirer addresses are defined afresh; a malformed one keeps its old value.
      {13, "10.0.0.1", 1, {{"ACQS._1.HOST.ETH._1.IP", "10.0.0.1"}, {"ACQS._1.HOST.ETH._2.IP", ""}}},
      {13, "host;rm|::1", 1, {{"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"}, {"ACQS._1.HOST.ETH._2.IP", "::1"}}},
      {13, "", 1, {{"ACQS._1.HOST.ETH._1.IP", ""}, {"ACQS._1.HOST.ETH._2.IP", ""}}},
      {14, "8000|99999", 1, {{"ACQS._1.HOST.ETH._1.PORT", "8000"}, {"ACQS._1.HOST.ETH._2.PORT", "<none>"}}},
      {14, "0|65535", 1, {{"ACQS._1.HOST.ETH._1.PORT", "1"}, {"ACQS._1.HOST.ETH._2.PORT", "65535"}}},
      {15, "0215551", 1, {{"ACQS._1.HOST.MODEM._1.NUMBER", "0215551"}, {"ACQS._1.HOST.MODEM._1.PREFIX", ""}}},
      {16, "0215552", 1, {{"ACQS._1.HOST.MODEM._2.NUMBER", "0215552"}, {"ACQS._1.HOST.MODEM._2.PREFIX", ""}}},
      // The version is compared whole; no version asks for no update.
      {17, kVersion, 1, {{"TERMINAL.NEEDUPDATE", "0"}}},
      {17, "2.10", 1, {{"TERMINAL.NEEDUPDATE", "1"}}},
      {17, "2.2", 1, {{"TERMINAL.NEEDUPDATE", "1"}}},
      {17, "", 1, {{"TERMINAL.NEEDUPDATE", "0"}}},
      {18,
       "6000120000|6000130|6000140000FF|60001500AB",
       1,
       {{"ACQS._1.HOST.TPDU", "6000120000"},
        {"ACQS._1.HOST.NII", "0012"},
        {"ACQS._1.HOST.TPDUVAS", "<none>"},
        {"ACQS._1.HOST.TPDUBILL", "<none>"},
        {"TMS_BORLU.SETTING.TPDU", "60001500AB"},
        {"TMS_BORLU.SETTING.NII", "0015"}}},
      {19,
       "600016000G|6000170000",
       1,
       {{"VOUCHER.HOST.TPDU", "<none>"}, {"VOUCHER.HOST.TPDUTOPUP", "6000170000"}, {"VOUCHER.HOST.NIITOPUP", "0017"}}},
      {21, "0", 1, {{"TRANSACTION.MEDIA", "GPRS"}, {"TMS.SETTING.MEDIA", "GPRS"}, {"TMS_BORLU.SETTING.MEDIA", "GPRS"}}},
      {21, "1", 1, {{"TRANSACTION.MEDIA", "DIAL"}, {"TMS.SETTING.MEDIA", "DIAL"}}},
      {21, "2", 0, {{"TRANSACTION.MEDIA", "IP"}, {"TMS.SETTING.MEDIA", "LAN"}, {"TMS_BORLU.SETTING.MEDIA", "<none>"}}},
      {21, "7", 1, {{"TRANSACTION.MEDIA", "IP"}, {"TMS.SETTING.MEDIA", "LAN"}}},
      {22, "1", 1, {{"ACQS._1.HOST.ETH._1.SSL", "Y"}, {"ACQS._1.HOST.ETH._2.SSL", "Y"}}},
      // The answer cannot switch TLS off.
      {22, "0", 1, {{"ACQS._1.HOST.ETH._1.SSL", "N"}, {"ACQS._1.HOST.ETH._2.SSL", "<none>"}}},
      {22,
       "0",
       1,
       {{"ACQS._1.HOST.ETH._1.SSL", "Y"}, {"ACQS._1.HOST.ETH._2.SSL", "Y"}},
       {{"ACQS._1.HOST.ETH._1.SSL", "Y"}, {"ACQS._1.HOST.ETH._2.SSL", "Y"}}},
      {27, "tms.example/../x", 1, {{"TMS_BORLU.HOST.TCP.IP", "127.0.0.1"}}},
      {27, "10.1.1.1", 1, {{"TMS_BORLU.HOST.TCP.IP", "10.1.1.1"}}},
      {28, "70000", 1, {{"TMS_BORLU.HOST.TCP.PORT", "1"}}},
      {29, "0219999", 1, {{"TMS_BORLU.HOST.DIAL.NUMBER", "0219999"}}},
      {30, "10.2.2.2", 1, {{"TMS_BORLU.HOST.DIAL.IP", "10.2.2.2"}}},
      {31, "7000", 1, {{"TMS_BORLU.HOST.DIAL.PORT", "7000"}}},
      {34, "10.3.3.3", 1, {{"SPECIAL_SALE.HOST.TCP.IP", "10.3.3.3"}}},
      {35, "7100", 1, {{"SPECIAL_SALE.HOST.TCP.PORT", "7100"}}},
      {36, "خرید ویژه", 1, {{"MENU.CUSTOMER._2.NAME", "خرید ویژه"}}},
      {39, "0218888", 1, {{"SPECIAL_SALE.HOST.DIAL.NUMBER", "0218888"}, {"SPECIAL_SALE.HOST.DIAL.PREFIX", ""}}},
      {38,
       "ab|line two|abc||0|sixth",
       1,
       {{"RECEIPT.FOOTER.LN1", ""},
        {"RECEIPT.FOOTER.LN2", "line two"},
        {"RECEIPT.FOOTER.LN3", "abc"},
        {"RECEIPT.FOOTER.LN4", ""},
        {"TERMINAL.LIMITPRINT", "250000"},
        {"RECEIPT.FOOTER.LN6", "sixth"}}},
      {38, "|||||", 1, {{"TERMINAL.LIMITPRINT", "250000"}}},
      {38, "||||300000", 1, {{"TERMINAL.LIMITPRINT", "300000"}, {"RECEIPT.FOOTER.LN6", ""}}},
      {4, "1", 1, {{"MUlTIMERCHANT.STATUS", "0"}, {"MUlTIMERCHANT.COUNT", "1"}, {"TERMINAL.NEEDTMS", "1"}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("field " + std::to_string(row.field) + " = " + row.value);
    FreshTerminal(1);
    // The two ports start at "1" so that a rejected value can be told from a stored one. In
    // "0|65535" the 0 is rejected and the first port stays "1", while 65535 is stored; 70000 in
    // field 28 likewise leaves "1".
    SetKey("ACQS._1.HOST.ETH._1.PORT", "1");
    SetKey("TMS_BORLU.HOST.TCP.PORT", "1");
    // Comes after the common keys, so a row can override them.
    for (auto &kv : row.before) SetKey(kv.first, kv.second);
    ParamMsg m;
    m.Set(row.field, row.value);
    // A rejected value inside a field does not refuse the message. The identity is unchanged and
    // the stored merchant count is 1, so even those rows return TMS_PARAM_SAME and ask for no
    // restart.
    EXPECT_EQ(Apply(m, row.interactive), TMS_PARAM_SAME) << console_;
    EXPECT_EQ(Restarts(), 0);
    Expect(row.keys);
  }
}

// Each character of field 20 sets its own feature by position, and a character that is not a digit
// acts as 0. In 1000091001 the sixth digit, 9, turns on customer item 2 and stores sale type 8,
// one less than the digit; in 2100110101 the sixth digit, 1, gives sale type 0.
TEST_F(Params, FeatureDigits) {
  // MENU.CUSTOMER.COUNT is the number of items switched on in the ten-digit rows: 2100110101 turns
  // on items 1, 2, 3, 6 and 9, giving 5. In the shorter rows it is 0 even where item 1 is on, and
  // features past the end of the text may have no key at all, as with "3".
  struct Row {
    const char *digits;
    Keys keys;
  } rows[] = {
      {"2100110101",
       {{"MENU.CUSTOMER._1.STATUS", "1"},
        {"TRANSACTION.TIP", "1"},
        {"MENU.REPORT._10.STATUS", "1"},
        {"MENU.REPORT.COUNT", "9"},
        {"MENU.CUSTOMER._3.STATUS", "1"},
        {"MENU.CUSTOMER._4.STATUS", "0"},
        {"MENU.CUSTOMER._5.STATUS", "0"},
        {"MENU.CUSTOMER._6.STATUS", "1"},
        {"MENU.CUSTOMER._2.STATUS", "1"},
        {"SALE_TYPE.STATUS", "0"},
        {"TRANSACTION.PREDIAL", "Y"},
        {"TRANSACTION.PCPOS", "0"},
        {"TASHIM.STATUS", "0"},
        {"MENU.CUSTOMER._9.STATUS", "1"},
        {"MENU.CUSTOMER.COUNT", "5"}}},
      {"3",
       {{"MENU.CUSTOMER._1.STATUS", "1"},
        {"TRANSACTION.UP50", "1"},
        {"TRANSACTION.TIP", "0"},
        {"MENU.CUSTOMER.COUNT", "0"},
        {"MENU.CUSTOMER._3.STATUS", "<none>"},
        {"MENU.REPORT.COUNT", "<none>"},
        {"TRANSACTION.PREDIAL", "N"}}},
      {"5", {{"TRANSACTION.TAXORG", "1"}, {"MENU.CUSTOMER.COUNT", "0"}}},
      {"x00000a1",
       {{"MENU.CUSTOMER._1.STATUS", "0"},
        {"MENU.REPORT._10.STATUS", "0"},
        {"MENU.CUSTOMER._2.STATUS", "0"},
        {"SPECIAL_SALE.PRINT", "0"},
        {"TRANSACTION.PCPOS", "0"},
        {"MENU.CUSTOMER.COUNT", "0"}}},
      {"1000091001",
       {{"MENU.CUSTOMER._2.STATUS", "1"},
        {"SALE_TYPE.STATUS", "8"},
        {"TRANSACTION.PCPOS", "1"},
        {"TRANSACTION.PCPOSSWIPE", "0"},
        {"TERMINAL.ExternalDeviceTYPE", "0"},
        {"TASHIM.STATUS", "0"},
        {"MENU.CUSTOMER._9.STATUS", "1"},
        {"MENU.CUSTOMER.COUNT", "3"}}},
      {"400000001", {{"TASHIM.STATUS", "1"}, {"MENU.CUSTOMER.COUNT", "0"}}},
      {"", {{"MENU.CUSTOMER.COUNT", "0"}, {"MENU.CUSTOMER._1.STATUS", "<none>"}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.digits);
    FreshTerminal(1);
    // The other fields keep their defaults, so differences between rows come from the digits
    // alone.
    ParamMsg m;
    m.Set(20, row.digits);
    EXPECT_EQ(Apply(m), TMS_PARAM_SAME);
    Expect(row.keys);
  }
}

TEST_F(Params, SaleAlgorithms) {
  // The digits change after position 40, so a split there is visible: algorithm 53 stores forty 1s
  // in DATA1 and 22222 in DATA2. Algorithm 30 keeps all 45 in DATA1, but splits 51 characters into
  // 40 and 11.
  const std::string d45 = std::string(40, '1') + "22222";
  // The text before the bar selects the algorithm, and the rest is read by that algorithm's rules.
  // For 48, "2*1000*2000" is a count followed by that many amounts. For 49, a dash ends each card
  // BIN, so "603799-610433" holds one complete BIN and the unfinished second is dropped.
  struct Row {
    std::string field;
    int interactive;
    Keys keys;
    // Number of bad-data boxes expected. A refused amount list still leaves MARKET.COUNT_AMOUNT
    // stored but no amounts: with "2*1000*1234567890123" even the valid 1000 is not written,
    // because the list is checked before its amounts are stored.
    int refusals;
  } rows[] = {
      {"30|" + d45,
       1,
       {{"SALE_ALGORITHM.DATA1", d45},
        {"SALE_ALGORITHM.FULLLEN", "45"},
        {"SALE_ALGORITHM.NO", "30"},
        {"SALE_ALGORITHM.DATA2", "<none>"},
        {"MARKET.STATUS", "0"}},
       0},
      {"30|" + std::string(51, '7'),
       1,
       {{"SALE_ALGORITHM.DATA1", std::string(40, '7')}, {"SALE_ALGORITHM.DATA2", std::string(11, '7')}},
       0},
      {"53|" + d45,
       1,
       {{"SALE_ALGORITHM.DATA1", std::string(40, '1')},
        {"SALE_ALGORITHM.DATA2", "22222"},
        {"SALE_ID._1.NAME", d45},
        {"SALE_ID._1.STATUS", "0"}},
       0},
      {"53|name*rest", 1, {{"SALE_ID._1.NAME", "name"}, {"SALE_ID._1.STATUS", "0"}}, 0},
      {"53|", 1, {{"SALE_ID._1.STATUS", "1"}, {"SALE_ID._1.NAME", "<none>"}}, 0},
      {"67|12", 1, {{"SALE_TYPE.LENDATA1", "12"}, {"SALE_ALGORITHM.DATA1", "<none>"}}, 0},
      {"48|2*1000*2000",
       1,
       {{"MARKET.STATUS", "1"},
        {"MARKET.FIXID", "1"},
        {"MARKET.COUNT_AMOUNT", "2"},
        {"MARKET._1.AMOUNT", "1000"},
        {"MARKET._2.AMOUNT", "2000"},
        {"MARKET._3.AMOUNT", "<none>"}},
       0},
      {"56|0*", 1, {{"MARKET.COUNT_AMOUNT", "0"}, {"MARKET._1.AMOUNT", "<none>"}}, 1},
      {"48|11*1", 1, {{"MARKET.COUNT_AMOUNT", "11"}, {"MARKET._1.AMOUNT", "<none>"}}, 1},
      {"48|2*1000*1234567890123", 1, {{"MARKET.COUNT_AMOUNT", "2"}, {"MARKET._1.AMOUNT", "<none>"}}, 1},
      {"47|1*500", 1, {{"MARKET.FIXAMOUNT", "1"}, {"MARKET.FIXID", "0"}, {"MARKET._1.AMOUNT", "500"}}, 0},
      {"47|1*500", 0, {{"MARKET.STATUS", "1"}, {"MARKET.FIXAMOUNT", "<none>"}, {"MARKET._1.AMOUNT", "<none>"}}, 0},
      {"49|603799-610433-",
       1,
       {{"VELMOR.COUNT", "2"},
        {"VELMOR._1.CARDBIN", "603799"},
        {"VELMOR._2.CARDBIN", "610433"},
        {"SALE_TYPE.STATUS", "9"},
        {"MENU.CUSTOMER._2.STATUS", "1"},
        {"MENU.CUSTOMER._6.STATUS", "0"},
        {"TRANSACTION.PREDIAL", "Y"}},
       0},
      {"49|603799-610433", 1, {{"VELMOR.COUNT", "1"}, {"VELMOR._2.CARDBIN", "<none>"}}, 0},
      {"49|603799", 1, {{"VELMOR.COUNT", "<none>"}}, 1},
      {"49|12345678901234567-", 1, {{"VELMOR.COUNT", "<none>"}}, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.field + (row.interactive ? "" : " automatic"));
    FreshTerminal(1);
    ParamMsg m;
    m.Set(37, row.field);
    // Refused sale data does not refuse the message, so the result is the same in all rows; the
    // refusal shows in the box count and the keys.
    EXPECT_EQ(Apply(m, row.interactive), TMS_PARAM_SAME);
    Expect(row.keys);
    // The automatic row expects no box: its algorithm 47 amounts are skipped, not refused, and
    // only the market status is stored.
    EXPECT_EQ(Boxes(console_, kBadData), row.refusals);
  }
  // Fifty BINs fit the list, fifty-one are refused whole.
  std::string bins;
  // Six digits and a dash make seven characters per BIN, so the first 50 * 7 characters hold fifty
  // whole BINs, from 600000 to 600049, including the last dash.
  for (int i = 0; i < 51; ++i) bins += std::to_string(600000 + i) + "-";
  FreshTerminal(1);
  EXPECT_EQ(Apply(ParamMsg().Set(37, "49|" + bins.substr(0, 50 * 7))), TMS_PARAM_SAME);
  Expect({{"VELMOR.COUNT", "50"}, {"VELMOR._50.CARDBIN", "600049"}});
  FreshTerminal(1);
  Apply(ParamMsg().Set(37, "49|" + bins));
  // The first BIN is absent too, so the number of BINs is checked before any of them is written,
  // not when the limit is reached part way.
  Expect({{"VELMOR.COUNT", "<none>"}, {"VELMOR._1.CARDBIN", "<none>"}});
}

// A message that does not hold together stores nothing at all.
TEST_F(Params, RefusedMessagesChangeNothing) {
  // Starts from the default message and cuts it to 44 fields, so the field count is what is wrong
  // with it.
  ParamMsg shortOne;
  shortOne.f.resize(44);
  // The lengths sit just past a limit, such as 16 for the MID and 9 for the TID. When a limit
  // changes, its row must change too, or it no longer tests the edge.
  struct Row {
    const char *what;
    std::string text;
    // An empty text is not an error: it returns TMS_PARAM_SAME without a box. All the other rows
    // are refused with one box each.
    int result;
  } rows[] = {
      {"empty", "", TMS_PARAM_SAME},
      {"44 fields", shortOne.Text(), TMS_PARAM_REFUSED},
      {"no separators", "1234", TMS_PARAM_REFUSED},
      {"count 0", ParamMsg().Set(4, "0").Text(), TMS_PARAM_REFUSED},
      {"count -2", ParamMsg().Set(4, "-2").Text(), TMS_PARAM_REFUSED},
      {"count x", ParamMsg().Set(4, "x").Text(), TMS_PARAM_REFUSED},
      {"MID of 16", ParamMsg().Set(5, "1234567890123456").Text(), TMS_PARAM_REFUSED},
      {"empty MID", ParamMsg().Set(5, "").Text(), TMS_PARAM_REFUSED},
      {"TID of 9", ParamMsg().Set(6, "123456789").Text(), TMS_PARAM_REFUSED},
      {"empty TID", ParamMsg().Set(6, "|55").Text(), TMS_PARAM_REFUSED},
      {"unique id of 20", ParamMsg().Set(6, std::string(kTid) + "|" + std::string(20, '9')).Text(), TMS_PARAM_REFUSED},
      {"name of 501", ParamMsg().Set(7, std::string(501, 'n')).Text(), TMS_PARAM_REFUSED},
      {"sale data of 501", ParamMsg().Set(37, "30|" + std::string(501, 'd')).Text(), TMS_PARAM_REFUSED},
      {"dial number of 65", ParamMsg().Set(15, std::string(65, '1')).Text(), TMS_PARAM_REFUSED},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    FreshTerminal(1);
    // Compares the whole file and not chosen keys, so a stray write under any name is caught, as
    // is a rewrite that changes only the layout.
    const std::string before = textfiles::ReadFile("INTERNALCFG.XML");
    EXPECT_EQ(Apply(row.text), row.result) << console_;
    EXPECT_EQ(textfiles::ReadFile("INTERNALCFG.XML"), before);
    EXPECT_EQ(Restarts(), 0);
    EXPECT_EQ(Boxes(console_, kBadData), row.result == TMS_PARAM_REFUSED ? 1 : 0);
  }
}

// Compares the message's terminal, merchant and count with the stored ones. An interactive run
// takes over a new identity and marks it with last status 23. An automatic run with another
// terminal returns TMS_PARAM_MISMATCH and keeps the old TID.
TEST_F(Params, IdentityCheck) {
  struct Row {
    const char *what;
    std::string tid, mid, count;
    // storedCount is the merchant count on the terminal before the message, against count in the
    // message. Stored 2 and received 3 is a change. Stored 3 and received 3 is not, yet it also
    // returns TMS_PARAM_CHANGED because there are several merchants.
    int storedCount, interactive, result;
    std::string tidAfter, lastStatus;
  } rows[] = {
      {"unchanged", kTid, kMid, "1", 1, 0, TMS_PARAM_SAME, kTid, "<none>"},
      {"unchanged, several merchants", kTid, kMid, "3", 3, 1, TMS_PARAM_CHANGED, kTid, "<none>"},
      {"count changed", kTid, kMid, "3", 2, 1, TMS_PARAM_CHANGED, kTid, "23"},
      {"new terminal", "87654321", kMid, "1", 1, 1, TMS_PARAM_CHANGED, "87654321", "23"},
      {"new merchant", kTid, "999999999999999", "1", 1, 1, TMS_PARAM_CHANGED, kTid, "23"},
      {"automatic, new terminal", "87654321", kMid, "1", 1, 0, TMS_PARAM_MISMATCH, kTid, "<none>"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    FreshTerminal(1);
    SetKey("MUlTIMERCHANT.COUNT", std::to_string(row.storedCount));
    // Removes any earlier registration file, so the one read back below must have been written by
    // this apply.
    unlink(REGISTER_FILE);
    EXPECT_EQ(Apply(ParamMsg().Set(4, row.count).Set(5, row.mid).Set(6, row.tid), row.interactive), row.result)
        << console_;
    EXPECT_EQ(Key("ACQS._1.HOST.TID"), row.tidAfter);
    EXPECT_EQ(Key("TERMINAL.LAST_STATUS"), row.lastStatus);
    // Taken from the last status and not from the result, because the row with several unchanged
    // merchants returns TMS_PARAM_CHANGED without a change of identity.
    const bool changed = row.lastStatus == "23";
    EXPECT_EQ(Boxes(console_, "تغییر انجام شد"), changed ? 1 : 0);
    // The up-to-date box belongs to the rows where the identity stayed the same, including the one
    // with three merchants; a change or a mismatch shows its own box instead.
    EXPECT_EQ(Boxes(console_, "سیستم بروز است"), row.result == TMS_PARAM_MISMATCH || changed ? 0 : 1);
    if (changed) {
      EXPECT_EQ(Key("ACQS._1.HOST.MID"), row.mid);
      EXPECT_EQ(Key("VOUCHER.HOST.TID"), row.tid);
      EXPECT_EQ(Key("VOUCHER.HOST.MID"), row.mid);
      // The registration file names the new identity.
      SetKey("ACQS._1.HOST.TID", "");
      // The TID was just blanked in the store, so the value checked next can only have come from
      // the file.
      EXPECT_EQ(ReadRegisterFile(), 0);
      EXPECT_EQ(Key("ACQS._1.HOST.TID"), row.tid);
    }
    // A mismatch stops the message before its ordinary fields are stored, which is why the second
    // header line stays absent.
    if (row.result == TMS_PARAM_MISMATCH) {
      EXPECT_EQ(Boxes(console_, "مغایرت پذیرنده/ترمینال با مرکز"), 1);
      EXPECT_EQ(Key("MUlTIMERCHANT.STATUS"), "0");
      EXPECT_EQ(Key("RECEIPT.HEADER.LN2"), "<none>");
    }
  }
}

// A piece counts only once its dash is reached: "603799" gives 0, and "--" gives two empty pieces.
// Sixteen characters fit a piece; seventeen make the whole list fail with -1.
TEST(CardBinList, Pieces) {
  struct Row {
    const char *text;
    int count;
    std::vector<std::string> bins;
  } rows[] = {
      {"603799-610433-", 2, {"603799", "610433"}},
      {"603799-610433", 1, {"603799"}},
      {"603799", 0, {}},
      {"", 0, {}},
      {"--", 2, {"", ""}},
      {"1234567890123456-", 1, {"1234567890123456"}},
      {"12345678901234567-", -1, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    VelmorBinList list;
    // Fills the list with junk so that a count or a string end the parser forgets to write shows
    // up; a zeroed list would hide it.
    memset(&list, 'x', sizeof list);
    EXPECT_EQ(ParseCardBinList(row.text, &list), row.count);
    // After a failure nCount is 0, so a caller that loops over the list finds nothing to read.
    EXPECT_EQ(list.nCount, row.count < 0 ? 0 : row.count);
    for (size_t i = 0; i < row.bins.size(); ++i) EXPECT_EQ(std::string(list.szBin[i]), row.bins[i]);
  }
  std::string many;
  for (int i = 0; i < 70; ++i) many += "6037-";
  VelmorBinList list;
  // The return value counts the pieces in the text, while nCount stops at the 64 the list can
  // hold. Use nCount to walk szBin; the return value tells whether the text held more.
  EXPECT_EQ(ParseCardBinList(many.c_str(), &list), 70);
  EXPECT_EQ(list.nCount, 64);
}

}  // namespace
