// The outside application support library: configuration key store, host
// communications and the diagnostic log. Our stand-in for the PC.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called once for each KEY=VALUE line of the delivered text file.
typedef int (*CfgMergeCallback)(void *ignored, const char *key, const char *value);

// Loads the store file (created owner-only when missing) and merges the text file
// (UTF-8 lines KEY=VALUE, "#" starts a comment line) through the callback. Every
// value the callback stores is on disk before this returns. 0 when the store loaded
// and the text file, if there is one, was merged and saved; -1 otherwise: then the
// text file must be kept so that the next start merges it again. A store file that
// does not load is renamed to "<storeFile>.damaged" and a new one begun. A second call
// drops the store in memory and loads the named file afresh.
int InitializeConfig(const char *storeFile, const char *textFile, CfgMergeCallback cb);

// Copies the key's text into buf, NUL-terminated within size bytes, and returns its
// length. A missing key, or a value that does not fit, gives -1 and an empty buf.
int GetCfgData(const char *key, char *buf, int size);
// The value as a decimal number (leading blanks skipped, digits up to the first
// other character, clamped to the int range); 0 for a missing key or empty text.
int GetCfgInt(const char *key);
// The first character of the value; 0 for a missing key.
char GetCfgChar(const char *key);
// Stores length bytes (up to an embedded NUL) as the key's text and saves the store
// atomically. 0 when saved, -1 when refused or when the save failed (the value is
// then kept in memory and reaches the disk with the next save that succeeds).
int PutCfgData(const char *key, const char *data, int length);
int SetCfgInt(const char *key, int value);
// Builds a key from a pattern with "%d" placeholders. The text lives in the calling
// thread until that thread calls again; "" when it does not fit.
const char *ConfigPath(const char *pattern, ...) __attribute__((format(printf, 1, 2)));

// One diagnostic line (source file, line, printf-style message) on the console.
int LogMessage(const char *file, int line, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif
