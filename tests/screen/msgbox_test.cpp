// Message boxes of every kind: picture, title, lines, beep and wait, read back from the screen.
#include "MsgBox.h"
#include "ZAVUIDisplay.h"
#include "screen_env.h"

#include <string.h>

#include <functional>

namespace {

const unsigned kWhite = 0xFFFFFFFF;

struct KindRow {
  int kind;
  const char *picture;  // nullptr: none
  std::vector<std::string> beeps;
};

const KindRow kKinds[] = {
    {1, "icon_info.png", {"2580 300"}},
    {2, "icon_warning.png", {"2580 100"}},
    {3, "icon_error.png", {"2700 600"}},
    {4, "icon_try_connection.png", {}},
    {5, "icon_swipe_card.png", {}},
    {6, "MSG_SEND_RECEIVE.png", {}},
    {7, "MSG_ERROR_PRINTER.png", {}},
    {8, "MSG_CHANGE_SHIFT.png", {}},
    {9, "MSG_WAITING.png", {}},
    {10, nullptr, {}},
    {11, "icon_info.png", {"4000 140", "3000 140", "4000 140", "3000 140"}},
    {12, "cardswipe_emv.png", {}},
    {13, nullptr, {}},
};

// The picture alone, drawn the way the box draws it, to compare with: without a
// title the picture of the whole window's size, NAME_full.png.
st::Shot reference(const char *picture, bool titled) {
  UIDispCls();
  if (!titled) {
    UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    if (picture) {
      std::string full = std::string("../images/") + picture;
      full.insert(full.size() - 4, "_full");
      UIDispPicture(0, 0, 320, 216, full.c_str());
    }
  } else {
    UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    if (picture) UIDispPicture(0, 34, 320, 182, (std::string("../images/") + picture).c_str());
  }
  UIDispFlip();
  return st::shot();
}

int differing(const st::Shot &a, const st::Shot &b, int x, int y, int w, int h) {
  int n = 0;
  for (int yy = y; yy < y + h; yy++)
    for (int xx = x; xx < x + w; xx++) n += a.app(xx, yy) != b.app(xx, yy);
  return n;
}

TEST(MsgBox, EveryKindHasItsPictureAndBeep) {
  for (const KindRow &k : kKinds) {
    for (bool titled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << k.kind << (titled ? " titled" : ""));
      st::Shot ref = reference(k.picture, titled);
      size_t mark = st::logMark();
      EXPECT_EQ(DispMsgBox(k.kind, titled ? "پیغام" : nullptr, nullptr, nullptr, 0), 0);
      EXPECT_EQ(st::beepsSince(mark), k.beeps);
      st::Shot s = st::shot();
      // Without lines the area under the title is exactly the picture.
      EXPECT_EQ(differing(s, ref, 0, 36, 320, 180), 0);
      if (titled) EXPECT_NE(s.app(300, 3), kWhite);  // the title bar
      else EXPECT_EQ(k.picture ? s.app(300, 3) != kWhite : s.app(300, 3) == kWhite, true);
    }
  }
}

// The emblem keeps its shape with a title and without: the information disc is
// as high as it is wide in both, whichever box draws it.
TEST(MsgBox, IconsKeepTheirShapeAtEitherSize) {
  auto disc = [](const st::Shot &s, int &w, int &h) {
    int x0 = 320, x1 = -1, y0 = 216, y1 = -1;
    for (int y = 0; y < 216; y++)
      for (int x = 0; x < 320; x++) {
        unsigned p = s.app(x, y);
        int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        if (abs(r - 40) < 16 && abs(g - 110) < 16 && abs(b - 210) < 16) {  // the disc's blue
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
    w = x1 - x0 + 1, h = y1 - y0 + 1;
  };
  const struct {
    const char *name;
    std::function<void()> draw;
  } boxes[] = {
      {"titled", [] { DispMsgBox(MSGBOX_INFO, "پیغام", nullptr, nullptr, 0); }},
      {"untitled", [] { DispMsgBox(MSGBOX_INFO, nullptr, nullptr, nullptr, 0); }},
      {"success", [] { DispMsgBox(MSGBOX_SUCCESS, nullptr, "عملیات موفق", nullptr, 0); }},
      {"lines", [] { DispMsgBoxLines(0, "خطا", nullptr, nullptr, nullptr, 0, 0, MSGBOX_INFO); }},
  };
  for (auto &b : boxes) {
    SCOPED_TRACE(b.name);
    b.draw();
    int w = 0, h = 0;
    disc(st::shot(), w, h);
    EXPECT_GT(w, 40);
    EXPECT_NEAR(h, w, 2) << w << " x " << h;
  }
}

TEST(MsgBox, LinesAreCentredInVisualOrder) {
  DispMsgBox(MSGBOX_TEXT, nullptr, "سلام", "کارت را بکشید", 0);
  st::Shot withLines = st::shot();
  st::Shot ref = reference(nullptr, false);
  int H = UIFontHeight(UIDispGetFont(FONT_FARSI, 26));
  // Ink only in the two line boxes, centred on x = 160.
  int inLine1 = differing(withLines, ref, 10, H + 110, 300, H);
  int inLine2 = differing(withLines, ref, 10, 2 * H + 113, 300, std::min(H, 216 - (2 * H + 113)));
  EXPECT_GT(inLine1, 0);
  EXPECT_GT(inLine2, 0);
  EXPECT_EQ(differing(withLines, ref, 0, 36, 320, H + 110 - 36), 0);
  int left = 320, right = 0;
  for (int y = H + 110; y < 2 * H + 110; y++)
    for (int x = 0; x < 320; x++)
      if (withLines.app(x, y) != ref.app(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_NEAR((left + right) / 2.0, 160, 4);
}

TEST(MsgBox, WaitsAndKeys) {
  struct Row {
    int timeout;
    unsigned least, most;
  } rows[] = {{0, 0, 1000}, {300, 480, 990}, {1000, 980, 2500}};  // room for a loaded machine
  for (const Row &r : rows) {
    unsigned t0 = st::now();
    EXPECT_EQ(DispMsgBox(MSGBOX_TEXT, nullptr, "a", nullptr, r.timeout), 0);
    unsigned took = st::now() - t0;
    EXPECT_GE(took, r.least) << r.timeout;
    EXPECT_LE(took, r.most) << r.timeout;
  }
  // A key pressed before the box is discarded; one during the wait ends it.
  st::sendKey('5');
  {
    st::Typist t({{300, '7'}});
    EXPECT_EQ(DispMsgBox(MSGBOX_TEXT, nullptr, "a", nullptr, 3000), '7');
  }
  // The timed box reads no keys: they wait for the next screen.
  kbFlush();
  {
    UIDispCls();
    UIDispFlip();
    const st::Shot before = st::shot();
    std::thread typist([&] {  // once the box shows
      for (unsigned t = st::now(); st::now() - t < 60000 && probe::sameScreen(st::shot(), before);) usleep(1000);
      st::sendKey('9');
    });
    unsigned t0 = st::now();
    DispMsgBoxTimed(MSGBOX_TEXT, nullptr, "a", nullptr, 400);
    EXPECT_GE(st::now() - t0, 400u);
    typist.join();
  }
  EXPECT_EQ(kbGetKeyMs(5000), '9');
}

TEST(MsgBox, LinesBoxPicturesAndMinimumWait) {
  size_t mark = st::logMark();
  unsigned t0 = st::now();
  EXPECT_EQ(DispMsgBoxLines(0, "یک", "دو", "سه", "چهار", 3, 500, 9), 0);
  EXPECT_GE(st::now() - t0, 990u);
  EXPECT_EQ(st::beepsSince(mark), std::vector<std::string>({"2700 600"}));
  // Picture kind 9 draws none: the screen above the lines is the cleared background.
  st::Shot s = st::shot();
  EXPECT_EQ(s.app(160, 20), kWhite);
  mark = st::logMark();
  DispMsgBoxLines(0, nullptr, nullptr, nullptr, nullptr, 11, 0, 7);
  EXPECT_TRUE(st::beepsSince(mark).empty());
  EXPECT_NE(st::shot().app(160, 20), kWhite);
}

TEST(MsgBox, ReportScreen) {
  DispReportMsg("در حال چاپ گزارش");
  st::Shot s = st::shot();
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, "../images/MSG_REPORT.png");
  UIDispFlip();
  st::Shot ref = st::shot();
  EXPECT_GT(differing(s, ref, 10, 100, 300, 80), 0);
  EXPECT_EQ(differing(s, ref, 0, 0, 320, 100), 0);
}

TEST(MsgBox, FuelCardByKeysTouchAndTimeOut) {
  kbFlush();
  {
    st::Typist t({{200, KEY_ENTER}});
    EXPECT_EQ(DispFuelCard("سوخت", 0, 0), -1);
  }
  {
    st::Typist t({{200, KEY_BACKSPACE}});
    EXPECT_EQ(DispFuelCard(nullptr, 0, 1), 0);
  }
  // The two buttons of the picture answer by touch: left cancels, right goes on.
  std::thread left([] {
    probe::awaitKeyWait();
    st::touch(75, 170);
  });
  EXPECT_EQ(DispFuelCard("سوخت", 0, 0), 0);
  left.join();
  std::thread right([] {
    probe::awaitKeyWait();
    st::touch(230, 170);
  });
  EXPECT_EQ(DispFuelCard("سوخت", 0, 0), -1);
  right.join();
}

}  // namespace
