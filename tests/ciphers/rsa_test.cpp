// Raw RSA against `openssl pkeyutl` without padding, on keys made by openssl genrsa.
#include "rsa.h"
#include "tools.h"

namespace {

// parseRsaDer fills these in file order with leading zero bytes removed, so n.size() is the
// modulus length in bytes and n[0] is not zero. bitLength and randomBelow both depend on that.
struct DerKey {
  Bytes n, e, d, p, q, dp, dq, qinv;  // big-endian, no leading zeros
};

// The nine INTEGERs of a PKCS #1 RSAPrivateKey.
bool parseRsaDer(const Bytes &der, DerKey *k) {
  // One cursor is shared by the header lambda, which moves it past a tag and length, and by the
  // loop below, which moves it past the contents.
  size_t at = 0;
  auto header = [&](unsigned char tag, size_t *len) {
    if (at + 2 > der.size() || der[at] != tag) return false;
    at++;
    size_t l = der[at++];
    // Long form: the low seven bits count the length bytes that follow, high byte first. 82 01 0A
    // reads two bytes and gives 0x010A, or 266.
    if (l & 0x80) {
      int nb = l & 0x7F;
      l = 0;
      while (nb--) {
        if (at >= der.size()) return false;
        l = (l << 8) | der[at++];
      }
    }
    *len = l;
    // The contents must lie inside the buffer, or the iterators that copy a field below would run
    // past its end.
    return at + l <= der.size();
  };
  size_t len;
  // The outer SEQUENCE is entered, not skipped: its length is checked and then dropped, which
  // leaves the cursor on the first INTEGER.
  if (!header(0x30, &len)) return false;
  // The first INTEGER is the version; its null entry makes the loop read past it without storing
  // it.
  Bytes *fields[] = {nullptr, &k->n, &k->e, &k->d, &k->p, &k->q, &k->dp, &k->dq, &k->qinv};
  for (Bytes *f : fields) {
    if (!header(0x02, &len)) return false;
    // DER puts a zero byte before a positive number whose top bit is set, so that it does not read
    // as negative. The loop below strips it.
    Bytes v(der.begin() + at, der.begin() + at + len);
    at += len;
    while (!v.empty() && v[0] == 0) v.erase(v.begin());
    if (f) *f = v;
  }
  return true;
}

// Starts from whole bytes and takes off one for each clear bit above the first set one. A 777-bit
// modulus has 98 bytes and a first byte of 0x01: 784 less 7 shifts is 777. The first byte must not
// be zero, since the loop ends at a set bit.
size_t bitLength(const Bytes &b) {
  if (b.empty()) return 0;
  size_t bits = 8 * b.size();
  for (unsigned char top = b[0]; !(top & 0x80); top <<= 1) bits--;
  return bits;
}

// A number right-aligned in a field of its own size.
void putRight(unsigned char *field, size_t size, const Bytes &v) {
  // The value may not be longer than the field, because size - v.size() is unsigned and would
  // wrap.
  memset(field, 0, size);
  memcpy(field + size - v.size(), v.data(), v.size());
}

// One key in two shapes: the PEM path is what openssl is given, while pub and priv hold the same
// numbers for the routines under test.
struct TestKey {
  std::string pem;
  DerKey der;
  size_t bits = 0, len = 0;
  R_RSA_PUBLIC_KEY pub;
  R_RSA_PRIVATE_KEY priv;
};

bool makeKey(const TempDir &dir, int bits, TestKey *k) {
  k->pem = dir.file("key" + std::to_string(bits) + ".pem");
  std::string der = dir.file("key" + std::to_string(bits) + ".der");
  if (TempDir::run("openssl genrsa -out '" + k->pem + "' " + std::to_string(bits)) != 0) return false;
  // -traditional asks for the PKCS #1 layout that parseRsaDer walks, without the PKCS #8 wrapping
  // around it.
  if (TempDir::run("openssl rsa -in '" + k->pem + "' -traditional -outform DER -out '" + der + "'") != 0) return false;
  if (!parseRsaDer(readFile(der), &k->der)) return false;
  k->bits = bitLength(k->der.n);
  // Rounds up to whole bytes: 777 bits need 98.
  k->len = (k->bits + 7) / 8;
  if (k->bits != (size_t)bits || k->der.e.size() > 4) return false;
  memset(&k->pub, 0, sizeof k->pub);
  memset(&k->priv, 0, sizeof k->priv);
  k->pub.bits = k->priv.bits = (uint32_t)k->bits;
  // The modulus starts at the first byte of its array, unlike the other numbers, which are
  // right-aligned. Its lowest byte is therefore at len - 1.
  memcpy(k->pub.modulus, k->der.n.data(), k->len);
  memcpy(k->priv.modulus, k->der.n.data(), k->len);
  putRight(k->pub.exponent, 4, k->der.e);
  putRight(k->priv.publicExponent, 4, k->der.e);
  putRight(k->priv.exponent, sizeof k->priv.exponent, k->der.d);
  putRight(k->priv.prime[0], MAX_RSA_PRIME_LEN, k->der.p);
  // Primes and their exponents must keep the same order, p first: the coefficient is the inverse
  // of q modulo p and does not fit a swapped pair.
  putRight(k->priv.prime[1], MAX_RSA_PRIME_LEN, k->der.q);
  putRight(k->priv.primeExponent[0], MAX_RSA_PRIME_LEN, k->der.dp);
  putRight(k->priv.primeExponent[1], MAX_RSA_PRIME_LEN, k->der.dq);
  putRight(k->priv.coefficient, MAX_RSA_PRIME_LEN, k->der.qinv);
  return true;
}

// openssl's raw public (encrypt) or private (decrypt) operation on one block.
Bytes opensslRaw(const TempDir &dir, const TestKey &k, const Bytes &in, bool privateOp) {
  std::string fi = dir.file("rsa.in"), fo = dir.file("rsa.out");
  EXPECT_TRUE(writeFile(fi, in));
  // The file names are the same in each call, so an old result has to go first or a failed run
  // would hand back the previous answer.
  unlink(fo.c_str());
  std::string cmd = std::string("openssl pkeyutl ") + (privateOp ? "-decrypt" : "-encrypt") + " -inkey '" + k.pem +
                    "' -pkeyopt rsa_padding_mode:none -in '" + fi + "' -out '" + fo + "'";
  EXPECT_EQ(TempDir::run(cmd), 0) << cmd;
  Bytes out = readFile(fo);
  EXPECT_EQ(out.size(), k.len);
  return out;
}

Bytes ours(const TestKey &k, const Bytes &in, bool privateOp, int *rc = nullptr) {
  // The fill byte marks what was not written. Eight spare bytes leave something to check even
  // behind a modulus of the maximum length.
  Bytes out(MAX_RSA_MODULUS_LEN + 8, 0xEE);
  unsigned int outLen = 0;
  int r = privateOp ? RSAPrivateEncrypt(out.data(), &outLen, in.data(), (unsigned)in.size(), &k.priv)
                    : RSAPublicDecrypt(out.data(), &outLen, in.data(), (unsigned)in.size(), &k.pub);
  if (rc) *rc = r;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(outLen, k.len);
  for (size_t i = k.len; i < out.size(); i++) EXPECT_EQ(out[i], 0xEE) << "written past the modulus length";
  out.resize(k.len);
  return out;
}

// A value below the modulus: random bytes under a top byte smaller than n's.
Bytes randomBelow(std::mt19937 &rng, const TestKey &k, size_t zeros) {
  Bytes v = randomBytes(rng, k.len);
  for (size_t i = 0; i < zeros && i < v.size(); i++) v[i] = 0;
  // The remainder is at most n[0] - 1, so the value is below n whatever the later bytes are. With
  // zeros above 0 the first byte is 0, which is below n[0] as well.
  if (zeros == 0) v[0] = (unsigned char)(rng() % k.der.n[0]);
  return v;
}

// The parameter is the key size in bits.
class Rsa : public ::testing::TestWithParam<int> {};

TEST_P(Rsa, RawOperationsAgreeWithOpenSsl) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  TestKey k;
  ASSERT_TRUE(makeKey(dir, GetParam(), &k)) << "openssl genrsa " << GetParam();
  // The seed repeats the random stream for a key size, but the key itself is new in each run.
  std::mt19937 rng(GetParam());

  // Random inputs, some with leading zero bytes.
  for (size_t zeros : std::vector<size_t>{0, 0, 0, 1, 2, 5}) {
    Bytes x = randomBelow(rng, k, zeros);
    EXPECT_EQ(toHex(ours(k, x, false)), toHex(opensslRaw(dir, k, x, false))) << "public, input " << toHex(x);
    EXPECT_EQ(toHex(ours(k, x, true)), toHex(opensslRaw(dir, k, x, true))) << "private, input " << toHex(x);
  }

  // Results with leading zero bytes: take a short m, let openssl map it to the
  // other side, and bring it back.
  for (size_t zeros : std::vector<size_t>{1, 2, 3, k.len - 1, k.len}) {
    // The last two counts are the extremes: k.len - 1 leaves a number of one byte, and k.len
    // leaves zero.
    Bytes m = randomBelow(rng, k, zeros);
    // Raising m^d to e gives m again, so the leading zeros now fall in the output of our routine
    // and must be written out there.
    Bytes s = opensslRaw(dir, k, m, true);  // m^d
    EXPECT_EQ(toHex(ours(k, s, false)), toHex(m)) << zeros << " leading zeros after the public operation";
    Bytes c = opensslRaw(dir, k, m, false);  // m^e
    EXPECT_EQ(toHex(ours(k, c, true)), toHex(m)) << zeros << " leading zeros after the private operation";
  }

  // A private-key input shorter than the modulus reads as a number with
  // leading zeros.
  Bytes x = randomBelow(rng, k, 3);
  // Dropping the three zero bytes leaves the same number, and the result must still fill the whole
  // modulus length.
  Bytes shorter(x.begin() + 3, x.end());
  EXPECT_EQ(toHex(ours(k, shorter, true)), toHex(ours(k, x, true)));
  EXPECT_EQ(toHex(ours(k, shorter, false)), toHex(ours(k, x, false)));

  // Output pointers may be NULL.
  unsigned int outLen = 0;
  EXPECT_EQ(RSAPublicDecrypt(nullptr, &outLen, x.data(), (unsigned)x.size(), &k.pub), 0);
  EXPECT_EQ(outLen, k.len);
  Bytes out(k.len);
  EXPECT_EQ(RSAPrivateEncrypt(out.data(), nullptr, x.data(), (unsigned)x.size(), &k.priv), 0);
  EXPECT_EQ(toHex(out), toHex(opensslRaw(dir, k, x, true)));
}

TEST_P(Rsa, RefusesInputsThatDoNotFit) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  TestKey k;
  ASSERT_TRUE(makeKey(dir, GetParam(), &k));
  // n is the smallest value that must be refused and n - 1 the largest that must be accepted.
  Bytes n = k.der.n, nMinus1 = n;
  // Subtracts one from the lowest byte up. The test sees the byte before the decrement, so a 0
  // becomes 0xFF and the borrow moves on, while another value ends the loop: 01 00 becomes 00 FF.
  for (size_t i = nMinus1.size(); i-- > 0;)
    if (nMinus1[i]--) break;
  // tooLong has the value zero, so its length is the sole reason to refuse it.
  Bytes tooLong(k.len + 1, 0), allOnes(k.len, 0xFF);
  struct Case {
    const Bytes *in;
    int rc;
  } cases[] = {{&tooLong, RE_LEN}, {&n, RE_DATA}, {&allOnes, RE_DATA}, {&nMinus1, 0}};
  for (const Case &c : cases) {
    Bytes out(MAX_RSA_MODULUS_LEN, 0x5A);
    // 77 and the 0x5A fill are markers: a refused call must leave both the length and the buffer
    // as they were.
    unsigned int outLen = 77;
    EXPECT_EQ(RSAPublicDecrypt(out.data(), &outLen, c.in->data(), (unsigned)c.in->size(), &k.pub), c.rc);
    EXPECT_EQ(RSAPrivateEncrypt(out.data(), &outLen, c.in->data(), (unsigned)c.in->size(), &k.priv), c.rc);
    if (c.rc) {
      EXPECT_EQ(outLen, 77u);
      EXPECT_EQ(out[0], 0x5A);
    }
  }
  // Each call spoils one pointer and keeps the other one valid, so the -1 can be traced to it. The
  // NULL outputs are allowed, as the test above shows.
  EXPECT_EQ(RSAPublicDecrypt(nullptr, nullptr, n.data(), 1, nullptr), -1);
  EXPECT_EQ(RSAPublicDecrypt(nullptr, nullptr, nullptr, 1, &k.pub), -1);
  EXPECT_EQ(RSAPrivateEncrypt(nullptr, nullptr, n.data(), 1, nullptr), -1);
  EXPECT_EQ(RSAPrivateEncrypt(nullptr, nullptr, nullptr, 1, &k.priv), -1);
  // Keys that cannot be used: no bits, too many bits, an even modulus or prime.
  R_RSA_PUBLIC_KEY pub = k.pub;
  pub.bits = 0;
  EXPECT_EQ(RSAPublicDecrypt(nullptr, nullptr, n.data(), 1, &pub), -1);
  pub.bits = MAX_RSA_MODULUS_BITS + 1;
  EXPECT_EQ(RSAPublicDecrypt(nullptr, nullptr, n.data(), 1, &pub), -1);
  pub = k.pub;
  // Clears the lowest bit of the last used byte, which makes the modulus even. The bit count was
  // restored just before, so it is not the cause of the refusal.
  pub.modulus[k.len - 1] &= 0xFE;
  EXPECT_EQ(RSAPublicDecrypt(nullptr, nullptr, n.data(), 1, &pub), -1);
  R_RSA_PRIVATE_KEY priv = k.priv;
  // Primes are right-aligned, so the lowest byte is the last one of the field, whatever the key
  // size.
  priv.prime[1][MAX_RSA_PRIME_LEN - 1] &= 0xFE;
  EXPECT_EQ(RSAPrivateEncrypt(nullptr, nullptr, n.data(), 1, &priv), -1);
}

// 777 bits: a modulus length that is no whole number of bytes or words.
INSTANTIATE_TEST_SUITE_P(KeySizes, Rsa, ::testing::Values(512, 777, 1024, 2048));

}  // namespace
