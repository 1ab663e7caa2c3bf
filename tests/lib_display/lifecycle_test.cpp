// The library stops with its last exit, leaves every call safe while it is
// stopped, and starts again.
#include <string.h>

#include <atomic>
#include <thread>

#include "kb_watch.h"
#include "layer_probe.h"
#include "screen_env.h"

using namespace vt;

TEST(Lifecycle, LastExitStopsAndAStartComesBack) {
  int argc = 0;
  char **argv = nullptr;
  testing::internal::CaptureStdout();
  application_init(&argc, &argv);
  testing::internal::GetCapturedStdout();
  stopLibrary();  // the test's own handles on the layer and the window
  application_exit();
  EXPECT_NE(dfb_get_directfb(), nullptr);
  application_exit();
  EXPECT_EQ(dfb_get_directfb(), nullptr);
  EXPECT_EQ(dfb_get_primay_layer(), nullptr);
  EXPECT_EQ(lcdGetSurface(), nullptr);
  EXPECT_EQ(lcdGetFgWindow(), nullptr);
  EXPECT_EQ(dfb_get_font_by_file("/usr/share/fonts/DudOved-16.ttf", 16, 0), nullptr);
  EXPECT_EQ(dfb_get_font_by_file("/usr/share/fonts/wqy-microhei.ttf", 16, 0), nullptr);
  EXPECT_EQ(application_exit(), 0);  // one too many does no harm

  startLibrary();
  ASSERT_NE(dfb_get_directfb(), nullptr);
  EXPECT_NE(lcdGetFontExt(2), nullptr);  // Hei 16 made again
  EXPECT_NE(lcdGetFontExt(0), nullptr);
  lcdSetBgColor(colour(255, 10, 20, 30));
  lcdCls();
  lcdFlip();
  EXPECT_EQ(shot().app(100, 100), 0xFF0A141Eu);
  sendKey('5');
  EXPECT_EQ(kbGetKey(), '5');
}

// A key wait on another thread when the last exit stops the library ends with
// no key, and the library starts again afterwards.
TEST(Lifecycle, LastExitEndsAKeyWaitOnAnotherThread) {
  stopLibrary();
  std::atomic<int> got{-1};
  const unsigned polls = kbEmptyPolls();
  std::thread reader([&] { got = kbGetKey(); });
  // Waiting: it has looked and found nothing, more than once.
  ASSERT_TRUE(probe::within(60000, [&] { return kbEmptyPolls() - polls >= 2; }));
  application_exit();
  if (!probe::within(60000, [&] { return got >= 0; })) {
    reader.detach();
    FAIL() << "the key wait did not end";
  }
  EXPECT_EQ(got, 0);
  reader.join();
  EXPECT_EQ(dfb_get_directfb(), nullptr);

  startLibrary();
  sendKey('7');
  EXPECT_EQ(kbGetKey(), '7');
}
