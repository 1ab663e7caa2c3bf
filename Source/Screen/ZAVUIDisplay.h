// The display object every screen draws through, and the plain-function layer over it.
#pragma once
#include "ScreenLib.h"

class cZAVUIDisplay {
 public:
  cZAVUIDisplay();
  virtual ~cZAVUIDisplay();

  static cZAVUIDisplay *UIDispObj;
  static cZAVUIDisplay *CreateInstance();
  static cZAVUIDisplay *GetInstance();

  LcdColor GetColor(int index);
  void SetBgColor(int index);
  void SetFgColor(int index);
  void DrawPicture(int x, int y, int w, int h, const char *path);
  void DrawRect(int x, int y, int w, int h);
  void DrawRectColor(int x, int y, int w, int h, int frameIndex, int fillIndex);
  void DrawTextBox(int x, int y, int w, int h, int align, const char *text, int fg, int bg);
  void SetFontExt(IDirectFBFont *font);
  void SetFont(const char *file, int size, int word);
  IDirectFBFont *GetFont(const char *file, int size);
  void GetSize(int *width, int *height);
  void Flip();
  void Cls();

  IDirectFBFont *m_font = nullptr;
  int m_width = 0;
  int m_height = 0;
  LcdColor m_bgColor = 0;
  LcdColor m_fgColor = 0;
};

extern cZAVUIDisplay *g_pUIDisp;
extern const LcdColor UIPalette[14];

void UIDispInit(void);
void UIDispFlip(void);
void UIDispCls(void);
void UIDispPicture(int x, int y, int w, int h, const char *path);
void UIDispRect(int x, int y, int w, int h);
void UIDispRectColor(int x, int y, int w, int h, int frameIndex, int fillIndex);
void UIDispText(int x, int y, int w, int h, int align, const char *text, int fg, int bg);
void UIDispSetFont(IDirectFBFont *font);
IDirectFBFont *UIDispGetFont(const char *file, int size);
void UIDispSetFgColor(int index);
void UIDispSetBgColor(int index);
void UIDispGetSize(int *width, int *height);
void UIDispDestroy(void);

// Height of a font in pixels, 0 without one.
int UIFontHeight(IDirectFBFont *font);
// Width of the part of text that fits in limit pixels on one line; *restAt receives the
// byte offset where the rest starts (the text's length when it all fits).
int UIFontFitWidth(IDirectFBFont *font, const char *text, int limit, int *restAt);

// One lock for the screen and the keyboard: a screen is drawn, and a key taken, by one
// thread at a time. Recursive, so a screen may call the plain functions under it.
void UIScreenLock(void);
void UIScreenUnlock(void);
struct UIScreenGuard {
  UIScreenGuard() { UIScreenLock(); }
  ~UIScreenGuard() { UIScreenUnlock(); }
  UIScreenGuard(const UIScreenGuard &) = delete;
  UIScreenGuard &operator=(const UIScreenGuard &) = delete;
};
// kbhit and kbGetKey as one step under the screen lock: the key, or 0 when none waits.
int UIPollKey(void);

// Screen fonts and pictures
#define FONT_FARSI "../fonts/koodakbd.ttf"
#define FONT_LATIN "../fonts/courbd.ttf"
#define IMG_HEADER "../images/header.png"

// Waits up to ms for a key, polling every 10 ms without holding the screen lock between
// polls; 0 when none came. ms 0 polls once.
int UIWaitKeyMs(int ms);
// The screen's keys discarded, under the screen lock.
void UIFlushKeys(void);
// Discards pending keys only on the thread that made the display object: a box that a
// worker shows must not eat what the user types into the main thread's screen.
void UIFlushKeysOfOwnScreen(void);
