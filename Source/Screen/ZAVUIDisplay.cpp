/*
 * Draws the screens and reads the keys through one shared display object. The plain UIDisp
 * functions pass their calls to g_pUIDisp, whose drawing methods take the recursive screen lock,
 * call the lcd library and remember the font, colours and size that later calls need. UIDispInit
 * has to come first: it gets the object from GetInstance and records the calling thread, which
 * later decides who may discard pending keys. Text is placed by measuring it with the font given
 * to SetFontExt, so a font is set before text is drawn. Key polling shares the lock with drawing
 * but lets go of it while it waits.
 */
#include "ZAVUIDisplay.h"

#include "ZAVPOS.h"

#include <pthread.h>
#include <string.h>

namespace {

// alpha, red, green, blue in memory order
constexpr LcdColor Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  // Alpha lands in the lowest byte: Argb(255, 0, 128, 255) gives 0xFF8000FF.
  return (LcdColor)(a | (r << 8) | (g << 16) | (b << 24));
}

// Guarded code calls guarded code: UIDispInit holds the lock when GetInstance takes it again, and
// a plain mutex would deadlock there. With ZAV_HAVE_LCD_LOCK the library's lock is used instead of
// this one.
[[maybe_unused]] pthread_mutex_t g_screenLock = [] {
  pthread_mutex_t m;
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m, &a);
  pthread_mutexattr_destroy(&a);
  return m;
}();

}  // namespace

// DrawTextBox and DrawRectColor read index 0 as "the current colour", so black has to be asked for
// there as 1. Index 13 is the one entry with alpha 0. The bound of 14 in GetColor must follow the
// size of this table.
const LcdColor UIPalette[14] = {
    Argb(255, 0, 0, 0),     Argb(255, 0, 0, 0),     Argb(255, 255, 255, 255), Argb(255, 0, 128, 255),
    Argb(255, 0, 255, 0),   Argb(255, 255, 0, 0),   Argb(255, 0, 0, 255),     Argb(255, 255, 255, 0),
    Argb(255, 16, 96, 16),  Argb(255, 64, 255, 64), Argb(255, 96, 255, 96),   Argb(255, 96, 96, 96),
    Argb(255, 0, 128, 255), Argb(0, 0, 0, 0),
};

#ifdef ZAV_HAVE_LCD_LOCK
// The library's own lock, which its drawing and key calls take as well.
void UIScreenLock(void) { lcdLock(); }
void UIScreenUnlock(void) { lcdUnlock(); }
#else
void UIScreenLock(void) { pthread_mutex_lock(&g_screenLock); }
void UIScreenUnlock(void) { pthread_mutex_unlock(&g_screenLock); }
#endif

int UIPollKey(void) {
  UIScreenGuard g;
  return kbhit() ? kbGetKey() : 0;
}

cZAVUIDisplay *cZAVUIDisplay::UIDispObj = nullptr;

namespace {
pthread_t g_screenThread;
// pthread_t has no portable value for "not set", hence the flag.
bool g_screenThreadSet;
}  // namespace
cZAVUIDisplay *g_pUIDisp = nullptr;

cZAVUIDisplay::cZAVUIDisplay() {}
cZAVUIDisplay::~cZAVUIDisplay() {}

cZAVUIDisplay *cZAVUIDisplay::CreateInstance() {
  LogMessage("../Source/Screen/ZAVUIDisplay", 280, "%s", "");
  return new cZAVUIDisplay();
}

cZAVUIDisplay *cZAVUIDisplay::GetInstance() {
  UIScreenGuard g;
  // Made on first use under the lock, so two threads cannot build two objects. CreateInstance
  // called directly gives an object that UIDispObj does not know.
  if (!UIDispObj) UIDispObj = CreateInstance();
  return UIDispObj;
}

// Indices past the palette read as black: no caller gives them.
LcdColor cZAVUIDisplay::GetColor(int index) {
  if (index < 0 || index >= 14) return UIPalette[0];
  return UIPalette[index];
}

void cZAVUIDisplay::SetBgColor(int index) {
  UIScreenGuard g;
  m_bgColor = GetColor(index);
  lcdSetBgColor(m_bgColor);
}

void cZAVUIDisplay::SetFgColor(int index) {
  UIScreenGuard g;
  m_fgColor = GetColor(index);
  lcdSetFgColor(m_fgColor);
}

void cZAVUIDisplay::DrawPicture(int x, int y, int w, int h, const char *path) {
  UIScreenGuard g;
  lcdClrRect(x, y, w, h);
  lcdDrawPicture(x, y, w, h, path);
}

void cZAVUIDisplay::DrawRect(int x, int y, int w, int h) {
  UIScreenGuard g;
  // Frame and fill are both the background colour, so no border shows.
  lcdDrawRect(x, y, w, h, m_bgColor, m_bgColor);
}

void cZAVUIDisplay::DrawRectColor(int x, int y, int w, int h, int frameIndex, int fillIndex) {
  UIScreenGuard g;
  lcdClrRect(x, y, w, h);
  lcdDrawRect(x, y, w, h, frameIndex ? GetColor(frameIndex) : m_fgColor, fillIndex ? GetColor(fillIndex) : m_bgColor);
}

int UIFontHeight(IDirectFBFont *font) {
  int h = 0;
  if (font) font->GetHeight(font, &h);
  return h;
}

int UIFontFitWidth(IDirectFBFont *font, const char *text, int limit, int *restAt) {
  int len = text ? (int)strlen(text) : 0;
  // Set before the early returns, so a missing font, an empty text or a failed break reports
  // nothing left over.
  if (restAt) *restAt = len;
  if (!font || !text || !*text) return 0;
  int width = 0, fitLen = 0;
  const char *next = nullptr;
  if (font->GetStringBreak(font, text, -1, limit, &width, &fitLen, &next) != DFB_OK) return 0;
  if (restAt && next) *restAt = (int)(next - text);
  else if (restAt && fitLen < len) *restAt = fitLen;
  return width;
}

void cZAVUIDisplay::DrawTextBox(int x, int y, int w, int h, int align, const char *text, int fg, int bg) {
  UIScreenGuard g;
  if (!m_font || !text) return;
  // The limit is the screen width last stored by GetSize, not w. A 140 pixel text centred in a 100
  // pixel box therefore starts at x - 20 and hangs over both sides.
  int width = UIFontFitWidth(m_font, text, m_width, nullptr);
  int lineH = UIFontHeight(m_font);
  if (bg) lcdSetBgColor(GetColor(bg));
  if (fg) lcdSetFgColor(GetColor(fg));
  int px;
  switch (align) {
    case 0: px = x; break;
    case 1: px = x + (w - width) / 2; break;
    case 2: px = x + w - width; break;
    // An unknown align starts at the left edge of the screen and ignores x.
    default: px = 0; break;
  }
  int py = y + (h - lineH) / 2;
  // Drawn as text, never as a format: texts come from hosts and settings.
  lcdDisplay(px, py, 0x2500, "%s", text);
  // The library keeps its colours between calls; putting the members back limits fg and bg to this
  // one text.
  if (bg) lcdSetBgColor(m_bgColor);
  if (fg) lcdSetFgColor(m_fgColor);
}

void cZAVUIDisplay::SetFontExt(IDirectFBFont *font) {
  UIScreenGuard g;
  lcdSetFontExt(font, 1024);
  // DrawTextBox measures with m_font and draws nothing while it is null.
  m_font = font;
}

void cZAVUIDisplay::SetFont(const char *file, int size, int word) {
  UIScreenGuard g;
  lcdSetFont(file, nullptr, 0, size, word);
}

IDirectFBFont *cZAVUIDisplay::GetFont(const char *file, int size) {
  UIScreenGuard g;
  IDirectFBFont *f = dfb_get_font_by_file(file, size, 0);
  // A font is created only when the lookup finds none; the result is null if both fail.
  if (!f) f = dfb_create_font(file, size, nullptr);
  return f;
}

void cZAVUIDisplay::GetSize(int *width, int *height) {
  UIScreenGuard g;
  int w = 0, h = 0;
  lcdGetSize(&w, &h);
  m_width = w;
  m_height = h;
  if (width) *width = w;
  if (height) *height = h;
}

void cZAVUIDisplay::Flip() {
  UIScreenGuard g;
  lcdFlip();
}

void cZAVUIDisplay::Cls() {
  UIScreenGuard g;
  lcdCls();
}

// Before UIDispInit (or in a program without a screen) the plain functions draw nothing.
void UIDispInit(void) {
  UIScreenGuard g;
  g_pUIDisp = cZAVUIDisplay::GetInstance();
  // The first caller stays the screen's thread: later calls, even after UIDispDestroy, do not
  // change it.
  if (!g_screenThreadSet) {
    g_screenThread = pthread_self();
    g_screenThreadSet = true;
  }
}
void UIDispFlip(void) {
  if (g_pUIDisp) g_pUIDisp->Flip();
}
void UIDispCls(void) {
  if (g_pUIDisp) g_pUIDisp->Cls();
}
void UIDispPicture(int x, int y, int w, int h, const char *path) {
  if (g_pUIDisp) g_pUIDisp->DrawPicture(x, y, w, h, path);
}
void UIDispRect(int x, int y, int w, int h) {
  if (g_pUIDisp) g_pUIDisp->DrawRect(x, y, w, h);
}
void UIDispRectColor(int x, int y, int w, int h, int frameIndex, int fillIndex) {
  if (g_pUIDisp) g_pUIDisp->DrawRectColor(x, y, w, h, frameIndex, fillIndex);
}
void UIDispText(int x, int y, int w, int h, int align, const char *text, int fg, int bg) {
  if (g_pUIDisp) g_pUIDisp->DrawTextBox(x, y, w, h, align, text, fg, bg);
}
void UIDispSetFont(IDirectFBFont *font) {
  if (g_pUIDisp) g_pUIDisp->SetFontExt(font);
}
IDirectFBFont *UIDispGetFont(const char *file, int size) {
  return g_pUIDisp ? g_pUIDisp->GetFont(file, size) : nullptr;
}
void UIDispSetFgColor(int index) {
  if (g_pUIDisp) g_pUIDisp->SetFgColor(index);
}
void UIDispSetBgColor(int index) {
  if (g_pUIDisp) g_pUIDisp->SetBgColor(index);
}
void UIDispGetSize(int *width, int *height) {
  if (g_pUIDisp) {
    g_pUIDisp->GetSize(width, height);
    return;
  }
  if (width) *width = 0;
  if (height) *height = 0;
}
void UIDispDestroy(void) {
  UIScreenGuard g;
  if (g_pUIDisp) {
    delete g_pUIDisp;
    // Cleared as well, or the next GetInstance would hand out the deleted object.
    if (cZAVUIDisplay::UIDispObj == g_pUIDisp) cZAVUIDisplay::UIDispObj = nullptr;
    g_pUIDisp = nullptr;
  }
}

int UIWaitKeyMs(int ms) {
  unsigned int start = sysGetTimerCount();
  for (;;) {
    int key = UIPollKey();
    if (key) return key;
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    if (ms <= 0 || sysGetTimerCount() - start >= (unsigned int)ms) return 0;
    sysDelayMs(10);
  }
}

void UIFlushKeys(void) {
  UIScreenGuard g;
  kbFlush();
}

void UIFlushKeysOfOwnScreen(void) {
  UIScreenGuard g;
  // Before UIDispInit no thread is recorded, and any caller may flush.
  if (!g_screenThreadSet || pthread_equal(g_screenThread, pthread_self())) kbFlush();
}

// The whole toolkit goes into the program with the display object: a weak stand-in of
// a screen entry elsewhere must never be linked in place of the real screen.
#include "FeedbackThreads.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "TextEntry.h"
#include "Touch.h"
#include "VisualText.h"
#include "ZAVStdEntry.h"

// Naming one symbol of a part is enough to make the linker bring it in; the attribute keeps the
// array although nothing reads it.
__attribute__((used)) static const void *const kScreenToolkit[] = {
    (const void *)&MsgBoxPicture,
    (const void *)&ListMenuSmall,
    (const void *)&GetInput,
    (const void *)&IsPasswordKey,
    (const void *)&DateCheckYear,
    (const void *)&TouchReset,
    (const void *)&StartThreadBeepPinpad,
    (const void *)&DispTitleScreen,
    (const void *)&HasNonAscii,
    (const void *)&InitDispTextMutex,
    (const void *)&cZAVStdEntry::InsertGroupSep,
};
