#include "IsoCodec.h"

#include "Conv.h"

#include <stdio.h>
#include <string.h>

namespace {

int FailResult(int fieldNo) { return fieldNo == 0 ? ISO_ERR_MTI : -fieldNo; }

// How a field travels, worked out once per row so that each field of a
// message costs one switch.
enum Form : uint8_t {
  kNone,        // no row: nothing known of it
  kFixedBytes,  // raw bytes, MaxLen of them
  kVarBytes,    // length word and bytes in the slot, a length prefix on the wire
  kFixedText,   // text left-justified and space-filled to MaxLen
  kVarText,     // text behind a length prefix
  kFixedBcd,    // hex digits right-justified in (MaxLen + 1) / 2 bytes
  kFixedTrack,  // track digits the same way, each character's low bits
  kVarBcd,      // hex digits behind a length prefix
  kVarTrack,    // track digits behind a length prefix
};

struct FieldForm {
  uint32_t off;    // slot offset in the image
  uint16_t max;    // MaxLen
  uint8_t form;    // Form
  uint8_t prefix;  // length prefix bytes: 0, 1 (LLVAR) or 2 (LLLVAR)
};

// Each field number's form and slot: built once for the field table, so that
// a message costs a walk over its set bits, not over every field.
struct Layout {
  FieldForm f[65];
};

constexpr uint8_t FormOf(const IsoFieldDef &d) {
  const bool fixed = d.LenType == ISO_FIXED;
  switch (d.DataType) {
    case ISO_BINARY: return fixed ? kFixedBytes : kVarBytes;
    case ISO_BCD: return fixed ? kFixedBcd : kVarBcd;
    case ISO_TRACK: return fixed ? kFixedTrack : kVarTrack;
    default: return fixed ? kFixedText : kVarText;
  }
}

constexpr Layout MakeLayout(const IsoFieldDef *table) {
  Layout l{};
  uint32_t off = 0;
  for (const IsoFieldDef *d = table; d->DataType != ISO_END; ++d) {
    if (d->FieldNo >= 0 && d->FieldNo <= 64) {
      l.f[d->FieldNo] = {off, d->MaxLen, FormOf(*d),
                         static_cast<uint8_t>(d->LenType == ISO_LLVAR    ? 1
                                              : d->LenType == ISO_LLLVAR ? 2
                                                                         : 0)};
    }
    off += d->MaxLen + 2u;
  }
  return l;
}

constexpr Layout kDefaultLayout = MakeLayout(g_IsoFieldDefinition);

const Layout &LayoutOf(const IsoFieldDef *table, Layout &scratch) {
  if (table == g_IsoFieldDefinition) return kDefaultLayout;
  scratch = MakeLayout(table);
  return scratch;
}

// Bit 64 - f of a set word stands for field f. Fields 1 and 3 travel whatever
// the bitmap says, as does the message type, which goes before them all.
constexpr uint64_t kAlways = (1ull << 63) | (1ull << 61);

// The next field number of the set, taken off it; -1 when none is left.
inline int NextField(uint64_t &set) {
  if (!set) return -1;
  const int f = 1 + __builtin_clzll(set);
  set ^= 1ull << (64 - f);
  return f;
}

inline uint64_t BitmapWord(const unsigned char *b) {
  uint64_t w;
  memcpy(&w, b, 8);
  return __builtin_bswap64(w);
}

inline unsigned char Bcd2(size_t v) { return static_cast<unsigned char>(((v / 10) << 4) | (v % 10)); }

// Clears the rest of a slot; most rests are the two spare bytes.
inline void ClearRest(unsigned char *p, size_t n) {
  if (n == 2) {
    p[0] = p[1] = 0;
  } else if (n) {
    memset(p, 0, n);
  }
}

// Nibble value of a digit text's character: hex letters of either case, any
// other character by its low four bits (so '=' is D).
struct NibbleTable {
  unsigned char v[256];
};
constexpr NibbleTable MakeNibbles() {
  NibbleTable t{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 'A' && c <= 'F') t.v[c] = static_cast<unsigned char>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') t.v[c] = static_cast<unsigned char>(c - 'a' + 10);
    else t.v[c] = static_cast<unsigned char>(c & 0x0F);
  }
  return t;
}
constexpr NibbleTable kNibble = MakeNibbles();

// The two characters of a packed byte: hex digits, or track digits where the
// nibbles above 9 read as the characters after '9' (D is '=').
struct PairTable {
  char c[256][2];
};
constexpr PairTable MakePairs(bool track) {
  PairTable t{};
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 2; ++k) {
      const int v = k == 0 ? b >> 4 : b & 0x0F;
      t.c[b][k] = static_cast<char>(track ? '0' + v : (v < 10 ? '0' + v : 'A' + v - 10));
    }
  return t;
}
constexpr PairTable kHexPairs = MakePairs(false);
constexpr PairTable kTrackPairs = MakePairs(true);

size_t TextLength(const unsigned char *slot, size_t maxLen) {
  // One byte beyond MaxLen tells a too-long text; the slot has two spare bytes.
  if (maxLen < 8) {
    size_t n = 0;
    while (n <= maxLen && slot[n]) ++n;
    return n;
  }
  const void *nul = memchr(slot, 0, maxLen + 1);
  return nul ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - slot) : maxLen + 1;
}

// n digits right-justified in bytes: leading zero nibbles, the text's last
// digit in the last low nibble. A track field's fixed form keeps only each
// character's low bits.
void PackFixedDigits(unsigned char *o, size_t bytes, const unsigned char *data, size_t n, bool lowBits) {
  unsigned char *e = o + bytes;
  const unsigned char *s = data + n;
  size_t k = n;
  if (lowBits) {
    for (; k >= 2; k -= 2, s -= 2) *--e = static_cast<unsigned char>(((s[-2] & 0x0F) << 4) | (s[-1] & 0x0F));
    if (k) *--e = s[-1] & 0x0F;
  } else {
    for (; k >= 4; k -= 4, s -= 4) {
      e -= 2;
      e[0] = static_cast<unsigned char>((kNibble.v[s[-4]] << 4) | kNibble.v[s[-3]]);
      e[1] = static_cast<unsigned char>((kNibble.v[s[-2]] << 4) | kNibble.v[s[-1]]);
    }
    for (; k >= 2; k -= 2, s -= 2) *--e = static_cast<unsigned char>((kNibble.v[s[-2]] << 4) | kNibble.v[s[-1]]);
    if (k) *--e = kNibble.v[s[-1]];
  }
  if (e > o) memset(o, 0, static_cast<size_t>(e - o));
}

// n digits left-justified: an odd count leaves the last low nibble 0.
void PackVarDigits(unsigned char *o, const unsigned char *data, size_t n) {
  size_t i = 0;
  for (; i + 3 < n; i += 4, o += 2) {
    o[0] = static_cast<unsigned char>((kNibble.v[data[i]] << 4) | kNibble.v[data[i + 1]]);
    o[1] = static_cast<unsigned char>((kNibble.v[data[i + 2]] << 4) | kNibble.v[data[i + 3]]);
  }
  for (; i + 1 < n; i += 2) *o++ = static_cast<unsigned char>((kNibble.v[data[i]] << 4) | kNibble.v[data[i + 1]]);
  if (i < n) *o = static_cast<unsigned char>(kNibble.v[data[i]] << 4);
}

}  // namespace

const IsoFieldDef *IsoFieldFind(const IsoFieldDef *table, int fieldNo) {
  if (!table) return nullptr;
  for (const IsoFieldDef *d = table; d->DataType != ISO_END; ++d)
    if (d->FieldNo == fieldNo) return d;
  return nullptr;
}

int IsoPack(const IsoFieldDef *table, const unsigned char *image, unsigned char *out, unsigned short *outLen,
            unsigned short outMax) {
  if (!table || !image || !out || !outLen) return ISO_ERR_MTI;
  Layout scratch;
  const Layout &l = LayoutOf(table, scratch);
  if (l.f[1].form == kNone) return -1;
  const unsigned char *bitmap = image + l.f[1].off;

  size_t pos = 0;
  // Field numbers in ascending order, each set bit once; a set bit without a
  // row has nothing to send.
  uint64_t set = kAlways | BitmapWord(bitmap);
  for (int f = 0; f >= 0; f = NextField(set)) {
    const FieldForm &d = l.f[f];
    if (d.form == kNone) continue;
    const unsigned char *slot = image + d.off;
    const unsigned char *data = slot;
    size_t n;
    if (d.form == kFixedBytes) {
      n = d.max;
    } else if (d.form == kVarBytes) {
      n = (static_cast<size_t>(slot[0]) << 8) | slot[1];
      data = slot + 2;
    } else {
      n = TextLength(slot, d.max);
    }
    if (n > d.max) {
      printf("iInLen>pAttr->uiLength:%d , iFieldNo:%d \n", static_cast<int>(n), f);
      printf("iRet<=0 , iFieldNo:%d \n", f);
      return FailResult(f);
    }
    if (n == 0 || (d.prefix == 1 && n > 99)) {
      printf("iRet<=0 , iFieldNo:%d \n", f);
      return FailResult(f);
    }

    const bool digits = d.form >= kFixedBcd;
    const size_t width = d.prefix ? n : d.max;
    const size_t bytes = digits ? (width + 1) / 2 : width;
    if (pos + d.prefix + bytes > outMax) {
      printf("iRet<=0 , iFieldNo:%d \n", f);
      return FailResult(f);
    }

    unsigned char *o = out + pos;
    if (d.prefix == 1) {
      *o++ = Bcd2(n);
    } else if (d.prefix == 2) {
      *o++ = static_cast<unsigned char>(n / 100);
      *o++ = Bcd2(n % 100);
    }
    switch (d.form) {
      case kFixedText:
        memcpy(o, data, n);
        if (n < d.max) memset(o + n, ' ', d.max - n);  // left-justified
        break;
      case kFixedBcd:
      case kFixedTrack: PackFixedDigits(o, bytes, data, n, d.form == kFixedTrack); break;
      case kVarBcd:
      case kVarTrack: PackVarDigits(o, data, n); break;
      default: memcpy(o, data, n); break;
    }
    pos += d.prefix + bytes;
  }
  *outLen = static_cast<unsigned short>(pos);
  return 1;
}

int IsoUnpack(const IsoFieldDef *table, const unsigned char *msg, unsigned short msgLen, unsigned char *image) {
  if (!table || !msg || !image) return ISO_ERR_MTI;
  // Message type and the primary bitmap come first; the bitmap decides the rest.
  if (msgLen < 2) return ISO_ERR_MTI;
  if (msgLen < 10) return -1;
  const unsigned char *bitmap = msg + 2;
  if (bitmap[0] & 0x80) return -1;  // no secondary bitmap in this protocol
  Layout scratch;
  const Layout &l = LayoutOf(table, scratch);

  size_t pos = 0;
  uint64_t set = kAlways | BitmapWord(bitmap);
  for (int f = 0; f >= 0; f = NextField(set)) {
    const FieldForm &d = l.f[f];
    // A field without a row has no known length: the rest cannot be read.
    if (d.form == kNone) return FailResult(f);
    unsigned char *slot = image + d.off;
    const size_t slotSize = d.max + 2u;
    // A field that fails leaves its slot cleared, as if read as nothing.
    auto fail = [&] {
      memset(slot, 0, slotSize);
      return FailResult(f);
    };

    size_t n = d.max;
    if (d.prefix) {
      if (pos + d.prefix > msgLen) return fail();
      const unsigned char *p = msg + pos;
      n = d.prefix == 1 ? (p[0] >> 4) * 10u + (p[0] & 0x0F) : (p[0] & 0x0F) * 100u + (p[1] >> 4) * 10u + (p[1] & 0x0F);
      pos += d.prefix;
      if (n > d.max) return fail();
    }

    const bool digits = d.form >= kFixedBcd;
    const size_t bytes = digits ? (n + 1) / 2 : n;
    if (pos + bytes > msgLen) return fail();
    const unsigned char *in = msg + pos;
    pos += bytes;

    size_t used = n;  // bytes of the slot written; the rest is cleared
    if (d.form == kVarBytes) {
      slot[0] = static_cast<unsigned char>(n >> 8);
      slot[1] = static_cast<unsigned char>(n);
      memcpy(slot + 2, in, n);
      used = n + 2;
    } else if (!digits) {
      memcpy(slot, in, n);
    } else {
      const PairTable &pairs = d.form == kFixedTrack || d.form == kVarTrack ? kTrackPairs : kHexPairs;
      char *o = reinterpret_cast<char *>(slot);
      size_t i = 0;
      // Fixed fields are right-justified: an odd length starts with a pad nibble.
      if (!d.prefix && (n % 2)) {
        *o++ = pairs.c[*in++][1];
        i = 1;
      }
      for (; i + 3 < n; i += 4, o += 4, in += 2) {
        memcpy(o, pairs.c[in[0]], 2);
        memcpy(o + 2, pairs.c[in[1]], 2);
      }
      for (; i + 1 < n; i += 2, o += 2) memcpy(o, pairs.c[*in++], 2);
      if (i < n) *o = pairs.c[*in][0];
    }
    ClearRest(slot + used, slotSize - used);
  }
  return 0;
}

int BitmapLength(const unsigned char *bitmap, int avail) {
  int len = 8;
  while (len + 8 <= avail && (bitmap[len - 8] & 0x80)) len += 8;
  return len;
}

// A bitmap read without a length is one group of 64 fields.
void BitmapSetBit(unsigned char *bitmap, int n) {
  if (n < 1 || n > 64) return;
  bitmap[(n - 1) / 8] |= static_cast<unsigned char>(0x80 >> ((n - 1) % 8));
}

void BitmapClearBit(unsigned char *bitmap, int n) {
  if (n < 1 || n > 64) return;
  bitmap[(n - 1) / 8] &= static_cast<unsigned char>(~(0x80 >> ((n - 1) % 8)));
}

int BitmapTestBit(const unsigned char *bitmap, int n) {
  if (n < 1 || n > 64) return 0;
  return (bitmap[(n - 1) / 8] & (0x80 >> ((n - 1) % 8))) != 0;
}

unsigned char ByteToBcd(int value) { return static_cast<unsigned char>(((value / 10) << 4) | (value % 10)); }

int BcdToByte(unsigned char b) { return (b >> 4) * 10 + (b & 0x0F); }

int IntToDecStr(char *buf, unsigned long value, int width) {
  width &= 0xFF;
  char digits[24];
  int nd = 0;
  do {
    digits[nd++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  int len = 0;
  for (int i = nd; i < width; ++i) buf[len++] = '0';
  while (nd) buf[len++] = digits[--nd];
  buf[len] = 0;
  return len;
}

int BinToHexText(char *out, const unsigned char *bytes, int n) {
  for (int i = 0; i < n; ++i) {
    out[2 * i] = NibbleToHexChar(bytes[i] >> 4);
    out[2 * i + 1] = NibbleToHexChar(bytes[i]);
  }
  out[n > 0 ? 2 * n : 0] = 0;
  return n > 0 ? 2 * n : 0;
}

void IsoSetText(unsigned char *image, int fieldNo, const char *text) {
  const int max = IsoSlotMaxLen(fieldNo);
  if (max == 0) return;
  unsigned char *slot = IsoSlot(image, fieldNo);
  memset(slot, 0, max + 2u);
  const size_t n = text ? strnlen(text, max + 1u) : 0;
  if (n <= static_cast<size_t>(max)) memcpy(slot, text, n);
}

void IsoSetBytes(unsigned char *image, int fieldNo, const void *data, int n) {
  const int max = IsoSlotMaxLen(fieldNo);
  if (max == 0) return;
  unsigned char *slot = IsoSlot(image, fieldNo);
  memset(slot, 0, max + 2u);
  if (n <= 0 || n > max || !data) return;
  slot[0] = static_cast<unsigned char>(n >> 8);
  slot[1] = static_cast<unsigned char>(n);
  memcpy(slot + 2, data, n);
}

int IsoGetLength(const unsigned char *image, int fieldNo) {
  const IsoFieldDef *d = IsoFieldFind(g_IsoFieldDefinition, fieldNo);
  if (!d) return 0;
  const unsigned char *slot = IsoSlot(image, fieldNo);
  if (d->DataType == ISO_BINARY && d->LenType == ISO_FIXED) return d->MaxLen;
  if (d->DataType == ISO_BINARY) return (slot[0] << 8) | slot[1];
  return static_cast<int>(strnlen(reinterpret_cast<const char *>(slot), d->MaxLen));
}
