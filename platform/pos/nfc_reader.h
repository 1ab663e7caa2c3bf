// Contactless reader of the terminal platform ("/dev/nfc"): EMV card sessions,
// ISO/IEC 14443 type A and B, T=CL, Mifare Classic and Ultralight, FeliCa and
// the reader-command family. Every call takes the reader handle first and gives
// 0 (or a count or state), or -1 with errno:
//   EBADF   not an open reader handle      ETIME   no card answered in time
//   ENODEV  no card activated              EACCES  authentication missing or refused
//   EPROTO  the card broke the protocol    EINVAL  bad argument
//   ENOBUFS the answer does not fit        EBADE   a value block is not one
//
// Simulated reader (simcard.h): <root>/dev/nfc must exist; the card in the field
// is the one its device file names, until its time is over. Each command and
// answer is logged ("nfc > HEX", "nfc < HEX") with card data starred.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Card state reported by emv_contactless_obtain_status.
#define NFC_STATE_IDLE 0       // not polling
#define NFC_STATE_SEARCHING 1  // polling, no card
#define NFC_STATE_READY 4      // a card is activated and takes commands

int mif_open(const char *device);  // the handle, or -1
int mif_close(int handle);
int mif_select_carrier_type(int handle, int type);
int mif_get_timeout(int handle, int *ms);
int mif_set_timeout(int handle, int ms);

// Starts polling and activates a card in the field: 0 when one was activated,
// -1 with ETIME when none is there yet (polling goes on).
int emv_contactless_active_picc(int handle);
int emv_contactless_obtain_status(int handle);
// Command to the activated card; *answerLen: room on entry, bytes on return
// (status word last; 0 when the card stayed silent).
int emv_contactless_exchange_apdu(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                                  unsigned char *answer);
int emv_contactless_deactive_picc(int handle);

int iso14443_ReqA(int handle, unsigned char atqa[2]);
int iso14443_WupA(int handle, unsigned char atqa[2]);
// uid: 4 bytes of the cascade level and its check byte.
int iso14443_Anticollision(int handle, int level, unsigned char uid[5]);
int iso14443_Select(int handle, int level, const unsigned char uid[5], unsigned char *sak);
int iso14443_HaltA(int handle);
int iso14443_RATS(int handle, int cid, int fsdi, unsigned int *len, unsigned char *ats);
int iso14443_PPS(int handle, int cid, int dsri);
int iso14443_ReqB(int handle, int afi, unsigned int *len, unsigned char *atqb);
int iso14443_WupB(int handle, int afi, unsigned int *len, unsigned char *atqb);
int iso14443_SlotMarker(int handle, int slot, unsigned int *len, unsigned char *atqb);
int iso14443_AttriB(int handle, const unsigned char pupi[4], int cid, int fsdi, unsigned int *len,
                    unsigned char *answer);
int iso14443_HaltB(int handle, const unsigned char pupi[4]);
int iso14443_tcl_exchange(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                          unsigned char *answer);
int iso14443_no_tcl_exchange(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                             unsigned char *answer);
int felica_exchange(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                    unsigned char *answer);

// keyType 'A' or 'B'; uid the 4 bytes of the selected tag.
int mifare_one_authenticate(int handle, int block, int keyType, const unsigned char key[6], const unsigned char uid[4]);
int mifare_one_read_block(int handle, int block, unsigned char data[16]);
int mifare_one_write_block(int handle, int block, const unsigned char data[16]);
int mifare_one_set_value(int handle, int block, int32_t value);
int mifare_one_increment(int handle, int block, int32_t value);
int mifare_one_decrement(int handle, int block, int32_t value);
int mifare_one_restore(int handle, int block);
int mifare_one_transfer(int handle, int block);
int mifare_ultralight_read_page(int handle, int page, unsigned char data[16]);
int mifare_ultralight_write_page(int handle, int page, const unsigned char data[4]);
int mifare_ultralight_write_page16(int handle, int page, const unsigned char data[16]);

// Reader commands. InListPassiveTarget: ATQA (2), SAK, UID length, UID.
int compat_InListPassiveTarget(int handle, unsigned int *len, unsigned char *target);
int compat_InATR(int handle, unsigned int *len, unsigned char *ats);
int compat_InPSL(int handle, int dri, int dsi);
int compat_InDataExchange(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                          unsigned char *answer);
int compat_InRelease(int handle);
int compat_mifCheckOnlyOneCard(int handle);  // 0 when exactly one card is in the field

#ifdef __cplusplus
}
#endif
