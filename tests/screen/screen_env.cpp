#include "screen_env.h"

#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

namespace st {
namespace {

std::string g_root;
IDirectFBEventBuffer *g_witness;
IDirectFBSurface *g_layerSurface;
int g_touchMaster = -1;

void mkdirs(const std::string &path) {
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void link(const std::string &target, const std::string &path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path; }

IDirectFBSurface *layerSurface() {
  if (!g_layerSurface) {
    IDirectFBDisplayLayer *layer = dfb_get_primay_layer();
    if (!layer) return nullptr;
    layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
    if (layer->GetSurface(layer, &g_layerSurface) != DFB_OK) g_layerSurface = nullptr;
  }
  return g_layerSurface;
}

void start() {
  char tmpl[] = "/tmp/zav-screen-XXXXXX";
  const char *dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  g_root = dir;
  std::string fonts = g_root + "/usr/share/fonts";
  mkdirs(fonts);
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  link(dejavu + "DejaVuSans.ttf", fonts + "/DudOved-8.ttf");
  link(dejavu + "DejaVuSans.ttf", fonts + "/DudOved-16.ttf");
  link(dejavu + "DejaVuSans.ttf", fonts + "/DudOved-24.ttf");
  link("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", fonts + "/wqy-microhei.ttf");
  std::string home = g_root + "/home/user0";
  mkdirs(home + "/ZAVPOS");
  mkdirs(home + "/fonts");
  link("/usr/share/fonts/truetype/farsiweb/nazlib.ttf", home + "/fonts/koodakbd.ttf");
  link(dejavu + "DejaVuSansMono-Bold.ttf", home + "/fonts/courbd.ttf");
  link(ZAV_BINARY_DIR "/tests/screen/images", home + "/images");
  ASSERT_EQ(chdir((home + "/ZAVPOS").c_str()), 0);

  // The touch panel: tslib reads touchkit packets from a pseudo-terminal.
  int slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&g_touchMaster, &slave, name, nullptr, nullptr), 0);
  mkdirs(g_root + "/dev/input/by-path");
  link(name, g_root + "/dev/input/by-path/platform-touchscreen-event");
  std::ofstream(g_root + "/ts.conf") << "module_raw touchkit\n";
  setenv("TSLIB_CONFFILE", (g_root + "/ts.conf").c_str(), 1);
  unsetenv("TSLIB_TSDEVICE");
  unsetenv("TSLIB_FBDEVICE");

  setenv("TERMINAL_ROOT", dir, 1);
  static char arg0[] = "screen-test";
  static char *argv0[] = {arg0, nullptr};
  int argc = 1;
  char **argv = argv0;
  testing::internal::CaptureStdout();
  application_init(&argc, &argv);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(dfb_get_directfb(), nullptr);
  IDirectFBWindow *w = lcdGetFgWindow();
  ASSERT_EQ(w->CreateEventBuffer(w, &g_witness), DFB_OK);
  ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", "../appcfg/ZAVPOS.txt", nullptr), 0);

  // The display object as the splash screen sets it up.
  UIDispInit();
  UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
  UIDispGetSize(nullptr, nullptr);
  UIDispSetBgColor(2);
  UIDispSetFgColor(1);
  UIDispCls();
  UIDispFlip();
}

class Env : public ::testing::Environment {
public:
  void SetUp() override { start(); }
  void TearDown() override {
    if (g_witness) g_witness->Release(g_witness);
    if (g_layerSurface) g_layerSurface->Release(g_layerSurface);
    g_witness = nullptr;
    g_layerSurface = nullptr;
    // The library stays up until the process ends: DirectFB's teardown races its own
    // dispatcher thread, which is none of these tests' business.
    if (!g_root.empty() && !getenv("SCREEN_TEST_KEEP")) {
      std::string cmd = "rm -rf '" + g_root + "'";
      if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
  }
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Env);

void flushWitness(int symbol) {
  for (int i = 0; i < 500; i++) {
    if (g_witness->WaitForEventWithTimeout(g_witness, 0, 10) != DFB_OK) continue;
    DFBEvent got;
    while (g_witness->GetEvent(g_witness, &got) == DFB_OK)
      if (got.clazz == DFEC_WINDOW && got.window.type == DWET_KEYDOWN && (int)got.window.key_symbol == symbol) {
        usleep(2000);
        return;
      }
  }
  ADD_FAILURE() << "key event not delivered";
}

} // namespace

const std::string &root() { return g_root; }

unsigned argbOf(LcdColor c) {
  unsigned char b[4];
  memcpy(b, &c, 4);
  return (unsigned)b[0] << 24 | (unsigned)b[1] << 16 | (unsigned)b[2] << 8 | b[3];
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
      memcpy(&out.px[(size_t)y * out.width], (char *)data + (size_t)y * pitch, (size_t)out.width * 4);
    s->Unlock(s);
  }
  lcdUnlock();
  return out;
}

bool Shot::save(const std::string &path) const {
  std::string raw;
  for (int y = 0; y < height; y++) {
    raw += '\0';
    for (int x = 0; x < width; x++) {
      unsigned p = at(x, y);
      raw += (char)(p >> 16);
      raw += (char)(p >> 8);
      raw += (char)p;
      raw += (char)0xFF;
    }
  }
  uLongf zl = compressBound(raw.size());
  std::string z(zl, '\0');
  compress((Bytef *)&z[0], &zl, (const Bytef *)raw.data(), raw.size());
  z.resize(zl);
  auto be = [](unsigned v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[i] = (char)(v >> (24 - 8 * i));
    return s;
  };
  auto chunk = [&](const char *kind, const std::string &data) {
    std::string k(kind, 4);
    std::string body = k + data;
    return be((unsigned)data.size()) + body + be((unsigned)crc32(0, (const Bytef *)body.data(), (uInt)body.size()));
  };
  std::string ihdr = be((unsigned)width) + be((unsigned)height) + std::string("\x08\x06\x00\x00\x00", 5);
  std::ofstream f(path, std::ios::binary);
  f << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr) << chunk("IDAT", z) << chunk("IEND", "");
  return (bool)f;
}

Box inkBox(const Shot &s, int x, int y, int w, int h, unsigned argb) {
  Box b;
  for (int yy = y; yy < y + h; yy++)
    for (int xx = x; xx < x + w; xx++) {
      if (xx < 0 || yy < 0 || xx >= s.width || yy + 24 >= s.height) continue;
      if (s.app(xx, yy) != argb) {
        b.x1 = std::min(b.x1, xx);
        b.x2 = std::max(b.x2, xx);
        b.y1 = std::min(b.y1, yy);
        b.y2 = std::max(b.y2, yy);
      }
    }
  return b;
}

void sendKey(int symbol) {
  IDirectFBWindow *w = lcdGetFgWindow();
  ASSERT_NE(w, nullptr);
  DFBWindowEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.clazz = DFEC_WINDOW;
  ev.type = DWET_KEYDOWN;
  ev.key_symbol = (DFBInputDeviceKeySymbol)symbol;
  ASSERT_EQ(w->SendEvent(w, &ev), DFB_OK);
  flushWitness(symbol);
}

void sendKeys(const std::vector<int> &symbols) {
  for (int k : symbols) sendKey(k);
}

Typist::Typist(std::vector<std::pair<int, int>> delayAndKey)
    : th([list = std::move(delayAndKey)] {
        for (auto &[delay, key] : list) {
          usleep((useconds_t)delay * 1000);
          sendKey(key);
        }
      }) {}

Typist::~Typist() { th.join(); }

bool touchReady() { return g_touchMaster >= 0; }

void touch(int x, int y) {
  auto packet = [](int press, int x, int y) {
    unsigned char p[5] = {(unsigned char)(0x80 | press), (unsigned char)((x >> 7) & 0x7F), (unsigned char)(x & 0x7F),
                          (unsigned char)((y >> 7) & 0x7F), (unsigned char)(y & 0x7F)};
    return std::string((char *)p, 5);
  };
  std::string all = packet(1, x, y) + packet(1, x, y) + packet(1, x, y) + packet(0, x, y);
  ASSERT_EQ(write(g_touchMaster, all.data(), all.size()), (ssize_t)all.size());
}

size_t logMark() { return logSince(0).size(); }

std::vector<std::string> logSince(size_t mark) {
  std::ifstream f(g_root + "/terminal.log");
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(f, l)) lines.push_back(l);
  if (mark >= lines.size()) return {};
  return std::vector<std::string>(lines.begin() + (long)mark, lines.end());
}

std::vector<std::string> beepsSince(size_t mark) {
  std::vector<std::string> out;
  for (const std::string &l : logSince(mark)) {
    size_t at = l.find(" beep ");
    if (at != std::string::npos) out.push_back(l.substr(at + 6));
  }
  return out;
}

unsigned now() { return sysGetTimerCount(); }

} // namespace st
