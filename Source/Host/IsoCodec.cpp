#include "IsoCodec.h"

#include <stdio.h>
#include <string.h>

namespace {

int FailResult(int fieldNo) { return fieldNo == 0 ? ISO_ERR_MTI : -fieldNo; }

// Always carried in both directions, whatever the bitmap says.
bool AlwaysPresent(int fieldNo) { return fieldNo == 0 || fieldNo == 1 || fieldNo == 3; }

int DigitValue(unsigned char c, bool track, bool fixed) {
  if (track && fixed) return c & 0x0F;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c & 0x0F;
}

char NibbleChar(int v, bool track) {
  if (track) return static_cast<char>('0' + v);
  return NibbleToHexChar(v);
}

size_t TextLength(const unsigned char *slot, size_t maxLen) {
  // One byte beyond MaxLen tells a too-long text; the slot has two spare bytes.
  const void *nul = memchr(slot, 0, maxLen + 1);
  return nul ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - slot) : maxLen + 1;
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
  const unsigned char *bitmap = nullptr;
  {
    size_t off = 0;
    for (const IsoFieldDef *d = table; d->DataType != ISO_END; ++d) {
      if (d->FieldNo == 1) {
        bitmap = image + off;
        break;
      }
      off += d->MaxLen + 2u;
    }
  }
  if (!bitmap) return -1;

  size_t pos = 0;
  size_t off = 0;
  for (const IsoFieldDef *d = table; d->DataType != ISO_END && d->FieldNo <= 64; ++d) {
    const int f = d->FieldNo;
    const unsigned char *slot = image + off;
    off += d->MaxLen + 2u;
    if (!AlwaysPresent(f) && !BitmapTestBit(bitmap, f)) continue;

    const bool binary = d->DataType == ISO_BINARY;
    const bool fixed = d->LenType == ISO_FIXED;
    const unsigned char *data = slot;
    size_t n;
    if (binary && fixed) {
      n = d->MaxLen;
    } else if (binary) {
      n = (static_cast<size_t>(slot[0]) << 8) | slot[1];
      data = slot + 2;
    } else {
      n = TextLength(slot, d->MaxLen);
    }
    if (n > d->MaxLen) {
      printf("iInLen>pAttr->uiLength:%d , iFieldNo:%d \n", static_cast<int>(n), f);
      printf("iRet<=0 , iFieldNo:%d \n", f);
      return FailResult(f);
    }
    if (n == 0 || (d->LenType == ISO_LLVAR && n > 99)) {
      printf("iRet<=0 , iFieldNo:%d \n", f);
      return FailResult(f);
    }

    const size_t prefix = d->LenType == ISO_LLVAR ? 1 : d->LenType == ISO_LLLVAR ? 2 : 0;
    const bool digits = d->DataType == ISO_BCD || d->DataType == ISO_TRACK;
    const size_t width = fixed ? d->MaxLen : n;
    const size_t bytes = digits ? (width + 1) / 2 : width;
    if (pos + prefix + bytes > outMax) {
      printf("iRet<=0 , iFieldNo:%d \n", f);
      return FailResult(f);
    }

    unsigned char *o = out + pos;
    if (d->LenType == ISO_LLVAR) {
      *o++ = ByteToBcd(static_cast<int>(n));
    } else if (d->LenType == ISO_LLLVAR) {
      *o++ = static_cast<unsigned char>(n / 100);
      *o++ = ByteToBcd(static_cast<int>(n % 100));
    }
    if (!digits) {
      memcpy(o, data, n);
      if (fixed && n < d->MaxLen) memset(o + n, ' ', d->MaxLen - n);  // ASCII: left-justified
    } else {
      const bool track = d->DataType == ISO_TRACK;
      memset(o, 0, bytes);
      if (fixed) {
        // Right-justified, taken pairwise from the end of the text.
        for (size_t k = 0; k < n; ++k) {
          const int v = DigitValue(data[n - 1 - k], track, true);
          unsigned char &b = o[bytes - 1 - k / 2];
          b |= (k % 2 == 0) ? v : (v << 4);
        }
      } else {
        for (size_t i = 0; i < n; ++i) {
          const int v = DigitValue(data[i], track, false);
          o[i / 2] |= (i % 2 == 0) ? (v << 4) : v;
        }
      }
    }
    pos += prefix + bytes;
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
  if (BitmapTestBit(bitmap, 1)) return -1;  // no secondary bitmap in this protocol

  size_t pos = 0;
  size_t off = 0;
  const IsoFieldDef *d = table;
  for (int f = 0; f <= 64; ++f) {
    const bool hasRow = d->DataType != ISO_END && d->FieldNo == f;
    const bool present = AlwaysPresent(f) || BitmapTestBit(bitmap, f);
    if (!hasRow) {
      // A field without a row has no known length: the rest cannot be read.
      if (present) return FailResult(f);
      continue;
    }
    unsigned char *slot = image + off;
    off += d->MaxLen + 2u;
    const IsoFieldDef &def = *d++;
    if (!present) continue;  // an absent field keeps its slot as it was

    memset(slot, 0, def.MaxLen + 2u);
    size_t n;
    if (def.LenType == ISO_LLVAR) {
      if (pos + 1 > msgLen) return FailResult(f);
      n = (msg[pos] >> 4) * 10u + (msg[pos] & 0x0F);
      pos += 1;
    } else if (def.LenType == ISO_LLLVAR) {
      if (pos + 2 > msgLen) return FailResult(f);
      n = (msg[pos] & 0x0F) * 100u + (msg[pos + 1] >> 4) * 10u + (msg[pos + 1] & 0x0F);
      pos += 2;
    } else {
      n = def.MaxLen;
    }
    if (n > def.MaxLen) return FailResult(f);

    const bool digits = def.DataType == ISO_BCD || def.DataType == ISO_TRACK;
    const size_t bytes = digits ? (n + 1) / 2 : n;
    if (pos + bytes > msgLen) return FailResult(f);
    const unsigned char *in = msg + pos;
    pos += bytes;

    if (!digits) {
      if (def.DataType == ISO_BINARY && def.LenType != ISO_FIXED) {
        slot[0] = static_cast<unsigned char>(n >> 8);
        slot[1] = static_cast<unsigned char>(n);
        memcpy(slot + 2, in, n);
      } else {
        memcpy(slot, in, n);
      }
      continue;
    }
    const bool track = def.DataType == ISO_TRACK;
    // Fixed fields are right-justified: an odd length starts with a pad nibble.
    const size_t skip = (def.LenType == ISO_FIXED && (n % 2)) ? 1 : 0;
    for (size_t i = 0; i < n; ++i) {
      const size_t nib = i + skip;
      const unsigned char b = in[nib / 2];
      const int v = (nib % 2 == 0) ? (b >> 4) : (b & 0x0F);
      slot[i] = static_cast<unsigned char>(NibbleChar(v, track));
    }
  }
  return 0;
}

int BitmapLength(const unsigned char *bitmap, int avail) {
  int len = 8;
  while (len + 8 <= avail && (bitmap[len - 8] & 0x80)) len += 8;
  return len;
}

void BitmapSetBit(unsigned char *bitmap, int n) {
  if (n < 1 || n > 8 * BitmapLength(bitmap)) return;
  bitmap[(n - 1) / 8] |= static_cast<unsigned char>(0x80 >> ((n - 1) % 8));
}

void BitmapClearBit(unsigned char *bitmap, int n) {
  if (n < 1 || n > 8 * BitmapLength(bitmap)) return;
  bitmap[(n - 1) / 8] &= static_cast<unsigned char>(~(0x80 >> ((n - 1) % 8)));
}

int BitmapTestBit(const unsigned char *bitmap, int n) {
  if (n < 1 || n > 8 * BitmapLength(bitmap)) return 0;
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

char NibbleToHexChar(int nibble) {
  nibble &= 0x0F;
  return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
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
