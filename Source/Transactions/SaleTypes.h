// The toll and gas choices of the special sales; the sale-type predicates are in SaleTypeStatus.h.
#pragma once
#include "SaleTypeStatus.h"

// Toll amount of sale type 5 into field 4: 1 chosen, 0 left.
int SelectTollAmount(void);
// Cylinder (1) or bulk (2) into nGasUnit: 1 chosen, 0 left.
int SelectGasPurchaseKind(void);
