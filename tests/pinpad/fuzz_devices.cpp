// libFuzzer target: what the amount devices and the PIN pad's peer send, on
// untrusted bytes: the scale and TLV frames fed whole and byte by byte, the TLV
// walk, the calculator's message, and the PIN pad's reply and command texts.
// The input is copied to a buffer of exactly its size, so a read past it is caught.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "AmountDevice.h"
#include "PinpadProtocol.h"

namespace {

void Check(int amount, void *) {
  if (amount < 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  unsigned char *bytes = (unsigned char *)malloc(size ? size : 1);
  memcpy(bytes, data, size);

  ExtDevScaleParser scale;
  ExtDevScaleReset(&scale);
  ExtDevScaleFeed(&scale, bytes, size, Check, nullptr);
  ExtDevTlvParser tlv;
  ExtDevTlvReset(&tlv);
  for (size_t i = 0; i < size; ++i) ExtDevTlvFeed(&tlv, bytes + i, 1, Check, nullptr);
  if (tlv.got < 0 || tlv.got > EXTDEV_TLV_MAX_FRAME) abort();
  int used = WalkExtDevTlv(bytes, (int)size, "", Check, nullptr);
  if (used < 0 || (size_t)used > size) abort();

  CalcScrambler s = {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, 0x11, 0x22};
  char amount[13];
  if (CalcMessageAmount(bytes, size, s, amount) == CALC_MESSAGE_OK && strlen(amount) != 12) abort();

  const char *text = (const char *)bytes;
  PinpadReply r;
  PinpadParseReply(text, size, &r);
  if (r.trackOk && (strlen(r.track) < 2 || strlen(r.pan) < PINPAD_MIN_PAN || strlen(r.pan) > PINPAD_MAX_PAN)) abort();
  if (r.pinOk && strlen(r.pinHex) != PINPAD_PIN_HEX) abort();
  PinpadField f[6];
  int n = PinpadSplit(text, size, f, 6);
  for (int i = 0; i < n; ++i)
    if (f[i].p < text || f[i].p + f[i].n > text + size) abort();
  PinpadCommandOf(text, size);
  PinpadDateTimeValid(text, size);
  char grouped[24];
  PinpadGroupedAmount(text, size, grouped, sizeof grouped);
  free(bytes);
  return 0;
}
