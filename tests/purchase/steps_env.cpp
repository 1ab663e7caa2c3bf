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

Shown runScreens(const std::function<int()> &fn, const std::vector<std::vector<int>> &answers) {
  Shown out;
  UIDispCls();
  UIDispFlip();
  st::Shot before = st::shot();
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    for (const std::vector<int> &keys : answers) {
      st::Shot s;
      if (!probe::awaitNewScreen(before, s, done, 30000)) return;
      before = s;
      if (!out.settled) out.shot = s;
      out.settled = true;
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
