// libFuzzer target: any card answer goes through the TLV walkers without a
// read past it, and whatever they hand back lies inside the answer.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Tlv.h"

static void Check(bool ok) {
  if (!ok) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size heap copy, so that AddressSanitizer sees any byte read past it.
  unsigned char *buf = new unsigned char[size ? size : 1];
  memcpy(buf, data, size);
  uint64_t n = TlvCount(buf, size);
  unsigned char out[512];
  uint64_t used = 0;
  for (uint64_t i = 0; i <= n; i++) {
    uint16_t os = sizeof out;
    int64_t r = TlvCopyNth(out, &os, buf, size, i);
    if (i == n) {
      Check(r == -1 && os == 0);
      break;
    }
    // The walkers agree on where each object lies, and copy it only when it fits.
    long whole = TlvObjectSize(buf + used, size - used);
    Check(whole > 0 && used + (uint64_t)whole <= size);
    if (whole <= (long)sizeof out) {
      Check(r == (int64_t)i && os == whole && memcmp(out, buf + used, os) == 0);
    } else {
      Check(r == -1 && os == 0);
    }
    used += (uint64_t)whole;
  }
  static const uint16_t tags[] = {0x4F, 0x50, 0x57,   0x5A,   0x61,   0x6F,   0x70,   0x77,
                                  0x82, 0x84, 0x9F26, 0x9F10, 0x5F34, 0xBF0C, 0x9F60, 0x00};
  for (uint16_t tag : tags) {
    uint16_t os = sizeof out;
    if (FindTlv(buf, size, out, &os, tag) == 1) {
      Check(os >= 2 && os <= size && TlvObjectSize(out, os) == os && TlvTagValue(out) == tag);
      unsigned char v[512];
      uint16_t vs = sizeof v;
      Check(TlvCopyValue(v, &vs, out) == (int)vs);
    } else {
      Check(os == 0);
    }
    unsigned char v[256];
    uint16_t vs = sizeof v;
    int len = GetTlvValue(buf, size, v, &vs, tag);
    Check(len == vs && len <= 253);
  }
  delete[] buf;
  return 0;
}
