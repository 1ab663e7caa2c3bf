// Card files, presented cards and masked reader logs of the simulated terminal.
#include "simcard.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "simroot.h"

namespace {

// Text of nothing but blanks gives "". The carriage return is trimmed too, so files with CRLF line
// ends read the same.
std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The comment is cut off before the line is split, so a value cannot contain '#'. The first '='
// divides key from value, and a later line with the same key replaces the earlier one. Lines
// without '=' are skipped.
bool ReadKv(const std::string &path, std::map<std::string, std::string> *kv) {
  std::ifstream f(path);
  if (!f) return false;
  std::string line;
  while (std::getline(f, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    (*kv)[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return true;
}

// Tags whose values are card data and never reach the log.
const std::set<unsigned> kSecretTags = {0x56,   0x57,   0x5A,   0x5F20, 0x5F24, 0x9F10, 0x9F1F,
                                        0x9F20, 0x9F26, 0x9F4B, 0x9F60, 0x9F6B, 0x9F25};

// Appends the TLV objects of p[0..n) to out, values of secret tags starred. false
// when the bytes are not a whole TLV sequence.
bool MaskTlv(const unsigned char *p, size_t n, std::string *out, int depth) {
  size_t at = 0;
  while (at < n) {
    // Low five bits all set mean that the tag goes on in a second byte: 9F 26 is read as tag 9F26,
    // while 5A stands alone.
    size_t ts = (p[at] & 0x1F) == 0x1F ? 2 : 1;
    if (at + ts + 1 > n || depth > 16) return false;
    unsigned tag = ts == 2 ? (unsigned)(p[at] << 8 | p[at + 1]) : p[at];
    unsigned char b = p[at + ts];
    // A length below 80 is the byte itself, 81 is followed by one length byte and 82 by two. Other
    // forms give 0 and end the parse. For example, 82 01 00 is a value of 256 bytes.
    size_t ls = b < 0x80 ? 1 : b == 0x81 ? 2 : b == 0x82 ? 3 : 0;
    if (!ls || at + ts + ls > n) return false;
    size_t v = ls == 1 ? b : ls == 2 ? p[at + ts + 1] : (size_t)(p[at + ts + 1] << 8 | p[at + ts + 2]);
    size_t head = ts + ls;
    if (at + head + v > n) return false;
    *out += simHexText(p + at, head);
    const unsigned char *val = p + at + head;
    bool constructed = ((ts == 2 ? p[at] : tag) & 0x20) != 0;
    // The secret tags are tested before the constructed bit, so such an object is starred whole
    // and never opened. 5A 08 with eight value bytes becomes "5A08" and 16 stars.
    if (kSecretTags.count(tag)) {
      out->append(2 * v, '*');
    } else if (constructed) {
      std::string inner;
      // A template whose content does not parse is starred as a whole, and the part already
      // decoded into inner is discarded.
      if (!MaskTlv(val, v, &inner, depth + 1)) inner.assign(2 * v, '*');
      *out += inner;
    } else {
      *out += simHexText(val, v);
    }
    at += head + v;
  }
  return true;
}

}  // namespace

SimBytes SimCard::hex(const std::string &key) const { return simHexBytes(get(key)); }

// An absolute name is kept. Otherwise the card file's directory is put before it: "tag.mem" in
// /cards/a.card gives /cards/tag.mem.
std::string SimCard::file(const std::string &key) const {
  std::string f = get(key);
  if (f.empty() || f[0] == '/') return f;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? f : path.substr(0, slash + 1) + f;
}

bool SimCard::listed(const std::string &key, const std::string &item) const {
  std::stringstream s(get(key));
  std::string x;
  while (std::getline(s, x, ','))
    if (strcasecmp(Trim(x).c_str(), item.c_str()) == 0) return true;
  return false;
}

// The old keys are cleared first, so nothing of an earlier card shows through. The path is stored
// even when reading fails.
bool simCardLoad(const std::string &path, SimCard *card) {
  card->path = path;
  card->kv.clear();
  return ReadKv(path, &card->kv);
}

long long simMonotonicMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool simCardPresented(const char *devicePath, std::string *cardPath, std::string *presentation) {
  char dev[512];
  if (!simPath(devicePath, dev, sizeof dev)) return false;
  std::map<std::string, std::string> kv;
  if (!ReadKv(dev, &kv)) return false;
  // Each presentation rewrites the device file (a new file renamed over it).
  struct stat st;
  // The inode and the modification time enter the text, so the same card presented again gives a
  // different one. It is filled in before the checks below and is therefore also set when no card
  // is found.
  if (presentation)
    *presentation = kv["card"] + "|" + kv["until"] + "|" +
                    (stat(dev, &st) == 0 ? std::to_string(st.st_ino) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
                                               std::to_string(st.st_mtim.tv_nsec)
                                         : "");
  auto c = kv.find("card");
  if (c == kv.end() || c->second.empty()) return false;
  auto u = kv.find("until");
  if (u != kv.end() && simMonotonicMs() >= atoll(u->second.c_str())) return false;
  *cardPath = c->second;
  return true;
}

// Characters that are not hex digits are skipped, and a last digit without a partner is dropped:
// "9F 2" gives the single byte 9F.
SimBytes simHexBytes(const std::string &hex) {
  SimBytes out;
  int hi = -1;
  for (char c : hex) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back((unsigned char)(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

std::string simHexText(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

// The last two bytes are the status word and stay readable; everything before them goes through
// MaskTlv or is starred entirely. The star count keeps the length visible.
std::string simMaskAnswer(const unsigned char *p, size_t n) {
  if (n < 2) return simHexText(p, n);
  std::string body;
  if (!MaskTlv(p, n - 2, &body, 0)) body.assign(2 * (n - 2), '*');
  return body + simHexText(p + n - 2, 2);
}

// The five header bytes stay readable, the last of them being the length: 00 20 00 80 08 with
// eight data bytes is shown as "0020008008" and 16 stars.
std::string simMaskCommand(const unsigned char *p, size_t n) {
  // VERIFY (INS 20) and CHANGE REFERENCE DATA (INS 24) carry a PIN.
  if (n > 5 && (p[1] == 0x20 || p[1] == 0x24)) return simHexText(p, 5) + std::string(2 * (n - 5), '*');
  return simHexText(p, n);
}

bool simMemEnsure(const std::string &file, const SimBytes &initial) {
  struct stat st;
  if (stat(file.c_str(), &st) == 0) return true;
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // Another process may have made the file since the stat. O_EXCL keeps its content from being
  // overwritten, and that case counts as success.
  if (fd < 0) return errno == EEXIST;
  bool ok = write(fd, initial.data(), initial.size()) == (ssize_t)initial.size();
  return close(fd) == 0 && ok;
}

bool simMemRead(const std::string &file, size_t offset, size_t n, unsigned char *out) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && offset + n <= (size_t)st.st_size && pread(fd, out, n, (off_t)offset) == (ssize_t)n;
  close(fd);
  return ok;
}

bool simMemWrite(const std::string &file, size_t offset, size_t n, const unsigned char *data) {
  int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The range is checked against the file size because pwrite past the end would extend the file,
  // and the card's memory has to keep its size.
  bool ok = fstat(fd, &st) == 0 && offset + n <= (size_t)st.st_size && pwrite(fd, data, n, (off_t)offset) == (ssize_t)n;
  return close(fd) == 0 && ok;
}
