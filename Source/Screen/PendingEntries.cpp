#include "PendingEntries.h"

// Until the card reading lands nothing is ever swiped.
int PollMagSwipe(void) { return 22; }
void SwitchCommMedia(void) {}
void DisplayResp(void) {}
int PosParamKeyTimeout(void) { return 30; }

// The terminal capability record; filled by the device status helpers once they land.
#include "LineScreens.h"
PosCapability gstPosCapability;
