// The library's DES and TDEA against OpenSSL's command line and published vectors.
#include "tdes.h"
#include "tools.h"

namespace {

// Checks single and triple DES from three sides: fixed answers, random data run through the
// openssl command, and the cipher rebuilt by hand from its exported steps. The two helpers below
// cut a message into 8-byte blocks, so that the one-block routines can be compared with ECB
// output. Mode 1 enciphers and mode 0 deciphers. The random tests use fixed seeds, so a rerun
// meets the same keys and blocks.
struct Vector {
  const char *key, *plain, *cipher;
};

// Published known answers: the FIPS 81 example, the classic worked example and
// SP 800-17 entries.
const Vector kPublished[] = {
    {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "0000000000000000", "8ca64de9c1b123a7"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
};

// data must hold whole 8-byte blocks; with a partial one the last step would read and write past
// the vectors.
Bytes desBlocks(const Bytes &key, const Bytes &data, int mode) {
  Bytes out(data.size());
  for (size_t i = 0; i < data.size(); i += 8) Des(&data[i], &out[i], key.data(), mode);
  return out;
}

// The key's own size picks the variant, so one helper serves 8, 16 and 24 bytes. EXPECT is used
// because ASSERT cannot leave a function that returns a value.
Bytes tdeaBlocks(const Bytes &key, const Bytes &data, int mode) {
  Bytes out(data.size());
  for (size_t i = 0; i < data.size(); i += 8) EXPECT_EQ(TDEA(&data[i], &out[i], key.data(), (int)key.size(), mode), 0);
  return out;
}

TEST(Des, PublishedVectors) {
  for (const Vector &v : kPublished) {
    Bytes k = fromHex(v.key), p = fromHex(v.plain), c = fromHex(v.cipher);
    EXPECT_EQ(toHex(desBlocks(k, p, 1)), v.cipher) << v.key;
    EXPECT_EQ(toHex(desBlocks(k, c, 0)), v.plain) << v.key;
    EXPECT_EQ(toHex(tdeaBlocks(k, p, 1)), v.cipher) << v.key;
    // Triple DES enciphers with K1, deciphers with K2 and enciphers with K1 again; with equal
    // halves the first two steps cancel and one DES remains.
    Bytes k16 = k;
    k16.insert(k16.end(), k.begin(), k.end());
    EXPECT_EQ(toHex(tdeaBlocks(k16, p, 1)), v.cipher) << "K1 = K2 reduces to single DES";
  }
}

// Random keys and blocks through every key length, both directions, compared
// with `openssl enc` in ECB mode (one block cipher call per block).
TEST(Des, AgreesWithOpenSslForRandomKeysAndBlocks) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::mt19937 rng(20240521);
  struct Kind {
    const char *cipher;
    size_t keyLength;
  } kinds[] = {{"des-ecb", 8}, {"des-ede", 16}, {"des-ede3", 24}};
  for (const Kind &kind : kinds) {
    for (int round = 0; round < 12; round++) {
      Bytes key = randomBytes(rng, kind.keyLength);
      Bytes data = randomBytes(rng, 8 * 24);
      Bytes enc = opensslEnc(dir, kind.cipher, key, data, false);
      // The same random bytes serve as ciphertext here, since a block cipher can decipher any
      // block.
      Bytes dec = opensslEnc(dir, kind.cipher, key, data, true);
      EXPECT_EQ(toHex(tdeaBlocks(key, data, 1)), toHex(enc)) << kind.cipher << " key " << toHex(key);
      EXPECT_EQ(toHex(tdeaBlocks(key, data, 0)), toHex(dec)) << kind.cipher << " key " << toHex(key);
      if (kind.keyLength == 8) {
        EXPECT_EQ(toHex(desBlocks(key, data, 1)), toHex(enc));
        EXPECT_EQ(toHex(desBlocks(key, data, 0)), toHex(dec));
        EXPECT_EQ(toHex(desBlocks(key, data, 7)), toHex(dec)) << "any mode but 1 deciphers";
      }
      if (kind.keyLength == 16) {
        Bytes k24 = key;
        k24.insert(k24.end(), key.begin(), key.begin() + 8);
        EXPECT_EQ(toHex(tdeaBlocks(k24, data, 1)), toHex(enc)) << "16-byte key is K1 K2 K1";
        EXPECT_EQ(toHex(tdeaBlocks(k24, data, 0)), toHex(dec));
      }
    }
  }
}

TEST(Des, ParityBitsAreIgnoredAndBlocksMayBeShared) {
  std::mt19937 rng(7);
  for (int i = 0; i < 50; i++) {
    Bytes key = randomBytes(rng, 24), data = randomBytes(rng, 8);
    Bytes flipped = key;
    // Parity sits in the lowest bit of a key byte, so 13 and 12 act as the same key byte.
    for (auto &b : flipped) b ^= (unsigned char)(rng() & 1);
    unsigned char a[8], b[8];
    ASSERT_EQ(TDEA(data.data(), a, key.data(), 24, 1), 0);
    ASSERT_EQ(TDEA(data.data(), b, flipped.data(), 24, 1), 0);
    EXPECT_EQ(toHex(a, 8), toHex(b, 8));
    // In place, through both routines.
    unsigned char blk[8];
    memcpy(blk, data.data(), 8);
    ASSERT_EQ(TDEA(blk, blk, key.data(), 24, 1), 0);
    EXPECT_EQ(toHex(blk, 8), toHex(a, 8));
    ASSERT_EQ(TDEA(blk, blk, key.data(), 24, 0), 0);
    EXPECT_EQ(toHex(blk, 8), toHex(data));
    Des(blk, blk, key.data(), 1);
    Des(blk, blk, key.data(), 0);
    EXPECT_EQ(toHex(blk, 8), toHex(data));
  }
}

TEST(Des, TdeaRefusesBadArgumentsAndLeavesOutAlone) {
  unsigned char key[24] = {1, 2, 3}, in[8] = {4, 5, 6}, out[8];
  struct Case {
    const unsigned char *in;
    unsigned char *out;
    const unsigned char *key;
    int length, mode;
  } cases[] = {
      {in, out, key, 12, 1}, {in, out, key, 0, 1},      {in, out, key, 32, 0},    {in, out, key, 16, 2},
      {in, out, key, 8, -1}, {nullptr, out, key, 8, 1}, {in, nullptr, key, 8, 1}, {in, out, nullptr, 24, 1},
  };
  for (const Case &c : cases) {
    // The fill reveals a write to out even when the call returns 1. Unlike Des, TDEA refuses modes
    // other than 0 and 1.
    memset(out, 0xA5, sizeof out);
    EXPECT_EQ(TDEA(c.in, c.out, c.key, c.length, c.mode), 1) << c.length << " " << c.mode;
    for (unsigned char b : out) EXPECT_EQ(b, 0xA5);
  }
}

// The exported steps make up the same cipher.
TEST(Des, ExportedStepsComposeTheCipher) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20; i++) {
    Bytes key = randomBytes(rng, 8), data = randomBytes(rng, 8);
    unsigned char want[8], got[8];
    Des(data.data(), want, key.data(), 1);
    DesSubkey ks[16];
    setkeystar(key.data(), ks);
    encrypt0(data.data(), got, ks);
    EXPECT_EQ(toHex(got, 8), toHex(want, 8));
    discrypt0(want, got, ks);
    EXPECT_EQ(toHex(got, 8), toHex(data));
    // One round by hand: IP, sixteen FF rounds, the final permutation.
    uint32_t l, r;
    ip(data.data(), &l, &r);
    for (int k = 0; k < 16; k++) {
      uint32_t t = l ^ FF(r, ks[k]);
      l = r;
      r = t;
    }
    // The halves go in swapped because the loop also swaps after the sixteenth round, which DES
    // does not do.
    _ip(r, l, got);
    EXPECT_EQ(toHex(got, 8), toHex(want, 8));
  }
  // The classic worked example (key 133457799BBCDFF1): K1 = 000110 110000 001011
  // 101111 111111 000111 000001 110010; R0 = F0AAF0AA.
  Bytes key = fromHex("133457799bbcdff1");
  DesSubkey ks[16];
  setkeystar(key.data(), ks);
  // A subkey is kept as eight 6-bit groups, one per byte: 000110 is 06, 110000 is 30.
  const unsigned char k1[8] = {0x06, 0x30, 0x0b, 0x2f, 0x3f, 0x07, 0x01, 0x32};
  EXPECT_EQ(toHex(ks[0], 8), toHex(k1, 8));
  unsigned char g[8];
  // Expansion adds the neighbouring bits to a nibble, wrapping round the word: F with a 0 on
  // either side is 011110 = 1E.
  expand0(0xF0AAF0AA, g);
  const unsigned char e[8] = {0x1e, 0x21, 0x15, 0x15, 0x1e, 0x21, 0x15, 0x15};
  EXPECT_EQ(toHex(g, 8), toHex(e, 8));
  // Round 1 of that example: E(R0) xor K1 through the S-boxes gives 5C82B597.
  for (int i = 0; i < 8; i++) g[i] ^= k1[i];
  // First group: 1E ^ 06 = 18 = 011000, which is row 0, column 12 of the first S-box and gives the
  // leading 5.
  EXPECT_EQ(s_box(g), 0x5C82B597u);
  // FF runs the same steps from R0 and then permutes the S-box output, hence the different word.
  EXPECT_EQ(FF(0xF0AAF0AA, ks[0]), 0x234AA9BBu);
  // A 28-bit rotation: bit 27 wraps round to bit 0, and bit 0 moves to bit 1.
  EXPECT_EQ(LS(0x8000001u, 1), 0x0000003u);
}

}  // namespace
