// Linked into a test, this sysGetTimerCount stands for the library's.
#include "skip_clock.h"

#include <stdint.h>
#include <time.h>

#include <atomic>

namespace {
std::atomic<unsigned> g_skipped{0};
}  // namespace

extern "C" uint32_t sysGetTimerCount(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000) + g_skipped.load();
}

namespace skipclock {
void skip(unsigned ms) { g_skipped += ms; }
}  // namespace skipclock
