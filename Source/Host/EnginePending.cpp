// Weak stand-in until the software download lands; the real entry takes
// over as soon as it is linked.
#include "EnginePending.h"

#define PENDING __attribute__((weak))

PENDING int RemoteDownLoad(int, const char *) { return 0; }
