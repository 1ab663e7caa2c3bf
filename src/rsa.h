// Raw RSA (no PKCS #1 block formatting) with moduli of up to 2048 bits.
//
// Key records follow RSAREF's field order. The modulus is the big-endian number
// in the first (bits + 7) / 8 bytes of its field and the public exponent the
// big-endian 32-bit number in the first 4 bytes of its field, in both records.
// The private-only numbers (private exponent, primes, prime exponents,
// coefficient) fill their whole field as big-endian numbers with leading zeros,
// as RSAREF stores them. prime[0] is p, prime[1] is q, primeExponent[i] is
// d mod (prime[i] - 1) and coefficient is q^-1 mod p.
#ifndef VARN_RSA_H
#define VARN_RSA_H

#include <stdint.h>

#define MAX_RSA_MODULUS_BITS 2048
#define MAX_RSA_MODULUS_LEN ((MAX_RSA_MODULUS_BITS + 7) / 8)
#define MAX_RSA_PRIME_LEN ((MAX_RSA_MODULUS_LEN + 1) / 2)

// Results besides 0 and -1 (a NULL pointer or an unusable key).
#define RE_DATA 1025  // the input is not smaller than the modulus
#define RE_LEN 1030   // the input is longer than the modulus

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

typedef struct {
  uint32_t bits;
  unsigned char modulus[MAX_RSA_MODULUS_LEN];
  unsigned char exponent[MAX_RSA_MODULUS_LEN];
} R_RSA_PUBLIC_KEY;

typedef struct {
  uint32_t bits;
  unsigned char modulus[MAX_RSA_MODULUS_LEN];
  unsigned char publicExponent[MAX_RSA_MODULUS_LEN];
  unsigned char exponent[MAX_RSA_MODULUS_LEN];
  unsigned char prime[2][MAX_RSA_PRIME_LEN];
  unsigned char primeExponent[2][MAX_RSA_PRIME_LEN];
  unsigned char coefficient[MAX_RSA_PRIME_LEN];
} R_RSA_PRIVATE_KEY;

// out = in ^ e mod n as exactly (bits + 7) / 8 bytes, leading zeros kept.
// out and out_length may each be NULL. Returns 0, RE_LEN, RE_DATA or -1 (NULL
// key or input, bits outside 1..2048, an even modulus).
int RSAPublicDecrypt(unsigned char *out, unsigned int *out_length, const unsigned char *in, unsigned int in_length,
                     const R_RSA_PUBLIC_KEY *public_key);

// out = in ^ d mod n through the prime factors. The input is read as a
// big-endian number: give exactly the modulus length; a shorter input counts as
// having leading zeros. Same results as RSAPublicDecrypt, and -1 also for
// primes that are even or below 3.
int RSAPrivateEncrypt(unsigned char *out, unsigned int *out_length, const unsigned char *in, unsigned int in_length,
                      const R_RSA_PRIVATE_KEY *private_key);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
