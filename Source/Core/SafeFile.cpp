/*
 * Replaces and reads whole files through plain descriptors. A write goes through WriteAll into a
 * neighbour of the target named with ".new", is flushed, renamed over the target, and followed by
 * SyncParentDir. A read fills a malloc'ed buffer until end of file, and the caller frees it. The
 * calls share no state.
 */
#include "SafeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int SyncParentDir(const char *path) {
  char dir[512];
  const char *slash = strrchr(path, '/');
  if (!slash) {
    strcpy(dir, ".");
  } else if (slash == path) {
    strcpy(dir, "/");
  } else {
    size_t n = static_cast<size_t>(slash - path);
    // A length equal to the buffer size is refused too, since the closing zero needs a byte.
    if (n >= sizeof dir) return -1;
    memcpy(dir, path, n);
    dir[n] = 0;
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int r = fsync(fd);
  close(fd);
  return r;
}

static int WriteAll(int fd, const unsigned char *p, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return 0;
}

int WriteFileAtomic(const char *path, const void *data, size_t len, int mode) {
  char tmp[600];
  if (snprintf(tmp, sizeof tmp, "%s.new", path) >= static_cast<int>(sizeof tmp)) return -1;
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  // The data must reach the disk before the rename, or a power cut could leave the new name on
  // incomplete contents.
  int ok = WriteAll(fd, static_cast<const unsigned char *>(data), len) == 0 && fdatasync(fd) == 0;
  if (close(fd) != 0) ok = 0;
  if (!ok || rename(tmp, path) != 0) {
    unlink(tmp);
    return -1;
  }
  // The result is ignored because the rename has already happened, and -1 would promise an
  // unchanged file.
  SyncParentDir(path);
  return 0;
}

unsigned char *ReadWholeFile(const char *path, size_t *len) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NULL;
  }
  size_t cap = static_cast<size_t>(st.st_size) + 1;
  unsigned char *buf = static_cast<unsigned char *>(malloc(cap));
  size_t got = 0;
  while (buf) {
    // This also holds once the size from fstat has been read: 100 bytes fill cap 101, which
    // doubles to 202. Without room left, read would be asked for 0 bytes and its 0 would pass for
    // end of file.
    if (got + 1 >= cap) {
      // The file grew while we read it.
      unsigned char *bigger = static_cast<unsigned char *>(realloc(buf, cap * 2));
      if (!bigger) {
        free(buf);
        buf = NULL;
        break;
      }
      buf = bigger;
      cap *= 2;
    }
    ssize_t n = read(fd, buf + got, cap - 1 - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      free(buf);
      buf = NULL;
      break;
    }
    if (n == 0) {
      buf[got] = 0;
      *len = got;
      break;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  return buf;
}
