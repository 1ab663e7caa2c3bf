// libFuzzer target: any record of the magnetic-stripe reader through the
// library's track read and the program's track 2 and card number: every
// track ends inside its buffer, a card read gives a track that fits the
// record's slot and a card number of 13 to 19 characters before the separator.
// The input is the record (a shorter input is a short read of the reader).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "DeviceStatus.h"
#include "magcard.h"
#include "magstripe.h"

namespace {

const uint8_t *g_record;
size_t g_size;
bool g_waiting;

}  // namespace

// The reader: one record waiting per input.
extern "C" {
int magstripe_open(const char *, int) { return 7; }
int magstripe_close(int) { return 0; }
int magstripe_read_timeout(int, void *record, int) {
  if (!g_waiting) return 0;
  g_waiting = false;
  const size_t n = g_size < MAGSTRIPE_RECORD_SIZE ? g_size : MAGSTRIPE_RECORD_SIZE;
  memcpy(record, g_record, n);
  return (int)n;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  magOpen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  g_record = data;
  g_size = size;
  // All three tracks, as the library's callers read them.
  char t1[MAG_TRACK_BUFFER], t2[MAG_TRACK_BUFFER], t3[MAG_TRACK_BUFFER];
  g_waiting = true;
  const int mask = magRead(t1, t2, t3, nullptr);
  for (int i = 0; i < 3; ++i) {
    const char *t = i == 0 ? t1 : i == 1 ? t2 : t3;
    if ((mask & (0x11 << i)) && !memchr(t, 0, MAG_TRACK_BUFFER)) abort();
  }
  // The swipe into the record's slots: track 2 (64 bytes) and the card number (21).
  char track2[64], pan[21];
  memset(track2, 0x55, sizeof track2);
  memset(pan, 0x55, sizeof pan);
  g_waiting = true;
  if (ReadTrack2(track2, pan) == 0) {
    const size_t n = strnlen(pan, sizeof pan);
    if (!memchr(track2, 0, 38) || n < 13 || n > 19 || track2[n] != '=' || memcmp(track2, pan, n) != 0) abort();
  }
  // Track 3's card number when track 2 is empty.
  if (mask & 0x04) {
    char empty[MAG_TRACK_BUFFER] = "", out[32];
    const int r = GetPanFromTrack(out, empty, t3);
    if (r == 0 && (strlen(out) < 13 || strlen(out) > 19)) abort();
  }
  return 0;
}
