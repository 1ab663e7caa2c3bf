// Additional data of answers: each answer is packed from its own image and
// unpacked over the request in g_TranObj, as the exchange does.
#include <string>
#include <vector>

#include "HostLists.h"
#include "RespAddData.h"
#include "host_env.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes ints so that the tables can list values such as 0x9F without a cast; each is cut to its
// low 8 bits.
Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<unsigned char>(x));
  return b;
}
// Copies by the string's own length, so zero bytes inside a std::string reach the field. A plain
// literal would end at its first zero.
Bytes B(const std::string &s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// An item of field 63: big-endian length of its data, the tag, the data.
Bytes Item(const char *tag, const std::string &data) {
  // The length counts the data alone, not the four tag characters: one 20-character entry under
  // KH26 starts 0x00 0x14 and takes 2 + 4 + 20 = 26 bytes.
  return B({static_cast<int>(data.size() >> 8), static_cast<int>(data.size() & 0xFF)}) + B(tag) + B(data);
}

// Builds one host answer in a private image, so a field the test did not set cannot slip in from
// the request. The setters return the object for chaining, and nothing reaches g_TranObj until
// Apply.
class Answer {
 public:
  // A null code leaves field 39 out altogether, which is a different case from an empty or
  // declining code.
  explicit Answer(const char *code = "00", const char *pc = "000000") {
    Text(0, "0210").Text(3, pc).Text(11, "000123");
    if (code) Text(39, code);
  }
  Answer &Text(int f, const char *s) {
    IsoSetText(im_, f, s);
    Mark(f);
    return *this;
  }
  Answer &Data(int f, const Bytes &b) {
    IsoSetBytes(im_, f, b.data(), static_cast<int>(b.size()));
    Mark(f);
    return *this;
  }
  // Over the request in g_TranObj, then the additional data.
  void Apply() {
    // A failed ASSERT here leaves only Apply: the calling test goes on and checks a record that
    // was not processed. Success is 1 for packing but 0 for unpacking.
    unsigned char msg[ISO_FRAME_SIZE];
    unsigned short len = 0;
    ASSERT_EQ(IsoPack(g_IsoFieldDefinition, im_, msg, &len, sizeof msg), 1);
    ASSERT_EQ(IsoUnpack(g_IsoFieldDefinition, msg, len, g_TranObj.IsoImage), 0);
    ProcessRespAddData();
  }

 private:
  // Slot 1 is the bitmap that tells which fields the message carries, so a field has to be marked
  // as well as filled. Fields 0 and 1, the message type and the bitmap itself, have no mark of
  // their own.
  void Mark(int f) {
    if (f > 1) BitmapSetBit(IsoSlot(im_, 1), f);
  }
  unsigned char im_[ISO_IMAGE_SIZE] = {};
};

// One balance entry is 2 + 2 + 3 + 1 + 12 = 20 characters: "01", "02", 'C' and "000000123456" give
// "0102xyzC000000123456". The "xyz" fills three positions that no check here looks at.
std::string Entry(const char *acct, const char *type, char sign, const char *balance) {
  return std::string(acct) + type + "xyz" + sign + balance;
}

// gtest constructs a new fixture for each test, so env_ is in place before SetUp runs.
class AddData : public ::testing::Test {
 protected:
  void SetUp() override {
    // A pattern that is neither zero nor a likely count lets the tests tell a list that was
    // cleared from one that was never touched.
    memset(&g_BalanceTranObj, 0xEE, sizeof g_BalanceTranObj);
    IsoSetText(g_TranObj.IsoImage, 39, "00");  // a stale approval from before
  }
  void Type(int t) { g_TranObj.TransType = t; }
  HostEnv env_;
};

TEST_F(AddData, ResponseCodeComesOnlyFromTheAnswer) {
  Type(TRANS_SALE);
  Answer("51").Apply();
  EXPECT_EQ(std::string(g_TranObj.RespCode, 2), "51");
  // The slot again holds "00" while the next answer has no field 39. The result must then be two
  // zero bytes, not this leftover approval.
  IsoSetText(g_TranObj.IsoImage, 39, "00");
  Answer(nullptr).Apply();
  EXPECT_EQ(std::string(g_TranObj.RespCode, 2), std::string(2, '\0'));
}

// In these rows the second byte is the serial's digit count and the third the PIN length, both
// BCD. Eleven digits fill six bytes with an F as padding, so 09 12 34 56 78 9F reads
// "09123456789"; eight PIN bytes follow and are kept as 16 hex characters. A malformed field must
// empty serial, PIN and length together.
TEST_F(AddData, TopupSerialAndPin) {
  struct Row {
    const char *name;
    Bytes f60;
    const char *serial, *pin;
    int pinLen;
  } rows[] = {
      {"11 digits",
       B({0x01, 0x11, 0x04, 0x09, 0x12, 0x34, 0x56, 0x78, 0x9F, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}),
       "09123456789", "A1B2C3D4E5F60718", 4},
      {"10 digits", B({0x00, 0x10, 0x12, 0x01, 0x23, 0x45, 0x67, 0x89, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}),
       "0123456789", "1122334455667788", 12},
      {"PIN cut short", B({0x01, 0x11, 0x04, 0x09, 0x12, 0x34, 0x56, 0x78, 0x9F, 0xA1, 0xB2, 0xC3}), "", "", 0},
      {"count not BCD",
       B({0x01, 0x1A, 0x04, 0x09, 0x12, 0x34, 0x56, 0x78, 0x9F, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}), "",
       "", 0},
      {"serial of 70 digits", B({0x01, 0x70, 0x04}) + Bytes(35, 0x11) + Bytes(8, 0x22), "", "", 0},
      {"two bytes", B({0x01, 0x02}), "", "", 0},
  };
  Type(TRANS_TOPUP);
  for (const Row &r : rows) {
    // Planted before each row, so an empty serial proves that the field was cleared and not merely
    // left alone.
    strcpy(g_TranObj.szTopupSerial, "old");
    Answer().Data(60, r.f60).Apply();
    EXPECT_STREQ(g_TranObj.szTopupSerial, r.serial) << r.name;
    EXPECT_STREQ(g_TranObj.szTopupPin, r.pin) << r.name;
    EXPECT_EQ(g_TranObj.nTopupPinLen, r.pinLen) << r.name;
  }
  strcpy(g_TranObj.szTopupSerial, "old");
  // The field is well formed but the answer is declined, so the earlier serial has to survive.
  Answer("51").Data(60, rows[0].f60).Apply();
  EXPECT_STREQ(g_TranObj.szTopupSerial, "old");
}

TEST_F(AddData, BalancesFromTheKH26Item) {
  // The two entries differ in account, type, sign and balance, so a mixed-up row or column shows.
  // Five of them exceed the four rows the list keeps.
  const std::string e1 = Entry("01", "02", 'C', "000000123456"), e2 = Entry("03", "41", 'D', "000000000777");
  const std::string five = e1 + e2 + e1 + e2 + e1;
  struct Row {
    const char *name;
    int type, entryMode;
    Bytes f63;
    int count;
    const char *second = nullptr;  // the balance of the second row kept
  } rows[] = {
      // One 20-character entry fills the field to its last byte.
      {"one entry alone", TRANS_BALANCE, 0, Item("KH26", e1), 1},
      {"two entries", TRANS_BALANCE, 0, Item("KH26", e1 + e2), 2},
      {"five entries", TRANS_BALANCE, 0, Item("KH26", five), 4},
      {"after another item, length 200", TRANS_BALANCE, 0, Item("KH99", std::string(148, 'q')) + Item("KH26", e1 + e2),
       2},
      {"length beyond the field", TRANS_BALANCE, 0, B({0x00, 0xF0}) + B("KH26") + B(e1), 1},
      {"tag with no length in front", TRANS_BALANCE, 0, B("KH26") + B(e1 + e2), 0},
      // The test host's form: "99", then items whose length counts the tag.
      {"length with the tag, another item after", TRANS_BALANCE, 0,
       B("99") + B({0x00, 44}) + B("KH26") + B(e1 + e2) + B({0x00, 8}) + B("KH99abcd"), 2},
      {"length with the tag, last item", TRANS_BALANCE, 0, B("99") + B({0x00, 24}) + B("KH26") + B(e1), 1},
      {"no item", TRANS_BALANCE, 0, Item("KH21", e1), 0},
      {"credit purchase", TRANS_SALE, 1, Item("KH26", e1 + e2), 2},
      // Entries the receipt would print with another meaning are left out.
      {"a letter in a balance", TRANS_BALANCE, 0, Item("KH26", e1 + Entry("01", "01", 'C', "00000ABC4567") + e2), 2,
       "000000000777"},
      {"blanks for digits", TRANS_BALANCE, 0, Item("KH26", e1 + Entry("01", "01", 'C', "1234567     ") + e2), 2,
       "000000000777"},
      {"a sign neither C nor D", TRANS_BALANCE, 0, Item("KH26", Entry("03", "05", 'X', "000000009999") + e1 + e2), 2,
       "000000000777"},
      {"a type not two digits", TRANS_BALANCE, 0, Item("KH26", e1 + Entry(" 1", "02", 'C', "000000001000") + e2), 2,
       "000000000777"},
      {"zeros where the entry ends early", TRANS_BALANCE, 0,
       Item("KH26", e1 + std::string("0102xyzC1234") + std::string(8, '\0')), 1},
      {"none well formed", TRANS_BALANCE, 0, Item("KH26", Entry("01", "02", 'C', "-00000012345")), 0},
  };
  for (const Row &r : rows) {
    Type(r.type);
    g_TranObj.nSaleEntryMode = r.entryMode;
    Answer().Data(63, r.f63).Apply();
    EXPECT_EQ(g_BalanceTranObj.nCount, r.count) << r.name;
    // Rows past the count must start with a zero byte, so neither the 0xEE fill nor a balance from
    // the table row before can pass as an entry.
    for (int k = r.count; k < 4; ++k) EXPECT_EQ(g_BalanceTranObj.rows[k].szBalance[0], 0) << r.name;
    if (r.second) {
      EXPECT_STREQ(g_BalanceTranObj.rows[1].szBalance, r.second) << r.name;
    }
  }
  // Guards the sizes the row names rely on: (2 + 4 + 148) + (2 + 4 + 40) = 200. Both checks find
  // their row by position, so a row inserted above them shifts the indexes.
  ASSERT_EQ(rows[3].f63.size(), 200u);
  ASSERT_EQ(rows[6].f63.size(), 2u + 2 + 4 + 40 + 2 + 8);
  Type(TRANS_BALANCE);
  // The last table row stored nothing, so two good entries are sent again before the single
  // columns are checked. 'C' is stored as sign 1 and 'D' as 0.
  Answer().Data(63, Item("KH26", e1 + e2)).Apply();
  const BalanceRow &a = g_BalanceTranObj.rows[0], &b = g_BalanceTranObj.rows[1];
  EXPECT_EQ(a.nAccountType, 1);
  EXPECT_EQ(a.nBalanceType, 2);
  EXPECT_EQ(a.nSign, 1);
  EXPECT_STREQ(a.szBalance, "000000123456");
  EXPECT_EQ(b.nAccountType, 3);
  EXPECT_EQ(b.nBalanceType, 41);
  EXPECT_EQ(b.nSign, 0);
  EXPECT_STREQ(b.szBalance, "000000000777");

  // Declined, or a plain purchase: the list is not touched.
  memset(&g_BalanceTranObj, 0xEE, sizeof g_BalanceTranObj);
  // The type is still TRANS_BALANCE here, so the declining code is the only reason to skip the
  // list. The second answer is approved, and there the entry mode 0 is the reason.
  Answer("51").Data(63, Item("KH26", e1)).Apply();
  Type(TRANS_SALE);
  g_TranObj.nSaleEntryMode = 0;
  Answer().Data(63, Item("KH26", e1)).Apply();
  // One check covers both answers, since either of them writing the list would have replaced the
  // fill pattern.
  EXPECT_EQ(g_BalanceTranObj.nCount, static_cast<int32_t>(0xEEEEEEEE));
}

// The item is read by position: 8 characters skipped, 12 of balance, 8 skipped, then up to 13 of
// remainder, 41 in all.
TEST_F(AddData, FuelCardBalanceFromKH21) {
  Type(TRANS_FUEL_CARD_SALE);
  g_TranObj.bFuelCardSale = 1;
  g_TranObj.nFuelCardMode = 1;
  const std::string data =
      "HEADER00"
      "000000500000"
      "XXXXXXXX"
      "0000000012345";
  Answer().Data(63, Item("KH21", data)).Apply();
  EXPECT_STREQ(g_TranObj.szFuelBalance, "000000500000");
  EXPECT_STREQ(g_TranObj.szFuelRemain, "0000000012345");
  Answer().Data(63, Item("KH21", data + "99999")).Apply();
  EXPECT_STREQ(g_TranObj.szFuelRemain, "0000000012345");  // at most 13
  // In mode 2 the item carries a different balance, and the value from the earlier answers must
  // stay.
  g_TranObj.nFuelCardMode = 2;
  Answer().Data(63, Item("KH21", "HEADER00111111111111")).Apply();
  EXPECT_STREQ(g_TranObj.szFuelBalance, "000000500000");
}

// With the setting "1", before is the opposite of want in each row, so the mark must really be
// written. With "0" the two are equal, and the text is one that would have changed the mark under
// "1".
TEST_F(AddData, LotteryMark) {
  struct Row {
    const char *setting, *f60;
    int before, want;
  } rows[] = {
      {"1", "3456", 0, 1},  {"1", "3356", 1, 0}, {"1", "34567", 1, 0}, {"1", "34", 1, 0},
      {"1", nullptr, 1, 0}, {"0", "3456", 0, 0}, {"0", "3356", 1, 1},
  };
  Type(TRANS_SALE);
  for (const Row &r : rows) {
    HostEnv::Key("TRANSACTION.LOTTERY", r.setting);
    g_TranObj.bLottery = static_cast<uint8_t>(r.before);
    Answer a;
    // A null text leaves field 60 out of the message instead of sending it empty.
    if (r.f60) a.Data(60, B(r.f60));
    a.Apply();
    EXPECT_EQ(g_TranObj.bLottery, r.want) << r.setting << " " << (r.f60 ? r.f60 : "none");
  }
}

TEST_F(AddData, ListsOfTheirTypes) {
  const std::string qr = "1|12345;000000150000;000123;123456789012;6037991234567890;20250101123000;ABC|";
  Type(TRANS_QR);
  Answer("51").Data(48, B(qr)).Apply();
  EXPECT_EQ(g_QRTranObj.nCount, 0);
  // The console is captured because the parsed card number is printed: the record keeps all 16
  // digits, while the output may show only the first six and last four.
  testing::internal::CaptureStdout();
  Answer().Data(48, B(qr)).Apply();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_QRTranObj.nCount, 1);
  EXPECT_STREQ(g_QRTranObj.rows[0].szPan, "6037991234567890");
  EXPECT_NE(console.find("603799******7890"), std::string::npos) << console;
  EXPECT_EQ(console.find("6037991234567890"), std::string::npos) << console;

  // A request's own field 48 left in the record is not an answer's list.
  memset(&g_QRTranObj, 0, sizeof g_QRTranObj);
  // Writes straight into the request's record, after the list was zeroed, since the answer above
  // had left a count of 1.
  IsoSetBytes(g_TranObj.IsoImage, 48, qr.data(), static_cast<int>(qr.size()));
  Answer().Apply();
  EXPECT_EQ(g_QRTranObj.nCount, 0);

  Type(TRANS_CAMPAIGN_INQUIRY);
  // The leading number is the row count; bars part the rows and stars the columns. Checking the
  // second row's id shows that the parser moved on past the first.
  Answer().Data(48, B("2|4162*C1*0*10*200000*50000*a*b*c*d|4162*C2*1*10*200000*50000*a*b*c*d")).Apply();
  EXPECT_EQ(g_TranObj.nCampaignCount, 2);
  EXPECT_STREQ(_VelmorCampaign[1].szId, "C2");

  Type(TRANS_GAS_SALE);
  // One answer fills two lists, the first from field 60 and the second from field 63.
  Answer().Data(60, B("1|Movaze*12|")).Data(63, B("1|11*01*1250000|")).Apply();
  EXPECT_STREQ(g_GasMovazeObj.rows[0].szName, "Movaze");
  EXPECT_STREQ(g_GasSilandrObj.rows[0].szValue, "1250000");

  Type(TRANS_FUEL_INQUIRY);
  // The same type and field feed two records, and the card flags choose between them, so the first
  // flag is cleared before the second is set. 'B' becomes kind 2; in "ABCDEF3|45|" the kind is the
  // digit after six characters.
  g_TranObj.bGasCard = 1;
  Answer().Data(48, B("B|250|")).Apply();
  EXPECT_EQ(g_GasInquiryObj.nKind, 2);
  g_TranObj.bGasCard = 0;
  g_TranObj.bFuelCard = 1;
  Answer().Data(48, B("ABCDEF3|45|")).Apply();
  EXPECT_EQ(g_OilInquiryObj.nKind, 3);
  EXPECT_EQ(g_OilInquiryObj.nLitres, 45);

  Type(TRANS_NAAN_INQUIRY);
  // Four texts come before the count here, and the amount is the third column of its row.
  Answer().Data(48, B("a|b|c|d|1|4162;7;25000|")).Apply();
  EXPECT_EQ(g_SabadNaanObj.nCount, 1);
  EXPECT_STREQ(g_SabadNaanObj.rows[0].szAmount, "25000");
}

TEST_F(AddData, ProcessingCode190004GetsANewReference) {
  Type(TRANS_SALE);
  Answer().Text(37, "OLDREFERENCE").Apply();
  EXPECT_STREQ(reinterpret_cast<char *>(IsoSlot(g_TranObj.IsoImage, 37)), "OLDREFERENCE");
  // The answer is declined as well, so the new reference must not depend on approval.
  // "OLDREFERENCE" also has 12 characters, so the length alone would not show a replacement.
  Answer("51", "190004").Text(37, "OLDREFERENCE").Apply();
  const std::string ref = reinterpret_cast<char *>(IsoSlot(g_TranObj.IsoImage, 37));
  EXPECT_EQ(ref.size(), 12u);
  EXPECT_NE(ref, "OLDREFERENCE");
}

}  // namespace
