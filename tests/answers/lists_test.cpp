// List parsers of host answers, the field helpers and the campaign discount.
#include <string>
#include <vector>

#include "HostLists.h"
#include "VisualText.h"
#include "host_env.h"

namespace {

// Joins n copies of s; an n of zero or less gives an empty string, because the loop never runs.
std::string Repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Turns a negative result of GetCfgData into the marker "<missing>", so a test can tell a setting
// that was never written from one that holds an empty text. The std::string is built before the
// local buffer goes out of scope, so the returned value stays valid.
std::string Cfg(const char *key) {
  char b[512];
  return GetCfgData(key, b, sizeof b) < 0 ? "<missing>" : b;
}

// googletest builds a new fixture object for each TEST_F, so env_ is constructed again before
// every list test. The bread test depends on starting without a NAAN.COUNT setting.
class Lists : public ::testing::Test {
 protected:
  HostEnv env_;
};

// The result is the offset of the separator: the bar in "ab;c|d" is at 4. With a last argument of
// 1 the offset still comes back but nothing is copied. A null text gives -1.
TEST(ListFields, GetNextField) {
  // The preset text shows whether a call left the buffer alone or emptied it.
  char out[16] = "keep";
  EXPECT_EQ(GetNextField(nullptr, out, '|', 0), -1);
  EXPECT_EQ(GetNextField("abc", out, '|', 0), 0);
  EXPECT_STREQ(out, "keep");
  // An empty first field also returns 0, like a text without a separator. Only the buffer tells
  // the two apart: it is emptied here and untouched there.
  EXPECT_EQ(GetNextField("|abc", out, '|', 0), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetNextField("ab;c|d", out, '|', 0), 4);
  EXPECT_STREQ(out, "ab;c");
  strcpy(out, "keep");
  EXPECT_EQ(GetNextField("ab;c|d", out, ';', 1), 2);
  EXPECT_STREQ(out, "keep");
}

// Two digits go into each byte, the first in the high half, so "4162" becomes 0x41 0x62. With an
// odd count that still fits, a zero half-byte comes first: "123" becomes 0x01 0x23.
TEST(ListFields, PackDigitText) {
  struct Row {
    const char *digits;
    // outLen counts output bytes and count counts digits. With decimalOnly set, the letters A to F
    // are refused too; a refused text gives result 0 and zeroed output bytes.
    int outLen, count, decimalOnly, result;
    std::vector<int> bytes;
  } rows[] = {
      {"4162", 2, 4, 0, 1, {0x41, 0x62}}, {"41623", 2, 5, 0, 1, {0x41, 0x62}},  // an odd digit over the bytes is
                                                                                // dropped
      {"123", 2, 3, 0, 1, {0x01, 0x23}},                                        // right-aligned
      {"aF09", 2, 4, 0, 1, {0xAF, 0x09}}, {"41G2", 2, 4, 0, 0, {0, 0}},        {"41A2", 2, 4, 1, 0, {0, 0}},
      {"4192", 2, 4, 1, 1, {0x41, 0x92}},
  };
  for (const Row &r : rows) {
    // The 0xEE filling shows that a refused text really zeroes its bytes, and the byte just after
    // outLen acts as a guard against writing too far. outLen must therefore stay below 4 in this
    // table.
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(PackDigitText(out, r.digits, r.outLen, r.count, r.decimalOnly), r.result) << r.digits;
    for (int i = 0; i < r.outLen; ++i) EXPECT_EQ(out[i], r.bytes[i]) << r.digits << " byte " << i;
    EXPECT_EQ(out[r.outLen], 0xEE) << r.digits;
  }
}

TEST_F(Lists, QRPurchasesUpToTheCapacity) {
  // One purchase is seven fields parted by semicolons and closed by a bar. The number of purchases
  // comes before the first row.
  const std::string row = "12345678;000000150000;000123;123456789012;6037991234567890;20250101123000;ABC|";
  std::string two = "2|" + row + row;
  g_QRTranObj.rows[5].szAmount[0] = '9';  // left from an earlier list
  ParseQRTranData(two.data(), static_cast<int>(two.size()), &g_QRTranObj);
  EXPECT_EQ(g_QRTranObj.nCount, 2);
  // The second row is checked because reaching it needs the parser to step over all seven fields
  // and the bar of the first.
  const QRTranRow &r = g_QRTranObj.rows[1];
  EXPECT_STREQ(r.szTerminal, "12345678");
  EXPECT_STREQ(r.szAmount, "000000150000");
  EXPECT_STREQ(r.szStan, "000123");
  EXPECT_STREQ(r.szRrn, "123456789012");
  EXPECT_STREQ(r.szPan, "6037991234567890");
  EXPECT_STREQ(r.szDateTime, "20250101123000");
  EXPECT_STREQ(r.szExtra, "ABC");
  // Only two rows were sent, so the '9' planted in row 5 can only vanish if parsing also clears
  // the rows it does not fill.
  EXPECT_EQ(g_QRTranObj.rows[5].szAmount[0], 0);

  // Twelve announced and sent: ten kept, the count as announced. The last row
  // comes without its closing bar.
  std::string twelve = "12|";
  // Row 10 reads "T10;10;;;;;x|": six semicolons make seven fields, four of them empty, and x
  // lands in the last. Empty fields must keep their place, or x would end up in an earlier one.
  for (int i = 1; i <= 12; ++i) twelve += "T" + std::to_string(i) + ";" + std::to_string(i) + ";;;;;x|";
  twelve.pop_back();
  ParseQRTranData(twelve.data(), static_cast<int>(twelve.size()), &g_QRTranObj);
  // nCount can be larger than the number of rows held, so code that walks the rows must also stop
  // at the capacity.
  EXPECT_EQ(g_QRTranObj.nCount, 12);
  EXPECT_STREQ(g_QRTranObj.rows[9].szTerminal, "T10");
  EXPECT_STREQ(g_QRTranObj.rows[9].szAmount, "10");
  EXPECT_STREQ(g_QRTranObj.rows[9].szExtra, "x");

  // Announced but missing rows stay empty.
  const std::string short_ = "5|T1;1;2;3;4;5;6|";
  ParseQRTranData(short_.data(), static_cast<int>(short_.size()), &g_QRTranObj);
  EXPECT_EQ(g_QRTranObj.nCount, 5);
  EXPECT_STREQ(g_QRTranObj.rows[0].szExtra, "6");
  EXPECT_STREQ(g_QRTranObj.rows[1].szTerminal, "");

  // A terminal code longer than a terminal ID does not fit: left empty, the row's other fields kept.
  const std::string nine = "1|123456789;000000150000;000123;123456789012;6037991234567890;20250101123000;ABC|";
  ParseQRTranData(nine.data(), static_cast<int>(nine.size()), &g_QRTranObj);
  EXPECT_STREQ(g_QRTranObj.rows[0].szTerminal, "");
  EXPECT_STREQ(g_QRTranObj.rows[0].szStan, "000123");
}

TEST_F(Lists, BreadBasketToRecordAndSettings) {
  // Four fields come before the count in this list, so the count is the fifth. A count of 0 writes
  // no NAAN.COUNT setting.
  const std::string zero = "a|b|c|d|0|";
  ParseNaanList(zero.data(), static_cast<int>(zero.size()), &g_SabadNaanObj);
  EXPECT_EQ(g_SabadNaanObj.nCount, 0);
  EXPECT_EQ(Cfg("NAAN.COUNT"), "<missing>");

  // This value must survive the parsing, so ParseNaanList may not wipe the whole record before
  // filling it.
  g_SabadNaanObj.nSpare = 77;
  std::string text = "a|b|c|d|20|";
  // Item 15 gets ID 100 + 15 = 115 and amount 5000 * 15 = 75000, so a value taken from a
  // neighbouring item shows up at once.
  for (int i = 1; i <= 20; ++i) text += "4162;" + std::to_string(100 + i) + ";" + std::to_string(5000 * i) + "|";
  ParseNaanList(text.data(), static_cast<int>(text.size()), &g_SabadNaanObj);
  EXPECT_EQ(g_SabadNaanObj.nCount, 20);
  EXPECT_EQ(g_SabadNaanObj.nSpare, 77);
  EXPECT_STREQ(g_SabadNaanObj.rows[14].szId, "115");
  EXPECT_STREQ(g_SabadNaanObj.rows[14].szAmount, "75000");
  EXPECT_STREQ(g_SabadNaanObj.rows[0].szNameHex, "4162");
  EXPECT_EQ(Cfg("NAAN.COUNT"), "20");
  // Settings are numbered from 1 and rows from 0, so NAAN._15 belongs to rows[14].
  EXPECT_EQ(Cfg("NAAN._15.ID"), "115");
  EXPECT_EQ(Cfg("NAAN._15.AMOUNT"), "75000");
  // Items after the fifteenth are not written to the settings, though NAAN.COUNT still says 20. A
  // reader of the settings must expect fewer items than the count.
  EXPECT_EQ(Cfg("NAAN._16.ID"), "<missing>");
  // The name: bytes 0x41 0x62 of the host code page, shaped, then reversed.
  char in[3] = {0x41, 0x62, 0}, shaped[FARSI_MAX_OUT + 1], reversed[FARSI_MAX_OUT + 1];
  ConvFarsiToUtf8(in, shaped);
  ReverseUtf8Str(shaped, reversed);
  // Without this check, two empty texts would make the comparison below pass.
  EXPECT_NE(std::string(reversed), "");
  EXPECT_EQ(Cfg("NAAN._1.NAME"), reversed);
}

TEST_F(Lists, GasDistributorsAndCylinders) {
  std::string m = "11|";
  // Here a star parts the name from the code, and the bar closes the item.
  for (int i = 1; i <= 11; ++i) m += "Name" + std::to_string(i) + "*" + std::to_string(i) + "|";
  ParseGasMovazeList(m.data(), static_cast<int>(m.size()), &g_GasMovazeObj);
  EXPECT_EQ(g_GasMovazeObj.nCount, 11);
  EXPECT_STREQ(g_GasMovazeObj.rows[9].szName, "Name10");
  EXPECT_STREQ(g_GasMovazeObj.rows[9].szCode, "10");
  const std::string longName = "1|" + Repeat("N", 32) + "*1234|";
  ParseGasMovazeList(longName.data(), static_cast<int>(longName.size()), &g_GasMovazeObj);
  EXPECT_STREQ(g_GasMovazeObj.rows[0].szName, "");  // 32 characters need 33 bytes
  EXPECT_STREQ(g_GasMovazeObj.rows[0].szCode, "");  // 4 need 5

  const std::string s = "2|11*01*1250000|45*02*9000000000000|";
  ParseGasSilandrList(s.data(), static_cast<int>(s.size()), &g_GasSilandrObj);
  EXPECT_EQ(g_GasSilandrObj.nCount, 2);
  EXPECT_STREQ(g_GasSilandrObj.rows[1].szSize, "45");
  EXPECT_STREQ(g_GasSilandrObj.rows[1].szCode, "02");
  // The value stays text: 9000000000000 is far beyond a 32-bit integer.
  EXPECT_STREQ(g_GasSilandrObj.rows[1].szValue, "9000000000000");
}

TEST_F(Lists, FuelAndGasInquiries) {
  struct Row {
    const char *text;
    // B in either case sets the first number to 2 and C to 1; another letter or an empty text sets
    // it to 0 and leaves the other two alone. After C, the fifth field goes into the second
    // number, so "C|100|x|y|30|" gives 30 there.
    GasInquiry before, want;
  } gas[] = {
      {"B|250|", {9, 8, 7}, {2, 8, 250}},
      {"b|250", {9, 8, 7}, {2, 8, 250}},
      {"C|100|x|y|30|", {9, 8, 7}, {1, 30, 100}},
      {"c|100|x", {9, 8, 7}, {1, 8, 100}},  // liters missing: left as they were
      {"X|100|", {9, 8, 7}, {0, 8, 7}},
      {"", {9, 8, 7}, {0, 8, 7}},
  };
  for (const Row &r : gas) {
    // Three different non-zero values are put back for each row, so the result shows exactly which
    // members the parser wrote.
    g_GasInquiryObj = r.before;
    ParseGasInquiry(r.text, static_cast<int>(strlen(r.text)), &g_GasInquiryObj);
    EXPECT_EQ(g_GasInquiryObj.nKind, r.want.nKind) << r.text;
    EXPECT_EQ(g_GasInquiryObj.nQuantity, r.want.nQuantity) << r.text;
    EXPECT_EQ(g_GasInquiryObj.nValue, r.want.nValue) << r.text;
  }
  struct OilRow {
    const char *text;
    // The kind is the seventh character of the first field: "ABCDEF3XYZ" gives 3. A shorter field
    // or a character that is not a digit gives 0, and the liters are still read from the second
    // field.
    int kind, liters;
  } oil[] = {{"ABCDEF3|45|", 3, 45}, {"ABCDEF3XYZ|45", 3, 45}, {"ABC|45|", 0, 45}, {"ABCDEFx|12|", 0, 12}};
  for (const OilRow &r : oil) {
    g_OilInquiryObj = {5, 5};
    ParseOilInquiry(r.text, static_cast<int>(strlen(r.text)), &g_OilInquiryObj);
    EXPECT_EQ(g_OilInquiryObj.nKind, r.kind) << r.text;
    EXPECT_EQ(g_OilInquiryObj.nLitres, r.liters) << r.text;
  }
}

// Builds one campaign of ten fields parted by stars, the name first as hex digits. It has no
// closing bar; callers that send more than one campaign add it.
std::string Campaign(const std::string &id) { return "4162*" + id + "*70*10*200000*50000*v7*89*x9*Z"; }

TEST_F(Lists, CampaignsUpToSix) {
  // A single campaign without a closing bar must still be read to its last field.
  const std::string one = "1|" + Campaign("C1");
  _FillCampaignStructure(one.data(), static_cast<int>(one.size()));
  EXPECT_EQ(g_TranObj.nCampaignCount, 1);
  const VelmorCampaign &c = _VelmorCampaign[0];
  EXPECT_STREQ(c.szId, "C1");
  EXPECT_EQ(c.cUnit, '0');  // the last character of "70"
  EXPECT_STREQ(c.szPercent, "10");
  EXPECT_STREQ(c.szMax, "200000");
  EXPECT_STREQ(c.szMin, "50000");
  EXPECT_STREQ(c.szValue7, "v7");
  // The one-character slots take the last character of their field: '9' from "89" here and '9'
  // from "x9" below.
  EXPECT_EQ(c.cValue8, '9');
  EXPECT_EQ(c.cValue9, '9');
  EXPECT_STREQ(c.szValue10, "Z");
  char in[3] = {0x41, 0x62, 0}, shaped[FARSI_MAX_OUT + 1];
  ConvFarsiToUtf8(in, shaped);
  EXPECT_STREQ(c.szName, shaped);
  const VelmorCampaign zero = {};
  // The slots not sent are compared byte for byte, so leftovers behind an empty string would be
  // found as well.
  for (int i = 1; i < VELMOR_CAMPAIGN_ROWS; ++i) EXPECT_EQ(memcmp(&_VelmorCampaign[i], &zero, sizeof zero), 0) << i;

  std::string twelve = "12|";
  for (int i = 1; i <= 12; ++i) twelve += Campaign("C" + std::to_string(i)) + "|";
  _FillCampaignStructure(twelve.data(), static_cast<int>(twelve.size()));
  // The count stays as announced although the array is shorter, so nCampaignCount alone is no
  // limit for an index into _VelmorCampaign.
  EXPECT_EQ(g_TranObj.nCampaignCount, 12);
  EXPECT_STREQ(_VelmorCampaign[5].szId, "C6");
  EXPECT_EQ(_VelmorCampaign[5].cUnit, '0');

  // Three announced, one sent: the others stay empty.
  _FillCampaignStructure(one.data() + 2, 0);
  // The pointer still stood on readable campaign text, but the length was 0. The length alone
  // decides what is read, and an empty answer resets the count.
  EXPECT_EQ(g_TranObj.nCampaignCount, 0);
  const std::string three = "3|" + Campaign("C1") + "|";
  _FillCampaignStructure(three.data(), static_cast<int>(three.size()));
  EXPECT_EQ(g_TranObj.nCampaignCount, 3);
  EXPECT_STREQ(_VelmorCampaign[0].szId, "C1");
  // This slot held C2 from the list of twelve, so it must have been cleared since.
  EXPECT_STREQ(_VelmorCampaign[1].szId, "");
}

TEST_F(Lists, CampaignValueTooLongForItsSlotIsLeftEmpty) {
  const std::string text = "1|4162*ID123*0*100*2000000*5*a*b*c*xyz";
  _FillCampaignStructure(text.data(), static_cast<int>(text.size()));
  const VelmorCampaign &c = _VelmorCampaign[0];
  EXPECT_STREQ(c.szId, "");       // 5 characters in a slot of 5
  EXPECT_STREQ(c.szPercent, "");  // 3 in 3
  EXPECT_STREQ(c.szMax, "");      // 7 in 7
  // The field after three oversized ones still lands in its own slot, so a value that does not fit
  // is skipped without shifting the rest.
  EXPECT_STREQ(c.szMin, "5");
  EXPECT_STREQ(c.szValue10, "");
}

// The discount is the percentage of the amount, lowered to the largest and raised to the smallest.
// 30% of 1000000 is 300000, cut to 200000, which leaves 800000; 1% is 10000, raised to 50000,
// which leaves 950000. A largest of "0" means no upper bound, and the result stops at 0.
TEST_F(Lists, CampaignDiscount) {
  struct Row {
    const char *amount, *pct, *max, *min;
    int idx;
    const char *want;
  } rows[] = {
      {"000001000000", "10", "200000", "50000", 0, "900000"},  // inside the bounds
      {"000001000000", "30", "200000", "50000", 0, "800000"},  // above the largest
      {"000001000000", "1", "200000", "50000", 0, "950000"},   // below the smallest
      {"000001000000", "5", "200000", "50000", 0, "950000"},   // equal to the smallest
      {"000001000000", "20", "200000", "50000", 0, "800000"},  // equal to the largest
      {"1000000", "5", "50000", "50000", 0, "950000"},         // both bounds equal
      {"1000000", "0", "200000", "0", 0, "1000000"},           // no percentage, no smallest
      {"1000000", "0", "200000", "50000", 0, "950000"},        // no percentage: the smallest still applies
      {"1000000", "30", "0", "0", 0, "700000"},                // no largest
      {"40000", "10", "200000", "50000", 0, "0"},              // the smallest covers it all
      {"50000", "10", "200000", "50000", 0, "0"},
      {"0", "10", "200000", "50000", 0, "0"},
      {"", "10", "200000", "50000", 0, "0"},
      {"999999999999", "99", "999999", "1", 0, "999999000000"},
      {"1000000", "10", "200000", "50000", -1, "1000000"},  // no campaign chosen
      {"1000000", "10", "200000", "50000", 6, "1000000"},   // beyond the list
      {"1000000000000", "10", "200000", "50000", 0, ""},    // 13 digits
      {"0001000000000000", "10", "200000", "50000", 0, ""},
  };
  for (const Row &r : rows) {
    // Only slot 0 is filled after this, so the result depends on the row's own texts alone.
    memset(_VelmorCampaign, 0, sizeof _VelmorCampaign);
    snprintf(_VelmorCampaign[0].szPercent, sizeof _VelmorCampaign[0].szPercent, "%s", r.pct);
    snprintf(_VelmorCampaign[0].szMax, sizeof _VelmorCampaign[0].szMax, "%s", r.max);
    snprintf(_VelmorCampaign[0].szMin, sizeof _VelmorCampaign[0].szMin, "%s", r.min);
    // The index counts from 0. At -1 or 6 the amount comes back unchanged.
    g_TranObj.nCampaignIdx = r.idx;
    // 13 bytes hold twelve digits and the terminator, so a 13-digit amount gives an empty text.
    // Leading zeros do not count as digits: "0001000000000000" is refused for its 13 significant
    // ones. The preset text proves that the empty result was written.
    char out[13] = "garbage";
    CalcCampaignDiscount(r.amount, out);
    EXPECT_STREQ(out, r.want) << r.amount << " " << r.pct << "% max " << r.max << " min " << r.min;
  }
}

}  // namespace
