/*
 * Keeps the library's name and version texts and draws them on the terminal's cleared screen, with
 * the compile date rewritten from the compiler's month-name form to year-month-day.
 */
#include "version.h"

#include <stdio.h>
#include <string.h>

#include "lcd.h"

// The model series this build of the library serves.
#ifndef VARN_MODEL_SERIES
#define VARN_MODEL_SERIES "9000"
#endif

const char VERSION[] = "V1.1.2";
const char PROGRAM[] = "libvarn for " VARN_MODEL_SERIES;

void varn_build_date(const char *compilerDate, char *out, int size) {
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char mon[4] = {0};
  int day = 0, year = 0;
  sscanf(compilerDate, "%3s %d %d", mon, &day, &year);
  // January stands when no name matches, so unreadable text gives "0-01-00"; "Oct" matches at i =
  // 9 and gives 10.
  int m = 1;
  for (int i = 0; i < 12; i++)
    if (strncmp(months + 3 * i, mon, 3) == 0) m = i + 1;
  snprintf(out, size, "%d-%02d-%02d", year, m, day);
}

int display_libvarn_version(void) {
  char date[16];
  varn_build_date(__DATE__, date, sizeof date);
  lcdCls();
  lcdDisplay(0, 0, 0, "%s %s (%s %s)\n%s", PROGRAM, VERSION, date, __TIME__, "Terminal services library");
  return 0;
}
