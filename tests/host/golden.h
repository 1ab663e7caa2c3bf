// Golden request and answer messages, written by hand from the message
// tables and checked byte for byte.
#pragma once
#include <vector>

struct GoldenMessage {
  const char *name;
  // Prepares the record and the key store and builds the request; null for
  // answers and codec cases, which are given as wire bytes only.
  void (*build)();
  const char *wire;  // message type, bitmap, fields (no TPDU)
};

const std::vector<GoldenMessage> &GoldenMessages();
