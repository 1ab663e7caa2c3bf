// File calls over the operating system's, with flags, modes and seek origins
// as the system gives them.
#pragma once

#include <stdint.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Directory entry of fileGetInfo.
typedef struct {
  unsigned char reserved[2];
  unsigned char type;  // the entry's type (DT_REG, DT_DIR, ...)
  char name[17];       // at most 16 characters
  uint32_t length;     // the entry's record length
} FileInfo;

// Files created here get 0644 (before the process's mask) whatever mode is
// passed; the key store "INTERNALCFG.XML" and its backup "INTERNALCFG_B.XML"
// get 0600, since they hold secrets.
VARN_API int fileOpen(const char *path, int flags, int mode);
VARN_API int fileOpenExt(const char *path, int flags, int mode);
VARN_API int fileRead(int fd, void *buf, int n);
// All n bytes: n; the bytes written before an error; -1 when nothing was written.
VARN_API int fileWrite(int fd, const void *data, int n);
VARN_API long fileSeek(int fd, long offset, int whence);
VARN_API int fileClose(int fd);
VARN_API int fileTruncate(int fd, long length);
VARN_API int fileExist(const char *path);  // 0 exists, -1 not
VARN_API int fileExistExt(const char *path);
VARN_API long fileSize(const char *path);  // of the link itself for a symbolic link; -1
VARN_API long fileSizeExt(const char *path);
VARN_API int fileRemove(const char *path);
VARN_API int fileRemoveExt(const char *path);
VARN_API int fileRename(const char *from, const char *to);
VARN_API int fileRenameExt(const char *from, int x, int y, const char *to);
VARN_API int fileMakeDir(const char *path);    // every missing directory of the path
VARN_API int fileRemoveDir(const char *path);  // the directory and all below it
VARN_API uint64_t fileFreeSpace(void);         // free bytes of "/home"; 0 on failure
// Lists the working directory into records (one for every entry); the count.
VARN_API int fileGetInfo(FileInfo *records);
VARN_API int appDelete(const char *name);
VARN_API int fileToApp(const char *path);
VARN_API int fileToAppData(const char *path);

#ifdef __cplusplus
}
#endif
