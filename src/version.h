// The library's version text and version screen.
#pragma once

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

VARN_API extern const char VERSION[];
VARN_API extern const char PROGRAM[];

VARN_API int display_libvarn_version(void);

// "%d-%02d-%02d" of a compiler date text ("Oct  9 2017").
VARN_API void varn_build_date(const char *compilerDate, char *out, int size);

#ifdef __cplusplus
}
#endif
