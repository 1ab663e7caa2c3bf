#include "screen_env.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "display_sim.h"
#include "pos_system.h"

namespace vt {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kNazliBold[] = "/usr/share/fonts/truetype/farsiweb/nazlib.ttf";
const char kWqy[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

namespace {
std::string g_root;
// A second buffer on the foreground window. DirectFB's dispatcher hands each
// event to the newest buffer first and to the library's right after, in the
// same pass: once the witness has it, the library has it a moment later.
IDirectFBEventBuffer *g_witness;

void mkdirs(const std::string &path) {
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

IDirectFBSurface *g_layerSurface;

IDirectFBSurface *layerSurface() {
  IDirectFBSurface *&s = g_layerSurface;
  if (!s) {
    IDirectFBDisplayLayer *layer = dfb_get_primay_layer();
    if (!layer) return nullptr;
    layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
    if (layer->GetSurface(layer, &s) != DFB_OK) s = nullptr;
  }
  return s;
}

class Env : public ::testing::Environment {
 public:
  void SetUp() override { startLibrary(); }
  void TearDown() override { stopLibrary(); }
};
}  // namespace

const std::string &root() { return g_root; }

void startLibrary() {
  if (dfb_get_directfb()) return;
  char tmpl[] = "/tmp/varn-display-XXXXXX";
  const char *dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  g_root = dir;
  std::string fonts = g_root + "/usr/share/fonts";
  mkdirs(fonts);
  struct {
    const char *name, *target;
  } links[] = {{"DudOved-8.ttf", kDejaVu},
               {"DudOved-16.ttf", kDejaVu},
               {"DudOved-24.ttf", kDejaVu},
               {"wqy-microhei.ttf", kWqy}};
  for (auto &l : links) ASSERT_EQ(symlink(l.target, (fonts + "/" + l.name).c_str()), 0);
  // Debian's own fonts under their usual paths, for the tests' own fonts.
  ASSERT_EQ(symlink("/usr/share/fonts/truetype", (fonts + "/truetype").c_str()), 0);
  setenv("TERMINAL_ROOT", dir, 1);
  setenv("DFBARGS", SIM_DFBARGS, 1);
  static char arg0[] = "varn-test";
  static char *argv0[] = {arg0, nullptr};
  int argc = 1;
  char **argv = argv0;
  testing::internal::CaptureStdout();
  application_init(&argc, &argv);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(dfb_get_directfb(), nullptr);
  IDirectFBWindow *w = lcdGetFgWindow();
  ASSERT_EQ(w->CreateEventBuffer(w, &g_witness), DFB_OK);
}

void stopLibrary() {
  if (g_witness) g_witness->Release(g_witness);
  g_witness = nullptr;
  if (g_layerSurface) g_layerSurface->Release(g_layerSurface);
  g_layerSurface = nullptr;
  if (!g_root.empty()) {
    std::string cmd = "rm -rf '" + g_root + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
}

int Shot::sys_get_status_bar_height_() { return sys_get_status_bar_height(); }

unsigned argbOf(LcdColor c) {
  unsigned char b[4];
  memcpy(b, &c, 4);
  return (unsigned)b[0] << 24 | (unsigned)b[1] << 16 | (unsigned)b[2] << 8 | b[3];
}

LcdColor colour(int a, int r, int g, int b) {
  unsigned char v[4] = {(unsigned char)a, (unsigned char)r, (unsigned char)g, (unsigned char)b};
  LcdColor c;
  memcpy(&c, v, 4);
  return c;
}

Shot shot() {
  Shot out;
  IDirectFBSurface *s = layerSurface();
  if (!s) return out;
  lcdLock();
  s->GetSize(s, &out.width, &out.height);
  void *data;
  int pitch;
  if (s->Lock(s, DSLF_READ, &data, &pitch) == DFB_OK) {
    out.px.resize((size_t)out.width * out.height);
    for (int y = 0; y < out.height; y++)
      memcpy(&out.px[(size_t)y * out.width], (char *)data + (size_t)y * pitch, out.width * 4);
    s->Unlock(s);
  }
  lcdUnlock();
  return out;
}

Box boxOf(const Shot &s, unsigned argb, bool invert) {
  Box b;
  int top = Shot::sys_get_status_bar_height_();
  for (int y = top; y < s.height; y++)
    for (int x = 0; x < s.width; x++)
      if ((s.at(x, y) == argb) != invert) {
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y - top);
        b.y2 = std::max(b.y2, y - top);
      }
  return b;
}

Box boxNear(const Shot &s, unsigned argb, int tol) {
  Box b;
  int top = Shot::sys_get_status_bar_height_();
  for (int y = top; y < s.height; y++)
    for (int x = 0; x < s.width; x++) {
      unsigned p = s.at(x, y);
      bool near = true;
      for (int k = 0; k < 32; k += 8)
        near = near && abs((int)((p >> k) & 0xff) - (int)((argb >> k) & 0xff)) <= tol;
      if (near) {
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y - top);
        b.y2 = std::max(b.y2, y - top);
      }
    }
  return b;
}

int countOther(const Shot &s, const Box &b, unsigned argb) {
  int n = 0;
  for (int y = b.y1; y <= b.y2; y++)
    for (int x = b.x1; x <= b.x2; x++)
      if (s.app(x, y) != argb) n++;
  return n;
}

void sendKey(int symbol, DFBWindowEventType type) {
  IDirectFBWindow *w = lcdGetFgWindow();
  ASSERT_NE(w, nullptr);
  DFBWindowEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.clazz = DFEC_WINDOW;
  ev.type = type;
  ev.flags = DWEF_NONE;
  ev.key_symbol = (DFBInputDeviceKeySymbol)symbol;
  ASSERT_EQ(w->SendEvent(w, &ev), DFB_OK);
  for (int i = 0; i < 500; i++) {
    if (g_witness->WaitForEventWithTimeout(g_witness, 0, 10) != DFB_OK) continue;
    DFBEvent got;
    while (g_witness->GetEvent(g_witness, &got) == DFB_OK)
      if (got.clazz == DFEC_WINDOW && got.window.type == type &&
          (int)got.window.key_symbol == symbol) {
        usleep(20 * 1000);
        return;
      }
  }
  FAIL() << "key event not delivered";
}

void drain() { kbFlush(); }

namespace {
unsigned crc32(const unsigned char *p, size_t n, unsigned crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; i++) {
    crc ^= p[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1));
  }
  return ~crc;
}
void be32(std::string &s, unsigned v) {
  for (int i = 3; i >= 0; i--) s += (char)(v >> (8 * i));
}
void chunk(std::string &out, const char *type, const std::string &data) {
  be32(out, (unsigned)data.size());
  std::string td = std::string(type, 4) + data;
  out += td;
  be32(out, crc32((const unsigned char *)td.data(), td.size()));
}
}  // namespace

void writePng(const std::string &path, int w, int h, unsigned argb) {
  std::string raw;
  for (int y = 0; y < h; y++) {
    raw += '\0';
    for (int x = 0; x < w; x++) {
      raw += (char)(argb >> 16);
      raw += (char)(argb >> 8);
      raw += (char)argb;
      raw += (char)(argb >> 24);
    }
  }
  // zlib stream of stored blocks
  std::string z = "\x78\x01";
  for (size_t off = 0; off < raw.size() || off == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - off);
    bool last = off + n == raw.size();
    z += (char)(last ? 1 : 0);
    z += (char)(n & 0xff);
    z += (char)(n >> 8);
    z += (char)(~n & 0xff);
    z += (char)((~n >> 8) & 0xff);
    z += raw.substr(off, n);
    off += n;
    if (last) break;
  }
  unsigned a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, b << 16 | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

size_t logMark() { return logSince(0).size(); }

std::vector<std::string> logSince(size_t mark) {
  std::vector<std::string> lines;
  std::ifstream in(g_root + "/terminal.log");
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  if (mark >= lines.size()) return {};
  return std::vector<std::string>(lines.begin() + mark, lines.end());
}

}  // namespace vt

static ::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new vt::Env);
