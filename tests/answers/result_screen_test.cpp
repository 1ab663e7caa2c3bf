// The transaction result screen on the headless display: each case is read
// back and compared with the message box it must be, drawn directly.
#include <string.h>

#include <string>
#include <vector>

#include "AmountText.h"
#include "HostLists.h"
#include "MsgBox.h"
#include "RespTexts.h"
#include "ResultScreen.h"
#include "TranObj.h"
#include "ZAVUIDisplay.h"
#include "screen_env.h"

namespace {

const char kBillPaid[] = "قبض پرداخته شده است";
// Both result screens show this for code "-1" instead of a text from the converters.
const char kNotDone[] = "تراکنش انجام نشده است";
const char kResultTitle[] = "نتیجه تراکنش";

// The beeps expected for each kind of box, written as st::beepsSince returns them. They are
// compared as whole lists, so order and number count too; an unknown kind expects silence.
std::vector<std::string> Beeps(int kind) {
  switch (kind) {
    case MSGBOX_INFO: return {"2580 300"};
    case MSGBOX_WARNING: return {"2580 100"};
    case MSGBOX_ERROR: return {"2700 600"};
    case MSGBOX_SUCCESS: return {"4000 140", "3000 140", "4000 140", "3000 140"};
  }
  return {};
}

// Counts the unequal pixels of an area 320 wide and 216 high, so 0 means that the two pictures are
// the same there.
int Differing(const st::Shot &a, const st::Shot &b) {
  int n = 0;
  for (int y = 0; y < 216; y++)
    for (int x = 0; x < 320; x++) n += a.app(x, y) != b.app(x, y);
  return n;
}

// Draws the expected box on the same display the tested screen uses, and beeps like any other box.
// Whoever calls it must clean up or take the log mark afterwards.
st::Shot Reference(int kind, const std::string &title, const std::string &line) {
  DispMsgBox(kind, title.c_str(), line.c_str(), nullptr, 0);
  return st::shot();
}

// The defaults describe an approved purchase whose answer has arrived, so each case changes only
// what it is about.
struct Record {
  int type = TRANS_SALE;
  const char *code = "00";
  bool received = true, gas = false, fuel = false, velmor = false, qr = false;
  void Set() const {
    // Starts from a fresh record, so no flag of an earlier case remains.
    g_TranObj = TranObj{};
    g_TranObj.TransType = type;
    // Copies at most two characters and no terminator; what follows them comes from the fresh
    // record. An empty code copies nothing.
    memcpy(g_TranObj.RespCode, code, strnlen(code, 2));
    g_TranObj.bRespRecv = received;
    g_TranObj.bGasCard = gas;
    g_TranObj.bFuelCard = fuel;
    g_TranObj.bVelmorSale = velmor;
    g_TranObj.bQRPay = qr;
  }
};

std::string Text(char *(*conv)(const char *, char *), const char *code) {
  char b[RESP_TEXT_SIZE] = {};
  return conv(code, b);
}

// The order of steps matters: draw the reference, clear the display, set the record, mark the log,
// then run the screen.
void ExpectShown(const char *name, void (*screen)(), const Record &r, int kind, const std::string &title,
                 const std::string &line) {
  SCOPED_TRACE(name);
  const st::Shot ref = Reference(kind, title, line);
  // Without clearing, the reference would still be on the display, and a screen that drew nothing
  // would pass.
  UIDispCls();
  UIDispFlip();
  r.Set();
  // Taken after the reference is drawn, so the beeps of that box are not counted as the screen's
  // own.
  const size_t mark = st::logMark();
  screen();
  EXPECT_EQ(st::beepsSince(mark), Beeps(kind));
  EXPECT_EQ(Differing(st::shot(), ref), 0);
}

TEST(ResultScreen, BoxOfEachVerdict) {
  const std::string sale = GetTransTypeName(TRANS_SALE), bill = GetTransTypeName(TRANS_BILL_PAY);
  ASSERT_FALSE(sale.empty());
  Record r;
  ExpectShown("approved purchase", DisplayResp, r, MSGBOX_SUCCESS, sale, Text(ConvRespCode1, "00"));
  r.code = "51";
  ExpectShown("declined purchase", DisplayResp, r, MSGBOX_ERROR, sale, Text(ConvRespCode1, "51"));
  // 48 depends on the transaction type: a purchase gets the error box with the table's text, both
  // bill types a warning that the bill is paid.
  r.code = "48";
  ExpectShown("48 of a purchase", DisplayResp, r, MSGBOX_ERROR, sale, Text(ConvRespCode1, "48"));
  r.type = TRANS_BILL_PAY;
  ExpectShown("48 of a bill", DisplayResp, r, MSGBOX_WARNING, bill, kBillPaid);
  r.type = TRANS_BILL_PAY2;
  ExpectShown("48 of the second bill type", DisplayResp, r, MSGBOX_WARNING, bill, kBillPaid);
  // The same Record is used throughout, so the type has to be put back before the next case.
  r.type = TRANS_SALE;
  r.code = "-1";
  ExpectShown("not carried out", DisplayResp, r, MSGBOX_ERROR, sale, kNotDone);
  // An answer without a response code is a failure, not an approval.
  r.code = "";
  ExpectShown("no code", DisplayResp, r, MSGBOX_ERROR, sale, Text(ConvRespCode1, ""));
  EXPECT_NE(Text(ConvRespCode1, ""), Text(ConvRespCode1, "00"));
}

TEST(ResultScreen, TextTableByKindOfCard) {
  // Code 75 has a different text in each table.
  const std::string special = Text(ConvRespCodeSpecial, "75"), campaign = Text(ConvRespCodeCampaign, "75"),
                    standard = Text(ConvRespCode1, "75");
  // If the texts were equal, the cases below could not show which table was used. The third check
  // makes sure that the difference is visible in the drawn pixels too.
  ASSERT_NE(special, standard);
  ASSERT_NE(campaign, standard);
  ASSERT_NE(Differing(Reference(MSGBOX_ERROR, "t", special), Reference(MSGBOX_ERROR, "t", standard)), 0);
  const std::string sale = GetTransTypeName(TRANS_SALE);
  Record r;
  r.code = "75";
  ExpectShown("standard", DisplayResp, r, MSGBOX_ERROR, sale, standard);
  r.gas = true;
  ExpectShown("gas card", DisplayResp, r, MSGBOX_ERROR, sale, special);
  r.gas = false, r.fuel = true;
  ExpectShown("fuel card", DisplayResp, r, MSGBOX_ERROR, sale, special);
  // Both flags are set now, and the fuel card's table must win over the campaign's.
  r.velmor = true;
  ExpectShown("fuel card before campaign", DisplayResp, r, MSGBOX_ERROR, sale, special);
  r.fuel = false;
  ExpectShown("campaign", DisplayResp, r, MSGBOX_ERROR, sale, campaign);
  r.velmor = false, r.qr = true;
  ExpectShown("QR", DisplayResp, r, MSGBOX_ERROR, sale, campaign);
}

TEST(ResultScreen, NothingBeforeAnAnswer) {
  // This box stays on the display on purpose: without a received answer, DisplayResp must neither
  // draw over it nor beep.
  const st::Shot before = Reference(MSGBOX_INFO, "x", "y");
  Record r;
  r.received = false;
  r.Set();
  const size_t mark = st::logMark();
  DisplayResp();
  EXPECT_TRUE(st::beepsSince(mark).empty());
  EXPECT_EQ(Differing(st::shot(), before), 0);
}

TEST(ResultScreen, PinpadResult) {
  Record r;
  r.received = false;  // shown all the same
  // An approval here is an information box under a fixed title, not the success box with the
  // transaction's name.
  ExpectShown("approved", DisplayRespPinpad, r, MSGBOX_INFO, kResultTitle, Text(ConvRespCode1, "00"));
  r.code = "55";
  ExpectShown("declined", DisplayRespPinpad, r, MSGBOX_ERROR, kResultTitle, Text(ConvRespCode1, "55"));
  r.code = "-1";
  ExpectShown("not carried out", DisplayRespPinpad, r, MSGBOX_ERROR, kResultTitle, kNotDone);
  r.code = "0";
  ExpectShown("a lone zero", DisplayRespPinpad, r, MSGBOX_ERROR, kResultTitle, Text(ConvRespCode1, "0"));
}

// Twelve campaigns announced: the six kept are offered, and the cursor stops
// at the sixth.
TEST(CampaignMenu, OffersTheCampaignsKept) {
  std::string text = "12|";
  for (int i = 1; i <= 12; ++i) text += "4162*C" + std::to_string(i) + "*0*10*200000*50000*a*b*c*d|";
  _FillCampaignStructure(text.data(), static_cast<int>(text.size()));
  ASSERT_EQ(g_TranObj.nCampaignCount, 12);
  {
    std::vector<std::pair<int, int>> keys = {{400, KEY_DOWN}};
    // Twelve presses in all, more than there are entries, so Enter can only return 6 if the cursor
    // stops at the end instead of starting over.
    for (int i = 0; i < 11; ++i) keys.push_back({80, KEY_DOWN});
    keys.push_back({300, KEY_ENTER});
    st::Typist typist(keys);
    EXPECT_EQ(ShowCampaignList(), 6);
  }
  {
    // Cancel returns 0, which cannot be mistaken for a choice because the entries count from 1.
    st::Typist typist({{400, KEY_CANCEL}});
    EXPECT_EQ(ShowCampaignList(), 0);
  }
  g_TranObj.nCampaignCount = 0;
  // No key is sent this time, so an empty list must return at once instead of waiting for one.
  EXPECT_EQ(ShowCampaignList(), 0);
}

}  // namespace
