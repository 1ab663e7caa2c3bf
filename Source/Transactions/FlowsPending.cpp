// Weak stand-ins for the PIN-pad calls of the small flows: no PIN pad to tell.
#include "FlowsPending.h"

#define PENDING __attribute__((weak))

PENDING int SendPinpadBalance(void) { return 0; }
