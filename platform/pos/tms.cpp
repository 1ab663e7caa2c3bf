// The maker's download service on the PC (see tms.h for the exchange and the
// package). Nothing is kept or installed unless the maker's key verifies it,
// and the package is checked again at install time.
#include "tms.h"

#include "simroot.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>
#include <vector>

namespace {

// The limit applies to each wait for the socket, not to a whole transfer, which may take longer as
// long as bytes keep coming.
constexpr int kIoTimeoutMs = 30000;
constexpr size_t kMaxPackage = 64u << 20;
constexpr size_t kMaxSignature = 1024;
constexpr size_t kMaxLine = 256;
constexpr size_t kMaxName = 64;
// sizeof counts the terminating zero too, hence the minus one in Entries.
constexpr char kMagic[] = "ZAVPKG/1\n";

int g_lang;

bool WaitFor(int fd, short events) {
  struct pollfd p = {fd, events, 0};
  for (;;) {
    const int r = poll(&p, 1, kIoTimeoutMs);
    // poll also reports errors and hang-ups as ready; the send, recv or SO_ERROR check that
    // follows then finds the failure.
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool SendAll(int fd, const char *p, size_t n) {
  while (n > 0) {
    if (!WaitFor(fd, POLLOUT)) return false;
    // MSG_NOSIGNAL turns a link closed by the peer into an error return instead of a SIGPIPE that
    // would end the process.
    const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool RecvAll(int fd, unsigned char *p, size_t n) {
  while (n > 0) {
    if (!WaitFor(fd, POLLIN)) return false;
    const ssize_t r = recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    // A recv of 0 means the peer closed the link while bytes were still due, so it counts as a
    // failure.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// One line without its end; false past kMaxLine bytes or when the link fails.
bool RecvLine(int fd, std::string &line) {
  line.clear();
  unsigned char c;
  while (line.size() < kMaxLine) {
    // Reading byte by byte takes nothing beyond the newline; the package follows directly and must
    // be left for the next RecvAll.
    if (!RecvAll(fd, &c, 1)) return false;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return false;
}

bool Number(const char *s, size_t max, size_t &out) {
  if (!*s) return false;
  unsigned long long v = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + static_cast<unsigned>(*s - '0');
    // Checking after each digit stops before v can overflow: with max 65535, "70000" fails at its
    // fifth digit. Signs, blanks and an empty string are refused as well.
    if (v > max) return false;
  }
  out = static_cast<size_t>(v);
  return true;
}

// Returns 0 when the signature covers the whole package, TMS_ERR_SIGNATURE when it does not, and
// TMS_ERR_NO_KEY when the key is missing, unreadable or neither Ed25519 nor RSA. The key file is
// read again on each call.
int Verify(const std::vector<unsigned char> &package, const std::vector<unsigned char> &sig) {
  FILE *f = fopen(TMS_MAKER_KEY, "r");
  if (!f) return TMS_ERR_NO_KEY;
  EVP_PKEY *key = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
  fclose(f);
  if (!key) return TMS_ERR_NO_KEY;
  const int id = EVP_PKEY_get_base_id(key);
  // Ed25519 hashes internally, and OpenSSL requires a null digest for it; RSA is used with
  // SHA-256.
  const EVP_MD *md = id == EVP_PKEY_ED25519 ? nullptr : id == EVP_PKEY_RSA ? EVP_sha256() : nullptr;
  int result = TMS_ERR_NO_KEY;
  if (id == EVP_PKEY_ED25519 || id == EVP_PKEY_RSA) {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, sig.data(), sig.size(), package.data(), package.size()) == 1;
    EVP_MD_CTX_free(ctx);
    result = ok ? 0 : TMS_ERR_SIGNATURE;
  }
  EVP_PKEY_free(key);
  return result;
}

// With no slash and no leading dot, a name stays in the current directory and cannot be "..". The
// last test compares a prefix, so longer names starting with INTERNALCFG are refused too.
bool PlainName(const std::string &name) {
  if (name.empty() || name.size() > kMaxName || name[0] == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  // The configuration store is the terminal's own, never a package's.
  return name.compare(0, 11, "INTERNALCFG") != 0;
}

// The offset points into the package buffer and no content is copied, so that buffer must outlive
// the entry.
struct Entry {
  std::string name;
  size_t offset, size;
  mode_t mode;
};

// After the magic line come entries back to back, each a line "NAME SIZE MODE" followed by SIZE
// raw bytes: "app 5 755", a newline and five bytes. A single bad entry rejects the whole package,
// so nothing is installed from it.
bool Entries(const std::vector<unsigned char> &pkg, std::vector<Entry> &out) {
  const size_t magic = sizeof kMagic - 1;
  if (pkg.size() < magic || memcmp(pkg.data(), kMagic, magic) != 0) return false;
  size_t pos = magic;
  while (pos < pkg.size()) {
    const unsigned char *nl = static_cast<const unsigned char *>(memchr(&pkg[pos], '\n', pkg.size() - pos));
    // This limit matches the %256s below and the 257 bytes of name.
    if (!nl || static_cast<size_t>(nl - &pkg[pos]) > kMaxLine) return false;
    const std::string head(reinterpret_cast<const char *>(&pkg[pos]), static_cast<size_t>(nl - &pkg[pos]));
    pos += head.size() + 1;
    char name[kMaxLine + 1], size[32], mode[16];
    char extra;
    // The trailing %c catches a fourth field, which makes the count 4; trailing blanks alone still
    // give 3.
    if (sscanf(head.c_str(), "%256s %31s %15s %c", name, size, mode, &extra) != 3) return false;
    Entry e;
    e.name = name;
    char *end = nullptr;
    const unsigned long m = strtoul(mode, &end, 8);
    // The size is bounded by the bytes left after the header, so pos never passes the end of the
    // package. The mode is octal, and a digit 8 or 9 leaves *end non-zero.
    if (!PlainName(e.name) || !Number(size, pkg.size() - pos, e.size) || *end || m > 0777) return false;
    for (const Entry &seen : out)
      if (seen.name == e.name) return false;
    // The mask drops write permission for group and others: 777 becomes 755 and 666 becomes 644.
    e.mode = static_cast<mode_t>(m & 0755);
    e.offset = pos;
    pos += e.size;
    out.push_back(e);
  }
  return !out.empty();
}

// Written beside its place, flushed, renamed over it, the directory flushed.
bool WriteFile(const std::string &name, const unsigned char *p, size_t n, mode_t mode) {
  const std::string tmp = name + ".tmstmp";
  // A leftover from an interrupted run would make O_EXCL fail, so it is removed first.
  unlink(tmp.c_str());
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < n;) {
    const ssize_t w = write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) done += static_cast<size_t>(w);
  }
  // The final mode is set only once all bytes are written, and fchmod, unlike open, ignores the
  // umask.
  ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), name.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  // For a plain name this makes the rename itself durable. A failure here is not reported, as the
  // file is already in place.
  const int dfd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

// The kept package: a 4-byte signature length, the signature, the package.
bool ReadPending(std::vector<unsigned char> &pkg, std::vector<unsigned char> &sig, bool &absent) {
  absent = false;
  FILE *f = fopen(TMS_PENDING_FILE, "rb");
  if (!f) {
    // Lets tmsUpdate tell that nothing was kept from a kept file it cannot use.
    absent = errno == ENOENT;
    return false;
  }
  std::vector<unsigned char> all;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && all.size() <= kMaxPackage + kMaxSignature + 4)
    all.insert(all.end(), buf, buf + n);
  fclose(f);
  if (all.size() < 4) return false;
  // The length is big-endian, as Download writes it: the bytes 0, 0, 1, 0 mean a signature of 256
  // bytes.
  const size_t sl =
      static_cast<size_t>(all[0]) << 24 | static_cast<size_t>(all[1]) << 16 | static_cast<size_t>(all[2]) << 8 | all[3];
  if (sl == 0 || sl > kMaxSignature || all.size() < 4 + sl) return false;
  sig.assign(all.begin() + 4, all.begin() + 4 + static_cast<long>(sl));
  pkg.assign(all.begin() + 4 + static_cast<long>(sl), all.end());
  return true;
}

// The service's own link, for a caller that hands none over: on the PC the
// address "IP:PORT" on the first line of <root>/tms-service. -1 when there is
// none or it does not answer within the service's time-out.
int OwnLink() {
  char path[512];
  if (!simPath("/tms-service", path, sizeof path)) return -1;
  FILE *f = fopen(path, "r");
  if (!f) return -1;
  char line[128] = "";
  const bool read = fgets(line, sizeof line, f) != nullptr;
  fclose(f);
  line[strcspn(line, "\r\n")] = 0;
  char *colon = read ? strrchr(line, ':') : nullptr;
  if (!colon) return -1;
  *colon = 0;
  size_t port;
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  if (!Number(colon + 1, 65535, port) || port == 0 || inet_pton(AF_INET, line, &a.sin_addr) != 1) return -1;
  a.sin_port = htons(static_cast<uint16_t>(port));
  // Non-blocking, so that connect returns at once and WaitFor limits the wait.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int err = 0;
  socklen_t len = sizeof err;
  // A socket turns writable when the connection fails as well, so SO_ERROR has to tell the
  // outcome.
  const bool connected = connect(fd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) == 0 ||
                         (errno == EINPROGRESS && WaitFor(fd, POLLOUT) &&
                          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0);
  // Back to blocking mode, like an ordinary socket, before the link is handed on.
  if (!connected || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool CallerText(const char *text, size_t room) {
  const size_t n = strnlen(text, room);
  // No terminator within the field means the text is refused, not cut. Blanks and control
  // characters are refused because the text becomes the last word of the request line, which a
  // newline would end early.
  if (n == room) return false;
  for (size_t i = 0; i < n; ++i)
    if (text[i] <= ' ' || text[i] > '~') return false;
  return true;
}

// Runs one exchange: request, answer line, package, signature, acknowledgement. The link stays
// open; closing it is up to whoever opened it.
int Download(int fd, const TmsDownloadParam *param) {
  const std::string request = std::string("ZAVTMS/1 DOWNLOAD ") + param->callerText + "\n";
  if (!SendAll(fd, request.data(), request.size())) return TMS_ERR_LINK;
  std::string line;
  if (!RecvLine(fd, line)) return TMS_ERR_LINK;
  if (line == "NONE") return TMS_NO_TASK;
  if (line.compare(0, 6, "ERROR ") == 0) {
    fprintf(stderr, "tms: the service refused: %s\n", line.c_str() + 6);
    return TMS_ERR_REFUSED;
  }
  char length[32], sigLength[32], extra;
  size_t pl, sl;
  if (sscanf(line.c_str(), "PACKAGE %31s %31s %c", length, sigLength, &extra) != 2 ||
      !Number(length, kMaxPackage, pl) || !Number(sigLength, kMaxSignature, sl) || pl == 0 || sl == 0)
    return TMS_ERR_PROTOCOL;
  std::vector<unsigned char> pkg(pl), sig(sl);
  // On the link the package comes before its signature, while the kept file has them the other way
  // round.
  if (!RecvAll(fd, pkg.data(), pl) || !RecvAll(fd, sig.data(), sl)) return TMS_ERR_LINK;
  int r = Verify(pkg, sig);
  std::vector<Entry> entries;
  if (r == 0 && !Entries(pkg, entries)) r = TMS_ERR_PACKAGE;
  if (r == 0) {
    std::vector<unsigned char> keep = {static_cast<unsigned char>(sl >> 24), static_cast<unsigned char>(sl >> 16),
                                       static_cast<unsigned char>(sl >> 8), static_cast<unsigned char>(sl)};
    keep.insert(keep.end(), sig.begin(), sig.end());
    keep.insert(keep.end(), pkg.begin(), pkg.end());
    if (!WriteFile(TMS_PENDING_FILE, keep.data(), keep.size(), 0600)) r = TMS_ERR_STORE;
  }
  // Sent after the package is stored, so "OK" tells the service that it is on disk. Whether the
  // acknowledgement arrives does not change the result.
  const char *ack = r == 0 ? "OK\n" : "BAD\n";
  SendAll(fd, ack, strlen(ack));
  return r;
}

}  // namespace

extern "C" {

int tmsSetDispLang(int lang) {
  g_lang = lang;
  return 0;
}

int tmsSetModemHead(const unsigned char *, int length) { return length < 0 ? TMS_ERR_PARAM : 0; }

int tmsDownload(TmsDownloadParam *param) {
  if (!param || param->one != 1 || param->linkType < TMS_LINK_SOCKET || param->linkType > TMS_LINK_DIAL ||
      !CallerText(param->callerText, sizeof param->callerText))
    return TMS_ERR_PARAM;
  // The older form hands no link over (its word at 4 is 1): the service dials its own.
  if (param->reserved4 == 1 && param->socket == 0) {
    const int fd = OwnLink();
    if (fd < 0) return TMS_ERR_LINK;
    const int r = Download(fd, param);
    close(fd);
    return r;
  }
  if (param->reserved4 != 0 || param->socket < 0 || param->linkType == TMS_LINK_GPRS) return TMS_ERR_PARAM;
  return Download(param->socket, param);
}

int tmsUpdate(int, int *taskCount, int *other) {
  // Both outputs are zeroed first, so they are defined on each error return.
  if (taskCount) *taskCount = 0;
  if (other) *other = 0;
  std::vector<unsigned char> pkg, sig;
  bool absent;
  if (!ReadPending(pkg, sig, absent)) {
    if (absent) return TMS_NO_TASK;
    // Dropping the unusable file keeps later calls from failing on it again.
    unlink(TMS_PENDING_FILE);
    return TMS_ERR_PACKAGE;
  }
  int r = Verify(pkg, sig);
  std::vector<Entry> entries;
  if (r == 0 && !Entries(pkg, entries)) r = TMS_ERR_PACKAGE;
  // With TMS_ERR_NO_KEY the package stays, so the installation can be tried again once the key is
  // there.
  if (r == TMS_ERR_SIGNATURE || r == TMS_ERR_PACKAGE) unlink(TMS_PENDING_FILE);
  if (r != 0) return r;
  int installed = 0;
  for (const Entry &e : entries) {
    // A failure leaves the files already replaced in place and keeps the package, so the next call
    // installs all entries again from the first.
    if (!WriteFile(e.name, pkg.data() + e.offset, e.size, e.mode)) return TMS_ERR_STORE;
    ++installed;
  }
  // Removed only after the last entry, so a kill midway also leads to a full repeat.
  unlink(TMS_PENDING_FILE);
  if (taskCount) *taskCount = installed;
  return 0;
}

}  // extern "C"
