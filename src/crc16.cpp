// CRC-16, polynomial 0x1021, MSB first, table-driven.
#include "crc16.h"

#include <stdint.h>

namespace {

struct CrcTable {
  uint16_t v[256];
};

// Entry i is what eight shift steps leave of byte i placed in the high half. For i = 1, seven
// plain shifts take 0x0100 to 0x8000, and the eighth drops the top bit and leaves 0x1021.
constexpr CrcTable makeTable() {
  CrcTable t{};
  for (unsigned i = 0; i < 256; i++) {
    uint16_t c = (uint16_t)(i << 8);
    for (int b = 0; b < 8; b++) c = (uint16_t)((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    t.v[i] = c;
  }
  return t;
}

constexpr CrcTable kTable = makeTable();

}  // namespace

extern "C" unsigned short CalcCRC16(const void *data, size_t length, unsigned short initial) {
  if (!data) return initial;
  const unsigned char *p = static_cast<const unsigned char *>(data);
  uint16_t crc = initial;
  while (length--) crc = (uint16_t)((crc << 8) ^ kTable.v[((crc >> 8) ^ *p++) & 0xFF]);
  return crc;
}
