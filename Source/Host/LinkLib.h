// The in-application link library: one host link of six kinds, the framed
// serial line, and classed error codes with their texts.
#pragma once
#include <stdint.h>

#include "LinkRecords.h"

// Error classes (high bits); the low 20 bits hold the value.
#define COMM_ERR_PORT 0x0100000
#define COMM_ERR_MODEM 0x0200000
#define COMM_ERR_TCPIP 0x0400000
#define COMM_ERR_WIRELESS 0x0800000
#define COMM_ERR_PPP 0x2000000

// Library codes.
#define ERR_COMM_INV_PARAM (-1)
#define ERR_COMM_INV_TYPE (-2)
#define ERR_COMM_CANCEL (-3)
#define ERR_COMM_TIMEOUT (-4)
#define ERR_COMM_ERROR (-5)
#define ERR_COMM_TOOBIG (-6)
#define ERR_COMM_TIME_OUT (-7)
#define ERR_COMM_MODEM_INIT (-8)
#define ERR_COMM_MODEM_PARAM (-9)

#define COMM_FRAME_MAX 1024

struct CommErrRec {
  uint32_t code;
  char szSecond[17];
  char szText[19];
};
static_assert(sizeof(CommErrRec) == 40, "error text record");

extern int InitCommTid;

int CommSetCfg(const CommCfg *cfg, int showWait);
int CommInitModule(const CommCfg *cfg);
int CommConnect(int wait);
int CommTxd(const unsigned char *data, unsigned len);
int CommRxd(unsigned char *buf, unsigned size, unsigned timeoutSeconds, unsigned *received);
int CommDisconnect(int release);
int CommClose(int type);
void CommGetErrText(int code, CommErrRec *rec);
int CommShowError(int code);
void EmptyCommStub(void);

// The serial frame of data: its length, or ERR_COMM_TOOBIG (or
// ERR_COMM_INV_PARAM when out cannot hold it).
int CommPackFrame(const unsigned char *data, unsigned len, unsigned char *out, unsigned outSize);
// The data of a frame that starts after STX (rest: length, data, ETX, LRC):
// its length, -1 without ETX, -2 for a wrong LRC, -3 for a bad or too long length.
int CommUnpackFrame(const unsigned char *rest, unsigned restLen, unsigned char *out, unsigned outSize);

// The configuration the library works on (the secondary one during the
// maker's download).
CommCfg *CommActiveCfg(void);
// Dotted address text without leading zeros in its parts ("010.001.000.009"
// gives "10.1.0.9"); false when it does not fit.
bool CommTrimIp(const char *in, char *out, unsigned outSize);
