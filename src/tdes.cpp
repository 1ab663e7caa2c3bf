// DES (FIPS 46-3) and triple DES (ANSI X9.52 / SP 800-67 keying options).
//
// The block routine works on 32-bit halves with S-box tables merged with the P
// permutation at compile time. The exported steps are thin wrappers: the
// library calls its own copies, so a program defining a function of the same
// name cannot change what Des computes.
#include "tdes.h"

#include <string.h>

namespace {

// The tables of the standard, 1-based bit numbers, first bit = most significant.
constexpr unsigned char kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                   62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                   57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                   61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Inverse of kIP: kIP takes input bit 58 first, and entry 58 here is 1, which puts that bit back.
// Both tables serve only the compile-time check; blocks go through ipFast and fpFast.
constexpr unsigned char kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                   38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                   36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                   34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// The first 28 entries form C and the last 28 form D. Bits 8, 16 and so on up to 64 are absent, so
// keys that differ only in these parity bits give the same subkeys.
constexpr unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Numbers the 56 bits of C followed by D and leaves out eight of them: 9, 18, 22, 25, 35, 38, 43
// and 54.
constexpr unsigned char kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Rotations add up from round to round. Their sum is 28, so C and D are back at their starting
// values after round 16.
constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Four rows of 16 per box, stored one after another. Input 27 (011011) means row 1, column 13, so
// index 29, which holds 5 in the first box.
constexpr unsigned char kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// S-box value for a 6-bit group b1..b6: row b1 b6, column b2 b3 b4 b5.
constexpr unsigned sbox(int box, unsigned v) { return kS[box][(((v >> 4) & 2) | (v & 1)) * 16 + ((v >> 1) & 15)]; }

// Output is built from the top bit down: step i appends the input bit numbered kP[i], so the first
// output bit is input bit 16.
constexpr uint32_t permuteP(uint32_t x) {
  uint32_t y = 0;
  for (int i = 0; i < 32; i++) y = (y << 1) | ((x >> (32 - kP[i])) & 1);
  return y;
}

// S-box i followed by P, for every 6-bit input.
struct SpTable {
  uint32_t v[8][64];
};
// Before P, box 0 fills the top four bits and box 7 the lowest four. P keeps the bits of different
// boxes apart, which lets feistel join the eight entries with OR.
constexpr SpTable makeSp() {
  SpTable t{};
  for (int box = 0; box < 8; box++)
    for (unsigned v = 0; v < 64; v++) t.v[box][v] = permuteP(sbox(box, v) << (28 - 4 * box));
  return t;
}
constexpr SpTable kSP = makeSp();

// Table entries count from 1 at the top of an inbits-wide value, hence the shift by inbits -
// tab[i]: bit 58 of 64 is shifted down by 6. The n result bits end up right-aligned.
constexpr uint64_t permute(uint64_t x, int inbits, const unsigned char *tab, int n) {
  uint64_t y = 0;
  for (int i = 0; i < n; i++) y = (y << 1) | ((x >> (inbits - tab[i])) & 1);
  return y;
}

// Big-endian, so that bit 1 of the standard, the top bit of the first byte, becomes the top bit of
// x.
uint64_t load64(const unsigned char *b) {
  uint64_t x = 0;
  for (int i = 0; i < 8; i++) x = (x << 8) | b[i];
  return x;
}

void store64(uint64_t x, unsigned char *b) {
  for (int i = 7; i >= 0; i--) {
    b[i] = (unsigned char)x;
    x >>= 8;
  }
}

// Masking the right shift keeps it defined for n = 0, where it would otherwise be 32.
inline uint32_t rotl32(uint32_t x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }

// Rotates within 28 bits and ignores the bits above them. Negative and large counts are reduced
// first: -1 acts as 27, and 28 acts as 0, where the second % 28 keeps the right shift at 0 too.
uint32_t lsHalf(uint32_t half, int count) {
  half &= 0x0FFFFFFF;
  count %= 28;
  if (count < 0) count += 28;
  return ((half << count) | (half >> ((28 - count) % 28))) & 0x0FFFFFFF;
}

// PC-2 takes its first 24 bits from C and its last 24 from D: per half, four
// tables of 7 input bits each.
struct Pc2Table {
  uint32_t v[2][4][128];
};
// An entry holds just the output bits fed by its own 7-bit chunk and zeros elsewhere, so ORing the
// four chunk entries gives the half's 24 bits.
constexpr Pc2Table makePc2() {
  Pc2Table t{};
  for (int half = 0; half < 2; half++)
    for (int chunk = 0; chunk < 4; chunk++)
      for (unsigned x = 0; x < 128; x++) {
        uint32_t y = 0;
        for (int i = 0; i < 24; i++) {
          // The second half's first entry, 41, is bit 12 of D: chunk 1, position 5, read with a
          // right shift of 1.
          int bit = kPC2[24 * half + i] - 28 * half - 1;  // 0..27 within the half
          int pos = bit - 7 * chunk;                      // 0..6 within the chunk
          uint32_t b = (pos >= 0 && pos < 7) ? (x >> (6 - pos)) & 1 : 0;
          y = (y << 1) | b;
        }
        t.v[half][chunk][x] = y;
      }
  return t;
}
constexpr Pc2Table kPc2 = makePc2();

// Chunk 0 is the top seven bits of a half (shift 21) and chunk 3 the lowest seven (shift 0),
// matching the order in makePc2. C's 24 bits go above D's.
constexpr uint64_t pc2Fast(uint32_t c, uint32_t d) {
  uint32_t hc = 0, hd = 0;
  for (int chunk = 0; chunk < 4; chunk++) {
    int shift = 21 - 7 * chunk;
    hc |= kPc2.v[0][chunk][(c >> shift) & 0x7F];
    hd |= kPc2.v[1][chunk][(d >> shift) & 0x7F];
  }
  return (uint64_t)hc << 24 | hd;
}

// Single-bit inputs are enough, because both sides only select and move bits: the result for a
// larger input is the OR of the results for its bits. A mismatch stops the build.
constexpr bool pc2MatchesTable() {
  for (int i = 0; i < 56; i++) {
    uint64_t cd = (uint64_t)1 << i;
    if (pc2Fast((uint32_t)(cd >> 28), (uint32_t)cd & 0x0FFFFFFF) != permute(cd, 56, kPC2, 48)) return false;
  }
  return true;
}
static_assert(pc2MatchesTable(), "PC-2 tables");

// Cuts the 48 bits into eight 6-bit groups, one per byte, with the first group in k[0]. This is
// the layout feistel combines with the groups of E(r).
void pc2(uint32_t c, uint32_t d, DesSubkey k) {
  uint64_t s = pc2Fast(c & 0x0FFFFFFF, d & 0x0FFFFFFF);
  for (int i = 7; i >= 0; i--) {
    k[i] = (unsigned char)(s & 0x3F);
    s >>= 6;
  }
}

// C and D carry over from one round to the next, so the subkeys have to be produced in order from
// round 1.
void keySchedule(const unsigned char key[8], DesSubkey ks[16]) {
  uint64_t cd = permute(load64(key), 64, kPC1, 56);
  uint32_t c = (uint32_t)(cd >> 28) & 0x0FFFFFFF, d = (uint32_t)cd & 0x0FFFFFFF;
  for (int i = 0; i < 16; i++) {
    c = lsHalf(c, kShifts[i]);
    d = lsHalf(d, kShifts[i]);
    pc2(c, d, ks[i]);
  }
}

// Group i of E(r) is r's bits 4i .. 4i+5 (1-based, wrapping): a rotation.
void expandE(uint32_t r, unsigned char g[8]) {
  // For i = 0, rotating by 5 brings bit 32 followed by bits 1 to 5 into the low six places; for i
  // = 7, rotating by 1 brings bits 28 to 32 and then bit 1.
  for (int i = 0; i < 8; i++) g[i] = (unsigned char)(rotl32(r, (4 * i + 5) & 31) & 0x3F);
}

// Expansion, key mixing, S-boxes and P in one pass, with one lookup per group. The result equals
// permuteP applied to s_box of the expanded, key-mixed groups.
uint32_t feistel(uint32_t r, const DesSubkey k) {
  uint32_t f = 0;
  for (int i = 0; i < 8; i++) f |= kSP.v[i][(rotl32(r, (4 * i + 5) & 31) ^ k[i]) & 0x3F];
  return f;
}

// IP and its inverse as the usual sequence of masked bit-group exchanges.
constexpr void swapBits(uint32_t &a, uint32_t &b, int n, uint32_t mask) {
  // t marks where the two bit groups differ, and flipping those places on both sides exchanges
  // them. With n = 4, mask 0x0f, a = 0x50 and b = 0x03, t is 6, so b becomes 5 and a becomes 0x30.
  uint32_t t = ((a >> n) ^ b) & mask;
  b ^= t;
  a ^= t << n;
}

constexpr uint64_t ipFast(uint64_t x) {
  uint32_t a = (uint32_t)(x >> 32), b = (uint32_t)x;
  swapBits(a, b, 4, 0x0f0f0f0f);
  swapBits(a, b, 16, 0x0000ffff);
  swapBits(b, a, 2, 0x33333333);
  swapBits(b, a, 8, 0x00ff00ff);
  swapBits(a, b, 1, 0x55555555);
  return (uint64_t)a << 32 | b;
}

// An exchange undoes itself, so the five exchanges of ipFast in reverse order give its inverse.
// The order matters, and so does which half comes first.
constexpr uint64_t fpFast(uint64_t x) {
  uint32_t a = (uint32_t)(x >> 32), b = (uint32_t)x;
  swapBits(a, b, 1, 0x55555555);
  swapBits(b, a, 8, 0x00ff00ff);
  swapBits(b, a, 2, 0x33333333);
  swapBits(a, b, 16, 0x0000ffff);
  swapBits(a, b, 4, 0x0f0f0f0f);
  return (uint64_t)a << 32 | b;
}

// Both are bit permutations: agreeing on every single-bit input, they agree
// with the standard's tables everywhere.
constexpr bool fastPermutationsMatchTables() {
  for (int i = 0; i < 64; i++) {
    uint64_t x = (uint64_t)1 << i;
    if (ipFast(x) != permute(x, 64, kIP, 64) || fpFast(x) != permute(x, 64, kFP, 64)) return false;
  }
  return true;
}
static_assert(fastPermutationsMatchTables(), "IP / IP^-1 exchange sequence");

void initialPerm(const unsigned char in[8], uint32_t *l, uint32_t *r) {
  uint64_t x = ipFast(load64(in));
  *l = (uint32_t)(x >> 32);
  *r = (uint32_t)x;
}

void finalPerm(uint32_t l, uint32_t r, unsigned char out[8]) { store64(fpFast((uint64_t)l << 32 | r), out); }

// Deciphering is the same computation with the subkeys taken from last to first; feistel itself is
// never inverted. The input is read completely before out is written, so both may be the same
// buffer.
void rounds(const unsigned char in[8], unsigned char out[8], const DesSubkey ks[16], bool decipher) {
  uint32_t l, r;
  initialPerm(in, &l, &r);
  for (int i = 0; i < 16; i++) {
    uint32_t t = l ^ feistel(r, ks[decipher ? 15 - i : i]);
    l = r;
    r = t;
  }
  // The last round does not exchange the halves.
  finalPerm(r, l, out);
}

// Keeps the subkeys and the result block together so that one explicit_bzero in the caller erases
// both.
struct DesWork {
  DesSubkey ks[16];
  unsigned char block[8];
};

// Rebuilds the schedule on each call, which lets TDEA reuse one DesWork for passes under different
// keys. in and out may be the same block, as TDEA's later passes require.
void desBlock(const unsigned char *in, unsigned char *out, const unsigned char *key, bool encipher, DesWork *w) {
  keySchedule(key, w->ks);
  rounds(in, w->block, w->ks, !encipher);
  memcpy(out, w->block, 8);
}

}  // namespace

extern "C" {

// Mode 1 enciphers and other values decipher, whereas TDEA rejects modes other than 0 and 1. A
// null pointer leaves out untouched.
void Des(const unsigned char *in, unsigned char *out, const unsigned char *key, int mode) {
  if (!in || !out || !key) return;
  DesWork w;
  desBlock(in, out, key, mode == 1, &w);
  explicit_bzero(&w, sizeof w);
}

// Returns 1 without writing out when a pointer, the key length or the mode is unusable, and 0 on
// success.
int TDEA(const unsigned char *in, unsigned char *out, const unsigned char *key, int key_length, int mode) {
  if (!in || !out || !key) return 1;
  if (key_length != 8 && key_length != 16 && key_length != 24) return 1;
  if (mode != 0 && mode != 1) return 1;
  DesWork w;
  unsigned char t[8];
  if (key_length == 8) {
    desBlock(in, t, key, mode == 1, &w);
  } else {
    // A 16-byte key uses its first half again as k3. If k1 equals k2, the first two passes cancel
    // and single DES under k3 remains.
    const unsigned char *k1 = key, *k2 = key + 8, *k3 = key_length == 24 ? key + 16 : key;
    if (mode == 1) {
      desBlock(in, t, k1, true, &w);
      desBlock(t, t, k2, false, &w);
      desBlock(t, t, k3, true, &w);
    } else {
      // Undoes the enciphering passes from last to first, so both the key order and the directions
      // are reversed.
      desBlock(in, t, k3, false, &w);
      desBlock(t, t, k2, true, &w);
      desBlock(t, t, k1, false, &w);
    }
  }
  // Written only after the last pass, so out never holds an intermediate block and may overlap in
  // or key.
  memcpy(out, t, 8);
  explicit_bzero(&w, sizeof w);
  explicit_bzero(t, sizeof t);
  return 0;
}

uint32_t LS(uint32_t half, int count) { return lsHalf(half, count); }

void compress0(uint32_t c, uint32_t d, DesSubkey subkey) {
  if (subkey) pc2(c, d, subkey);
}

// Advances c and d in place, so starting from the PC-1 halves it has to be called for rounds 1 to
// 16 in turn. A null pointer or a round outside that range changes nothing.
void son(uint32_t *c, uint32_t *d, int round, DesSubkey subkey) {
  if (!c || !d || !subkey || round < 1 || round > 16) return;
  *c = lsHalf(*c, kShifts[round - 1]);
  *d = lsHalf(*d, kShifts[round - 1]);
  pc2(*c, *d, subkey);
}

void setkeystar(const unsigned char key[8], DesSubkey subkeys[16]) {
  if (key && subkeys) keySchedule(key, subkeys);
}

void expand0(uint32_t r, unsigned char groups[8]) {
  if (groups) expandE(r, groups);
}

// Gives the S-box outputs before P, with the first box in the top four bits, so it does not equal
// the result of FF for the same groups. Bits above the low six of a group are ignored.
uint32_t s_box(const unsigned char groups[8]) {
  if (!groups) return 0;
  uint32_t s = 0;
  for (int i = 0; i < 8; i++) s = (s << 4) | sbox(i, groups[i] & 0x3F);
  return s;
}

uint32_t FF(uint32_t r, const DesSubkey subkey) { return subkey ? feistel(r, subkey) : 0; }

void ip(const unsigned char in[8], uint32_t *l, uint32_t *r) {
  if (in && l && r) initialPerm(in, l, r);
}

// Applies no exchange of its own: after sixteen rounds the right half has to be passed as l and
// the left as r, as rounds does.
void _ip(uint32_t l, uint32_t r, unsigned char out[8]) {
  if (out) finalPerm(l, r, out);
}

// Takes a finished schedule, such as setkeystar fills, so many blocks can share one key setup. The
// subkeys are not erased here; that stays with the caller.
void encrypt0(const unsigned char in[8], unsigned char out[8], const DesSubkey subkeys[16]) {
  if (!in || !out || !subkeys) return;
  unsigned char t[8];
  rounds(in, t, subkeys, false);
  memcpy(out, t, 8);
  explicit_bzero(t, sizeof t);
}

// Expects the subkeys in the same order as encrypt0, because rounds walks them backwards itself;
// reversing them beforehand would encipher.
void discrypt0(const unsigned char in[8], unsigned char out[8], const DesSubkey subkeys[16]) {
  if (!in || !out || !subkeys) return;
  unsigned char t[8];
  rounds(in, t, subkeys, true);
  memcpy(out, t, 8);
  explicit_bzero(t, sizeof t);
}

}  // extern "C"
