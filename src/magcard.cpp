// Magnetic-stripe reader, reference counted and serialised by one lock.
#include "magcard.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "magstripe.h"

namespace {

// A count above zero means global_magfd is an open descriptor. The other functions therefore test
// the count alone, and both values may change only under global_maglock.
int global_magfd = -1;
int global_magref = 0;
pthread_mutex_t global_maglock = PTHREAD_MUTEX_INITIALIZER;

uint32_t le32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

class Locked {
 public:
  Locked() { pthread_mutex_lock(&global_maglock); }
  ~Locked() { pthread_mutex_unlock(&global_maglock); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;
};

}  // namespace

extern "C" {

int magOpen(void) {
  Locked l;
  if (global_magref++ > 0) return 0;
  int h = -1;
  for (int i = 0; i < 16; i++) {
    char path[32];
    snprintf(path, sizeof path, "/dev/magcard%d", i);
    h = magstripe_open(path, 0);
    if (h >= 0) break;
  }
  global_magfd = h;
  // The count was already raised to 1 before the probe. Putting it back to zero makes the next
  // magOpen probe again and keeps the other calls off a negative descriptor.
  if (h < 0) global_magref = 0;
  return 0;
}

void magClose(void) {
  Locked l;
  if (global_magref <= 0) return;
  if (--global_magref == 0) {
    magstripe_close(global_magfd);
    global_magfd = -1;
  }
}

int magSwiped(void) {
  Locked l;
  if (global_magref <= 0) return 0;
  struct pollfd p = {global_magfd, POLLIN, 0};
  int r = poll(&p, 1, 1);
  if (r < 0) {
    perror("Magcard swipe select:");
    return 0;
  }
  return r > 0 ? 1 : 0;
}

int magRead(char *track1, char *track2, char *track3, void *) {
  Locked l;
  if (global_magref <= 0) return 0;
  unsigned char record[MAGSTRIPE_RECORD_SIZE];
  if (magstripe_read_timeout(global_magfd, record, 10) != MAGSTRIPE_RECORD_SIZE) {
    explicit_bzero(record, sizeof record);
    return 0;
  }
  char *const out[3] = {track1, track2, track3};
  int mask = 0;
  for (int i = 0; i < 3; i++) {
    // An unwanted track sets neither its data bit nor its error bit.
    if (!out[i]) continue;
    // Within a block, the status word is at byte 4, the length at byte 8 and the data from byte
    // 12.
    const unsigned char *b = record + i * MAGSTRIPE_BLOCK_SIZE;
    uint32_t len = le32(b + 8);
    // A length the block cannot hold is a faulty read, not a shorter track.
    if (le32(b + 4) != 0 || len > MAGSTRIPE_TRACK_MAX) {
      out[i][0] = 0;
      // For track 2, i is 1, so a failure sets 0x20 and a good read sets 0x02.
      mask |= 0x10 << i;
      continue;
    }
    memcpy(out[i], b + 12, len);
    // The terminator lands at index len, so a buffer needs one byte more than the longest track.
    out[i][len] = 0;
    mask |= 0x01 << i;
  }
  explicit_bzero(record, sizeof record);  // card data does not linger on the stack
  return mask;
}

void magReset(void) {
  Locked l;
  if (global_magref <= 0) return;
  unsigned char record[MAGSTRIPE_RECORD_SIZE];
  // Reading is the only way to drop a record, so the loop runs until a read brings less than a
  // full one.
  while (magstripe_read_timeout(global_magfd, record, 10) == MAGSTRIPE_RECORD_SIZE) {
  }
  explicit_bzero(record, sizeof record);
}

}  // extern "C"
