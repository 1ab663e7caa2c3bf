// Writes that survive a kill or a power cut: a file is either its old or its
// new self, never a mix.
#pragma once
#include <stddef.h>

// Makes a rename or create in the directory of path durable.
int SyncParentDir(const char *path);
// Replaces path by the given bytes (a new file gets the given permissions):
// temporary file, flush, rename. 0 or -1; on failure path is unchanged.
int WriteFileAtomic(const char *path, const void *data, size_t len, int mode);
// Reads the whole file into a malloc'ed buffer with len bytes plus a zero byte
// after them. NULL when it cannot be read.
unsigned char *ReadWholeFile(const char *path, size_t *len);
