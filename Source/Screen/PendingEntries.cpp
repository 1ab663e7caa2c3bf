/*
 * Gives a weak default of 30 that a strong definition replaces.
 */
#include "PendingEntries.h"

#include "LineScreens.h"

#define PENDING __attribute__((weak))

PENDING int PosParamKeyTimeout(void) { return 30; }

