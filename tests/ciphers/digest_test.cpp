// SHA-1 and MD5 against sha1sum and md5sum; CRC-16 against check values and a
// bitwise reference.
#include "crc16.h"
#include "md5.h"
#include "sha.h"
#include "tools.h"

namespace {

// Lengths on both sides of the 55/56-byte padding edge and the 64-byte blocks.
const size_t kLengths[] = {0,   1,   2,   31,  55,  56,  57,  63,  64,   65,   100,  119,  120,
                           121, 127, 128, 129, 183, 184, 191, 192, 1000, 4095, 4096, 4097, 100003};

// Ways of cutting the message for the incremental calls.
const size_t kChunks[] = {1, 3, 7, 55, 56, 63, 64, 65, 127, 1000};

// Writes data to one file, reused by later calls on the same directory, and keeps what the tool
// prints before the first space, as the file name follows the digest. After a failed EXPECT the
// function still returns, so the caller checks the length.
std::string toolDigest(const TempDir &dir, const char *tool, const Bytes &data) {
  std::string f = dir.file("msg");
  EXPECT_TRUE(writeFile(f, data));
  std::string out;
  EXPECT_EQ(TempDir::run(std::string(tool) + " '" + f + "'", &out), 0);
  return out.substr(0, out.find(' '));
}

TEST(Digest, Sha1AndMd5AgreeWithTheCoreutilsTools) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::mt19937 rng(1321);
  for (size_t len : kLengths) {
    Bytes data = randomBytes(rng, len);
    std::string sha = toolDigest(dir, "sha1sum", data), md = toolDigest(dir, "md5sum", data);
    // A tool that is missing or fails would leave text of another length; this stops the test
    // before that is taken as the reference.
    ASSERT_EQ(sha.size(), 40u);
    ASSERT_EQ(md.size(), 32u);

    unsigned char d[20];
    // A null pointer is allowed when the length is 0.
    Hash(len ? data.data() : nullptr, len, d);
    EXPECT_EQ(toHex(d, 20), sha) << "one-shot SHA-1, length " << len;
    md5(len ? data.data() : nullptr, len, d);
    EXPECT_EQ(toHex(d, 16), md) << "one-shot MD5, length " << len;

    std::vector<size_t> cuts(std::begin(kChunks), std::end(kChunks));
    cuts.push_back(0);  // random cut sizes
    for (size_t chunk : cuts) {
      sha_context sc;
      md5_context mc;
      sha_init(&sc);
      md5_init(&mc);
      for (size_t at = 0; at < len;) {
        // Chunk 0 stands for a fresh size from 1 to 150 at each step; the next line trims the last
        // piece to what is left.
        size_t n = chunk ? chunk : 1 + rng() % 150;
        if (n > len - at) n = len - at;
        sha_update(&sc, &data[at], n);
        md5_update(&mc, &data[at], n);
        sha_update(&sc, &data[at], 0);  // empty updates change nothing
        at += n;
      }
      // The two finals take their arguments in opposite order. d serves both digests, so SHA-1
      // must be compared before MD5 overwrites its first 16 bytes.
      sha_final(d, &sc);
      EXPECT_EQ(toHex(d, 20), sha) << "incremental SHA-1, length " << len << " chunk " << chunk;
      md5_final(&mc, d);
      EXPECT_EQ(toHex(d, 16), md) << "incremental MD5, length " << len << " chunk " << chunk;
      // Both finals clear their context.
      const unsigned char *p = reinterpret_cast<const unsigned char *>(&sc);
      for (size_t i = 0; i < sizeof sc; i++) ASSERT_EQ(p[i], 0) << "SHA-1 context byte " << i;
      p = reinterpret_cast<const unsigned char *>(&mc);
      for (size_t i = 0; i < sizeof mc; i++) ASSERT_EQ(p[i], 0) << "MD5 context byte " << i;
    }
  }
}

TEST(Digest, EmptyMessagesAndTextVectors) {
  unsigned char d[20];
  Hash("", 0, d);
  EXPECT_EQ(toHex(d, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  md5("", 0, d);
  EXPECT_EQ(toHex(d, 16), "d41d8cd98f00b204e9800998ecf8427e");
  Hash("abc", 3, d);
  EXPECT_EQ(toHex(d, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
  md5("abc", 3, d);
  EXPECT_EQ(toHex(d, 16), "900150983cd24fb0d6963f7d28e17f72");
  // A million 'a's, fed in pieces that straddle the blocks.
  sha_context sc;
  sha_init(&sc);
  // 997 is no multiple of 64, so the block edges fall at changing places: 1003 full pieces, then a
  // last one of 9 bytes.
  std::string a(997, 'a');
  size_t left = 1000000;
  while (left) {
    size_t n = left < a.size() ? left : a.size();
    sha_update(&sc, a.data(), n);
    left -= n;
  }
  sha_final(d, &sc);
  EXPECT_EQ(toHex(d, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// CRC-16/0x1021 one bit at a time, as the polynomial division is defined.
unsigned short bitwiseCrc(const Bytes &data, unsigned short crc) {
  for (unsigned char byte : data)
    for (int bit = 7; bit >= 0; bit--) {
      // The polynomial is applied when the data bit, highest first, differs from the bit about to
      // be shifted out. From crc 0, a first bit of 1 gives 1021.
      bool in = ((byte >> bit) & 1) != ((crc >> 15) & 1);
      crc = (unsigned short)(crc << 1);
      if (in) crc ^= 0x1021;
    }
  return crc;
}

TEST(Crc16, CheckValuesAndNullData) {
  EXPECT_EQ(CalcCRC16("123456789", 9, 0), 0x31C3);       // XMODEM
  EXPECT_EQ(CalcCRC16("123456789", 9, 0xFFFF), 0x29B1);  // CCITT-FALSE
  EXPECT_EQ(CalcCRC16("123456789", 9, 0x1D0F), 0xE5CC);  // AUG-CCITT
  // With nothing to read, whether the pointer is null or the length 0, the start value comes back
  // unchanged.
  EXPECT_EQ(CalcCRC16(nullptr, 9, 0x1234), 0x1234);
  EXPECT_EQ(CalcCRC16("x", 0, 0xBEEF), 0xBEEF);
}

TEST(Crc16, AgreesWithBitwiseReferenceAndChains) {
  std::mt19937 rng(0x1021);
  for (int i = 0; i < 300; i++) {
    Bytes data = randomBytes(rng, rng() % 600);
    unsigned short init = (unsigned short)rng();
    unsigned short want = bitwiseCrc(data, init);
    EXPECT_EQ(CalcCRC16(data.data(), data.size(), init), want) << "length " << data.size();
    // The check for empty data avoids a remainder by zero. Otherwise cut is below the size, so the
    // second part holds at least one byte while the first may be empty.
    size_t cut = data.empty() ? 0 : rng() % data.size();
    unsigned short first = CalcCRC16(data.data(), cut, init);
    // No final inversion is applied, so the CRC of the first part can serve as the start value of
    // the second.
    EXPECT_EQ(CalcCRC16(data.data() + cut, data.size() - cut, first), want);
  }
}

}  // namespace
