// The font cache and the screen's font choice.
#include <string>

#include "screen_env.h"

using namespace vt;

namespace {
// Lookups compare these paths as text, so they have to match the spelling used when the library
// loaded its fonts.
const char kHei[] = "/usr/share/fonts/wqy-microhei.ttf";
const char kBig[] = "/usr/share/fonts/DudOved-16.ttf";
const char kSmall[] = "/usr/share/fonts/DudOved-8.ttf";

int heightOf(IDirectFBFont *f) {
  int h = 0;
  f->GetHeight(f, &h);
  return h;
}
}  // namespace

TEST(FontCache, BuiltInFontsAreCachedByFileAndSize) {
  // The cache hands out one font object for each file and size, so comparing pointers is enough to
  // tell whether two lookups reached the same entry.
  IDirectFBFont *hei16 = dfb_get_font_by_file(kHei, 16, 0);
  ASSERT_NE(hei16, nullptr);
  EXPECT_EQ(lcdGetFontExt(2), hei16);
  EXPECT_NE(dfb_get_font_by_file(kHei, 28, 0), nullptr);
  EXPECT_NE(dfb_get_font_by_file(kHei, 29, 0), nullptr);
  EXPECT_NE(dfb_get_font_by_file(kHei, 28, 0), dfb_get_font_by_file(kHei, 29, 0));
  EXPECT_EQ(lcdGetFontExt(4), dfb_get_font_by_file(kHei, 29, 0));
  EXPECT_EQ(lcdGetFontExt(8), dfb_get_font_by_file("/usr/share/fonts/DudOved-24.ttf", 24, 0));
  EXPECT_EQ(lcdGetFontExt(0), dfb_get_font_by_file(kSmall, 8, 0));
  EXPECT_EQ(lcdGetFontExt(1), dfb_get_font_by_file(kBig, 16, 0));
  // A number without a font of its own falls back to the big font.
  EXPECT_EQ(lcdGetFontExt(77), lcdGetFontExt(1));
  // The first font of a size, whatever its file: DudOved-16 came before Hei 16.
  EXPECT_EQ(dfb_get_font(16, 0), dfb_get_font_by_file(kBig, 16, 0));
  // A lookup by size takes exact matches and does not go to the nearest one: 16 is present, yet 17
  // gives NULL.
  EXPECT_EQ(dfb_get_font(17, 0), nullptr);
  // Creating a cached (file, size) again gives NULL and no second entry.
  EXPECT_EQ(dfb_create_font(kHei, 16, nullptr), nullptr);
  EXPECT_EQ(dfb_get_font_by_file(kHei, 16, 0), hei16);
  // Lookups compare the path text exactly.
  EXPECT_EQ(dfb_get_font_by_file("/usr/share/fonts//wqy-microhei.ttf", 16, 0), nullptr);
  EXPECT_EQ(dfb_get_font_by_file(nullptr, 16, 0), nullptr);
}

TEST(FontCache, CreateLookUpDescribeAndRemove) {
  // The address of this variable serves as user data; the cache has to return the same pointer
  // with dfb_get_font_info.
  int marker = 0;
  IDirectFBFont *f = dfb_create_font(kNazliBold, 13, &marker);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dfb_create_font(kNazliBold, 13, nullptr), nullptr);
  EXPECT_EQ(dfb_get_font_by_file(kNazliBold, 13, 0), f);
  IDirectFBFont *g = dfb_create_font(kNazliBold, 14, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(f, g);
  const char *file = nullptr;
  int size = 0;
  void *user = nullptr;
  EXPECT_EQ(dfb_get_font_info(f, &file, &size, &user), 0);
  EXPECT_STREQ(file, kNazliBold);
  EXPECT_EQ(size, 13);
  EXPECT_EQ(user, &marker);
  EXPECT_EQ(dfb_get_font_info(nullptr, &file, &size, &user), -1);

  // Entries are separate for each size: removing size 13 must leave size 14 of the same file
  // usable, as the next lookup on g shows. After this call f must not be used any more.
  EXPECT_EQ(dfb_destroy_font(f), 0);
  EXPECT_EQ(dfb_get_font_by_file(kNazliBold, 13, 0), nullptr);
  // Results that are not wanted may be passed as null, but a null font gives -1.
  EXPECT_EQ(dfb_get_font_info(g, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 14);
  EXPECT_EQ(dfb_destroty_font_by_file(kNazliBold, 14, 0), 0);
  EXPECT_EQ(dfb_get_font_by_file(kNazliBold, 14, 0), nullptr);
  // Removing an entry that is already gone counts as success, while a null path is refused with
  // -22.
  EXPECT_EQ(dfb_destroty_font_by_file(kNazliBold, 14, 0), 0);
  EXPECT_EQ(dfb_destroty_font_by_file(nullptr, 8, 0), -22);
  // A removed entry can be made again.
  EXPECT_NE(dfb_create_font(kNazliBold, 13, nullptr), nullptr);
  // A file DirectFB cannot load gives NULL and no entry.
  EXPECT_EQ(dfb_create_font("/no/such/font.ttf", 13, nullptr), nullptr);
  EXPECT_EQ(dfb_get_font_by_file("/no/such/font.ttf", 13, 0), nullptr);
}

TEST(FontCache, SetFontPicksBigAndHalfSizeSmallFont) {
  IDirectFBFont *small0 = lcdGetFontExt(0);
  // lcdSetFont does not load anything: the file and size must have been created in the cache
  // before, otherwise it returns -2.
  EXPECT_EQ(lcdSetFont(kNazliBold, "UTF-8", 0, 24, 0), -2);
  // With 0 as its last argument lcdSetFont also sets the small font to half the size, 24 / 2 = 12,
  // so both sizes have to be in the cache.
  IDirectFBFont *f12 = dfb_create_font(kNazliBold, 12, nullptr);
  IDirectFBFont *f24 = dfb_create_font(kNazliBold, 24, nullptr);
  ASSERT_TRUE(f12 && f24);

  EXPECT_EQ(lcdSetFont(kNazliBold, "UTF-8", 0, 24, 1), 0);
  EXPECT_EQ(lcdGetFontExt(1), f24);
  EXPECT_EQ(lcdGetFontExt(0), small0);  // small_too = 1 leaves the small font

  EXPECT_EQ(lcdSetFont(kNazliBold, "UTF-8", 0, 24, 0), 0);
  EXPECT_EQ(lcdGetFontExt(0), f12);
  EXPECT_EQ(lcdGetFontHeight(), heightOf(f24));
  char file[256], charset[32];
  int style = -1, size = 0;
  EXPECT_EQ(lcdGetCurFont(file, charset, &style, &size), 0);
  EXPECT_STREQ(file, kNazliBold);
  EXPECT_STREQ(charset, "UTF-8");
  EXPECT_EQ(style, 0);
  EXPECT_EQ(size, 24);
  EXPECT_EQ(lcdGetCurFont(nullptr, nullptr, nullptr, &size), 0);

  // lcdSetFontExt: bit 0 picks the big font; 1024 has it clear.
  EXPECT_EQ(lcdSetFontExt(nullptr, 1), -1);
  // This call and the one for the big font below also put the original pair back, which matters
  // because the screen's font choice is shared with the other tests.
  EXPECT_EQ(lcdSetFontExt(small0, 1024), 0);
  EXPECT_EQ(lcdGetFontExt(0), small0);
  IDirectFBFont *big = dfb_get_font_by_file(kBig, 16, 0);
  EXPECT_EQ(lcdSetFontExt(big, 1), 0);
  EXPECT_EQ(lcdGetFontExt(1), big);
}

TEST(FontCache, ApplicationFontDrawsThroughLcdDisplay) {
  IDirectFBFont *f = dfb_create_font(kNazliBold, 20, nullptr);
  ASSERT_NE(f, nullptr);
  // The charset has to be UTF-8, since the digits below are given as UTF-8 bytes. The final 1
  // leaves the small font alone, so no size 10 is needed.
  ASSERT_EQ(lcdSetFont(kNazliBold, "UTF-8", 0, 20, 1), 0);
  lcdSetBgColor(-1);
  lcdCls();
  // Mode 0x041 draws with the Variety pair. With a white box on a white screen, the pixels that
  // are not white are the digits themselves.
  lcdSetFgColorVariety(255);
  lcdSetBgColorVariety(-1);
  // Farsi digits in presentation form: the font holds them.
  lcdDisplay(0, 0, 0x041, "%s", "\xDB\xB1\xDB\xB2\xDB\xB3");
  lcdFlip();
  Box ink = boxOf(shot(), 0xFFFFFFFFu, true);
  EXPECT_FALSE(ink.empty());
  // The middle of the ink has to lie near column 160, half of 320. The 8 pixels of play allow for
  // the blank margins that glyphs carry at their sides.
  EXPECT_NEAR((ink.x1 + ink.x2) / 2, 160, 8);
}
