// The status helpers that draw or print: the network information screen, the
// printer check, the capability words, the clock texts of the communication
// work area, the letter table of the line editor and the Iranian-purchase
// amount dialog, on the headless display of a simulated terminal.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "DeviceStatus.h"
#include "IdleDispatch.h"
#include "LineScreens.h"
#include "PosCom.h"
#include "ReqHeader.h"
#include "kb_watch.h"
#include "printer.h"
#include "system.h"
#include "term_env.h"
#include "varn.h"

namespace {

// Keys typed once the screen under test looks for keys.
std::thread TypeWhenAsked(std::vector<int> keys) {
  return std::thread([keys] {
    probe::awaitKeyWait();
    for (int k : keys) idle::sendKey(k);
  });
}

std::vector<std::string> BeepsSince(size_t mark) {
  std::vector<std::string> out;
  for (const std::string &l : probe::logSince(idle::root(), mark))
    if (l.find(" beep ") != std::string::npos) out.push_back(l);
  return out;
}

TEST(PosCom, TheDispatcherRefreshesTheClockTexts) {
  ASSERT_EQ(SetDateTime("260511103000"), 0);
  memset(&PosCom, 0, sizeof PosCom);
  std::thread t = TypeWhenAsked({'7'});  // a key that starts nothing
  EXPECT_EQ(IdleKeyDispatch(), 22);
  t.join();
  EXPECT_STREQ(PosCom.szDate, "20260511");
  EXPECT_EQ(std::string(PosCom.szTime).substr(0, 4), "1030");
  EXPECT_EQ(strlen(PosCom.szTime), 6u);
  EXPECT_EQ(PosCom.nDownload, 0);
}

TEST(PosCapability, WordsFromTheHardwareDescription) {
  struct Case {
    unsigned char cfg[14];
    int wide;
    int words[10];
  } cases[] = {
      // Model 4 with modem, LAN, both wireless entries, WiFi, NFC, touch screen.
      {{4, 'T', 1, 2, 15, 9, 0, 0, 1, 1, 1, 1, 1, 1}, 1, {4, 1, 'T', 0x7F, 2400, 56000, 1, 9, 1, 6}},
      // Nothing but the serial line; speeds outside their codes; small display.
      {{2, 'S', 0, 5, 16, 9, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {2, 0, 'S', 0x01, 0, 0, 0, 0, 0, 0}},
      {{5, 'T', 0, 4, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0}, 1, {5, 0, 'T', 0x0D, 14400, 1200, 0, 0, 1, 6}},
  };
  for (const Case &c : cases) {
    PosCapability cap;
    memset(&cap, 0x55, sizeof cap);
    FillPosCapabilityFrom(c.cfg, c.wide, &cap);
    for (int i = 0; i < 10; i++) EXPECT_EQ(cap.words[i], c.words[i]) << "word " << i << " of model " << c.words[0];
  }
  // The simulated terminal: a wide display, a printer and the serial line at least.
  FillPosCapability();
  EXPECT_EQ(gstPosCapability.words[8], 1);
  EXPECT_EQ(gstPosCapability.words[3] & 0x01, 1);
}

TEST(TextLayout, SpacesBeforeTheFirstDigit) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"Amount1000", "  Amount        1000"},  // six characters before the digit: eight blanks
      {"A1", "  A   1"},
      {"7up", "  7up"},  // a digit in the first place does not count
      {"NoDigits", "  NoDigits"},
      {"", "  "},
  };
  for (const Case &c : cases) {
    char out[64];
    memset(out, 'x', sizeof out);
    InsertSpacesBeforeDigits(c.in, out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(NetworkInfo, LinesByHardwareAndLinkState) {
  const char addr[] = "192.168.1.20";
  const char upNoAddr[] = {LINK_UP_NO_ADDRESS, 0};
  const char down[] = {LINK_DOWN, 0};
  int all[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
  struct Case {
    const int *present;
    const char *eth0, *wlan0;
    const char *lines[4];
  } cases[] = {
      {all,
       addr,
       upNoAddr,
       {"آی پی محلی کابلی: 192.168.1.20", "آی پی محلی بیسیمی: غیر قابل استفاده", "شبکه سیمکارتی: دارد",
        "شبکه تلفنی: دارد"}},
      {none,
       addr,
       addr,
       {"آی پی محلی کابلی: ندارد", "آی پی محلی بیسیمی: ندارد", "شبکه سیمکارتی: ندارد", "شبکه تلفنی: ندارد"}},
      {all,
       down,
       down,
       {"آی پی محلی کابلی: غیر فعال", "آی پی محلی بیسیمی: غیر فعال", "شبکه سیمکارتی: دارد", "شبکه تلفنی: دارد"}},
  };
  for (const Case &c : cases) {
    char lines[4][96];
    NetworkInfoLines(c.present, c.eth0, c.wlan0, lines);
    for (int i = 0; i < 4; i++) EXPECT_STREQ(lines[i], c.lines[i]);
  }

  // The screen draws its title bar and lines, and a key ends it.
  std::thread t = TypeWhenAsked({KEY_CANCEL});
  ShowNetworkInfo();
  t.join();
  EXPECT_GT(idle::countOther(idle::shot(), 10, 45, 300, 150, idle::shot().app(5, 200)), 200);
}

void PrinterState(const std::string &text) { std::ofstream(idle::root() + "/printer.state") << text; }

TEST(PrinterCheck, OpenFailureNoPaperAndReady) {
  // The printer does not open: the error stays up 3 s, no beep.
  PrinterState("open=fail\n");
  size_t mark = probe::logMark(idle::root());
  unsigned t0 = sysGetTimerCount();
  CheckPrinterHardware();
  EXPECT_GE(sysGetTimerCount() - t0, 3000u);
  EXPECT_TRUE(BeepsSince(mark).empty());
  // No paper: a beep and a key wait.
  PrinterState("paper=out\n");
  mark = probe::logMark(idle::root());
  std::thread t = TypeWhenAsked({KEY_ENTER});
  CheckPrinterHardware();
  t.join();
  EXPECT_EQ(BeepsSince(mark).size(), 1u);
  EXPECT_EQ(prnStatus(), PRN_NOT_OPEN);  // closed at the end
  // Ready: one second of the success line.
  PrinterState("paper=in\n");
  t0 = sysGetTimerCount();
  CheckPrinterHardware();
  EXPECT_GE(sysGetTimerCount() - t0, 1000u);
  EXPECT_EQ(prnStatus(), PRN_NOT_OPEN);
}

TEST(LineEditor, LetterKeyStepsThroughTheKeysLetters) {
  EXPECT_EQ(strlen(LineKeyLetters[0]), 34u);
  EXPECT_STREQ(LineKeyLetters[0], "0.,*# ~`!@$%^&-+=(){}[]<>_|\\:;\"'?/");
  EXPECT_STREQ(LineKeyLetters[1], "1QZqz ");
  EXPECT_STREQ(LineKeyLetters[9], "9WXYwxy");
  struct Case {
    std::vector<int> keys;
    const char *text;
  } cases[] = {
      {{'2', KEY_ALPHA, KEY_ALPHA, KEY_ALPHA}, "C"},
      {{'0', KEY_ALPHA, KEY_ALPHA}, ","},
      {{'9', KEY_ALPHA, KEY_ALPHA, KEY_ALPHA, KEY_ALPHA, KEY_ALPHA, KEY_ALPHA, KEY_ALPHA}, "9"},  // wraps
  };
  gstPosCapability.words[0] = 0;  // the letter key is KEY_ALPHA
  for (const Case &c : cases) {
    std::vector<int> keys = c.keys;
    keys.push_back(KEY_ENTER);
    std::thread t = TypeWhenAsked(keys);
    char buf[8] = "";
    EXPECT_EQ(LineGetString(0x02, 0, 5, buf, 30, 0), 0);
    t.join();
    EXPECT_STREQ(buf, c.text);
  }
}

TEST(IranianPurchase, AmountPaddedToTenDigits) {
  char out[11] = "untouched";
  std::thread t = TypeWhenAsked({'1', '2', '3', '4', '5', KEY_ENTER});
  EXPECT_EQ(GetAmountIranianPurchase(out), 0);
  t.join();
  EXPECT_STREQ(out, "0000012345");
  strcpy(out, "untouched");
  t = TypeWhenAsked({'9', KEY_CANCEL});
  EXPECT_EQ(GetAmountIranianPurchase(out), 253);  // -3 in its low 8 bits
  t.join();
  EXPECT_STREQ(out, "untouched");
}

}  // namespace
