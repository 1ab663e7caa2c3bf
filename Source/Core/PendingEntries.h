// Entries of other subsystems that the core calls.
#pragma once

#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintEntries.h"
#include "ReportScan.h"
