// The display object's placements, colours and text, read back from the screen.
#include "ZAVUIDisplay.h"
#include "screen_env.h"

namespace {

const unsigned kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

int measure(const char *text) { return UIFontFitWidth(g_pUIDisp->m_font, text, g_pUIDisp->m_width, nullptr); }

TEST(Display, ObjectAsStartUpLeavesIt) {
  EXPECT_EQ(g_pUIDisp, cZAVUIDisplay::UIDispObj);
  EXPECT_EQ(cZAVUIDisplay::GetInstance(), g_pUIDisp);
  int w = 0, h = 0;
  UIDispGetSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 216);  // the layer less the status bar
  EXPECT_EQ(g_pUIDisp->GetColor(0), g_pUIDisp->GetColor(1));
  EXPECT_EQ(st::argbOf(g_pUIDisp->GetColor(1)), kBlack);
  EXPECT_EQ(st::argbOf(g_pUIDisp->GetColor(2)), kWhite);
  EXPECT_EQ(st::argbOf(g_pUIDisp->GetColor(11)), 0xFF606060u);
  EXPECT_EQ(st::argbOf(g_pUIDisp->GetColor(12)), st::argbOf(g_pUIDisp->GetColor(3)));
  EXPECT_EQ(st::argbOf(g_pUIDisp->GetColor(13)), 0u);
  // A font that cannot be made is null.
  EXPECT_EQ(UIDispGetFont("../fonts/none.ttf", 20), nullptr);
  EXPECT_EQ(UIDispGetFont(FONT_FARSI, 26), UIDispGetFont(FONT_FARSI, 26));
}

struct Placement {
  int x, w, align;
  const char *text;
};

TEST(Display, TextBoxPlacements) {
  UIDispSetFont(UIDispGetFont(FONT_LATIN, 20));
  const char *wide = "WWWWWWWWWWWWWWWWWWWW";  // wider than the 100-pixel box
  const Placement table[] = {
      {10, 300, 0, "left"},  {10, 300, 1, "centre"}, {10, 300, 2, "right"},
      {50, 100, 7, "other"}, {100, 100, 1, wide},    {150, 100, 2, "ab%dcd"},
  };
  for (const Placement &p : table) {
    SCOPED_TRACE(p.text);
    UIDispCls();
    UIDispText(p.x, 100, p.w, 30, p.align, p.text, 1, 2);
    UIDispFlip();
    st::Shot s = st::shot();
    int width = measure(p.text);
    int expect = p.align == 0 ? p.x : p.align == 1 ? p.x + (p.w - width) / 2 : p.align == 2 ? p.x + p.w - width : 0;
    st::Box ink = st::inkBox(s, 0, 60, 320, 110, kWhite);
    ASSERT_FALSE(ink.empty());
    // Glyphs start at or a little right of the pen position and end before its advance.
    EXPECT_GE(ink.x1, expect - 1);
    EXPECT_LE(ink.x1, expect + 4);
    EXPECT_LE(ink.x2, expect + width + 1);
    EXPECT_GE(ink.x2, expect + width - 6);
    int lineH = UIFontHeight(g_pUIDisp->m_font);
    EXPECT_GE(ink.y1, 100 + (30 - lineH) / 2);
    EXPECT_LE(ink.y2, 100 + (30 - lineH) / 2 + lineH);
  }
  // The wide text starts left of x by half its excess.
  EXPECT_LT(100 + (100 - measure(wide)) / 2, 100);
}

TEST(Display, PercentSignsAreDrawnAsText) {
  UIDispSetFont(UIDispGetFont(FONT_LATIN, 20));
  UIDispCls();
  UIDispText(0, 50, 320, 30, 0, "%d%s%n", 1, 2);
  UIDispFlip();
  st::Box ink = st::inkBox(st::shot(), 0, 40, 320, 50, kWhite);
  // Six characters of ink, not a formatted number.
  EXPECT_GE(ink.w(), measure("%d%s%n") - 6);
}

TEST(Display, ColoursOfTextBoxesAndRects) {
  UIDispSetFont(UIDispGetFont(FONT_LATIN, 20));
  UIDispCls();
  UIDispRectColor(20, 20, 100, 40, 5, 7);       // red frame, yellow inside
  UIDispText(200, 20, 100, 30, 1, "X", 2, 11);  // white text; bg 11 not drawn (no box)
  UIDispFlip();
  st::Shot s = st::shot();
  EXPECT_EQ(s.app(20, 20), 0xFFFF0000u);
  EXPECT_EQ(s.app(60, 40), 0xFFFFFF00u);
  st::Box ink = st::inkBox(s, 200, 20, 100, 30, kWhite);
  EXPECT_TRUE(ink.empty());  // white on white
  // The library's colours came back from the object: black text again.
  UIDispCls();
  UIDispText(0, 100, 320, 30, 1, "X", 0, 0);
  UIDispFlip();
  s = st::shot();
  st::Box black = st::inkBox(s, 0, 100, 320, 30, kWhite);
  ASSERT_FALSE(black.empty());
  bool sawBlack = false;
  for (int y = black.y1; y <= black.y2; y++)
    for (int x = black.x1; x <= black.x2; x++) sawBlack |= s.app(x, y) == kBlack;
  EXPECT_TRUE(sawBlack);
}

TEST(Display, PictureIsClearedThenDrawn) {
  UIDispCls();
  UIDispPicture(0, 0, 320, 35, IMG_HEADER);
  UIDispFlip();
  st::Shot s = st::shot();
  EXPECT_NE(s.app(5, 5), kWhite);
  EXPECT_EQ(s.app(5, 40), kWhite);
  // A missing picture leaves its rectangle cleared.
  UIDispSetBgColor(5);
  UIDispPicture(0, 100, 50, 50, "../images/missing.png");
  UIDispSetBgColor(2);
  UIDispFlip();
  EXPECT_EQ(st::shot().app(10, 110), 0xFFFF0000u);
}

}  // namespace
