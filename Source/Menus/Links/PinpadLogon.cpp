// The log-on to the external PIN pad, apart from the other commands so that a
// test of the settings menu can answer it itself.
#include "Pinpad.h"

int SendPinpadLogon(void) { return PinpadMasterExchange(PINPAD_MASTER_LOGON, "ZAVLOGON*1"); }
