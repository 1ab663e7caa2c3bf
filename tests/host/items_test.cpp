// The KH items, their BCD lengths and the text helpers of the makers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "HostItems.h"
#include "ReqMakers.h"
#include "hexbytes.h"
#include "host_env.h"

TEST(Items, BcdLengthsAndTextHelpers) {
  unsigned char b[3];
  IntToBcdBytes(b, 7, 2);
  EXPECT_EQ(ToHex(b, 2), "00 07");
  IntToBcdBytes(b, 35, 2);
  EXPECT_EQ(ToHex(b, 2), "00 35");
  IntToBcdBytes(b, 123, 2);
  EXPECT_EQ(ToHex(b, 2), "01 23");
  IntToBcdBytes(b, 123456, 2);  // higher digits dropped
  EXPECT_EQ(ToHex(b, 2), "34 56");

  char t[32] = "12";
  EXPECT_EQ(PadTextToWidth(t, 5, '*'), 5);
  EXPECT_STREQ(t, "12***");
  strcpy(t, "12");
  EXPECT_EQ(PadTextToWidth(t, -5, '0'), 5);
  EXPECT_STREQ(t, "00012");
  strcpy(t, "1234567");
  EXPECT_EQ(PadTextToWidth(t, -3, '0'), 3);
  EXPECT_STREQ(t, "123");
  strcpy(t, "5000000001");
  PadLeftToWidth(t, 12, '0');
  EXPECT_STREQ(t, "005000000001");
  PadLeftToWidth(t, 4, '0');
  EXPECT_STREQ(t, "005000000001");

  unsigned char p[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  PackHexText(p, "0aF1zz99", 4);  // stops at the pair that is not hex
  EXPECT_EQ(ToHex(p, 4), "0A F1 EE EE");
}

TEST(Items, ItemTexts) {
  HostEnv env;
  EXPECT_STREQ(szGetKH06Value(), "KH06005000000001D002");
  g_TranObj.bFromPcPos = 1;
  EXPECT_STREQ(szGetKH06Value(), "KH06005000000001002A");
  HostEnv::Key("TERMINAL.ExternalDeviceTYPE", "3");
  EXPECT_STREQ(szGetKH06Value(), "KH06005000000001D002");  // the calculator is no cash register

  strcpy(g_TranObj.szSaleID, "12345");
  EXPECT_EQ(std::string(szGetKH08Value()), "KH08" + std::string(33, '0') + "12345");
  EXPECT_STREQ(szGetKH15Value(), "KH15SP118000512345");
  EXPECT_STREQ(szGetKH18Value(), "KH1812345");
  // A sale ID longer than the item's 38 characters goes whole, never cut.
  memset(g_TranObj.szSaleID, '7', sizeof g_TranObj.szSaleID);
  EXPECT_EQ(std::string(szGetKH08Value()), "KH08" + std::string(45, '7'));
  EXPECT_EQ(std::string(szGetKH18Value()), "KH18" + std::string(45, '7'));

  EXPECT_STREQ(szGetKH19Value(), "KH19999000050");
  EXPECT_STREQ(szGetKH27Value(), "KH274000273");
  EXPECT_STREQ(szGetKH21Value(), "KH21989");
  memset(g_TranObj.szSplitAcc1, '1', sizeof g_TranObj.szSplitAcc1);  // full width, no terminator
  strcpy(g_TranObj.szSplitAcc2, "22");
  EXPECT_EQ(std::string(szGetKH16Value()),
            "KH16" + std::string(14, ' ') + "SP02" + std::string(6, ' ') + "0222" + "20" + std::string(20, '1'));
  strcpy(g_TranObj.szSplitCode, "XY");
  strcpy(g_TranObj.szSplitCount, "03");
  memset(g_TranObj.szMerchantAmt, '9', sizeof g_TranObj.szMerchantAmt);
  EXPECT_EQ(std::string(szGetKH17Value()), "KH17SPACXY03" + std::string(50, '9'));

  g_TranObj.TransType = TRANS_FUEL_INQUIRY;
  g_TranObj.nTypeOil = 2;
  strcpy(g_TranObj.szInquiryID, "998877");
  EXPECT_STREQ(szGetKH50Value(), "KH50082|998877");
}

// Items no request sends: the host's fixed values come from settings with a
// delivered default.
TEST(Items, FixedValuesFromSettingsAndTheDatedBalanceMark) {
  HostEnv env;
  EXPECT_EQ(std::string(szGetKH22Value()), "KH22" + std::string(40, '0'));
  EXPECT_EQ(std::string(szGetKH25Value()), "KH25" + std::string(65, '0'));
  HostEnv::Key("TRANSACTION.KH22VALUE", "1234567890123456789012345678901234567890");
  HostEnv::Key("TRANSACTION.KH25VALUE", std::string(65, 'T').c_str());
  EXPECT_STREQ(szGetKH22Value(), "KH221234567890123456789012345678901234567890");
  EXPECT_EQ(std::string(szGetKH25Value()), "KH25" + std::string(65, 'T'));
  // A setting too long for the item is never cut: the default goes.
  HostEnv::Key("TRANSACTION.KH22VALUE", std::string(50, '9').c_str());
  EXPECT_EQ(std::string(szGetKH22Value()), "KH22" + std::string(40, '0'));

  g_TranObj.TransType = 5;
  strcpy(g_TranObj.szTranDate, "20260511");
  EXPECT_STREQ(szGetKH19ValueDated(),
               "KH19"
               "999000050"
               "0005"
               "20260511");
}

TEST(Items, BlocksThatDoNotFitAreRefused) {
  HostEnv env;
  // A bill block over the field's 1,000 bytes: the field stays empty.
  memset(g_TranObj.szBillID, '1', sizeof g_TranObj.szBillID);
  BuildField63Bill();
  EXPECT_GT(IsoGetLength(g_TranObj.IsoImage, 63), 0);
  std::string big(990, 'x');
  IsoSetBytes(g_TranObj.IsoImage, 63, big.data(), static_cast<int>(big.size()));
  AppendField63BillPay();
  EXPECT_EQ(IsoGetLength(g_TranObj.IsoImage, 63), 0);

  // The payment after a record without a block starts one of its own.
  IsoSetBytes(g_TranObj.IsoImage, 63, nullptr, 0);
  AppendField63BillPay();
  EXPECT_EQ(ToHex(IsoSlot(g_TranObj.IsoImage, 63), 2 + 2 + 2 + 20 + 9),
            ToHex(Hex("00 21 00 31 00 20 'KH06005000000001D002' 00 07 'KH10037'")));
}
