// Stand-ins for the summary sheets until they are built: nothing is printed,
// and they say so.
#include "ReportSheets.h"

#define PENDING __attribute__((weak))

PENDING int PrintShiftReportHours(int, int64_t, int, int64_t, int, int64_t, uint8_t, uint8_t, const char *,
                                  const char *, uint8_t, const char *, const char *, int, int64_t, int, int64_t,
                                  const char *, const char *, int64_t) {
  return 0;
}
PENDING int PrintShiftReportTimes(int, int64_t, int, int64_t, int, int64_t, uint8_t, uint8_t, const char *,
                                  const char *, int, int, uint8_t, const char *, const char *, int, int64_t, int,
                                  int64_t) {
  return 0;
}
