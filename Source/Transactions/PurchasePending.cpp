// Weak stand-ins for what the purchase calls in subsystems not built yet. Each
// fails the way its caller handles best: no answer, nothing chosen, no card.
#include "PurchasePending.h"

#include <stdio.h>

#include "Journal.h"
#include "TranObj.h"

#define PENDING __attribute__((weak))

static int NotBuilt(const char *name, int r) {
  printf("%s\n", name);
  fflush(stdout);
  return r;
}



PENDING int IsPinpadTimeout(void) { return 1; }
PENDING int SendPinpadTrack(int) { return 0x20; }
PENDING int SendPinpadTrackPin(int) { return 0x20; }
PENDING int SendPinpadPin(int) { return 0x20; }
PENDING int SendPinpadRescode(void) { return 1; }

PENDING long TakeExtDevAmount(void) { return 0; }


PENDING int FuelCardSaleTrans(void) { return NotBuilt("FuelCardSaleTrans", 22); }
