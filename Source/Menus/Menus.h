// What the menus of this subsystem share among themselves.
#pragma once
#include <functional>

// A list menu on a cleared screen that opens on memo and remembers the choice:
// memo becomes the item chosen, or 1 when the menu was left.
int MenuChoose(int &memo, const char *title, const char *const *items, int count, int itemFont = 1);

// Before a deletion: true when no reversal or advice waits to be sent, or when the
// merchant, warned that they would be lost, confirms again.
bool ConfirmDespitePending(const char *title);

// Runs the report that comes before a deletion and tells whether the deletion
// may follow: the report printed, or it had nothing to print (its own box said
// so), or the model has no printer to print it on. A report lost to the printer
// (paper out, printer error, cancel) shows why nothing is deleted.
bool ReportAllowsDeletion(const std::function<int()> &report, const char *title);

// SHIFT.DATETIME := the clock now, Solar Hijri date and time.
void StampShiftStart();

// The hardware entry of the platform is present.
bool HaveHardware(const char *name);

// The setting's text within size bytes ("" when missing or too long).
void MenuCfgText(const char *key, char *buf, int size);
// The setting as a screen offers it: a stored "NONE" (any case) is empty text.
void MenuCfgShown(const char *key, char *buf, int size);
// Writes text as the key's value; 0 when stored.
int MenuPutText(const char *key, const char *text);

// Texts that reach the communications library or a chat script.
bool ValidApn(const char *apn);         // letters, digits, '.' and '-'
bool ValidDialText(const char *text);   // digits, '*', '#', ',', '+', P, T, W
bool ValidIpAddress(const char *text);  // a dotted IPv4 address
bool ValidPort(const char *text);       // 1 to 65535
