// Screen drawing and keyboard of libvarn. Drawing goes to the foreground
// window's surface and shows at lcdFlip; keys arrive as DirectFB window events.
#pragma once
#include <directfb.h>

#include "init.h"

#ifdef __cplusplus
extern "C" {
#endif

// A colour word: bytes alpha, red, green, blue in memory order. 255 is opaque
// black and -1 opaque white.
typedef int LcdColor;

// lcdDisplay modes.
#define LCD_MODE_BIG 0x001
#define LCD_MODE_HEI16 0x002
#define LCD_MODE_HEI29 0x004
#define LCD_MODE_SONG24 0x008
#define LCD_MODE_INVBAR 0x010
#define LCD_MODE_BAR 0x020
#define LCD_MODE_CENTER 0x040
#define LCD_MODE_INVERSE 0x080
#define LCD_MODE_RIGHT 0x200
#define LCD_MODE_PIXEL_Y 0x400
#define LCD_MODE_FLIP 0x800
#define LCD_MODE_NOBOX 0x2000

VARN_API int lcdCls(void);
VARN_API int lcdClrLine(int first, int last);
VARN_API int lcdClrAbsLine(int first, int last);
VARN_API int lcdClrRect(int x, int y, int w, int h);
VARN_API int lcdDrawRect(int x, int y, int w, int h, LcdColor frame, LcdColor fill);
VARN_API int lcdDrawFrame(int x1, int y1, int x2, int y2, int on);
VARN_API int lcdStipple(int x, int y, int on);
VARN_API int lcdGoto(int x, int line);
VARN_API int lcdSetInverse(int flag);
VARN_API LcdColor lcdSetFgColor(LcdColor c);
VARN_API LcdColor lcdSetBgColor(LcdColor c);
VARN_API LcdColor lcdSetFgColorVariety(LcdColor c);
VARN_API LcdColor lcdSetBgColorVariety(LcdColor c);
VARN_API unsigned char *lcdGetFgColor(unsigned char *dst, LcdColor *p);
VARN_API unsigned char *lcdGetBgColor(unsigned char *dst, LcdColor *p);
VARN_API unsigned char *lcdGetFgColorVariety(unsigned char *dst, LcdColor *p);
VARN_API unsigned char *lcdGetBgColorVariety(unsigned char *dst, LcdColor *p);
VARN_API int lcdDisplay(int x, int line, int mode, const char *format, ...) __attribute__((format(printf, 4, 5)));
VARN_API int lcdPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
VARN_API int TouchDisplayTitle(int x, int line, int mode, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
VARN_API int TouchDisplayWhite(int x, int line, int mode, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
VARN_API int TouchDisplayTime(int x, int line, int mode, const char *format, ...) __attribute__((format(printf, 4, 5)));
VARN_API int lcdDrawPicture(int x, int y, int w, int h, const char *path);
VARN_API int lcdDrBgLogo(int x, int y, int w, int h, const char *path);
VARN_API int lcdFlip(void);
VARN_API int lcdFlipLine(int first, int last);
VARN_API int lcd_store(IDirectFBSurface **snapshot);
VARN_API int lcd_restore(IDirectFBSurface *snapshot);

// Line output on any drawing record. flags: bit 0 centre, bit 1 right, bit 3
// bottom; the others go to DrawString as they are.
VARN_API int dfb_textout(DfbDisplay *display, int x, int y, int flags, const char *text);
VARN_API int dfb_textout_ex(DfbDisplay *display, int x, int y, int flags, LcdColor colour, const char *text);
VARN_API int dfb_draw_picture(DfbDisplay *display, int x, int y, int w, int h, const char *path, int scale);

// Key codes: the DirectFB key symbols of the keypad.
#define KEY_ENTER 13
#define KEY_CANCEL 27
#define KEY_BACKSPACE 8
#define KEY_UP 0xF002
#define KEY_DOWN 0xF003
#define KEY_CLEAR 0xF00E
#define KEY_ALPHA 0xF201
#define KEY_FUNC 0xF202

// kbGetString modes.
#define KB_MODE_NORMAL 0x01
#define KB_MODE_AMOUNT 0x02
#define KB_MODE_LEFT 0x04
#define KB_MODE_PASSWORD 0x08
#define KB_MODE_LETTERS 0x10
#define KB_MODE_BIGFONT 0x40
#define KB_MODE_PRESET 0x80
#define KB_MODE_AMOUNT3 0x200

VARN_API int kbGetKey(void);
VARN_API int kbWaitKey(int type);
VARN_API int kbhit(void);
VARN_API int kbCheckKey(void);
VARN_API int kbGetKeyMs(int ms);
// Waits up to ms for a key press without taking it: 1 once one waits, else 0.
VARN_API int kbWaitKeyMs(int ms);
VARN_API void kbFlush(void);
VARN_API int kbGetString(int mode, int min, int max, int timeout_ms, char *buf);

#ifdef __cplusplus
}
#endif
