// Simulated cards for the tests: card files in a terminal root of the test's
// own, presented in the contactless field or a contact slot as the driver does.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "simtest.h"

namespace cards {

inline void writeFile(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  FILE *f = fopen(tmp.c_str(), "w");
  if (!f) abort();
  fputs(text.c_str(), f);
  fclose(f);
  rename(tmp.c_str(), path.c_str());
}

// A card file in the root; returns its path.
inline std::string card(const std::string &root, const std::string &name, const std::string &text) {
  std::string p = root + "/" + name + ".card";
  writeFile(p, text);
  return p;
}

inline long long nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// The card stays in the field for ms milliseconds.
inline void tap(const std::string &root, const std::string &cardPath, long long ms = 60000) {
  writeFile(root + "/dev/nfc", "card=" + cardPath + "\nuntil=" + std::to_string(nowMs() + ms) + "\n");
}
inline void leaveField(const std::string &root) { writeFile(root + "/dev/nfc", ""); }

inline void insert(const std::string &root, const std::string &cardPath, const char *slot = "usercard") {
  writeFile(root + "/dev/" + slot, "card=" + cardPath + "\n");
}
inline void pull(const std::string &root, const char *slot = "usercard") { writeFile(root + "/dev/" + slot, ""); }

// A root with the reader devices in place (empty field and slots).
inline std::string makeRoot(const char *tag) {
  std::string root = simtest::makeRoot(tag);
  for (const char *d : {"nfc", "usercard", "samcard1", "samcard2", "samcard3", "samcard4"})
    writeFile(root + "/dev/" + d, "");
  return root;
}

}  // namespace cards
