// Magnetic-stripe reader: the simulated device is a FIFO of whole records.
#include "magstripe.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simlog.h"
#include "simroot.h"

namespace {

// Written byte by byte, so the host's byte order does not matter: 300 (0x12C) becomes 2C 01 00 00.
void putLe32(unsigned char *p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

}  // namespace

extern "C" {

int magstripe_open(const char *path, int) {
  char dev[512];
  if (!path || !simPath(path, dev, sizeof dev)) return -ENAMETOOLONG;
  // Read-write: a FIFO then neither blocks the open nor reads end-of-file between swipes.
  int fd = open(dev, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -errno;
  simLog("magcard open %s", path);
  return fd;
}

int magstripe_close(int handle) {
  if (handle < 0) return -EBADF;
  simLog("magcard close");
  return close(handle) == 0 ? 0 : -errno;
}

int magstripe_read_timeout(int handle, void *record, int ms) {
  if (handle < 0 || !record) return -EINVAL;
  struct pollfd p = {handle, POLLIN, 0};
  int r;
  do {
    // A negative timeout would make poll wait forever, so it is taken as 0.
    r = poll(&p, 1, ms < 0 ? 0 : ms);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -errno;
  if (r == 0) return 0;
  ssize_t n;
  do {
    n = read(handle, record, MAGSTRIPE_RECORD_SIZE);
  } while (n < 0 && errno == EINTR);
  // EAGAIN means the record was gone by the time of the read, which counts as no swipe.
  if (n < 0) return errno == EAGAIN ? 0 : -errno;
  return (int)n;
}

void simMagBuild(unsigned char record[MAGSTRIPE_RECORD_SIZE], const SimMagTrack tracks[3]) {
  memset(record, 0, MAGSTRIPE_RECORD_SIZE);
  for (int i = 0; i < 3; i++) {
    unsigned char *b = record + i * MAGSTRIPE_BLOCK_SIZE;
    // A failed track carries only the flag; its length stays 0 and its text is ignored.
    if (tracks[i].failed) {
      putLe32(b + 4, 1);
      continue;
    }
    size_t len = tracks[i].text ? strlen(tracks[i].text) : 0;
    putLe32(b + 8, (uint32_t)len);
    // The copy is capped because 12 + 244 fills the 256-byte block exactly; more would run into
    // the next track.
    memcpy(b + 12, tracks[i].text ? tracks[i].text : "", len < MAGSTRIPE_TRACK_MAX ? len : MAGSTRIPE_TRACK_MAX);
  }
}

int simMagCreate(const char *devicePath) {
  char dev[512];
  if (!devicePath || !simPath(devicePath, dev, sizeof dev)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  struct stat st;
  // An existing FIFO is kept, so a reader that already holds it open stays connected.
  if (lstat(dev, &st) == 0 && S_ISFIFO(st.st_mode)) return 0;
  // mkfifo fails on an existing name. The result is ignored because a missing file is the normal
  // case, and mkfifo reports a name that could not be freed.
  unlink(dev);
  return mkfifo(dev, 0600);
}

int simMagFeedRecord(const char *devicePath, const unsigned char record[MAGSTRIPE_RECORD_SIZE]) {
  char dev[512];
  if (!devicePath || !simPath(devicePath, dev, sizeof dev)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // Write-only and non-blocking: with no reader holding the device this fails at once.
  int fd = open(dev, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // A non-blocking write of up to PIPE_BUF bytes goes in whole or not at all, so a full FIFO gives
  // EAGAIN, not half a record.
  ssize_t n = write(fd, record, MAGSTRIPE_RECORD_SIZE);
  // Saved because close may change errno.
  int e = errno;
  close(fd);
  if (n != MAGSTRIPE_RECORD_SIZE) {
    errno = n < 0 ? e : EIO;
    return -1;
  }
  return 0;
}

int simMagFeed(const char *devicePath, const SimMagTrack tracks[3]) {
  unsigned char record[MAGSTRIPE_RECORD_SIZE];
  simMagBuild(record, tracks);
  return simMagFeedRecord(devicePath, record);
}

}  // extern "C"
