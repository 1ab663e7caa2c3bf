/*
 * Maps device paths by putting the root, read from the environment on every call, in front of
 * those that start with a slash.
 */
#include "simroot.h"

#include "pos_system.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *simRoot(void) {
  const char *r = getenv(SIM_ROOT_ENV);
  return r ? r : "";
}

char *simPath(const char *devicePath, char *out, size_t outSize) {
  if (!devicePath || !out || outSize == 0) return NULL;
  const char *root = devicePath[0] == '/' ? simRoot() : "";
  int n = snprintf(out, outSize, "%s%s", root, devicePath);
  // snprintf returns the length needed, not written.
  if (n < 0 || (size_t)n >= outSize) return NULL;
  return out;
}

char *sys_fs_path(const char *devicePath, char *out, size_t outSize) { return simPath(devicePath, out, outSize); }
