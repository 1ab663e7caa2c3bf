// Printer surface: exported API of the library (the program prints on its own canvas).
#include "printer.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "font.h"
#include "lcd.h"
#include "pos_display.h"
#include "pos_printer.h"
#include "pos_system.h"
#include "system.h"

namespace {

// Draws text and pictures on an off-screen page and sends it to the printer device. prnInit opens
// the device and clears the page, drawing calls place content relative to the page's cur_x and
// cur_y, prnStart prints down to that position and waits, and prnClose feeds to the next form and
// frees everything. The device handle, open flag, zoom and starting step are globals shared by
// these calls. The page is reached through global_pnt, under LcdLockGuard.
const int kFormSteps = 798;
int global_pntfd = -1;
// A flag, not a count: it is only 0 or 1, so one prnClose undoes any number of prnInit calls.
int global_pntref = 0;
int prn_scale_x = 1, prn_scale_y = 1;
int prn_cur_step = 0;

bool HardwarePrinterIs(const char *kind) {
  // Starts empty so that the comparison simply fails if no text is filled in.
  char text[SYS_HW_TEXT_MAX] = "";
  sys_get_hardware_config("printer", text, NULL);
  return strcasecmp(text, kind) == 0;
}

// GetFont hands out a reference, which is released here. Without a page or font the height is 0,
// and prnStart then prints only down to cur_y.
int FontHeight(DfbDisplay *d) {
  IDirectFBFont *f = NULL;
  if (!d || !d->surface || d->surface->GetFont(d->surface, &f) != DFB_OK || !f) return 0;
  int h = 0;
  f->GetHeight(f, &h);
  f->Release(f);
  return h;
}

}  // namespace

VARN_API int prn_feed_steps(int start, int now) {
  // The second modulo handles a counter that wrapped, since % keeps the sign in C++. From 700 to
  // 100 the difference is -600, which becomes 198, so 600 steps remain.
  int d = ((now - start) % kFormSteps + kFormSteps) % kFormSteps;
  return d == 0 ? 0 : kFormSteps - d;
}

extern "C" {

int printer_get_oper_data(int fd, void *out) { return ioctl(fd, 0x80045009, out); }

int prnGetStep(void) {
  // -1 means that there is no step position: the printer is thermal or not open. prnClose then
  // skips the form feed.
  if (HardwarePrinterIs("thermal") || !global_pntref) return -1;
  int32_t data[4] = {0};
  if (printer_get_oper_data(global_pntfd, data) != 0) return -1;
  return data[1];
}

int prnInit(void) {
  LcdLockGuard g;
  // On a printer already open, the device and page are kept; only the zoom, the page's content and
  // the position are reset.
  if (!global_pntref) {
    int fd = printer_open("/dev/printer0", 1);
    if (fd < 0) return fd;
    global_pntfd = fd;
    PrinterParam p;
    // Zeroed first, so that if the parameters are not filled in, the width below falls back to
    // PRINTER_DEFAULT_DOTS.
    memset(&p, 0, sizeof p);
    printer_get_param(fd, &p);
    global_pnt = display_create(p.words[0] > 0 ? p.words[0] : PRINTER_DEFAULT_DOTS, 3000, 0,
                                "/usr/share/fonts/DudOved-24.ttf", 24);
    global_pntref = 1;
  }
  prn_scale_x = prn_scale_y = 1;
  if (global_pnt && global_pnt->surface) {
    IDirectFBSurface *s = global_pnt->surface;
    s->Clear(s, 255, 255, 255, 255);
    s->Flip(s, NULL, DSFLIP_NONE);
    global_pnt->cur_x = global_pnt->cur_y = 0;
  }
  // Taken after the open flag is set, as prnGetStep returns -1 without it. prnClose measures the
  // paper's movement from here.
  prn_cur_step = prnGetStep();
  return 0;
}

int prnClose(void) {
  LcdLockGuard g;
  // The feed has to come before the device is closed, because it needs both the open flag and the
  // handle.
  int s = prnGetStep();
  if (s != -1 && s != prn_cur_step) {
    int feed = prn_feed_steps(prn_cur_step, s);
    if (feed > 0) printer_feed_start(global_pntfd, feed);
  }
  if (global_pntref) {
    global_pntref = 0;
    printer_close(global_pntfd);
    global_pntfd = -1;
  }
  if (global_pnt) {
    // exit is followed by free, so exit must release what the record holds but not the record
    // itself.
    global_pnt->exit(global_pnt);
    free(global_pnt);
    global_pnt = NULL;
  }
  return 0;
}

int prnStatus(void) {
  if (!global_pntref) return PRN_NOT_OPEN;
  uint32_t st[4] = {0};
  if (printer_get_status(global_pntfd, st) != 0) return PRN_NOT_OPEN;
  // Only the low byte counts, and the lowest set bit wins: 5 reports busy, not missing paper, and
  // 16 falls through to PRN_STATUS_OTHER.
  unsigned low = st[0] & 0xFF;
  if (low == 0) return PRN_OK;
  if (low & 1) return PRN_BUSY;
  if (low & 2) return PRN_STATUS_BIT1;
  if (low & 4) return PRN_NOPAPER;
  if (low & 8) return PRN_STATUS_BIT3;
  return PRN_STATUS_OTHER;
}

int prnStart(void) {
  if (!global_pntref) return PRN_NOT_OPEN;
  {
    // The inner block drops the lock before the wait below, so drawing from other threads is not
    // held up for as long as the printer is busy.
    LcdLockGuard g;
    if (global_pnt && global_pnt->surface)
      // One line below the print position, as tall as the zoom draws it.
      print_surface(global_pntfd, global_pnt->surface, global_pnt->cur_y + FontHeight(global_pnt) * prn_scale_y);
  }
  // Busy while it prints; a printer that never gets ready is given up after 30 s.
  int st = prnStatus();
  // 3000 rounds of 10 ms make the 30 s. After that the result is still PRN_BUSY.
  for (int i = 0; st == PRN_BUSY && i < 3000; ++i) {
    usleep(10 * 1000);
    st = prnStatus();
  }
  return st;
}

int prnPrintf(const char *format, ...) {
  // Text beyond 4095 bytes is cut. The second buffer is twice as large because text can grow when
  // converted to UTF-8.
  char text[4096], utf8[4096 * 2];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  LcdLockGuard g;
  if (!global_pnt || !global_pnt->surface) return 0;
  if (charset_convert(global_pnt->charset ? global_pnt->charset : "UTF-8", "UTF-8", text, strlen(text), utf8,
                      sizeof utf8) < 0)
    return 0;
  if (prn_scale_x > 1 || prn_scale_y > 1) prn_dfb_textout(global_pnt, global_pnt->cur_x, global_pnt->cur_y, 4, utf8);
  else dfb_textout(global_pnt, global_pnt->cur_x, global_pnt->cur_y, 4, utf8);
  return 0;
}

int prn_dfb_textout(DfbDisplay *d, int x, int y, int flags, const char *text) {
  // prnPrintf already holds this lock when it calls here, so the lock must allow the same thread
  // to take it twice.
  LcdLockGuard g;
  if (!d || !d->surface || !text) return -1;
  IDirectFBSurface *s = d->surface;
  IDirectFBFont *font = NULL;
  if (s->GetFont(s, &font) != DFB_OK || !font) return -1;
  IDirectFB *dfb = dfb_get_directfb();
  IDirectFBSurface *scratch = NULL;
  DFBSurfaceDescription sd;
  memset(&sd, 0, sizeof sd);
  sd.flags = (DFBSurfaceDescriptionFlags)(DSDESC_WIDTH | DSDESC_HEIGHT);
  // Each line is drawn unscaled on this scratch surface and then stretched onto the page, which is
  // how the zoom works. A line can therefore be at most 500 pixels wide before zooming.
  sd.width = sd.height = 500;
  if (!dfb || dfb->CreateSurface(dfb, &sd, &scratch) != DFB_OK) {
    font->Release(font);
    return -1;
  }
  scratch->SetFont(scratch, font);
  int h = 0;
  font->GetHeight(font, &h);
  const bool right = flags & 2;
  const char *p = text;
  int lastY = y, endX = x;
  while (*p) {
    // Room left, in unzoomed pixels, to match the font's widths. A 384-dot page at zoom 2 with x
    // 100 gives 192 + 1 - 50 = 143.
    int avail = d->width / prn_scale_x + 1 - x / prn_scale_x + (right ? 2 : 0);
    const char *nl = strchr(p, '\n');
    int len = nl ? (int)(nl - p) : (int)strlen(p);
    int width = 0, bytes = len;
    // The longest start of the line that fits.
    while (bytes > 0) {
      font->GetStringWidth(font, p, bytes, &width);
      if (width <= avail || bytes == 1) break;
      // Shortens by a whole character: bytes of the form 10xxxxxx continue a UTF-8 character, so
      // the cut moves back to where one starts.
      do --bytes;
      while (bytes > 0 && ((unsigned char)p[bytes] & 0xC0) == 0x80);
    }
    // Takes at least one byte of a line that is not empty, or p would never advance.
    if (bytes <= 0) bytes = len > 0 ? 1 : 0;
    if (width > 500) width = 500;
    scratch->Clear(scratch, 255, 255, 255, 255);
    scratch->SetColor(scratch, 0, 0, 0, 255);
    if (bytes > 0) scratch->DrawString(scratch, p, bytes, 0, 0, DSTF_TOPLEFT);
    DFBRectangle src = {0, 0, width > 0 ? width : 1, h > 0 && h < 500 ? h : 1};
    DFBRectangle dst = {x, y, src.w * prn_scale_x, src.h * prn_scale_y};
    s->StretchBlit(s, scratch, &src, &dst);
    lastY = y;
    endX = x + src.w * prn_scale_x;
    p += bytes;
    // Steps over the newline only when the line was drawn up to it. A line cut for width carries
    // on from p in the next round.
    if (nl && p == nl) ++p;
    else if (!*p) break;
    y += h * prn_scale_y + d->line_space;
    // Later lines start at the left edge, not at the caller's x.
    x = 0;
  }
  scratch->Release(scratch);
  font->Release(font);
  d->cur_x = endX;
  d->cur_y = lastY;
  return 0;
}

int pntDrawPicture(int x, int y, int w, int h, const char *path) {
  LcdLockGuard g;
  if (!global_pnt) return -2;
  int scale = HardwarePrinterIs("stylus") ? 50 : 100;
  // y counts from the print position, which then moves by h alone: at cur_y 200, y 10 and h 50
  // draw at 210 and leave cur_y at 250.
  int r = dfb_draw_picture(global_pnt, x, y + global_pnt->cur_y, w, h, path, scale);
  global_pnt->cur_y += h;
  return r;
}

int prnSetFont(const char *file, const char *charset, int, int size) {
  IDirectFBFont *f = dfb_get_font_by_file(file, size, 0);
  if (!f) return -2;
  LcdLockGuard g;
  if (!global_pnt || !global_pnt->surface) return 0;
  char *nf = strdup(file), *nc = strdup(charset ? charset : "");
  // Both copies are made before the old names are freed, so when memory runs out the old names
  // stay whole.
  if (nf && nc) {
    free(global_pnt->font_file);
    free(global_pnt->charset);
    global_pnt->font_file = nf;
    global_pnt->charset = nc;
  } else {
    free(nf);
    free(nc);
  }
  global_pnt->font_size = size;
  global_pnt->surface->SetFont(global_pnt->surface, f);
  return 0;
}

int prnGetCurFont(char *file_out, char *charset_out, int *style_out, int *size_out) {
  LcdLockGuard g;
  const char *file = global_pnt && global_pnt->font_file ? global_pnt->font_file : "";
  const char *cs = global_pnt && global_pnt->charset ? global_pnt->charset : "";
  // Copied whole with the terminator, so the caller's buffer must have room for it. Null outputs
  // are skipped.
  if (file_out) strcpy(file_out, file);
  if (charset_out) strcpy(charset_out, cs);
  if (style_out) *style_out = 0;
  if (size_out) *size_out = global_pnt ? global_pnt->font_size : 0;
  return 0;
}

int prnSetFontZoom(int zoom_x, int zoom_y) {
  // Each direction is checked alone and a value outside 1..9 is ignored: (2, 12) changes only the
  // width.
  if (zoom_x >= 1 && zoom_x <= 9) prn_scale_x = zoom_x;
  if (zoom_y >= 1 && zoom_y <= 9) prn_scale_y = zoom_y;
  return 0;
}

int prnStep(int pixels) {
  LcdLockGuard g;
  // Extra pixels that prn_dfb_textout adds between lines; no paper moves.
  if (global_pnt) global_pnt->line_space = pixels;
  return 0;
}

int prnSetGray(int level) {
  if (!global_pntref) return 0;
  PrinterParam p;
  if (printer_get_param(global_pntfd, &p) != 0) return -1;
  // The parameters are read first so that only this word changes and the others are written back
  // as they were.
  p.words[2] = level;
  return printer_set_param(global_pntfd, &p);
}

int prnTemperature(void) {
  if (!global_pntref) return -19;
  uint32_t st[4] = {0};
  if (printer_get_status(global_pntfd, st) != 0) return -1;
  return (int)st[2];
}

IDirectFBSurface *prnGetSurface(void) {
  LcdLockGuard g;
  // No reference is added for the caller, so the surface must not be used after prnClose.
  return global_pnt ? global_pnt->surface : NULL;
}

// Fixed answers that ignore their arguments and do not touch the printer.
int prnGetCurLine(void) { return -1; }
int prnBlackMarkStep(void) { return 4; }
int prnSetSpace(int, int) { return 0; }
int prnLeftIndent(int) { return 0; }
int prnEnBlackMark(int) { return 0; }

}  // extern "C"
