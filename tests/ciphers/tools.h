// Shared helpers of the cipher tests: temporary files, hexadecimal texts and
// the independent command-line tools (openssl, sha1sum, md5sum) run on them.
#ifndef ZAV_TEST_CIPHER_TOOLS_H
#define ZAV_TEST_CIPHER_TOOLS_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

inline std::string toHex(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string toHex(const Bytes &b) { return toHex(b.data(), b.size()); }

inline Bytes fromHex(const std::string &s) {
  Bytes b;
  for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back((unsigned char)strtoul(s.substr(i, 2).c_str(), nullptr, 16));
  return b;
}

inline Bytes randomBytes(std::mt19937 &rng, size_t n) {
  Bytes b(n);
  for (auto &c : b) c = (unsigned char)rng();
  return b;
}

// A directory of its own for one test, removed with its files at the end.
class TempDir {
 public:
  TempDir() {
    const char *base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/zavciph.XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~TempDir() {
    if (!path_.empty()) run("rm -rf '" + path_ + "'");
  }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

  // Runs a fixed command line; returns its exit status and keeps its output.
  static int run(const std::string &cmd, std::string *out = nullptr) {
    FILE *p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    std::string s;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
    int st = pclose(p);
    if (out) *out = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

 private:
  std::string path_;
};

inline bool writeFile(const std::string &path, const Bytes &b) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = b.empty() || fwrite(b.data(), 1, b.size(), f) == b.size();
  return fclose(f) == 0 && ok;
}

inline Bytes readFile(const std::string &path) {
  Bytes b;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back((unsigned char)c);
  fclose(f);
  return b;
}

// `openssl enc` in ECB (or CBC with a zero IV) without padding over data.
// cipher: "des-ecb", "des-ede", "des-ede3", "des-cbc".
inline Bytes opensslEnc(const TempDir &dir, const std::string &cipher, const Bytes &key, const Bytes &data,
                        bool decrypt) {
  std::string in = dir.file("enc.in"), out = dir.file("enc.out");
  EXPECT_TRUE(writeFile(in, data));
  std::string cmd = "openssl enc -" + cipher + " -nopad -K " + toHex(key) + " -in '" + in + "' -out '" + out + "'";
  if (cipher == "des-cbc") cmd += " -iv 0000000000000000";
  if (cipher == "des-ecb" || cipher == "des-cbc") cmd += " -provider legacy -provider default";
  if (decrypt) cmd += " -d";
  unlink(out.c_str());
  EXPECT_EQ(TempDir::run(cmd), 0) << cmd;
  Bytes r = readFile(out);
  EXPECT_EQ(r.size(), data.size()) << cmd;
  return r;
}

#endif
