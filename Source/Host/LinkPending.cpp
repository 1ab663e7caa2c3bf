// Stand-in for the communication work area until the core defines it.
#include "PosCom.h"

__attribute__((weak)) PosComArea PosCom;
