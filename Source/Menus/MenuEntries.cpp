// Entry points of the menus, settings and cash-register links subsystem. Their
// bodies are still to come; until then each one does nothing and gives the
// result of "nothing chosen". They are weak, so that the real entry wins as soon
// as its subsystem defines it.
#include "MenuEntries.h"

#include <string.h>
#include <unistd.h>

#include "Startup.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

#define PENDING __attribute__((weak))

PENDING void WifiPowerOn() {}

// No master device talks to us yet: wait as a pass with no command would.
PENDING void PinpadDeviceLoop() { usleep(200 * 1000); }

PENDING void DispCalcIdle() {}

PENDING int MainMenu(int) { return 0; }

PENDING int MainMenuNoSale() { return MainMenu(0); }

PENDING int ReportMenu() { return 0; }

PENDING int InitialSettingsMenu() { return 0; }

PENDING void CommSettingsMenu() {}

PENDING int CommMediaEntry() { return 22; }

PENDING int DeleteTransMenu(int) { return 0; }

PENDING void SwitchCommMedia() {}
