// Entries of other subsystems that the core calls, and stand-ins for those
// not built yet.
#pragma once

#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintEntries.h"

// Terminal identifier chosen for a report or a deletion.
extern char m_szTerminal[11];

// Transaction-control record of the in-application link library.
extern unsigned char stTransCtrl[4044];
