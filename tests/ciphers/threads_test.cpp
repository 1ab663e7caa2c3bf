// Ciphers called from several threads at once give the results of a single
// caller: no call shares a key schedule or work area with another.
#include <thread>

#include "SoftDes.h"
#include "md5.h"
#include "sha.h"
#include "tdes.h"
#include "tools.h"

namespace {

// Serves both for the inputs with their expected results and, in a worker, for the results just
// computed.
struct Job {
  Bytes key24, data;
  std::string des, tdea, softEnc, hexEnc, bits, sha, md;
};

void runJob(const Job &j, Job *got) {
  unsigned char out[64];
  Des(j.data.data(), out, j.key24.data(), 1);
  got->des = toHex(out, 8);
  TDEA(j.data.data(), out, j.key24.data(), 24, 1);
  got->tdea = toHex(out, 8);
  SoftDesBlock(out, j.data.data(), j.key24.data(), 0);
  got->softEnc = toHex(out, 8);
  // The DES calls use different parts of the key: bytes 0 to 7 above, 8 to 15 here and 16 to 23 in
  // the bit form below, while TDEA takes all 24.
  DesRun(1, "C", j.data.data(), j.key24.data() + 8, out);
  got->hexEnc = toHex(out, 8);
  Bytes bits(64), kbits(64);
  for (int i = 0; i < 64; i++) {
    bits[i] = (j.data[i / 8] >> (7 - i % 8)) & 1;
    kbits[i] = (j.key24[16 + i / 8] >> (7 - i % 8)) & 1;
  }
  DesRun(-1, "B", bits.data(), kbits.data(), out);
  got->bits = toHex(out, 64);
  sha_context sc;
  sha_init(&sc);
  // Eight bytes arrive as 5 and then 3, so the context has to carry a partial block from one call
  // to the next.
  for (size_t i = 0; i < j.data.size(); i += 5) sha_update(&sc, &j.data[i], std::min<size_t>(5, j.data.size() - i));
  sha_final(out, &sc);
  got->sha = toHex(out, 20);
  md5(j.data.data(), j.data.size(), out);
  got->md = toHex(out, 16);
}

TEST(CipherThreads, TwoThreadsCipheringAtOnceGetTheirOwnResults) {
  std::mt19937 rng(2);
  Job jobs[2];
  for (Job &j : jobs) {
    j.key24 = randomBytes(rng, 24);
    j.data = randomBytes(rng, 8);
    runJob(j, &j);  // expected, computed alone
  }
  // If both jobs had the same result, one thread receiving the other's would go unseen.
  ASSERT_NE(jobs[0].des, jobs[1].des);
  bool ok[2] = {true, true};
  // Each worker writes its own element of ok and stops at its first mismatch. The flags are read
  // after both joins, so they need no lock.
  auto worker = [&](int w) {
    Job got;
    for (int n = 0; n < 400 && ok[w]; n++) {
      runJob(jobs[w], &got);
      ok[w] = got.des == jobs[w].des && got.tdea == jobs[w].tdea && got.softEnc == jobs[w].softEnc &&
              got.hexEnc == jobs[w].hexEnc && got.bits == jobs[w].bits && got.sha == jobs[w].sha &&
              got.md == jobs[w].md;
    }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
}

}  // namespace
