// Start-up, windows and drawing, checked on the pixels the layer shows.
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "screen_env.h"

using namespace vt;

namespace {
// An LcdColor word holds alpha in its lowest byte, as ColourWordsAndGetters checks, so 255 is
// opaque black and -1, with all bits set, is opaque white. argbOf turns such a word into the ARGB
// form that the pixel checks compare.
const LcdColor kWhite = -1, kBlack = 255;
// Each colour has one role in freshScreen: green is the untouched screen, blue and black the plain
// background and foreground pair, yellow and red the Variety pair. A pixel's colour therefore
// tells which pair drew it.
const LcdColor kGreen = colour(255, 0, 200, 0);
const LcdColor kBlue = colour(255, 0, 0, 200);
const LcdColor kYellow = colour(255, 250, 250, 0);
const LcdColor kRed = colour(255, 200, 0, 0);

int heightOf(IDirectFBFont *f) {
  int h = 0;
  f->GetHeight(f, &h);
  return h;
}
// The length -1 makes DirectFB measure up to the terminating null byte.
int widthOf(IDirectFBFont *f, const char *text) {
  int w = 0;
  f->GetStringWidth(f, text, -1, &w);
  return w;
}

// A screen of one colour with the colour pairs set to what the tests look for.
void freshScreen() {
  // lcdCls fills with the background colour of that moment, so green has to be set first. The flip
  // makes green the shown picture as well, and the colours set afterwards affect later drawing
  // without touching these pixels.
  lcdSetBgColor(kGreen);
  lcdCls();
  lcdFlip();
  lcdSetBgColor(kBlue);
  lcdSetFgColor(kBlack);
  lcdSetBgColorVariety(kYellow);
  lcdSetFgColorVariety(kRed);
}
}  // namespace

TEST(LibStart, WindowsSitBelowTheStatusBar) {
  int w = -1, h = -1;
  lcdGetSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240 - 24);
  int only = -1;
  // Either result pointer may be null; the other value is still written.
  lcdGetSize(nullptr, &only);
  EXPECT_EQ(only, 216);
  IDirectFBWindow *fg = lcdGetFgWindow(), *bg = lcdGetBgWindow();
  ASSERT_TRUE(fg && bg);
  int x, y;
  fg->GetPosition(fg, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 24);
  bg->GetPosition(bg, &x, &y);
  EXPECT_EQ(y, 24);
  EXPECT_EQ(lcdGetLedSurface(), nullptr);
  EXPECT_NE(lcdGetSurface(), nullptr);

  // Row 0 of the screen is row 24 of the layer.
  lcdSetBgColor(kRed);
  // Shot::at counts in layer rows, while Shot::app, used further down, counts from the top of the
  // window. The window covers layer rows 24 to 239, so row 23 has to keep what the status bar
  // shows.
  lcdCls();
  lcdFlip();
  Shot s = shot();
  ASSERT_EQ(s.width, 320);
  ASSERT_EQ(s.height, 240);
  EXPECT_EQ(s.at(0, 24), argbOf(kRed));
  EXPECT_EQ(s.at(319, 239), argbOf(kRed));
  EXPECT_NE(s.at(0, 23), argbOf(kRed));
}

// The library is already running when this test begins, so application_init has to return 0 and
// keep the same IDirectFB. The matching application_exit takes back that one start, and the
// surface must survive it because the first start still holds.
TEST(LibStart, SecondStartOnlyCountsAndPrintsTheBanner) {
  IDirectFB *dfb = dfb_get_directfb();
  int argc = 0;
  char **argv = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(application_init(&argc, &argv), 0);
  std::string out = testing::internal::GetCapturedStdout();
  std::string stars(43, '*');
  // rfind with position 0 can match at the very beginning alone, which makes it a starts-with
  // test.
  EXPECT_EQ(out.rfind("\n" + stars + "\n   libvarn build at ", 0), 0u) << out;
  // The search starts at offset 10, inside the opening row of stars, so it can't find that row
  // again and has to find the closing one.
  EXPECT_NE(out.find("\n" + stars + "\n", 10), std::string::npos);
  EXPECT_EQ(dfb_get_directfb(), dfb);
  EXPECT_EQ(application_exit(), 0);
  EXPECT_EQ(dfb_get_directfb(), dfb);
  EXPECT_NE(lcdGetSurface(), nullptr);
}

TEST(LibStart, DisplayRecordWithoutACachedFont) {
  // A font that is not in the cache does not make display_create fail. The record comes back with
  // an empty file name and size 0, and the last block of the LineOutput test shows that text
  // output on such a record returns -1.
  DfbDisplay *d = display_create(100, 50, 0, "/no/such/font.ttf", 12);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->width, 100);
  EXPECT_EQ(d->height, 50);
  EXPECT_STREQ(d->font_file, "");
  EXPECT_EQ(d->font_size, 0);
  EXPECT_STREQ(d->charset, "GB18030");
  EXPECT_EQ(d->line_space, 0);
  void *data;
  int pitch;
  // The surface has to be locked before its memory is read, and unlocked again before it is used
  // further. The first pixel shows that a new record starts out opaque white.
  ASSERT_EQ(d->surface->Lock(d->surface, DSLF_READ, &data, &pitch), DFB_OK);
  EXPECT_EQ(((unsigned *)data)[0], 0xFFFFFFFFu);
  d->surface->Unlock(d->surface);
  // Clean-up takes two steps in this order: the exit call works on the record's contents and
  // leaves the record itself allocated, then the caller frees it. display_exit further down is
  // used in the same way.
  d->exit(d);
  free(d);

  d = display_create(60, 20, 0, "/usr/share/fonts/DudOved-16.ttf", 16);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->font_file, "/usr/share/fonts/DudOved-16.ttf");
  EXPECT_EQ(d->font_size, 16);
  display_exit(d);
  free(d);
}

// lcdCls draws into the back buffer and shot reads the layer, so the old green has to stay visible
// until lcdFlip.
TEST(LcdDraw, NothingShowsBeforeTheFlip) {
  freshScreen();
  lcdSetBgColor(kRed);
  lcdCls();
  EXPECT_EQ(shot().app(5, 5), argbOf(kGreen));
  lcdFlip();
  EXPECT_EQ(shot().app(5, 5), argbOf(kRed));
}

// Where lcdDisplay puts its box and text for each placement and mode.
TEST(LcdDraw, DisplayPlacementsAndModes) {
  IDirectFBFont *big = lcdGetFontExt(1), *small = lcdGetFontExt(0);
  ASSERT_TRUE(big && small);
  const int HB = heightOf(big), HS = heightOf(small);
  const char *text = "HIH";
  const int wb = widthOf(big, text), ws = widthOf(small, text);
  // Mode bits as the cases use them: 0x001 big font, 0x040 centred, 0x200 right, 0x020 full-width
  // bar, 0x010 inverse bar, 0x080 inverse, 0x400 line is a pixel row, 0x800 shows itself, 0x2000
  // no box. 0x241 sets both centre and right, and the box still ends at the right edge.
  struct Case {
    const char *name;
    int x, line, mode;
    int boxX, boxY, boxW, boxH;  // the box as it shows (its top row is clipped)
    LcdColor box, ink;           // box colour (or 0: none) and text colour
  } cases[] = {
      {"small font", 10, 2, 0x000, 10, 2 * (HS - 1), ws, HS - 2, kBlue, kBlack},
      {"big font uses the _lcd pair", 0, 2, 0x001, 0, 2 * ((HB - 1) / 2), wb, HB - 2, kYellow, kRed},
      {"big centred", 0, 3, 0x041, (320 - wb) / 2, 3 * ((HB - 1) / 2), wb, HB - 2, kYellow, kRed},
      {"big right", 0, 3, 0x241, 320 - wb, 3 * ((HB - 1) / 2), wb, HB - 2, kYellow, kRed},
      {"right wins over centre", 0, 1, 0x201, 320 - wb, (HB - 1) / 2, wb, HB - 2, kYellow, kRed},
      {"inverse bar", 0, 4, 0x051, 0, 4 * ((HB - 1) / 2), 320, HB - 2, kRed, kYellow},
      {"full-width bar", 0, 4, 0x021, 0, 4 * ((HB - 1) / 2), 320, HB - 2, kYellow, kRed},
      {"inverse", 30, 1, 0x080, 30, HS - 1, ws, HS - 2, kBlack, kBlue},
      {"pixel row", 5, 100, 0x401, 5, 100, wb, HB - 2, kYellow, kRed},
      {"per-line flip uses the _lcd pair", 0, 50, 0xC00, 0, 50, ws, HS - 2, kYellow, kRed},
      {"no box, pixel row, plain pair", 40, 120, 0x2500, 0, 0, 0, 0, 0, kBlack},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    freshScreen();
    EXPECT_EQ(lcdDisplay(c.x, c.line, c.mode, "%s", text), 0);
    // Bit 0x800 has lcdDisplay show its own rows. Flipping here as well would hide a failure of
    // that, so the flip is left out for this case.
    if (!(c.mode & 0x800)) lcdFlip();
    Shot s = shot();
    // With true as the last argument boxOf bounds the pixels that differ from the given colour,
    // here whatever is no longer green.
    Box changed = boxOf(s, argbOf(kGreen), true);
    // A box colour of 0 marks the case without a box; the four box fields then mean nothing and
    // the ink is checked on its own.
    if (c.box) {
      Box b = boxOf(s, argbOf(c.box));
      EXPECT_EQ(b.x1, c.boxX);
      EXPECT_EQ(b.w(), c.boxW);
      EXPECT_EQ(b.y1, c.boxY);
      EXPECT_EQ(b.h(), c.boxH);
      // Nothing outside the box changed, and there is text in it.
      EXPECT_EQ(changed.x1, b.x1);
      EXPECT_EQ(changed.x2, b.x2);
      EXPECT_EQ(changed.y1, b.y1);
      EXPECT_EQ(changed.y2, b.y2);
      // Pixels inside the box that differ from its colour are glyph strokes. Asking for more than
      // five rules out an empty box, and the next check asks for at least one pixel of the exact
      // ink colour.
      EXPECT_GT(countOther(s, b, argbOf(c.box)), 5);
      EXPECT_FALSE(boxOf(s, argbOf(c.ink)).empty());
    } else {
      // With no box to measure, the glyph pixels must stay right of x and within one small-font
      // line, rows 120 to 120 + HS - 2. No blue may appear, since blue is what a box of the plain
      // pair would show.
      EXPECT_FALSE(changed.empty());
      EXPECT_GE(changed.x1, c.x);
      EXPECT_GE(changed.y1, c.line);
      EXPECT_LT(changed.y2, c.line + HS - 1);
      EXPECT_TRUE(boxOf(s, argbOf(kBlue)).empty());
      EXPECT_FALSE(boxOf(s, argbOf(c.ink)).empty());
    }
  }
}

TEST(LcdDraw, LineBreaksAndTheCursor) {
  IDirectFBFont *big = lcdGetFontExt(1);
  // u is the step from one line number to the next, half a big-font line. A line break inside the
  // text moves down by the full advance HB - 1 instead.
  const int HB = heightOf(big), u = (HB - 1) / 2;
  freshScreen();
  lcdDisplay(0, 2, 0x001, "HH\nIIII");
  lcdFlip();
  Shot s = shot();
  Box b = boxOf(s, argbOf(kYellow));
  EXPECT_EQ(b.y1, 2 * u);
  // The second line starts HB - 1 rows below the first and shows HB - 2 rows. With HB = 17, u is
  // 8, the first line starts at row 16, the second at 32, and the last box row is 32 + 14 = 46.
  EXPECT_EQ(b.y2, 2 * u + (HB - 1) + HB - 3);  // second line one advance lower
  EXPECT_EQ(b.x2 + 1, std::max(widthOf(big, "HH"), widthOf(big, "IIII")));

  // The cursor ends after the second line's text: lcdPrintf continues there.
  freshScreen();
  lcdDisplay(0, 2, 0x001, "HH\nIIII");
  // The cursor is not read directly. Changing the background to white makes the box of the next
  // lcdPrintf stand out, and its top left corner is where the cursor was. Other tests here use the
  // same trick.
  lcdSetBgColor(kWhite);
  lcdPrintf("H");
  lcdFlip();
  s = shot();
  Box p = boxOf(s, argbOf(kWhite));
  EXPECT_EQ(p.x1, widthOf(big, "IIII"));
  EXPECT_EQ(p.y1, 2 * u + HB - 1);
}

TEST(LcdDraw, ATrailingLineBreakMovesTheCursorToTheNextLine) {
  IDirectFBFont *big = lcdGetFontExt(1);
  const int HB = heightOf(big);
  freshScreen();
  lcdSetFont("/usr/share/fonts/DudOved-16.ttf", "GB18030", 0, 16, 1);
  lcdGoto(40, 0);
  lcdSetBgColor(kRed);
  // The two output calls treat a trailing line break differently. lcdPrintf started at x 40 and
  // goes on at x 0, while lcdDisplay in the second half goes on at its own x, 30.
  lcdPrintf("HH\n");
  lcdSetBgColor(kWhite);
  lcdPrintf("I");
  lcdFlip();
  Shot s = shot();
  Box first = boxOf(s, argbOf(kRed)), second = boxOf(s, argbOf(kWhite));
  EXPECT_EQ(first.x1, 40);
  EXPECT_EQ(second.x1, 0);  // left-aligned lines go on at x = 0
  EXPECT_EQ(second.y1, HB - 1);

  freshScreen();
  lcdDisplay(30, 1, 0x001, "HH\n");
  lcdSetBgColor(kWhite);
  lcdPrintf("I");
  lcdFlip();
  second = boxOf(shot(), argbOf(kWhite));
  EXPECT_EQ(second.x1, 30);
  EXPECT_EQ(second.y1, (HB - 1) / 2 + HB - 1);
}

TEST(LcdDraw, LongTextWrapsAtTheScreenEdge) {
  IDirectFBFont *big = lcdGetFontExt(1);
  const int HB = heightOf(big);
  freshScreen();
  std::string words;
  // Twelve words give 60 characters, meant to be wider than the 320 pixels of the screen in the
  // big font. The box must then be at least two lines high, less the clipped top row.
  for (int i = 0; i < 12; i++) words += "WORD ";
  lcdDisplay(0, 0, 0x001, "%s", words.c_str());
  lcdFlip();
  Box b = boxOf(shot(), argbOf(kYellow));
  EXPECT_LE(b.x2, 319);
  EXPECT_GE(b.h(), 2 * (HB - 1) - 1);
}

TEST(LcdDraw, ClearLinesAndRectangles) {
  IDirectFBFont *big = lcdGetFontExt(1), *small = lcdGetFontExt(0);
  const int u = (heightOf(big) - 1) / 2;
  // A line number beyond the last row of the window stands for clearing to the bottom; the
  // expected end is capped at row 215 below.
  const int bottom = 216 / heightOf(small) + 1;
  // When a is not below b, lcdClrLine(a, b) clears lines b to a, both included. When a is below b
  // it clears from line a to the bottom. With u = 8, the pair 7, 2 clears rows 16 to 63 and the
  // pair 2, 7 begins at row 16 too but runs on downwards.
  struct Case {
    int a, b, first, last;
  } cases[] = {{2, 7, 2, bottom}, {7, 2, 2, 7}, {3, 1, 1, 3}, {0, 0, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
    freshScreen();
    lcdClrLine(c.a, c.b);
    lcdFlip();
    Box b = boxOf(shot(), argbOf(kBlue));
    EXPECT_EQ(b.x1, 0);
    EXPECT_EQ(b.x2, 319);
    EXPECT_EQ(b.y1, c.first * u);
    EXPECT_EQ(b.y2, std::min(215, (c.last + 1) * u - 1));
  }
  freshScreen();
  // Here the two numbers are pixel rows, the larger one first: clearing begins at row 30, and row
  // 41 must still be green. The rectangle is x, y, width, height, so it covers columns 10 to 29
  // and rows 100 to 104, which gives the lower edge of the blue area.
  lcdClrAbsLine(40, 30);
  lcdClrRect(10, 100, 20, 5);
  lcdFlip();
  Shot s = shot();
  Box b = boxOf(s, argbOf(kBlue));
  EXPECT_EQ(b.y1, 30);
  EXPECT_EQ(b.y2, 104);
  EXPECT_EQ(s.app(10, 100), argbOf(kBlue));
  EXPECT_EQ(s.app(30, 100), argbOf(kGreen));
  EXPECT_EQ(s.app(5, 41), argbOf(kGreen));
}

TEST(LcdDraw, RectFrameAndPixel) {
  freshScreen();
  // The width and height are distances between the outer lines, not pixel counts: 20 from x 10
  // puts the right line at 30, so the frame is 21 pixels wide. The fill inside runs from 11 to 29,
  // which is 19 pixels.
  lcdDrawRect(10, 10, 20, 10, kRed, kYellow);
  // lcdDrawFrame takes two opposite corners, both part of the frame, rather than a size. It draws
  // in the plain foreground colour and leaves the inside alone.
  lcdDrawFrame(100, 100, 109, 104, 1);
  lcdStipple(200, 200, 1);
  lcdFlip();
  Shot s = shot();
  Box frame = boxOf(s, argbOf(kRed));
  EXPECT_EQ(frame.x1, 10);
  EXPECT_EQ(frame.x2, 30);
  EXPECT_EQ(frame.y1, 10);
  EXPECT_EQ(frame.y2, 20);
  Box in = boxOf(s, argbOf(kYellow));
  EXPECT_EQ(in.x1, 11);
  EXPECT_EQ(in.w(), 19);
  EXPECT_EQ(in.h(), 9);
  // The frame and the single pixel share black, so one bounding box checks both: its top left
  // corner comes from the frame and its bottom right corner from the pixel at 200, 200.
  Box black = boxOf(s, argbOf(kBlack));
  EXPECT_EQ(black.x1, 100);
  EXPECT_EQ(black.y1, 100);
  EXPECT_EQ(black.x2, 200);
  EXPECT_EQ(black.y2, 200);
  EXPECT_EQ(s.app(109, 104), argbOf(kBlack));
  EXPECT_EQ(s.app(105, 102), argbOf(kGreen));
}

TEST(LcdDraw, ColourWordsAndGetters) {
  EXPECT_EQ(lcdSetFgColor(255), 255);
  unsigned char bytes[4];
  LcdColor word = 0;
  // The getter fills the byte array and the word from the same colour and returns the array it was
  // given. Byte 0 is alpha and byte 1 is red, hence the 200 for kRed below.
  EXPECT_EQ(lcdGetFgColor(bytes, &word), bytes);
  EXPECT_EQ(word, 255);
  EXPECT_EQ(bytes[0], 255);  // alpha first
  EXPECT_EQ(bytes[1], 0);
  lcdSetBgColorVariety(kRed);
  lcdGetBgColorVariety(bytes, &word);
  EXPECT_EQ(word, kRed);
  EXPECT_EQ(bytes[1], 200);
}

TEST(LcdDraw, PicturesAtTheirSizeScaledAndMissing) {
  writePng(root() + "/pic.png", 40, 20, 0xFFC80000u);
  const std::string png = "/pic.png";  // a device path below the terminal root
  // ew and eh are the size expected on the screen. A width of 0 or -1 selects the picture's own
  // size, and in the last case the height of 30 is then ignored as well, leaving 40 by 20.
  struct Case {
    int x, y, w, h, ew, eh;
  } cases[] = {{10, 10, 0, 0, 40, 20}, {100, 50, 80, 40, 80, 40}, {5, 5, -1, 30, 40, 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    freshScreen();
    EXPECT_EQ(lcdDrawPicture(c.x, c.y, c.w, c.h, png.c_str()), 0);
    lcdFlip();
    Shot sh = shot();
    Box b = boxNear(sh, 0xFFC80000u, 4);  // scaling may round a channel
    EXPECT_EQ(b.x1, c.x);
    EXPECT_EQ(b.y1, c.y);
    EXPECT_EQ(b.w(), c.ew);
    EXPECT_EQ(b.h(), c.eh);
  }
  // A missing file draws nothing and leaves the cursor.
  freshScreen();
  lcdGoto(0, 0);
  // The white box printed next has to start at row 0, which proves that the failed call left the
  // cursor where lcdGoto put it.
  EXPECT_EQ(lcdDrawPicture(0, 0, 0, 0, "/none.png"), -2);
  lcdSetBgColor(kWhite);
  lcdPrintf("H");
  lcdFlip();
  EXPECT_EQ(boxOf(shot(), argbOf(kWhite)).y1, 0);
  // A picture moves the cursor down by its height.
  freshScreen();
  lcdGoto(0, 0);
  lcdDrawPicture(0, 0, 0, 0, png.c_str());
  lcdSetBgColor(kWhite);
  lcdPrintf("H");
  lcdFlip();
  EXPECT_EQ(boxOf(shot(), argbOf(kWhite)).y1, 20);
}

TEST(LcdDraw, SnapshotRestoresTheScreen) {
  freshScreen();
  lcdDisplay(0, 1, 0x001, "SNAP");
  IDirectFBSurface *snap = nullptr;
  // The text has been drawn but not flipped, so the snapshot has to come from the drawn content.
  // lcd_restore puts it back and shows it too, as no lcdFlip follows before the pixels are read.
  // The caller owns the snapshot and releases it.
  ASSERT_EQ(lcd_store(&snap), 0);
  ASSERT_NE(snap, nullptr);
  lcdSetBgColor(kRed);
  lcdCls();
  lcdFlip();
  EXPECT_TRUE(boxOf(shot(), argbOf(kYellow)).empty());
  EXPECT_EQ(lcd_restore(snap), 0);
  EXPECT_FALSE(boxOf(shot(), argbOf(kYellow)).empty());
  snap->Release(snap);
}

TEST(LcdDraw, GotoUsesHalfTheBigFontHeight) {
  IDirectFBFont *big = lcdGetFontExt(1);
  const int HB = heightOf(big);
  freshScreen();
  lcdGoto(7, 3);
  lcdSetBgColor(kWhite);
  lcdPrintf("H");
  lcdFlip();
  Box b = boxOf(shot(), argbOf(kWhite));
  EXPECT_EQ(b.x1, 7);
  EXPECT_EQ(b.y1, 3 * (HB - 1) / 2);
}

TEST(LcdDraw, VersionScreen) {
  EXPECT_STREQ(VERSION, "V1.1.2");
  EXPECT_EQ(std::string(PROGRAM).rfind("libvarn for ", 0), 0u);
  char date[16];
  // The input has the form of the compiler's __DATE__, which pads a one-digit day with a space;
  // the result needs a zero there. An unknown month name falls back to 01 while day and year are
  // kept.
  varn_build_date("Oct  9 2017", date, sizeof date);
  EXPECT_STREQ(date, "2017-10-09");
  varn_build_date("Xyz 31 2020", date, sizeof date);
  EXPECT_STREQ(date, "2020-01-31");
  lcdSetBgColor(kGreen);
  EXPECT_EQ(display_libvarn_version(), 0);
  lcdFlip();
  Box b = boxOf(shot(), argbOf(kGreen), true);
  EXPECT_FALSE(b.empty());
  EXPECT_EQ(b.x1 >= 0 && b.y1 >= 0, true);
}

TEST(LcdDraw, TouchVariantsBackgroundsAndColours) {
  IDirectFBFont *big = lcdGetFontExt(1);
  const int HB = heightOf(big);
  const int wb = widthOf(big, "HIH");
  // Title: no box, text in the foreground colour.
  freshScreen();
  // The mode is that of the \"pixel row\" case of lcdDisplay, which draws a yellow box. The title
  // variant must leave the box out and use the plain foreground, black, instead of red.
  EXPECT_EQ(TouchDisplayTitle(20, 60, 0x401, "HIH"), 0);
  lcdFlip();
  Shot s = shot();
  EXPECT_TRUE(boxOf(s, argbOf(kYellow)).empty());
  Box ink = boxOf(s, argbOf(kGreen), true);
  EXPECT_GE(ink.x1, 20);
  EXPECT_GE(ink.y1, 60);
  EXPECT_FALSE(boxOf(s, argbOf(kBlack)).empty());
  // White: no box, white text, the big font without a font bit.
  freshScreen();
  EXPECT_EQ(TouchDisplayWhite(20, 60, 0x400, "HIH"), 0);
  lcdFlip();
  s = shot();
  ink = boxOf(s, argbOf(kGreen), true);
  EXPECT_FALSE(boxOf(s, 0xFFFFFFFFu).empty());
  EXPECT_LE(ink.x2, 20 + wb);
  EXPECT_LT(ink.y2, 60 + HB);
  // Time: a (14, 144, 198) box from 30 pixels right of the text, clipped 30
  // pixels inside; lines 5 pixels lower.
  freshScreen();
  EXPECT_EQ(TouchDisplayTime(0, 2, 0x020, "HIH"), 0);
  lcdFlip();
  s = shot();
  Box box = boxOf(s, 0xFF0E90C6u);
  EXPECT_EQ(box.x1, 30);
  EXPECT_EQ(box.x2, 320 - 30);
  EXPECT_EQ(box.y1, 2 * (HB - 1) + 5);
  // Text that is not GB18030 draws nothing.
  freshScreen();
  // 0x81 opens a multi-byte character in GB18030 and 0x20 cannot continue one. Both calls must
  // report the failure before anything is drawn, since the flip that follows has to show a plain
  // green screen.
  EXPECT_EQ(TouchDisplayTitle(0, 0, 0x001, "\x81\x20"), -1);
  EXPECT_LT(lcdPrintf("\x81\x20"), 0);
  lcdFlip();
  EXPECT_TRUE(boxOf(shot(), argbOf(kGreen), true).empty());
}

TEST(LcdDraw, FlipLineShowsOnlyItsRows) {
  // The half-size font of the screen's 16-pixel font is the 8-pixel one.
  IDirectFBFont *half = dfb_get_font(8, 0);
  ASSERT_NE(half, nullptr);
  const int u = heightOf(half) - 1;
  freshScreen();
  lcdSetBgColor(kRed);
  // The whole back buffer turns red while the layer is still green, so the red rows in the shot
  // are exactly those that lcdFlipLine copied.
  lcdCls();
  lcdFlipLine(2, 3);
  Box b = boxOf(shot(), argbOf(kRed));
  EXPECT_EQ(b.y1, 2 * u);
  EXPECT_EQ(b.y2, 3 * u + u);
  EXPECT_EQ(b.x1, 0);
  EXPECT_EQ(b.x2, 319);
}

TEST(LcdDraw, BackgroundLogoShowsThroughAClearScreen) {
  writePng(root() + "/logo.png", 30, 10, 0xFF0000C8u);
  EXPECT_EQ(lcdDrBgLogo(10, 10, 60, 20, "/none.png"), -2);
  // The logo lies in the window behind the screen. Colour 0 has alpha 0, so a screen cleared with
  // it lets the logo through; without this step the opaque foreground would cover it. The logo
  // appears without another lcdFlip.
  lcdSetBgColor(0);  // transparent
  lcdCls();
  lcdFlip();
  EXPECT_EQ(lcdDrBgLogo(50, 40, 60, 20, "/logo.png"), 0);
  Box b = boxNear(shot(), 0xFF0000C8u, 4);
  EXPECT_EQ(b.x1, 50);
  EXPECT_EQ(b.y1, 40);
  EXPECT_EQ(b.w(), 60);
  EXPECT_EQ(b.h(), 20);
  // An opaque screen hides it again.
  lcdSetBgColor(-1);
  lcdCls();
  lcdFlip();
  EXPECT_TRUE(boxNear(shot(), 0xFF0000C8u, 4).empty());
}

TEST(LcdDraw, WindowResizeMovesTheScreen) {
  windowResize(0, 40, 320, 100);
  IDirectFBWindow *fg = lcdGetFgWindow();
  int x, y, w, h;
  fg->GetPosition(fg, &x, &y);
  fg->GetSize(fg, &w, &h);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 100);
  // The windows are shared by the tests in this program, so the standard place below the status
  // bar has to be put back; later pixel checks count on 320 by 216 at row 24.
  windowResize(0, 24, 320, 216);
  fg->GetPosition(fg, &x, &y);
  EXPECT_EQ(y, 24);
}

// The line output on a drawing record of its own (as the printer surface uses it).
TEST(LineOutput, BoxesByAlignmentLinesAndInverse) {
  DfbDisplay *d = display_create(200, 80, 0, "/usr/share/fonts/DudOved-16.ttf", 16);
  ASSERT_NE(d, nullptr);
  IDirectFBFont *f = dfb_get_font_by_file("/usr/share/fonts/DudOved-16.ttf", 16, 0);
  // h is the line advance, one less than the font height, and is also the height of a filled box.
  const int h = heightOf(f) - 1, w = widthOf(f, "HI"), w2 = widthOf(f, "IIII");
  // This record is not on the layer, so shot cannot see it and the surface is scanned directly.
  // Rows lie pitch bytes apart, which may be more than the width times 4. If the lock fails, an
  // untouched Box is returned.
  auto boxIn = [&](unsigned argb) {
    Box b;
    void *data;
    int pitch;
    if (d->surface->Lock(d->surface, DSLF_READ, &data, &pitch) != DFB_OK) return b;
    for (int y = 0; y < d->height; y++)
      for (int x = 0; x < d->width; x++)
        if (((unsigned *)((char *)data + (size_t)y * pitch))[x] == argb) {
          b.x1 = std::min(b.x1, x), b.x2 = std::max(b.x2, x);
          b.y1 = std::min(b.y1, y), b.y2 = std::max(b.y2, y);
        }
    d->surface->Unlock(d->surface);
    return b;
  };
  // The two low flag bits align the text at x: 0 left, 1 centred, 2 right; 8 puts the box above y
  // instead of below. For w = 21, centring at 100 gives columns 90 to 110 and leaves cur_x at 111.
  // Right alignment at 190 ends at column 189, as x itself is not covered.
  struct Case {
    const char *name;
    int x, y, flags, space, inverse;
    const char *text;
    int bx1, by1, bx2, by2;  // the filled box(es)
    // cur_x ends just after the last line's text and line_x is where that line began. cur_y is the
    // y of the last line as passed or advanced, so the bottom case keeps 40 although its box ends
    // at row 39. With h = 16 and a space of 3, a second line from y 5 gives 24.
    int curX, lineX, curY;
  } cases[] = {
      {"left", 10, 5, 4, 0, 0, "HI", 10, 5, 10 + w - 1, 5 + h - 1, 10 + w, 10, 5},
      {"centred", 100, 5, 5, 0, 0, "HI", 100 - w / 2, 5, 100 - w / 2 + w - 1, 5 + h - 1, 100 - w / 2 + w, 100 - w / 2,
       5},
      {"right", 190, 5, 6, 0, 0, "HI", 190 - w, 5, 189, 5 + h - 1, 190, 190 - w, 5},
      {"bottom", 10, 40, 12, 0, 0, "HI", 10, 40 - h, 10 + w - 1, 39, 10 + w, 10, 40},
      {"second line at x 0 with the line space", 10, 5, 4, 3, 0, "HI\nIIII", 0, 5, std::max(10 + w, w2) - 1,
       5 + 2 * h + 3 - 1, w2, 0, 5 + h + 3},
      {"inverse", 10, 5, 4, 0, 1, "HI", 10, 5, 10 + w - 1, 5 + h - 1, 10 + w, 10, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    d->surface->Clear(d->surface, 0, 200, 0, 255);
    // The colours come from the shared lcd settings, whereas line space and inverse belong to the
    // record. Inverse swaps the pair, which is why the box is looked for in red in that case.
    lcdSetBgColor(kBlue);
    lcdSetFgColor(kRed);
    d->line_space = c.space;
    d->inverse = c.inverse;
    EXPECT_EQ(dfb_textout(d, c.x, c.y, c.flags, c.text), 0);
    Box b = boxIn(argbOf(c.inverse ? kRed : kBlue));
    EXPECT_EQ(b.x1, c.bx1);
    EXPECT_EQ(b.y1, c.by1);
    EXPECT_EQ(b.x2, c.bx2);
    EXPECT_EQ(b.y2, c.by2);
    EXPECT_EQ(d->cur_x, c.curX);
    EXPECT_EQ(d->line_x, c.lineX);
    EXPECT_EQ(d->cur_y, c.curY);
  }
  // Without text only the cursor moves; the _ex form draws text without a box.
  d->surface->Clear(d->surface, 0, 200, 0, 255);
  EXPECT_EQ(dfb_textout(d, 33, 44, 4, nullptr), 0);
  EXPECT_EQ(d->cur_x, 33);
  EXPECT_EQ(d->line_x, 33);
  EXPECT_EQ(d->cur_y, 44);
  // The text colour is passed in, and the blue still set as background must not appear.
  EXPECT_EQ(dfb_textout_ex(d, 10, 5, 4, kRed, "HI"), 0);
  EXPECT_TRUE(boxIn(argbOf(kBlue)).empty());
  EXPECT_FALSE(boxIn(argbOf(kRed)).empty());
  display_exit(d);
  free(d);

  DfbDisplay *none = display_create(50, 20, 0, "/no/font.ttf", 16);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(dfb_textout(none, 0, 0, 4, "x"), -1);
  display_exit(none);
  free(none);
}
