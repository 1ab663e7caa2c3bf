// Timers, clock, beeper and system services of the terminal services library.
#pragma once

#include <stdint.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Calendar date and time, each byte packed BCD.
typedef struct {
  unsigned char year;   // year - 2000
  unsigned char month;  // 1..12
  unsigned char day;    // 1..31
  unsigned char hour;   // 0..23
  unsigned char minute;
  unsigned char second;
  unsigned char weekday;  // 1 Monday .. 7 Sunday
} BcdDateTime;

#define SYS_TIMER_COUNT 32

// Milliseconds since the library started, on a steady clock: setting the
// calendar clock does not move it. Intervals are unsigned differences.
VARN_API uint32_t sysGetTimerCount(void);
// Soft count-down timers 0..31; other numbers are ignored.
VARN_API void sysTimerSet(unsigned int n, unsigned int ms);
// Milliseconds left; 0 when not armed or already cleared by the timer thread,
// and briefly 0 or slightly negative right after expiry.
VARN_API int sysTimerCheck(unsigned int n);
VARN_API void sysDelayMs(int ms);

VARN_API int sysGetTime(BcdDateTime *t);
VARN_API int sysSetTime(const BcdDateTime *t);  // reads the first 6 bytes

VARN_API void sysBeef(unsigned int tone, int ms);  // tone 0..7
VARN_API void sysBeep(void);
VARN_API void kbSound(unsigned int tone, int ms);
VARN_API void kbSetSlipFW(int flag);
VARN_API void lcdLight(int mode);  // 0, 1 key-light time; 2 always on; 3 off
VARN_API void kbSetLightTime(unsigned int ms);

VARN_API int sysReset(void);
VARN_API int sysPowerOff(void);
VARN_API int sysReadSN(char *buf);  // buf holds 13 bytes
// 14-byte hardware description: [0] model 1..5 (0 unknown), [1] 'S' stylus or
// 'T' thermal printer, [2] modem, [8] lan, [9] and [10] wireless, [11] wifi,
// [12] nfc, [13] touch screen; bytes 3 to 7 are left alone. Returns 1.
VARN_API int sysReadConfig(unsigned char *out);
VARN_API int sysGetLastError(int x, int *err);
VARN_API int sysSetPowerKey(int x);
VARN_API int sysGetPowerKeyStatus(void);
VARN_API int sysGetPowerStatus(void);
VARN_API int sysGetVolt(void);
VARN_API int sysPowerSave(void);
VARN_API int sysEncode2bmp(void);
VARN_API void sysAutoPowerSave(int x);
VARN_API void sysReadVer(char *buf);
VARN_API int accGetMotion(void *out);

// Started and stopped by the library's start-up and exit.
VARN_API int system_timer_initialize(void);
VARN_API int system_timer_exit(void);

#ifdef __cplusplus
}
#endif
