// The link setup screens through key events on the headless display.
#include <string.h>

#include "LinkLib.h"
#include "LinkSetup.h"
#include "ZAVUIDisplay.h"
#include "lcd.h"
#include "screen_env.h"

namespace {

int dotted(const std::vector<int> &keys, char *ip) {
  UIFlushKeys();
  st::sendKeys(keys);
  return InputDottedIp(0, 4, ip);
}

TEST(InputDottedIp, PartsFillResetAndPad) {
  stPosParam.uiKeyTimeout = 30;
  char ip[16] = "10.0.0.1";
  // "192" moves on by itself; "300" is reset and typed again; "1" Enter pads to 001.
  EXPECT_EQ(dotted({'1', '9', '2', '3', '0', '0', '1', '6', '8', '1', KEY_ENTER, '2', '5', '5', KEY_ENTER}, ip), 0);
  EXPECT_STREQ(ip, "192.168.001.255");
  strcpy(ip, "10.0.0.1");
  EXPECT_EQ(dotted({KEY_ENTER}, ip), 1);
  EXPECT_STREQ(ip, "10.0.0.1");
  EXPECT_EQ(dotted({'1', KEY_CANCEL}, ip), -1);
  EXPECT_STREQ(ip, "10.0.0.1");
  // Backspace steps back over the dot into the part before.
  EXPECT_EQ(dotted({'1', '2', '7', KEY_BACKSPACE, '6', '0', KEY_ENTER, '0', KEY_ENTER, '1', '0', KEY_ENTER}, ip), 0);
  EXPECT_STREQ(ip, "126.000.000.010");
}

TEST(SetupDialComm, EmptyTpduOffersTheDefault) {
  stPosParam.uiKeyTimeout = 30;
  stPosParam.szTpdu[0] = 0;
  UIFlushKeys();
  st::sendKeys({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(SetupDialComm(), 0);
  EXPECT_STREQ(stPosParam.szTpdu, "6000000000");
  EXPECT_EQ(stPosParam.stTmsCommCfg.uiModemParam[1], 31200u);
  EXPECT_EQ(stPosParam.stTmsCommCfg.uiModemParam[7], 97u);
}

TEST(SetupSerialFraming, KeysChooseTheMode) {
  stPosParam.uiKeyTimeout = 30;
  struct {
    std::vector<int> keys;
    uint8_t start, mode;
  } cases[] = {
      {{'2'}, 0, 1}, {{'1'}, 1, 0}, {{KEY_ENTER}, 1, 1}, {{KEY_CANCEL}, 0, 0}, {{KEY_DOWN, KEY_ENTER}, 0, 1},
      {{KEY_UP, KEY_UP, KEY_ENTER}, 1, 1},
  };
  for (auto &c : cases) {
    stPosParam.stCommCfg.ucPortMode = c.start;
    UIFlushKeys();
    std::vector<int> keys = c.keys;
    keys.push_back(KEY_ENTER);  // the settings text, kept
    st::sendKeys(keys);
    EXPECT_EQ(SetupSerialFraming(), 0);
    EXPECT_EQ(stPosParam.stCommCfg.ucPortMode, c.mode);
  }
}

}  // namespace
