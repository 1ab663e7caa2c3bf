/*
 * Drives the simulator through its control socket and checks that keys, taps and the screen
 * picture get through to the display library, tslib and back. The fixture sets up one folder, one
 * control channel and one display for the whole suite, in that order, because it also checks the
 * answers given before the display exists. Each test sends text requests, then looks at the other
 * end: a key read, a decoded PNG or touch samples.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <directfb.h>
#include <tslib.h>

#include <string>
#include <vector>

#include "pos_display.h"
#include "simctl.h"
#include "simroot.h"
#include "varn.h"

namespace {

std::string g_root;

// One request on the control socket; the answer line and any bytes after it.
std::string request(const std::string &line, std::string *body = nullptr) {
  // Each request uses its own connection. The reply is read until end of file, so the call returns
  // only once the other side closes.
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%s", g_root.c_str(), SIM_CONTROL_SOCKET);
  if (connect(s, (struct sockaddr *)&addr, sizeof addr) != 0) {
    close(s);
    return "connect failed";
  }
  std::string req = line + "\n";
  EXPECT_EQ(write(s, req.data(), req.size()), (ssize_t)req.size());
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = read(s, buf, sizeof buf)) > 0) all.append(buf, n);
  close(s);
  // Splits at the first newline only, since PNG bytes may contain more: "ok 512" and a newline
  // before 512 bytes gives "ok 512" and a 512-byte body. Without a newline body stays untouched.
  size_t nl = all.find('\n');
  if (nl == std::string::npos) return all;
  if (body) *body = all.substr(nl + 1);
  return all.substr(0, nl);
}

class SimControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the X characters in place, so from here on g_root holds the real folder
    // name that request() builds its socket path from.
    g_root = ::testing::TempDir() + "simctlXXXXXX";
    ASSERT_NE(mkdtemp(&g_root[0]), nullptr);
    setenv(SIM_ROOT_ENV, g_root.c_str(), 1);
    setenv("DFBARGS", POS_DFBARGS, 1);
    // Nothing listens in the new folder yet; this text is request()'s own result for a refused
    // connection.
    ASSERT_EQ(request("ping"), "connect failed");
    ASSERT_EQ(simControlStart(), 0);
    // Before the display exists the channel answers, but has nothing to show.
    ASSERT_EQ(request("ping"), "ok starting");
    EXPECT_EQ(request("screen"), "error the display is not up yet");
    EXPECT_EQ(request("key 13"), "error the display is not up yet");

    int argc = 1;
    // Static, so that the argument strings outlive this function, as the library does.
    static char arg0[] = "simctl_test";
    static char *args[] = {arg0, nullptr};
    char **argv = args;
    testing::internal::CaptureStdout();  // the library's banner
    application_init(&argc, &argv);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(lcdGetSurface(), nullptr);
    ASSERT_EQ(request("ping"), "ok display");
  }
  // The library stays up until the process ends, as in the program.
  static void TearDownTestSuite() { system(("rm -rf '" + g_root + "'").c_str()); }
};

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Three bytes a pixel, row by row: in a 320-wide image (15, 28) starts at byte (28 * 320 + 15) *
  // 3 = 26925. The point must lie inside the image.
  const unsigned char *at(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

bool decode(const std::string &data, Image &img) {
  png_image im;
  memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&im, data.data(), data.size())) return false;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 320 x 240 in RGB needs 230400 bytes.
  im.format = PNG_FORMAT_RGB;
  img.width = im.width;
  img.height = im.height;
  img.rgb.resize(PNG_IMAGE_SIZE(im));
  return png_image_finish_read(&im, nullptr, img.rgb.data(), 0, nullptr) != 0;
}

TEST_F(SimControl, KeysReachTheLibrary) {
  const int codes[] = {13, 27, 8, 0xF002, 0xF00E, '7', 0xF202};
  for (int code : codes) {
    ASSERT_EQ(request("key " + std::to_string(code)), "ok");
    // "ok" is just the socket's answer; reading each key back before sending the next ties a
    // failure to one code.
    EXPECT_EQ(kbGetKeyMs(2000), code);
  }
  EXPECT_EQ(request("key"), "error unknown request");
  EXPECT_EQ(request("key 13 14"), "error unknown request");
  EXPECT_EQ(request("launch"), "error unknown request");
}

TEST_F(SimControl, ScreenShowsTheWindowBelowTheStatusBar) {
  IDirectFBSurface *s = lcdGetSurface();
  s->Clear(s, 255, 255, 255, 255);
  s->SetColor(s, 255, 0, 0, 255);
  s->FillRectangle(s, 10, 0, 20, 10);  // window row 0 is screen row 24
  lcdFlip();
  std::string png;
  std::string head = request("screen", &png);
  ASSERT_EQ(head, "ok " + std::to_string(png.size()));
  Image img;
  ASSERT_TRUE(decode(png, img));
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 240);
  // The box covers screen columns 10 to 29 and rows 24 to 33, so (15, 28) lies inside it.
  const unsigned char *red = img.at(15, 28), *white = img.at(100, 100), *bar = img.at(300, 2);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(white[0] + white[1] + white[2], 3 * 255);
  EXPECT_LT(bar[0], 100) << "the status bar is dark";
  EXPECT_EQ(img.at(15, 23)[1], img.at(200, 23)[1]) << "the red box starts below the bar";
}

// The list menus' marks are arrows: lit at the tip's middle only, across the
// whole width at the base; up points up, down points down.
TEST_F(SimControl, StatusBarArrowsPointTheirWay) {
  const struct {
    int icon, tip, base;  // the rows of the tip and of the base, screen rows
  } arrows[] = {{8, 5, 9}, {9, 17, 13}};
  for (auto &a : arrows) {
    SCOPED_TRACE(a.icon);
    // Just one arrow is lit per pass, because both are looked for in the same columns, 98 to 110.
    lcdSetIcon(8, a.icon == 8);
    lcdSetIcon(9, a.icon == 9);
    std::string png;
    Image img;
    ASSERT_EQ(request("screen", &png).substr(0, 3), "ok ");
    ASSERT_TRUE(decode(png, img));
    auto litIn = [&](int y) {
      int n = 0;
      for (int x = 98; x < 111; x++) n += img.at(x, y)[0] > 200;
      return n;
    };
    // A map of the area, printed only when a check below fails.
    std::string rows;
    for (int y = 2; y < 21; y++) {
      for (int x = 98; x < 111; x++) rows += img.at(x, y)[0] > 200 ? '#' : '.';
      rows += '\n';
    }
    SCOPED_TRACE(rows);
    EXPECT_GE(litIn(a.tip), 1);
    EXPECT_LE(litIn(a.tip), 2);
    EXPECT_GE(litIn(a.base), 8);
  }
  lcdSetIcon(8, 0);
  lcdSetIcon(9, 0);
}

TEST_F(SimControl, StatusBarShowsTheIcons) {
  auto printerMark = [](const Image &img) { return img.at(54, 12)[0]; };
  Image img;
  std::string png;
  // On first, then off, so the second pass shows that the mark really goes out.
  for (int state : {1, 0}) {
    lcdSetIcon(3, state);  // the printer icon
    ASSERT_EQ(request("screen", &png).substr(0, 3), "ok ");
    ASSERT_TRUE(decode(png, img));
    if (state) EXPECT_GT(printerMark(img), 200) << "the printer mark is lit";
    else EXPECT_LT(printerMark(img), 100) << "the printer mark is dark";
  }
}

TEST_F(SimControl, TapsReachTslib) {
  char dev[512];
  ASSERT_NE(simPath(SIM_TOUCH_DEVICE, dev, sizeof dev), nullptr);
  struct tsdev *ts = ts_open(dev, 1);
  ASSERT_NE(ts, nullptr);
  ASSERT_EQ(ts_config(ts), 0);
  // The panel's driver sets the line up at its first read and drops what came before.
  struct ts_sample none;
  EXPECT_LE(ts_read(ts, &none, 1), 0);
  ASSERT_EQ(request("touch 100 50"), "ok");
  std::vector<struct ts_sample> got;
  // Opened non-blocking, so the loop polls until a sample with zero pressure, the release,
  // arrives.
  for (int i = 0; i < 6000 && (got.empty() || got.back().pressure != 0); ++i) {  // up to 30 s
    struct ts_sample s;
    if (ts_read(ts, &s, 1) == 1) got.push_back(s);
    else usleep(5000);
  }
  ts_close(ts);
  // Press and release make at least two; stopping here also keeps front() and back() off an empty
  // vector.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front().x, 100);
  EXPECT_EQ(got.front().y, 50);
  EXPECT_NE(got.front().pressure, 0u);
  EXPECT_EQ(got.back().pressure, 0u);
  // Columns run from 0 to 319, so 320 is the first one outside.
  EXPECT_EQ(request("touch 320 10"), "error the point lies outside the 320 x 240 screen");
  EXPECT_EQ(request("touch 1"), "error unknown request");
}

}  // namespace
