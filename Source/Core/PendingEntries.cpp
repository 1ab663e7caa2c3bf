// Stand-ins for entries of subsystems not built yet. They are weak so that the
// real entry wins as soon as its subsystem defines it; each goes then.
#include "PendingEntries.h"

#include "PrintEntries.h"

#define PENDING __attribute__((weak))

PENDING void ClosePrinter(void) {}

PENDING int DispMsgBox(int, const char *, const char *, const char *, int) { return 0; }

PENDING int ListMenu(const char *, int, const char *const *, unsigned int, int initial, int, int) {
  return initial < 0 ? 1 : initial;
}

PENDING char m_szTerminal[11];

PENDING int DispLcdText(int, int, int, const char *) { return 0; }

PENDING unsigned char stTransCtrl[4044];
