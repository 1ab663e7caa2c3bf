// libFuzzer target: any answer the host may send goes through the unpacker
// without reading past it, and whatever unpacks packs and unpacks again.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "IsoCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > ISO_FRAME_SIZE) return 0;  // the receive buffer holds no more
  static unsigned char image[ISO_IMAGE_SIZE];
  static unsigned char again[ISO_IMAGE_SIZE];
  static unsigned char out[ISO_FRAME_SIZE];
  memset(image, 0, sizeof image);
  if (IsoUnpack(g_IsoFieldDefinition, data, static_cast<unsigned short>(size), image) != 0) return 0;
  unsigned short len = 0;
  if (IsoPack(g_IsoFieldDefinition, image, out, &len, sizeof out) != 1) return 0;
  if (len > sizeof out) __builtin_trap();
  memset(again, 0, sizeof again);
  if (IsoUnpack(g_IsoFieldDefinition, out, len, again) != 0) __builtin_trap();
  return 0;
}
