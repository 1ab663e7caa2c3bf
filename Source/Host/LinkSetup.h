// Text-console setup screens of the link library.
#pragma once

// Dotted address entry over "---.---.---.---" at x, line; ip (16 bytes) holds
// the old address and takes the new one. 0 entered, 1 kept, -1 cancelled or
// timed out.
int InputDottedIp(int x, int line, char *ip);
int EditServerIPPort(void);
int SetupPhoneNumbers(void);
int SetupSerialFraming(void);
int SetupGprsParams(void);
int SetupPppParams(void);
int SetupLinkParams(void);
int SetupDialComm(void);
void CommDefaultModemParams(void);
