// Entries of other subsystems that the core calls, and stand-ins for those
// not built yet.
#pragma once

#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "ReportScan.h"

// Transaction-control record of the in-application link library.
extern unsigned char stTransCtrl[4044];
