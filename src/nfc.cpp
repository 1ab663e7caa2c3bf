// Contactless reader over the platform's calls, and the Mifare key store.
#include "nfc.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nfc_reader.h"

namespace {

// Passes card requests to one shared contactless reader and keeps Mifare keys in a local file.
// mifOpen sets the handle; the card calls then check it with NEED_READER, call the platform and
// turn a failure's errno into a result code through Result. mifReadE2, mifWriteE2 and mifWriteKey
// work without an open reader, as they touch only the key file. mifAuthByE2 joins the two halves:
// it finds a key's record from the block number, decodes it and authenticates with it.
int global_mifhandle = -1;

// Codes cannot be mapped back to one cause: EBADE and EPROTO share -3, and -6 is also returned for
// arguments refused here before the platform is called.
int MapErrno(int e) {
  switch (e) {
    case EPERM: return -10;
    case EACCES: return -12;
    case EINVAL: return -6;
    case ENOSYS: return -11;
    case EBADE:
    case EPROTO: return -3;
    case ENODATA: return -5;
    case ETIME: return -2;
    case EMULTIHOP: return -4;
    default: return -1;
  }
}

// The platform call runs as the argument, so errno is read straight after it. Keep other calls out
// from between the two, as they could overwrite errno. Results of zero or more all become 0, so a
// count or handle cannot be returned through here.
int Result(int r) { return r < 0 ? MapErrno(errno) : 0; }

// Returns from the function that uses it, so it only fits functions returning int and has to stand
// before the first use of the handle.
#define NEED_READER() \
  if (global_mifhandle < 0) return -7

// Sector of a block, -1 outside 0..255.
int SectorOf(int block) {
  if (block < 0 || block > 255) return -1;
  // The card has 32 sectors of 4 blocks, then 8 of 16. Block 127 gives 31, block 128 gives 32, and
  // block 255 gives 32 + 127 / 16 = 39.
  return block < 128 ? block / 4 : 32 + (block - 128) / 16;
}

// Sector 2, key B: 128 + 48 + 12 = 188. The last record, sector 39 key B, starts at 1076 and ends
// the store at 1088 bytes.
long KeyOffset(int sector, int type) { return 128L + 24L * sector + (type == 0 ? 0 : 12); }

void EncodeKey(const unsigned char key[6], unsigned char out[12]) {
  for (int i = 0; i < 12; i++) {
    // Even positions take the high half of a key byte, odd ones the low half. Key byte A5 gives
    // halves 10 and 5, stored as 5A and A5.
    unsigned n = i % 2 == 0 ? key[i / 2] >> 4 : key[i / 2] & 15;
    out[i] = (unsigned char)((15 - n) << 4 | n);
  }
}

// Uses only the low half of each stored byte, where EncodeKey puts the value itself: 5A and A5
// give 10 and 5, joined to A5.
void DecodeKey(const unsigned char in[12], unsigned char key[6]) {
  for (int i = 0; i < 6; i++) key[i] = (unsigned char)((in[2 * i] & 15) << 4 | (in[2 * i + 1] & 15));
}

// Whole transfers, repeating partial and interrupted ones; false on failure or
// (reading) on the end of the file.
bool WriteAll(int fd, const unsigned char *p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure too; otherwise the loop could repeat without moving
    // on.
    if (w <= 0) return false;
    p += w, n -= (size_t)w, at += w;
  }
  return true;
}

// Returns the number of bytes read. It is less than n at the end of the file or on an error, and
// the caller has to compare it with n to notice.
size_t ReadUpTo(int fd, unsigned char *p, size_t n, off_t at) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, p + got, n - got, at + (off_t)got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += (size_t)r;
  }
  return got;
}

// The key store is made owner-only: it holds card keys.
int OpenStore(int flags) { return open(MIF_KEYSTORE, flags | O_CLOEXEC, 0600); }

}  // namespace

extern "C" {

int mifOpen(void) {
  // A second open hands back the same handle. Opens are not counted, so a single mifClose ends the
  // use for every caller.
  if (global_mifhandle >= 0) return global_mifhandle;
  int h = mif_open("/dev/nfc");
  if (h < 0) return MapErrno(errno);
  global_mifhandle = h;
  return h;
}

int mifClose(void) {
  if (global_mifhandle < 0) return 0;
  mif_close(global_mifhandle);
  // Resetting to -1 makes later card calls return -7 and lets mifOpen open the device again.
  global_mifhandle = -1;
  return 0;
}

int mifSelectMifType(int type) {
  NEED_READER();
  return Result(mif_select_carrier_type(global_mifhandle, type));
}
int mifGetTimeOut(int *ms) {
  NEED_READER();
  return Result(mif_get_timeout(global_mifhandle, ms));
}
int mifSetTimeOut(int ms) {
  NEED_READER();
  return Result(mif_set_timeout(global_mifhandle, ms));
}
int mifReqA(unsigned char atqa[2]) {
  NEED_READER();
  return Result(iso14443_ReqA(global_mifhandle, atqa));
}
int mifWupA(unsigned char atqa[2]) {
  NEED_READER();
  return Result(iso14443_WupA(global_mifhandle, atqa));
}
int mifAnticollion(int level, unsigned char uid[5]) {
  NEED_READER();
  return Result(iso14443_Anticollision(global_mifhandle, level, uid));
}
int mifSelect(int level, const unsigned char uid[5], unsigned char *sak) {
  NEED_READER();
  return Result(iso14443_Select(global_mifhandle, level, uid, sak));
}
int mifHaltA(void) {
  NEED_READER();
  return Result(iso14443_HaltA(global_mifhandle));
}
int mifRATS(unsigned char *length, unsigned char *ats) {
  NEED_READER();
  if (!length || !ats) return -6;
  // Passed in as 255 and read back as the answer's length, which therefore has to fit the single
  // byte of *length.
  unsigned int n = 255;
  int r = Result(iso14443_RATS(global_mifhandle, 0, 8, &n, ats));
  // The caller's length is changed only on success.
  if (r == 0) *length = (unsigned char)n;
  return r;
}
int mifPPPS(int dri, int dsi) {
  NEED_READER();
  // Both values travel in one number, dri in the high half: dri 1 and dsi 2 give 0x12.
  return Result(iso14443_PPS(global_mifhandle, 0, (dri << 4) | dsi));
}
int mifReqB(int afi, unsigned int *len, unsigned char *atqb) {
  NEED_READER();
  return Result(iso14443_ReqB(global_mifhandle, afi, len, atqb));
}
int mifWupB(int afi, unsigned int *len, unsigned char *atqb) {
  NEED_READER();
  return Result(iso14443_WupB(global_mifhandle, afi, len, atqb));
}
int mifSlotMarker(int slot, unsigned int *len, unsigned char *atqb) {
  NEED_READER();
  return Result(iso14443_SlotMarker(global_mifhandle, slot, len, atqb));
}
int mifAttriB(const unsigned char pupi[4], unsigned int *len, unsigned char *answer) {
  NEED_READER();
  return Result(iso14443_AttriB(global_mifhandle, pupi, 0, 8, len, answer));
}
int mifHaltB(const unsigned char pupi[4]) {
  NEED_READER();
  return Result(iso14443_HaltB(global_mifhandle, pupi));
}
int mifExchangeAPDU(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen, unsigned char *answer) {
  NEED_READER();
  return Result(iso14443_tcl_exchange(global_mifhandle, cmdLen, cmd, answerLen, answer));
}
int mifProcess(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen, unsigned char *answer) {
  NEED_READER();
  return Result(iso14443_no_tcl_exchange(global_mifhandle, cmdLen, cmd, answerLen, answer));
}
int mifFeliCaExchange(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen, unsigned char *answer) {
  NEED_READER();
  return Result(felica_exchange(global_mifhandle, cmdLen, cmd, answerLen, answer));
}
int mifAuthByKey(int block, int type, const unsigned char key[6], const unsigned char uid[4]) {
  NEED_READER();
  // The platform takes the key type as a letter, so type 0 becomes 'A' and 1 becomes 'B'.
  return Result(mifare_one_authenticate(global_mifhandle, block, 'A' + type, key, uid));
}
int mifReadBlock(int block, unsigned char data[16]) {
  NEED_READER();
  // Only the low eight bits of the block number go to the platform, here and in the other block
  // calls below; valid blocks 0..255 pass unchanged.
  return Result(mifare_one_read_block(global_mifhandle, block & 0xFF, data));
}
int mifWriteBlock(int block, const unsigned char data[16]) {
  NEED_READER();
  return Result(mifare_one_write_block(global_mifhandle, block & 0xFF, data));
}
int mifSetValue(int block, int32_t value) {
  NEED_READER();
  return Result(mifare_one_set_value(global_mifhandle, block & 0xFF, value));
}
int mifIncrement(int block, int32_t value) {
  NEED_READER();
  return Result(mifare_one_increment(global_mifhandle, block & 0xFF, value));
}
int mifDecrement(int block, int32_t value) {
  NEED_READER();
  return Result(mifare_one_decrement(global_mifhandle, block & 0xFF, value));
}
int mifRestore(int block) {
  NEED_READER();
  return Result(mifare_one_restore(global_mifhandle, block & 0xFF));
}
int mifTransfer(int block) {
  NEED_READER();
  return Result(mifare_one_transfer(global_mifhandle, block & 0xFF));
}
int mifReadULData(int page, unsigned char data[16]) {
  NEED_READER();
  return Result(mifare_ultralight_read_page(global_mifhandle, page, data));
}
int mifWriteULData(int page, const unsigned char data[4]) {
  NEED_READER();
  return Result(mifare_ultralight_write_page(global_mifhandle, page, data));
}
int mifWriteULData16(int page, const unsigned char data[16]) {
  NEED_READER();
  return Result(mifare_ultralight_write_page16(global_mifhandle, page, data));
}
int InListPassiveTarget(unsigned int *len, unsigned char *target) {
  NEED_READER();
  return Result(compat_InListPassiveTarget(global_mifhandle, len, target));
}
int InATR(unsigned int *len, unsigned char *ats) {
  NEED_READER();
  return Result(compat_InATR(global_mifhandle, len, ats));
}
int InPSL(int dri, int dsi) {
  NEED_READER();
  return Result(compat_InPSL(global_mifhandle, dri, dsi));
}
int InDataExchange(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen, unsigned char *answer) {
  NEED_READER();
  return Result(compat_InDataExchange(global_mifhandle, cmdLen, cmd, answerLen, answer));
}
int InRelease(void) {
  NEED_READER();
  return Result(compat_InRelease(global_mifhandle));
}
int mifCheckOnlyOneCard(void) {
  NEED_READER();
  return Result(compat_mifCheckOnlyOneCard(global_mifhandle));
}

// These two only print a warning. They need no open reader and report nothing to the caller.
void mifLEDControl(int a, int b) { printf("[Warning] %s(%d, 0x%02x): not supported\n", "mifLEDControl", a, b); }
void mifResetRF(int a) { printf("[Warning] %s(%d): not supported.\n", "mifResetRF", a); }

// Authenticates with a key that mifWriteKey stored, so the key itself never passes through the
// caller. The reader is checked first, then the arguments, then the store, which decides whether
// -7, -6 or -9 is returned when several are wrong.
int mifAuthByE2(int block, int type, const unsigned char uid[4]) {
  NEED_READER();
  int sector = SectorOf(block);
  if (sector < 0 || type < 0 || type > 1 || !uid) return -6;
  // Opened without O_CREAT, so a missing store is reported as -9 instead of being created empty.
  int fd = OpenStore(O_RDONLY);
  if (fd < 0) return -9;
  unsigned char stored[12];
  size_t got = ReadUpTo(fd, stored, sizeof stored, KeyOffset(sector, type));
  close(fd);
  // A key never written (or a short file) is no key: authenticating with
  // whatever the buffer held could open a sector by chance.
  if (got != sizeof stored) {
    explicit_bzero(stored, sizeof stored);
    return -9;
  }
  unsigned char key[6];
  DecodeKey(stored, key);
  int r = Result(mifare_one_authenticate(global_mifhandle, block, 'A' + type, key, uid));
  // The result is already held in r, so both forms of the key can be wiped before returning. The
  // stored form needs it as well, since it decodes without any secret.
  explicit_bzero(stored, sizeof stored);
  explicit_bzero(key, sizeof key);
  return r;
}

int mifReadE2(int offset, int size, unsigned char *buf) {
  if (!buf) return -6;
  // The range has to end at or before offset 127, which keeps it clear of the key records from 128
  // on. Offset 100 allows up to 27 bytes.
  if (offset < 0 || size < 0 || offset >= 128 || offset + size > 127) return -9;
  int fd = OpenStore(O_RDWR | O_CREAT);
  if (fd < 0) return -9;
  ReadUpTo(fd, buf, (size_t)size, offset);
  close(fd);
  return 0;
}

int mifWriteE2(int offset, int size, const unsigned char *data) {
  if (!data) return -6;
  // The same limit as in mifReadE2, written differently. Here it keeps plain data from overwriting
  // the first sector's key A.
  if (offset < 0 || size < 0 || offset >= 128 || offset + size >= 128) return -9;
  int fd = OpenStore(O_RDWR | O_CREAT);
  if (fd < 0) return -9;
  bool ok = WriteAll(fd, data, (size_t)size, offset);
  // close stands first so that it runs even when the write failed; the other way round, a failed
  // write would leak the descriptor. A failing close also gives -9.
  return close(fd) == 0 && ok ? 0 : -9;
}

int mifWriteKey(int type, int sector, const unsigned char key[6]) {
  if (type < 0 || type > 1 || !key) return -6;
  // Takes a sector, not a block as mifAuthByE2 does. For block 130, store the key under sector 32.
  if (sector < 0 || sector >= MIF_SECTORS) return -6;
  int fd = OpenStore(O_RDWR | O_CREAT);
  if (fd < 0) return -9;
  unsigned char enc[12];
  EncodeKey(key, enc);
  // Replaces just this key's 12 bytes; the sector's other key and the data area stay as they are.
  bool ok = WriteAll(fd, enc, sizeof enc, KeyOffset(sector, type));
  explicit_bzero(enc, sizeof enc);
  return close(fd) == 0 && ok ? 0 : -9;
}

}  // extern "C"
