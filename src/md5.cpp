// MD5 (RFC 1321).
#include "md5.h"

#include <string.h>

namespace {

constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// The row is the round and the column is the step modulo 4, so step 17 rotates by kR[1][1], which
// is 9.
constexpr unsigned char kR[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay within 1 to 31, since a shift by 32 is undefined; kR holds 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One 64-byte block; x is the caller's scratch for the message words.
void transform(uint32_t st[4], const unsigned char *p, uint32_t x[16]) {
  // Building each word from bytes gives the same result on any host byte order and lets p be
  // unaligned.
  for (int i = 0; i < 16; i++)
    x[i] =
        (uint32_t)p[4 * i] | (uint32_t)p[4 * i + 1] << 8 | (uint32_t)p[4 * i + 2] << 16 | (uint32_t)p[4 * i + 3] << 24;
  uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
  for (int i = 0; i < 64; i++) {
    uint32_t f;
    int g;
    switch (i >> 4) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) & 15;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) & 15;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) & 15;
        break;
    }
    // The old d is saved first because the shift of the registers overwrites it before it becomes
    // the new a.
    uint32_t t = d;
    d = c;
    c = b;
    b = b + rotl(a + f + kT[i] + x[g], kR[i >> 4][i & 3]);
    a = t;
  }
  st[0] += a;
  st[1] += b;
  st[2] += c;
  st[3] += d;
}

void init(md5_context *ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->count = 0;
  memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void update(md5_context *ctx, const unsigned char *p, size_t n, uint32_t x[16]) {
  // The low six bits of count tell how many bytes wait in buffer, so they must be read before
  // count grows.
  size_t used = (size_t)(ctx->count & 63);
  ctx->count += n;
  if (used) {
    // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 end up at the
    // start of buffer.
    size_t take = 64 - used < n ? 64 - used : n;
    memcpy(ctx->buffer + used, p, take);
    p += take;
    n -= take;
    if (used + take < 64) return;
    transform(ctx->state, ctx->buffer, x);
  }
  for (; n >= 64; n -= 64, p += 64) transform(ctx->state, p, x);
  if (n) memcpy(ctx->buffer, p, n);
}

void final(md5_context *ctx, unsigned char digest[16], uint32_t x[16]) {
  // The length is taken before padding, because update also counts the padding bytes.
  uint64_t bits = ctx->count << 3;
  static const unsigned char pad[64] = {0x80};
  size_t used = (size_t)(ctx->count & 63);
  // Padding stops 8 bytes short of a block end to leave room for the length. With 3 bytes used it
  // adds 53, reaching 56; with 60 used it adds 60, reaching 120 in a second block. The largest
  // case, 56 used, takes all 64 bytes of pad.
  update(ctx, pad, used < 56 ? 56 - used : 120 - used, x);
  unsigned char len[8];
  for (int i = 0; i < 8; i++) len[i] = (unsigned char)(bits >> (8 * i));
  update(ctx, len, 8, x);
  for (int i = 0; i < 16; i++) digest[i] = (unsigned char)(ctx->state[i >> 2] >> (8 * (i & 3)));
}

}  // namespace

extern "C" {

void md5(const void *data, size_t length, unsigned char digest[16]) {
  if (!digest) return;
  md5_context ctx;
  uint32_t x[16];
  init(&ctx);
  // Null data is hashed as an empty message, whatever length says.
  if (data) update(&ctx, static_cast<const unsigned char *>(data), length, x);
  final(&ctx, digest, x);
  // The context and the scratch words hold message data, and explicit_bzero is not optimised away
  // as a plain memset could be.
  explicit_bzero(&ctx, sizeof ctx);
  explicit_bzero(x, sizeof x);
}

void md5_init(md5_context *ctx) {
  if (ctx) init(ctx);
}

void md5_update(md5_context *ctx, const void *data, size_t length) {
  if (!ctx || !data || !length) return;
  uint32_t x[16];
  update(ctx, static_cast<const unsigned char *>(data), length, x);
  explicit_bzero(x, sizeof x);
}

void md5_final(md5_context *ctx, unsigned char digest[16]) {
  if (!ctx) return;
  uint32_t x[16];
  // Without a digest buffer the context is still wiped, so it needs md5_init before it is used
  // again.
  if (digest) final(ctx, digest, x);
  explicit_bzero(ctx, sizeof *ctx);
  explicit_bzero(x, sizeof x);
}

}  // extern "C"
