// Timeout timers on the library clock; thread records and beep threads (this
// file also runs under ThreadSanitizer, which reports threads never joined
// nor detached).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "TestDir.h"
#include "Timers.h"
#include "system.h"

namespace {

TEST(TimeoutTimer, PeriodsAcrossAWrapOfTheTick) {
  // The clock starts near 0 in this process, so "now - 512" lies just below
  // the wrap of the 32-bit counter: the test runs across it.
  uint32_t now = sysGetTimerCount();
  // Cases that start more than 500 ms back must cross the wrap. At a tick of 100, 100 - 512 wraps
  // to 4294966884; at a tick of 600 it would be 88 and nothing would wrap.
  ASSERT_LT(now, 500u) << "the clock must be young for this test";
  struct Case {
    uint32_t startBack;  // start = now - startBack (mod 2^32)
    uint32_t period;
    int expired;
  };
  // Expiry is strict: the elapsed time must exceed the period. So 1000 elapsed of 1000 is still
  // running, 1001 is expired, and a period of 0 with 5 elapsed is expired.
  for (Case c : {Case{512, 1000, 0}, Case{1008, 1000, 1}, Case{1000, 1000, 0}, Case{1001, 1000, 1}, Case{0, 1000, 0},
                 Case{5, 0, 1}}) {
    TimeoutTimer t = {sysGetTimerCount() - c.startBack, c.period};
    if (c.startBack > 500) {
      EXPECT_GT(t.start, sysGetTimerCount()) << "start lies before the wrap";
    }
    EXPECT_EQ(IsTimeoutExpired(&t), c.expired) << c.startBack << " " << c.period;
  }
}

TEST(TimeoutTimer, StartAndClear) {
  TimeoutTimer t;
  StartTimeout(&t, 0);
  // Period 0 needs an elapsed time of at least 1, so the test first waits for the tick to move on
  // from the one the timer may have started in.
  uint32_t t0 = sysGetTimerCount();
  while (sysGetTimerCount() == t0) usleep(200);
  usleep(1500);
  EXPECT_EQ(IsTimeoutExpired(&t), 1) << "period 0 runs out a millisecond later";
  StartTimeout(&t, 60000);
  EXPECT_EQ(IsTimeoutExpired(&t), 0);
  EXPECT_EQ(t.period, 60000u);
  ClearTimeout(&t);
  EXPECT_EQ(t.start, 0u);
  EXPECT_EQ(t.period, 0u);
  // A cleared timer is not a stopped one: with start and period 0 its elapsed time is the tick
  // itself, so it reads as expired once the tick is above 0.
  EXPECT_EQ(IsTimeoutExpired(&t), sysGetTimerCount() > 0 ? 1 : 0);
}

// The workers run concurrently, hence the atomics. A test zeroes the counters it checks before its
// first start; g_active needs no reset because each worker takes back its own increment.
std::atomic<int> g_active{0}, g_maxActive{0}, g_runs{0};

void *Worker(void *) {
  int a = ++g_active;
  int m = g_maxActive.load();
  // Raises the maximum to a without a lock. A failed exchange reloads m, so the loop ends once a
  // is stored or another worker has stored a value at least as high.
  while (a > m && !g_maxActive.compare_exchange_weak(m, a)) {
  }
  // Stays active for 30 ms so that a second worker started meanwhile would push g_maxActive to 2.
  usleep(30000);
  --g_active;
  ++g_runs;
  return nullptr;
}

TEST(ThreadRec, RestartJoinsTheRunningThreadFirst) {
  ThreadRec rec = THREAD_REC_INIT(0);
  g_runs = 0;
  g_maxActive = 0;
  // Each start after the first has to join the worker before it, so four are finished when the
  // loop ends and the fifth is left for ThreadRecJoin.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ThreadRecStart(&rec, Worker), 0);
  EXPECT_EQ(rec.running, 1);
  ThreadRecJoin(&rec);
  EXPECT_EQ(rec.running, 0);
  EXPECT_EQ(g_runs.load(), 5);
  EXPECT_EQ(g_maxActive.load(), 1) << "a second start ran beside a thread whose handle it dropped";
  ThreadRecJoin(&rec);  // nothing left to join: returns at once
  ThreadRec never = THREAD_REC_INIT(0);
  ThreadRecJoin(&never);
  EXPECT_EQ(never.running, 0);
}

TEST(ThreadRec, StartAndJoinFromSeveralThreads) {
  ThreadRec rec = THREAD_REC_INIT(0);
  g_runs = 0;
  std::vector<pthread_t> callers(4);
  for (pthread_t &c : callers) {
    pthread_create(
        &c, nullptr,
        [](void *r) -> void * {
          // Callers share one record, so a start or join here may collect a worker that another
          // caller started. Whoever collects it, 4 callers times 3 rounds must give 12 runs.
          for (int i = 0; i < 3; ++i) {
            ThreadRecStart(static_cast<ThreadRec *>(r), Worker);
            ThreadRecJoin(static_cast<ThreadRec *>(r));
          }
          return nullptr;
        },
        &rec);
  }
  // The record lives on this stack frame, so the callers must end before the test returns.
  for (pthread_t c : callers) pthread_join(c, nullptr);
  EXPECT_EQ(g_runs.load(), 12);
  EXPECT_EQ(rec.running, 0);
}

TEST(ThreadRec, DetachedWorkersReleaseThemselves) {
  ThreadRec rec = THREAD_REC_INIT(1);
  g_runs = 0;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(ThreadRecStart(&rec, Worker), 0);
  ThreadRecJoin(&rec);  // never joined: returns at once
  EXPECT_EQ(rec.running, 1);
  // Detached threads can't be joined, so the run counter is the one sign that they are done.
  for (int i = 0; i < 3000 && g_runs.load() < 20; ++i) usleep(10000);  // up to 30 s
  EXPECT_EQ(g_runs.load(), 20);
}

std::vector<std::string> BeepLines(const std::string &log) {
  std::ifstream in(log);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // Keeps the text from "beep " on, so whatever the log puts before it does not matter to the
    // comparisons. A log that does not exist yet gives an empty list.
    size_t p = line.find("beep ");
    if (p != std::string::npos) out.push_back(line.substr(p));
  }
  return out;
}

TEST(BeepThreads, TwoQuickStartsOverlap) {
  TestDir dir;
  setenv("TERMINAL_ROOT", dir.path().c_str(), 1);
  ASSERT_EQ(ThreadRecStart(&ThreadBeep, ThreadBeepTranOK), 0);
  // Saved now because the second start overwrites the handle in the record.
  pthread_t first = ThreadBeep.handle;
  ASSERT_EQ(ThreadRecStart(&ThreadBeep, ThreadBeepTranOK), 0);
  EXPECT_FALSE(pthread_equal(first, ThreadBeep.handle)) << "the record keeps the second handle";
  ASSERT_EQ(ThreadRecStart(&ThreadPinPad, ThreadBeepPinpad), 0);
  std::vector<std::string> lines;
  // Nine lines are due: two sequences with two 4000 and two 3000 tones each, plus one pinpad beep.
  for (int i = 0; i < 3000 && lines.size() < 9; ++i) {  // up to 30 s
    usleep(10000);
    lines = BeepLines(dir.path() + "/terminal.log");
  }
  // Leaves time for a surplus tenth line to appear, which the exact count below would then catch.
  usleep(50000);
  lines = BeepLines(dir.path() + "/terminal.log");
  // Done ahead of the fatal assertion, which would leave the test with the variable still set for
  // later ones.
  unsetenv("TERMINAL_ROOT");
  ASSERT_EQ(lines.size(), 9u);
  int hz4000 = 0, hz3000 = 0, pinpad = 0;
  for (const std::string &l : lines) {
    hz4000 += l == "beep 4000 140";
    hz3000 += l == "beep 3000 140";
    pinpad += l == "beep 2580 500";
  }
  EXPECT_EQ(hz4000, 4);
  EXPECT_EQ(hz3000, 4);
  EXPECT_EQ(pinpad, 1);
  // Both sequences began before either had finished its first tone.
  int startsBeforeFirst3000 = 0;
  for (const std::string &l : lines) {
    if (l == "beep 3000 140") break;
    startsBeforeFirst3000 += l == "beep 4000 140";
  }
  EXPECT_EQ(startsBeforeFirst3000, 2);
}

}  // namespace
