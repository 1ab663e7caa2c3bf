// Entries of later subsystems that the screen toolkit calls. The stand-ins are weak:
// the real entry wins as soon as its subsystem defines it.
#pragma once

#include "MenuEntries.h"  // SwitchCommMedia
#include "ResultScreen.h" // DisplayResp
#include "TransEntries.h" // PollMagSwipe

// The key time-out of the setup screens, in seconds, from the link library's parameters.
int PosParamKeyTimeout(void);
