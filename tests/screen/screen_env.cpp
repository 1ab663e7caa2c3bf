#include "screen_env.h"

#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "kb_watch.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Tests that need more than the toolkit's pictures bring their own folder.
#ifndef ZAV_TEST_IMAGES
#define ZAV_TEST_IMAGES ZAV_BINARY_DIR "/tests/screen/images"
#endif

namespace st {
namespace {

std::string g_root;
int g_touchMaster = -1;

void mkdirs(const std::string &path) {
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void link(const std::string &target, const std::string &path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

void start() {
  char tmpl[] = "/tmp/zav-screen-XXXXXX";
  const char *dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  g_root = dir;
  std::string fonts = g_root + "/usr/share/fonts";
  mkdirs(fonts);
  // The terminal's fonts, as tools/make-fonts places them.
  const std::string made = ZAV_BINARY_DIR "/fonts/";
  for (const char *f : {"DudOved-8.ttf", "DudOved-16.ttf", "DudOved-24.ttf", "wqy-microhei.ttf"})
    link(made + f, fonts + "/" + f);
  std::string home = g_root + "/home/user0";
  mkdirs(home + "/ZAVPOS");
  mkdirs(home + "/fonts");
  for (const char *f : {"koodakbd.ttf", "courbd.ttf"}) link(made + f, home + "/fonts/" + f);
  link(ZAV_TEST_IMAGES, home + "/images");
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
  ASSERT_NO_FATAL_FAILURE(probe::initLibrary("screen-test"));
  probe::attachWitness();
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
    probe::releaseProbes();
    // The library stays up until the process ends: DirectFB's teardown races its own
    // dispatcher thread, which is none of these tests' business.
    if (!g_root.empty() && !getenv("SCREEN_TEST_KEEP")) {
      // Detached beep threads may still be writing the device log: remove again until
      // the folder is gone.
      std::string cmd = "rm -rf '" + g_root + "' 2>/dev/null";
      bool gone = false;
      for (int i = 0; i < 200 && !(gone = system(cmd.c_str()) == 0); i++) usleep(50000);
      if (!gone) ADD_FAILURE() << cmd;
    }
  }
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Env);

}  // namespace

const std::string &root() { return g_root; }

unsigned argbOf(LcdColor c) {
  unsigned char b[4];
  memcpy(b, &c, 4);
  return (unsigned)b[0] << 24 | (unsigned)b[1] << 16 | (unsigned)b[2] << 8 | b[3];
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

void sendKey(int symbol) { probe::sendKey(symbol, DWET_KEYDOWN); }

void sendKeys(const std::vector<int> &symbols) {
  for (int k : symbols) sendKey(k);
}

Typist::Typist(std::vector<std::pair<int, int>> delayAndKey)
    : done(std::make_shared<std::atomic<bool>>(false)), th([list = std::move(delayAndKey), done = done] {
        // Until a screen has looked for keys three times since now; false when
        // the screen under test has returned meanwhile (nothing is left to type).
        auto awaitScreen = [&] {
          unsigned from = kbEmptyPolls();
          while (kbEmptyPolls() - from < 3) {
            if (*done) return false;
            usleep(1000);
          }
          return true;
        };
        for (auto &[delay, key] : list) {
          // A pause counts from when the screen has done with the keys before;
          // a key after it, like the first key, goes once the screen looks for
          // keys, since a screen empties the keyboard when it starts.
          bool pause = delay >= kPauseMs || &key == &list.front().second;
          if (pause && !awaitScreen()) return;
          usleep((useconds_t)delay * 1000);
          if (pause && !awaitScreen()) return;
          sendKey(key);
        }
      }) {}

Typist::~Typist() {
  *done = true;
  th.join();
}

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

size_t logMark() { return probe::logMark(g_root); }
std::vector<std::string> logSince(size_t mark) { return probe::logSince(g_root, mark); }

std::vector<std::string> beepsSince(size_t mark) {
  std::vector<std::string> out;
  for (const std::string &l : logSince(mark)) {
    size_t at = l.find(" beep ");
    if (at != std::string::npos) out.push_back(l.substr(at + 6));
  }
  return out;
}

unsigned now() { return sysGetTimerCount(); }

}  // namespace st
