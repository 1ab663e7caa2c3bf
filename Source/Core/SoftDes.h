// DES (FIPS 46-3) on single 8-byte blocks in the program's own code, outside the
// terminal's key store. Two block routines give the same results: the
// bit-per-byte DesRun with its byte, bit-array and hexadecimal front ends, and
// the compact table-driven SoftDesBlock. Parity bits of the key are ignored.
//
// Every call keeps its subkeys and halves in a work area of its own, cleared
// before it returns: calls from several threads may overlap.
#ifndef ZAV_SOFTDES_H
#define ZAV_SOFTDES_H

#include <stddef.h>

// The standard's tables as 1-based bit numbers, each in a 64-byte slot whose
// tail is 0; the S-boxes as 4 rows of 16 values each.
extern const unsigned char Tab_InitialTr[64];  // IP
extern const unsigned char Tab_FinalTr[64];    // IP^-1
extern const unsigned char Tab_Swap[64];       // exchange of the 32-bit halves
extern const unsigned char Tab_KeyTr1[64];     // PC-1 (56 entries)
extern const unsigned char Tab_KeyTr2[64];     // PC-2 (48 entries)
extern const unsigned char Tab_Etr[64];        // E (48 entries)
extern const unsigned char Tab_Ptr[64];        // P (32 entries)
extern const unsigned char Tab_S[8][64];       // S1..S8
extern const unsigned char Tab_Rots[16];       // left shifts of the key schedule

// One DES operation. direction -1 deciphers, any other value enciphers.
// form "B"/"b": data, key and out are 64-entry bit arrays (one bit per byte, 0
// or 1, first bit of the block first); "H"/"h": texts of 16 hexadecimal digits
// 0-9 A-F, out receives 16 upper-case digits without a terminator; anything
// else (callers use "C"): 8 raw bytes each. out may be data.
// Returns 0, or -1 for a NULL pointer or a character that is not such a digit
// (out is then left untouched).
int DesRun(int direction, const char *form, const void *data, const void *key, void *out);

// The 16 digits of data are replaced by those of the cipher text (plain text);
// the character after them is left alone. Return as DesRun.
int DesEncryptHex(char *data, const char *key);
int DesDecryptHex(char *data, const char *key);

// Under the all-zero key, on 8 raw bytes or on 16 hexadecimal digits.
int DesEncryptZeroKey(unsigned char *block);
int DesDecryptZeroKey(unsigned char *block);
int DesEncryptHexZeroKey(char *data);

// out = a XOR b as 16 upper-case hexadecimal digits, no terminator. Returns 0,
// or -1 for a NULL pointer or a character outside 0-9 A-F (out untouched).
int XorHexStr(const char *a, const char *b, char *out);

// Compact DES: mode 0 enciphers, any other value deciphers. out may be data.
void SoftDesBlock(unsigned char *out, const unsigned char *data, const unsigned char *key, int mode);

// Over the library's TDEA: mode 0/1 deciphers/enciphers with an 8-byte key,
// 2/3 with a 16-byte key, 4/5 with a 24-byte key. Returns TDEA's result; any
// other mode does nothing and returns 1.
int DesCrypt(int mode, const unsigned char *data, const unsigned char *key, unsigned char *out);

// MAC over data in 8-byte blocks from a zero block, with single DES under an
// 8-byte key. chaining 0: CBC-MAC (ISO/IEC 9797-1 algorithm 1, the last block
// zero-filled); otherwise the XOR of all blocks enciphered once. Empty data
// gives the encipherment of the zero block.
void CalcMac(int chaining, const unsigned char *key, const unsigned char *data, size_t length, unsigned char *out);

#endif
