// Reading back what a person sees on the simulated terminal, and typing on it.
#pragma once
#include <directfb.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace probe {

// Waits for the condition, polling every millisecond; false at the deadline.
template <class F>
bool within(int timeoutMs, F done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Starts the library as the program programName does, with its greeting on
// standard output kept out of the test's.
void initLibrary(const char *programName);

// The primary layer's surface at the administrative level: the composed screen.
IDirectFBSurface *layerSurface();

// The 320 x 240 screen, status bar included, as ARGB words.
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned> px;
  unsigned at(int x, int y) const { return px[(size_t)y * width + x]; }
  // Row 0 is the first row below the status bar.
  unsigned app(int x, int y) const { return at(x, y + kStatusBar); }
  static constexpr int kStatusBar = 24;
};
Shot shot();

// A second event buffer on the foreground window, which tells when a sent key
// has reached the library: DirectFB hands each event to the newest buffer first
// and to the library's right after, in the same pass.
void attachWitness();
void releaseProbes();

// Sends a key event to the foreground window and returns once it is delivered,
// settleMs later.
void sendKey(int symbol, DFBWindowEventType type = DWET_KEYDOWN, int settleMs = 20);

// Returns once the library has looked for a key three times and found none
// since the call: whoever reads keys has taken or flushed every key before and
// waits for the next. False after timeoutMs without that.
bool awaitKeyWait(int timeoutMs = 60000);

// Whether two shots show the same pixels below the status bar.
bool sameScreen(const Shot &a, const Shot &b);

// Returns once a screen other than before (below the status bar) waits for a
// key as awaitKeyWait tells it, with that screen in now. False when stop turns
// true first (the screen under test has returned) or after timeoutMs.
bool awaitNewScreen(const Shot &before, Shot &now, const std::atomic<bool> &stop, int timeoutMs = 60000);

// Once a screen waits for keys (as awaitKeyWait tells it), sends the key, down
// and up, and returns once a reader has taken it: true. False when stop turns
// true first.
bool sendKeyWhenAsked(int symbol, const std::atomic<bool> &stop);

// Sends a key and returns once a reader has taken it.
void sendKeyTaken(int symbol);

// Presses a key once the screen waits for one and returns once the screen has
// taken it and waits again (the key's work done).
void pressKey(int symbol);

// Lines of the device log <root>/terminal.log from line mark on.
std::vector<std::string> logSince(const std::string &root, size_t mark);
inline size_t logMark(const std::string &root) { return logSince(root, 0).size(); }

}  // namespace probe

namespace probe {
// Writes w x h ARGB pixels as a PNG file; false when it cannot be written.
bool writePng(const std::string &path, int w, int h, const unsigned *argb);
}  // namespace probe
