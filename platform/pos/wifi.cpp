// Simulated WiFi module (see wifi.h).
#include "wifi.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pos_system.h"
#include "simlog.h"
#include "simroot.h"

namespace {

struct Network {
  std::string ssid;
  int signal = 0;
  bool secured = false;
  std::string password;  // empty: any password opens a secured network
  uint32_t word = 0;
};

// Both a successful query and a non-zero entry are needed; a failed query counts as no module.
bool haveModule() {
  int present = 0;
  return sys_get_hardware_config("wifi", nullptr, &present) == 0 && present;
}

std::string rootFile(const char *name) { return std::string(simRoot()) + "/" + name; }

// Every network in reach, strongest first; the word tells the platform which
// one a later connection means (its line in the list, security and signal).
std::vector<Network> inReach() {
  const char *named = getenv("TERMINAL_WIFI_NETWORKS");
  std::string path = named && named[0] ? named : rootFile("wifi-networks");
  std::vector<Network> all;
  // A list that cannot be opened means no networks, not an error.
  if (FILE *f = fopen(path.c_str(), "re")) {
    char line[512];
    uint32_t order = 0;
    while (all.size() < 64 && fgets(line, sizeof line, f)) {
      char ssid[256], kind[16] = "open", password[128] = "";
      int signal = 0;
      // Name and signal are required; a line without a kind counts as open. The field widths leave
      // room for the terminating zero of each buffer.
      if (line[0] == '#' || sscanf(line, "%255s %d %15s %127s", ssid, &signal, kind, password) < 2) continue;
      std::string name = strcmp(ssid, "\"\"") == 0 ? "" : ssid;
      if (name.size() > 32 || signal < 0 || signal > 100) continue;
      Network n;
      n.ssid = name;
      n.signal = signal;
      n.secured = strcmp(kind, "open") != 0;
      n.password = password;
      // The line number counts accepted lines only and is given before sorting. A secured network
      // of signal 70 on the second such line gets 0x20146.
      n.word = (++order << 16) | (n.secured ? 0x100u : 0u) | (uint32_t)signal;
      all.push_back(n);
    }
    fclose(f);
  }
  // Stable, so networks of equal signal keep their order in the list.
  std::stable_sort(all.begin(), all.end(), [](const Network &a, const Network &b) { return a.signal > b.signal; });
  return all;
}

// Copied bytewise because the field need not be aligned; the word is in the machine's own byte
// order.
uint32_t word32(const unsigned char *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// A field filled to its end without a zero is taken whole.
std::string text(const unsigned char *p, size_t size) {
  size_t n = strnlen(reinterpret_cast<const char *>(p), size);
  return std::string(reinterpret_cast<const char *>(p), n);
}

}  // namespace

int wifi_power_control_force(int on) {
  if (!haveModule()) return -1;
  simLog("wifi power %d", on ? 1 : 0);
  return 0;
}

int wifi_scan_ssid(void *entries, int *count) {
  if (!entries || !count || *count < 1 || !haveModule()) return -1;
  std::vector<Network> all = inReach();
  int room = *count;
  int n = std::min(room, (int)all.size());
  unsigned char *out = static_cast<unsigned char *>(entries);
  // Clears the whole room offered, so entries past the found ones are blank and each copied name,
  // at most 32 bytes, is terminated.
  memset(out, 0, (size_t)room * WIFI_SCAN_ENTRY_SIZE);
  for (int i = 0; i < n; i++) {
    unsigned char *e = out + (size_t)i * WIFI_SCAN_ENTRY_SIZE;
    memcpy(e + WIFI_SCAN_NAME_OFFSET, all[i].ssid.data(), all[i].ssid.size());
    memcpy(e + WIFI_SCAN_WORD_OFFSET, &all[i].word, 4);
  }
  *count = n;
  simLog("wifi scan %d of %d", n, room);
  return 0;
}

// Reads the list afresh instead of remembering the last scan. If the network's line position,
// security or signal changed since then, its word no longer matches and the connection is refused.
int wifi_connect_ssid(const void *block) {
  if (!block || !haveModule()) return -1;
  const unsigned char *b = static_cast<const unsigned char *>(block);
  std::string keep = rootFile("wifi-connect.bin");
  int fd = open(keep.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // The copy is for inspection only, so a failed write does not affect the connection.
    ssize_t w = write(fd, b, WIFI_CONNECT_BLOCK_SIZE);
    (void)w;
    close(fd);
  }
  int mode = (int)word32(b + WIFI_BLOCK_MODE_OFFSET);
  uint32_t word = word32(b + WIFI_BLOCK_WORD_OFFSET);
  std::string ssid = text(b + WIFI_BLOCK_NAME_OFFSET, WIFI_BLOCK_NAME_SIZE);
  std::string password = text(b + WIFI_BLOCK_PASSWORD_OFFSET, WIFI_BLOCK_PASSWORD_SIZE);
  bool ok = false;
  if (b[WIFI_BLOCK_FLAG_OFFSET] == 1) {
    for (const Network &n : inReach()) {
      if (n.word != word || n.ssid != ssid) continue;
      // An open network accepts only mode 0. A secured one needs mode 2 and a non-empty password,
      // even when the list names none.
      if (!n.secured) ok = mode == 0;
      else ok = mode == 2 && !password.empty() && (n.password.empty() || n.password == password);
      break;
    }
  }
  simLog("wifi connect %s mode %d %s", ssid.c_str(), mode, ok ? "ok" : "refused");
  return ok ? 0 : -1;
}

int wifi_disconnect(void) {
  simLog("wifi disconnect");
  return 0;
}
