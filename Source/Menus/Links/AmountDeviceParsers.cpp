// The amount devices' frames and the calculator's scrambled block, parsed on
// caller state with every length from the device bounded.
#include <stdio.h>
#include <string.h>

#include "AmountDevice.h"

namespace {

// A rial amount has at most 12 digits; the shared word takes up to INT32_MAX.
const int kMaxDigits = 12;
// Twelve digits fit an int64_t but not an int, so amounts are gathered in 64 bits and compared
// with this before the cast.
const int64_t kMaxAmount = 2147483647;

// kWaitStart must stay first: ExtDevScaleReset zeroes the struct and relies on 0 being the waiting
// state.
enum ScaleState { kWaitStart, kWaitSync, kTag, kLength, kDigits };

// Publishes as soon as the amount field is complete, without waiting for the end tag. For 00 17 06
// 03 '1' '5' '0' 0D 00 it publishes 150 at the '0' digit; the empty field with tag 13 then returns
// to waiting for a start.
void EndField(ExtDevScaleParser *p, ExtDevPublish publish, void *ctx) {
  if (p->tag == 6 && p->digits > 0 && p->value <= kMaxAmount && publish) publish((int)p->value, ctx);
  p->state = p->tag == 13 ? kWaitStart : kTag;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ExtDevScaleReset(ExtDevScaleParser *p) { memset(p, 0, sizeof *p); }

void ExtDevScaleFeed(ExtDevScaleParser *p, const unsigned char *bytes, size_t n, ExtDevPublish publish, void *ctx) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    switch (p->state) {
      case kWaitStart:
        if (b == 0x00) p->state = kWaitSync;
        break;
      // A repeated 0x00 keeps waiting for the sync byte, since the later zero may be the real
      // start: 00 00 17 is accepted.
      case kWaitSync: p->state = b == 0x17 ? kTag : b == 0x00 ? kWaitSync : kWaitStart; break;
      case kTag:
        p->tag = b;
        p->state = kLength;
        break;
      case kLength:
        p->left = b;
        p->value = 0;
        p->digits = 0;
        // An empty field has to end here, as no digit byte will come to count left down to 0.
        if (p->left == 0) EndField(p, publish, ctx);
        else p->state = kDigits;
        break;
      case kDigits:
        if (!IsDigit(b)) {
          p->state = kWaitStart;  // a broken frame is dropped
          break;
        }
        // A field may announce up to 255 digits, so adding stops at the thirteenth to keep value
        // from overflowing. Leading zeros count as digits too.
        if (p->digits < kMaxDigits + 1) {
          p->value = p->value * 10 + (b - '0');
          ++p->digits;
        }
        if (p->digits > kMaxDigits) p->value = kMaxAmount + 1;  // too long to be an amount
        if (--p->left == 0) EndField(p, publish, ctx);
        break;
    }
  }
}

// The path grows by two hex characters per level, so its length gives the depth. With 72 00 06 B1
// 04 81 02 35 30, the walk enters 72 (length 6), then B1 (length 4), reaches 81 with path
// "72B181", publishes 50 and returns 9.
int WalkExtDevTlv(const unsigned char *data, int length, const char *path, ExtDevPublish publish, void *ctx) {
  const size_t depth = strlen(path) / 2;
  int at = 0;
  while (at < length) {
    const unsigned char tag = data[at];
    int head = tag == 0x72 ? 3 : 2;
    if (at + head > length) break;
    const int len = data[at + head - 1];
    // Checked before value is used, so neither the digits loop nor the inner walk reads past the
    // data.
    if (at + head + len > length) break;
    const unsigned char *value = data + at + head;
    // Holds eight levels of two characters and the terminator; the depth test before the recursion
    // keeps paths within it.
    char inner[2 * EXTDEV_TLV_MAX_DEPTH + 1];
    snprintf(inner, sizeof inner, "%s%02X", path, tag);
    if (tag >= 0x80 && tag <= 0x8F) {
      if (strcmp(inner, "72B181") == 0 && len > 0 && len <= kMaxDigits) {
        int64_t v = 0;
        bool digits = true;
        for (int i = 0; i < len; ++i) {
          digits = digits && IsDigit(value[i]);
          v = v * 10 + (value[i] - '0');
        }
        if (digits && v <= kMaxAmount && publish) publish((int)v, ctx);
      }
    } else if (depth + 1 < EXTDEV_TLV_MAX_DEPTH) {
      // The result is not needed: a broken inner element ends only the inner walk, and the outer
      // one steps on by its own length.
      WalkExtDevTlv(value, len, inner, publish, ctx);
    }
    at += head + len;
  }
  return at;
}

enum TlvState { kTlvWaitStx, kTlvCountHigh, kTlvCountLow, kTlvData };

void ExtDevTlvReset(ExtDevTlvParser *p) {
  p->state = kTlvWaitStx;
  p->count = 0;
  p->got = 0;
}

void ExtDevTlvFeed(ExtDevTlvParser *p, const unsigned char *bytes, size_t n, ExtDevPublish publish, void *ctx) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    switch (p->state) {
      case kTlvWaitStx:
        if (b == 0x02) p->state = kTlvCountHigh;
        break;
      case kTlvCountHigh:
        // High byte first: 01 2C gives 256 + 44 = 300.
        p->count = b << 8;
        p->state = kTlvCountLow;
        break;
      case kTlvCountLow:
        p->count |= b;
        p->got = 0;
        // A count past the buffer, or one without room for the 0x01 byte, is no frame.
        p->state = p->count >= 1 && p->count <= EXTDEV_TLV_MAX_FRAME ? kTlvData : kTlvWaitStx;
        break;
      case kTlvData:
        // Stays in bounds because count was limited to the buffer size before this state. A 0x02
        // here is plain data, not a new start.
        p->data[p->got++] = b;
        if (p->got < p->count) break;
        // Walked only once the whole frame is in; a frame with another first byte is dropped.
        if (p->data[0] == 0x01) WalkExtDevTlv(p->data + 1, p->count - 1, "", publish, ctx);
        ExtDevTlvReset(p);
        break;
    }
  }
}

// Undoes ScrambleBlock step by step in reverse order, given equal tables. The last byte comes
// first, because the others were XORed with it before second was applied. With table 01 04, first
// 10 and second 40 (all hex), 31 32 scrambles to 26 46; here it goes 26 06, 20 06, 30 06, 30 36
// and back to 31 32.
void UnscrambleBlock(unsigned char *b, size_t n, const CalcScrambler &s) {
  if (n == 0) return;
  b[n - 1] ^= s.second;
  for (size_t i = n - 1; i-- > 0;) b[i] ^= b[n - 1];
  b[0] ^= s.first;
  for (size_t i = 1; i < n; ++i) b[i] ^= b[0];
  for (size_t i = 0; i < n; ++i) b[i] ^= s.unscrambleTable[i % 8];
}

void ScrambleBlock(unsigned char *b, size_t n, const CalcScrambler &s) {
  if (n == 0) return;
  for (size_t i = 0; i < n; ++i) b[i] ^= s.scrambleTable[i % 8];
  for (size_t i = 1; i < n; ++i) b[i] ^= b[0];
  b[0] ^= s.first;
  // Visits n - 2 down to 0, leaving out the last byte, which would otherwise clear itself. A block
  // of one byte skips the loop.
  for (size_t i = n - 1; i-- > 0;) b[i] ^= b[n - 1];
  b[n - 1] ^= s.second;
}

int CalcMessageAmount(const unsigned char *msg, size_t n, const CalcScrambler &s, char amount[13]) {
  // Set first, so each failure leaves an empty string.
  amount[0] = 0;
  // Tested before the length, so a silent line reads as empty rather than short.
  if (n == 0 || msg[0] == 0) return CALC_MESSAGE_EMPTY;
  // Needs 19 + 17 = 36 bytes. The amount at offsets 5 to 16 ends exactly with the block.
  if (n < CALC_BLOCK_AT + CALC_BLOCK_LEN) return CALC_MESSAGE_SHORT;
  unsigned char block[CALC_BLOCK_LEN];
  // Unscrambling works in place, so it runs on a copy and the message stays as received.
  memcpy(block, msg + CALC_BLOCK_AT, sizeof block);
  UnscrambleBlock(block, sizeof block, s);
  for (int i = 0; i < 12; ++i)
    if (!IsDigit(block[CALC_AMOUNT_AT + i])) return CALC_MESSAGE_BAD;
  memcpy(amount, block + CALC_AMOUNT_AT, 12);
  amount[12] = 0;
  return CALC_MESSAGE_OK;
}
