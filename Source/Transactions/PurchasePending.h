// The entries of other subsystems that the purchase and the other flows call.
#pragma once

// Host messaging: the online exchange, its result for the receipts, the receipt
// print thread and the advice journal.
#include "OnlineEngine.h"

// The response screen of the last exchange.
#include "ResultScreen.h"

// The external PIN pad and the amount device, a layer up.
#include "Hooks.h"

// Sale IDs, sale types and merchant-specific sale data.
#include "Instalments.h"
#include "MarketSelect.h"
#include "MerchantData.h"
#include "SaleId.h"
#include "SaleIdChecks.h"
#include "SaleTypes.h"

// The other flows the dispatcher runs.
int BalanceTrans(void);
int VoucherTrans(void);
int FuelTrans(void);
int NikookariTrans(void);
