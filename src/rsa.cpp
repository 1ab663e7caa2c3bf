// Raw RSA over 32-bit limbs: Montgomery multiplication and a fixed 4-bit window.
// The private operation works through the prime factors (CRT). Steps on secret
// numbers use masks, not branches or secret table indexes: only the numbers'
// lengths show in the running time. All work memory lives in one record that
// is cleared before returning.
#include "rsa.h"

#include <stddef.h>
#include <string.h>

namespace {

typedef uint32_t limb;
constexpr int kLimbs = MAX_RSA_MODULUS_LEN / 4;     // 64
constexpr int kPrimeLimbs = MAX_RSA_PRIME_LEN / 4;  // 32

// Big-endian bytes into n little-endian limbs; len <= 4 * n.
void fromBytes(limb *x, int n, const unsigned char *b, size_t len) {
  memset(x, 0, sizeof(limb) * n);
  for (size_t i = 0; i < len; i++) {
    size_t k = len - 1 - i;  // byte significance
    x[k / 4] |= (limb)b[i] << (8 * (k % 4));
  }
}

// The low len bytes of x, big-endian.
void toBytes(unsigned char *b, size_t len, const limb *x, int n) {
  for (size_t i = 0; i < len; i++) {
    size_t k = len - 1 - i;
    b[i] = k / 4 < (size_t)n ? (unsigned char)(x[k / 4] >> (8 * (k % 4))) : 0;
  }
}

int significantLimbs(const limb *x, int n) {
  while (n > 0 && x[n - 1] == 0) n--;
  return n;
}

int bitLength(const limb *x, int n) {
  n = significantLimbs(x, n);
  return n ? 32 * (n - 1) + (32 - __builtin_clz(x[n - 1])) : 0;
}

// -1, 0 or 1. Only used on public numbers.
int compare(const limb *a, const limb *b, int n) {
  for (int i = n - 1; i >= 0; i--)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

limb subtract(limb *r, const limb *a, const limb *b, int n) {
  uint64_t borrow = 0;
  for (int i = 0; i < n; i++) {
    uint64_t d = (uint64_t)a[i] - b[i] - borrow;
    r[i] = (limb)d;
    borrow = (d >> 32) & 1;
  }
  return (limb)borrow;
}

// r += (b & mask), returns the carry.
limb addMasked(limb *r, const limb *b, int n, limb mask) {
  uint64_t carry = 0;
  for (int i = 0; i < n; i++) {
    uint64_t s = (uint64_t)r[i] + (b[i] & mask) + carry;
    r[i] = (limb)s;
    carry = s >> 32;
  }
  return (limb)carry;
}

// r = (mask ? a : r)
void select(limb *r, const limb *a, int n, limb mask) {
  for (int i = 0; i < n; i++) r[i] = (r[i] & ~mask) | (a[i] & mask);
}

// a (n limbs, a < 2m with `top` the carry above limb n-1) reduced once by m.
void reduceOnce(limb *a, limb top, const limb *m, int n, limb *scratch) {
  limb borrow = subtract(scratch, a, m, n);
  // Keep the difference when it did not go negative, counting the carry above.
  limb keep = (limb)0 - (limb)((top | (borrow ^ 1)) & 1);
  select(a, scratch, n, keep);
}

// r (mn limbs) = x mod m by shift and subtract; m > 0.
void modReduce(limb *r, const limb *x, int xn, const limb *m, int mn, limb *scratch) {
  memset(r, 0, sizeof(limb) * mn);
  for (int bit = 32 * xn - 1; bit >= 0; bit--) {
    limb top = r[mn - 1] >> 31;
    for (int i = mn - 1; i > 0; i--) r[i] = (r[i] << 1) | (r[i - 1] >> 31);
    r[0] = (r[0] << 1) | ((x[bit / 32] >> (bit % 32)) & 1);
    reduceOnce(r, top, m, mn, scratch);
  }
}

struct Mont {
  limb m[kLimbs];
  int n;
  limb minv;        // -m^-1 mod 2^32
  limb rr[kLimbs];  // R^2 mod m, R = 2^(32 n)
};

// r = a b / R mod m; a, b < m; r may alias a or b. t: n + 2 limbs of its own.
void montMul(limb *r, const limb *a, const limb *b, const Mont &M, limb *__restrict t) {
  const int n = M.n;
  const limb *__restrict m = M.m;
  const limb minv = M.minv;
  memset(t, 0, sizeof(limb) * (n + 2));
  for (int i = 0; i < n; i++) {
    const uint64_t bi = b[i];
    uint64_t c = 0;
    for (int j = 0; j < n; j++) {
      uint64_t s = (uint64_t)a[j] * bi + t[j] + c;
      t[j] = (limb)s;
      c = s >> 32;
    }
    uint64_t s = (uint64_t)t[n] + c;
    t[n] = (limb)s;
    t[n + 1] = (limb)(s >> 32);
    const uint64_t q = (limb)(t[0] * minv);
    s = q * m[0] + t[0];
    c = s >> 32;
    for (int j = 1; j < n; j++) {
      s = q * m[j] + t[j] + c;
      t[j - 1] = (limb)s;
      c = s >> 32;
    }
    s = (uint64_t)t[n] + c;
    t[n - 1] = (limb)s;
    t[n] = t[n + 1] + (limb)(s >> 32);
  }
  limb top = t[n];
  memcpy(r, t, sizeof(limb) * n);
  reduceOnce(r, top, m, n, t);
}

// m odd, at least 3, n limbs with a non-zero top limb.
void montSetup(Mont &M, const limb *m, int n, limb *scratch) {
  memset(&M, 0, sizeof M);
  memcpy(M.m, m, sizeof(limb) * n);
  M.n = n;
  limb x = 1;
  for (int i = 0; i < 5; i++) x *= 2 - m[0] * x;
  M.minv = (limb)0 - x;
  // R^2 = Montgomery form of 2^(32 n) = t 2^k: make 2^t R by doubling, then
  // square k times.
  int t = 32 * n, k = 0;
  while ((t & 1) == 0) {
    t >>= 1;
    k++;
  }
  int mbits = bitLength(m, n);
  limb *y = M.rr;
  y[(mbits - 1) / 32] = (limb)1 << ((mbits - 1) % 32);
  for (int i = 0; i < 32 * n + t - (mbits - 1); i++) {
    limb top = y[n - 1] >> 31;
    for (int j = n - 1; j > 0; j--) y[j] = (y[j] << 1) | (y[j - 1] >> 31);
    y[0] <<= 1;
    reduceOnce(y, top, m, n, scratch);
  }
  for (int i = 0; i < k; i++) montMul(y, y, y, M, scratch);
}

struct ExpWork {
  limb table[16][kLimbs];
  limb acc[kLimbs];
  limb sel[kLimbs];
  limb one[kLimbs];
  limb t[kLimbs + 2];
};

// r = b^e mod m; b < m. The exponent's length in nibbles is the only thing
// about it that the running time shows.
void modExp(limb *r, const limb *b, const limb *e, int en, const Mont &M, ExpWork &w) {
  const int n = M.n;
  memset(w.one, 0, sizeof w.one);
  w.one[0] = 1;
  montMul(w.table[0], M.rr, w.one, M, w.t);  // R mod m
  montMul(w.table[1], b, M.rr, M, w.t);
  for (int i = 2; i < 16; i++) montMul(w.table[i], w.table[i - 1], w.table[1], M, w.t);
  memcpy(w.acc, w.table[0], sizeof(limb) * n);
  int nibbles = (bitLength(e, en) + 3) / 4;
  for (int i = nibbles - 1; i >= 0; i--) {
    for (int s = 0; s < 4; s++) montMul(w.acc, w.acc, w.acc, M, w.t);
    limb nib = (e[i / 8] >> (4 * (i % 8))) & 15;
    memset(w.sel, 0, sizeof w.sel);
    for (limb j = 0; j < 16; j++) {
      limb mask = (limb)0 - (limb)(((j ^ nib) - 1) >> 31);  // all ones when j == nib
      select(w.sel, w.table[j], n, mask);
    }
    montMul(w.acc, w.acc, w.sel, M, w.t);
  }
  montMul(r, w.acc, w.one, M, w.t);
}

// r = b^e mod m for a public exponent of one word: square and multiply.
void modExpPublic(limb *r, const limb *b, limb e, const Mont &M, ExpWork &w) {
  memset(w.one, 0, sizeof w.one);
  w.one[0] = 1;
  montMul(w.acc, M.rr, w.one, M, w.t);  // R mod m
  montMul(w.sel, b, M.rr, M, w.t);      // b R mod m
  for (int bit = e ? 31 - __builtin_clz(e) : -1; bit >= 0; bit--) {
    montMul(w.acc, w.acc, w.acc, M, w.t);
    if ((e >> bit) & 1) montMul(w.acc, w.acc, w.sel, M, w.t);
  }
  montMul(r, w.acc, w.one, M, w.t);
}

bool usableModulus(const limb *m, int n) { return n > 0 && (m[0] & 1) && bitLength(m, n) >= 2; }

struct PublicWork {
  Mont M;
  ExpWork x;
  limb n[kLimbs], c[kLimbs], e[1], r[kLimbs];
  limb scratch[kLimbs + 2];
};

struct PrivateWork {
  Mont Mp, Mq;
  ExpWork x;
  limb n[kLimbs], c[kLimbs];
  limb p[kPrimeLimbs], q[kPrimeLimbs], dp[kPrimeLimbs], dq[kPrimeLimbs], qinv[kPrimeLimbs];
  limb cp[kPrimeLimbs], cq[kPrimeLimbs], m1[kPrimeLimbs], m2[kPrimeLimbs], h[kPrimeLimbs];
  limb m[2 * kPrimeLimbs + 1];
  limb scratch[kLimbs + 2];
};

// Common checks: modulus length and the input against it.
int checkInput(uint32_t bits, const unsigned char *modulus, const unsigned char *in, unsigned int in_length, limb *n,
               limb *c, int *limbs, unsigned int *mod_len) {
  if (bits < 1 || bits > MAX_RSA_MODULUS_BITS) return -1;
  unsigned int len = (bits + 7) / 8;
  if (in_length > len) return RE_LEN;
  int nl = (int)((len + 3) / 4);
  fromBytes(n, nl, modulus, len);
  if (!usableModulus(n, nl)) return -1;
  fromBytes(c, nl, in, in_length);
  if (compare(c, n, nl) >= 0) return RE_DATA;
  *limbs = nl;
  *mod_len = len;
  return 0;
}

}  // namespace

extern "C" {

int RSAPublicDecrypt(unsigned char *out, unsigned int *out_length, const unsigned char *in, unsigned int in_length,
                     const R_RSA_PUBLIC_KEY *public_key) {
  if (!public_key || !in) return -1;
  PublicWork w;
  memset(&w, 0, sizeof w);
  int nl;
  unsigned int len;
  int rc = checkInput(public_key->bits, public_key->modulus, in, in_length, w.n, w.c, &nl, &len);
  if (rc == 0) {
    fromBytes(w.e, 1, public_key->exponent, 4);
    int used = significantLimbs(w.n, nl);
    montSetup(w.M, w.n, used, w.scratch);
    modExpPublic(w.r, w.c, w.e[0], w.M, w.x);
    if (out) toBytes(out, len, w.r, used);
    if (out_length) *out_length = len;
  }
  explicit_bzero(&w, sizeof w);
  return rc;
}

int RSAPrivateEncrypt(unsigned char *out, unsigned int *out_length, const unsigned char *in, unsigned int in_length,
                      const R_RSA_PRIVATE_KEY *private_key) {
  if (!private_key || !in) return -1;
  PrivateWork work;
  PrivateWork *w = &work;
  memset(w, 0, sizeof *w);
  int nl;
  unsigned int len;
  const R_RSA_PRIVATE_KEY *k = private_key;
  int rc = checkInput(k->bits, k->modulus, in, in_length, w->n, w->c, &nl, &len);
  if (rc == 0) {
    fromBytes(w->p, kPrimeLimbs, k->prime[0], MAX_RSA_PRIME_LEN);
    fromBytes(w->q, kPrimeLimbs, k->prime[1], MAX_RSA_PRIME_LEN);
    fromBytes(w->dp, kPrimeLimbs, k->primeExponent[0], MAX_RSA_PRIME_LEN);
    fromBytes(w->dq, kPrimeLimbs, k->primeExponent[1], MAX_RSA_PRIME_LEN);
    fromBytes(w->qinv, kPrimeLimbs, k->coefficient, MAX_RSA_PRIME_LEN);
    int np = significantLimbs(w->p, kPrimeLimbs), nq = significantLimbs(w->q, kPrimeLimbs);
    if (!usableModulus(w->p, np) || !usableModulus(w->q, nq)) rc = -1;
  }
  if (rc == 0) {
    int np = significantLimbs(w->p, kPrimeLimbs), nq = significantLimbs(w->q, kPrimeLimbs);
    montSetup(w->Mp, w->p, np, w->scratch);
    montSetup(w->Mq, w->q, nq, w->scratch);
    modReduce(w->cp, w->c, nl, w->p, np, w->scratch);
    modReduce(w->cq, w->c, nl, w->q, nq, w->scratch);
    modExp(w->m1, w->cp, w->dp, kPrimeLimbs, w->Mp, w->x);
    modExp(w->m2, w->cq, w->dq, kPrimeLimbs, w->Mq, w->x);
    // h = (m1 - m2) q^-1 mod p
    modReduce(w->h, w->m2, nq, w->p, np, w->scratch);
    limb borrow = subtract(w->h, w->m1, w->h, np);
    addMasked(w->h, w->p, np, (limb)0 - borrow);
    modReduce(w->cp, w->qinv, kPrimeLimbs, w->p, np, w->scratch);  // cp reused for q^-1
    montMul(w->h, w->h, w->Mp.rr, w->Mp, w->scratch);
    montMul(w->h, w->h, w->cp, w->Mp, w->scratch);
    // m = m2 + h q
    memset(w->m, 0, sizeof w->m);
    for (int i = 0; i < np; i++) {
      uint64_t c = 0;
      for (int j = 0; j < nq; j++) {
        uint64_t s = (uint64_t)w->h[i] * w->q[j] + w->m[i + j] + c;
        w->m[i + j] = (limb)s;
        c = s >> 32;
      }
      w->m[i + nq] = (limb)c;
    }
    uint64_t carry = 0;
    for (int i = 0; i < 2 * kPrimeLimbs + 1; i++) {
      uint64_t sum = (uint64_t)w->m[i] + (i < nq ? w->m2[i] : 0) + carry;
      w->m[i] = (limb)sum;
      carry = sum >> 32;
    }
    if (out) toBytes(out, len, w->m, 2 * kPrimeLimbs + 1);
    if (out_length) *out_length = len;
  }
  explicit_bzero(w, sizeof *w);
  return rc;
}

}  // extern "C"
