// The link setup screens through key events on the headless display.
#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HostEntries.h"
#include "LineScreens.h"
#include "LinkLib.h"
#include "LinkSetup.h"
#include "LinkWireless.h"
#include "OnlineEngine.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "host_proc.h"
#include "layer_probe.h"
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

TEST(SetupDialComm, DefaultTpduAndDialWordsKeepTheStatusTimeOut) {
  stPosParam.uiKeyTimeout = 30;
  stPosParam.szTpdu[0] = 0;
  stPosParam.stTmsCommCfg.uiModemParam[4] = 45;  // the link's status time-out, seconds
  UIFlushKeys();
  st::sendKeys({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(SetupDialComm(), 0);
  EXPECT_STREQ(stPosParam.szTpdu, "6000000000");
  const uint32_t *w = stPosParam.stTmsCommCfg.uiModemParam;
  EXPECT_EQ(std::vector<uint32_t>(w, w + 8), (std::vector<uint32_t>{0, 31200, 0, 1, 45, 60, 1, 97}));
}

// The screen while an editor waits, without the rows of its blinking cursor.
st::Shot editorScreen() {
  st::Shot s = st::shot();
  for (int y = 140; y < 150; y++)
    for (int x = 0; x < s.width; x++) s.px[(size_t)(y + st::Shot::kStatusBar) * s.width + x] = 0;
  return s;
}

// The SIM PIN and the PPP password show as stars: two old secrets of one length
// give the same screen. The access point name takes letters.
TEST(SetupSecrets, ShownAsStarsWhileTextsTakeLetters) {
  stPosParam.uiKeyTimeout = 30;
  gstPosCapability.words[0] = 0;  // the letter key is KEY_ALPHA
  stPosParam.stCommCfg.ucCommType = LINK_SERIAL;
  stPosParam.stTmsCommCfg.ucCommType = LINK_MODEM_PPP;
  struct Case {
    const char *screen;
    char *secret;
    std::vector<int> before;  // keys up to the secret's editor
    int (*run)(void);
  } cases[] = {
      {"SIM PIN", stPosParam.stCommCfg.szSimPin, {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER}, SetupGprsParams},
      {"PPP password",
       stPosParam.stTmsCommCfg.szPwd,
       {KEY_ENTER, KEY_ENTER, '6', KEY_ALPHA, '2', KEY_ALPHA, KEY_ALPHA, KEY_ALPHA, KEY_ENTER, KEY_ENTER},
       SetupPppParams},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.screen);
    st::Shot shown[2];
    const char *olds[2] = {"1111", "2222"};
    for (int i = 0; i < 2; i++) {
      strcpy(c.secret, olds[i]);
      UIFlushKeys();
      std::thread person([&] {
        for (int k : c.before) st::pressKey(k);
        shown[i] = editorScreen();
        probe::sendKeyTaken(KEY_ENTER);  // the screen returns after it
      });
      EXPECT_EQ(c.run(), 0);
      person.join();
      EXPECT_STREQ(c.secret, olds[i]) << "Enter keeps the old secret";
    }
    EXPECT_TRUE(probe::sameScreen(shown[0], shown[1])) << "the secret shows on the screen";
  }
  EXPECT_STREQ(stPosParam.stTmsCommCfg.szApn, "MC");
}

TEST(SetupSerialFraming, KeysChooseTheMode) {
  stPosParam.uiKeyTimeout = 30;
  struct {
    std::vector<int> keys;
    uint8_t start, mode;
  } cases[] = {
      {{'2'}, 0, 1},
      {{'1'}, 1, 0},
      {{KEY_ENTER}, 1, 1},
      {{KEY_CANCEL}, 0, 0},
      {{KEY_DOWN, KEY_ENTER}, 0, 1},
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

// The number line takes its key time-out from the parameter record: a typed
// digit is its number, and with a 1 s time-out it gives up long before the
// 30 s a record never set up waits.
TEST(GetNumberLine6, DigitOrTheRecordsKeyTimeOut) {
  stPosParam.uiKeyTimeout = 1;
  char buf[4] = "";
  UIFlushKeys();
  st::sendKeys({'7', KEY_ENTER});
  EXPECT_EQ(GetNumberLine6(buf), 7);
  UIFlushKeys();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetNumberLine6(buf), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The progress screen: a quiet call keeps the screen and the step's start; a
// second line shows only when it has text.
TEST(ShowProgress, QuietKeepsScreenAndStart) {
  unsigned before = sysGetTimerCount();
  ShowProgress(0, "اتصال", "");
  probe::Shot titleOnly = probe::shot();
  unsigned start = ShowProgress(0, "اتصال", "سرور 1");
  EXPECT_LE(start - before, sysGetTimerCount() - before);
  probe::Shot withLine = probe::shot();
  EXPECT_FALSE(probe::sameScreen(titleOnly, withLine));
  EXPECT_EQ(ShowProgress(1, "دیگر", "دیگر"), start);
  EXPECT_TRUE(probe::sameScreen(withLine, probe::shot()));
}

}  // namespace

namespace {

void put(const char *key, const std::string &value) {
  ASSERT_EQ(PutCfgData(key, value.c_str(), static_cast<int>(value.size())), 0) << key;
}

// A host link open to tools/host on loopback, as a transaction leaves it.
void OpenHostLink(const HostProc &host) {
  put("TRANSACTION.MEDIA", "IP");
  put("ACQS._1.HOST.ETH._1.IP", "127.0.0.1");
  put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host.port()));
  put("TRANSACTION.TIMEOUT.CONNECT.ETH", "5");
  g_TranObj.AcqNo = 1;
  ASSERT_EQ(ConnectHost(0), 0);
  ASSERT_TRUE(host.WaitLines(1, "conn"));
}

// The setup key wait hangs the host link up once its first time-out has
// passed, and keeps waiting for the key; a key in time leaves the link alone.
TEST(WaitKeyHangup, HangsUpOnceAfterTheFirstTimeOut) {
  HostProc host;
  ASSERT_GT(host.port(), 0);
  OpenHostLink(host);
  stPosParam.uiKeyTimeout = 30;
  UIFlushKeys();
  st::sendKeys({KEY_ENTER});
  WaitKeyHangup();
  EXPECT_GE(Comms_GetSocketHandle(), 0);
  EXPECT_TRUE(host.Lines("close").empty());

  stPosParam.uiKeyTimeout = 1;
  UIFlushKeys();
  bool closed = false;
  std::thread person([&] {
    // The key comes once the host has seen the link go, a second time-out later or not.
    closed = host.WaitLines(1, "close");
    probe::awaitKeyWait(10000);
    st::sendKeys({KEY_ENTER});
  });
  WaitKeyHangup();
  person.join();
  EXPECT_TRUE(closed);
  EXPECT_LT(Comms_GetSocketHandle(), 0);
  EXPECT_EQ(host.Lines("conn").size(), 1u);
  EXPECT_EQ(host.Lines("close").size(), 1u);
}

}  // namespace
