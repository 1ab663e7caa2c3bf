// SHA-1 (FIPS 180-1).
#include "sha.h"

#include <string.h>

namespace {

// Hashing runs as init, then zero or more update calls, then final. The one-shot function chains
// the three on a stack context, and the other exported functions put null checks in front of the
// same helpers. Between calls the context carries the chaining state, the bit count and up to 63
// bytes that do not yet fill a block. The message schedule belongs to the exported functions,
// which erase it before they return.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One 64-byte block; w is the caller's scratch for the message schedule.
void transform(uint32_t st[5], const unsigned char *p, uint32_t w[80]) {
  for (int i = 0; i < 16; i++)
    w[i] =
        (uint32_t)p[4 * i] << 24 | (uint32_t)p[4 * i + 1] << 16 | (uint32_t)p[4 * i + 2] << 8 | (uint32_t)p[4 * i + 3];
  for (int i = 16; i < 80; i++) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = st[0], b = st[1], c = st[2], d = st[3], e = st[4];
  for (int i = 0; i < 80; i++) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5a827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ed9eba1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8f1bbcdc;
    } else {
      f = b ^ c ^ d;
      k = 0xca62c1d6;
    }
    uint32_t t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  // Adding the block's starting state chains it to the earlier blocks; without this the rounds
  // could be run backwards.
  st[0] += a;
  st[1] += b;
  st[2] += c;
  st[3] += d;
  st[4] += e;
}

void init(sha_context *ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xc3d2e1f0;
  ctx->bits = 0;
  ctx->used = 0;
  memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void update(sha_context *ctx, const unsigned char *p, size_t n, uint32_t w[80]) {
  ctx->bits += (uint64_t)n << 3;
  size_t used = ctx->used & 63;
  if (used) {
    // With 60 bytes waiting and n = 10, take is 4: the block is completed and 6 bytes remain for
    // the code below.
    size_t take = 64 - used < n ? 64 - used : n;
    memcpy(ctx->buffer + used, p, take);
    p += take;
    n -= take;
    used += take;
    if (used < 64) {
      ctx->used = (uint32_t)used;
      return;
    }
    transform(ctx->state, ctx->buffer, w);
  }
  for (; n >= 64; n -= 64, p += 64) transform(ctx->state, p, w);
  if (n) memcpy(ctx->buffer, p, n);
  ctx->used = (uint32_t)n;
}

void final(sha_context *ctx, unsigned char digest[20], uint32_t w[80]) {
  // Read before padding, because update counts the padding bytes in ctx->bits as well.
  uint64_t bits = ctx->bits;
  static const unsigned char pad[64] = {0x80};
  size_t used = ctx->used & 63;
  // Fills to 56 mod 64, leaving 8 bytes for the length. At least the 0x80 byte must go in: used =
  // 55 adds 1 byte, used = 56 adds 64.
  update(ctx, pad, used < 56 ? 56 - used : 120 - used, w);
  unsigned char len[8];
  for (int i = 0; i < 8; i++) len[i] = (unsigned char)(bits >> (56 - 8 * i));
  update(ctx, len, 8, w);
  for (int i = 0; i < 20; i++) digest[i] = (unsigned char)(ctx->state[i >> 2] >> (24 - 8 * (i & 3)));
}

}  // namespace

extern "C" {

void Hash(const void *data, size_t length, unsigned char digest[20]) {
  if (!digest) return;
  sha_context ctx;
  uint32_t w[80];
  init(&ctx);
  // Null data gives the digest of the empty message, whatever the length.
  if (data) update(&ctx, static_cast<const unsigned char *>(data), length, w);
  final(&ctx, digest, w);
  explicit_bzero(&ctx, sizeof ctx);
  explicit_bzero(w, sizeof w);
}

void sha_init(sha_context *ctx) {
  if (ctx) init(ctx);
}

void sha_update(sha_context *ctx, const void *data, size_t length) {
  if (!ctx || !data || !length) return;
  uint32_t w[80];
  update(ctx, static_cast<const unsigned char *>(data), length, w);
  explicit_bzero(w, sizeof w);
}

void sha_final(unsigned char digest[20], sha_context *ctx) {
  if (!ctx) return;
  uint32_t w[80];
  // With a null digest no result is produced, but the context is still erased.
  if (digest) final(ctx, digest, w);
  explicit_bzero(ctx, sizeof *ctx);
  explicit_bzero(w, sizeof w);
}

}  // extern "C"
