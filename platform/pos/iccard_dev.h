// Contact card slots of the terminal platform: processor cards in the user slot
// ("/dev/usercard") and the security-module slots ("/dev/samcard1" to 4), and
// the synchronous memory cards SLE4442, SLE4428 and AT24 in the user slot.
// Calls give 0 (or a count), or -1 with errno:
//   ENXIO  no card in the slot (or it was pulled out)   EBADF  not an open slot
//   EPROTO the card is not of that kind / broke the protocol
//   ECOMM  the card is not powered      EACCES  security code missing, wrong or locked out
//   EINVAL bad argument or address      ENOBUFS the answer does not fit
//
// Simulated slots (simcard.h): the slot's device file below the root names the
// card in it; each APDU is logged ("icc > HEX", "icc < HEX") with card data starred.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int iccard_open_cardslot(const char *device);  // the slot descriptor, or -1
int iccard_close_cardslot(int fd);
int iccard_check_card_in_slot(int fd);  // 0 card present, -1 with ENXIO when none
// p1 1..3 (voltage class), p2 0..3 (protocol choice); *atrLen: room on entry.
int iccard_power_up(int fd, int p1, int p2, unsigned char *atr, unsigned int *atrLen);
int iccard_power_down(int fd);
// *replyLen: room on entry, bytes on return (status word last).
int iccard_exchange_apdu(int fd, unsigned int len, const unsigned char *cmd, unsigned int *replyLen,
                         unsigned char *reply);

// SLE4442: 256 bytes, 3-byte security code, 3 tries. SLE4428: 1,024 bytes,
// 2-byte code, 8 tries. Writing needs the code; lock ends writing until the
// card is opened again; read_status gives 1 for a write-protected byte;
// check_data gives 0 when the byte at address equals value.
int sle4442_open(int fd);
int sle4442_close(int fd);
int sle4442_lock(int fd);
int sle4442_read(int fd, int address, int length, unsigned char *buf);
int sle4442_read_err_counter(int fd, unsigned char *count);
int sle4442_read_status(int fd, int address, unsigned char *status);
int sle4442_write(int fd, int address, int length, const unsigned char *data);
int sle4442_verify(int fd, const unsigned char *code);
int sle4442_change_key(int fd, const unsigned char *code);
int sle4442_check_data(int fd, int address, int value);
int sle4428_open(int fd);
int sle4428_close(int fd);
int sle4428_lock(int fd);
int sle4428_read(int fd, int address, int length, unsigned char *buf);
int sle4428_read_err_counter(int fd, unsigned char *count);
int sle4428_read_status(int fd, int address, unsigned char *status);
int sle4428_write(int fd, int address, int length, const unsigned char *data);
// Writes and protects: the bytes become read-only.
int sle4428_write_protect(int fd, int address, int length, const unsigned char *data);
int sle4428_verify_pwd(int fd, const unsigned char *code);
int sle4428_change_key(int fd, const unsigned char *code);
int sle4428_check_data(int fd, int address, int value);

// AT24 serial EEPROM cards; type n (1, 2, 4, ... 64) is an AT24C0n of n x 128 bytes.
int at24_open(int fd, int type);
int at24_read(int fd, int type, int address, int length, unsigned char *buf);
int at24_write(int fd, int type, int address, int length, const unsigned char *data);
int at24_close(int fd);

#ifdef __cplusplus
}
#endif
