#include "steps_env.h"

#include <string.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace ps {

void put(const char *key, const std::string &value) {
  ASSERT_EQ(PutCfgData(key, value.c_str(), (int)value.size()), 0) << key;
}

void newRecord(int type, const char *pan, const char *amount12) {
  ClearTranObjs();
  ResetTran();
  g_TranObj.TransType = type;
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F2), 20, "%s", pan);
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F4), 13, "%s", amount12);
}

bool sameScreen(const st::Shot &a, const st::Shot &b) {
  if (a.width != b.width || a.height != b.height) return false;
  size_t from = (size_t)st::Shot::kStatusBar * a.width;
  return memcmp(a.px.data() + from, b.px.data() + from, (a.px.size() - from) * sizeof(unsigned)) == 0;
}

Shown runScreens(const std::function<int()> &fn, const std::vector<std::vector<int>> &answers) {
  Shown out;
  UIDispCls();
  UIDispFlip();
  st::Shot before = st::shot();
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    for (const std::vector<int> &keys : answers) {
      st::Shot last = before;
      bool settled = false;
      unsigned start = st::now();
      while (!done && st::now() - start < 20000) {
        usleep(60 * 1000);
        st::Shot s = st::shot();
        if (!sameScreen(s, before) && sameScreen(s, last)) {
          settled = true;
          before = s;
          if (!out.settled) out.shot = s;
          out.settled = true;
          break;
        }
        last = s;
      }
      if (done || !settled) return;
      // A screen empties the keyboard after it has drawn: type once it looks for keys.
      probe::awaitKeyWait(5000);
      if (keys.size() == 1 && keys[0] < 0) {
        st::touch(-keys[0] >> 12, -keys[0] & 0xFFF);
      } else {
        st::sendKeys(keys);
      }
    }
  });
  out.result = fn();
  done = true;
  watcher.join();
  return out;
}

Shown runShown(const std::function<int()> &fn, const std::vector<int> &keys) { return runScreens(fn, {keys}); }

Shown runTouched(const std::function<int()> &fn, int x, int y) { return runScreens(fn, {{-(x << 12 | y)}}); }

std::string stdoutOf(const std::function<void()> &fn) {
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

}  // namespace ps
