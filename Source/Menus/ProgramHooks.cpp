#include "Hooks.h"

#include "PrintEntries.h"

void InstallProgramHooks(void) { g_Hooks.ClosePrinter.Set(ClosePrinter); }
