// Contactless reader: ISO/IEC 14443 type A and B, T=CL, Mifare Classic and
// Ultralight, FeliCa, the reader-command family, and the Mifare key store
// "mifarekey" in the working directory.
//
// Results: 0 done; -7 the reader is not open; -6 bad argument; -9 key store
// failure; a reader failure by its errno: EPERM -10, EACCES -12, EINVAL -6,
// ENOSYS -11, EBADE and EPROTO -3, ENODATA -5, ETIME -2, EMULTIHOP -4, any
// other -1.
//
// Key store: bytes 0..127 a free data area; from 128, 24 bytes a sector (key A,
// then key B, 12 bytes each: every key byte as two bytes, high half first, a half
// n stored as (15 - n) << 4 | n). Sector of block b: b / 4 below 128, else
// 32 + (b - 128) / 16; blocks 0..255, sectors 0..39.
#pragma once

#include <stdint.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define MIF_KEYSTORE "mifarekey"
#define MIF_SECTORS 40

VARN_API int mifOpen(void);  // the reader handle, or the mapped failure
VARN_API int mifClose(void);
VARN_API int mifSelectMifType(int type);
VARN_API int mifGetTimeOut(int *ms);
VARN_API int mifSetTimeOut(int ms);
VARN_API int mifReqA(unsigned char atqa[2]);
VARN_API int mifWupA(unsigned char atqa[2]);
VARN_API int mifAnticollion(int level, unsigned char uid[5]);
VARN_API int mifSelect(int level, const unsigned char uid[5], unsigned char *sak);
VARN_API int mifHaltA(void);
// ats needs room for 256 bytes (an answer to select is at most 254).
VARN_API int mifRATS(unsigned char *length, unsigned char *ats);
VARN_API int mifPPPS(int dri, int dsi);
VARN_API int mifReqB(int afi, unsigned int *len, unsigned char *atqb);
VARN_API int mifWupB(int afi, unsigned int *len, unsigned char *atqb);
VARN_API int mifSlotMarker(int slot, unsigned int *len, unsigned char *atqb);
VARN_API int mifAttriB(const unsigned char pupi[4], unsigned int *len, unsigned char *answer);
VARN_API int mifHaltB(const unsigned char pupi[4]);
VARN_API int mifExchangeAPDU(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                             unsigned char *answer);
VARN_API int mifProcess(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen, unsigned char *answer);
VARN_API int mifFeliCaExchange(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                               unsigned char *answer);
// type 0 key A, 1 key B.
VARN_API int mifAuthByKey(int block, int type, const unsigned char key[6], const unsigned char uid[4]);
VARN_API int mifAuthByE2(int block, int type, const unsigned char uid[4]);
VARN_API int mifReadBlock(int block, unsigned char data[16]);
VARN_API int mifWriteBlock(int block, const unsigned char data[16]);
VARN_API int mifSetValue(int block, int32_t value);
VARN_API int mifIncrement(int block, int32_t value);
VARN_API int mifDecrement(int block, int32_t value);
VARN_API int mifRestore(int block);
VARN_API int mifTransfer(int block);
VARN_API int mifReadULData(int page, unsigned char data[16]);
VARN_API int mifWriteULData(int page, const unsigned char data[4]);
VARN_API int mifWriteULData16(int page, const unsigned char data[16]);
VARN_API int InListPassiveTarget(unsigned int *len, unsigned char *target);
VARN_API int InATR(unsigned int *len, unsigned char *ats);
VARN_API int InPSL(int dri, int dsi);
VARN_API int InDataExchange(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                            unsigned char *answer);
VARN_API int InRelease(void);
VARN_API int mifCheckOnlyOneCard(void);
VARN_API void mifLEDControl(int a, int b);
VARN_API void mifResetRF(int a);
VARN_API int mifReadE2(int offset, int size, unsigned char *buf);
VARN_API int mifWriteE2(int offset, int size, const unsigned char *data);
VARN_API int mifWriteKey(int type, int sector, const unsigned char key[6]);

#ifdef __cplusplus
}
#endif
