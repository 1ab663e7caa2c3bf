// The library's contactless calls on the simulated reader: result mapping, the
// Mifare key store, Mifare Classic and Ultralight tags, a T=CL card, a card
// that leaves the field.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "cards.h"
#include "nfc.h"

namespace {

// Plays reader sessions against a simulated field and checks the result codes and bytes that come
// back. The tests share one root directory, and SetUp brings it to a known state: current
// directory, no key store, no tag memory, empty field. A test that needs a card then places it,
// opens the reader and activates it before touching blocks, pages or APDUs. Refusals are negative
// codes, and the tests pin which code a given refusal gets.
const std::string g_root = cards::makeRoot("nfc");
const unsigned char kUid[4] = {0xA1, 0xB2, 0xC3, 0xD4};
const unsigned char kFF[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

std::string storeBytes() { return simtest::readFile("mifarekey"); }

class Nfc : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(g_root.c_str()), 0);
    // These files outlive a test, so a key or block written by one would otherwise change what the
    // next one reads.
    unlink("mifarekey");
    unlink("tag.bin");
    unlink("ul.bin");
    cards::leaveField(g_root);
  }
  // Runs after a failed ASSERT too, so an open reader does not carry over into the next test.
  void TearDown() override { mifClose(); }
  // A Mifare Classic tag in the field, selected.
  void selectClassic() {
    cards::tap(g_root, cards::card(g_root, "tag", "type=mifare\nuid=A1B2C3D4\nmemory=tag.bin\n"));
    ASSERT_GE(mifOpen(), 0);
    unsigned char atqa[2], uid[5], sak = 0;
    ASSERT_EQ(mifReqA(atqa), 0);
    EXPECT_EQ(atqa[0], 0x04);
    ASSERT_EQ(mifAnticollion(1, uid), 0);
    EXPECT_EQ(memcmp(uid, kUid, 4), 0);
    // The fifth byte is a check byte, the XOR of the four UID bytes: A1^B2=13, 13^C3=D0, D0^D4=04.
    EXPECT_EQ(uid[4], 0xA1 ^ 0xB2 ^ 0xC3 ^ 0xD4);
    ASSERT_EQ(mifSelect(1, uid, &sak), 0);
    EXPECT_EQ(sak, 0x08);
  }
};

TEST_F(Nfc, EveryReaderCallBeforeOpenGivesMinus7) {
  unsigned char b[64] = {};
  unsigned int n = sizeof b;
  const std::vector<std::function<int()>> calls = {
      [&] { return mifSelectMifType(0); },
      [&] { return mifSetTimeOut(10); },
      [&] { return mifReqA(b); },
      [&] { return mifWupA(b); },
      [&] { return mifAnticollion(1, b); },
      [&] { return mifSelect(1, b, b + 8); },
      [&] { return mifHaltA(); },
      [&] { return mifRATS(b, b + 1); },
      [&] { return mifPPPS(0, 0); },
      [&] { return mifReqB(0, &n, b); },
      [&] { return mifExchangeAPDU(4, b, &n, b); },
      [&] { return mifFeliCaExchange(4, b, &n, b); },
      [&] { return mifAuthByKey(4, 0, kFF, kUid); },
      [&] { return mifAuthByE2(4, 0, kUid); },
      [&] { return mifReadBlock(4, b); },
      [&] { return mifWriteBlock(4, b); },
      [&] { return mifIncrement(4, 1); },
      [&] { return mifTransfer(4); },
      [&] { return mifReadULData(4, b); },
      [&] { return InListPassiveTarget(&n, b); },
      [&] { return mifCheckOnlyOneCard(); },
      [&] { return InRelease(); },
  };
  // The index counts from 0 in the list above, so call 13 is mifAuthByE2. SetUp has deleted the
  // key store, so its -7 also shows that the open check comes before the outcome of a key lookup.
  for (size_t i = 0; i < calls.size(); i++) EXPECT_EQ(calls[i](), -7) << "call " << i;
}

TEST_F(Nfc, KeyStoreEncodingAndPlaces) {
  const unsigned char zeros[6] = {};
  ASSERT_EQ(mifWriteKey(0, 0, zeros), 0);
  struct stat st;
  ASSERT_EQ(stat("mifarekey", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // card keys: owner only
  std::string s = storeBytes();
  // The data area takes 128 bytes, then 12 bytes follow per key. A key starts at 128 + 24 * sector
  // + 12 * type, so key A of sector 0 ends at 140.
  ASSERT_EQ(s.size(), 140u);
  EXPECT_EQ(s.substr(128, 12), std::string(12, '\xF0'));

  const unsigned char key[6] = {0x5A, 0x00, 0x01, 0x23, 0xFF, 0x9C};
  ASSERT_EQ(mifWriteKey(1, 32, key), 0);  // key B of sector 32, where block 130 lies
  s = storeBytes();
  ASSERT_EQ(s.size(), 140u + 24 * 32 + 12);
  // Each key nibble n becomes one byte, with its complement in the high half and n in the low
  // half: 5A gives A5 5A, and 01 gives F0 E1.
  const std::string enc("\xA5\x5A\xF0\xF0\xF0\xE1\xD2\xC3\x0F\x0F\x69\x3C", 12);
  EXPECT_EQ(s.substr(140 + 24 * 32, 12), enc);
  ASSERT_EQ(mifWriteKey(0, 32, key), 0);
  EXPECT_EQ(storeBytes().substr(896, 12), enc);

  struct {
    int type, sector;
    const unsigned char *key;
    int result;
  } bad[] = {{2, 0, key, -6}, {0, 0, nullptr, -6}, {0, -1, key, -6}, {1, 40, key, -6}, {0, -1000000, key, -6}};
  for (auto &b : bad) EXPECT_EQ(mifWriteKey(b.type, b.sector, b.key), b.result) << b.type << " " << b.sector;
  // s predates the key A write, so the expected file is s with bytes 896 to 907 replaced. The
  // refused calls must leave no trace.
  EXPECT_EQ(storeBytes(), s.substr(0, 896) + enc + s.substr(908));
}

TEST_F(Nfc, DataAreaBounds) {
  unsigned char buf[16] = {};
  const unsigned char data[7] = {1, 2, 3, 4, 5, 6, 7};
  // offset + size must stay below 128: 120 + 7 = 127 passes, 120 + 8 = 128 does not, and an empty
  // range at 128 is refused too.
  struct {
    int offset, size;
    int read, write;
  } cases[] = {{120, 8, -9, -9}, {120, 7, 0, 0}, {128, 0, -9, -9}, {-1, 4, -9, -9}, {0, -1, -9, -9}, {0, 7, 0, 0}};
  for (auto &c : cases) {
    EXPECT_EQ(mifWriteE2(c.offset, c.size, data), c.write) << c.offset << "+" << c.size;
    EXPECT_EQ(mifReadE2(c.offset, c.size, buf), c.read) << c.offset << "+" << c.size;
  }
  EXPECT_EQ(mifReadE2(0, 4, nullptr), -6);
  EXPECT_EQ(mifWriteE2(0, 4, nullptr), -6);
  ASSERT_EQ(mifReadE2(120, 7, buf), 0);
  EXPECT_EQ(memcmp(buf, data, 7), 0);
  EXPECT_EQ(storeBytes().size(), 127u);
}

TEST_F(Nfc, ClassicTagBlocksValuesAndKeys) {
  selectClassic();
  unsigned char b[16];
  EXPECT_EQ(mifReadBlock(4, b), -12);  // not authenticated
  const unsigned char wrong[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(mifAuthByKey(4, 0, wrong, kUid), -12);
  EXPECT_EQ(mifAuthByKey(4, 7, kFF, kUid), -6);  // no key type 7
  ASSERT_EQ(mifAuthByKey(4, 0, kFF, kUid), 0);
  unsigned char data[16];
  for (int i = 0; i < 16; i++) data[i] = (unsigned char)(0x10 + i);
  ASSERT_EQ(mifWriteBlock(4, data), 0);
  ASSERT_EQ(mifReadBlock(4, b), 0);
  EXPECT_EQ(memcmp(b, data, 16), 0);
  EXPECT_EQ(mifReadBlock(8, b), -12);  // another sector

  EXPECT_EQ(mifIncrement(4, 5), -3);  // block 4 holds no value
  ASSERT_EQ(mifSetValue(5, 100), 0);
  ASSERT_EQ(mifIncrement(5, 20), 0);
  // Increment and decrement leave their result pending, and transfer stores it in the block it
  // names. So 100 + 20 goes to block 5, then 120 - 50 = 70 goes to block 6 while block 5 keeps
  // 120.
  ASSERT_EQ(mifTransfer(5), 0);
  ASSERT_EQ(mifDecrement(5, 50), 0);
  ASSERT_EQ(mifTransfer(6), 0);
  EXPECT_EQ(mifTransfer(6), -3);  // nothing left to transfer
  ASSERT_EQ(mifReadBlock(5, b), 0);
  int32_t v;
  memcpy(&v, b, 4);
  EXPECT_EQ(v, 120);
  ASSERT_EQ(mifReadBlock(6, b), 0);
  memcpy(&v, b, 4);
  EXPECT_EQ(v, 70);

  // A key kept in the store authenticates; a sector whose key was never stored does not.
  ASSERT_EQ(mifWriteKey(0, 1, kFF), 0);
  EXPECT_EQ(mifAuthByE2(4, 0, kUid), 0);
  EXPECT_EQ(mifAuthByE2(4, 1, kUid), -9);  // key B of sector 1 lies past the file's end
  EXPECT_EQ(mifAuthByE2(256, 0, kUid), -6);
  // Here the store does hold a key, but the tag refuses it, so the code is -12 and not -9.
  ASSERT_EQ(mifWriteKey(0, 2, wrong), 0);
  EXPECT_EQ(mifAuthByE2(8, 0, kUid), -12);

  // The tag leaves the field between two reads.
  ASSERT_EQ(mifAuthByKey(4, 0, kFF, kUid), 0);
  cards::leaveField(g_root);
  EXPECT_EQ(mifReadBlock(4, b), -2);
  EXPECT_EQ(mifReqA(b), -2);
  EXPECT_EQ(mifCheckOnlyOneCard(), -2);
}

TEST_F(Nfc, UltralightAndTclCards) {
  cards::tap(g_root, cards::card(g_root, "ul", "type=ultralight\nuid=04A1B2C3D4E5F6\nmemory=ul.bin\n"));
  ASSERT_GE(mifOpen(), 0);
  unsigned char atqa[2], uid[5], sak = 0xFF, page[16];
  ASSERT_EQ(mifWupA(atqa), 0);
  ASSERT_EQ(mifAnticollion(1, uid), 0);
  EXPECT_EQ(uid[0], 0x88);  // cascade tag: a 7-byte UID
  ASSERT_EQ(mifSelect(1, uid, &sak), 0);
  EXPECT_EQ(sak, 0x04);
  EXPECT_EQ(mifReadULData(4, page), -1);  // not selected yet: no card activated
  // Level 1 carried 88 and the first three UID bytes, and SAK 04 says the UID is incomplete. Level
  // 2 brings C3 D4 E5 F6 and completes the selection.
  ASSERT_EQ(mifAnticollion(2, uid), 0);
  ASSERT_EQ(mifSelect(2, uid, &sak), 0);
  EXPECT_EQ(sak, 0x00);
  const unsigned char four[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  EXPECT_EQ(mifWriteULData(0, four), -12);
  ASSERT_EQ(mifWriteULData(4, four), 0);
  // One read returns four pages, so reading from page 3 puts page 4 at offset 4.
  ASSERT_EQ(mifReadULData(3, page), 0);
  EXPECT_EQ(memcmp(page + 4, four, 4), 0);
  EXPECT_EQ(mifReadULData(16, page), -6);
  mifClose();

  cards::tap(g_root, cards::card(g_root, "emv",
                                 "type=emv\naid=A0000000031010\nlabel=TEST\npan=6037991234567890\n"
                                 "key=000102030405060708090A0B0C0D0E0F\n"));
  ASSERT_GE(mifOpen(), 0);
  // Works both ways: the buffer's capacity before the call, the length of the data after it.
  unsigned int n = 64;
  unsigned char target[64];
  ASSERT_EQ(InListPassiveTarget(&n, target), 0);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(target[2], 0x20);  // ISO 14443-4
  unsigned char len = 0, ats[64];
  ASSERT_EQ(mifRATS(&len, ats), 0);
  EXPECT_EQ(len, 5);
  EXPECT_EQ(mifPPPS(0, 0), 0);
  const unsigned char select[] = {0x00, 0xA4, 0x04, 0x00, 0x0E, '2', 'P', 'A', 'Y', '.',
                                  'S',  'Y',  'S',  '.',  'D',  'D', 'F', '0', '1', 0x00};
  unsigned char answer[256];
  n = sizeof answer;
  ASSERT_EQ(mifExchangeAPDU(sizeof select, select, &n, answer), 0);
  ASSERT_GE(n, 2u);
  EXPECT_EQ(answer[0], 0x6F);
  EXPECT_EQ(answer[n - 2], 0x90);
  n = 4;  // no room for the answer
  EXPECT_EQ(mifExchangeAPDU(sizeof select, select, &n, answer), -1);
  n = sizeof answer;
  EXPECT_EQ(mifReqB(0, &n, answer), -2);  // no type B card
  EXPECT_EQ(mifFeliCaExchange(sizeof select, select, &n, answer), -2);
}

TEST_F(Nfc, UnsupportedControlsOnlyWarn) {
  // The reader is not open here. Comparing the whole captured text also shows that nothing else is
  // printed.
  testing::internal::CaptureStdout();
  mifLEDControl(1, 0x2A);
  mifResetRF(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Warning] mifLEDControl(1, 0x2a): not supported\n[Warning] mifResetRF(3): not supported.\n");
}

}  // namespace
