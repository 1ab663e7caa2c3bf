// Entries of other subsystems that the core calls.
#pragma once

// Message box of the given kind; the key pressed during the wait, or 0.
int DispMsgBox(int kind, const char *title, const char *line1, const char *line2, int timeoutMs);

// 1-based item chosen, or -1 for cancel or time-out.
int ListMenu(const char *title, int reserved, const char *const *items, unsigned int count, int initial,
             int titleFont, int itemFont);

// Terminal identifier chosen for a report or a deletion.
extern char m_szTerminal[11];

// Shows the text in visual order with lcdDisplay.
int DispLcdText(int x, int line, int mode, const char *text);

// Transaction-control record of the in-application link library.
extern unsigned char stTransCtrl[4044];
