// The configuration key store: text values by dotted keys, kept in memory and
// saved as an XML file on every write. A save writes a temporary file beside the
// store, flushes it to storage and renames it over the store, so a power cut or a
// kill leaves the old or the new file, never a torn one.
#include "ZAVPOS.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include <pugixml.hpp>

namespace {

// Delivered text files are small; anything far larger is not one.
constexpr long kMaxTextFile = 4L << 20;

std::mutex g_dataLock;  // the map, the file name and the generation counter
std::mutex g_saveLock;  // one save at a time; taken after g_dataLock is released
std::map<std::string, std::string> g_values;
std::string g_storeFile;
unsigned long long g_generation = 0;  // bumped by every change
unsigned long long g_savedGeneration = 0;
bool g_dirty = false;  // a change not yet on disk (merge in progress or a failed save)

// Settings are read before the store is initialised (the keyboard beep at start):
// those reads see the store file of the working directory as the last run left it.
constexpr char kDefaultStore[] = "INTERNALCFG.XML";
bool g_initialized = false;
bool g_peeked = false;
std::string g_setAside;  // a damaged store renamed by the last InitializeConfig

// Set while InitializeConfig feeds the text file to the callback: the callback's
// writes are saved once, together, when the merge is done.
thread_local bool t_merging = false;

std::string serialize(const std::map<std::string, std::string> &values) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto root = doc.append_child("config");
  for (const auto &kv : values) {
    auto e = root.append_child("key");
    e.append_attribute("name") = kv.first.c_str();
    e.append_attribute("value") = kv.second.c_str();
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

bool writeAll(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= (size_t)w;
  }
  return true;
}

std::string dirOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Temporary file, flushed, renamed over the store, then the directory flushed so
// that the rename itself survives a power cut.
bool saveAtomically(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  if (unlink(tmp.c_str()) != 0 && errno != ENOENT) return false;
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text.data(), text.size()) && fdatasync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  int dfd = open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

// Saves the store as it stands now. Whoever saves a later generation also carries
// the earlier changes, so a save that finds its generation already on disk is done.
int saveNow() {
  std::string path, text;
  unsigned long long gen;
  {
    std::lock_guard<std::mutex> l(g_dataLock);
    if (g_storeFile.empty()) return 0;  // no file named yet: the store lives in memory
    if (!g_dirty) return 0;
    path = g_storeFile;
    gen = g_generation;
    text = serialize(g_values);
  }
  std::lock_guard<std::mutex> s(g_saveLock);
  {
    std::lock_guard<std::mutex> l(g_dataLock);
    if (g_savedGeneration >= gen && path == g_storeFile) return 0;
  }
  if (!saveAtomically(path, text)) {
    LogMessage(__FILE__, __LINE__, "key store: cannot save %s: %s", path.c_str(), strerror(errno));
    return -1;
  }
  std::lock_guard<std::mutex> l(g_dataLock);
  if (path == g_storeFile && gen > g_savedGeneration) {
    g_savedGeneration = gen;
    if (gen == g_generation) g_dirty = false;
  }
  return 0;
}

// 0 loaded (an absent file gives an empty store), -1 unreadable or not a store.
int loadStore(const std::string &path, std::map<std::string, std::string> &out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
  pugi::xml_document doc;
  // Escapes only: values keep their blanks, tabs and line ends exactly.
  auto res = doc.load_file(path.c_str(), pugi::parse_escapes, pugi::encoding_utf8);
  if (!res) {
    LogMessage(__FILE__, __LINE__, "key store: %s: %s at offset %ld", path.c_str(), res.description(),
               (long)res.offset);
    return -1;
  }
  auto root = doc.child("config");
  if (!root) {
    LogMessage(__FILE__, __LINE__, "key store: %s holds no configuration", path.c_str());
    return -1;
  }
  for (auto e : root.children("key")) {
    auto name = e.attribute("name");
    if (!name || !*name.value()) continue;
    out[name.value()] = e.attribute("value").value();
  }
  return 0;
}

// Called with g_dataLock held.
void peekBeforeInit() {
  if (g_initialized || g_peeked) return;
  g_peeked = true;
  std::map<std::string, std::string> values;
  if (loadStore(kDefaultStore, values) == 0 && g_values.empty()) g_values.swap(values);
}

bool readFile(const char *path, std::string &out, bool &absent) {
  absent = false;
  FILE *f = fopen(path, "rb");
  if (!f) {
    absent = errno == ENOENT;
    return false;
  }
  char buf[8192];
  size_t n;
  bool ok = true;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    out.append(buf, n);
    if ((long)out.size() > kMaxTextFile) {
      ok = false;
      break;
    }
  }
  if (ferror(f)) ok = false;
  fclose(f);
  return ok;
}

const char kBlanks[] = " \t\r";

// Feeds each KEY=VALUE line to the callback. A line without "=" or with an empty
// key is skipped (and logged); it does not spoil the rest of the file.
void mergeText(const char *path, const std::string &text, CfgMergeCallback cb) {
  size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string::npos || line[first] == '#') continue;
    size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? std::string() : line.substr(first, eq - first);
    size_t keyEnd = key.find_last_not_of(kBlanks);
    key.erase(keyEnd == std::string::npos ? 0 : keyEnd + 1);
    if (key.empty() || line.find('\0') != std::string::npos) {
      LogMessage(__FILE__, __LINE__, "key store: %s line %d is not KEY=VALUE", path, lineNo);
      continue;
    }
    std::string value = line.substr(eq + 1);
    if (cb) cb(nullptr, key.c_str(), value.c_str());
  }
}

}  // namespace

extern "C" {

int InitializeConfig(const char *storeFile, const char *textFile, CfgMergeCallback cb) {
  if (!storeFile || !*storeFile) return -1;
  std::map<std::string, std::string> loaded;
  int result = loadStore(storeFile, loaded);
  std::string setAside;
  if (result != 0) {
    // A store we cannot read is kept aside, not overwritten by the next save.
    std::string aside = std::string(storeFile) + ".damaged";
    if (rename(storeFile, aside.c_str()) == 0) {
      LogMessage(__FILE__, __LINE__, "key store: %s kept as %s", storeFile, aside.c_str());
      setAside = aside;
    }
  }
  bool created = false;
  {
    std::lock_guard<std::mutex> s(g_saveLock);
    std::lock_guard<std::mutex> l(g_dataLock);
    g_values.swap(loaded);
    g_setAside = setAside;
    g_initialized = true;
    g_storeFile = storeFile;
    ++g_generation;
    g_savedGeneration = g_generation;
    g_dirty = false;
    if (access(storeFile, F_OK) != 0) {
      ++g_generation;  // create the missing store file
      g_dirty = true;
      created = true;
    }
  }
  if (created && saveNow() != 0) result = -1;

  if (textFile && *textFile) {
    std::string text;
    bool absent;
    if (readFile(textFile, text, absent)) {
      t_merging = true;
      mergeText(textFile, text, cb);
      t_merging = false;
      if (saveNow() != 0) result = -1;
    } else if (!absent) {
      LogMessage(__FILE__, __LINE__, "key store: cannot read %s", textFile);
      result = -1;
    }
  }
  return result;
}

const char *CfgStoreSetAside(void) {
  thread_local std::string name;
  std::lock_guard<std::mutex> l(g_dataLock);
  name = g_setAside;
  return name.empty() ? nullptr : name.c_str();
}

int GetCfgData(const char *key, char *buf, int size) {
  if (!buf || size <= 0) return -1;
  buf[0] = 0;
  if (!key) return -1;
  std::lock_guard<std::mutex> l(g_dataLock);
  peekBeforeInit();
  auto it = g_values.find(key);
  if (it == g_values.end()) return -1;
  const std::string &v = it->second;
  if (v.size() >= (size_t)size) {
    // Cutting the value could change its meaning; the caller sees no value instead.
    LogMessage(__FILE__, __LINE__, "key store: %s holds %zu bytes, more than the %d asked for", key, v.size(),
               size - 1);
    return -1;
  }
  memcpy(buf, v.data(), v.size());
  buf[v.size()] = 0;
  return (int)v.size();
}

int GetCfgInt(const char *key) {
  if (!key) return 0;
  std::string v;
  {
    std::lock_guard<std::mutex> l(g_dataLock);
    peekBeforeInit();
    auto it = g_values.find(key);
    if (it == g_values.end()) return 0;
    v = it->second;
  }
  const char *p = v.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool neg = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > (long long)INT_MAX + 1) break;
  }
  if (neg) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return (int)n;
}

char GetCfgChar(const char *key) {
  if (!key) return 0;
  std::lock_guard<std::mutex> l(g_dataLock);
  peekBeforeInit();
  auto it = g_values.find(key);
  if (it == g_values.end() || it->second.empty()) return 0;
  return it->second[0];
}

int PutCfgData(const char *key, const char *data, int length) {
  if (!key || !*key || !data || length < 0) return -1;
  std::string value(data, strnlen(data, (size_t)length));
  {
    std::lock_guard<std::mutex> l(g_dataLock);
    peekBeforeInit();
    auto it = g_values.find(key);
    if (it != g_values.end() && it->second == value && !g_dirty) return 0;
    g_values[key] = std::move(value);
    ++g_generation;
    g_dirty = true;
  }
  if (t_merging) return 0;
  return saveNow();
}

int PutCfgDataMany(const char *const *keys, const char *const *values, int count) {
  if (count < 0 || (count > 0 && (!keys || !values))) return -1;
  for (int i = 0; i < count; ++i)
    if (!keys[i] || !*keys[i] || !values[i]) return -1;
  {
    std::lock_guard<std::mutex> l(g_dataLock);
    peekBeforeInit();
    for (int i = 0; i < count; ++i) g_values[keys[i]] = values[i];
    ++g_generation;
    g_dirty = true;
  }
  if (t_merging) return 0;
  return saveNow();
}

int SetCfgInt(const char *key, int value) {
  char text[16];
  int n = snprintf(text, sizeof text, "%d", value);
  return PutCfgData(key, text, n);
}

const char *ConfigPath(const char *pattern, ...) {
  thread_local char path[256];
  path[0] = 0;
  if (!pattern) return path;
  va_list ap;
  va_start(ap, pattern);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = vsnprintf(path, sizeof path, pattern, ap);
#pragma GCC diagnostic pop
  va_end(ap);
  if (n < 0 || (size_t)n >= sizeof path) path[0] = 0;
  return path;
}

int LogMessage(const char *file, int line, const char *fmt, ...) {
  char text[1024];
  const char *base = file ? strrchr(file, '/') : nullptr;
  int n = snprintf(text, sizeof text, "%s:%d: ", base ? base + 1 : (file ? file : "?"), line);
  if (n < 0) return -1;
  if (n > (int)sizeof text - 2) n = (int)sizeof text - 2;
  va_list ap;
  va_start(ap, fmt);
  int m = fmt ? vsnprintf(text + n, sizeof text - n - 1, fmt, ap) : 0;
  va_end(ap);
  if (m > 0) n += m;
  if (n > (int)sizeof text - 2) n = (int)sizeof text - 2;
  text[n++] = '\n';
  // One write per line keeps lines from several threads whole.
  ssize_t w = write(2, text, (size_t)n);
  return w < 0 ? -1 : (int)w;
}

}  // extern "C"
