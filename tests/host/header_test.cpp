// Request headers: identifiers, TPDU and NII by host, the shared header
// fields, and whole requests from the header through the packer.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "HostItems.h"
#include "ReqHeader.h"
#include "ReqMakers.h"
#include "hex_compare.h"
#include "host_env.h"

namespace {

// Reads the slot as text up to its first zero byte, so a cleared slot gives "". It does not suit
// binary slots or those with a length prefix; the tests check these through ToHex, IsoGetLength or
// the packed bytes.
std::string Slot(int f) { return reinterpret_cast<const char *>(IsoSlot(g_TranObj.IsoImage, f)); }
// The lookup's result is dropped and the buffer starts as "", so a missing key and an empty one
// look the same to the caller.
std::string Key(const char *k) {
  char b[128] = "";
  GetCfgData(k, b, sizeof b);
  return b;
}
// The length comes from the caller: 2 for an NII, 5 for a TPDU.
std::string Hex5(const unsigned char *p, int n) { return ToHex(p, n); }

class Header : public ::testing::Test {
 protected:
  HostEnv env;
  static void K(const char *k, const char *v) { HostEnv::Key(k, v); }
  // Header then what the engine adds before packing: STAN and NII.
  std::vector<unsigned char> Packed(int *result = nullptr) {
    // Call this after the header function: field 24 is copied from g_TranObj.NII, which the header
    // fills. The fixed STAN keeps the golden bytes the same from run to run.
    IsoSetText(g_TranObj.IsoImage, 11, "000123");
    memcpy(IsoSlot(g_TranObj.IsoImage, 24), g_TranObj.NII, 2);
    std::vector<unsigned char> out(ISO_FRAME_SIZE);
    unsigned short len = 0;
    const int r = IsoPack(g_IsoFieldDefinition, g_TranObj.IsoImage, out.data(), &len);
    if (result) *result = r;
    // Only result 1 means a packed message. On any other result the vector comes back empty, so a
    // partly written frame is not compared.
    out.resize(r == 1 ? len : 0);
    return out;
  }
};

}  // namespace

TEST_F(Header, LogonOfASecondAcquirer) {
  K("ACQS._2.HOST.TID", "87654321");
  K("ACQS._2.HOST.MID", "999888777666555");
  K("ACQS._2.HOST.NII", "0456");
  K("ACQS._2.HOST.TPDU", "6004560000");
  g_TranObj.TransType = TRANS_LOGON;
  // AcqNo picks the key group, here ACQS._2. The standard keys cover acquirer 1 alone, so all four
  // host keys are stored first.
  g_TranObj.AcqNo = 2;
  SetCommReqField();
  EXPECT_EQ(Hex5(g_TranObj.NII, 2), "04 56");
  EXPECT_EQ(Hex5(g_TranObj.TPDU, 5), "60 04 56 00 00");
  // Fields 22, 25 and 62 are filled in the record, yet the bitmap 20 20 01 00 00 C0 00 02 lists 3,
  // 11, 24, 41, 42 and 63. A filled slot is sent only if its bit is set.
  EXPECT_EQ(ToHex(IsoSlot(g_TranObj.IsoImage, 62), 8), ToHex(Hex("00 06 '000001'")));
  EXPECT_EQ(Slot(22), "021");
  EXPECT_EQ(Slot(25), "00");
  // The whole message: header fields the logon leaves out are not sent.
  EXPECT_TRUE(MatchesGolden(Packed(),
                            "08 00 | 20 20 01 00 00 C0 00 02 | 92 00 00 | 00 01 23 | 04 56 |"
                            " '87654321' '999888777666555' | 00 14 '95' '5000000001' 00 00"));
}

TEST_F(Header, PurchaseFromHeaderToWire) {
  g_TranObj.TransType = TRANS_SALE;
  IsoSetText(g_TranObj.IsoImage, 2, "6037991234567890");
  IsoSetText(g_TranObj.IsoImage, 4, "000000050000");
  IsoSetText(g_TranObj.IsoImage, 35, "6037991234567890=2512101");
  memset(IsoSlot(g_TranObj.IsoImage, 52), 0x5A, 8);
  char date[16] = "", time[16] = "";
  GetDateTime(date, time);
  SetCommReqField();
  // The date text has the year in its first four characters, so date + 4 is the MMDD part. The
  // time is checked by length alone, as the clock may move on between the two readings.
  EXPECT_EQ(Slot(13), std::string(date + 4, 4));
  EXPECT_EQ(Slot(12).size(), 6u);
  EXPECT_EQ(Hex5(g_TranObj.TPDU, 5), "60 01 23 00 00");
  // The bitmap 30 20 05 80 20 C0 10 06 lists 3, 4, 11, 22, 24, 25, 35, 41, 42, 52, 62 and 63, so
  // the card number in slot 2 and the date and time stay behind. Track 2 has 24 characters, packed
  // two to a byte with '=' as D. Field 63 has BCD lengths: the inner 33 is 2 + (2 + 20) + (2 + 7),
  // and its own two length bytes make 35.
  EXPECT_TRUE(
      MatchesGolden(Packed(),
                    "02 00 | 30 20 05 80 20 C0 10 06 | 00 00 00 | 00 00 00 05 00 00 | 00 01 23 | 00 21 | 01 23 | 00 |"
                    " 24 60 37 99 12 34 56 78 90 D2 51 21 01 | '12345678' '123456789012345' | 5A 5A 5A 5A 5A 5A 5A 5A |"
                    " 00 06 '000001' | 00 35 00 33 '99' 00 20 'KH06005000000001D002' 00 07 'KH10037'"));
}

TEST_F(Header, FieldsByTransactionType) {
  g_TranObj.TransType = TRANS_CAMPAIGN_INQUIRY;
  SetCommReqField();
  EXPECT_EQ(Slot(22), "004");
  // The record is not cleared here, so this also shows that the header overwrites field 22 left by
  // the previous type.
  g_TranObj.TransType = TRANS_BALANCE;
  SetCommReqField();
  EXPECT_EQ(Slot(22), "021");

  // Second bill payment: straight to the payment maker, no header.
  ClearTranObjs();
  g_TranObj.TransType = TRANS_BILL_PAY2;
  SetCommReqField();
  EXPECT_EQ(Slot(22), "");
  EXPECT_EQ(Slot(41), "");
  // Slot would not do here: field 62 starts with a two-byte length whose high byte is zero for
  // short content, so it would read as "" even when filled.
  EXPECT_EQ(IsoGetLength(g_TranObj.IsoImage, 62), 0);
  EXPECT_EQ(Slot(0), "0200");
  EXPECT_EQ(Slot(3), "170000");

  // Types without a maker get the header only.
  ClearTranObjs();
  g_TranObj.TransType = 2;
  SetCommReqField();
  EXPECT_EQ(Slot(41), "12345678");
  // The message type in slot 0 comes from a maker, so an empty one shows that none ran.
  EXPECT_EQ(Slot(0), "");
}

TEST_F(Header, VoucherHostByKind) {
  K("VOUCHER.HOST.TID", "55556666");
  K("VOUCHER.HOST.MID", "111122223333444");
  K("VOUCHER.HOST.NII", "0777");
  K("VOUCHER.HOST.TPDU", "6007770000");
  K("VOUCHER.HOST.NIITOPUP", "0888");
  K("VOUCHER.HOST.TPDUTOPUP", "6008880000");
  struct {
    int kind;
    const char *nii, *tpdu;
  } cases[] = {{1, "07 77", "60 07 77 00 00"}, {2, "08 88", "60 08 88 00 00"}, {3, "AB CD", "11 22 33 44 55"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.kind);
    ClearTranObjs();
    g_TranObj.TransType = TRANS_TOPUP;
    g_TranObj.nVoucherKind = c.kind;
    // Marker bytes set before the header runs. Kinds 1 and 2 must replace them from their own
    // keys, while kind 3 has no host pair and must leave AB CD and the TPDU as they were.
    const unsigned char nii[2] = {0xAB, 0xCD}, tpdu[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    memcpy(g_TranObj.NII, nii, 2);
    memcpy(g_TranObj.TPDU, tpdu, 5);
    SetCommReqField();
    EXPECT_EQ(Slot(41), "55556666");
    EXPECT_EQ(Slot(42), "111122223333444");
    EXPECT_EQ(Hex5(g_TranObj.NII, 2), c.nii);
    EXPECT_EQ(Hex5(g_TranObj.TPDU, 5), c.tpdu);
  }
}

TEST_F(Header, MerchantSelection) {
  // The small l in this key name is part of the lookup text and must be kept. The steps below
  // share one record without clearing it, so their order matters: each builds on the flags and
  // fields left by the one before.
  K("MUlTIMERCHANT.STATUS", "1");
  K("MUlTIMERCHANT._1.TID", "11110001");
  K("MUlTIMERCHANT._1.MID", "000000000000001");
  K("MUlTIMERCHANT._1.NAME", "فروشگاه یک");
  K("MUlTIMERCHANT._3.TID", "11110003");
  K("MUlTIMERCHANT._3.MID", "000000000000003");
  K("MUlTIMERCHANT._3.NAME", "سه");
  K("ACQS._2.HOST.TID", "22220002");
  K("ACQS._2.HOST.MID", "000000000000022");
  K("ACQS_ANBAR._1.HOST.TID", "33330001");
  K("ACQS_ANBAR._1.HOST.MID", "000000000000033");
  K("ACQS_ANBAR._1.HOST.NII", "0999");
  K("ACQS_ANBAR._1.HOST.TPDU", "6009990000");
  K("ACQS._1.HOST.NIIVAS", "0321");
  K("ACQS._1.HOST.TPDUVAS", "6003210000");

  g_TranObj.TransType = TRANS_BALANCE;
  SetCommReqField();  // no merchant chosen: merchant 1, its name on the receipt
  EXPECT_EQ(Slot(41), "11110001");
  EXPECT_STREQ(g_TranObj.szMerchantName, "فروشگاه یک");
  EXPECT_EQ(Key("RECEIPT.HEADER.LN1"), "فروشگاه یک");

  g_TranObj.bMultiMerchant = 1;
  g_TranObj.bFromPcPos = 1;
  g_TranObj.nMultiMerchantNo = 3;
  SetCommReqField();  // the cash register's merchant
  EXPECT_EQ(Slot(41), "11110003");
  EXPECT_EQ(Slot(42), "000000000000003");

  K("TERMINAL.ExternalDeviceTYPE", "3");
  // Merchant number 3 is still set, so the result shows that with device type 3 the acquirer
  // number wins and is looked up under ACQS, not in the merchant list.
  g_TranObj.nMultiAcqNo = 2;
  SetCommReqField();  // the calculator's acquirer
  EXPECT_EQ(Slot(41), "22220002");

  // A value found in none of the keys, so any rewrite of field 41 by the header would show.
  IsoSetText(g_TranObj.IsoImage, 41, "KEEP0001");
  g_TranObj.bFromPcPos = 0;
  SetCommReqField();  // chosen on the terminal: kept
  EXPECT_EQ(Slot(41), "KEEP0001");

  K("MUlTIMERCHANT.STATUS", "0");
  g_TranObj.bAnbar = 1;
  SetCommReqField();  // warehouse host
  EXPECT_EQ(Slot(41), "33330001");
  EXPECT_EQ(Hex5(g_TranObj.TPDU, 5), "60 09 99 00 00");

  g_TranObj.bAnbar = 0;
  // Only the NII and TPDU have special-pay keys; the terminal number falls back to acquirer 1's,
  // replacing the warehouse one left in field 41.
  g_TranObj.bIsVAS = 1;
  SetCommReqField();  // special-pay host keys
  EXPECT_EQ(Slot(41), "12345678");
  EXPECT_EQ(Hex5(g_TranObj.NII, 2), "03 21");

  // bIsVAS is still set, so this shows that the flag protects the caller's field 41 even on the
  // special-pay path.
  g_TranObj.bRefahiTerminal = 1;
  IsoSetText(g_TranObj.IsoImage, 41, "WELFARE1");
  SetCommReqField();
  EXPECT_EQ(Slot(41), "WELFARE1");
}

TEST_F(Header, IdentifierTooLongForItsFieldIsRefused) {
  // Nine characters for a field of eight. The header returns nothing, so the refusal appears at
  // packing, as the field number made negative: -41.
  K("ACQS._1.HOST.TID", "123456789");
  g_TranObj.TransType = TRANS_LOGON;
  SetCommReqField();
  int r = 0;
  EXPECT_TRUE(Packed(&r).empty());
  EXPECT_EQ(r, -41);
}

TEST_F(Header, Variants) {
  K("NIKOOKARI._2.TID", "44440002");
  K("NIKOOKARI._2.MID", "000000000000044");
  g_TranObj.TransType = 27;
  g_TranObj.nCharityNo = 2;
  SetCommReqFieldNikookari();
  EXPECT_EQ(g_TranObj.bCharity, 1);
  EXPECT_EQ(Slot(41), "44440002");
  EXPECT_EQ(Slot(3), "000000");  // the purchase maker

  ClearTranObjs();
  // Clearing the record does not touch the key store, so the number is stored once and padded to
  // six digits in field 62: 4567 becomes 004567.
  K("TRANSACTION.STAN", "4567");
  g_TranObj.TransType = TRANS_SALE;
  SetCommReqFieldEMV();
  EXPECT_EQ(Slot(22), "071");
  EXPECT_EQ(Slot(12), "");  // no date or time
  EXPECT_EQ(ToHex(IsoSlot(g_TranObj.IsoImage, 62), 8), ToHex(Hex("00 06 '004567'")));

  ClearTranObjs();
  K("TMS_BORLU.SETTING.NII", "0011");
  K("TMS_BORLU.SETTING.TPDU", "6000110000");
  SetCommReqFieldTMSBORLU(2);
  EXPECT_EQ(Slot(3), "999995");
  EXPECT_EQ(Hex5(g_TranObj.TPDU, 5), "60 00 11 00 00");

  ClearTranObjs();
  // The no-merchant header must keep the caller's terminal number and still run the balance maker,
  // which sets 310000.
  IsoSetText(g_TranObj.IsoImage, 41, "CALLER01");
  g_TranObj.TransType = TRANS_BALANCE;
  SetCommReqFieldNoMerchant();
  EXPECT_EQ(Slot(41), "CALLER01");
  EXPECT_EQ(Slot(3), "310000");
}

// Which request each header variant makes for a type: the no-merchant (and
// special-pay) header only the basic ones, the fuel card's also its own, the
// full header every one; any other type is left to its flow.
TEST_F(Header, MakersEachVariantReaches) {
  // Top-ups take their identifiers from the voucher keys, which the standard set lacks; they are
  // stored for the TRANS_TOPUP row.
  K("VOUCHER.HOST.TID", "22223333");
  K("VOUCHER.HOST.MID", "000000000000022");
  // The order carries meaning: a request is made when its level is at or below the header's reach.
  // FUEL_CARD (2) is beyond BASIC (1) but within ALL (3). NONE is 0 and would pass that test, so
  // the check below excludes it separately.
  enum { NONE, BASIC, FUEL_CARD, ALL };
  const struct {
    int type, from;
  } kCases[] = {
      {TRANS_SALE, BASIC},
      {TRANS_BALANCE, BASIC},
      {TRANS_BILL_PAY, BASIC},
      {TRANS_TOPUP, BASIC},
      {TRANS_LOGON, BASIC},
      {TRANS_QR, FUEL_CARD},
      {TRANS_FUEL_SALE, FUEL_CARD},
      {TRANS_FUEL_24, FUEL_CARD},
      {TRANS_FUEL_INQUIRY, FUEL_CARD},
      {TRANS_CAMPAIGN_SALE, FUEL_CARD},
      {TRANS_CAMPAIGN_BALANCE, FUEL_CARD},
      {TRANS_CAMPAIGN_INQUIRY, FUEL_CARD},
      {TRANS_GAS_SALE, ALL},
      {TRANS_NAAN_INQUIRY, ALL},
      {TRANS_NAAN_AUTH, ALL},
      {TRANS_ONLINE_INQUIRY, ALL},
      {TRANS_ONLINE_SALE, ALL},
      {TRANS_GAS_INQUIRY, ALL},
      {TRANS_REVERSAL, NONE},
      {TRANS_CHARITY, NONE},
      {TRANS_NAAN_SALE, NONE},
  };
  const struct {
    const char *name;
    void (*header)(void);
    int reach;
  } kHeaders[] = {{"no merchant", SetCommReqFieldNoMerchant, BASIC},
                  {"special pay", SetCommReqFieldSpecialPay, BASIC},
                  {"fuel card", SetCommReqFieldFuelCard, FUEL_CARD},
                  {"full", SetCommReqField, ALL}};
  for (const auto &h : kHeaders) {
    for (const auto &c : kCases) {
      // Needed for each pair, or the bitmap of an earlier maker would make a header-only run look
      // as if it had made a request.
      ClearTranObjs();
      g_TranObj.TransType = c.type;
      g_TranObj.AcqNo = 1;
      h.header();
      // A maker always leaves its bitmap in the record; the header alone never does.
      const unsigned char *bitmap = IsoSlot(g_TranObj.IsoImage, 1);
      bool made = false;
      for (int i = 0; i < 8; ++i) made = made || bitmap[i] != 0;
      EXPECT_EQ(made, c.from != NONE && c.from <= h.reach) << h.name << " header, type " << c.type;
    }
  }
}

TEST_F(Header, SpecialPayHostBySaleType) {
  K("ACQS._1.HOST.NIIVAS", "0321");
  K("ACQS._1.HOST.TPDUVAS", "6003210000");
  // The two easy-purchase keys are spelled differently, KHRID here and KHARID for the TPDU; both
  // must stay as they are to be found.
  K("ACQS._1.HOST.NIIASANKHRID", "0654");
  K("ACQS._1.HOST.TPDUASANKHARID", "6006540000");
  g_TranObj.TransType = TRANS_SALE;
  K("SALE_TYPE.STATUS", "2");
  g_TranObj.bSaleType = 1;
  SetCommReqFieldSpecialPay();  // a listed sale type: the acquirer's own host
  EXPECT_EQ(Hex5(g_TranObj.NII, 2), "01 23");
  K("SALE_TYPE.STATUS", "1");
  SetCommReqFieldSpecialPay();  // instalments: the easy-purchase host
  EXPECT_EQ(Hex5(g_TranObj.NII, 2), "06 54");
  // The status still selects instalments, so this shows that bIsVAS takes precedence over the sale
  // type.
  g_TranObj.bIsVAS = 1;
  SetCommReqFieldSpecialPay();
  EXPECT_EQ(Hex5(g_TranObj.NII, 2), "03 21");
}

TEST(HeaderHelpers, AddDecStr12) {
  // Room for twelve digits and the terminator. The first sum is 1000000000000, thirteen digits,
  // and loses its leading 1. An empty operand counts as zero, but a non-digit empties the result.
  char out[13];
  AddDecStr12("999999999999", "1", out);
  EXPECT_STREQ(out, "000000000000");
  AddDecStr12("150000", "2500", out);
  EXPECT_STREQ(out, "000000152500");
  AddDecStr12("", "7", out);
  EXPECT_STREQ(out, "000000000007");
  AddDecStr12("1234567890123", "1", out);  // 13 digits: not an amount
  EXPECT_STREQ(out, "");
  AddDecStr12("12a", "1", out);
  EXPECT_STREQ(out, "");
}

TEST_F(Header, EasyPurchaseTpduFromSaleData) {
  // The leading 1 counts the entries before the TPDU, here 77. The NII is the TPDU's third to
  // sixth digits: 60 1234 0000 gives 1234.
  K("SALE_ALGORITHM.DATA1", "1*77*6012340000");
  EXPECT_EQ(StoreEasyPurchaseTPDU(), 1);
  EXPECT_EQ(Key("ACQS._1.HOST.TPDUASANKHARID"), "6012340000");
  EXPECT_EQ(Key("ACQS._1.HOST.NIIASANKHRID"), "1234");
  // Removes the TPDU stored by the first call, so that the empty key below shows that the refused
  // call wrote nothing.
  env.Reset();
  K("SALE_ALGORITHM.DATA1", "0*6012340000");
  EXPECT_EQ(StoreEasyPurchaseTPDU(), 0);
  EXPECT_EQ(Key("ACQS._1.HOST.TPDUASANKHARID"), "");
  // Six digits where a TPDU needs ten, so the call returns 0.
  K("SALE_ALGORITHM.DATA1", "1*77*601234");
  EXPECT_EQ(StoreEasyPurchaseTPDU(), 0);
  K("SALE_ALGORITHM.DATA1", "3*1");  // the list ends before its TPDU
  EXPECT_EQ(StoreEasyPurchaseTPDU(), 0);
}

TEST_F(Header, EnabledMerchantAndKeptCard) {
  K("MUlTIMERCHANT.ENABLE_INDEX", "3");
  K("MUlTIMERCHANT._3.TID", "11110003");
  K("MUlTIMERCHANT._3.MID", "000000000000003");
  K("MUlTIMERCHANT._3.NAME", "سه");
  EXPECT_EQ(SelectEnabledMerchant(), 0);
  EXPECT_EQ(g_TranObj.nMultiAcqNo, 3);
  EXPECT_EQ(Slot(41), "11110003");
  EXPECT_EQ(Key("RECEIPT.HEADER.LN1"), "سه");

  strcpy(m_szTempPan, "6037991234567890");
  strcpy(m_szTempTrack2, "6037991234567890=2512");
  CopyTempCardToTran();
  EXPECT_EQ(Slot(2), "6037991234567890");
  EXPECT_EQ(Slot(35), "6037991234567890=2512");
  // Emptied while the kept card still holds its number, so a blank field afterwards proves that
  // sale type status 7 stopped the copy.
  IsoSetText(g_TranObj.IsoImage, 2, "");
  K("SALE_TYPE.STATUS", "7");
  g_TranObj.bSaleType = 1;
  CopyTempCardToTran();
  EXPECT_EQ(Slot(2), "");
}
