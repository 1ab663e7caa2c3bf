// File calls. Absolute paths are the device's, found where the platform keeps
// the device's file system.
#include "file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "pos_system.h"

namespace {

// Longest directory path without its added slash; buffers of this size plus two have room for the
// slash and the terminating zero.
constexpr size_t kDirPathMax = 511;

// A caller's path as this system names it; NULL (errno set) when it does not fit.
class Path {
 public:
  explicit Path(const char *path) {
    if (!path) {
      errno = EFAULT;
    } else if (!sys_fs_path(path, buf_, sizeof buf_)) {
      errno = ENAMETOOLONG;
    } else {
      ok_ = true;
    }
  }
  // The pointer leads into this object, so it is valid only while the Path lives.
  const char *get() const { return ok_ ? buf_ : nullptr; }

 private:
  char buf_[1024];
  bool ok_ = false;
};

// Compares the last path component only, with case, so the directory does not matter.
bool holdsSecrets(const char *path) {
  const char *base = strrchr(path, '/');
  base = base ? base + 1 : path;
  return strcmp(base, "INTERNALCFG.XML") == 0 || strcmp(base, "INTERNALCFG_B.XML") == 0;
}

// Copies path with a '/' at its end; false when it is longer than the calls take.
bool withSlash(const char *path, char *out, size_t size) {
  size_t n = strlen(path);
  if (n == 0 || n > kDirPathMax || n + 2 > size) {
    errno = n ? ENAMETOOLONG : ENOENT;
    return false;
  }
  memcpy(out, path, n + 1);
  if (out[n - 1] != '/') {
    out[n] = '/';
    out[n + 1] = 0;
  }
  return true;
}

// Empties the directory depth first, because rmdir refuses one with entries. The first failure
// ends the walk, and what was already removed stays removed.
int removeTree(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return -1;
  char dir[kDirPathMax + 2];
  if (!withSlash(path, dir, sizeof dir)) return -1;
  DIR *d = opendir(dir);
  if (!d) return -1;
  while (struct dirent *e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    char child[kDirPathMax + 2];
    int n = snprintf(child, sizeof child, "%s%s", dir, e->d_name);
    bool isDir = e->d_type == DT_DIR;
    // Some file systems give no entry type, so lstat decides. It does not follow links, so a link
    // to a directory is unlinked and its target is left alone.
    if (e->d_type == DT_UNKNOWN && n > 0 && (size_t)n < sizeof child)
      isDir = lstat(child, &st) == 0 && S_ISDIR(st.st_mode);
    // The length test comes first: a cut name could belong to another entry, which would then be
    // deleted.
    if (n < 0 || (size_t)n >= sizeof child || (isDir ? removeTree(child) : unlink(child)) != 0) {
      closedir(d);
      return -1;
    }
  }
  closedir(d);
  return rmdir(path);
}

}  // namespace

extern "C" {

int fileOpen(const char *path, int flags, int mode) {
  Path p(path);
  if (!p.get()) return -1;
  // The caller's mode is replaced whenever a file may be created; a file that already exists keeps
  // its permissions.
  if (flags & O_CREAT) mode = holdsSecrets(p.get()) ? 0600 : 0644;
  return open(p.get(), flags, (mode_t)mode);
}

int fileOpenExt(const char *path, int flags, int mode) { return fileOpen(path, flags, mode); }

int fileRead(int fd, void *buf, int n) {
  ssize_t r;
  do {
    r = read(fd, buf, n < 0 ? 0 : (size_t)n);
  } while (r < 0 && errno == EINTR);
  return (int)r;
}

// Carries on after partial writes. If 60 of 100 bytes are out when an error comes, the result is
// 60, not -1, so callers must compare it with n.
int fileWrite(int fd, const void *data, int n) {
  if (n <= 0) return 0;
  const char *p = static_cast<const char *>(data);
  int done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, (size_t)(n - done));
    if (w > 0) {
      done += (int)w;
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      return done > 0 ? done : -1;
    }
  }
  return done;
}

long fileSeek(int fd, long offset, int whence) { return (long)lseek(fd, (off_t)offset, whence); }
int fileClose(int fd) { return close(fd); }
int fileTruncate(int fd, long length) { return ftruncate(fd, (off_t)length); }

// Returns 0 when the path exists and -1 when it does not, so the result must not be read as a
// truth value.
int fileExist(const char *path) {
  Path p(path);
  return p.get() && access(p.get(), F_OK) == 0 ? 0 : -1;
}
int fileExistExt(const char *path) { return fileExist(path); }

// For a symbolic link this is the size of the link itself, not of its target.
long fileSize(const char *path) {
  Path p(path);
  struct stat st;
  if (!p.get() || lstat(p.get(), &st) != 0) return -1;
  return (long)st.st_size;
}
long fileSizeExt(const char *path) { return fileSize(path); }

int fileRemove(const char *path) {
  Path p(path);
  return p.get() ? remove(p.get()) : -1;
}
int fileRemoveExt(const char *path) { return fileRemove(path); }

int fileRename(const char *from, const char *to) {
  Path a(from), b(to);
  return a.get() && b.get() ? rename(a.get(), b.get()) : -1;
}
int fileRenameExt(const char *from, int, int, const char *to) { return fileRename(from, to); }

int fileMakeDir(const char *path) {
  Path p(path);
  char dir[kDirPathMax + 2];
  // A path that does not fit is refused rather than cut into another directory.
  if (!p.get() || !withSlash(p.get(), dir, sizeof dir)) {
    perror("mkdir error: ");
    return -1;
  }
  // Creates each missing level in turn by ending the string at every slash. "/a/b" has become
  // "/a/b/", which makes "/a" and then "/a/b"; without the added slash the last level would be
  // missed. Starting at dir + 1 skips the root.
  for (char *c = dir + 1; *c; c++) {
    if (*c != '/') continue;
    *c = 0;
    // EEXIST is accepted because another process may create the level between the two calls.
    if (access(dir, F_OK) != 0 && mkdir(dir, 0777) != 0 && errno != EEXIST) {
      perror("mkdir error: ");
      return -1;
    }
    *c = '/';
  }
  return 0;
}

int fileRemoveDir(const char *path) {
  Path p(path);
  return p.get() ? removeTree(p.get()) : -1;
}

uint64_t fileFreeSpace(void) {
  Path p("/home");
  struct statvfs v;
  if (!p.get() || statvfs(p.get(), &v) != 0) return 0;
  // Block counts are in f_frsize units; f_bsize stands in when that is zero. f_bavail leaves out
  // blocks reserved for privileged users.
  uint64_t unit = v.f_frsize ? v.f_frsize : v.f_bsize;
  return unit * (uint64_t)v.f_bavail;
}

// Lists the working directory, with "." and ".." counted too. NULL records only counts; otherwise
// the array must have room for every entry, since no size is passed.
int fileGetInfo(FileInfo *records) {
  DIR *d = opendir("./");
  if (!d) return 0;
  int n = 0;
  while (struct dirent *e = readdir(d)) {
    if (records) {
      FileInfo &r = records[n];
      r.type = e->d_type;
      snprintf(r.name, sizeof r.name, "%.16s", e->d_name);
      r.length = e->d_reclen;
    }
    n++;
  }
  closedir(d);
  return n;
}

int appDelete(const char *) { return 0; }
int fileToApp(const char *) { return 0; }
int fileToAppData(const char *) { return 0; }

}  // extern "C"
