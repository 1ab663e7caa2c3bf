#include "PendingEntries.h"

#include "LineScreens.h"

#define PENDING __attribute__((weak))

PENDING int PosParamKeyTimeout(void) { return 30; }

// The terminal capability record; filled by the device status helpers once they land.
PENDING PosCapability gstPosCapability;
