// Stand-ins for the device-mode loops of the cash-register variant and the
// external calculator until they are built. Each waits as a pass without a
// request would, so that the loops around them never spin.
#include "IdleLoop.h"
#include "system.h"

void PCPOSSerialLoop(void) { sysDelayMs(1000); }

void ExternalDeviceLoop(void) { sysDelayMs(1000); }
