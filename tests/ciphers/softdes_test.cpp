// The program's software DES against OpenSSL's command line and published vectors.
#include "SoftDes.h"
#include "tools.h"

namespace {

// toHex gives small letters, while the hexadecimal DES routines take capitals and the vectors are
// written in them. The cast matters because toupper is undefined for negative char values.
std::string upper(std::string s) {
  for (char &c : s) c = (char)toupper((unsigned char)c);
  return s;
}

// One output byte per bit, highest bit first: 0x85 becomes 1 0 0 0 0 1 0 1.
Bytes toBits(const Bytes &b) {
  Bytes bits;
  for (unsigned char c : b)
    for (int i = 7; i >= 0; i--) bits.push_back((c >> i) & 1);
  return bits;
}

// Every block routine and form on one key and block, in one direction.
// Returns the results as lower-case hexadecimal, all of which must agree.
std::vector<std::pair<std::string, std::string>> allForms(const Bytes &key, const Bytes &in, bool encipher) {
  std::vector<std::pair<std::string, std::string>> r;
  unsigned char out[64];
  EXPECT_EQ(DesRun(encipher ? 1 : -1, "C", in.data(), key.data(), out), 0);
  r.push_back({"DesRun C", toHex(out, 8)});

  Bytes bits = toBits(in), kbits = toBits(key);
  // The form letter is small here, so this call also checks that its case does not matter.
  EXPECT_EQ(DesRun(encipher ? 1 : -1, "b", bits.data(), kbits.data(), out), 0);
  Bytes packed(8, 0);
  bool bitsOk = true;
  for (int i = 0; i < 64; i++) {
    // A byte other than 0 or 1 is remembered here and reported once after the loop; the mask lets
    // the packing go on. Bit 10 goes to byte 1, shifted by 5.
    bitsOk &= out[i] <= 1;
    packed[i / 8] |= (unsigned char)((out[i] & 1) << (7 - i % 8));
  }
  EXPECT_TRUE(bitsOk);
  r.push_back({"DesRun B", toHex(packed)});

  std::string hex = upper(toHex(in)), khex = upper(toHex(key));
  char text[17];
  // 17 bytes are the 16 digits and the closing NUL.
  memcpy(text, hex.c_str(), 17);
  EXPECT_EQ(encipher ? DesEncryptHex(text, khex.c_str()) : DesDecryptHex(text, khex.c_str()), 0);
  EXPECT_EQ(upper(std::string(text)), std::string(text)) << "upper-case digits";
  // A text of the wrong length is turned into "?", which matches no expected block, so the
  // callers' comparison fails.
  r.push_back(
      {encipher ? "DesEncryptHex" : "DesDecryptHex", std::string(text).size() == 16 ? toHex(fromHex(text)) : "?"});

  // The last argument runs the other way from DesRun: 0 enciphers and a nonzero value deciphers.
  SoftDesBlock(out, in.data(), key.data(), encipher ? 0 : 1);
  r.push_back({"SoftDesBlock", toHex(out, 8)});
  return r;
}

TEST(SoftDes, AllFormsAgreeWithOpenSsl) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::mt19937 rng(4623);
  for (int round = 0; round < 10; round++) {
    // Sixteen blocks go through one openssl run. ECB treats each block by itself, so the loop
    // below can compare them one at a time.
    Bytes key = randomBytes(rng, 8), data = randomBytes(rng, 8 * 16);
    Bytes enc = opensslEnc(dir, "des-ecb", key, data, false);
    // Without padding any block can be deciphered, so random data serves in this direction too.
    Bytes dec = opensslEnc(dir, "des-ecb", key, data, true);
    for (size_t at = 0; at < data.size(); at += 8) {
      Bytes blk(data.begin() + at, data.begin() + at + 8);
      std::string we = toHex(Bytes(enc.begin() + at, enc.begin() + at + 8));
      std::string wd = toHex(Bytes(dec.begin() + at, dec.begin() + at + 8));
      for (auto &f : allForms(key, blk, true)) EXPECT_EQ(f.second, we) << f.first << " key " << toHex(key);
      for (auto &f : allForms(key, blk, false)) EXPECT_EQ(f.second, wd) << f.first << " key " << toHex(key);
    }
  }
}

TEST(SoftDes, PublishedVectorsRoundTripAndParity) {
  const char *vectors[][3] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
      {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
      {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
  };
  std::mt19937 rng(46);
  for (auto &v : vectors) {
    Bytes key = fromHex(v[0]), p = fromHex(v[1]), c = fromHex(v[2]);
    for (auto &f : allForms(key, p, true)) EXPECT_EQ(upper(f.second), v[2]) << f.first;
    for (auto &f : allForms(key, c, false)) EXPECT_EQ(upper(f.second), v[1]) << f.first;
    // The same through keys that differ in their parity bits only.
    Bytes k2 = key;
    // DES takes no key material from the lowest bit of a key byte, so flipping some of these bits
    // must leave the result unchanged.
    for (auto &b : k2) b ^= (unsigned char)(rng() & 1);
    for (auto &f : allForms(k2, p, true)) EXPECT_EQ(upper(f.second), v[2]) << f.first << " parity changed";
  }
  // Decipher undoes encipher in place.
  for (int i = 0; i < 30; i++) {
    Bytes key = randomBytes(rng, 8), blk = randomBytes(rng, 8), orig = blk;
    SoftDesBlock(blk.data(), blk.data(), key.data(), 0);
    // Input and output are the same buffer. The 5 checks that a nonzero value other than 1
    // deciphers as well.
    SoftDesBlock(blk.data(), blk.data(), key.data(), 5);
    EXPECT_EQ(toHex(blk), toHex(orig));
    DesRun(1, "C", blk.data(), key.data(), blk.data());
    DesRun(-1, "C", blk.data(), key.data(), blk.data());
    EXPECT_EQ(toHex(blk), toHex(orig));
  }
}

TEST(SoftDes, HexTextsKeepTheirTailAndRefuseOtherCharacters) {
  // The routine works on the first 16 digits in place; the text from '!' on is neither read as a
  // digit nor changed.
  char text[] = "0123456789ABCDEF!rest";
  ASSERT_EQ(DesEncryptHex(text, "133457799BBCDFF1"), 0);
  EXPECT_EQ(std::string(text), "85E813540F0AB405!rest");
  ASSERT_EQ(DesDecryptHex(text, "133457799BBCDFF1"), 0);
  EXPECT_EQ(std::string(text), "0123456789ABCDEF!rest");

  struct Case {
    const char *data, *key;
  } bad[] = {{"0123456789abcdef", "133457799BBCDFF1"},
             {"0123456789ABCDEF", "133457799bbcdff1"},
             {"0123456789ABCDEG", "133457799BBCDFF1"},
             {"0123456789ABCDE", "133457799BBCDFF1"},
             {"0123456789ABCDEF", " 33457799BBCDFF1"}};
  // The cases are small letters in the data, small letters in the key, a letter beyond F, 15
  // digits, and a key with a leading space. A refusal must come before the text is touched.
  for (const Case &c : bad) {
    char d[32];
    strcpy(d, c.data);
    EXPECT_EQ(DesEncryptHex(d, c.key), -1) << c.data << " / " << c.key;
    EXPECT_STREQ(d, c.data);
  }
  char out[20] = "untouched";
  // A key of seven digits is too short for the "H" form, and the output must stay as it was.
  EXPECT_EQ(DesRun(1, "H", "0123456789ABCDEF", "1334577", out), -1);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(DesRun(1, "H", nullptr, "133457799BBCDFF1", out), -1);
}

TEST(SoftDes, ZeroKeyAndXorHelpers) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::mt19937 rng(0);
  Bytes zero(8, 0), data = randomBytes(rng, 8);
  Bytes enc = opensslEnc(dir, "des-ecb", zero, data, false);
  Bytes blk = data;
  ASSERT_EQ(DesEncryptZeroKey(blk.data()), 0);
  EXPECT_EQ(toHex(blk), toHex(enc));
  ASSERT_EQ(DesDecryptZeroKey(blk.data()), 0);
  EXPECT_EQ(toHex(blk), toHex(data));
  std::string hex = upper(toHex(data));
  char text[17];
  memcpy(text, hex.c_str(), 17);
  ASSERT_EQ(DesEncryptHexZeroKey(text), 0);
  EXPECT_EQ(std::string(text), upper(toHex(enc)));

  char x[17] = {0};
  // The two texts are complements digit by digit, so each pair gives F. In the next case A5 with
  // 5A gives FF and the equal zeros stay zero.
  ASSERT_EQ(XorHexStr("0123456789ABCDEF", "FEDCBA9876543210", x), 0);
  EXPECT_STREQ(x, "FFFFFFFFFFFFFFFF");
  ASSERT_EQ(XorHexStr("00000000000000A5", "000000000000005A", x), 0);
  EXPECT_STREQ(x, "00000000000000FF");
  char y[] = "unchanged-------";
  // The bad character is the last one, so a routine that wrote as it read would already have
  // changed y.
  EXPECT_EQ(XorHexStr("0123456789ABCDEF", "FEDCBA987654321x", y), -1);
  EXPECT_STREQ(y, "unchanged-------");
}

TEST(SoftDes, DesCryptModesMatchOpenSsl) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::mt19937 rng(5);
  // Even modes decipher and odd ones encipher; each pair of modes takes a key eight bytes longer
  // than the pair before.
  struct Mode {
    int mode;
    const char *cipher;
    size_t keyLength;
    bool decrypt;
  } modes[] = {{0, "des-ecb", 8, true},   {1, "des-ecb", 8, false},  {2, "des-ede", 16, true},
               {3, "des-ede", 16, false}, {4, "des-ede3", 24, true}, {5, "des-ede3", 24, false}};
  for (const Mode &m : modes) {
    Bytes key = randomBytes(rng, m.keyLength), data = randomBytes(rng, 8);
    Bytes want = opensslEnc(dir, m.cipher, key, data, m.decrypt);
    unsigned char out[8];
    EXPECT_EQ(DesCrypt(m.mode, data.data(), key.data(), out), 0);
    EXPECT_EQ(toHex(out, 8), toHex(want)) << "mode " << m.mode;
  }
  unsigned char key[24] = {0}, data[8] = {0}, out[8];
  memset(out, 0x77, 8);
  // Modes on either side of 0 to 5 must leave the output alone, which the 0x77 fill shows.
  DesCrypt(6, data, key, out);
  DesCrypt(-1, data, key, out);
  for (unsigned char b : out) EXPECT_EQ(b, 0x77);
}

TEST(SoftDes, CalcMacIsTheCbcMacOrTheXorEnciphered) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::mt19937 rng(9797);
  for (size_t len : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 100}) {
    Bytes key = randomBytes(rng, 8), data = randomBytes(rng, len);
    Bytes padded = data;
    // Zero bytes fill up the last block: 9 becomes 16 and 8 stays 8. An empty message becomes one
    // block of zeros, not no block at all.
    padded.resize(len ? (len + 7) / 8 * 8 : 8, 0);
    Bytes cbc = opensslEnc(dir, "des-cbc", key, padded, false);
    unsigned char mac[8];
    CalcMac(0, key.data(), data.data(), data.size(), mac);
    // In CBC each block depends on the ones before it, so the last enciphered block stands for the
    // whole message.
    EXPECT_EQ(toHex(mac, 8), toHex(Bytes(cbc.end() - 8, cbc.end()))) << "CBC-MAC, length " << len;

    Bytes x(8, 0);
    // Folds the padded message into one block by XOR, which is then enciphered once.
    for (size_t i = 0; i < padded.size(); i++) x[i % 8] ^= padded[i];
    Bytes once = opensslEnc(dir, "des-ecb", key, x, false);
    CalcMac(1, key.data(), data.data(), data.size(), mac);
    EXPECT_EQ(toHex(mac, 8), toHex(once)) << "XOR MAC, length " << len;
  }
}

TEST(SoftDes, InitialAndFinalPermutationsAreInverse) {
  for (int i = 0; i < 64; i++) {
    // The tables count positions from 1, hence the - 1 on the index and the + 1 in the result.
    // Following one table and then the other must lead back to the start.
    EXPECT_EQ(Tab_FinalTr[Tab_InitialTr[i] - 1], i + 1);
    // Exchanging two halves twice changes nothing, so this table is its own inverse.
    EXPECT_EQ(Tab_Swap[Tab_Swap[i] - 1], i + 1);
  }
  // A key half has 28 bits, so rotations that add up to 28 bring it back to where it started.
  int rotations = 0;
  for (unsigned char r : Tab_Rots) rotations += r;
  EXPECT_EQ(rotations, 28) << "the key halves come full circle";
}

}  // namespace
