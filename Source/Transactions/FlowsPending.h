// External PIN pad entries the small flows call and that are not built yet;
// each has a weak stand-in in FlowsPending.cpp.
#pragma once

// Sends the balance of the record to the PIN pad's display.
int SendPinpadBalance(void);
