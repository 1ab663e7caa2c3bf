// The process-wide cache of DirectFB fonts, keyed by file and pixel height,
// and the screen's choice of big and small font.
#pragma once
#include <directfb.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

VARN_API IDirectFBFont *dfb_create_font(const char *file, int size, void *user);
VARN_API IDirectFBFont *dfb_get_font_by_file(const char *file, int size, int ignored);
VARN_API IDirectFBFont *dfb_get_font(int size, int ignored);
VARN_API int dfb_get_font_info(IDirectFBFont *font, const char **file, int *size, void **user);
VARN_API int dfb_destroy_font(IDirectFBFont *font);
VARN_API int dfb_destroty_font_by_file(const char *file, int size, int ignored);

VARN_API int lcdSetFont(const char *file, const char *charset, int style, int size, int small_too);
VARN_API int lcdSetFontExt(IDirectFBFont *font, int which);
VARN_API IDirectFBFont *lcdGetFontExt(int kind);
VARN_API int lcdGetCurFont(char *file_out, char *charset_out, int *style_out, int *size_out);
VARN_API int lcdGetFontHeight(void);

#ifdef __cplusplus
}
#endif

// Library-internal: releases every cached font (before DirectFB goes).
void font_cache_clear(void);
