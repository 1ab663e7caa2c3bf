// libFuzzer target: any answer of the maker's download service through the
// download (its answer line, the package and signature lengths) and, for a
// package the maker's key signed, its entries through the install: nothing is
// written outside the working directory, and the store is never a package's.
// The first byte picks: bit 0 clear, the rest is what the service sends;
// set, the rest is a package, sent signed.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

#include "fuzz_line.h"
#include "tms.h"

namespace {

EVP_PKEY *g_key;

std::string Signed(const uint8_t *pkg, size_t n) {
  unsigned char sig[64];
  size_t len = sizeof sig;
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  if (!ctx || EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, g_key) != 1 ||
      EVP_DigestSign(ctx, sig, &len, pkg, n) != 1)
    abort();
  EVP_MD_CTX_free(ctx);
  return "PACKAGE " + std::to_string(n) + " " + std::to_string(len) + "\n" +
         std::string(reinterpret_cast<const char *>(pkg), n) + std::string(reinterpret_cast<char *>(sig), len);
}

// Everything the install left, gone; the key stays.
void Clear() {
  DIR *d = opendir(".");
  if (!d) abort();
  while (struct dirent *e = readdir(d))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..") && strcmp(e->d_name, TMS_MAKER_KEY)) unlink(e->d_name);
  closedir(d);
}

int Entries() {
  int n = 0;
  DIR *d = opendir(".");
  if (!d) abort();
  while (struct dirent *e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzline::Store(nullptr, 0);
  remove("INTERNALCFG.XML");
  EVP_PKEY_CTX *c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  if (!c || EVP_PKEY_keygen_init(c) != 1 || EVP_PKEY_keygen(c, &g_key) != 1) abort();
  EVP_PKEY_CTX_free(c);
  FILE *f = fopen(TMS_MAKER_KEY, "w");
  if (!f || PEM_write_PUBKEY(f, g_key) != 1 || fclose(f) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const std::string answer =
      data[0] & 1 ? Signed(data + 1, size - 1) : std::string(reinterpret_cast<const char *>(data) + 1, size - 1);
  int s[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) abort();
  if (write(s[1], answer.data(), answer.size()) != (ssize_t)answer.size()) abort();
  shutdown(s[1], SHUT_WR);
  TmsDownloadParam block;
  memset(&block, 0, sizeof block);
  block.one = 1;
  block.linkType = TMS_LINK_SOCKET;
  block.socket = s[0];
  snprintf(block.callerText, sizeof block.callerText, "%s", "12345678");
  const int r = tmsDownload(&block);
  close(s[0]);
  close(s[1]);
  if (r == 0) {
    int count = -1, other = -1;
    const int before = Entries();
    const int u = tmsUpdate(1, &count, &other);
    // The kept package is used up; each task is one file here.
    if (u == 0 && (count < 1 || access(TMS_PENDING_FILE, F_OK) == 0 || Entries() > before - 1 + count)) abort();
    if (access("INTERNALCFG.XML", F_OK) == 0) abort();
  }
  Clear();
  return 0;
}
