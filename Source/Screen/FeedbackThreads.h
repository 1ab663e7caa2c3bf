// Short feedback on threads of its own, so the screen that asks for it goes on at once.
#pragma once

void StartThreadBeepTranOK(void);
void StartThreadBeepPinpad(void);
void StartThreadDisplayResp(void);
void *ThreadDisplayResp(void *ignored);
