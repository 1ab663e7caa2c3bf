// Contact cards: processor cards in the user slot (0) and the security-module
// slots (17..20), and the memory cards SLE4428, SLE4442 and AT24 in the user slot.
//
// icc results: 0 done, 1 time-out, 2 communication error, 3 protocol error,
// 4 no card, 5 slot not opened, 6 other failure or a slot number not in the
// table, 7 bad argument.
// sle results: 0 done, 1 failed, 2 no card (or pulled out), 3 card not powered,
// 4 protocol error, 6 access refused. at24 results: 0 done, 1 failed.
#pragma once

#include <stdint.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ICC_APDU_DATA 300

typedef struct {
  unsigned char CLA, INS, P1, P2, Lc;
  unsigned char DataIn[ICC_APDU_DATA];  // Lc bytes used
  unsigned char LeFlag;                 // non-zero: Le is sent
  unsigned char Le;
} IccApduCommand;

typedef struct {
  uint32_t LenOut;  // bytes in DataOut
  unsigned char DataOut[ICC_APDU_DATA];
  unsigned char SWA, SWB;
} IccApduResponse;

VARN_API int iccSetPara(int slot, int p1, int p2);
VARN_API int iccGetSlotFd(int slot);
VARN_API int iccDetect(int slot);
// atr needs room for 33 bytes.
VARN_API int iccPowerUp(int slot, unsigned char *atr, unsigned int *atrLen);
VARN_API int iccPowerDown(int slot);
VARN_API int iccExchangeAPDU(int slot, const IccApduCommand *command, IccApduResponse *response);

// kind 1 SLE card; atr 4 bytes.
VARN_API int sleCardPowerUp(int *kind, int *atrLen, unsigned char *atr);
VARN_API int sleCardPowerDown(void);
VARN_API int sleCardRead(int address, int length, unsigned char *buf);
VARN_API int sleCardWrite(int address, int length, const unsigned char *data);
VARN_API int sleCardReadStatus(int address, unsigned char *out);
VARN_API int sleCardReadSCErr(unsigned char *out);
// type: the card type code (2 SLE4428, 3 SLE4442).
VARN_API int sleCardVerify(const unsigned char *code, int type);
VARN_API int sleCardChangeSC(const unsigned char *code, int type);
VARN_API int sleCardCheckData(int address, int value);
VARN_API int sleCardLock(void);
VARN_API int at24cxxOpen(int type);
VARN_API int at24cxxRead(int address, int length, unsigned char *buf);
VARN_API int at24cxxWrite(int address, int length, const unsigned char *data);
VARN_API int at24cxxClose(void);

#ifdef __cplusplus
}
#endif
