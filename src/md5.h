// MD5 message digest (RFC 1321), one-shot and incremental.
#ifndef VARN_MD5_H
#define VARN_MD5_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

typedef struct {
  uint32_t state[4];
  uint64_t count;  // bytes hashed so far
  unsigned char buffer[64];
} md5_context;

void md5(const void *data, size_t length, unsigned char digest[16]);

void md5_init(md5_context *ctx);
void md5_update(md5_context *ctx, const void *data, size_t length);
// Writes the digest and clears the context.
void md5_final(md5_context *ctx, unsigned char digest[16]);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
