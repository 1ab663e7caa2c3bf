// SHA-1 message digest (FIPS 180-1), one-shot and incremental.
#ifndef VARN_SHA_H
#define VARN_SHA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

typedef struct {
  uint32_t state[5];
  uint64_t bits;  // message length so far, in bits
  unsigned char buffer[64];
  uint32_t used;  // bytes waiting in buffer
} sha_context;

// SHA-1 of the data into a 20-byte digest.
void Hash(const void *data, size_t length, unsigned char digest[20]);

void sha_init(sha_context *ctx);
void sha_update(sha_context *ctx, const void *data, size_t length);
// Note the order: digest first. Writes the digest and clears the context.
void sha_final(unsigned char digest[20], sha_context *ctx);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
