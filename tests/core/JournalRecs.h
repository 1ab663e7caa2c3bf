// Record images and file contents for the journal tests.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Journal.h"

const size_t kRec = TRAN_RECORD_SIZE;

// A record image that names itself: its serial in the first bytes, then a
// pattern derived from it, so a misplaced or torn record shows.
inline std::string Rec(uint32_t serial) {
  std::string r(kRec, '\0');
  memcpy(&r[0], &serial, 4);
  for (size_t i = 4; i < kRec; ++i) r[i] = static_cast<char>((serial * 2654435761u + i * 40503u) >> 13);
  // Track 2 and the PIN block never reach the transaction and last-ticket
  // files, nor card numbers in full (an empty one is what they keep of it).
  memset(&r[TRAN_SLOT_F35], 0, 64);
  memset(&r[TRAN_SLOT_F52], 0, 10);
  memset(&r[1692], 0, 20);
  memset(&r[TRAN_SLOT_F2], 0, 21);
  memset(&r[2370], 0, 21);
  memset(&r[2554], 0, 21);
  return r;
}

inline std::string Concat(const std::vector<uint32_t> &serials) {
  std::string s;
  s.reserve(serials.size() * kRec);
  for (uint32_t v : serials) s += Rec(v);
  return s;
}

// The whole file, or ifMissing when it does not open.
inline std::string FileBytes(const char *name, const char *ifMissing = "<missing>") {
  FILE *f = fopen(name, "rb");
  if (!f) return ifMissing;
  std::string s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}
