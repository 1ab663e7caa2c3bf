// The library's contact-chip and memory-card calls on the simulated slots:
// result codes, the APDU record in both directions, memory cards with their
// security codes, cards pulled out mid-operation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "cards.h"
#include "iccard.h"

namespace {

// Created before the tests run, with empty files for the contact slot and the SAM slots.
const std::string g_root = cards::makeRoot("icc");

std::string HexOf(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

// P1 is preset to 04, as the SELECT entry in the card file needs; other commands change it
// afterwards. The data must fit DataIn, and its length the single byte Lc.
IccApduCommand Command(unsigned char ins, const std::string &data = "", bool le = true) {
  IccApduCommand c;
  memset(&c, 0, sizeof c);
  c.CLA = 0x00, c.INS = ins, c.P1 = 0x04, c.P2 = 0x00;
  c.Lc = (unsigned char)data.size();
  memcpy(c.DataIn, data.data(), data.size());
  c.LeFlag = le;
  return c;
}

class Icc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The card files name their memory images without a directory, so the images are created in
    // the test's root.
    ASSERT_EQ(chdir(g_root.c_str()), 0);
    // Memory images keep what was written to them, so they are removed to give each test a fresh
    // card.
    for (const char *f : {"sle42.bin", "sle28.bin", "at24.bin"}) unlink(f);
    cards::pull(g_root);
    cards::pull(g_root, "samcard1");
  }
  void TearDown() override {
    // Results are ignored here: powering down a slot that is not open only returns an error code.
    for (int slot : {0, 17}) iccPowerDown(slot);
    sleCardPowerDown();
    at24cxxClose();
  }
  // Each apdu line maps a whole command in hex to its answer, status word last. A command with no
  // line gets 6D00, which the B2 case below relies on.
  std::string contactCard() {
    return cards::card(g_root, "chip",
                       "type=contact\natr=3B6800000073C84013009000\n"
                       "apdu.00A4040002AABB00=6F03840100"
                       "9000\n"
                       "apdu.00B0000000=9000\n"
                       "apdu.00CA000000=" +
                           std::string(320 * 2, 'E') +
                           "9000\n"
                           "apdu.0020008004313233340=9000\n");
  }
};

TEST_F(Icc, SlotParametersAndDescriptors) {
  // Slot 5 does not exist and gives 6; bad parameters give 7. The first parameter is taken from 1
  // to 3 and the second from 0 to 3.
  struct {
    int slot, p1, p2, result;
  } cases[] = {{0, 4, 0, 7}, {5, 2, 1, 6}, {0, 0, 1, 7}, {0, 2, 4, 7}, {17, 3, 3, 0}, {20, 1, 0, 0}, {0, 2, 1, 0}};
  for (auto &c : cases) EXPECT_EQ(iccSetPara(c.slot, c.p1, c.p2), c.result) << c.slot << c.p1 << c.p2;
  EXPECT_EQ(iccGetSlotFd(5), -1);
  EXPECT_EQ(iccDetect(5), 6);
  EXPECT_EQ(iccDetect(0), 4);  // empty slot
  EXPECT_GE(iccGetSlotFd(0), 0);
  cards::insert(g_root, contactCard());
  EXPECT_EQ(iccDetect(0), 0);
}

TEST_F(Icc, PowerUpAndExchange) {
  unsigned char atr[33];
  unsigned int atrLen = 0;
  // The slot is still empty, yet the result is 7 and not 4: the arguments are checked before the
  // card.
  EXPECT_EQ(iccPowerUp(0, nullptr, &atrLen), 7);
  EXPECT_EQ(iccPowerUp(0, atr, &atrLen), 4);  // no card
  EXPECT_EQ(iccPowerUp(9, atr, &atrLen), 6);
  cards::insert(g_root, cards::card(g_root, "sle42", "type=sle4442\nmemory=sle42.bin\npsc=FFFFFF\n"));
  EXPECT_EQ(iccPowerUp(0, atr, &atrLen), 3);  // a memory card has no ATR
  cards::insert(g_root, contactCard());
  ASSERT_EQ(iccPowerUp(0, atr, &atrLen), 0);
  EXPECT_EQ(HexOf(atr, atrLen), "3B6800000073C84013009000");

  IccApduResponse r;
  // The same order holds for the exchange: a null command gives 7 on a slot that would otherwise
  // answer 5.
  EXPECT_EQ(iccExchangeAPDU(17, nullptr, &r), 7);
  IccApduCommand c = Command(0xA4, "\xAA\xBB");
  EXPECT_EQ(iccExchangeAPDU(17, &c, &r), 5);  // never opened
  EXPECT_EQ(iccExchangeAPDU(3, &c, &r), 6);
  struct {
    IccApduCommand cmd;
    int result;
    std::string data;
    unsigned sw;
  } cases[] = {
      {Command(0xA4, "\xAA\xBB"), 0, "6F03840100", 0x9000},
      {Command(0xB0, "", false), 0, "", 0x9000},                         // exactly 90 00: no data
      {Command(0xCA, "", false), 0, std::string(300 * 2, 'E'), 0x9000},  // 320 bytes answered, 300 kept and counted
      {Command(0xB2), 0, "", 0x6D00},
  };
  // The card file lists these two commands with P1 zero, while Command presets 04; left alone,
  // they would match no line.
  cases[1].cmd.P1 = 0, cases[2].cmd.P1 = 0;
  for (auto &k : cases) {
    // Filled with CC, so that a field the call leaves untouched cannot pass for an answer.
    memset(&r, 0xCC, sizeof r);
    ASSERT_EQ(iccExchangeAPDU(0, &k.cmd, &r), k.result) << HexOf(&k.cmd.INS, 1);
    EXPECT_EQ(r.LenOut, k.data.size() / 2);
    EXPECT_EQ(HexOf(r.DataOut, r.LenOut), k.data);
    // For the 320-byte answer this must still be 9000, taken from the end of the answer and not
    // from the bytes after the 300 that are kept.
    EXPECT_EQ(r.SWA << 8 | r.SWB, k.sw);
  }
  // The PIN of a VERIFY never reaches the reader log.
  IccApduCommand verify = Command(0x20, "1234");
  verify.P2 = 0x80, verify.P1 = 0;
  EXPECT_EQ(iccExchangeAPDU(0, &verify, &r), 0);
  // 31323334 is the PIN 1234 as the log would show it in hex.
  for (const std::string &line : simtest::logLines(g_root)) EXPECT_EQ(line.find("31323334"), std::string::npos) << line;

  cards::pull(g_root);
  EXPECT_EQ(iccExchangeAPDU(0, &cases[0].cmd, &r), 4);
  // Powering down still works after the card has gone, and it closes the descriptor; a second call
  // finds nothing open and gives 7.
  ASSERT_EQ(iccPowerDown(0), 0);
  EXPECT_EQ(iccGetSlotFd(0), -1);
  EXPECT_EQ(iccPowerDown(0), 7);
}

TEST_F(Icc, Sle4442WithItsSecurityCode) {
  int kind = 0, atrLen = 0;
  unsigned char atr[4];
  // Memory cards have their own codes: 2 here means no card, where the chip calls return 4.
  EXPECT_EQ(sleCardPowerUp(&kind, &atrLen, atr), 2);  // empty slot
  cards::insert(g_root, cards::card(g_root, "sle42", "type=sle4442\nmemory=sle42.bin\npsc=123456\n"));
  ASSERT_EQ(sleCardPowerUp(&kind, &atrLen, atr), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(HexOf(atr, atrLen), "A2130000");

  // Only the last byte differs, so a comparison that stops early would accept the wrong code.
  const unsigned char good[3] = {0x12, 0x34, 0x56}, bad[3] = {0x12, 0x34, 0x57};
  unsigned char buf[16], tries = 0;
  const unsigned char data[4] = {'Z', 'A', 'V', '!'};
  // The steps form one session and depend on their order: the wrong code takes the tries from 3 to
  // 2, the right one restores 3 and allows writing, and the lock takes that away. Calls that check
  // several things return 99 on a mismatch, a value no step expects.
  struct Step {
    const char *what;
    std::function<int()> call;
    int result;
  } steps[] = {
      {"verify as SLE4428", [&] { return sleCardVerify(good, 2); }, 1},
      {"write before verify", [&] { return sleCardWrite(64, 4, data); }, 6},
      {"wrong code", [&] { return sleCardVerify(bad, 3); }, 6},
      {"tries left", [&] { return sleCardReadSCErr(&tries) == 0 && tries == 2 ? 0 : 99; }, 0},
      {"right code", [&] { return sleCardVerify(good, 3); }, 0},
      {"tries back", [&] { return sleCardReadSCErr(&tries) == 0 && tries == 3 ? 0 : 99; }, 0},
      {"write", [&] { return sleCardWrite(64, 4, data); }, 0},
      {"read", [&] { return sleCardRead(64, 4, buf) == 0 && memcmp(buf, data, 4) == 0 ? 0 : 99; }, 0},
      {"check data", [&] { return sleCardCheckData(65, 'A'); }, 0},
      {"check other data", [&] { return sleCardCheckData(65, 'B'); }, 1},
      {"read past the end", [&] { return sleCardRead(250, 16, buf); }, 1},
      {"read into nothing", [&] { return sleCardRead(0, 4, nullptr); }, 1},
      {"status", [&] { return sleCardReadStatus(64, buf) == 0 && buf[0] == 0 ? 0 : 99; }, 0},
      {"lock", [&] { return sleCardLock(); }, 0},
      {"write after lock", [&] { return sleCardWrite(64, 4, data); }, 6},
  };
  for (Step &s : steps) EXPECT_EQ(s.call(), s.result) << s.what;

  cards::pull(g_root);  // pulled out mid-session
  // A missing card gives 2 as long as the session is open; after the power-down the same read
  // gives 3.
  EXPECT_EQ(sleCardRead(64, 4, buf), 2);
  EXPECT_EQ(sleCardPowerDown(), 0);
  EXPECT_EQ(sleCardRead(64, 4, buf), 3);  // nothing powered
  // The data went through to the image file that the card names, at the same offset, and outlasts
  // the session.
  EXPECT_EQ(simtest::readFile(g_root + "/sle42.bin").substr(64, 4), "ZAV!");
}

TEST_F(Icc, Sle4428AndAt24) {
  cards::insert(g_root, cards::card(g_root, "sle28", "type=sle4428\nmemory=sle28.bin\npsc=AB12\n"));
  int kind = 0, atrLen = 0;
  unsigned char atr[4], buf[8];
  ASSERT_EQ(sleCardPowerUp(&kind, &atrLen, atr), 0);
  EXPECT_EQ(HexOf(atr, atrLen), "92230000");
  const unsigned char code[2] = {0xAB, 0x12};
  EXPECT_EQ(sleCardVerify(code, 3), 1);  // not an SLE4442: the card is not asked
  EXPECT_EQ(sleCardVerify(code, 2), 0);
  // 1000 + 8 ends at 1008, inside the 1024 bytes of the card; 1020 + 8 would end at 1028 and is
  // refused.
  EXPECT_EQ(sleCardWrite(1000, 8, (const unsigned char *)"12345678"), 0);
  EXPECT_EQ(sleCardWrite(1020, 8, (const unsigned char *)"12345678"), 1);
  EXPECT_EQ(sleCardRead(1000, 8, buf), 0);
  EXPECT_EQ(memcmp(buf, "12345678", 8), 0);
  EXPECT_EQ(at24cxxOpen(2), 1);             // an SLE card is no AT24
  EXPECT_EQ(sleCardRead(1000, 8, buf), 3);  // that open closed the session

  cards::insert(g_root, cards::card(g_root, "at24", "type=at24\nat24size=256\nmemory=at24.bin\n"));
  // Refused the other way round as well: the SLE calls do not accept an AT24 card.
  EXPECT_EQ(sleCardPowerUp(&kind, &atrLen, atr), 1);
  EXPECT_EQ(at24cxxOpen(4), 1);  // a 512-byte type on a 256-byte card
  ASSERT_EQ(at24cxxOpen(2), 0);
  // 250 + 6 ends exactly at 256 and fits; starting one byte later would pass the end.
  EXPECT_EQ(at24cxxWrite(250, 6, (const unsigned char *)"abcdef"), 0);
  EXPECT_EQ(at24cxxWrite(251, 6, (const unsigned char *)"abcdef"), 1);
  EXPECT_EQ(at24cxxRead(250, 6, buf), 0);
  EXPECT_EQ(memcmp(buf, "abcdef", 6), 0);
  EXPECT_EQ(at24cxxRead(0, 4, nullptr), 1);
  cards::pull(g_root);
  // These calls return 1 for a missing card too, the same as for bad arguments, unlike the SLE
  // calls with their separate 2.
  EXPECT_EQ(at24cxxRead(250, 6, buf), 1);
  EXPECT_EQ(at24cxxClose(), 0);
}

}  // namespace
