// libvarn start-up: the process's DirectFB instance, the two windows below the
// platform's status bar, the key event buffer and the screen's drawing record.
#pragma once
#include <directfb.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// One drawing target: the screen or the printer surface.
typedef struct DfbDisplay DfbDisplay;
struct DfbDisplay {
  IDirectFBSurface *surface;  // owned; released by exit
  int width;
  int height;
  int cur_x;        // where the last text output ended
  int cur_y;        // top of the last text line output
  int line_x;       // left x of the last line of the line output
  int line_space;   // extra pixels between printed lines
  int inverse;      // the line output swaps text and background colours
  char *charset;    // character set of the line output's text
  char *font_file;  // "" when no font is set
  int font_size;
  int (*exit)(DfbDisplay *display);
};

VARN_API int application_init(int *argc, char ***argv);
VARN_API int application_exit(void);

VARN_API IDirectFB *dfb_get_directfb(void);
VARN_API IDirectFBDisplayLayer *dfb_get_primay_layer(void);
VARN_API IDirectFBSurface *lcdGetSurface(void);
VARN_API IDirectFBWindow *lcdGetFgWindow(void);
VARN_API IDirectFBWindow *lcdGetBgWindow(void);
VARN_API IDirectFBSurface *lcdGetLedSurface(void);
VARN_API void lcdGetSize(int *width, int *height);
VARN_API void windowResize(int x, int y, int w, int h);
VARN_API void lcdSurfaceResize(int w, int h);

VARN_API int system_display_initialize(int *argc, char ***argv);
VARN_API int system_display_exit(void);
VARN_API DfbDisplay *display_create(int width, int height, int use_window, const char *font_file, int font_size);
VARN_API int display_exit(DfbDisplay *display);

// The one lock of the screen and the keyboard: every drawing and key call of
// the library takes it, and code that draws on lcdGetSurface() itself from
// more than one thread takes it around its drawing. Recursive.
VARN_API void lcdLock(void);
VARN_API void lcdUnlock(void);

// Library-internal state of the display (not exported).
extern IDirectFB *global_dfb;
extern IDirectFBDisplayLayer *global_layer;
extern IDirectFBWindow *global_win_bg;
extern IDirectFBSurface *bgsurface;
extern IDirectFBWindow *global_window;
extern IDirectFBEventBuffer *global_events;
extern DfbDisplay *global_lcd;
extern DfbDisplay *global_pnt;
extern IDirectFBFont *global_ascii_font;
extern int global_ascii_font_height;
extern IDirectFBFont *global_big_font;
extern int global_big_font_height;
extern IDirectFBFont *global_heifont_16;
extern IDirectFBFont *global_song24_font;
extern int global_song24_height;
extern IDirectFBFont *global_zhenhei_29;
extern IDirectFBFont *global_hei_28;

#ifdef __cplusplus
}

// Caller may hold the screen lock: wakes the key waits of other threads out of
// the event buffer and returns once none is inside it.
void kbEndKeyWaits(void);

// Holds the screen lock for a scope.
struct LcdLockGuard {
  LcdLockGuard() { lcdLock(); }
  ~LcdLockGuard() { lcdUnlock(); }
  LcdLockGuard(const LcdLockGuard &) = delete;
  LcdLockGuard &operator=(const LcdLockGuard &) = delete;
};
#endif
