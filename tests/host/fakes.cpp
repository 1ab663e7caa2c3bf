// Stand-ins for services of other subsystems that are not in the tree yet.
// They are weak: once the real ones are linked in, those take over.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "HostDeps.h"

#define WEAK __attribute__((weak))

WEAK char m_szTempPan[21];
WEAK char m_szTempTrack2[40];

// The terminal clock, from the PC's clock.
WEAK void GetDateTime(char *date, char *time_) {
  const time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char b[64];
  snprintf(b, sizeof b, "20%02d%02d%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
  if (date) memcpy(date, b, 9);
  snprintf(b, sizeof b, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (time_) memcpy(time_, b, 7);
}
WEAK int SetDateTime(const char *) { return 0; }
