// What a fuzz target's program sees of the terminal: every serial port delivers
// the bytes of the input and then reads as failed, what the program sends is
// kept, the clock moves on at each look so that every wait ends, no key is
// pressed until the input is used up and the screen draws nothing. The store is the real one, in a fresh
// directory. Included by one file of a target built with PROGRAM: these
// definitions take the place of the libraries'.
#pragma once
#include <ftw.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "ZAVPOS.h"
#include "lcd.h"
#include "system.h"
#include "uart.h"

namespace fuzzline {

inline const unsigned char *g_data;
inline size_t g_size, g_at;
inline std::string g_sent;
inline uint32_t g_clock;
inline uint32_t g_idleSince;

// The next exchange reads these bytes.
inline void Deliver(const unsigned char *data, size_t size) {
  g_data = data;
  g_size = size;
  g_at = 0;
  g_idleSince = 0;
  g_sent.clear();
}

inline size_t Left() { return g_size - g_at; }

inline char g_dir[64];

inline int Remove(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }
inline void RemoveDir() { nftw(g_dir, Remove, 16, FTW_DEPTH | FTW_PHYS); }

// A directory of its own, the working directory, for the store and the files
// the program writes, with these settings in the store; gone at the end.
inline void Store(const char *const (*settings)[2], size_t count) {
  // In memory where the machine has it: every save of the store flushes its file.
  snprintf(g_dir, sizeof g_dir, "%s/zav-fuzz-XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  if (!mkdtemp(g_dir) || chdir(g_dir) != 0) abort();
  atexit(RemoveDir);
  // The program's console lines would bury libFuzzer's own (on stderr).
  if (!freopen("/dev/null", "w", stdout)) abort();
  if (InitializeConfig("INTERNALCFG.XML", "ZAVPOS.txt", nullptr) != 0) abort();
  for (size_t i = 0; i < count; ++i)
    if (PutCfgData(settings[i][0], settings[i][1], (int)strlen(settings[i][1])) != 0) abort();
}

// A setting written only when it changes: every write is a save.
inline void Setting(const char *key, const char *value) {
  char now[64];
  if (GetCfgData(key, now, sizeof now) >= 0 && strcmp(now, value) == 0) return;
  if (PutCfgData(key, value, (int)strlen(value)) != 0) abort();
}

}  // namespace fuzzline

extern "C" {

int portOpen(int, const char *) { return PORT_OK; }
int portClose(int) { return PORT_OK; }
int portReset(int) { return PORT_OK; }
int portCheckSendBuf(int) { return PORT_OK; }
int portSends(int, const void *data, int len) {
  if (len < 0) abort();
  fuzzline::g_sent.append(static_cast<const char *>(data), static_cast<size_t>(len));
  return PORT_OK;
}
// Bytes waiting while the input lasts; after it the port fails, which ends
// the loops that would wait for good.
int portCheckRecvBuf(int) { return fuzzline::Left() > 0 ? 1 : PORT_NOT_OPEN; }
int portRecv(int, unsigned char *byte, unsigned int) {
  if (fuzzline::Left() == 0) return PORT_IO_FAILED;
  *byte = fuzzline::g_data[fuzzline::g_at++];
  return PORT_OK;
}

uint32_t sysGetTimerCount(void) { return fuzzline::g_clock += 100; }
void sysDelayMs(int) {}
void sysBeef(unsigned int, int) {}
void lcdLight(int) {}
// A key (none of the program's) once the input has been used up for 10 s of
// the clock: it ends the loops that wait only for a request or a key.
int kbhit(void) {
  if (fuzzline::Left() > 0) return 0;
  if (!fuzzline::g_idleSince) fuzzline::g_idleSince = fuzzline::g_clock ? fuzzline::g_clock : 1;
  return fuzzline::g_clock - fuzzline::g_idleSince > 10000;
}
int kbGetKey(void) { return 0; }
int kbGetKeyMs(int) { return 0; }
int sysReset(void) { return 0; }

}  // extern "C"

// The screen: nothing drawn, no box waits.
int DispMsgBox(int, const char *, const char *, const char *, int) { return 0; }
void DispMsgBoxTimed(int, const char *, const char *, const char *, int) {}
void UIDispCls(void) {}
void UIDispFlip(void) {}
void UIDispPicture(int, int, int, int, const char *) {}
