// Stand-ins for what the receipts need of host messaging and the flows; weak,
// so that the real definitions win as they land (each goes then).
#include "PrintPending.h"

#define PENDING __attribute__((weak))

PENDING char gszMediaAnbar[50];
