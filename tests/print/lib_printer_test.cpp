// The library's printer surface on the simulated printer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "layer_probe.h"
#include "varn.h"

namespace {

std::string g_root;

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next library call.
void State(const std::string &text) { std::ofstream(g_root + "/printer.state") << text; }

// The library is started once for the suite, on a directory tree of its own. After each test the
// printer is closed and its state file emptied, so a test begins with a closed printer and has to
// call prnInit itself if it needs an open one.
class LibPrinter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/zav-libprn-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    g_root = tmpl;
    mkdir((g_root + "/usr").c_str(), 0755);
    mkdir((g_root + "/usr/share").c_str(), 0755);
    mkdir((g_root + "/usr/share/fonts").c_str(), 0755);
    for (const char *n : {"DudOved-8.ttf", "DudOved-16.ttf", "DudOved-24.ttf"})
      ASSERT_EQ(symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", (g_root + "/usr/share/fonts/" + n).c_str()),
                0);
    // The root and the font links have to be in place before initLibrary starts the library.
    setenv("TERMINAL_ROOT", g_root.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(probe::initLibrary("libprn-test"));
  }
  static void TearDownTestSuite() {
    // The negation uses the result of system, as a cast to void alone does not quiet GCC's
    // unused-result warning.
    if (!getenv("PRINT_TEST_KEEP")) (void)!system(("rm -rf '" + g_root + "'").c_str());
  }
  void TearDown() override {
    prnClose();
    State("");
  }
};

TEST_F(LibPrinter, StatusAndStartBeforeInitSayNotOpen) {
  EXPECT_EQ(prnStatus(), 4);
  EXPECT_EQ(prnStart(), 4);
  EXPECT_EQ(prnTemperature(), -19);
  EXPECT_EQ(prnGetSurface(), nullptr);
}

TEST_F(LibPrinter, StatusCodesInBitOrder) {
  ASSERT_EQ(prnInit(), 0);
  // The mixed states show which condition wins: 0x06 gives 8, as 0x02 alone does, and busy
  // together with paper out gives 1, the busy code.
  struct {
    const char *state;
    int code;
  } cases[] = {{"", 0},
               {"busy=1\n", 1},
               {"status=0x02\n", 8},
               {"paper=out\n", 2},
               {"status=0x06\n", 8},
               {"status=0x08\n", 16},
               {"status=0x40\n", 32},
               {"paper=out\nbusy=1\n", 1}};
  for (auto &c : cases) {
    State(c.state);
    EXPECT_EQ(prnStatus(), c.code) << c.state;
  }
}

TEST_F(LibPrinter, PrintsTheTextRowsOnTheDotWidth) {
  ASSERT_EQ(prnInit(), 0);
  IDirectFBSurface *s = prnGetSurface();
  ASSERT_NE(s, nullptr);
  int w = 0, h = 0;
  s->GetSize(s, &w, &h);
  EXPECT_EQ(w, 384);
  EXPECT_EQ(h, 3000);
  EXPECT_EQ(prnPrintf("RECEIPT %d", 42), 0);
  EXPECT_EQ(prnStart(), 0);
  std::string png = g_root + "/printed/0001.png";
  ASSERT_EQ(access(png.c_str(), F_OK), 0);
  // The zoom keeps the factors only in 1 to 9.
  prnSetFontZoom(0, 3);
  // Both factors are out of range, so the height factor stays at the 3 set by the call before.
  prnSetFontZoom(10, 10);
  EXPECT_EQ(prnPrintf("\nBIG"), 0);
  EXPECT_EQ(prnStart(), 0);
  ASSERT_EQ(access((g_root + "/printed/0002.png").c_str(), F_OK), 0);
  // The zoomed line is printed whole: three times the font's height below its top.
  IDirectFBFont *f = nullptr;
  ASSERT_EQ(s->GetFont(s, &f), DFB_OK);
  int fh = 0;
  f->GetHeight(f, &fh);
  f->Release(f);
  FILE *file = fopen((g_root + "/printed/0002.png").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char head[24];
  ASSERT_EQ(fread(head, 1, sizeof head, file), sizeof head);
  fclose(file);
  // The file starts with an 8-byte signature, then the chunk's length and type and the width, 4
  // bytes each, so the height is at bytes 20 to 23, highest byte first. 00 00 00 50 is 80 rows.
  int rows = head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23];  // IHDR height
  // One font height for the leading newline and three for the zoomed text: a height of 20 needs at
  // least 80 rows.
  EXPECT_GE(rows, fh + 3 * fh);
}

TEST_F(LibPrinter, FailedOpenLeavesItClosed) {
  State("open=fail\n");
  EXPECT_LT(prnInit(), 0);
  EXPECT_EQ(prnStatus(), 4);
  EXPECT_EQ(prnGetSurface(), nullptr);
  EXPECT_EQ(prnPrintf("x"), 0);
}

TEST_F(LibPrinter, ThermalPrinterFeedsNothingAtClose) {
  // Marked before the printer is opened, so that the log lines of opening and closing are both
  // searched.
  size_t mark = probe::logMark(g_root);
  ASSERT_EQ(prnInit(), 0);
  EXPECT_EQ(prnGetStep(), -1);
  prnClose();
  for (auto &l : probe::logSince(g_root, mark)) EXPECT_EQ(l.find("printer feed"), std::string::npos) << l;
}

}  // namespace

#include "printer.h"

// The expected values follow from a form of 798 steps and the second argument less the first. For
// 0 and 900 the paper is 102 steps into the second form, which leaves 696. For 700 and 100 the
// difference is -600, so 600 steps reach the boundary.
TEST(PrinterFeed, StepsToTheNextFormNeverNegativeNorAWholeForm) {
  EXPECT_EQ(prn_feed_steps(0, 100), 698);
  EXPECT_EQ(prn_feed_steps(0, 798), 0);
  EXPECT_EQ(prn_feed_steps(0, 900), 696);
  EXPECT_EQ(prn_feed_steps(0, 1596), 0);     // two forms: at a boundary, no extra form
  EXPECT_EQ(prn_feed_steps(700, 100), 600);  // a counter that wrapped
  EXPECT_EQ(prn_feed_steps(5, 5), 0);
}
