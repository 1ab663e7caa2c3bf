// Driving the purchase's screens on the headless display: settings, a fresh
// record, and a run of a blocking screen whose picture is kept once it has
// settled, before the keys that answer it are typed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "screen_env.h"

namespace ps {

void put(const char *key, const std::string &value);
// A cleared record of the type with the PAN and the 12-digit amount in their slots.
void newRecord(int type, const char *pan = "", const char *amount12 = "");

struct Shown {
  int result = -999;
  st::Shot shot;      // the screen once it settled
  bool settled = false;
};
// Runs fn here; another thread waits for the screen to change and settle, keeps
// it, then types the keys (each once it has been taken).
Shown runShown(const std::function<int()> &fn, const std::vector<int> &keys);
// Several screens in turn, each answered once it has settled on something new.
Shown runScreens(const std::function<int()> &fn, const std::vector<std::vector<int>> &answers);
// The same for a screen answered by a touch at touch-panel coordinates.
Shown runTouched(const std::function<int()> &fn, int x, int y);
// Whether two shots show the same pixels below the status bar.
bool sameScreen(const st::Shot &a, const st::Shot &b);

// Runs fn and returns what it printed on standard output.
std::string stdoutOf(const std::function<void()> &fn);

}  // namespace ps
