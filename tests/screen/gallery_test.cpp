// Every screen of the gallery, checked for what a person would see: each text drawn
// whole inside the window and inside its own line, clear of the buttons of the
// pictures, of framed boxes and of the other texts, legible against what lies
// under it, and in a font that has all of its characters.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <math.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "PrintCanvas.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"
#include "gallery.h"
#include "screen_env.h"

namespace {

using gallery::Rect;

struct Ink {
  int x1, y1, x2, y2;  // inclusive
  bool meets(const Rect &r) const { return x1 < r.x + r.w && r.x <= x2 && y1 < r.y + r.h && r.y <= y2; }
  bool inside(const Rect &r) const { return x1 >= r.x && x2 < r.x + r.w && y1 >= r.y && y2 < r.y + r.h; }
  bool meets(const Ink &o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

std::vector<uint32_t> codePoints(const std::string &s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); k++) cp = cp << 6 | ((unsigned char)s[i + k] & 0x3F);
    out.push_back(cp);
    i += (size_t)n;
  }
  return out;
}

// The font files' character maps, through FreeType.
class Glyphs {
 public:
  Glyphs() { FT_Init_FreeType(&lib_); }
  ~Glyphs() {
    for (auto &[file, face] : faces_) FT_Done_Face(face);
    FT_Done_FreeType(lib_);
  }
  // The characters of text that the font has no glyph for.
  std::string missing(const std::string &file, const std::string &text) {
    FT_Face &face = faces_[file];
    std::string path = file[0] == '/' ? st::root() + file : file;  // the library's own fonts lie under the root
    if (!face && FT_New_Face(lib_, path.c_str(), 0, &face) != 0) return "no font " + path;
    std::string out;
    for (uint32_t cp : codePoints(text))
      if (FT_Get_Char_Index(face, cp) == 0) {
        char b[16];
        snprintf(b, sizeof b, "U+%04X ", cp);
        out += b;
      }
    return out;
  }

 private:
  FT_Library lib_;
  std::map<std::string, FT_Face> faces_;
};

// The pictures' buttons, in each picture's own pixels.
std::multimap<std::string, Rect> buttons() {
  std::multimap<std::string, Rect> out;
  std::ifstream f(st::root() + "/home/user0/images/buttons.txt");
  std::string name;
  Rect r;
  while (f >> name >> r.x >> r.y >> r.w >> r.h) out.emplace(name, r);
  return out;
}

double luminance(unsigned argb) {
  auto lin = [](unsigned v) {
    double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(argb >> 16 & 0xFF) + 0.7152 * lin(argb >> 8 & 0xFF) + 0.0722 * lin(argb & 0xFF);
}

// Contrast of the text's colour with the median of the pixels around its ink.
double contrast(const st::Shot &s, const Ink &ink, unsigned text) {
  std::vector<double> ring;
  for (int y = ink.y1 - 2; y <= ink.y2 + 2; y++)
    for (int x = ink.x1 - 2; x <= ink.x2 + 2; x++) {
      bool edge = y < ink.y1 - 1 || y > ink.y2 + 1 || x < ink.x1 - 1 || x > ink.x2 + 1;
      if (edge && x >= 0 && x < 320 && y >= 0 && y < 216) ring.push_back(luminance(s.app(x, y)));
    }
  if (ring.empty()) return 21;
  std::nth_element(ring.begin(), ring.begin() + (long)ring.size() / 2, ring.end());
  double a = ring[ring.size() / 2], b = luminance(text);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Problem {
  std::string screen, what;
};

void check(const gallery::Screen &sc, const st::Shot &shot, Glyphs &glyphs,
           const std::multimap<std::string, Rect> &buttonsOf, std::vector<Problem> &problems) {
  auto fail = [&](const std::string &what) { problems.push_back({sc.name, what}); };
  if (sc.texts.empty() && sc.pictures.empty()) fail("nothing drawn");
  // Obstacles: the buttons of the pictures as drawn, and the framed boxes.
  std::vector<std::pair<Rect, std::string>> obstacles;
  for (const gallery::Picture &p : sc.pictures) {
    std::string name = p.path.substr(p.path.rfind('/') + 1);
    auto range = buttonsOf.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
      // The pictures are drawn scaled into their rectangles; the two-button ones are 320 x 181.
      double sx = name.rfind("button_", 0) == 0 ? p.at.w / 78.0 : p.at.w / 320.0;
      double sy = name.rfind("button_", 0) == 0 ? p.at.h / 48.0 : p.at.h / 181.0;
      const Rect &b = it->second;
      obstacles.push_back({{p.at.x + (int)(b.x * sx), p.at.y + (int)(b.y * sy), (int)(b.w * sx), (int)(b.h * sy)},
                           "a button of " + name});
    }
  }
  for (const Rect &r : sc.frames) obstacles.push_back({r, "a framed box"});
  std::vector<std::pair<Ink, const gallery::Text *>> inks;
  for (const gallery::Text &t : sc.texts) {
    std::string at = "\"" + t.text + "\" at " + std::to_string(t.x) + "," + std::to_string(t.y) + ": ";
    std::string missing = glyphs.missing(t.fontFile, t.text);
    if (!missing.empty()) fail(at + "no glyph in " + t.fontFile + " for " + missing);
    DFBRectangle logical, inkRect;
    t.font->GetStringExtents(t.font, t.text.c_str(), -1, &logical, &inkRect);
    int h = 0;
    t.font->GetHeight(t.font, &h);
    if (inkRect.w <= 0 || inkRect.h <= 0) continue;  // blanks only
    // DirectFB gives the ink from the line's top.
    Ink ink{t.x + inkRect.x, t.y + inkRect.y, t.x + inkRect.x + inkRect.w - 1, t.y + inkRect.y + inkRect.h - 1};
    // A column or row of edge shading past the border is nothing a person sees.
    if (ink.x1 < -1 || ink.x2 > 320 || ink.y1 < -1 || ink.y2 > 216) fail(at + "runs out of the window");
    if (t.x + logical.w > 321) fail(at + "wider than the room to the window's edge: it wraps");
    if (ink.y1 < t.y || ink.y2 > t.y + h - 1) fail(at + "cut by its own line");
    for (auto &[r, what] : obstacles)
      if (ink.meets(r) && !ink.inside(r)) fail(at + "runs into " + what);
    if (t.argb && contrast(shot, ink, t.argb) < 3.0) fail(at + "hard to read on what lies under it");
    for (auto &[other, o] : inks)
      if (ink.meets(other) && !(o->text == t.text && o->x == t.x && o->y == t.y))
        fail(at + "runs into \"" + o->text + "\"");
    inks.push_back({ink, &t});
  }
}

TEST(Gallery, EveryScreenFitsAndReads) {
  Glyphs glyphs;
  auto buttonsOf = buttons();
  ASSERT_FALSE(buttonsOf.empty());
  std::vector<Problem> problems;
  auto screens = gallery::screens();
  ASSERT_GT(screens.size(), 40u);
  int caught = 0;
  for (auto &[name, fn] : screens) {
    UIDispSetBgColor(2);
    UIDispSetFgColor(1);
    UIDispCls();
    gallery::draw(name, fn, [&](const gallery::Screen &sc) {
      caught++;
      check(sc, st::shot(), glyphs, buttonsOf, problems);
    });
  }
  EXPECT_EQ(caught, (int)screens.size());
  for (const Problem &p : problems) ADD_FAILURE() << p.screen << ": " << p.what;
}

// A print job as a person reads the paper: every text and picture drawn inside the
// job (nothing cut at its end, nothing off the paper's sides), no text over
// another text or a picture, and no ink in the job's last row (a line cut off).
struct Box {
  int x1, y1, x2, y2;  // inclusive
  bool meets(const Box &o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

void checkJob(const std::string &name, const gallery::PrintJob &j, std::vector<Problem> &problems) {
  auto fail = [&](const std::string &what) { problems.push_back({name, what}); };
  std::vector<std::pair<Box, std::string>> drawn;
  for (const gallery::PrintLine &l : j.lines) {
    std::string at = "\"" + l.text + "\" at row " + std::to_string(l.row) + ": ";
    Box b{};
    if (l.kind == "P") {
      int x = 0, w = 0, h = 0;
      char file[200] = "";
      if (sscanf(l.text.c_str(), "%199s x=%d w=%d h=%d", file, &x, &w, &h) != 4) continue;
      b = {x, l.row, x + w - 1, l.row + h - 1};
    } else {
      size_t colon = l.font.rfind(':');
      if (colon == std::string::npos) continue;
      IDirectFBFont *font = GetFont(("../fonts/" + l.font.substr(0, colon)).c_str(), atoi(l.font.c_str() + colon + 1));
      if (!font) {
        fail(at + "no font " + l.font);
        continue;
      }
      bool ascii = true;
      for (unsigned char c : l.text) ascii &= c < 0x80;
      const char *visual = ascii || l.font.rfind("code128", 0) == 0 ? l.text.c_str() : ConvTextForDisp(l.text.c_str());
      DFBRectangle logical, ink;
      font->GetStringExtents(font, visual, -1, &logical, &ink);
      if (ink.w <= 0 || ink.h <= 0) continue;
      int ascender = 0;
      font->GetAscender(font, &ascender);
      int x = l.kind == "C" ? j.width / 2 - logical.w / 2 : l.kind == "R" ? j.width - logical.w : 0;
      int top = l.kind == "B" ? l.row - ascender : l.row;
      b = {x + ink.x, top + ink.y, x + ink.x + ink.w - 1, top + ink.y + ink.h - 1};
      if (b.x1 < -1 || b.x2 > j.width) fail(at + "runs off the paper");
    }
    if (b.y1 < 0 || b.y2 >= j.height) fail(at + "cut at the end of the job");
    for (auto &[o, what] : drawn)
      if (b.meets(o) && (l.kind != "P" || what.rfind("\"", 0) == 0)) fail(at + "runs into " + what);
    drawn.push_back({b, l.kind == "P" ? "the picture " + l.text : "\"" + l.text + "\""});
  }
  // A receipt's terminal line names the terminal.
  for (const gallery::PrintLine &l : j.lines) {
    if (l.kind != "R" || (l.text != "شماره پایانه" && l.text != "پایانه/زمان")) continue;
    bool value = false;
    for (const gallery::PrintLine &v : j.lines) value |= v.row == l.row && v.kind == "L" && !v.text.empty();
    if (!value) fail("\"" + l.text + "\" at row " + std::to_string(l.row) + ": no terminal number beside it");
  }
  bool lastRow = false;
  for (int x = 0; x < j.width && j.height > 0; x++) lastRow |= j.at(x, j.height - 1);
  if (lastRow) fail("ink in the job's last row: a line is cut");
}

// The receipts' fonts beside the screens' ones, and the print canvas, as start-up makes it.
void startPrinting() {
  for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"}) {
    std::string at = st::root() + "/home/user0/fonts/" + f;
    if (access(at.c_str(), F_OK) == 0) continue;
    ASSERT_EQ(symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), at.c_str()), 0) << at;
  }
  InitPrinterCanvas();
}

TEST(Gallery, EveryPrintJobIsWholeAndReads) {
  startPrinting();
  auto prints = gallery::prints();
  ASSERT_GT(prints.size(), 30u);
  std::vector<Problem> problems;
  for (auto &[name, fn] : prints) {
    std::vector<gallery::PrintJob> jobs = gallery::printJobs(fn);
    if (jobs.empty()) problems.push_back({name, "printed nothing"});
    for (const gallery::PrintJob &j : jobs) checkJob(name, j, problems);
  }
  for (const Problem &p : problems) ADD_FAILURE() << p.screen << ": " << p.what;
}

// The checks themselves catch what they are for.
TEST(Gallery, ChecksSeeTheFaults) {
  Glyphs glyphs;
  auto buttonsOf = buttons();
  struct Case {
    const char *name;
    std::function<void()> draw;
    const char *expect;
  } cases[] = {
      {"over-buttons",
       [] {
         UIDispSetFont(UIDispGetFont(FONT_FARSI, 25));
         UIDispPicture(0, 35, 320, 181, "../images/yesno.png");
         UIDispText(10, 150, 300, 30, 1, "خیر", 2, 0);
         UIDispFlip();
       },
       "runs into a button"},
      {"off-screen",
       [] {
         UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
         UIDispText(10, 200, 300, 29, 1, "لطفا", 1, 2);
         UIDispFlip();
       },
       "out of the window"},
      {"no-glyph",
       [] {
         UIDispSetFont(UIDispGetFont(FONT_LATIN, 18));
         UIDispText(10, 50, 300, 29, 1, "\u0F00", 1, 2);
         UIDispFlip();
       },
       "no glyph"},
      {"dark-on-dark",
       [] {
         UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
         UIDispPicture(0, 34, 320, 182, "../images/bg.png");
         UIDispText(10, 80, 300, 29, 1, "لطفا", 1, 0);
         UIDispFlip();
       },
       "hard to read"},
  };
  // A job cut below its last line's top, and texts printed over each other.
  {
    startPrinting();
    std::vector<gallery::PrintJob> jobs = gallery::printJobs([] {
      OpenPrinter(0);
      ReadPrinterParam();
      SetPrintColor(0xFFFFFFFF);
      Current_YValue = 0;
      PrnFont(PF_YEKAN27);
      PrintCentred("گزارش");
      PrintText(PrnVis("مبالغ به ریال است"), ALIGN_CENTER);
      PrintText(PrnVis("مبلغ خرید"), ALIGN_CENTER);
      PrintCanvas(Current_YValue + 30);
      ClosePrinter();
    });
    ASSERT_EQ(jobs.size(), 1u);
    gallery::PrintJob cut = jobs[0];
    cut.height = cut.lines.back().row + 12;
    cut.ink.resize((size_t)cut.width * cut.height);
    std::vector<Problem> problems;
    checkJob("cut", cut, problems);
    checkJob("whole", jobs[0], problems);
    std::string seen;
    for (const Problem &p : problems) seen += p.screen + ": " + p.what + "\n";
    EXPECT_NE(seen.find("cut: \"مبلغ خرید\" at row"), std::string::npos) << seen;
    EXPECT_NE(seen.find("cut: ink in the job's last row"), std::string::npos) << seen;
    EXPECT_NE(seen.find("whole: \"مبلغ خرید\" at row " + std::to_string(jobs[0].lines.back().row) + ": runs into"),
              std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("whole: ink"), std::string::npos) << seen;
  }
  // A banner of dashes wider than the paper, and a terminal line without its number.
  {
    std::vector<gallery::PrintJob> jobs = gallery::printJobs([] {
      OpenPrinter(0);
      ReadPrinterParam();
      SetPrintColor(0xFFFFFFFF);
      Current_YValue = 0;
      PrnFont(PF_TITR32);
      PrintText(PrnVis("----------تراکنش ناموفق!----------"), ALIGN_CENTER);
      PrintLineFeed();
      PrnFont(PF_YEKAN27);
      PrintLabelLine("", "شماره پایانه");
      PrintCanvas(Current_YValue + 30);
      ClosePrinter();
    });
    ASSERT_EQ(jobs.size(), 1u);
    std::vector<Problem> problems;
    checkJob("wide", jobs[0], problems);
    std::string seen;
    for (const Problem &p : problems) seen += p.screen + ": " + p.what + "\n";
    EXPECT_NE(seen.find("wide: \"----------تراکنش ناموفق!----------\" at row 0: runs off the paper"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("\"شماره پایانه\" at row"), std::string::npos) << seen;
  }
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    UIDispCls();
    std::vector<Problem> problems;
    gallery::draw(c.name, c.draw,
                  [&](const gallery::Screen &sc) { check(sc, st::shot(), glyphs, buttonsOf, problems); });
    bool seen = false;
    for (const Problem &p : problems) seen |= p.what.find(c.expect) != std::string::npos;
    EXPECT_TRUE(seen) << c.expect;
  }
}

}  // namespace
