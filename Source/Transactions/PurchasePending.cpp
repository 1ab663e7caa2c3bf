// Weak stand-ins for what the purchase calls in subsystems not built yet. Each
// fails the way its caller handles best: no answer, nothing chosen, no card.
#include "PurchasePending.h"

#include <stdio.h>

#include "Journal.h"
#include "TranObj.h"

#define PENDING __attribute__((weak))

PENDING long TakeExtDevAmount(void) { return 0; }
