// The printer surface of libvarn: a page-sized off-screen drawing record that
// text and pictures go on like the screen, handed to the platform's printer.
#pragma once
#include <directfb.h>

#include "init.h"

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// prnStatus results.
#define PRN_OK 0
#define PRN_BUSY 1
#define PRN_NOPAPER 2
#define PRN_NOT_OPEN 4
#define PRN_STATUS_BIT1 8
#define PRN_STATUS_BIT3 16
#define PRN_STATUS_OTHER 32

VARN_API int prnInit(void);
VARN_API int prnClose(void);
VARN_API int prnStatus(void);
VARN_API int prnStart(void);
VARN_API int prnPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
VARN_API int pntDrawPicture(int x, int y, int w, int h, const char *path);
VARN_API int prnSetFont(const char *file, const char *charset, int style, int size);
VARN_API int prnGetCurFont(char *file_out, char *charset_out, int *style_out, int *size_out);
VARN_API int prnSetFontZoom(int zoom_x, int zoom_y);
VARN_API int prnStep(int pixels);
VARN_API int prnSetGray(int level);
VARN_API int prnTemperature(void);
VARN_API int prnGetStep(void);
VARN_API IDirectFBSurface *prnGetSurface(void);
VARN_API int printer_get_oper_data(int fd, void *out);
VARN_API int prnGetCurLine(void);
VARN_API int prnBlackMarkStep(void);
VARN_API int prnSetSpace(int x, int y);
VARN_API int prnLeftIndent(int pixels);
VARN_API int prnEnBlackMark(int on);
VARN_API int prn_dfb_textout(DfbDisplay *display, int x, int y, int flags, const char *text);

#ifdef __cplusplus
}
#endif

// Library-internal: the steps that bring a printer with a step counter to the
// next form after the counter moved from start to now (a form is 798 steps);
// 0 when it stands at a form boundary, never negative and never a whole form.
VARN_API int prn_feed_steps(int start, int now);
