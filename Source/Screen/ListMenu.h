// Choosing among texts: four rows a page, keys and touch, 20 s idle time-out.
#pragma once

// The 1-based item chosen, or -1 for cancel or 20 s without input. An initial item
// outside 1..count starts at item 1; with count 0 nothing is drawn and 1 is returned
// for an initial item below 1, the initial item otherwise.
int ListMenu(const char *title, int reserved, const char *const *items, unsigned int count, int initial, int titleFont,
             int itemFont);
int ListMenuSmall(const char *title, int reserved, const char *const *items, unsigned int count, int initial,
                  int titleFont, int itemFont);
int ListMenuFont(const char *title, int reserved, const char *const *items, unsigned int count, int initial,
                 int titleFont, int itemFont, int itemFontSize);
int ListMenuPlain(const char *title, int reserved, const char *const *items, unsigned int count, int initial,
                  int titleFont, int itemFont);
