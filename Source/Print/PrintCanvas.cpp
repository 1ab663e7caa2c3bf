// Print canvas, receipt fonts, drawing primitives and the printer device.
#include "PrintCanvas.h"

#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "CfgAccess.h"
#include "MsgBox.h"
#include "Startup.h"
#include "Timers.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "pos_printer.h"
#include "system.h"
#include "varn.h"

// Draws receipt text on one off-screen DirectFB surface and sends its upper rows to the printer.
// InitPrinterCanvas has to run first, on the main thread, to create the surface and load the
// fonts. PrintText draws at Current_YValue without moving it, the line feeds move that pen by the
// font's height, and PrintCanvas prints the rows and puts the pen back at the top. Pen, font,
// inverse state, ink mark and device handle are globals shared by the whole job, which is why the
// print thread holds PrintJobLock from drawing out to closing.
IDirectFB *g_PrnDfb = nullptr;
IDirectFBSurface *g_PrnSurface = nullptr;
IDirectFBFont *g_PrnFonts[PF_COUNT];
// Stays 0 until a font is set, and until then a line feed does not move the pen.
int nFontHeight = 0;
int32_t param[5];
int ifd = -1;
unsigned char g_InverseFlag = 0;
// Set once the current row has its inverse background. Without it the second text of a row would
// paint the bar over the first.
unsigned char g_RectDrawn = 0;

namespace {

// Indexed by PrnFontId, so the order must match that enum: entry 2 is yekan at 27 for PF_YEKAN27,
// and entry 11 is code128 at 80 for PF_CODE128. Adding a font means changing both.
const struct {
  const char *file;
  int size;
} kFonts[PF_COUNT] = {
    {"../fonts/yekan.ttf", 21},  {"../fonts/yekan.ttf", 23},  {"../fonts/yekan.ttf", 27},  {"../fonts/yekan.ttf", 32},
    {"../fonts/titr.ttf", 28},   {"../fonts/titr.ttf", 30},   {"../fonts/titr.ttf", 32},   {"../fonts/courbd.ttf", 32},
    {"../fonts/courbd.ttf", 20}, {"../fonts/courbd.ttf", 25}, {"../fonts/courbd.ttf", 23}, {"../fonts/code128.ttf", 80},
};

// Recursive, so a thread that already holds the job can take the lock again without blocking
// itself.
pthread_mutex_t g_jobLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
pthread_t g_mainThread;
bool g_haveMain = false;
IDirectFBFont *g_curFont = nullptr;
std::string g_curFontName = "-";
// The row below the lowest ink drawn on the canvas since it was last printed.
int g_inkBottom = 0;

void NoteInk(int bottom) {
  if (bottom > g_inkBottom) g_inkBottom = bottom;
}

// Logical texts of the last visual-order conversions, for the transcript.
struct VisMemo {
  const char *visual;
  std::string visualCopy, logical;
};
// A ring of 64 entries. Once an entry is overwritten, LogicalOf returns the visual text itself.
VisMemo g_memo[64];
int g_memoNext = 0;

const char *LogicalOf(const char *text) {
  for (const VisMemo &m : g_memo)
    if (m.visual == text && m.visualCopy == text) return m.logical.c_str();
  return text;
}

// Writes one tab-separated transcript entry: pen row, kind, font, inverse as 0 or 1, then the
// text. A right-aligned text at row 54 starts with 54, R, yekan.ttf:27 and 0.
void Note(const char *kind, const char *font, const char *text) {
  char head[96];
  snprintf(head, sizeof head, "%d\t%s\t%s\t%d\t", Current_YValue, kind, font, g_InverseFlag ? 1 : 0);
  printer_note((std::string(head) + text).c_str());
}

void PaperBox(const char *text, int beep) { DispPrinterError(0, "", text, "", "", beep, 1000, 7); }

}  // namespace

PrintJobLock::PrintJobLock() { pthread_mutex_lock(&g_jobLock); }
PrintJobLock::~PrintJobLock() { pthread_mutex_unlock(&g_jobLock); }

// Before InitPrinterCanvas has recorded a thread, every caller counts as the main one.
bool OnMainThread() { return !g_haveMain || pthread_equal(pthread_self(), g_mainThread); }

bool HasPrinter() { return !m_bIs3000seri; }

int DotWidth() { return param[0] > 0 ? param[0] : PRINTER_DEFAULT_DOTS; }

// Looks in the library's cache before loading the file. A null result is harmless to SetPrintFont,
// which then keeps the font already set.
IDirectFBFont *GetFont(const char *file, int size) {
  IDirectFBFont *f = dfb_get_font_by_file(file, size, 0);
  if (!f) f = dfb_create_font(file, size, nullptr);
  return f;
}

void InitPrinterCanvas() {
  g_mainThread = pthread_self();
  g_haveMain = true;
  g_PrnDfb = dfb_get_directfb();
  // A repeated call keeps the existing surface. If creation fails the pointer stays null, and the
  // drawing functions return without drawing.
  if (g_PrnDfb && !g_PrnSurface) {
    DFBSurfaceDescription d;
    memset(&d, 0, sizeof d);
    d.flags = (DFBSurfaceDescriptionFlags)(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    d.caps = DSCAPS_PREMULTIPLIED;
    d.width = kCanvasWidth;
    d.height = kCanvasHeight;
    d.pixelformat = DSPF_RGB16;
    if (g_PrnDfb->CreateSurface(g_PrnDfb, &d, &g_PrnSurface) != DFB_OK) g_PrnSurface = nullptr;
  }
  for (int i = 0; i < PF_COUNT; ++i) g_PrnFonts[i] = GetFont(kFonts[i].file, kFonts[i].size);
}

void ReleasePrintResources() {
  if (g_PrnSurface) g_PrnSurface->Release(g_PrnSurface);
  g_PrnSurface = nullptr;
  // The fonts belong to the library's cache, which releases them with DirectFB.
  g_PrnFonts[PF_YEKAN27] = g_PrnFonts[PF_TITR28] = g_PrnFonts[PF_COURBD32] = nullptr;
}

// Clears the whole canvas, not just a drawing colour. The word is packed blue, green, red, alpha
// from the top byte down, so 0x000000FF is opaque black and 0xFFFFFFFF opaque white.
void SetPrintColor(uint32_t c) {
  if (!g_PrnSurface) return;
  g_PrnSurface->Clear(g_PrnSurface, (c >> 8) & 255, (c >> 16) & 255, (c >> 24) & 255, c & 255);
}

// Takes the same packing as SetPrintColor, but sets the colour for the texts and fills that
// follow.
void SetPrintDrawColor(uint32_t c) {
  if (!g_PrnSurface) return;
  g_PrnSurface->SetColor(g_PrnSurface, (c >> 8) & 255, (c >> 16) & 255, (c >> 24) & 255, c & 255);
}

void FillPrintLine() {
  if (!g_PrnSurface) return;
  g_PrnSurface->FillRectangle(g_PrnSurface, 0, Current_YValue, DotWidth(), nFontHeight);
  // Counts the full bar as ink, so an inverse row prints to its whole height even without a line
  // feed after it.
  NoteInk(Current_YValue + nFontHeight);
}

void SetPrintFont(IDirectFBFont *font) {
  if (!font || !g_PrnSurface) return;
  g_PrnSurface->SetFont(g_PrnSurface, font);
  // Later feeds and row checks use this height, so changing the font in mid-row changes how far
  // the next feed goes.
  font->GetHeight(font, &nFontHeight);
  if (font != g_curFont) {
    g_curFont = font;
    const char *file = nullptr;
    int size = 0;
    if (dfb_get_font_info(font, &file, &size, nullptr) == 0 && file) {
      // The transcript names a font by file and size without the folder: ../fonts/yekan.ttf at 27
      // becomes yekan.ttf:27.
      const char *base = strrchr(file, '/');
      char name[96];
      snprintf(name, sizeof name, "%s:%d", base ? base + 1 : file, size);
      g_curFontName = name;
    } else {
      g_curFontName = "?";
    }
  }
}

void PrnFont(int id) {
  if (id >= 0 && id < PF_COUNT) SetPrintFont(g_PrnFonts[id]);
}

// Leaves the pen where it is, so a left and a right text can share one row. The caller feeds the
// line afterwards.
void PrintText(const char *text, int alignment) {
  if (!HasPrinter() || !g_PrnSurface || !text) return;
  // In inverse mode the first text of a row paints the black bar and switches to white. Later
  // texts skip this and keep the white until the feed resets the flag.
  if (!g_RectDrawn) {
    if (g_InverseFlag == 1) {
      SetPrintDrawColor(0x000000FF);
      FillPrintLine();
      g_RectDrawn = 1;
      SetPrintDrawColor(0xFFFFFFFF);
    } else {
      SetPrintDrawColor(0x000000FF);
    }
  }
  int x = 0;
  DFBSurfaceTextFlags flags = DSTF_TOPLEFT;
  const char *kind = "L";
  if (alignment == ALIGN_CENTER) {
    x = DotWidth() / 2;
    flags = DSTF_TOPCENTER;
    kind = "C";
  } else if (alignment == ALIGN_RIGHT) {
    x = DotWidth();
    flags = DSTF_TOPRIGHT;
    kind = "R";
  } else if (alignment != ALIGN_LEFT) {
    // Other alignment values start at the left edge with the baseline, not the top of the text, on
    // the pen row.
    flags = DSTF_LEFT;
    kind = "B";
  }
  g_PrnSurface->DrawString(g_PrnSurface, text, -1, x, Current_YValue, flags);
  if (g_curFont && *text) {
    // Descenders may reach below the font's height.
    DFBRectangle ink{0, 0, 0, 0};
    int ascender = 0;
    g_curFont->GetStringExtents(g_curFont, text, -1, nullptr, &ink);
    g_curFont->GetAscender(g_curFont, &ascender);
    // Baseline text begins an ascender above the pen, so its top is moved up before the ink depth
    // is added.
    int top = flags == DSTF_LEFT ? Current_YValue - ascender : Current_YValue;
    if (ink.h > 0) NoteInk(top + std::max(nFontHeight, ink.y + ink.h));
  }
  Note(kind, g_curFontName.c_str(), LogicalOf(text));
}

// With a 27-dot font a line feed asks for 54 rows: a pen at 946 still fits in 1000, while one at
// 947 sends the canvas out.
void EnsureRows(int h) {
  if (Current_YValue + h <= kCanvasHeight) return;
  // The canvas is full: what is drawn goes out as a job of its own and the rest
  // continues at the top of a clean canvas.
  PrintCanvas(Current_YValue);
  // PrintCanvas resets the pen but does not erase, so the old rows would otherwise show under the
  // new ones.
  SetPrintColor(0xFFFFFFFF);
  g_RectDrawn = 0;
}

void PrintLineFeed() {
  if (!HasPrinter()) return;
  Current_YValue += nFontHeight;
  g_RectDrawn = 0;
  // PrintText does not check for room itself, so the space for the coming row is secured here.
  EnsureRows(2 * nFontHeight);
}

void PrintLineFeedTight() {
  if (!HasPrinter()) return;
  // Pulls the next row up by 10 dots: a 27-dot font moves the pen by 17.
  Current_YValue += nFontHeight - 10;
  g_RectDrawn = 0;
  EnsureRows(2 * nFontHeight);
}

void SetInverse(unsigned char flag) { g_InverseFlag = flag; }

void PrintCanvas(int rows) {
  if (!HasPrinter()) return;
  // A last line drawn without its line feed is printed whole, and the rows
  // asked for past the pen follow it.
  if (g_inkBottom > Current_YValue) rows = g_inkBottom + std::max(0, rows - Current_YValue);
  g_inkBottom = 0;
  if (rows > kCanvasHeight) rows = kCanvasHeight;
  // A failed open leaves no printer to hand the job to.
  if (ifd >= 0 && g_PrnSurface && rows > 0) print_surface(ifd, g_PrnSurface, rows);
  // The pen returns to the top even if no open device took the job, so the next drawing starts
  // over at row 0.
  Current_YValue = 0;
}

void NotePicture(const char *name, int x, int w, int h) {
  char text[256];
  snprintf(text, sizeof text, "%s x=%d w=%d h=%d", name, x, w, h);
  Note("P", "-", text);
}

void ReadPrinterParam() {
  if (ifd >= 0) printer_get_param(ifd, param);
}

int OpenPrinter(int mode) {
  if (!HasPrinter()) return 0;
  // Closes a handle left from an earlier open, so that it is not lost when ifd is overwritten.
  if (ifd >= 0) printer_close(ifd);
  ifd = printer_open("/dev/printer0", 0x801);
  if (ifd < 0) PaperBox("خطای باز کردن چاپگر", 3);
  CheckPrinterPaper(mode);
  return ifd;
}

// Mode 0 waits until the printer is ready, the wait is given up or the user leaves it. Other modes
// look once, and only while the FIRSTPRINT setting starts with '0', then let the job go on.
void CheckPrinterPaper(int mode) {
  if (!HasPrinter()) return;
  if (ifd < 0) return;  // nothing to ask
  if (mode != 0) {
    char first[4] = {0};
    CfgText("TERMINAL.FIRSTPRINT", first, sizeof first);
    if (first[0] != '0') return;
    uint32_t s = 0;
    if (printer_get_status(ifd, &s) == 0 && (s & PRINTER_STATUS_NOPAPER)) PaperBox("خطای کاغذ چاپگر", 3);
    return;
  }
  int sightings = 0;
  bool notReady = false;
  uint32_t notReadySince = 0;
  for (bool first = true;; first = false) {
    // A ready printer is seen at once; a printer that is not is asked every 100 ms.
    if (!first) usleep(100 * 1000);
    uint32_t s = 0;
    // A failed status query counts as ready, so a device that cannot answer does not hold the job
    // in this loop.
    if (printer_get_status(ifd, &s) != 0) s = 0;
    if (s == 0) return;
    if (s & PRINTER_STATUS_NOPAPER) {
      // Missing paper restarts the busy timing, so the 10 seconds cover one unbroken not-ready
      // spell.
      notReady = false;
      // The first three sightings pass 3 as the beep argument. Later ones pass 0 and read the
      // keyboard, where key code 27 ends the wait.
      if (++sightings <= 3) {
        PaperBox("خطای کاغذ چاپگر", 3);
      } else {
        PaperBox("خطای کاغذ چاپگر", 0);
        if (kbGetKey() == 27) return;
      }
    } else if (!notReady) {
      notReady = true;
      notReadySince = sysGetTimerCount();
    } else if (sysGetTimerCount() - notReadySince >= 10000) {
      // Busy or not ready for 10 s on the library's clock: give the job up
      // rather than wait for ever.
      PaperBox("خطای باز کردن چاپگر", 3);
      return;
    }
  }
}

void ShowPendingLottery();

int ClosePrinter() {
  // Comes before the printer test so that models without a printer show the notice too. On the
  // print thread it does nothing, and the notice waits for a call from the main thread.
  ShowPendingLottery();
  if (!HasPrinter()) return -234;
  if (ifd >= 0) {
    printer_close(ifd);
    ifd = -1;
  }
  return ifd;
}

// The output needs 2 * count + 1 bytes. Bytes 4F and 0A give the text 4F0A and the result 4, which
// leaves out the terminator. A negative count gives an empty text.
int PrnBinToHex(char *out, const unsigned char *in, int count) {
  static const char kHex[] = "0123456789ABCDEF";
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) {
    out[2 * i] = kHex[in[i] >> 4];
    out[2 * i + 1] = kHex[in[i] & 15];
  }
  out[2 * count] = 0;
  return 2 * count;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The count is in bytes, not digits. With 0 the text length serves as an upper bound and the
// terminator ends the loop: 4F0A stops at n = 2 and returns 2. A missing or bad second digit
// returns 0, although earlier bytes are already in out.
int HexTextToBytes(unsigned char *out, const char *text, int count) {
  if (count == 0) count = (int)strlen(text);
  for (int n = 0; n < count; ++n) {
    int hi = HexDigit(text[2 * n]);
    if (hi < 0) return n;
    int lo = HexDigit(text[2 * n + 1]);
    if (lo < 0) return 0;
    out[n] = (unsigned char)(hi << 4 | lo);
  }
  return count;
}

void ShowDebugText(const char *text) { DispMsgBoxLatin(512, "DEBUG", text, "", 99999); }

void ShowDebugHex(const unsigned char *buffer, int count) {
  char text[1025];
  // 512 bytes make 1024 digits, which with the terminator fill the 1025-byte buffer exactly.
  if (count > 512) count = 512;
  PrnBinToHex(text, buffer, count);
  DispMsgBoxLatin(512, "DEBUG", text, "", 99999);
}

extern int g_PrePrintFlag;

// Prints what has been drawn plus 78 rows past the pen, then closes the device. The lock is
// released on return, after ClosePrinter, so another job cannot take the device in between.
void *ThreadPrintMethod(void *) {
  PrintJobLock job;
  PrintCanvas(Current_YValue + 78);
  g_PrePrintFlag = 0;
  ClosePrinter();
  return nullptr;
}

static ThreadRec ThreadPrint = THREAD_REC_INIT(0);

void StartPrintThread() { ThreadRecStart(&ThreadPrint, ThreadPrintMethod); }

// Returns the converter's own pointer, not a copy, and an empty text if the conversion fails.
// Drawing the text through this pointer lets the transcript find the logical form.
const char *PrnVis(const char *logical) {
  const char *v = ConvTextForDisp(logical);
  if (!v) return "";
  VisMemo &m = g_memo[g_memoNext];
  g_memoNext = (g_memoNext + 1) % 64;
  m.visual = v;
  m.visualCopy = v;
  m.logical = logical;
  return v;
}

// The text itself when it is plain ASCII, else its visual order.
static const char *PrnAutoVis(const char *text) {
  for (const char *p = text; *p; ++p)
    if ((unsigned char)*p >= 0x80) return PrnVis(text);
  return text;
}

// Measures in the current font, so the font must be set before a layout decision. With no font the
// width is 0 and everything seems to fit.
static int TextWidth(const char *text) {
  int w = 0;
  if (g_curFont && text && *text) g_curFont->GetStringWidth(g_curFont, text, -1, &w);
  return w;
}

void PrintLabelLine(const char *value, const char *label) {
  const char *v = PrnAutoVis(value ? value : "");
  const char *l = PrnVis(label ? label : "");
  // A value that would run into its label goes on the line below it.
  if (*v && *l && TextWidth(v) + TextWidth(l) + 8 > DotWidth()) {
    PrintText(l, ALIGN_RIGHT);
    PrintLineFeed();
    PrintText(v, ALIGN_LEFT);
    PrintLineFeed();
    return;
  }
  PrintText(v, ALIGN_LEFT);
  PrintText(l, ALIGN_RIGHT);
  PrintLineFeed();
}

// A centred line framed by dashes keeps as many of them as the paper holds
// (the banners are wider than the paper in the large fonts), the same number on
// each side where it has them, so that its word stays whole in the middle.
void PrintCentred(const char *logical) {
  std::string s = logical ? logical : "";
  const size_t first = s.find_first_not_of('-');
  // A line made up entirely of dashes counts as all lead and no trail, so its dashes are not
  // counted twice.
  size_t lead = first == std::string::npos ? s.size() : first;
  size_t trail = first == std::string::npos ? 0 : s.size() - 1 - s.find_last_not_of('-');
  const char *v = PrnVis(s.c_str());
  if (lead + trail > 0 && TextWidth(v) > DotWidth()) {
    const std::string core = s.substr(lead, s.size() - lead - trail);
    const int room = DotWidth() - TextWidth(PrnAutoVis(core.c_str()));
    // At least 1, because the division below would fail on a zero width.
    const int dash = std::max(1, TextWidth("-"));
    // An estimate: 100 free dots and a 9-dot dash give 11, which is 5 dashes on each side.
    size_t keep = room > 0 ? (size_t)(room / dash) : 0;
    for (;;) {
      const size_t l = std::min(lead, trail ? keep / 2 : keep), t = std::min(trail, lead ? keep / 2 : keep);
      s = std::string(l, '-') + core + std::string(t, '-');
      v = PrnVis(s.c_str());
      // The joined text is measured again and dashes are dropped until it fits. At 0 the loop ends
      // even if the words alone are too wide.
      if (keep == 0 || TextWidth(v) <= DotWidth()) break;
      --keep;
    }
  }
  PrintText(v, ALIGN_CENTER);
  PrintLineFeed();
}
