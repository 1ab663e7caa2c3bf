#include "driver.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include "IsoCodec.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "kb_watch.h"

namespace drv {
namespace {

const unsigned kDeadlineMs = 30000;
// The step has returned: a last key (a cancel) need not change the screen.
std::atomic<bool> g_stepDone{false};

// The status bar's clock and icons change on their own.
bool Same(const st::Shot &a, const st::Shot &b) { return probe::sameScreen(a, b); }

// Returns once the step looks for a key and finds none, three times since the
// call: its screen is drawn and whatever came before it is flushed. False when
// the step has returned instead.
bool Waiting() {
  const unsigned from = kbEmptyPolls();
  for (unsigned start = st::now(); st::now() - start < kDeadlineMs; usleep(1000)) {
    if (kbEmptyPolls() - from >= 3) return true;
    if (g_stepDone) return false;
  }
  ADD_FAILURE() << "no screen waits for a key";
  return false;
}

// Sends the key, once the step waits for one unless typed into the entry that
// took the last key, and returns once it is taken.
void Press(int key, bool wait = true) {
  if (wait && !Waiting()) return;
  const unsigned taken = kbKeysTaken();
  st::sendKey(key);
  for (unsigned start = st::now(); st::now() - start < kDeadlineMs; usleep(1000))
    if (kbKeysTaken() != taken || g_stepDone) return;
  ADD_FAILURE() << "key " << key << " was not taken";
}

int KeyOf(char c) { return c == '\r' ? KEY_ENTER : c == '\x1b' ? KEY_CANCEL : c; }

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
Act Shoot(st::Shot *into) { return {Act::SHOOT, "", 0, into}; }

void Blank() {
  UIDispSetBgColor(2);
  UIDispCls();
  UIDispFlip();
}

int Play(const std::vector<Act> &acts, const std::function<int()> &step) {
  kbFlush();
  g_stepDone = false;
  Blank();
  std::thread player([&] {
    st::Shot marked;
    for (const Act &a : acts) {
      switch (a.kind) {
        case Act::TYPE:
          for (size_t i = 0; i < a.keys.size(); i++) Press(KeyOf(a.keys[i]), i == 0 || a.keys[i - 1] == '\r');
          break;
        case Act::MENU:
        case Act::MORE:
        case Act::ASK: Press(a.key); break;
        case Act::MARK:
          if (Waiting()) marked = st::shot();
          break;
        case Act::SHOOT:
          if (Waiting()) *a.into = st::shot();
          break;
        case Act::BACK: {
          // Away from the marked screen, then back on it and waiting for keys.
          bool left = false;
          for (unsigned start = st::now(); !g_stepDone && st::now() - start < kDeadlineMs; usleep(1000)) {
            const bool same = Same(st::shot(), marked);
            if (!same) left = true;
            if (left && same && Waiting() && Same(st::shot(), marked)) break;
          }
          break;
        }
      }
    }
  });
  int r = step();
  g_stepDone = true;
  player.join();
  return r;
}

}  // namespace drv
