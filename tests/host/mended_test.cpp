// Makers whose field cannot be made leave it empty, so that the packer
// refuses the request instead of sending what an earlier message left there.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ReqMakers.h"
#include "hexbytes.h"
#include "host_env.h"

namespace {

int PackResult() {
  std::vector<unsigned char> out(ISO_FRAME_SIZE);
  unsigned short len = 0;
  return IsoPack(g_IsoFieldDefinition, g_TranObj.IsoImage, out.data(), &len);
}

// A record as the header leaves it, with stale content in the private fields.
void Prepared(int type) {
  ClearTranObjs();
  g_TranObj.TransType = type;
  unsigned char *img = g_TranObj.IsoImage;
  for (int f : {2, 4, 11, 12, 13, 22, 25, 35, 37, 41, 42}) IsoSetText(img, f, "1");
  IsoSetText(img, 4, "000000001000");
  IsoSetText(img, 12, "101010");
  IsoSetText(img, 13, "0101");
  IsoSetText(img, 37, "000000000001");
  IsoSetBytes(img, 48, "STALE", 5);
  IsoSetBytes(img, 62, "000001", 6);
}

}  // namespace

TEST(MendedMakers, UnfillableFieldsAreRefused) {
  HostEnv env;
  struct Case {
    const char *what;
    void (*make)();
    int result;
  } cases[] = {
      {"gas purchase without gas data", [] { Prepared(1), g_TranObj.nGasUnit = 2, MakeReqGas(); }, -48},
      {"gas purchase of an unknown unit",
       [] { Prepared(1), g_TranObj.bGasCard = 1, g_TranObj.nGasUnit = 3, MakeReqGas(); }, -3},
      {"gas inquiry of an unknown unit", [] { Prepared(41), g_TranObj.nGasUnit = -1, MakeReqOnlineInquiry41(); }, -48},
      {"QR request of no known state", [] { Prepared(12), g_TranObj.nQRState[0] = -1, MakeReqQR(); }, -48},
      {"campaign purchase without a campaign", [] { Prepared(32), g_TranObj.nCampaignIdx = -1, MakeReqCampaignSale(); },
       -48},
      {"campaign balance beyond the list", [] { Prepared(33), g_TranObj.nCampaignIdx = 6, MakeReqCampaignBalance(); },
       -48},
      {"card-programme registration without its field 60",
       [] { Prepared(1), g_TranObj.bCardProg = 1, g_TranObj.nCardProgKind = 1, MakeReqSale(); }, -60},
      {"contactless purchase with chip data over the field", [] { Prepared(1), _Field55_Len = 901, MakeReqEMVSale(); },
       -55},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    env.Reset();
    c.make();
    EXPECT_EQ(PackResult(), c.result);
  }
}

TEST(MendedMakers, QrInvoiceNumberThatOutgrowsItsFieldIsNotCut) {
  HostEnv env;
  Prepared(12);
  g_TranObj.nQRState[0] = 1;
  strcpy(g_TranObj.szQRMobile1, "09121111111");
  MakeReqQR();
  EXPECT_STREQ(g_TranObj.szInvoiceNo, "0000010123-");
  EXPECT_EQ(PackResult(), 1);
  // A second purchase request on the same record would need 22 characters.
  MakeReqQR();
  EXPECT_STREQ(g_TranObj.szInvoiceNo, "");
  EXPECT_EQ(PackResult(), -48);
  // The state-0 request keeps its amount slot at eight zeros, not sent.
  g_TranObj.nQRState[0] = 0;
  MakeReqQR();
  EXPECT_STREQ(reinterpret_cast<const char *>(IsoSlot(g_TranObj.IsoImage, 4)), "00000000");
  EXPECT_FALSE(BitmapTestBit(IsoSlot(g_TranObj.IsoImage, 1), 4));
}

TEST(MendedMakers, TopUpFieldFortyEightHasADefinedFill) {
  HostEnv env;
  Prepared(8);
  IsoSetBytes(g_TranObj.IsoImage, 48, "XXXXXXXXXXXXXXXXXXXXXXXX", 24);
  g_TranObj.nVoucherKind = 2;
  strcpy(g_TranObj.szTopupMobile, "09121234567");
  strcpy(g_TranObj.szTopupKind, "i");
  MakeReqTopUp();
  EXPECT_EQ(ToHex(IsoSlot(g_TranObj.IsoImage, 48), 20), ToHex(Hex("00 12 '09121234567i' 00 00 00 00 00 00")));
  EXPECT_EQ(PackResult(), 1);
}

TEST(MendedMakers, OnlinePurchaseEchoesOnlyTheInquiryAnswer) {
  HostEnv env;
  Prepared(39);
  MakeReqOnlineInquiry();
  EXPECT_EQ(PackResult(), 1);
  // The answer carries field 48: the purchase sends it back.
  IsoSetBytes(g_TranObj.IsoImage, 48, "REF|42", 6);
  g_TranObj.TransType = 40;
  memset(IsoSlot(g_TranObj.IsoImage, 52), 1, 8);
  MakeReqOnlinePay();
  EXPECT_TRUE(BitmapTestBit(IsoSlot(g_TranObj.IsoImage, 1), 48));
  EXPECT_EQ(PackResult(), 1);
}
