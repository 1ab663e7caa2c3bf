// Software DES of the program: the bit-per-byte routine over the standard's
// printed tables, and the compact word-oriented SoftDesBlock.
#include "SoftDes.h"

#include <stdint.h>
#include <string.h>

#include "tdes.h"

// Entry i names the input bit, counted from 1, that becomes output bit i. The leading 58 makes bit
// 58 of the block, the second bit of its last byte, the first bit after the permutation.
constexpr unsigned char Tab_InitialTr[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr unsigned char Tab_FinalTr[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                           38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                           36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                           34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr unsigned char Tab_Swap[64] = {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                        49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
                                        1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// No multiple of 8 is among the 56 entries, which is how the key's parity bits drop out. The first
// 28 entries make one key half and the next 28 the other. The trailing zeros are filler: permute
// must not reach them, as it would read in[-1].
constexpr unsigned char Tab_KeyTr1[64] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr unsigned char Tab_KeyTr2[64] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr unsigned char Tab_Etr[64] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                       12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                       22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
// This table and Tab_S must stay constexpr, because makeMergedSp reads them at compile time.
constexpr unsigned char Tab_Ptr[64] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr unsigned char Tab_S[8][64] = {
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
// The shifts add up to 28, a full turn of a 28-bit half. SoftDesBlock relies on this sum when it
// deciphers.
constexpr unsigned char Tab_Rots[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

namespace {

// ---- bit-per-byte DES ----

// Everything one call of the bit-per-byte routine works on.
struct DesWorkArea {
  unsigned char data[64], key[64];
  unsigned char cd[56];         // key after PC-1, rotated in place
  unsigned char I_Key[16][64];  // subkeys, 48 bits each
  unsigned char Ln[32], Rn[32];
  // t is scratch with three uses in turn: the block after the initial permutation, the S-box
  // output of each round, and the joined halves at the end. Each use is finished before the next
  // overwrites it.
  unsigned char er[48], f[32], t[64];
  unsigned char out[64];
};

// Table entries count from 1, hence the -1. out and in must not overlap, because input bits are
// still read after output bits have been written.
void permute(unsigned char *out, const unsigned char *in, const unsigned char *tab, int n) {
  for (int i = 0; i < n; i++) out[i] = in[tab[i] - 1];
}

// Rotates one 28-entry half by one place. The source and target ranges overlap, so memmove is
// needed, and the first bit is saved before it is overwritten.
void rotateLeft1(unsigned char *half28) {
  unsigned char first = half28[0];
  memmove(half28, half28 + 1, 27);
  half28[27] = first;
}

// The cipher on bit arrays; w->data and w->key in, w->out out.
void bitDes(DesWorkArea *w, bool decipher) {
  permute(w->t, w->data, Tab_InitialTr, 64);
  permute(w->cd, w->key, Tab_KeyTr1, 56);
  for (int r = 0; r < 16; r++) {
    for (int s = 0; s < Tab_Rots[r]; s++) {
      rotateLeft1(w->cd);
      rotateLeft1(w->cd + 28);
    }
    // All sixteen subkeys are made before the first round because deciphering uses them from last
    // to first.
    permute(w->I_Key[r], w->cd, Tab_KeyTr2, 48);
  }
  memcpy(w->Ln, w->t, 32);
  memcpy(w->Rn, w->t + 32, 32);
  for (int r = 0; r < 16; r++) {
    const unsigned char *k = w->I_Key[decipher ? 15 - r : r];
    permute(w->er, w->Rn, Tab_Etr, 48);
    for (int i = 0; i < 48; i++) w->er[i] ^= k[i];
    for (int b = 0; b < 8; b++) {
      const unsigned char *g = w->er + 6 * b;
      // The outer two bits choose the row and the inner four the column. For 0 1 1 0 1 1 in box 0,
      // row is 1 and col is 13, so entry 29 gives 5, written out as 0 1 0 1.
      int row = 2 * g[0] + g[5], col = 8 * g[1] + 4 * g[2] + 2 * g[3] + g[4];
      unsigned v = Tab_S[b][16 * row + col];
      for (int j = 0; j < 4; j++) w->t[4 * b + j] = (v >> (3 - j)) & 1;
    }
    permute(w->f, w->t, Tab_Ptr, 32);
    // f becomes the new right half only after the old right half has moved to Ln. Copying f into
    // Rn first would lose that half.
    for (int i = 0; i < 32; i++) w->f[i] ^= w->Ln[i];
    memcpy(w->Ln, w->Rn, 32);
    memcpy(w->Rn, w->f, 32);
  }
  memcpy(w->t, w->Ln, 32);
  memcpy(w->t + 32, w->Rn, 32);
  permute(w->data, w->t, Tab_Swap, 64);  // R16 L16
  permute(w->out, w->data, Tab_FinalTr, 64);
}

// The highest bit of each byte comes first: i = 9 takes byte 1 shifted right by 6, its second bit.
void bytesToBits(unsigned char *bits, const unsigned char *bytes) {
  for (int i = 0; i < 64; i++) bits[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
}

void bitsToBytes(unsigned char *bytes, const unsigned char *bits) {
  for (int i = 0; i < 8; i++) {
    unsigned char b = 0;
    for (int j = 0; j < 8; j++) b = (unsigned char)((b << 1) | bits[8 * i + j]);
    bytes[i] = b;
  }
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
  // The zero character is sorted out first because strchr would find the string's terminator and
  // yield 16. Lower-case letters are not in the list and give -1.
  const char *p = c ? strchr(kHexDigits, c) : nullptr;
  return p ? (int)(p - kHexDigits) : -1;
}

// 16 digits into 8 bytes; false when a character is not an upper-case digit.
bool hexToBytes(unsigned char *bytes, const char *hex) {
  for (int i = 0; i < 8; i++) {
    int hi = hexValue(hex[2 * i]);
    // Checking the first digit before fetching the second stops at the terminator of a short text
    // instead of reading past it.
    if (hi < 0) return false;
    int lo = hexValue(hex[2 * i + 1]);
    if (lo < 0) return false;
    bytes[i] = (unsigned char)(hi << 4 | lo);
  }
  return true;
}

void bytesToHex(char *hex, const unsigned char *bytes) {
  for (int i = 0; i < 8; i++) {
    hex[2 * i] = kHexDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kHexDigits[bytes[i] & 15];
  }
}

const unsigned char kZeroKey[8] = {0};

// ---- compact DES ----

// S-box b followed by P for the 6-bit input v, placed where P puts box b's bits.
constexpr uint32_t spEntry(int b, unsigned v) {
  // The row comes from bits 5 and 0 of v, the column from the four between. For b = 0 and v = 27
  // that is row 1, column 13, value 5, as in bitDes.
  unsigned s = Tab_S[b][16 * (((v >> 4) & 2) | (v & 1)) + ((v >> 1) & 15)];
  // Box 0 fills the top four bits and box 7 the lowest four, the order in which P numbers its
  // input.
  uint32_t in = (uint32_t)s << (28 - 4 * b), out = 0;
  for (int i = 0; i < 32; i++) out = (out << 1) | ((in >> (32 - Tab_Ptr[i])) & 1);
  return out;
}

// All eight boxes in one word per input value: P moves each box's four bits
// to places of their own, so a box's share is picked out by a fixed mask.
struct MergedSp {
  // word[v] joins the results of all eight boxes for the same input v, so a lookup means nothing
  // until it is cut down with the mask of the box wanted.
  uint32_t word[64];
  uint32_t mask[8];
};

constexpr MergedSp makeMergedSp() {
  MergedSp t{};
  for (unsigned v = 0; v < 64; v++)
    for (int b = 0; b < 8; b++) t.word[v] |= spEntry(b, v);
  // Sending four set bits through P shows where a box's output lands. For box 0 they go to places
  // 9, 17, 23 and 31, which gives the mask 0x00808202.
  for (int b = 0; b < 8; b++) {
    uint32_t in = (uint32_t)0xF << (28 - 4 * b), out = 0;
    for (int i = 0; i < 32; i++) out = (out << 1) | ((in >> (32 - Tab_Ptr[i])) & 1);
    t.mask[b] = out;
  }
  return t;
}

// Computed by the compiler and constant, so it needs no set-up call and threads can share it
// without a lock.
constexpr MergedSp kMerged = makeMergedSp();

// The & 31 keeps the right shift defined when n is 0, where a shift by 32 would not be.
inline uint32_t rotl32(uint32_t x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }
// x must fit in 28 bits, or stray high bits would be shifted into the result. With 0x8000001 and n
// = 1 the top bit wraps round and the result is 0x3.
inline uint32_t rotl28(uint32_t x, int n) { return ((x << n) | (x >> (28 - n))) & 0x0FFFFFFF; }
inline uint32_t rotr28(uint32_t x, int n) { return ((x >> n) | (x << (28 - n))) & 0x0FFFFFFF; }

// Bit n (1-based, first = most significant) of 8 bytes.
inline uint32_t bitOf(const unsigned char *b, int n) { return (b[(n - 1) >> 3] >> (7 - ((n - 1) & 7))) & 1; }

// l and r are full 32-bit halves, while c and d use only their low 28 bits. In each the first bit
// of the standard's numbering is the highest one used.
struct SoftWork {
  uint32_t l, r, c, d;
  unsigned char k[8];
  unsigned char out[8];
};

// Runs one round with the subkey taken from c and d as they stand, without shifting them. The
// caller must do the shifts, before the round when enciphering and after it when deciphering.
void softRound(SoftWork *w) {
  // PC-2 of the current halves: bit numbers 1..28 in c, 29..56 in d.
  uint32_t f = 0;
  for (int b = 0; b < 8; b++) {
    unsigned g = 0;
    for (int j = 0; j < 6; j++) {
      int n = Tab_KeyTr2[6 * b + j];
      // Entry 14 reads c shifted right by 14, and entry 41 reads d shifted right by 15. Six such
      // bits make the subkey group for one box, so no subkey is stored.
      uint32_t bit = n <= 28 ? (w->c >> (28 - n)) & 1 : (w->d >> (56 - n)) & 1;
      g = (g << 1) | bit;
    }
    // Group b of E(r) is r's bits 4b .. 4b+5, wrapping round.
    unsigned e = rotl32(w->r, (4 * b + 5) & 31) & 0x3F;
    // The masks do not overlap, so the eight shares can simply be joined by OR.
    f |= kMerged.word[e ^ g] & kMerged.mask[b];
  }
  uint32_t t = w->l ^ f;
  w->l = w->r;
  w->r = t;
}

}  // namespace

int DesRun(int direction, const char *form, const void *data, const void *key, void *out) {
  if (!data || !key || !out) return -1;
  // A NULL form counts as "C", and only the first character of form is looked at.
  char kind = form ? form[0] : 'C';
  DesWorkArea w;
  int rc = 0;
  if (kind == 'B' || kind == 'b') {
    const unsigned char *d = static_cast<const unsigned char *>(data);
    const unsigned char *k = static_cast<const unsigned char *>(key);
    for (int i = 0; i < 64; i++) {
      // Any non-zero entry becomes 1. The S-box index is built by weighting these bits, so a
      // larger value would point outside the table.
      w.data[i] = d[i] != 0;
      w.key[i] = k[i] != 0;
    }
    bitDes(&w, direction == -1);
    memcpy(out, w.out, 64);
  } else if (kind == 'H' || kind == 'h') {
    unsigned char bd[8], bk[8];
    // Both texts are converted before anything is written, which keeps out untouched on a bad
    // digit and lets out be the same buffer as data.
    if (hexToBytes(bd, static_cast<const char *>(data)) && hexToBytes(bk, static_cast<const char *>(key))) {
      bytesToBits(w.data, bd);
      bytesToBits(w.key, bk);
      bitDes(&w, direction == -1);
      bitsToBytes(bd, w.out);
      bytesToHex(static_cast<char *>(out), bd);
    } else {
      rc = -1;
    }
    explicit_bzero(bd, sizeof bd);
    explicit_bzero(bk, sizeof bk);
  } else {
    unsigned char bd[8];
    bytesToBits(w.data, static_cast<const unsigned char *>(data));
    bytesToBits(w.key, static_cast<const unsigned char *>(key));
    bitDes(&w, direction == -1);
    bitsToBytes(bd, w.out);
    memcpy(out, bd, 8);
    explicit_bzero(bd, sizeof bd);
  }
  // explicit_bzero is used because a compiler may drop a plain memset on a variable that is not
  // read again.
  explicit_bzero(&w, sizeof w);
  return rc;
}

int DesEncryptHex(char *data, const char *key) { return DesRun(1, "H", data, key, data); }

int DesDecryptHex(char *data, const char *key) { return DesRun(-1, "H", data, key, data); }

int DesEncryptZeroKey(unsigned char *block) { return DesRun(1, "C", block, kZeroKey, block); }

int DesDecryptZeroKey(unsigned char *block) { return DesRun(-1, "C", block, kZeroKey, block); }

int DesEncryptHexZeroKey(char *data) { return DesRun(1, "H", data, "0000000000000000", data); }

// Both inputs are converted to bytes before out is written, so out may be a or b. The digits 5 and
// 3 in the same place give 6.
int XorHexStr(const char *a, const char *b, char *out) {
  if (!a || !b || !out) return -1;
  unsigned char x[8], y[8];
  if (!hexToBytes(x, a) || !hexToBytes(y, b)) return -1;
  for (int i = 0; i < 8; i++) x[i] ^= y[i];
  bytesToHex(out, x);
  explicit_bzero(x, sizeof x);
  explicit_bzero(y, sizeof y);
  return 0;
}

void SoftDesBlock(unsigned char *out, const unsigned char *data, const unsigned char *key, int mode) {
  if (!out || !data || !key) return;
  SoftWork w;
  w.l = w.r = w.c = w.d = 0;
  // Each table entry adds one bit at the low end, so the first bit ends up highest. The first 32
  // entries fill l and the other 32 fill r.
  for (int i = 0; i < 32; i++) {
    w.l = (w.l << 1) | bitOf(data, Tab_InitialTr[i]);
    w.r = (w.r << 1) | bitOf(data, Tab_InitialTr[32 + i]);
  }
  for (int i = 0; i < 28; i++) {
    w.c = (w.c << 1) | bitOf(key, Tab_KeyTr1[i]);
    w.d = (w.d << 1) | bitOf(key, Tab_KeyTr1[28 + i]);
  }
  if (mode == 0) {
    for (int r = 0; r < 16; r++) {
      // The shift comes before the round because the first subkey is taken from halves already
      // moved by one place.
      w.c = rotl28(w.c, Tab_Rots[r]);
      w.d = rotl28(w.d, Tab_Rots[r]);
      softRound(&w);
    }
  } else {
    // After the sixteen left shifts (28 places) the halves are back where they
    // began: decipher from there, shifting right.
    for (int r = 15; r >= 0; r--) {
      // The unshifted halves equal those of round 16, so the first round here uses the last
      // subkey. Shifting right by Tab_Rots[15] afterwards gives the halves of round 15, and so on
      // down.
      softRound(&w);
      w.c = rotr28(w.c, Tab_Rots[r]);
      w.d = rotr28(w.d, Tab_Rots[r]);
    }
  }
  // Output R16 L16 through IP^-1.
  memset(w.out, 0, 8);
  for (int i = 0; i < 64; i++) {
    int n = Tab_FinalTr[i];
    // Numbers up to 32 refer to r because the halves are joined with r in front. The first entry,
    // 40, is therefore bit 8 of l, reached by a shift of 24.
    uint32_t bit = n <= 32 ? (w.r >> (32 - n)) & 1 : (w.l >> (64 - n)) & 1;
    w.out[i / 8] |= (unsigned char)(bit << (7 - i % 8));
  }
  memcpy(out, w.out, 8);
  explicit_bzero(&w, sizeof w);
}

int DesCrypt(int mode, const unsigned char *data, const unsigned char *key, unsigned char *out) {
  static const int kKeyLength[3] = {8, 16, 24};
  // The range check must come first, since mode / 2 indexes a table of three lengths. Mode 3 gives
  // index 1, a 16-byte key, and direction 1.
  if (mode < 0 || mode > 5) return 1;
  return TDEA(data, out, key, kKeyLength[mode / 2], mode % 2);
}

void CalcMac(int chaining, const unsigned char *key, const unsigned char *data, size_t length, unsigned char *out) {
  if (!key || !out || (!data && length)) return;
  unsigned char block[8] = {0};
  // The test is > 8, not >= 8, so that a full last block stays for the final encipherment. 16
  // bytes take one pass and leave 8, while 20 bytes take two passes and leave 4.
  while (length > 8) {
    for (int i = 0; i < 8; i++) block[i] ^= data[i];
    if (chaining == 0) DesCrypt(1, block, key, block);
    data += 8;
    length -= 8;
  }
  // Bytes past the end of a short last block are left as they are, which has the same effect as
  // filling the data with zeros.
  for (size_t i = 0; i < length; i++) block[i] ^= data[i];
  DesCrypt(1, block, key, out);
  explicit_bzero(block, sizeof block);
}
