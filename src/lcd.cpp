/*
 * Draws text, shapes and pictures on the screen or another display record and reads the keypad, up
 * to a field editor built on both. Text passes through breakLine, which cuts it into lines for
 * display and textout; both leave the pen in the record for the next output. Drawing stays in the
 * surface until a flip, which some calls do themselves. Key readers share the one event buffer and
 * wait outside the screen lock, counted in g_keyWaits so that a stop can get them out first.
 * kbGetString polls kbGetKeyMs and redraws through textout.
 */
#include "lcd.h"

#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <atomic>
#include <initializer_list>

#include "font.h"
#include "kb_watch.h"
#include "pos_display.h"
#include "pos_system.h"

namespace {
LcdColor bgColor = -1, fgColor = 255;
LcdColor bgColor_lcd = -1, fgColor_lcd = 255;

enum { kTextMax = 4096 };

// A colour is four bytes in memory order alpha, red, green, blue. On a little-endian machine 255
// is therefore opaque black and -1 opaque white.
void setColor(IDirectFBSurface *s, LcdColor c) {
  unsigned char b[4];
  memcpy(b, &c, 4);
  s->SetColor(s, b[1], b[2], b[3], b[0]);
}

IDirectFBSurface *screen() { return global_lcd ? global_lcd->surface : NULL; }

int fontHeight(IDirectFBFont *f) {
  int h = 0;
  if (f) f->GetHeight(f, &h);
  return h;
}

// Drawing flags persist on a surface, so they are reset first; a blend left on would mix the
// colour in instead of replacing the pixels.
void fill(IDirectFBSurface *s, LcdColor c, int x, int y, int w, int h) {
  s->SetDrawingFlags(s, DSDRAW_NOFX);
  setColor(s, c);
  s->FillRectangle(s, x, y, w, h);
}

// One wrapped line of a text: the bytes shown, their width and where the next
// line starts (NULL at the end of the text).
struct Piece {
  int bytes;
  int width;
  const char *next;
};

// A break counts only if it moves forward and stays inside the segment. If next did not pass p,
// the caller would loop forever, so the whole segment is then taken as one line. For "AB\n" the
// first piece is "AB" with next at the end of the text, and the second is empty with next NULL.
Piece breakLine(IDirectFBFont *font, const char *p, const char *end, int maxWidth) {
  const char *nl = (const char *)memchr(p, '\n', end - p);
  int seg = (int)((nl ? nl : end) - p);
  Piece r = {seg, 0, NULL};
  if (seg > 0) {
    int w = 0, len = 0;
    const char *next = NULL;
    if (font->GetStringBreak(font, p, seg, maxWidth, &w, &len, &next) == DFB_OK) {
      r.width = w;
      if (next && next > p && next < p + seg) {
        r.bytes = len;
        r.next = next;
        return r;
      }
      if (len < seg) font->GetStringWidth(font, p, seg, &r.width);
    }
  }
  r.next = nl ? nl + 1 : NULL;
  return r;
}

// The common body of lcdDisplay and its variants.
enum class Variant { Display, Title, White, Time };

// The font comes from the first matching mode bit in the order tested below, so 0x001 wins over
// the rest. Bits 0x200 and 0x040 align right and centre, 0x080 and 0x010 invert, and 0x010 and
// 0x020 widen the box to the whole row. Returns -1 without a screen or font.
int display(Variant v, int x, int line, int mode, const char *text) {
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  IDirectFBFont *font;
  if (mode & 0x001) font = global_big_font;
  else if (mode & 0x002) font = global_heifont_16;
  else if (mode & 0x008) font = global_song24_font;
  else if (mode & 0x004) font = global_zhenhei_29;
  else if (v == Variant::Title && (mode & 0x1000)) font = global_hei_28;
  else if (v == Variant::White || v == Variant::Time) font = global_big_font;
  else font = global_ascii_font;
  if (!font) return -1;

  DFBRegion saved;
  s->GetClip(s, &saved);
  if (s->SetFont(s, font) != DFB_OK && v == Variant::White)
    DirectFBErrorFatal("surface->SetFont(surface,font)", DFB_FAILURE);

  const int W = global_lcd->width;
  const int H = fontHeight(font);
  const int L = H - 1;
  const int unit = (mode & 0x001) ? (H - 1) / 2 : H - 1;
  int y = (mode & 0x400) ? line : line * unit;
  if (v == Variant::Time && !(mode & 0x400)) y += 5;
  int flags = DSTF_TOP;
  if (mode & 0x200) flags |= DSTF_RIGHT;
  else if (mode & 0x040) flags |= DSTF_CENTER;
  const bool inverse = mode & 0x090;
  const bool lcdPair = mode & 0x801;
  const LcdColor bg = lcdPair ? bgColor_lcd : bgColor;
  const LcdColor fg = lcdPair ? fgColor_lcd : fgColor;
  LcdColor boxColour = inverse ? fg : bg;
  LcdColor textColour = inverse ? bg : fg;
  if (v == Variant::Title) textColour = inverse ? bgColor : fgColor;
  if (v == Variant::White) textColour = -1;
  if (v == Variant::Time) textColour = inverse ? bgColor : -1;
  const int yBox = (W == 128 && global_lcd->height == 64) ? 0 : -1;

  const char *p = text, *end = text + strlen(text);
  int e = x, w = 0, lastY = y;
  for (;;) {
    Piece pc = breakLine(font, p, end, W + 1 - x);
    w = pc.width;
    int tx = x;
    e = x;
    // e is the left edge of the text and tx the anchor that DrawString aligns to. A centred text
    // 100 wide on a screen of 320 has e = 110 and tx = 160.
    if (mode & 0x200) {
      e = W - w;
      tx = W;
    } else if (mode & 0x040) {
      e = (W - w) / 2;
      tx = W / 2;
    }
    int bx = e, bw = w;
    if (mode & 0x030) {
      bx = 0;
      bw = W;
    }
    DFBRegion clip = {bx, y, bx + bw, y + L};
    if (v == Variant::Time) {
      clip.x1 = bx + 30;
      clip.x2 = bx + bw - 30;
    }
    // Title and White set no clip and paint no box, so they go over what is already there. Display
    // fills its box unless 0x2000 is set, and Time paints a band in a fixed colour, clipped 30
    // pixels in from both sides.
    if (v == Variant::Display || v == Variant::Time) s->SetClip(s, &clip);
    if (v == Variant::Display && !(mode & 0x2000)) fill(s, boxColour, bx, y + yBox, bw, L);
    if (v == Variant::Time) {
      s->SetDrawingFlags(s, DSDRAW_NOFX);
      s->SetColor(s, 14, 144, 198, 255);
      s->FillRectangle(s, (mode & 0x030) ? 30 : bx + 30, y - 1, bw, L);
    }
    setColor(s, textColour);
    DFBResult r = pc.bytes > 0 ? s->DrawString(s, p, pc.bytes, tx, y, (DFBSurfaceTextFlags)flags) : DFB_OK;
    if (r != DFB_OK && v == Variant::White)
      DirectFBErrorFatal("surface->DrawString(surface, start, bytes, offset, rect.y, flags)", r);
    if (v == Variant::Display && (mode & 0x800)) s->Flip(s, &clip, DSFLIP_NONE);
    lastY = y;
    if (!pc.next) break;  // a text ending in a line break ends on an empty line
    p = pc.next;
    y += L;
  }
  global_lcd->cur_x = e + w;
  global_lcd->cur_y = lastY;
  s->SetClip(s, &saved);
  return 0;
}

// Returns the bytes really stored: vsnprintf reports the length it wanted, so 5000 for a long text
// becomes 4095. A NULL format gives an empty text.
int vformat(char *buf, const char *format, va_list ap) {
  if (!format) {
    buf[0] = 0;
    return 0;
  }
  int n = vsnprintf(buf, kTextMax, format, ap);
  return n < 0 ? 0 : (n >= kTextMax ? kTextMax - 1 : n);
}

// Converts from the screen's GB18030 to UTF-8; false when it does not convert.
bool toUtf8(const char *in, int len, char *out, size_t outSize) {
  return charset_convert("GB18030", "UTF-8", in, len, out, outSize) >= 0;
}

// Flag 1 centres the text on x, 2 ends it at x and wins over 1, and 8 puts its bottom at y. With
// fillBox the record's inverse flag chooses the colours; otherwise only the glyphs are painted, in
// colour. A NULL text just moves the pen.
int textout(DfbDisplay *d, int x, int y, int flags, bool fillBox, LcdColor colour, const char *text) {
  if (!d || !d->surface) return -1;
  IDirectFBSurface *s = d->surface;
  IDirectFBFont *font = NULL;
  if (s->GetFont(s, &font) != DFB_OK || !font) return -1;
  font->Release(font);  // the surface keeps its own reference
  const int h = fontHeight(font) - 1;
  if (!text) {
    d->cur_x = d->line_x = x;
    d->cur_y = y;
    return 0;
  }
  const bool centre = flags & 1, right = flags & 2, bottom = flags & 8;
  const int W = d->width;
  const char *p = text, *end = text + strlen(text);
  int bx = x, w = 0, lastY = y;
  for (;;) {
    Piece pc = breakLine(font, p, end, right ? x : W + 1 - x);
    w = pc.width;
    bx = right ? x - w : centre ? x - w / 2 : x;
    int by = bottom ? y - h : y;
    if (w > 0 && h > 0) {
      DFBRectangle rect = {bx, by, w, h};
      // A sub-surface the size of the line cuts the glyphs off at their box, so output beside it
      // is not touched.
      IDirectFBSurface *sub = NULL;
      if (s->GetSubSurface(s, &rect, &sub) == DFB_OK) {
        sub->SetFont(sub, font);
        if (fillBox) fill(sub, d->inverse ? fgColor : bgColor, 0, 0, w, h);
        setColor(sub, fillBox ? (d->inverse ? bgColor : fgColor) : colour);
        int tx = right ? w : centre ? w / 2 : 0;
        int ty = bottom ? h : 0;
        int tf = (flags & ~(1 | 2 | 8)) | (right ? DSTF_RIGHT : centre ? DSTF_CENTER : 0) | (bottom ? DSTF_BOTTOM : 0);
        if (pc.bytes > 0) sub->DrawString(sub, p, pc.bytes, tx, ty, (DFBSurfaceTextFlags)tf);
        sub->Release(sub);
      }
    }
    lastY = y;
    if (!pc.next) break;  // a text ending in a line break ends on an empty line
    p = pc.next;
    y += h + d->line_space;
    // Later lines of a left-aligned text start at the left edge, not under the first: a text begun
    // at x = 100 goes on at 0 with the full width. Right-aligned lines keep their edge.
    if (!right) x = centre ? w / 2 : 0;
  }
  d->cur_x = bx + w;
  d->line_x = bx;
  d->cur_y = lastY;
  return 0;
}

bool fileExists(const char *path, char *mapped, size_t size) {
  return path && sys_fs_path(path, mapped, size) && access(mapped, F_OK) == 0;
}
}  // namespace

int lcdCls(void) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  unsigned char b[4];
  memcpy(b, &bgColor, 4);
  s->Clear(s, b[1], b[2], b[3], b[0]);
  global_lcd->cur_x = global_lcd->cur_y = 0;
  return 0;
}

int lcdClrLine(int first, int last) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s || !global_big_font) return -1;
  // A last line of 7 means down to the bottom: on a screen 300 high with a small font of 10 it
  // becomes 31.
  if (last == 7 && global_ascii_font_height > 0) last = global_lcd->height / global_ascii_font_height + 1;
  if (first > last) {
    int t = first;
    first = last;
    last = t;
  }
  int u = (global_big_font_height - 1) / 2;
  fill(s, bgColor, 0, first * u, global_lcd->width, (last - first + 1) * u);
  return 0;
}

int lcdClrAbsLine(int first, int last) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  if (first > last) {
    int t = first;
    first = last;
    last = t;
  }
  fill(s, bgColor, 0, first, global_lcd->width, last - first + 1);
  return 0;
}

int lcdClrRect(int x, int y, int w, int h) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  fill(s, bgColor, x, y, w, h);
  return 0;
}

// The outline runs through x + w and y + h, so it covers w + 1 by h + 1 pixels: with w = 10 the
// sides stand at x and x + 10, and the fill takes the 9 columns between.
int lcdDrawRect(int x, int y, int w, int h, LcdColor frame, LcdColor fillColour) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  s->SetDrawingFlags(s, DSDRAW_NOFX);
  setColor(s, frame);
  s->DrawLine(s, x, y, x + w, y);
  s->DrawLine(s, x, y + h, x + w, y + h);
  s->DrawLine(s, x, y, x, y + h);
  s->DrawLine(s, x + w, y, x + w, y + h);
  fill(s, fillColour, x + 1, y + 1, w - 1, h - 1);
  return 0;
}

int lcdDrawFrame(int x1, int y1, int x2, int y2, int on) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  s->SetDrawingFlags(s, DSDRAW_NOFX);
  setColor(s, on ? fgColor : bgColor);
  s->DrawRectangle(s, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  return 0;
}

int lcdStipple(int x, int y, int on) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  s->SetDrawingFlags(s, DSDRAW_NOFX);
  setColor(s, on ? fgColor : bgColor);
  s->DrawLine(s, x, y, x, y);
  return 0;
}

int lcdGoto(int x, int line) {
  LcdLockGuard g;
  if (!global_lcd) return -1;
  global_lcd->cur_x = x;
  global_lcd->cur_y = (line * (global_big_font_height - 1)) / 2;
  return 0;
}

// Read by textout, so it affects lcdPrintf and dfb_textout; lcdDisplay takes inversion from its
// mode instead.
int lcdSetInverse(int flag) {
  LcdLockGuard g;
  if (global_lcd) global_lcd->inverse = flag;
  return 0;
}

#define COLOUR_ACCESSORS(Name, var)                              \
  LcdColor lcdSet##Name(LcdColor c) {                            \
    LcdLockGuard g;                                              \
    var = c;                                                     \
    return c;                                                    \
  }                                                              \
  unsigned char *lcdGet##Name(unsigned char *dst, LcdColor *p) { \
    LcdLockGuard g;                                              \
    LcdColor c = var;                                            \
    if (p) *p = c;                                               \
    if (dst) memcpy(dst, &c, 4);                                 \
    return dst;                                                  \
  }
COLOUR_ACCESSORS(FgColor, fgColor)
COLOUR_ACCESSORS(BgColor, bgColor)
COLOUR_ACCESSORS(FgColorVariety, fgColor_lcd)
COLOUR_ACCESSORS(BgColorVariety, bgColor_lcd)
#undef COLOUR_ACCESSORS

int lcdDisplay(int x, int line, int mode, const char *format, ...) {
  char buf[kTextMax];
  va_list ap;
  va_start(ap, format);
  vformat(buf, format, ap);
  va_end(ap);
  LcdLockGuard g;
  return display(Variant::Display, x, line, mode, buf);
}

// utf8 has room for four bytes per input byte and the terminator. A text that does not convert
// returns -1 before anything is drawn.
#define TOUCH_VARIANT(Name, V)                                   \
  int Name(int x, int line, int mode, const char *format, ...) { \
    char buf[kTextMax], utf8[4 * kTextMax + 1];                  \
    va_list ap;                                                  \
    va_start(ap, format);                                        \
    int n = vformat(buf, format, ap);                            \
    va_end(ap);                                                  \
    if (!toUtf8(buf, n, utf8, sizeof utf8)) return -1;           \
    LcdLockGuard g;                                              \
    return display(V, x, line, mode, utf8);                      \
  }
TOUCH_VARIANT(TouchDisplayTitle, Variant::Title)
TOUCH_VARIANT(TouchDisplayWhite, Variant::White)
TOUCH_VARIANT(TouchDisplayTime, Variant::Time)
#undef TOUCH_VARIANT

int lcdPrintf(const char *format, ...) {
  char buf[kTextMax], utf8[4 * kTextMax + 1];
  va_list ap;
  va_start(ap, format);
  int n = vformat(buf, format, ap);
  va_end(ap);
  // The lock comes before the conversion because the character set is read from global_lcd, which
  // a stop frees. Output starts at the pen left by the last call, so successive calls run on from
  // each other; flag 4 is DSTF_TOP.
  LcdLockGuard g;
  if (!global_lcd) return -1;
  int r =
      charset_convert(global_lcd->charset ? global_lcd->charset : "GB18030", "UTF-8", buf, n, utf8, (size_t)4 * n + 1);
  if (r < 0) return r;
  return textout(global_lcd, global_lcd->cur_x, global_lcd->cur_y, 4, true, 0, utf8);
}

int dfb_textout(DfbDisplay *display, int x, int y, int flags, const char *text) {
  LcdLockGuard g;
  return textout(display, x, y, flags, true, 0, text);
}

int dfb_textout_ex(DfbDisplay *display, int x, int y, int flags, LcdColor colour, const char *text) {
  LcdLockGuard g;
  return textout(display, x, y, flags, false, colour, text);
}

// Returns -2 for a path that does not map to an existing file and -1 for other failures. If w or h
// is below 1, both are taken from the picture. Nothing is flipped here, so the caller does that.
int dfb_draw_picture(DfbDisplay *display, int x, int y, int w, int h, const char *path, int scale) {
  char file[1024];
  if (!fileExists(path, file, sizeof file)) return -2;
  LcdLockGuard g;
  if (!display || !display->surface || !global_dfb) return -1;
  IDirectFBImageProvider *provider = NULL;
  DFBResult r = global_dfb->CreateImageProvider(global_dfb, file, &provider);
  if (r != DFB_OK) {
    DirectFBError("IDirectFB::CreateImageProvider() failed", r);
    return -1;
  }
  DFBSurfaceDescription desc;
  memset(&desc, 0, sizeof desc);
  provider->GetSurfaceDescription(provider, &desc);
  if (w < 1 || h < 1) {
    w = desc.width;
    h = desc.height;
  }
  DFBSurfaceDescription td;
  memset(&td, 0, sizeof td);
  td.flags = (DFBSurfaceDescriptionFlags)(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
  td.caps = DSCAPS_PREMULTIPLIED;
  // The provider scales the picture to fill tmp, so scale works through the size of tmp: 50 with w
  // = 200 gives 100 pixels. A side that comes to 0 fails below with -1.
  td.width = scale * w / 100;
  td.height = scale * h / 100;
  td.pixelformat = DSPF_ARGB;
  IDirectFBSurface *tmp = NULL;
  if (td.width < 1 || td.height < 1 || (r = global_dfb->CreateSurface(global_dfb, &td, &tmp)) != DFB_OK) {
    DirectFBError("IDirectFB::CreateSurface() failed", r);
    provider->Release(provider);
    return -1;
  }
  tmp->SetDrawingFlags(tmp, (DFBSurfaceDrawingFlags)(DSDRAW_BLEND | DSDRAW_SRC_PREMULTIPLY));
  provider->RenderTo(provider, tmp, NULL);
  IDirectFBSurface *s = display->surface;
  setColor(s, bgColor);
  s->SetBlittingFlags(s, DSBLIT_BLEND_ALPHACHANNEL);
  s->Blit(s, tmp, NULL, x, y);
  provider->Release(provider);
  tmp->Release(tmp);
  display->cur_y += h;
  return 0;
}

int lcdDrawPicture(int x, int y, int w, int h, const char *path) {
  LcdLockGuard g;
  return dfb_draw_picture(global_lcd, x, y, w, h, path, 100);
}

// Draws on the background window instead of the screen, replaces what was there and flips at once.
// A picture that exists but cannot be opened ends the process, since DirectFBErrorFatal does not
// return.
int lcdDrBgLogo(int x, int y, int w, int h, const char *path) {
  char file[1024];
  if (!fileExists(path, file, sizeof file)) return -2;
  LcdLockGuard g;
  if (!global_dfb || !bgsurface) return -1;
  IDirectFBImageProvider *provider = NULL;
  DFBResult r = global_dfb->CreateImageProvider(global_dfb, file, &provider);
  if (r != DFB_OK) {
    fprintf(stderr, "%s:%d\n", __FILE__, __LINE__);
    DirectFBErrorFatal("sgdfb->CreateImageProvider(sgdfb, filename, &provider )", r);
  }
  DFBSurfaceDescription desc;
  memset(&desc, 0, sizeof desc);
  provider->GetSurfaceDescription(provider, &desc);
  if (w < 1 || h < 1) {
    w = desc.width;
    h = desc.height;
  }
  DFBSurfaceDescription td;
  memset(&td, 0, sizeof td);
  td.flags = (DFBSurfaceDescriptionFlags)(DSDESC_WIDTH | DSDESC_HEIGHT);
  bgsurface->GetSize(bgsurface, &td.width, &td.height);
  IDirectFBSurface *tmp = NULL;
  r = global_dfb->CreateSurface(global_dfb, &td, &tmp);
  if (r != DFB_OK) {
    fprintf(stderr, "%s:%d\n", __FILE__, __LINE__);
    DirectFBErrorFatal("sgdfb->CreateSurface(sgdfb, &sdsc, &tmpsurf )", r);
  }
  provider->RenderTo(provider, tmp, NULL);
  bgsurface->Clear(bgsurface, 0, 0, 0, 0);
  bgsurface->SetBlittingFlags(bgsurface, DSBLIT_BLEND_ALPHACHANNEL);
  DFBRectangle dst = {x, y, w, h};
  bgsurface->StretchBlit(bgsurface, tmp, NULL, &dst);
  bgsurface->Flip(bgsurface, NULL, DSFLIP_NONE);
  tmp->Release(tmp);
  provider->Release(provider);
  return 0;
}

int lcdFlip(void) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  s->Flip(s, NULL, DSFLIP_NONE);
  return 0;
}

int lcdFlipLine(int first, int last) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s) return -1;
  IDirectFBFont *f = dfb_get_font(global_lcd->font_size / 2, 0);
  if (!f) return 0;
  int u = fontHeight(f) - 1;
  DFBRegion r = {0, first * u, global_lcd->width, last * u + u};
  s->Flip(s, &r, DSFLIP_NONE);
  return 0;
}

// On success the caller owns the copy and must release it; lcd_restore only reads it, so one copy
// can be put back several times. On failure the caller's pointer is NULL.
int lcd_store(IDirectFBSurface **snapshot) {
  if (!snapshot) return -1;
  *snapshot = NULL;
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s || !global_dfb) return -1;
  DFBSurfaceDescription d;
  memset(&d, 0, sizeof d);
  d.flags = (DFBSurfaceDescriptionFlags)(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT);
  d.caps = DSCAPS_NONE;
  d.width = global_lcd->width;
  d.height = global_lcd->height;
  IDirectFBSurface *snap = NULL;
  DFBResult r = global_dfb->CreateSurface(global_dfb, &d, &snap);
  if (r != DFB_OK) {
    DirectFBError("IDirectFB::createSurfce() failed", r);
    return -1;
  }
  snap->Blit(snap, s, NULL, 0, 0);
  *snapshot = snap;
  return 0;
}

int lcd_restore(IDirectFBSurface *snapshot) {
  LcdLockGuard g;
  IDirectFBSurface *s = screen();
  if (!s || !snapshot) return -1;
  // Blitting flags persist too, and dfb_draw_picture leaves alpha blending on; without the reset
  // the snapshot would be mixed with the present screen.
  s->SetBlittingFlags(s, DSBLIT_NOFX);
  DFBResult r = s->Blit(s, snapshot, NULL, 0, 0);
  if (r != DFB_OK) {
    DirectFBError("IDirectFBSurface::Blit() failed", r);
    return -1;
  }
  r = s->Flip(s, NULL, DSFLIP_NONE);
  if (r != DFB_OK) {
    DirectFBError("IDirectFBSurface::Flip() failed", r);
    return -1;
  }
  return 0;
}

// ---- keyboard ----

namespace {
// Key waits inside the event buffer, outside the lock.
std::atomic<int> g_keyWaits;

// Callers read 0 as no key, so a key without a symbol is reported as 255.
int symbolOf(const DFBEvent &ev) {
  int sym = ev.window.key_symbol;
  return sym == 0 ? 255 : sym;
}

bool isKey(const DFBEvent &ev, int type) { return ev.clazz == DFEC_WINDOW && (int)ev.window.type == type; }

// Takes events until one of the given type is taken; blocks while the buffer
// is empty, without holding the screen lock, so other threads can draw.
int waitKeyEvent(int type) {
  // Events of other types met on the way are discarded, so waiting for a key-up throws away
  // key-downs. The result is 0 only when there is no buffer or GetEvent fails.
  for (;;) {
    {
      LcdLockGuard g;
      IDirectFBEventBuffer *b = global_events;
      if (!b) return 0;
      while (b->HasEvent(b) == DFB_OK) {
        DFBEvent ev;
        DFBResult r = b->GetEvent(b, &ev);
        if (r != DFB_OK) {
          DirectFBError("IDirectFBEventBuffer::GetEvent() failed", r);
          return 0;
        }
        if (isKey(ev, type)) {
          kbNoteKeyTaken();
          return symbolOf(ev);
        }
      }
    }
    kbNoteNoKey();
    // Another reader may take what woke us; then we just wait again. The wait
    // is counted under the lock, so that the library's stop lets the buffer go
    // only once no wait is inside it.
    IDirectFBEventBuffer *b;
    {
      LcdLockGuard g;
      b = global_events;
      if (!b) return 0;
      g_keyWaits++;
    }
    b->WaitForEventWithTimeout(b, 0, 100);
    // Lowered without the lock: kbEndKeyWaits holds it until the count reaches 0, so taking it
    // here would deadlock. That is why the counter is atomic.
    g_keyWaits--;
  }
}

// The head key event's type, after dropping the other events in front of it;
// with dropKeyUp a key-up at the head is taken and reads as none. Caller
// holds the lock.
int headKeyType(bool dropKeyUp) {
  // A key-down stays in the buffer for the caller. With dropKeyUp and a key-up followed by a
  // key-down, the first call takes the key-up and returns 0, and the next call reports the
  // key-down.
  IDirectFBEventBuffer *b = global_events;
  if (!b) return 0;
  for (;;) {
    if (b->HasEvent(b) != DFB_OK) return 0;
    DFBEvent ev;
    DFBResult r;
    do r = b->PeekEvent(b, &ev);
    while (r != DFB_OK && b->HasEvent(b) == DFB_OK);
    if (r != DFB_OK) return 0;
    if (isKey(ev, DWET_KEYDOWN)) return DWET_KEYDOWN;
    if (isKey(ev, DWET_KEYUP)) {
      if (!dropKeyUp) return DWET_KEYUP;
      b->GetEvent(b, &ev);
      return 0;
    }
    r = b->GetEvent(b, &ev);
    if (r != DFB_OK) {
      DirectFBError("IDirectFBEventBuffer::GetEvent() failed", r);
      if (b->HasEvent(b) != DFB_OK) return 0;
    }
  }
}

// Microseconds, so that "at least ms" is not cut short by rounding both ends.
unsigned long long runtimeUs() {
  struct timeval tv;
  getruntime(&tv);
  return (unsigned long long)tv.tv_sec * 1000000ull + tv.tv_usec;
}

// Takes the head key-down when one waits; 0 otherwise. Never blocks.
int takeKeyIfWaiting() {
  LcdLockGuard g;
  // The lock spans the look and the take, so no other reader gets in between and waitKeyEvent
  // finds its key at once instead of waiting.
  if (headKeyType(true) == DWET_KEYDOWN) return waitKeyEvent(DWET_KEYDOWN);
  kbNoteNoKey();
  return 0;
}
}  // namespace

// With the lock held no new wait can start, because the count is raised under it. WakeUp is
// repeated every millisecond, since a counted thread may not have entered its wait yet when the
// first one comes.
void kbEndKeyWaits(void) {
  LcdLockGuard g;
  while (global_events && g_keyWaits > 0) {
    global_events->WakeUp(global_events);
    usleep(1000);
  }
}

int kbGetKey(void) { return waitKeyEvent(DWET_KEYDOWN); }

int kbWaitKey(int type) { return waitKeyEvent(type); }

int kbhit(void) {
  LcdLockGuard g;
  if (headKeyType(true) == DWET_KEYDOWN) return 1;
  kbNoteNoKey();
  return 0;
}

int kbCheckKey(void) {
  LcdLockGuard g;
  int type = headKeyType(false);
  if (!type) kbNoteNoKey();
  return type;
}

// Returns 1 once a key-down waits, without taking it, and 0 when the time runs out or the buffer
// is gone. A limit of 0 or less still looks at least once.
int kbWaitKeyMs(int ms) {
  unsigned long long start = runtimeUs(), limit = (unsigned long long)(ms > 0 ? ms : 0) * 1000ull;
  for (;;) {
    IDirectFBEventBuffer *b;
    {
      LcdLockGuard g;
      if (headKeyType(true) == DWET_KEYDOWN) return 1;
      kbNoteNoKey();
      b = global_events;
      if (!b) return 0;
      // Events before the head key were dropped; what is left in front is a key.
      if (b->HasEvent(b) == DFB_OK) continue;
      g_keyWaits++;
    }
    unsigned long long spent = runtimeUs() - start;
    if (spent >= limit) {
      // Each way out after the count was raised has to lower it again, or kbEndKeyWaits would not
      // finish.
      g_keyWaits--;
      return 0;
    }
    unsigned long long left = limit - spent;
    // The wait takes whole milliseconds, and the + 1 keeps rounding from ending it early:
    // 2,500,400 microseconds left become 2 s and 501 ms.
    b->WaitForEventWithTimeout(b, (unsigned)(left / 1000000ull), (unsigned)(left % 1000000ull / 1000ull) + 1);
    g_keyWaits--;
  }
}

// 0 looks once, a negative ms keeps looking until a key comes or the buffer is gone, and a
// positive one polls every 10 ms, so it can run over by about that much. The key-down is taken
// from the buffer.
int kbGetKeyMs(int ms) {
  if (ms == 0) return takeKeyIfWaiting();
  if (ms < 0) {
    for (;;) {
      int k = takeKeyIfWaiting();
      if (k) return k;
      {
        LcdLockGuard g;
        if (!global_events) return 0;
      }
      sched_yield();
    }
  }
  unsigned long long start = runtimeUs();
  for (;;) {
    int k = takeKeyIfWaiting();
    if (k) return k;
    if (runtimeUs() - start >= (unsigned long long)ms * 1000ull) return 0;
    usleep(10 * 1000);
  }
}

void kbFlush(void) {
  LcdLockGuard g;
  if (!global_events) return;
  DFBResult r = global_events->Reset(global_events);
  if (r != DFB_OK) {
    fprintf(stderr, "%s:%d\n", __FILE__, __LINE__);
    DirectFBErrorFatal("global_events->Reset(global_events)", r);
  }
}

// ---- line editor ----

namespace {
// Each string is indexed by its digit key and starts with that digit; the editor steps through it
// on KEY_ALPHA. The lower-case table only serves to place the last character of a given text: 'b'
// is key 2, position 2, and the next step gives 'C'.
const char *const kKeyGroups[10] = {
    "0.,*# \\:;+-=?$&%!~@^()|/_[]{}<>`'\"", "1QZ", "2ABC", "3DEF", "4GHI", "5JKL", "6MNO", "7PRS", "8TUV", "9WXY"};
const char *const kLowerGroups[10] = {"", "1qz", "2abc", "3def", "4ghi", "5jkl", "6mno", "7prs", "8tuv", "9wxy"};

// Where a character stands in the key groups: its key, or -1.
int findInGroups(char c, int *pos) {
  for (const char *const *groups : {kKeyGroups, kLowerGroups})
    for (int k = 0; k < 10; k++) {
      const char *p = strchr(groups[k], c);
      // strchr also finds the terminator, so the test of c keeps a zero byte from matching.
      if (c && p) {
        *pos = (int)(p - groups[k]);
        return k;
      }
    }
  return -1;
}

// Also drops keys typed ahead, so they do not land in a field that has just refused one;
// doubleBeep leaves them.
void errorSignal() {
  beep(2700, 100);
  usleep(50 * 1000);
  beep(2700, 100);
  kbFlush();
}

void doubleBeep() {
  beep(2700, 100);
  usleep(50 * 1000);
  beep(2700, 100);
}

}  // namespace

// The amount form of n typed digits: its length in out[0] (at most 254) and the
// text after it, leading zeros dropped and a point before the last two (three)
// digits, at least "0.00" ("0.000"). out holds 256 bytes.
extern "C" void s_Kb_DataStrConvAmt(int three, unsigned char *out, const char *digits, int n) {
  while (n > 0 && *digits == '0') digits++, n--;
  // With two decimals, "5" is padded to "0.05", "12345" becomes "123.45" and no digits give
  // "0.00".
  int k = three ? 3 : 2;
  char *text = reinterpret_cast<char *>(out + 1);
  int len = n <= k ? snprintf(text, 255, "0.%.*s%.*s", k - n, "000", n, digits)
                   : snprintf(text, 255, "%.*s.%.*s", n - k, digits, k, digits + n - k);
  // snprintf returns the full length even when it cut the text; 254 is what fits beside the
  // terminator.
  out[0] = static_cast<unsigned char>(len < 254 ? len : 254);
}

namespace {

// State of one running kbGetString. text holds the raw input, ended by len and not by a
// terminator, and shown is what appears in its place: stars, an amount form or the text itself.
// prevShown and prevCursorX remember the last drawing so that redraw can remove it.
struct Editor {
  int mode, max;
  IDirectFBFont *font;
  int H, descender;
  int x0, y0, flags;
  bool small;  // the 128 x 64 screen
  char text[256];
  int len;
  char shown[512], prevShown[512];
  int prevCursorX;
  bool cursorOn;

  // When several mode bits are set, password wins over letters and letters over amount.
  bool password() const { return mode & 0x08; }
  bool letters() const { return !password() && (mode & 0x10); }
  bool amount() const { return !password() && !letters() && (mode & 0x02); }

  void makeShown(char *out, size_t size) const {
    if (password()) {
      int n = len < (int)size - 1 ? len : (int)size - 1;
      memset(out, '*', n);
      out[n] = 0;
    } else if (amount()) {
      unsigned char form[256];
      s_Kb_DataStrConvAmt(mode & 0x200 ? 1 : 0, form, text, len);
      snprintf(out, size, "%.*s", form[0], reinterpret_cast<const char *>(form + 1));
    } else {
      snprintf(out, size, "%.*s", len, text);
    }
  }

  void markRect(int x, int *rx, int *ry, int *rw, int *rh) const {
    *rx = x;
    if (small) {
      *ry = y0 + H - 2, *rw = 8, *rh = 1;
    } else {
      *ry = y0 + H + descender, *rw = 16, *rh = 2;
    }
  }

  // The old text is first painted out in the background colour, because the new one may be shorter
  // and its box would not cover the rest. textout leaves the pen after the text, which is where
  // the cursor mark goes.
  void redraw() {
    LcdLockGuard g;
    DfbDisplay *d = global_lcd;
    IDirectFBSurface *s = d->surface;
    s->SetFont(s, font);
    int rx, ry, rw, rh;
    markRect(prevCursorX, &rx, &ry, &rw, &rh);
    fill(s, bgColor, rx, ry, rw, rh);
    char erase[sizeof prevShown + 2];
    snprintf(erase, sizeof erase, "%s_", prevShown);
    textout(d, x0, y0, flags, false, bgColor, erase);
    makeShown(shown, sizeof shown);
    textout(d, x0, y0, flags, true, 0, shown);
    prevCursorX = d->cur_x;
    if (cursorOn) {
      int x = d->cur_x;
      int limit = small ? 120 : 304;
      if (x > limit) x = limit;
      markRect(x, &rx, &ry, &rw, &rh);
      fill(s, fgColor, rx, ry, rw, rh);
    }
    s->Flip(s, NULL, DSFLIP_NONE);
    strcpy(prevShown, shown);
  }
};
}  // namespace

// Edits a field at the pen and returns the input's length, -1 on cancel or bad arguments and -2 on
// timeout. buf is written only on Enter and needs max + 1 bytes, at least two for an amount, which
// is returned as bare digits without the point. Input stops at 255 bytes even if max is larger.
int kbGetString(int mode, int min, int max, int timeout_ms, char *buf) {
  if (!buf || max < 0) return -1;
  Editor e;
  memset(&e, 0, sizeof e);
  {
    LcdLockGuard g;
    if (!global_lcd || !global_lcd->surface) return -1;
    e.font = (mode & 0x40) ? global_big_font : global_ascii_font;
    if (!e.font) return -1;
    e.mode = mode;
    e.max = max < (int)sizeof e.text - 1 ? max : (int)sizeof e.text - 1;
    e.font->GetHeight(e.font, &e.H);
    e.font->GetDescender(e.font, &e.descender);
    // Stays set on the screen record after the return, so later lcdPrintf output is drawn the same
    // way.
    global_lcd->inverse = (mode & 0x01) ? 0 : 1;
    e.flags = (mode & 0x04) ? 4 : 6;
    e.x0 = global_lcd->cur_x;
    e.y0 = global_lcd->cur_y;
    e.small = global_lcd->width == 128 && global_lcd->height == 64;
    e.prevCursorX = e.x0;
  }
  // The key whose group the last character came from, and where in it.
  int groupKey = -1, groupPos = 0;
  int lastKey = 0;
  // The text in buf is taken over only if its last character belongs to a key group. Setting
  // lastKey to that key's digit lets KEY_ALPHA change the character straight away.
  if ((mode & 0x80) && !e.password()) {
    int n = (int)strnlen(buf, e.max);
    if (n > 0) {
      groupKey = findInGroups(buf[n - 1], &groupPos);
      if (groupKey >= 0) {
        memcpy(e.text, buf, n);
        e.len = n;
        lastKey = '0' + groupKey;
      }
    }
  }
  e.cursorOn = true;
  e.redraw();

  unsigned long long lastInput = runtimeUs(), lastBlink = lastInput;
  for (;;) {
    int key = kbGetKeyMs(100);
    unsigned long long now = runtimeUs();
    if (!key) {
      // The timeout runs from the last key, not from the call, and 0 waits without limit.
      if (timeout_ms != 0 && now - lastInput > (unsigned long long)timeout_ms * 1000ull) return -2;
      if (now - lastBlink >= 500000ull) {
        e.cursorOn = !e.cursorOn;
        lastBlink = now;
        e.redraw();
      }
      continue;
    }
    lastInput = lastBlink = now;
    e.cursorOn = true;
    if (key >= '0' && key <= '9') {
      if (e.len >= e.max) {
        errorSignal();
      } else {
        // A leading 0 of an amount is not stored, but lastKey still records it, which Enter uses
        // below.
        if (!(e.amount() && key == '0' && e.len == 0)) e.text[e.len++] = (char)key;
        groupKey = key - '0';
        groupPos = 0;
        e.redraw();
      }
      lastKey = key;
      continue;
    }
    if (key == KEY_ALPHA || key == KEY_FUNC) {
      if (!e.letters()) {
        errorSignal();
      } else if (groupKey >= 0 && e.len > 0 && (lastKey >= '0' && lastKey <= '9')) {
        // Replaces the last character with the next of its group: after key 2 the presses give A,
        // B, C and then 2 again. lastKey stays the digit, so the cycle can go on.
        const char *g = kKeyGroups[groupKey];
        groupPos = (groupPos + 1) % (int)strlen(g);
        e.text[e.len - 1] = g[groupPos];
        e.redraw();
      }
      continue;
    }
    // Saved before lastKey is overwritten, for the zero amount below. Clearing groupKey ends the
    // letter cycle, so KEY_ALPHA changes nothing until a digit is stored again.
    const bool zeroBefore = lastKey == '0';
    lastKey = key;
    groupKey = -1;
    if (key == KEY_BACKSPACE) {
      if (e.len == 0) {
        errorSignal();
      } else {
        e.len--;
        e.redraw();
      }
    } else if (key == KEY_ENTER) {
      // Only 0 followed by Enter gives a zero amount: buf gets "0" while the result is 0, even
      // when min is higher. Enter on an untouched field goes through the min test instead.
      if (e.amount() && e.len == 0 && zeroBefore) {
        strcpy(buf, "0");
        return 0;
      }
      if (e.len >= min) {
        memcpy(buf, e.text, e.len);
        buf[e.len] = 0;
        return e.len;
      }
      doubleBeep();
    } else if (key == KEY_CANCEL) {
      return -1;
    } else {
      kbFlush();
    }
  }
}
