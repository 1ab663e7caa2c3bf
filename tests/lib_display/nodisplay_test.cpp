// Without a display (DirectFB does not start) every call is safe, and the
// platform picks DirectFB's headless system for a simulated terminal.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "pos_display.h"
#include "varn.h"

// Run as a child with VARN_SHOW_DFBARGS set: print what the platform chose.
__attribute__((constructor)) static void showDfbArgs() {
  if (!getenv("VARN_SHOW_DFBARGS")) return;
  const char *a = getenv("DFBARGS");
  printf("%s", a ? a : "(unset)");
  fflush(stdout);
  _exit(0);
}

namespace {
std::string childDfbArgs(const std::string &env) {
  std::string cmd =
      "env -u DFBARGS -u TERMINAL_ROOT " + env + " VARN_SHOW_DFBARGS=1 /proc/" + std::to_string(getpid()) + "/exe";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::string out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
}  // namespace

TEST(DisplaySystem, SimulatedTerminalIsHeadless) {
  EXPECT_EQ(childDfbArgs("TERMINAL_ROOT=/tmp/t DFBARGS=system=x11"), POS_DFBARGS);
  EXPECT_EQ(childDfbArgs("DFBARGS=system=fbdev"), "system=fbdev");
  if (access("/dev/fb0", F_OK) != 0) {
    EXPECT_EQ(childDfbArgs(""), POS_DFBARGS);
  }
  EXPECT_NE(std::string(POS_DFBARGS).find("system=dummy,mode=320x240"), std::string::npos);
}

TEST(DisplaySystem, CallsAreSafeWithoutADisplay) {
  // A malformed option makes DirectFBInit fail. (A DirectFBCreate that fails
  // takes the process down inside DirectFB's own dispatcher thread.)
  setenv("DFBARGS", "quiet,mode=garbage", 1);
  int argc = 0;
  char **argv = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(application_init(&argc, &argv), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lcdGetSurface(), nullptr);
  EXPECT_EQ(lcdGetFgWindow(), nullptr);
  int w = -1, h = -1;
  lcdGetSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(lcdCls(), -1);
  EXPECT_EQ(lcdDisplay(0, 0, 0x41, "x"), -1);
  EXPECT_EQ(lcdPrintf("x"), -1);
  EXPECT_EQ(lcdFlip(), -1);
  EXPECT_EQ(lcdClrLine(2, 7), -1);
  EXPECT_EQ(lcdDrawPicture(0, 0, 0, 0, "/no/such.png"), -2);
  IDirectFBSurface *snap = (IDirectFBSurface *)1;
  EXPECT_EQ(lcd_store(&snap), -1);
  EXPECT_EQ(snap, nullptr);
  EXPECT_EQ(lcdGetFontHeight(), -1);
  EXPECT_EQ(dfb_create_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16, nullptr), nullptr);
  EXPECT_EQ(lcdGetFontExt(1), nullptr);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbCheckKey(), 0);
  EXPECT_EQ(kbGetKey(), 0);
  EXPECT_EQ(kbGetKeyMs(50), 0);
  EXPECT_EQ(kbGetKeyMs(-1), 0);
  kbFlush();
  char buf[8] = "";
  EXPECT_EQ(kbGetString(0, 0, 5, 100, buf), -1);
  lcdSetIcon(3, 1);
  EXPECT_EQ(application_exit(), 0);
}
