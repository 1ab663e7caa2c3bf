// The home screen shown between transactions, and the start-up splash.
#pragma once

#define AD_SLOT_COUNT 21

// Picture of each home-screen slot; the slot shown advances every 2 seconds.
extern const char *const g_AdPictures[AD_SLOT_COUNT];
extern int g_AdSlot;

// The Farsi label of a link medium, or NULL for one that has none.
const char *MediaLabel(const char *media);

// The home screen.
void DispIdleScreen(void);
// The start-up screen; creates the display object, so it is the program's first drawing.
void DispSplash(void);
