/*
 * Builds a temporary terminal tree, starts the library and display inside it, and removes it when
 * the tests end. A gtest environment registered during static initialisation calls start before
 * the first test, so a test program linked with this needs no set-up of its own. The paths stay
 * empty until start fills them, and start leaves the process in the install directory, which the
 * relative store paths in freshStore depend on.
 */
#include "term_env.h"

#include <directfb.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_display.h"
#include "pos_system.h"
#include "varn.h"

namespace idle {

namespace {
std::string g_root, g_install;

void run(const std::string &cmd) { ASSERT_EQ(system(cmd.c_str()), 0) << cmd; }

class Env : public ::testing::Environment {
 public:
  void SetUp() override { start(); }
  void TearDown() override {
    probe::releaseProbes();
    // Leaves the tree before deleting it, and skips the deletion if start never made one.
    if (chdir("/") == 0 && !g_root.empty()) system(("rm -rf '" + g_root + "'").c_str());
  }
};
::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Env);
}  // namespace

const std::string &root() { return g_root; }
const std::string &install() { return g_install; }

void start() {
  // An existing DirectFB instance means the set-up has run, so a further call does nothing.
  if (dfb_get_directfb()) return;
  char tmpl[] = "/tmp/zav-idle-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  g_root = tmpl;
  g_install = g_root + "/home/user0/ZAVPOS";
  std::string fonts = g_root + "/home/user0/fonts";
  run("mkdir -p '" + g_install + "' '" + fonts + "' '" + g_root + "/dev' '" + g_root + "/usr/share/fonts'");
  run("'" ZAV_SOURCE_DIR "/tools/make-pictures' '" + g_root + "/home/user0/images'");
  // The terminal's fonts, as tools/make-fonts places them.
  const std::string made = ZAV_BINARY_DIR "/fonts/";
  for (const char *f : {"koodakbd.ttf", "titr.ttf", "courbd.ttf"})
    ASSERT_EQ(symlink((made + f).c_str(), (fonts + "/" + f).c_str()), 0);
  const char *builtIn[] = {"DudOved-8.ttf", "DudOved-16.ttf", "DudOved-24.ttf", "wqy-microhei.ttf"};
  for (const char *f : builtIn) ASSERT_EQ(symlink((made + f).c_str(), (g_root + "/usr/share/fonts/" + f).c_str()), 0);
  ASSERT_EQ(chdir(g_install.c_str()), 0);
  setenv("TERMINAL_ROOT", g_root.c_str(), 1);
  // DirectFB reads DFBARGS while it initialises, so it must be set before initLibrary.
  setenv("DFBARGS", POS_DFBARGS, 1);
  ASSERT_NO_FATAL_FAILURE(probe::initLibrary("zav-idle-test"));
  UIDispInit();
  // As the splash does at start-up.
  UIDispGetSize(nullptr, nullptr);
  probe::attachWitness();
}

int countOther(const Shot &s, int x, int y, int w, int h, unsigned argb) {
  int n = 0;
  // The right and bottom edges are exclusive: a box of 300 by 150 counts at most 45000 pixels.
  for (int yy = y; yy < y + h; yy++)
    for (int xx = x; xx < x + w; xx++)
      if (s.app(xx, yy) != argb) n++;
  return n;
}

void sendKey(int symbol) { probe::sendKey(symbol); }

void freshStore() {
  // The result is ignored because the first call may find no store to remove.
  unlink("INTERNALCFG.XML");
  ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", "../appcfg/none.txt", nullptr), 0);
}

void put(const char *key, const char *value) { ASSERT_EQ(PutCfgData(key, value, (int)strlen(value)), 0); }

}  // namespace idle
