// BER-TLV walkers over card answers. Everything here is outside input (D6):
// each length is checked against the bytes left before anything is read or copied.
#include "Tlv.h"

#include <string.h>

// Low five bits all set announce a second tag byte: 9F 02 is a two-byte tag, 5A a single one. This
// and the other helpers that take only obj get no buffer length, so obj must point at a complete
// object.
int TlvTagSize(const unsigned char *obj) {
  if (!obj) return 0;
  return (obj[0] & 0x1F) == 0x1F ? 2 : 1;
}

uint16_t TlvTagValue(const unsigned char *obj) {
  if (!obj) return 0;
  return TlvTagSize(obj) == 2 ? (uint16_t)(obj[0] << 8 | obj[1]) : obj[0];
}

int TlvLenSize(const unsigned char *obj) {
  if (!obj) return 0;
  unsigned char b = obj[TlvTagSize(obj)];
  // The low seven bits count the length bytes that follow: 0x82 makes a field of 3 bytes.
  return b < 0x80 ? 1 : 1 + (b & 0x7F);
}

uint16_t TlvLenValue(const unsigned char *obj) {
  if (!obj) return 0;
  const unsigned char *l = obj + TlvTagSize(obj);
  if (l[0] < 0x80) return l[0];
  if (l[0] == 0x81) return l[1];
  if (l[0] == 0x82) return (uint16_t)(l[1] << 8 | l[2]);
  // Marks length forms other than the short one, 81 and 82.
  return 0xFFFF;
}

uint16_t TlvTotalSize(const unsigned char *obj) {
  if (!obj) return 0;
  return (uint16_t)(TlvTagSize(obj) + TlvLenSize(obj) + TlvLenValue(obj));
}

int TlvIsConstructed(uint16_t tag) {
  // The flag sits in the first tag byte, which is the high byte of a two-byte tag: 0xBF0C is
  // constructed, 0x9F02 is not.
  unsigned first = tag < 256 ? tag : tag >> 8;
  return (first & 0x20) ? 1 : 0;
}

namespace {

// Tag and length fields of the object at buf within len bytes.
struct Head {
  int size;  // tag + length field
  uint16_t tag;
  uint32_t value;  // value length
};

// Success means that the whole object, value included, lies within len, so callers may copy or
// step over it without another test. 5A 02 12 34 gives size 2 and value 2; with len 3 it is
// refused.
bool ReadHead(const unsigned char *buf, uint64_t len, Head *h) {
  if (!buf || len < 2) return false;
  int ts = (buf[0] & 0x1F) == 0x1F ? 2 : 1;
  // Makes sure the first length byte exists before it is read.
  if ((uint64_t)ts + 1 > len) return false;
  unsigned char b = buf[ts];
  int ls;
  uint32_t v;
  if (b < 0x80) {
    ls = 1;
    v = b;
  } else if (b == 0x81 || b == 0x82) {
    ls = b == 0x81 ? 2 : 3;
    if ((uint64_t)ts + ls > len) return false;
    v = b == 0x81 ? buf[ts + 1] : (uint32_t)(buf[ts + 1] << 8 | buf[ts + 2]);
  } else {
    return false;
  }
  if ((uint64_t)ts + ls + v > len) return false;
  h->size = ts + ls;
  h->tag = ts == 2 ? (uint16_t)(buf[0] << 8 | buf[1]) : buf[0];
  h->value = v;
  return true;
}

// outSize holds the room in out on entry and the bytes written on return, or 0 on failure. A
// caller that reuses it must set it again.
bool CopyOut(unsigned char *out, uint16_t *outSize, const unsigned char *src, uint32_t n) {
  if (!outSize) return false;
  if (!out || n > *outSize) {
    *outSize = 0;
    return false;
  }
  memcpy(out, src, n);
  *outSize = (uint16_t)n;
  return true;
}

// Deepest nesting searched; a 512-byte answer cannot nest deeper than 256.
constexpr int kMaxDepth = 256;

}  // namespace

long TlvObjectSize(const unsigned char *buf, uint64_t len) {
  Head h;
  return ReadHead(buf, len, &h) ? (long)(h.size + h.value) : -1;
}

// Counts objects of the top level only and stops at the first malformed one, keeping the count so
// far.
uint64_t TlvCount(const unsigned char *buf, uint64_t len) {
  uint64_t n = 0, at = 0;
  Head h;
  while (at < len && ReadHead(buf + at, len - at, &h)) {
    at += (uint64_t)h.size + h.value;
    n++;
  }
  return n;
}

int64_t TlvCopyNth(unsigned char *out, uint16_t *outSize, const unsigned char *buf, uint64_t len, uint64_t n) {
  uint64_t at = 0;
  Head h;
  for (uint64_t i = 0; at < len && ReadHead(buf + at, len - at, &h); i++) {
    uint32_t whole = (uint32_t)h.size + h.value;
    // n counts from 0, and the copy includes tag and length.
    if (i == n) return CopyOut(out, outSize, buf + at, whole) ? (int64_t)n : -1;
    at += whole;
  }
  if (outSize) *outSize = 0;
  return -1;
}

int TlvFindTagDeep(unsigned char *out, uint16_t *outSize, const unsigned char *buf, uint64_t len, uint16_t tag) {
  // Pre-order walk without recursion: ends[] holds where each open level stops.
  uint64_t ends[kMaxDepth];
  int depth = 0;
  uint64_t at = 0, end = len;
  Head h;
  for (;;) {
    while (at == end && depth > 0) end = ends[--depth];
    if (at >= end || !ReadHead(buf + at, end - at, &h)) break;
    // The first match ends the search, even if it does not fit out; then the result is 0.
    if (h.tag == tag) return CopyOut(out, outSize, buf + at, (uint32_t)h.size + h.value) ? 1 : 0;
    if (TlvIsConstructed(h.tag) && h.value > 0) {
      if (depth == kMaxDepth) break;
      ends[depth++] = end;
      // Goes down into the value and keeps the outer end for the return. In 70 04 5A 02 12 34 the
      // end becomes 6 and the walk goes on at offset 2. end must be set before at moves, as it is
      // computed from the object's start.
      end = at + h.size + h.value;
      at += h.size;
    } else {
      at += (uint64_t)h.size + h.value;
    }
  }
  if (outSize) *outSize = 0;
  return 0;
}

// Returns the value's length, so 0 is an empty value and -1 a failure.
int TlvCopyValue(unsigned char *out, uint16_t *outSize, const unsigned char *obj) {
  if (!obj) {
    if (outSize) *outSize = 0;
    return -1;
  }
  int head = TlvTagSize(obj) + TlvLenSize(obj);
  uint16_t n = TlvLenValue(obj);
  return CopyOut(out, outSize, obj + head, n) ? n : -1;
}

int FindTlv(const unsigned char *buf, uint64_t len, unsigned char *out, uint16_t *outSize, uint16_t tag) {
  return TlvFindTagDeep(out, outSize, buf, len, tag);
}

int GetTlvValue(const unsigned char *buf, uint64_t len, unsigned char *out, uint16_t *outSize, uint16_t tag) {
  unsigned char work[256];
  memset(work, 0, sizeof work);
  uint16_t size = sizeof work;
  // The object with its tag and length must fit the 256 bytes of work; a larger one counts as not
  // found.
  if (TlvFindTagDeep(work, &size, buf, len, tag) != 1) {
    if (outSize) *outSize = 0;
    return 0;
  }
  Head h;
  // Cannot fail here: the search accepted these same bytes as a whole object.
  ReadHead(work, size, &h);
  // A result of 0 stands for an empty value as well as for one that does not fit.
  int r = CopyOut(out, outSize, work + h.size, h.value) ? (int)h.value : 0;
  memset(work, 0, sizeof work);
  return r;
}
