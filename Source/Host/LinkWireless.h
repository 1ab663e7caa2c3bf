// The wireless and WiFi half of the link library.
#pragma once
#include <stdint.h>

#include "LinkRecords.h"

int WirelessConnect(int wait);
int SocketConnect(int wait);
int TcpConnect(int wait);
int WirelessStartModule(const CommCfg *cfg);
int WirelessClose(int release, int stop, int recheck);
int SocketClose(int release);
int SocketSend(const unsigned char *data, unsigned len);
int WirelessSend(const unsigned char *data, unsigned len);
int SocketRecv(unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received);
int WirelessRecv(unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received);
int TimedRecv(int fd, unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received);
int DispRecvTime(int seconds);
int WirelessEvent(int event);
void ConnectStatus(int status);
int CancelCheck(void);
int RecvErrorScreen(int code, int sysErrno);
// Unless quiet: remembers now as the start of a step and shows its title on
// line 4 and a non-empty second line on line 7. The start remembered (library
// clock, ms).
unsigned ShowProgress(int quiet, const char *title, const char *second);
int WlanUp(void);
void RefreshModuleKind(void);
int IsWifiPresent(void);
void GetCellInfo(char *record);
void WaitKeyHangup(void);
