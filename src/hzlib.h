// Chinese text entry by pinyin on the phone keypad (GB2312 text).
#pragma once

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define HZ_DICT_PATH "/usr/share/ime/pinyin_gb18030"

// text: the starting text (at most 256 bytes) and the result. The length on
// Enter; -1 cancelled or the dictionary unreadable; -2 no dictionary or timed
// out; -3 bad arguments; -12 out of memory; -14 not a dictionary (no header,
// or counts and offsets that do not fit the file).
VARN_API int kbGetHZ(int min, int max, int timeout_ms, char *text);

#ifdef __cplusplus
}
#endif
