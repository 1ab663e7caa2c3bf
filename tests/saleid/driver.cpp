#include "driver.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include "IsoCodec.h"
#include "TranObj.h"
#include "ZAVUIDisplay.h"
#include "ZAVPOS.h"

namespace drv {
namespace {

const unsigned kGrey = 0xFF606060;
const unsigned kDeadlineMs = 30000;
// The step has returned: a last key (a cancel) need not change the screen.
std::atomic<bool> g_stepDone{false};

bool Same(const st::Shot &a, const st::Shot &b) { return a.px == b.px; }

// The next screen that holds still for stillMs and passes the test.
st::Shot Settled(const std::function<bool(const st::Shot &)> &ok, int stillMs = 200) {
  unsigned start = st::now();
  st::Shot prev = st::shot();
  while (st::now() - start < kDeadlineMs) {
    usleep((useconds_t)stillMs * 1000);
    st::Shot cur = st::shot();
    if (Same(cur, prev) && ok(cur)) return cur;
    prev = cur;
  }
  ADD_FAILURE() << "the screen the keys wait for did not show";
  return prev;
}

void Send(const std::string &keys) {
  for (char c : keys) st::sendKey(c == '\r' ? KEY_ENTER : c == '\x1b' ? KEY_CANCEL : c);
}

// Sends the key until the screen changes: a key that came before the dialog flushed
// its keys is lost.
st::Shot PressChanging(int key, const st::Shot &before) {
  for (int tries = 0; tries < 10; tries++) {
    st::sendKey(key);
    unsigned start = st::now();
    while (st::now() - start < 3000) {
      st::Shot cur = st::shot();
      if (g_stepDone) return cur;
      // The key's whole redraw, not the first pixels of it.
      if (!Same(cur, before)) return Settled([](const st::Shot &) { return true; });
      usleep(20 * 1000);
    }
  }
  ADD_FAILURE() << "key " << key << " changed nothing";
  return before;
}

}  // namespace

void Put(const char *key, const Str &value) { ASSERT_EQ(PutCfgData(key, value.c_str(), (int)value.size()), 0); }
Str Get(const char *key) {
  char buf[600] = "";
  GetCfgData(key, buf, sizeof buf);
  return buf;
}
void Amount(const char *amt) { IsoSetText(g_TranObj.IsoImage, 4, amt); }
void Pan(const char *pan) { IsoSetText(g_TranObj.IsoImage, 2, pan); }
Str Field(int n) { return (const char *)IsoSlot(g_TranObj.IsoImage, n); }

Act Type(const std::string &keys) { return {Act::TYPE, keys, 0}; }
Act Menu(int key) { return {Act::MENU, "", key}; }
Act More(int key) { return {Act::MORE, "", key}; }
Act Ask(int key) { return {Act::ASK, "", key}; }
Act Mark() { return {Act::MARK, "", 0}; }
Act Back() { return {Act::BACK, "", 0}; }

bool MenuShown(const st::Shot &s) {
  for (int k = 1; k <= 4; k++) {
    int y = 58 + 37 * (k - 1);
    for (int x = 100; x < 320; x++)
      if (s.app(x, y + 2) == kGrey) return true;
  }
  return false;
}

void Blank() {
  UIDispSetBgColor(2);
  UIDispCls();
  UIDispFlip();
}

int Play(const std::vector<Act> &acts, const std::function<int()> &step) {
  kbFlush();
  g_stepDone = false;
  Blank();
  st::Shot last = st::shot(), marked;
  // Screens a key was sent to: the next menu or question is a screen not seen before.
  std::vector<st::Shot> seen{last};
  std::thread player([&] {
    auto unseen = [&](const st::Shot &c) {
      for (const st::Shot &o : seen)
        if (Same(c, o)) return false;
      return true;
    };
    for (const Act &a : acts) {
      st::Shot s;
      switch (a.kind) {
        case Act::TYPE: Send(a.keys); continue;
        case Act::MENU: s = Settled([&](const st::Shot &c) { return MenuShown(c) && unseen(c); }); break;
        case Act::MORE: s = Settled([](const st::Shot &) { return true; }); break;
        case Act::ASK: s = Settled(unseen); break;
        case Act::MARK:
          marked = Settled(unseen);
          seen.push_back(marked);
          continue;
        case Act::BACK:
          Settled([&](const st::Shot &c) { return !Same(c, marked); });
          Settled([&](const st::Shot &c) { return Same(c, marked); });
          continue;
      }
      seen.push_back(s);
      last = PressChanging(a.key, s);
    }
  });
  int r = step();
  g_stepDone = true;
  player.join();
  return r;
}

}  // namespace drv
