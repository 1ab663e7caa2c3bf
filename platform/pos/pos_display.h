// Display-side services of the terminal platform: the DirectFB options of its
// screen and the character-set converter.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// DirectFB options of the screen. On a PC: DirectFB's headless system at the
// terminal's screen size, quiet, without cursor or input drivers.
extern const char POS_DFBARGS[];

// Converts inlen bytes of in from one character set to another into out
// (outsize bytes, always zero-terminated). Returns the bytes written, or a
// negative value when the text does not convert or does not fit.
int charset_convert(const char *from, const char *to, const char *in, size_t inlen, char *out, size_t outsize);

#ifdef __cplusplus
}
#endif
