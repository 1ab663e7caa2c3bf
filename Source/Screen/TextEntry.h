// Full-screen multi-tap entries: Latin text, a Solar Hijri date, Farsi text.
#pragma once

// 1 accepted with Enter, 0 cancelled, timed out (10 s) or refused at once.
int GetLatinText(char *buf, int maxLen, int ignored, const char *title);
void DispTitledText(const char *text, const char *title);
// buf holds the digits typed so far (up to 8); year (5 bytes), month and day (3 bytes each).
int GetDate(char *buf, int ignored1, int ignored2, const char *title, char *year, char *month, char *day);
void DispDateEntry(const char *text, const char *title);
// buf holds maxLen bytes and a terminator.
int GetFarsiText(char *buf, int maxLen);
bool DateCheckYear(const char *text);
bool DateCheckMonth(const char *text);
bool DateCheckDay(const char *text);

// Solar Hijri years the date entry takes.
enum { DATE_YEAR_MIN = 1394, DATE_YEAR_MAX = 1499 };

struct TimeoutTimer;
void UITimerStart(TimeoutTimer *t, unsigned int periodMs);
int UITimerExpired(const TimeoutTimer *t);
