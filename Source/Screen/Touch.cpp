/*
 * Reads taps from the touch screen through tslib and draws pixels and lines straight into the
 * framebuffer. TouchOpen prepares both devices and clears the samples; TouchPoll then feeds
 * TouchAddSample until a release is seen, and TouchInRect judges the finished tap. TouchReset must
 * come before the next tap, since the first samples are not overwritten. Drawing ends in
 * FbPutPixel, which does the clipping.
 */
#include "Touch.h"

#include "ScreenLib.h"
#include "pos_system.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <tslib.h>
#include <unistd.h>

struct tsdev *gTSdevice = nullptr;
TouchSampleSet TouchSamples;
// fd is -1 while closed, because 0 is a valid descriptor.
FbDevice g_FbDevice = {-1};

namespace {

const char kTouchDevice[] = "/dev/input/by-path/platform-touchscreen-event";

struct tsdev *OpenTouchDevice() {
  const char *env = getenv("TSLIB_TSDEVICE");
  char mapped[512];
  const char *path = env && *env ? env : sys_fs_path(kTouchDevice, mapped, sizeof mapped);
  if (!path) return nullptr;
  // The 1 opens the device non-blocking; without it the loop in TouchPoll would wait for the next
  // touch.
  return ts_open(path, 1);
}

// Keeps the three latest points, the newest at index 2.
void PushWindow(int x, int y) {
  for (int i = 0; i < 2; i++) {
    TouchSamples.lastX[i] = TouchSamples.lastX[i + 1];
    TouchSamples.lastY[i] = TouchSamples.lastY[i + 1];
  }
  TouchSamples.lastX[2] = x;
  TouchSamples.lastY[2] = y;
}

bool Near(int a, int b) { return abs(a - b) <= 10; }

}  // namespace

int TouchInit(void) {
  if (gTSdevice) return 0;
  gTSdevice = OpenTouchDevice();
  return gTSdevice ? 0 : -1;
}

int TouchOpen(void) {
  // One handle at a time: the earlier one is closed before the new one is opened.
  if (gTSdevice) {
    ts_close(gTSdevice);
    gTSdevice = nullptr;
  }
  gTSdevice = OpenTouchDevice();
  if (!gTSdevice) return -1;
  if (ts_config(gTSdevice) != 0) {
    ts_close(gTSdevice);
    gTSdevice = nullptr;
    return -1;
  }
  // FbOpen clears the structure first, so an open device must be closed before it or its mapping
  // and descriptor would be lost.
  if (g_FbDevice.fd >= 0) FbClose(&g_FbDevice);
  // The result is not needed: without a mapping the drawing calls return at once, and touch input
  // still works.
  FbOpen(&g_FbDevice);
  FbClearScreen();
  TouchReset();
  return 0;
}

// Releases the framebuffer only; the touch handle stays open until TouchDeinit.
void TouchClose(void) { FbClose(&g_FbDevice); }

void TouchDeinit(void) {
  if (gTSdevice) ts_close(gTSdevice);
  gTSdevice = nullptr;
}

void TouchReset(void) { memset(&TouchSamples, 0, sizeof TouchSamples); }

// Returns 1 on release, which is pressure 0. The first three pressed points are kept for good,
// while the last three slide along, so TouchIsSteady can compare the start of a tap with its end.
int TouchAddSample(int x, int y, unsigned int pressure) {
  if (pressure != 0) {
    int k = TouchSamples.firstCount;
    if (k < 3 && TouchSamples.firstX[k] == 0 && TouchSamples.firstY[k] == 0) {
      TouchSamples.firstX[k] = x;
      TouchSamples.firstY[k] = y;
      TouchSamples.firstCount = k + 1;
    }
    if (x != 0 && y != 0) PushWindow(x, y);
    return 0;
  }
  if (x != 0 && y != 0) PushWindow(x, y);
  return 1;
}

// Takes in all waiting samples; the |= keeps a release that is followed by more samples in the
// same call.
int TouchPoll(void) {
  if (!gTSdevice) return 0;
  int released = 0;
  struct ts_sample s;
  while (ts_read(gTSdevice, &s, 1) == 1) released |= TouchAddSample(s.x, s.y, s.pressure);
  return released;
}

// Each point must lie within 10 of its group's mean, and the two means within 10 of each other.
// Slots left at 0 spoil a short tap: 150, 0, 0 has a mean of 50, and 150 is too far from it.
int TouchIsSteady(void) {
  const TouchSampleSet &t = TouchSamples;
  int fx = (t.firstX[0] + t.firstX[1] + t.firstX[2]) / 3, fy = (t.firstY[0] + t.firstY[1] + t.firstY[2]) / 3;
  int lx = (t.lastX[0] + t.lastX[1] + t.lastX[2]) / 3, ly = (t.lastY[0] + t.lastY[1] + t.lastY[2]) / 3;
  for (int i = 0; i < 3; i++) {
    if (!Near(t.firstX[i], fx) || !Near(t.firstY[i], fy)) return 0;
    if (!Near(t.lastX[i], lx) || !Near(t.lastY[i], ly)) return 0;
  }
  return Near(fx, lx) && Near(fy, ly);
}

int TouchInRect(int x, int y, int w, int h) {
  if (!TouchIsSteady()) return 0;
  const TouchSampleSet &t = TouchSamples;
  int mx = (t.firstX[0] + t.firstX[1] + t.firstX[2]) / 3, my = (t.firstY[0] + t.firstY[1] + t.firstY[2]) / 3;
  // The edges do not count. An empty sample set passes as steady at 0,0, but the strict comparison
  // keeps it out of a rectangle that starts at 0,0.
  return x < mx && mx < x + w && y < my && my < y + h;
}

int FbOpen(FbDevice *fb) {
  memset(fb, 0, sizeof *fb);
  // Set before the first return, so FbClose is valid after a failure at any step.
  fb->fd = -1;
  const char *env = getenv("TSLIB_FBDEVICE");
  char mapped[512];
  const char *path = env && *env ? env : sys_fs_path("/dev/fb0", mapped, sizeof mapped);
  if (!path) return -1;
  fb->fd = open(path, O_RDWR | O_CLOEXEC);
  if (fb->fd < 0 || ioctl(fb->fd, FBIOGET_FSCREENINFO, &fb->fix) < 0 ||
      ioctl(fb->fd, FBIOGET_VSCREENINFO, &fb->var) < 0) {
    FbClose(fb);
    return -1;
  }
  void *mem = mmap(nullptr, fb->fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fb->fd, 0);
  if (mem == MAP_FAILED) {
    FbClose(fb);
    return -1;
  }
  fb->mem = (unsigned char *)mem;
  // Rounds up to whole bytes: 16 bits give 2, 15 bits also give 2.
  fb->bytesPerPixel = (int)((fb->var.bits_per_pixel + 7) / 8);
  // A mode whose lines reach past the mapping is not drawn on.
  if ((unsigned long)fb->var.yres_virtual * fb->fix.line_length > fb->fix.smem_len ||
      (unsigned long)fb->var.xres_virtual * (unsigned)fb->bytesPerPixel > fb->fix.line_length) {
    FbClose(fb);
    return -1;
  }
  fb->lines = (unsigned char **)calloc(fb->var.yres_virtual ? fb->var.yres_virtual : 1, sizeof(unsigned char *));
  if (!fb->lines) {
    FbClose(fb);
    return -1;
  }
  for (unsigned y = 0; y < fb->var.yres_virtual; y++) fb->lines[y] = fb->mem + (size_t)y * fb->fix.line_length;
  fb->clipXMin = 0;
  // Keeps drawing below the status bar, so FbFill leaves those rows as they are.
  fb->clipYMin = sys_get_status_bar_height();
  fb->clipXMax = (int)fb->var.xres_virtual;
  fb->clipYMax = (int)fb->var.yres_virtual;
  return 0;
}

void FbClose(FbDevice *fb) {
  if (!fb) return;
  // Needs smem_len, so it must come before the memset. Parts that were never opened are skipped.
  if (fb->mem) munmap(fb->mem, fb->fix.smem_len);
  if (fb->fd >= 0) close(fb->fd);
  free(fb->lines);
  memset(fb, 0, sizeof *fb);
  fb->fd = -1;
}

void FbPutPixel(FbDevice *fb, int x, int y, unsigned int colour, int xorFlag) {
  if (!fb || !fb->mem || !fb->lines) return;
  if (x < fb->clipXMin || x > fb->clipXMax || y < fb->clipYMin || y > fb->clipYMax) return;
  // The clip limits are inclusive and start out equal to the width and height, one past the last
  // pixel. This test keeps such a pixel out of memory.
  if (x < 0 || y < 0 || x >= (int)fb->var.xres_virtual || y >= (int)fb->var.yres_virtual) return;
  unsigned char *p = fb->lines[y] + x * fb->bytesPerPixel;
  switch (fb->bytesPerPixel) {
    case 2: {
      uint16_t v = (uint16_t)colour;
      uint16_t old;
      memcpy(&old, p, 2);
      // Drawing the same pixel twice with xorFlag restores what was there before.
      v = xorFlag ? (uint16_t)(old ^ v) : v;
      memcpy(p, &v, 2);
      break;
    }
    case 4: {
      uint32_t v = colour, old;
      memcpy(&old, p, 4);
      v = xorFlag ? old ^ v : v;
      memcpy(p, &v, 4);
      break;
    }
    default: *p = xorFlag ? (unsigned char)(*p ^ (unsigned char)colour) : (unsigned char)colour; break;
  }
}

void FbFill(FbDevice *fb, unsigned int colour) {
  if (!fb || !fb->mem) return;
  for (int y = 0; y < (int)fb->var.yres_virtual; y++)
    for (int x = 0; x < (int)fb->var.xres_virtual; x++) FbPutPixel(fb, x, y, colour, 0);
}

void FbClearScreen(void) { FbFill(&g_FbDevice, 0xFFFFFFFFu); }

// Steps one pixel at a time along the longer axis and keeps the other coordinate in 16.16 fixed
// point. Both ends are drawn.
void FbLine(FbDevice *fb, int x1, int y1, int x2, int y2, unsigned int colour, int xorFlag) {
  int dx = x2 - x1, dy = y2 - y1;
  if (abs(dx) >= abs(dy)) {
    if (x1 > x2) {
      int t = x1;
      x1 = x2;
      x2 = t;
      t = y1;
      y1 = y2;
      y2 = t;
      dx = -dx;
      dy = -dy;
    }
    // From 0,0 to 10,5 the slope is 5 * 65536 / 10 = 32768, a half. Adding 0x8000 rounds, so x = 1
    // gives y = 1. dx is 0 here only for a single point.
    long slope = dx ? ((long)dy << 16) / dx : 0;
    long yy = (long)y1 << 16;
    for (int x = x1; x <= x2; x++, yy += slope) FbPutPixel(fb, x, (int)((yy + 0x8000) >> 16), colour, xorFlag);
  } else {
    if (y1 > y2) {
      int t = x1;
      x1 = x2;
      x2 = t;
      t = y1;
      y1 = y2;
      y2 = t;
      dx = -dx;
      dy = -dy;
    }
    // dy cannot be 0 here, because it is the larger of the two.
    long slope = ((long)dx << 16) / dy;
    long xx = (long)x1 << 16;
    for (int y = y1; y <= y2; y++, xx += slope) FbPutPixel(fb, (int)((xx + 0x8000) >> 16), y, colour, xorFlag);
  }
}

// Draws a Bresenham line three pixels wide.
void FbThickLine(FbDevice *fb, int x1, int y1, int x2, int y2, unsigned int colour, int xorFlag) {
  int dx = abs(x2 - x1), dy = -abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // The extra pixels go across the main direction. Along it they would fall on the next step's
  // pixel and cancel it in XOR mode.
  bool mostlyX = dx >= -dy;
  int err = dx + dy;
  for (;;) {
    FbPutPixel(fb, x1, y1, colour, xorFlag);
    if (mostlyX) {
      FbPutPixel(fb, x1, y1 - 1, colour, xorFlag);
      FbPutPixel(fb, x1, y1 + 1, colour, xorFlag);
    } else {
      FbPutPixel(fb, x1 - 1, y1, colour, xorFlag);
      FbPutPixel(fb, x1 + 1, y1, colour, xorFlag);
    }
    if (x1 == x2 && y1 == y2) break;
    // Taken once for both tests, so one step can move in x and y together: 0,0 to 4,2 visits 0,0,
    // 1,1, 2,1, 3,2 and 4,2.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}
