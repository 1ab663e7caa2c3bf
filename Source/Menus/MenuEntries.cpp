// Entry points of the menus, settings and cash-register links subsystem whose
// bodies are still to come; until then each one does nothing and gives the
// result of "nothing chosen". They are weak, so that the real entry wins as soon
// as its subsystem defines it.
#include "MenuEntries.h"

#define PENDING __attribute__((weak))

PENDING void DispCalcIdle() {}
