/*
 * Gives the tests a running library inside a throwaway terminal root, and reads the screen and
 * event log back for them. The environment registered at the end calls startLibrary before the
 * first test and stopLibrary after the last; a test that shuts the library down itself calls the
 * same pair. The root path is shared state: startLibrary sets it, and the log helpers and the
 * clean-up use it. Box rows count from below the status bar.
 */
#include "screen_env.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pos_display.h"
#include "pos_system.h"

namespace vt {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kNazliBold[] = "/usr/share/fonts/truetype/farsiweb/nazlib.ttf";
const char kWqy[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

namespace {
std::string g_root;

void mkdirs(const std::string &path) {
  // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the empty
  // prefix before the leading slash, and a directory that already exists is ignored.
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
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
  } links[] = {
      {"DudOved-8.ttf", kDejaVu}, {"DudOved-16.ttf", kDejaVu}, {"DudOved-24.ttf", kDejaVu}, {"wqy-microhei.ttf", kWqy}};
  for (auto &l : links) ASSERT_EQ(symlink(l.target, (fonts + "/" + l.name).c_str()), 0);
  // Debian's own fonts under their usual paths, for the tests' own fonts.
  ASSERT_EQ(symlink("/usr/share/fonts/truetype", (fonts + "/truetype").c_str()), 0);
  // Both variables must be set before the library starts, since DirectFB reads DFBARGS as it
  // initialises.
  setenv("TERMINAL_ROOT", dir, 1);
  setenv("DFBARGS", POS_DFBARGS, 1);
  ASSERT_NO_FATAL_FAILURE(probe::initLibrary("varn-test"));
  probe::attachWitness();
}

// Leaves application_exit to the caller. A repeated call is harmless, as rm -f accepts a missing
// directory.
void stopLibrary() {
  probe::releaseProbes();
  if (!g_root.empty()) {
    std::string cmd = "rm -rf '" + g_root + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
}

// The word's bytes lie in memory as A, R, G, B, so colour(255, 10, 20, 30) gives 0xFF0A141E
// whatever the host's byte order.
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

// The box starts inverted, so the first match sets all four edges and no match leaves it empty.
Box boxOf(const Shot &s, unsigned argb, bool invert) {
  Box b;
  int top = sys_get_status_bar_height();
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
  int top = sys_get_status_bar_height();
  for (int y = top; y < s.height; y++)
    for (int x = 0; x < s.width; x++) {
      unsigned p = s.at(x, y);
      bool near = true;
      // Alpha is compared too, and a difference equal to tol still matches.
      for (int k = 0; k < 32; k += 8) near = near && abs((int)((p >> k) & 0xff) - (int)((argb >> k) & 0xff)) <= tol;
      if (near) {
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y - top);
        b.y2 = std::max(b.y2, y - top);
      }
    }
  return b;
}

// An empty box gives 0, as its first row lies past its last.
int countOther(const Shot &s, const Box &b, unsigned argb) {
  int n = 0;
  for (int y = b.y1; y <= b.y2; y++)
    for (int x = b.x1; x <= b.x2; x++)
      if (s.app(x, y) != argb) n++;
  return n;
}

void drain() { kbFlush(); }

void writePng(const std::string &path, int w, int h, unsigned argb) {
  std::vector<unsigned> px((size_t)w * h, argb);
  ASSERT_TRUE(probe::writePng(path, w, h, px.data())) << path;
}

// A mark is valid only until the next start, which makes a new root with its own log.
size_t logMark() { return probe::logMark(g_root); }
std::vector<std::string> logSince(size_t mark) { return probe::logSince(g_root, mark); }

}  // namespace vt

// Registered before main runs; gtest owns and deletes the object.
static ::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new vt::Env);
