// Driving the purchase's screens on the headless display: settings, a fresh
// record, and a run of a blocking screen whose picture is kept once it waits
// for keys, before the keys that answer it are typed.
#pragma once
#include <atomic>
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
  st::Shot shot;  // the first screen that waited for keys
  bool settled = false;
};
// Runs fn here; another thread waits for a new screen to look for keys, keeps
// it, then types the keys.
Shown runShown(const std::function<int()> &fn, const std::vector<int> &keys);
// Several screens in turn, each answered once something new waits for keys.
Shown runScreens(const std::function<int()> &fn, const std::vector<std::vector<int>> &answers);
// The same for a screen answered by a touch at touch-panel coordinates.
Shown runTouched(const std::function<int()> &fn, int x, int y);
using probe::sameScreen;

// The purchase's settings with the acquirer at 127.0.0.1:port; no first print,
// print limit or merchant copy.
void purchaseSettings(int port);
// The card range 603799 served by the first acquirer's issuer MELLI.
void oneCardRange();
// A swiped card of range 603799 in a fresh purchase record.
void swipedCard();
// The receipt fonts beside the screen's and the print canvas, as start-up makes them (once).
void startPrinting();
// Print jobs written so far, and the transcript of job n (from 1).
int jobCount();
std::string jobText(int n);

// The customer at the terminal once a device-mode request has been taken (its
// beep is in the log since mark): the card into the swipe box, then PIN 1234.
// The success screen is left to end by itself.
void cardAndPin(size_t mark, const st::Shot &before, const std::atomic<bool> &stop);

// Runs fn and returns what it printed on standard output.
std::string stdoutOf(const std::function<void()> &fn);

}  // namespace ps
