// CRC-16 with the CCITT polynomial 0x1021, most significant bit first, no
// reflection and no final XOR; the caller gives the initial value (0 for the
// XMODEM form, 0xFFFF for the common CCITT form). Successive calls chain:
// CalcCRC16(b, nb, CalcCRC16(a, na, init)) is the CRC of a followed by b.
#ifndef VARN_CRC16_H
#define VARN_CRC16_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

// A NULL data pointer returns the initial value.
unsigned short CalcCRC16(const void *data, size_t length, unsigned short initial);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
