// The terminal services library and platform calls the screen toolkit makes.
#pragma once
#include <directfb.h>

#include "pos_system.h"
#include "system.h"

#if __has_include("lcd.h")
#include "varn.h"
// Defined when lcd.h is on the include path. Otherwise the branch below declares the types, calls
// and key codes itself.
#define ZAV_HAVE_LCD_LOCK 1
#else
#ifdef __cplusplus
extern "C" {
#endif

typedef int LcdColor;

// These have C linkage, which carries no parameter types, so the linker will not notice a
// declaration that differs from the library's.
int lcdCls(void);
int lcdClrRect(int x, int y, int w, int h);
int lcdDrawRect(int x, int y, int w, int h, LcdColor frame, LcdColor fill);
int lcdDrawFrame(int x1, int y1, int x2, int y2, int on);
int lcdClrLine(int a, int b);
int lcdGoto(int x, int line);
int lcdDisplay(int x, int line, int mode, const char *format, ...);
int lcdDrawPicture(int x, int y, int w, int h, const char *path);
int lcdFlip(void);
LcdColor lcdSetFgColor(LcdColor c);
LcdColor lcdSetBgColor(LcdColor c);
int lcdSetFont(const char *file, const char *charset, int style, int size, int small_too);
int lcdSetFontExt(IDirectFBFont *font, int which);
void lcdGetSize(int *width, int *height);
void lcdSetIcon(int icon, int state);

IDirectFBFont *dfb_create_font(const char *file, int size, void *user);
IDirectFBFont *dfb_get_font_by_file(const char *file, int size, int ignored);

int kbGetKey(void);
int kbhit(void);
int kbGetKeyMs(int ms);
void kbFlush(void);

#ifdef __cplusplus
}
#endif

// The first three are the ASCII codes of backspace, carriage return and escape. The others lie
// above one byte, so they cannot collide with the characters '0' to '9'.
#define KEY_BACKSPACE 8
#define KEY_ENTER 13
#define KEY_CANCEL 27
#define KEY_UP 0xF002
#define KEY_DOWN 0xF003
#define KEY_CLEAR 0xF00E
#define KEY_ALPHA 0xF201
#define KEY_FUNC 0xF202
#endif

// The idle wait's code for a touch.
#define KEY_TOUCH 0xF204
