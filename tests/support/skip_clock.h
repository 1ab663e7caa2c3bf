// The library's clock for tests that must see a long time-out run out: the
// steady clock plus what the test has skipped. Waits still sleep for real, so
// screens behave as they do; only the time-outs they count come sooner.
#pragma once

namespace skipclock {
// Moves the clock on by ms at once.
void skip(unsigned ms);
}  // namespace skipclock
