// The line heights of every font and size the screens load, as the program loads
// them, against what their layouts leave room for.
#include "VisualText.h"
#include "ZAVUIDisplay.h"
#include "screen_env.h"

namespace {

struct Fit {
  const char *file;
  int size;
  int maxHeight;
  const char *why;
};

// H is the line height DirectFB gives the font (ascender + descender + 1).
const Fit kFits[] = {
    {FONT_FARSI, 26, 32, "input dialogs: line 2 at 2H + 43 ends above the entry field at 140"},
    {FONT_FARSI, 26, 34, "message boxes: line 2 at 2H + 113 ends inside the 216-row window"},
    {FONT_FARSI, 25, 29, "question dialogs: line 2 at 2FH + 27 ends above the buttons at 120"},
    {FONT_FARSI, 24, 28, "fuel balance: the total in the 28-row title box"},
    {FONT_FARSI, 23, 26, "fuel card: three lines from H + 40 end above the buttons at 152"},
    {FONT_FARSI, 22, 25, "terminal information: four rows from 2FH + 38, FH + 8 apart, inside 216 rows"},
    {FONT_FARSI, 22, 25, "goods question: three rows from FH + 53 end above the buttons at 158"},
    {FONT_FARSI, 30, 33, "second PIN dialog: line 1 at H26 + 40 ends where line 2 starts"},
    {FONT_FARSI, 36, 40, "amount field: the 40-row field"},
    {FONT_FARSI, 20, 29, "small list menu: rows 37 apart, boxes 29 high"},
    {FONT_FARSI, 18, 29, "plain list menu: long rows"},
    {FONT_FARSI, 13, 26, "line display: the small font"},
    {FONT_FARSI, 15, 26, "line display"},
    {FONT_LATIN, 30, 37, "list menu title: the 35-row title bar, capitals inside it"},
    {FONT_LATIN, 26, 33, "list menu rows: boxes of 33 rows"},
    {FONT_LATIN, 25, 33, "small list menu title"},
    {FONT_LATIN, 23, 29, "Latin text entry"},
    {FONT_LATIN, 20, 29, "small list menu rows"},
    {FONT_LATIN, 18, 25, "TPDU and NII rows in boxes of the Farsi 22 line"},
    {FONT_LATIN, 14, 20, "entry mode tag: a 20-row box"},
};

TEST(FontFit, EveryScreenFontFitsItsLayout) {
  for (const Fit &f : kFits) {
    SCOPED_TRACE(std::string(f.file) + " " + std::to_string(f.size) + ": " + f.why);
    IDirectFBFont *font = UIDispGetFont(f.file, f.size);
    ASSERT_NE(font, nullptr);
    int h = UIFontHeight(font);
    RecordProperty(std::string(f.file) + "@" + std::to_string(f.size), h);
    EXPECT_LE(h, f.maxHeight);
    // Not a font that fits by being too small to read.
    EXPECT_GE(h, f.size);
  }
}

}  // namespace

namespace {

int Width(IDirectFBFont *font, const char *text) {
  int w = 0;
  font->GetStringWidth(font, text, -1, &w);
  return w;
}

// courbd draws Latin in even cells and Farsi at the letters' own widths: a
// word of joined letters is no row of cells with the joins stretched across.
TEST(FontFit, CourbdHasEvenLatinAndProportionalFarsi) {
  for (int size : {18, 20, 25}) {
    SCOPED_TRACE(size);
    IDirectFBFont *font = UIDispGetFont(FONT_LATIN, size);
    ASSERT_NE(font, nullptr);
    const int cell = Width(font, "M");
    EXPECT_EQ(Width(font, "iiii"), 4 * cell);
    EXPECT_EQ(Width(font, "1,250,000"), 9 * cell);
    // Thin and wide letters differ, and a word is narrower than its letters' cells.
    const int thin = Width(font, ConvTextForDisp("ا")), wide = Width(font, ConvTextForDisp("ش"));
    EXPECT_LT(thin * 2, wide);
    const char *word = "سپاسگزاریم";  // ten letters
    EXPECT_LT(Width(font, ConvTextForDisp(word)), 7 * cell);
    // Its ink stays inside the line, as the Latin does.
    DFBRectangle ink;
    int h = 0;
    font->GetHeight(font, &h);
    font->GetStringExtents(font, ConvTextForDisp("از خرید شما سپاسگزاریم"), -1, nullptr, &ink);
    EXPECT_GE(ink.y, 0);
    EXPECT_LE(ink.y + ink.h, h);
  }
}

}  // namespace
