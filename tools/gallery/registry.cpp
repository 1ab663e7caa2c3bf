// The gallery's registry, and the watch on the library calls a screen makes: its
// texts, pictures and boxes are noted as they are drawn, and its first key wait
// after a flip is where the screen is complete: it is caught there and answered
// with the cancel key, so that every screen ends without anyone typing.
#include "gallery.h"

#include <dlfcn.h>
#include <png.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "varn.h"

namespace gallery {
namespace {

using Fill = void (*)(Adder &);

// A static inside a function, because registrars in other files run before main in no fixed order:
// the list is built on first use, whoever comes first.
std::vector<std::pair<std::string, Fill>> &groups() {
  static std::vector<std::pair<std::string, Fill>> g;
  return g;
}

// The screen being drawn; null between screens.
struct Watch {
  Screen screen;
  // Set by lcdFlip. Until then a key wait does not count as the finished screen.
  bool flipped = false;
  // Once set, nothing more is noted and the callback is not run again.
  bool caught = false;
  // Points at the argument of draw(), so it is valid only while draw() runs.
  const std::function<void(const Screen &)> *onCaught = nullptr;
};
// Recursive because catchNow runs the caller's callback with the lock held, and that callback may
// call a wrapped function that locks again.
std::recursive_mutex g_mutex;
Watch *g_watch;
thread_local int t_inside;  // library calls made by the library itself pass through

// The functions at the end of the file take the place of the library's; RTLD_NEXT finds the
// definition they hide. F must be the exact type of that function, since the cast is not checked.
// There is one cache for each F.
template <typename F>
F real(const char *name) {
  static std::map<std::string, void *> cache;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  // A new name gets a null entry, which means not looked up yet.
  void *&p = cache[name];
  if (!p) p = dlsym(RTLD_NEXT, name);
  if (!p) {
    fprintf(stderr, "gallery: no library function %s\n", name);
    abort();
  }
  return reinterpret_cast<F>(p);
}

// Held around a call of the real function. A counter rather than a flag, so that leaving an inner
// call does not end the outer one.
struct Inside {
  Inside() { t_inside++; }
  ~Inside() { t_inside--; }
};

Watch *watching() { return t_inside == 0 ? g_watch : nullptr; }

void catchNow(Watch *w) {
  if (w->caught) return;
  // Set before the callback, so that a key wait inside it cannot start it again.
  w->caught = true;
  (*w->onCaught)(w->screen);
}

// Whether the screen is complete when it asks for a key: it has shown something.
bool keyWait() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Watch *w = watching();
  if (!w) return false;
  if (w->flipped) catchNow(w);
  // Stays true for later waits too, so a screen that asks again after the first cancel gets
  // another.
  return w->flipped;
}

unsigned fgArgb() {
  unsigned char b[4];
  LcdColor c;
  lcdGetFgColor(b, &c);
  // Bytes ff 10 20 30 give 0xff102030.
  return (unsigned)b[0] << 24 | (unsigned)b[1] << 16 | (unsigned)b[2] << 8 | b[3];
}

// The font lcdDisplay takes for a mode.
IDirectFBFont *modeFont(int mode) {
  // The order decides when several bits are set: mode 0x00c takes font 8, not 4.
  if (mode & 0x001) return lcdGetFontExt(1);
  if (mode & 0x002) return lcdGetFontExt(2);
  if (mode & 0x008) return lcdGetFontExt(8);
  if (mode & 0x004) return lcdGetFontExt(4);
  return lcdGetFontExt(0);
}

void noteText(int x, int line, int mode, const char *text) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Watch *w = watching();
  if (!w || w->caught) return;
  IDirectFBFont *font = modeFont(mode);
  if (!font) return;
  int h = 0, W = 0, H = 0;
  font->GetHeight(font, &h);
  lcdGetSize(&W, &H);
  int unit = (mode & 0x001) ? (h - 1) / 2 : h - 1;
  // With 0x400 the line is already a pixel row.
  int y = (mode & 0x400) ? line : line * unit;
  const char *file = nullptr;
  int size = 0;
  void *user = nullptr;
  dfb_get_font_info(font, &file, &size, &user);
  for (const char *p = text;;) {
    const char *end = strchr(p, '\n');
    std::string part = end ? std::string(p, end) : std::string(p);
    int width = 0;
    font->GetStringWidth(font, part.c_str(), -1, &width);
    Text t;
    t.text = part;
    // Right-aligned is tested before centred. In a 320 wide window, a text 100 wide starts at 220
    // with 0x200 and at 110 with 0x040.
    t.x = (mode & 0x200) ? W - width : (mode & 0x040) ? (W - width) / 2 : x;
    t.y = y;
    t.font = font;
    t.fontFile = file ? file : "";
    t.fontSize = size;
    t.argb = (mode & 0x090) ? 0 : fgArgb();  // inverse bars draw in the background colour
    // An empty part is not noted, but still moves the next one down a row.
    if (!part.empty()) w->screen.texts.push_back(t);
    if (!end) break;
    p = end + 1;
    y += h - 1;
  }
}

std::vector<std::pair<std::string, Fill>> &printGroups() {
  static std::vector<std::pair<std::string, Fill>> g;
  return g;
}

std::vector<std::pair<std::string, std::function<void()>>> entriesOf(std::vector<std::pair<std::string, Fill>> g) {
  // Works on a copy, so the registry keeps its order. The stable sort leaves groups of the same
  // name in the order they were registered.
  std::stable_sort(g.begin(), g.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  Adder add;
  for (auto &[name, fill] : g) fill(add);
  return add.entries;
}

std::string jobFile(int n, const char *ext) {
  const char *root = getenv("TERMINAL_ROOT");
  char name[32];
  // Job 7 gives "/printed/0007.png".
  snprintf(name, sizeof name, "/printed/%04d.%s", n, ext);
  return std::string(root ? root : ".") + name;
}

int jobCount() {
  // Jobs are numbered from 1 without gaps; counting stops at the first number that has no picture.
  int n = 0;
  while (access(jobFile(n + 1, "png").c_str(), F_OK) == 0) ++n;
  return n;
}

bool readJob(int n, PrintJob &j) {
  j.png = jobFile(n, "png");
  FILE *f = fopen(j.png.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // A libpng error jumps back here with a nonzero value; the block is then skipped and ok stays
  // false.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    // These four bring any picture to 8-bit RGB without alpha. The x * 3 in the loop below relies
    // on three bytes a pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Must come after the conversions and before the row size is asked for, which would otherwise
    // describe the file's own format.
    png_read_update_info(png, info);
    j.width = (int)png_get_image_width(png, info);
    j.height = (int)png_get_image_height(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    std::vector<unsigned char> rows(stride * (size_t)j.height);
    std::vector<png_bytep> at((size_t)j.height);
    for (int y = 0; y < j.height; y++) at[(size_t)y] = rows.data() + stride * (size_t)y;
    png_read_image(png, at.data());
    j.ink.assign((size_t)j.width * (size_t)j.height, 0);
    // The first of the three bytes decides: 127 is ink, 128 is paper.
    for (int y = 0; y < j.height; y++)
      for (int x = 0; x < j.width; x++) j.ink[(size_t)y * j.width + x] = at[(size_t)y][x * 3] < 128;
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  j.lines = printed::ReadTranscript(jobFile(n, "txt"));
  return ok;
}

}  // namespace

void Adder::operator()(const std::string &name, std::function<void()> draw) {
  entries.emplace_back(name, std::move(draw));
}

// Keeps fill without running it. The screens are added when screens() is called, so nothing is
// drawn before main.
Registrar::Registrar(const char *group, void (*fill)(Adder &)) { groups().emplace_back(group, fill); }

PrintRegistrar::PrintRegistrar(const char *group, void (*fill)(Adder &)) { printGroups().emplace_back(group, fill); }

std::vector<std::pair<std::string, std::function<void()>>> screens() { return entriesOf(groups()); }

std::vector<std::pair<std::string, std::function<void()>>> prints() { return entriesOf(printGroups()); }

std::vector<PrintJob> printJobs(const std::function<void()> &fn) {
  // New jobs are those above the old count: with 3 before and 5 after, jobs 4 and 5 are read. One
  // that cannot be read is left out.
  const int before = jobCount();
  fn();
  std::vector<PrintJob> jobs;
  for (int n = before + 1; n <= jobCount(); n++) {
    PrintJob j;
    if (readJob(n, j)) jobs.push_back(std::move(j));
  }
  return jobs;
}

namespace {

// libpng's errors jump back here: nothing with a destructor lives in this frame.
bool writeRows(FILE *f, int w, int h, const PrintJob *jobs, size_t count, unsigned char *row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t k = 0; k < count; k++)
      for (int y = 0; y < jobs[k].height; y++) {
        // Ink becomes black, 0. A job narrower than the strip is filled up with white on its
        // right.
        for (int x = 0; x < w; x++) row[x] = x < jobs[k].width && jobs[k].at(x, y) ? 0 : 255;
        png_write_row(png, row);
      }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

bool writeStrip(const std::vector<PrintJob> &jobs, const std::string &file) {
  int w = 0, h = 0;
  // As wide as the widest job and as high as all together: 384x100 and 300x50 give 384x150.
  for (const PrintJob &j : jobs) w = std::max(w, j.width), h += j.height;
  if (w == 0 || h == 0) return false;
  FILE *f = fopen(file.c_str(), "wb");
  if (!f) return false;
  // The row belongs to this frame, so a jump inside writeRows does not skip its destructor.
  std::vector<unsigned char> row((size_t)w);
  bool ok = writeRows(f, w, h, jobs.data(), jobs.size(), row.data());
  // fclose stands first so that the file is closed even when writing failed.
  return fclose(f) == 0 && ok;
}

void draw(const std::string &name, const std::function<void()> &fn, const std::function<void(const Screen &)> &caught) {
  Watch w;
  w.screen.name = name;
  w.onCaught = &caught;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_watch = &w;
  }
  // Run without the lock, which the wrapped calls take for themselves. w lives on this stack, so
  // g_watch has to be cleared before returning.
  fn();
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  catchNow(&w);  // a screen that returns without a key wait is complete when it returns
  g_watch = nullptr;
}

}  // namespace gallery

using gallery::Inside;
using gallery::real;

extern "C" {

int kbhit(void) {
  // Reports a key, so that a polling screen goes on to read it and gets the cancel key.
  if (gallery::keyWait()) return 1;
  Inside in;
  // Inside is already in force here, so watching() gives null; the test of g_watch is what answers
  // "no key" before the first flip.
  return gallery::watching() || gallery::g_watch ? 0 : real<int (*)(void)>("kbhit")();
}

int kbGetKey(void) {
  // While a screen is watched the real read is not reached, even before a flip, so it cannot block
  // the run.
  if (gallery::keyWait() || gallery::g_watch) return 27;
  Inside in;
  return real<int (*)(void)>("kbGetKey")();
}

int kbGetKeyMs(int ms) {
  if (gallery::keyWait() || gallery::g_watch) return 27;
  Inside in;
  return real<int (*)(int)>("kbGetKeyMs")(ms);
}

int lcdFlip(void) {
  int r;
  {
    // Its own block, because watching() gives null while Inside is alive and the flip would go
    // unnoticed.
    Inside in;
    r = real<int (*)(void)>("lcdFlip")();
  }
  std::lock_guard<std::recursive_mutex> lock(gallery::g_mutex);
  if (gallery::Watch *w = gallery::watching()) w->flipped = true;
  return r;
}

int lcdCls(void) {
  {
    std::lock_guard<std::recursive_mutex> lock(gallery::g_mutex);
    if (gallery::Watch *w = gallery::watching(); w && !w->caught) {
      // A clear wipes the notes as well, so the record holds what was drawn since the last one. A
      // screen already caught keeps its record.
      w->screen.texts.clear();
      w->screen.pictures.clear();
      w->screen.frames.clear();
    }
  }
  Inside in;
  return real<int (*)(void)>("lcdCls")();
}

int lcdDisplay(int x, int line, int mode, const char *format, ...) {
  char text[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  gallery::noteText(x, line, mode, text);
  Inside in;
  // Passed through "%s", since the text is already formatted and a percent sign in it must not be
  // read as a format again.
  return real<int (*)(int, int, int, const char *, ...)>("lcdDisplay")(x, line, mode, "%s", text);
}

int lcdDrawPicture(int x, int y, int w, int h, const char *path) {
  {
    std::lock_guard<std::recursive_mutex> lock(gallery::g_mutex);
    if (gallery::Watch *wa = gallery::watching(); wa && !wa->caught && path)
      wa->screen.pictures.push_back({path, {x, y, w, h}});
  }
  Inside in;
  return real<int (*)(int, int, int, int, const char *)>("lcdDrawPicture")(x, y, w, h, path);
}

int lcdDrawRect(int x, int y, int w, int h, LcdColor frame, LcdColor fill) {
  {
    std::lock_guard<std::recursive_mutex> lock(gallery::g_mutex);
    // Boxes in the background colour only clear: they are not things on the screen.
    if (gallery::Watch *wa = gallery::watching(); wa && !wa->caught) {
      LcdColor bg;
      unsigned char b[4];
      lcdGetBgColor(b, &bg);
      // Noted when either the frame or the filling differs from the background.
      if (frame != bg || fill != bg) wa->screen.frames.push_back({x, y, w, h});
    }
  }
  Inside in;
  return real<int (*)(int, int, int, int, LcdColor, LcdColor)>("lcdDrawRect")(x, y, w, h, frame, fill);
}

}  // extern "C"
