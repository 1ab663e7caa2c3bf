// Stand-ins for entries of subsystems not built yet. They are weak so that the
// real entry wins as soon as its subsystem defines it; each goes then.
#include "PendingEntries.h"

#include "PrintEntries.h"

#define PENDING __attribute__((weak))
