// Entry points of the menus, settings and cash-register links subsystem whose
// bodies are still to come; until then each one does nothing and gives the
// result of "nothing chosen". They are weak, so that the real entry wins as soon
// as its subsystem defines it.
#include "MenuEntries.h"
#include "Pinpad.h"

#include <unistd.h>

#define PENDING __attribute__((weak))

// No master device talks to us yet: wait as a pass with no command would.
PENDING int PinpadDeviceLoop() {
  usleep(200 * 1000);
  return 0;
}

PENDING void DispCalcIdle() {}
