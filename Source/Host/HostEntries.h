// Host messaging as the idle loop and the dispatcher call it: pending sends,
// link control and the two terminal-management exchanges.
#pragma once

#include "IdleLoop.h"  // bIsRelease, bIsThreadIsAlive

// The maker's software-download check: 0 when the maker's host was not reached.
int CheckNeedUpdateTMS(int announce, int allowDownload);
// The operator's parameter exchange.
void DoBORLUTMS(int interactive, int info);
// The pending operator download on the terminal-management medium, the link closed after it.
void RunPendingOperatorDownload(void);
// The first pending reversal and advice sent on a predialled link, then the
// link forced down, the record cleared and the home screen drawn again.
void SendPendingAndHangUp(void);
// 1 when nothing is pending or it was delivered; 0 when not delivered.
int SendPendingReversal(unsigned char predial);
int SendPendingVerify(unsigned char predial);
int StartPreDial(void);
void DisconnectHost(int force);
void DisconnectHostWithMsg(int force);
// Joins the advice sender.
void WaitPendingTrans(void);
