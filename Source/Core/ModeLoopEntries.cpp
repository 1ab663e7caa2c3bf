// Stand-in for the external calculator's device-mode loop until it is built.
// It waits as a pass without a request would, so that the loop around it never spins.
#include "IdleLoop.h"
#include "system.h"

void ExternalDeviceLoop(void) { sysDelayMs(1000); }
