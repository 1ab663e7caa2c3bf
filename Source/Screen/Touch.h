// The touch screen through tslib, and the frame buffer mapped beside DirectFB.
#pragma once
#include <linux/fb.h>

struct tsdev;
extern struct tsdev *gTSdevice;

struct TouchSampleSet {
  int firstX[3], firstY[3];
  int lastX[3], lastY[3];
  int firstCount;
};
extern TouchSampleSet TouchSamples;

struct FbDevice {
  int fd;
  struct fb_fix_screeninfo fix;
  struct fb_var_screeninfo var;
  int bytesPerPixel;
  unsigned char *mem;
  unsigned char **lines;
  int clipXMin, clipYMin, clipXMax, clipYMax;
};
extern FbDevice g_FbDevice;

int TouchInit(void);
int TouchOpen(void);
void TouchClose(void);
void TouchDeinit(void);
void TouchReset(void);
int TouchPoll(void);
int TouchIsSteady(void);
int TouchInRect(int x, int y, int w, int h);
// One sample as tslib gives it; TouchPoll feeds every sample it reads through here.
// Returns 1 for a release.
int TouchAddSample(int x, int y, unsigned int pressure);

int FbOpen(FbDevice *fb);
void FbClose(FbDevice *fb);
void FbPutPixel(FbDevice *fb, int x, int y, unsigned int colour, int xorFlag);
void FbFill(FbDevice *fb, unsigned int colour);
void FbClearScreen(void);
void FbLine(FbDevice *fb, int x1, int y1, int x2, int y2, unsigned int colour, int xorFlag);
void FbThickLine(FbDevice *fb, int x1, int y1, int x2, int y2, unsigned int colour, int xorFlag);
