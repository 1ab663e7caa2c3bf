// The layout the report and information screens share: the title bar
// picture with a centred white title, then rows of a right-aligned label and a
// left-aligned value.
#pragma once
#include <stdint.h>

#include "Jalali.h"
#include "TranObj.h"

enum { SCREEN_BLACK = 1, SCREEN_WHITE = 2 };

// Selects the screen's Farsi font at that size; its height.
int ScreenFont(int size);
// Clears the screen and draws the title bar; the title centred in (10, titleY, 300, 35).
void ScreenTitle(const char *title, int titleY);
// Label in (160, y, 145, h), value in (15, y, 145, h); Farsi goes to visual order.
void ScreenLabel(int y, int h, const char *text, int colour);
void ScreenValue(int y, int h, const char *text, int colour);
void ScreenRow(int y, int h, const char *label, const char *value, int colour);

// The record's amount shown: the merchant's share of a split settlement, else
// field 4, without leading zeros and grouped by three.
const char *ScreenAmount(const TranObj &t);
int64_t RecordAmount(const TranObj &t);
// The key "0" of the transaction screens: asks whether to switch the password
// guard of those screens and writes the answer.
void ToggleTranListPassword(void);
