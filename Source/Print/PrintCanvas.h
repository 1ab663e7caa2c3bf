// The print canvas: one off-screen surface that every receipt and report is drawn
// on, the receipt fonts, the drawing primitives, the printer device and the print
// job lock.
#pragma once
#include <directfb.h>
#include <stdint.h>

#include "Startup.h"  // Current_YValue

extern IDirectFB *g_PrnDfb;
extern IDirectFBSurface *g_PrnSurface;

enum PrnFontId {
  PF_YEKAN21,
  PF_YEKAN23,
  PF_YEKAN27,
  PF_YEKAN32,
  PF_TITR28,
  PF_TITR30,
  PF_TITR32,
  PF_COURBD32,
  PF_COURBD20,
  PF_COURBD25,
  PF_COURBD23,
  PF_CODE128,
  PF_COUNT
};
extern IDirectFBFont *g_PrnFonts[PF_COUNT];

extern int nFontHeight;
extern int32_t param[5];
extern int ifd;
extern unsigned char g_InverseFlag;
extern unsigned char g_RectDrawn;

constexpr int kCanvasWidth = 500;
constexpr int kCanvasHeight = 1000;

enum { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

void InitPrinterCanvas();
IDirectFBFont *GetFont(const char *file, int size);
void ReleasePrintResources();

void SetPrintColor(uint32_t colour);
void SetPrintDrawColor(uint32_t colour);
void FillPrintLine();
void PrintText(const char *text, int alignment);
void PrintLineFeed();
void PrintLineFeedTight();
void SetInverse(unsigned char flag);
void SetPrintFont(IDirectFBFont *font);
void PrintCanvas(int rows);

int OpenPrinter(int mode);
void CheckPrinterPaper(int mode);
int ClosePrinter();

int PrnBinToHex(char *out, const unsigned char *in, int count);
int HexTextToBytes(unsigned char *out, const char *text, int count);
void ShowDebugText(const char *text);
void ShowDebugHex(const unsigned char *buffer, int count);
void *ThreadPrintMethod(void *ignored);
void StartPrintThread();

// Helpers of the receipt printers.
void PrnFont(int id);
// ConvTextForDisp that remembers the logical text for the print transcript.
const char *PrnVis(const char *logical);
// Value left, label right on one pen row, then a line feed; Farsi in either goes to visual order.
void PrintLabelLine(const char *value, const char *label);
// A text centred (converted to visual order) and a line feed.
void PrintCentred(const char *logical);
// The printer's dot width (param word 0), 384 when no printer reported one.
int DotWidth();
// Whether the printing is on (the model series without a printer draws nothing).
bool HasPrinter();
// Room for h more rows below the pen, or the drawn part goes out as a job first.
void EnsureRows(int h);
// One transcript line for a picture drawn at the pen.
void NotePicture(const char *name, int x, int w, int h);
// Reads the printer parameters into param.
void ReadPrinterParam();

// Serialises print jobs: the canvas, the pen and the device serve one job at a time.
struct PrintJobLock {
  PrintJobLock();
  ~PrintJobLock();
  PrintJobLock(const PrintJobLock &) = delete;
  PrintJobLock &operator=(const PrintJobLock &) = delete;
};
// True on the thread that created the canvas (the program's main thread).
bool OnMainThread();
