// The outside application support library: configuration key store, host
// communications and the diagnostic log. Our stand-in for the PC.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called once for each KEY=VALUE line of the delivered text file.
typedef int (*CfgMergeCallback)(void *ignored, const char *key, const char *value);

// Loads the store file (created when missing) and merges the text file through the callback.
int InitializeConfig(const char *storeFile, const char *textFile, CfgMergeCallback cb);
// Copies the key's text into buf (NUL-terminated, at most size bytes); -1 for a missing key.
int GetCfgData(const char *key, char *buf, int size);
int GetCfgInt(const char *key);
char GetCfgChar(const char *key);
int PutCfgData(const char *key, const char *data, int length);
int SetCfgInt(const char *key, int value);
// Builds a key from a pattern with "%d" placeholders; the result lives until the next call.
const char *ConfigPath(const char *pattern, ...);

// One diagnostic line (source file, line, printf-style message).
int LogMessage(const char *file, int line, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif
