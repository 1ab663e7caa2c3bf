// Stand-ins for entries of subsystems not built yet; each goes when its
// subsystem defines it.
#include "PendingEntries.h"

void ClosePrinter(void) {}
