// Entries of other subsystems that the core calls, and stand-ins for those
// not built yet.
#pragma once

#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "ReportScan.h"
