// Single and triple DES on one 8-byte block.
//
// Every call builds its key schedule in its own work area and clears it before
// returning: calls from several threads may overlap.
#ifndef VARN_TDES_H
#define VARN_TDES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

// One DES operation: mode 1 enciphers, any other value deciphers. The parity
// bits of the key are ignored. in and out may be the same block.
void Des(const unsigned char *in, unsigned char *out, const unsigned char *key, int mode);

// Triple DES (encrypt-decrypt-encrypt). key_length 8: single DES; 16: K1 K2 K1;
// 24: K1 K2 K3. mode 1 enciphers, 0 deciphers. Returns 0, or 1 for a NULL
// pointer, another length or another mode (out is then left untouched).
int TDEA(const unsigned char *in, unsigned char *out, const unsigned char *key, int key_length, int mode);

// The steps of the standard, for callers that want them one by one.
// Key halves C and D are 28-bit numbers whose first bit is bit 27. A subkey is
// 48 bits held as eight 6-bit groups, one per S-box, group 1 first. A data half
// is a 32-bit number whose first bit is bit 31.
typedef unsigned char DesSubkey[8];

uint32_t LS(uint32_t half, int count);                               // rotate a key half left
void compress0(uint32_t c, uint32_t d, DesSubkey subkey);            // permuted choice 2
void son(uint32_t *c, uint32_t *d, int round, DesSubkey subkey);     // shift for round 1..16, then PC-2
void setkeystar(const unsigned char key[8], DesSubkey subkeys[16]);  // PC-1 and the 16 subkeys
void expand0(uint32_t r, unsigned char groups[8]);                   // expansion E
uint32_t s_box(const unsigned char groups[8]);                       // the eight S-boxes, without P
uint32_t FF(uint32_t r, const DesSubkey subkey);                     // P(S(E(r) xor subkey))
void ip(const unsigned char in[8], uint32_t *l, uint32_t *r);        // initial permutation
void _ip(uint32_t l, uint32_t r, unsigned char out[8]);              // inverse initial permutation of l r
void encrypt0(const unsigned char in[8], unsigned char out[8], const DesSubkey subkeys[16]);
void discrypt0(const unsigned char in[8], unsigned char out[8], const DesSubkey subkeys[16]);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
