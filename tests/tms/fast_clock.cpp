// The library's clock for the terminal-management tests: waits pass at once
// (the clock moves on by what was asked for, and the thread still gives way),
// and a restart is counted instead of ending the process.
#include <sched.h>
#include <stdint.h>
#include <time.h>

#include <atomic>

namespace {

std::atomic<int> g_restarts{0};
std::atomic<unsigned> g_skipped{0};

unsigned RealMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

}  // namespace

extern "C" uint32_t sysGetTimerCount(void) { return RealMs() + g_skipped.load(); }
extern "C" void sysDelayMs(int ms) {
  if (ms <= 0) return;
  g_skipped += static_cast<unsigned>(ms);
  sched_yield();
}
extern "C" int sysReset(void) {
  ++g_restarts;
  return 0;
}

namespace tms {
int Restarts() { return g_restarts.load(); }
void ResetRestarts() { g_restarts = 0; }
}  // namespace tms
