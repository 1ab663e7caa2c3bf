// Drawing and key reading from two threads at once go through the library's
// one screen lock.
#include <atomic>
#include <thread>
#include <vector>

#include "screen_env.h"

using namespace vt;

TEST(ScreenThreads, DrawAndReadKeysFromTwoThreads) {
  drain();
  const int kKeys = 60;
  std::atomic<bool> done{false};
  std::thread drawer([&] {
    int n = 0;
    while (!done) {
      lcdSetBgColor(n & 1 ? -1 : 255);
      lcdCls();
      lcdDisplay(0, 2, 0x041, "pass %d", n);
      lcdDisplay(0, 4, 0x801, "line %d", n);
      lcdClrLine(5, 6);
      lcdFlip();
      n++;
    }
  });
  std::vector<int> got;
  std::thread reader([&] {
    while ((int)got.size() < kKeys) {
      // However slowly the keys come on a loaded machine.
      int k = kbGetKeyMs(60000);
      if (!k) break;
      got.push_back(k);
      lcdDisplay(0, 0, 0, "key %d", k);
    }
  });
  for (int i = 0; i < kKeys; i++) {
    sendKey('0' + i % 10);
    sendKey('0' + i % 10, DWET_KEYUP);
    if (i % 7 == 0) {
      lcdDisplay(10, 6, 0x001, "main %d", i);
      lcdFlip();
    }
  }
  reader.join();
  done = true;
  drawer.join();
  ASSERT_EQ((int)got.size(), kKeys);
  for (int i = 0; i < kKeys; i++) EXPECT_EQ(got[i], '0' + i % 10);
}
