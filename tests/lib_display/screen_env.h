// A started libvarn on DirectFB's headless system, inside a simulated terminal
// root whose built-in font paths point at Debian's fonts, and helpers that
// read back what the screen shows.
#pragma once
#include <directfb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_probe.h"
#include "varn.h"

namespace vt {

extern const char kDejaVu[];
extern const char kNazliBold[];
extern const char kWqy[];

// The simulated terminal root of this test process.
const std::string &root();

// Starts the library once per process (a gtest environment calls it).
void startLibrary();
void stopLibrary();

// ARGB value of a colour word.
unsigned argbOf(LcdColor c);
LcdColor colour(int a, int r, int g, int b);

// What the person sees: the primary layer, 320 x 240, status bar included.
using Shot = probe::Shot;
using probe::shot;

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;  // inclusive; empty when x2 < x1
  bool empty() const { return x2 < x1; }
  int w() const { return empty() ? 0 : x2 - x1 + 1; }
  int h() const { return empty() ? 0 : y2 - y1 + 1; }
};
// Bounding box, in screen coordinates, of the pixels that are (or, with
// invert, are not) exactly argb.
Box boxOf(const Shot &s, unsigned argb, bool invert = false);
// The same for pixels within tol of argb in every channel.
Box boxNear(const Shot &s, unsigned argb, int tol);
// Pixels inside the box that are not argb.
int countOther(const Shot &s, const Box &b, unsigned argb);

// Sends a key event to the foreground window.
inline void sendKey(int symbol, DFBWindowEventType type = DWET_KEYDOWN) { probe::sendKey(symbol, type); }
// Drops whatever events the window has.
void drain();

// Writes a w x h PNG of one ARGB colour.
void writePng(const std::string &path, int w, int h, unsigned argb);

// Lines appended to the terminal's event log since the mark.
size_t logMark();
std::vector<std::string> logSince(size_t mark);

}  // namespace vt
