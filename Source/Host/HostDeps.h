// What host messaging uses of the core and the screen toolkit, with the
// sale-type predicates.
#pragma once
#include "AmountText.h"
#include "CfgAccess.h"
#include "Conv.h"
#include "DeviceStatus.h"
#include "Jalali.h"
#include "Journal.h"
#include "SaleTypeStatus.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "pos_system.h"

// Card kept across a record reset by multi-step special sales (application core).
extern char m_szTempPan[21];
extern char m_szTempTrack2[40];
