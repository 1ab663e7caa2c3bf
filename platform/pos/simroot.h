// Where the simulated terminal keeps its device paths.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Name of the environment variable that holds the simulated terminal's root.
#define SIM_ROOT_ENV "TERMINAL_ROOT"

// The root of the simulated terminal, or "" on the device itself.
const char *simRoot(void);

// Maps an absolute device path ("/dev/ttyS3") below the simulated root.
// Relative paths are returned unchanged. Returns out, or NULL when it does not fit.
char *simPath(const char *devicePath, char *out, size_t outSize);

#ifdef __cplusplus
}
#endif
