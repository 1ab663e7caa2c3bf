// Entries of later subsystems that the screen toolkit calls.
#pragma once

#include "MenuEntries.h"  // SwitchCommMedia
#include "ResultScreen.h" // DisplayResp
#include "TransEntries.h" // PollMagSwipe
