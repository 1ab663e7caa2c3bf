/*
 * Holds the shared PosCom area, whose clock texts RefreshPosComClock overwrites.
 */
#include "PosCom.h"

#include "DeviceStatus.h"

PosComArea PosCom;

void RefreshPosComClock(void) { GetDateTime(PosCom.szDate, PosCom.szTime); }
