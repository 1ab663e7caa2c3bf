// Weak stand-ins for the entries of MenusPending.h: each does nothing and gives
// the result of "nothing done".
#include "MenusPending.h"

#define PENDING __attribute__((weak))

PENDING int AnbarSaleTrans(int) { return 22; }
