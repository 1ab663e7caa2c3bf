// Entries of later subsystems that the screen toolkit calls.
#pragma once

// One poll of the magnetic-stripe reader: 0 a card was read and routed, 22 nothing swiped.
int PollMagSwipe(void);
// The communication-medium switch-over run by the test password.
void SwitchCommMedia(void);
// The transaction-result screen.
void DisplayResp(void);
// The key time-out of the setup screens, in seconds, from the link library's parameters.
int PosParamKeyTimeout(void);
