// A started library on DirectFB's headless system inside a simulated terminal whose
// install directory has the toolkit's fonts and pictures beside it, the display object
// made as the splash screen makes it, and helpers to drive and read the screen.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScreenLib.h"
#include "layer_probe.h"

namespace st {

const std::string &root();

// What the person sees: the 320 x 240 layer, status bar included.
using Shot = probe::Shot;
using probe::shot;

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;  // inclusive, application coordinates
  bool empty() const { return x2 < x1; }
  int w() const { return empty() ? 0 : x2 - x1 + 1; }
  int h() const { return empty() ? 0 : y2 - y1 + 1; }
};
// Pixels inside the area (application coordinates) that differ from argb.
Box inkBox(const Shot &s, int x, int y, int w, int h, unsigned argb);

unsigned argbOf(LcdColor c);

void sendKey(int symbol);
// Presses a key once the screen looks for one; returns once it has taken the
// key and looks for the next.
using probe::pressKey;
void sendKeys(const std::vector<int> &symbols);
// Keys typed by another thread: each after its delay in ms from the previous one.
// The first key and a key after a pause (kPauseMs or more) go once the screen
// looks for keys, and a pause counts from when it has done with the keys before;
// keys after short delays follow at once, queued as a fast hand types them.
struct Typist {
  static constexpr int kPauseMs = 150;
  explicit Typist(std::vector<std::pair<int, int>> delayAndKey);
  // Once the screen under test has returned: keys not typed yet are dropped.
  ~Typist();
  std::shared_ptr<std::atomic<bool>> done;
  std::thread th;
};
// A touch at touch-panel coordinates: press samples and a release through tslib.
void touch(int x, int y);
// Whether a touch device is open for the screen.
bool touchReady();

// Lines of the terminal's event log since the mark.
size_t logMark();
std::vector<std::string> logSince(size_t mark);
std::vector<std::string> beepsSince(size_t mark);

// Milliseconds on the library clock.
unsigned now();

}  // namespace st
