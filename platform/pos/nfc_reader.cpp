// The simulated contactless reader: one reader, one card in its field at a time.
#include "nfc_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "emvcard.h"
#include "simcard.h"
#include "simlog.h"
#include "simroot.h"

namespace {

// Simulates a contactless card reader whose whole state is the one Reader g, guarded by g_lock. A
// caller opens the device, brings a card up through the EMV calls, the ISO 14443 steps or the
// reader commands, then exchanges commands or works on Mifare memory. CardInField compares the
// card presented now with the session's card and drops the session when it has left or changed, so
// flags tested after it are current. EMV commands go to g.emv, while the Mifare calls read and
// write a memory file named by the card.
const char kDevice[] = "/dev/nfc";

struct Reader {
  int fd = -1;
  bool armed = false;     // EMV polling started
  bool active = false;    // a card activated for commands (EMV or T=CL)
  bool selected = false;  // type A selected at the last cascade level
  bool halted = false;
  int authSector = -1;
  std::string cardPath;  // the card the session is with
  std::string presentation;
  SimCard card;
  std::unique_ptr<SimEmvCard> emv;
  int timeoutMs = 100;
  int carrier = 0;
  int32_t transfer = 0;  // Mifare value buffer
  bool haveTransfer = false;
};

std::mutex g_lock;
Reader g;

int Fail(int e) {
  errno = e;
  return -1;
}

// Clearing cardPath and presentation makes the next CardInField load the card afresh, even when
// the same one is still there. armed is left as it is, so EMV polling goes on until the caller
// deactivates or closes.
void EndSession() {
  g.active = g.selected = g.halted = false;
  g.authSector = -1;
  g.haveTransfer = false;
  g.emv.reset();
  g.cardPath.clear();
  g.presentation.clear();
}

// The card in the field now, as the session's card; false (session ended) when none.
bool CardInField() {
  std::string path, presentation;
  if (!simCardPresented(kDevice, &path, &presentation)) {
    if (!g.cardPath.empty()) simLog("nfc card left the field");
    EndSession();
    return false;
  }
  // A changed presentation counts as a new card even under the same path, so selection,
  // authentication and EMV progress do not carry over. If the load fails, cardPath stays empty and
  // the next call tries again.
  if (presentation != g.presentation || path != g.cardPath) {
    EndSession();
    if (!simCardLoad(path, &g.card)) return false;
    g.cardPath = path;
    g.presentation = presentation;
  }
  return true;
}

std::string Type() { return g.card.get("type", "emv"); }

// A UID length other than 4 or 7 is replaced by a fixed UID, 7 bytes for an ultralight and 4
// otherwise, so callers meet just these two lengths.
SimBytes Uid() {
  SimBytes u = g.card.hex("uid");
  if (u.size() == 4 || u.size() == 7) return u;
  return Type() == "ultralight" ? SimBytes{0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6} : SimBytes{0xA1, 0xB2, 0xC3, 0xD4};
}

bool Open(int h) { return h >= 0 && h == g.fd; }

// The lock is declared in the caller's own scope and so is held until that function returns; the
// handle is tested under it because g.fd can change in another thread. g_lock is not recursive, so
// a function using READER must not call another that does. Wrappers such as compat_InDataExchange
// therefore pass the handle on without it.
#define READER(h)                           \
  std::lock_guard<std::mutex> lock(g_lock); \
  if (!Open(h)) return Fail(EBADF)

// A card entering the field anew is read from its file again.
bool Reload() { return simCardLoad(g.cardPath, &g.card); }

bool Activate() {
  if (!CardInField()) return false;
  // An active card is left alone, so repeated status calls do not restart its EMV state. Otherwise
  // the file is read first, because SimEmvCard is built from g.card.
  if (!g.active) {
    if (!Reload()) return false;
    // Other card types become active without an emv object, and Exchange answers them with EPROTO.
    if (Type() == "emv") g.emv.reset(new SimEmvCard(g.card));
    g.active = true;
    simLog("nfc activate %s", Type().c_str());
  }
  return true;
}

int Exchange(unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen, unsigned char *answer) {
  if (!cmd || !answerLen || !answer) return Fail(EINVAL);
  if (!g.active) return Fail(ENODEV);
  // This may end the session: a card swapped since activation leaves g.emv empty, so the command
  // fails with EPROTO instead of reaching the new card.
  if (!CardInField()) return Fail(ETIME);
  if (!g.emv) return Fail(EPROTO);
  simLog("nfc > %s", simMaskCommand(cmd, cmdLen).c_str());
  SimBytes a = g.emv->answer(cmd, cmdLen);
  simLog("nfc < %s", a.empty() ? "(none)" : simMaskAnswer(a.data(), a.size()).c_str());
  if (a.size() > *answerLen) return Fail(ENOBUFS);
  if (!a.empty()) memcpy(answer, a.data(), a.size());
  *answerLen = (unsigned)a.size();
  return 0;
}

// ---- Mifare memory of the tag in the field
const size_t kClassicSize = 1024, kUltralightSize = 64;

std::string Memory() {
  std::string f = g.card.file("memory");
  if (f.empty()) return f;
  bool ul = Type() == "ultralight";
  SimBytes blank(ul ? kUltralightSize : kClassicSize, 0);
  SimBytes uid = Uid();
  if (ul) {
    memcpy(&blank[0], uid.data(), 3);
    memcpy(&blank[4], uid.data() + 3, 4);
  } else {
    memcpy(&blank[0], uid.data(), 4);
    // The check byte over the first four UID bytes: A1 B2 C3 D4 gives 04. The next two bytes
    // repeat the SAK and first ATQA byte reported for this card type.
    blank[4] = uid[0] ^ uid[1] ^ uid[2] ^ uid[3];
    blank[5] = 0x08, blank[6] = 0x04;
    for (size_t s = 0; s < 16; s++) {
      // Each 64-byte sector ends in its trailer, so sector 1 has it at byte 112. Bytes 0-5 are key
      // A and 10-15 key B, where mifare_one_authenticate looks for them.
      unsigned char *t = &blank[s * 64 + 48];
      memset(t, 0xFF, 16);
      t[6] = 0xFF, t[7] = 0x07, t[8] = 0x80, t[9] = 0x69;
    }
  }
  return simMemEnsure(f, blank) ? f : "";
}

// Beyond card and range, this demands that the block's own sector is the authenticated one: block
// 5 lies in sector 1 and gives EACCES while authSector is 0. It sets errno itself, so callers just
// return -1.
int ClassicReady(int block) {
  if (!CardInField()) return Fail(ETIME);
  if (Type() != "mifare" || !g.selected) return Fail(ENODEV);
  if (block < 0 || block >= 64) return Fail(EINVAL);
  if (g.authSector != block / 4) return Fail(EACCES);
  return 0;
}

// The block counts as a value if bytes 0-3 equal 8-11 and are the inverse of 4-7, and the address
// in 12 and 14 is the inverse of 13 and 15. The address is not compared with the block number.
bool ReadValue(const unsigned char b[16], int32_t *v) {
  for (int i = 0; i < 4; i++)
    if (b[i] != b[8 + i] || (unsigned char)~b[i] != b[4 + i]) return false;
  if (b[12] != b[14] || b[13] != b[15] || (unsigned char)~b[12] != b[13]) return false;
  memcpy(v, b, 4);
  return true;
}

int ValueOp(int block, int op, int32_t amount) {
  if (ClassicReady(block) < 0) return -1;
  unsigned char b[16];
  if (!simMemRead(Memory(), (size_t)block * 16, 16, b)) return Fail(EIO);
  int32_t v;
  if (!ReadValue(b, &v)) return Fail(EBADE);
  // The arithmetic is unsigned so that overflow wraps instead of being undefined: 2147483647 plus
  // 1 gives -2147483648. The result waits in g.transfer, and the tag's memory keeps its old value
  // until mifare_one_transfer.
  g.transfer = op > 0   ? (int32_t)((uint32_t)v + (uint32_t)amount)
               : op < 0 ? (int32_t)((uint32_t)v - (uint32_t)amount)
                        : v;
  g.haveTransfer = true;
  simLog("nfc mifare %s block %d", op > 0 ? "increment" : op < 0 ? "decrement" : "restore", block);
  return 0;
}

// On a little-endian machine, value 100 for block 5 becomes 64 00 00 00, 9B FF FF FF, 64 00 00 00,
// 05 FA 05 FA. ReadValue tests this same layout, so the two must change together.
void ValueBlock(int32_t v, int block, unsigned char b[16]) {
  memcpy(b, &v, 4);
  for (int i = 0; i < 4; i++) b[4 + i] = (unsigned char)~b[i];
  memcpy(b + 8, &v, 4);
  b[12] = b[14] = (unsigned char)block;
  b[13] = b[15] = (unsigned char)~block;
}

int UltralightReady(int page) {
  if (!CardInField()) return Fail(ETIME);
  if (Type() != "ultralight" || !g.selected) return Fail(ENODEV);
  if (page < 0 || page >= 16) return Fail(EINVAL);
  return 0;
}

}  // namespace

extern "C" {

int mif_open(const char *device) {
  std::lock_guard<std::mutex> lock(g_lock);
  char path[512];
  if (!device || !simPath(device, path, sizeof path)) return Fail(ENAMETOOLONG);
  if (g.fd >= 0) return Fail(EBUSY);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  g.fd = fd;
  simLog("nfc open");
  return fd;
}

int mif_close(int handle) {
  READER(handle);
  EndSession();
  g.armed = false;
  close(g.fd);
  g.fd = -1;
  simLog("nfc close");
  return 0;
}

int mif_select_carrier_type(int handle, int type) {
  READER(handle);
  g.carrier = type;
  return 0;
}

int mif_get_timeout(int handle, int *ms) {
  READER(handle);
  if (!ms) return Fail(EINVAL);
  *ms = g.timeoutMs;
  return 0;
}

int mif_set_timeout(int handle, int ms) {
  READER(handle);
  if (ms < 0) return Fail(EINVAL);
  g.timeoutMs = ms;
  return 0;
}

int emv_contactless_active_picc(int handle) {
  READER(handle);
  // Set before the card is looked for and kept on failure, so that emv_contactless_obtain_status
  // can activate a card that comes later.
  g.armed = true;
  return Activate() ? 0 : Fail(ETIME);
}

int emv_contactless_obtain_status(int handle) {
  READER(handle);
  if (!g.armed) return NFC_STATE_IDLE;
  // Asking for the status also does the polling: a card that has arrived is activated here, and
  // one that has gone ends its session.
  return Activate() ? NFC_STATE_READY : NFC_STATE_SEARCHING;
}

int emv_contactless_exchange_apdu(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                                  unsigned char *answer) {
  READER(handle);
  return Exchange(cmdLen, cmd, answerLen, answer);
}

int emv_contactless_deactive_picc(int handle) {
  READER(handle);
  if (g.active) simLog("nfc deactivate");
  EndSession();
  g.armed = false;
  return 0;
}

static int Request(int handle, unsigned char atqa[2], bool wake) {
  READER(handle);
  if (!atqa) return Fail(EINVAL);
  // CardInField runs first because it clears halted when the card has changed. A halted card stays
  // silent to ReqA but answers WupA.
  if (!CardInField() || (g.halted && !wake)) return Fail(ETIME);
  if (!g.selected && !Reload()) return Fail(ETIME);
  g.halted = false;
  std::string t = Type();
  atqa[0] = t == "ultralight" ? 0x44 : 0x04;
  atqa[1] = 0x00;
  return 0;
}

int iso14443_ReqA(int handle, unsigned char atqa[2]) { return Request(handle, atqa, false); }
int iso14443_WupA(int handle, unsigned char atqa[2]) { return Request(handle, atqa, true); }

// The 4 UID bytes of a cascade level (with the cascade tag for a 7-byte UID).
static bool LevelBytes(int level, unsigned char out[5]) {
  SimBytes u = Uid();
  if (u.size() == 4 && level == 1) {
    memcpy(out, u.data(), 4);
  } else if (u.size() == 7 && level == 1) {
    // A 7-byte UID takes two levels. 04 A1 B2 C3 D4 E5 F6 gives 88 04 A1 B2 with check byte 9F at
    // level 1, then C3 D4 E5 F6 with check byte 04 at level 2.
    out[0] = 0x88;
    memcpy(out + 1, u.data(), 3);
  } else if (u.size() == 7 && level == 2) {
    memcpy(out, u.data() + 3, 4);
  } else {
    return false;
  }
  out[4] = out[0] ^ out[1] ^ out[2] ^ out[3];
  return true;
}

int iso14443_Anticollision(int handle, int level, unsigned char uid[5]) {
  READER(handle);
  if (!uid) return Fail(EINVAL);
  if (!CardInField() || g.halted) return Fail(ETIME);
  return LevelBytes(level, uid) ? 0 : Fail(EPROTO);
}

int iso14443_Select(int handle, int level, const unsigned char uid[5], unsigned char *sak) {
  READER(handle);
  if (!uid || !sak) return Fail(EINVAL);
  if (!CardInField() || g.halted) return Fail(ETIME);
  unsigned char mine[5];
  if (!LevelBytes(level, mine) || memcmp(mine, uid, 5) != 0) return Fail(ETIME);
  // With a 7-byte UID, level 1 answers SAK 04, meaning the UID is not complete, and leaves
  // selected false; level 2 finishes the selection. Either level drops an earlier authentication.
  bool last = Uid().size() == 4 || level == 2;
  std::string t = Type();
  *sak = !last ? 0x04 : t == "mifare" ? 0x08 : t == "ultralight" ? 0x00 : 0x20;
  g.selected = last;
  g.authSector = -1;
  return 0;
}

int iso14443_HaltA(int handle) {
  READER(handle);
  if (!CardInField()) return Fail(ETIME);
  g.halted = true;
  g.selected = g.active = false;
  g.authSector = -1;
  return 0;
}

int iso14443_RATS(int handle, int, int fsdi, unsigned int *len, unsigned char *ats) {
  READER(handle);
  if (!len || !ats || fsdi < 0 || fsdi > 8) return Fail(EINVAL);
  if (!CardInField()) return Fail(ETIME);
  if (Type() != "emv" || !g.selected) return Fail(ETIME);
  static const unsigned char kAts[] = {0x05, 0x78, 0x80, 0x70, 0x02};
  if (*len < sizeof kAts) return Fail(ENOBUFS);
  memcpy(ats, kAts, sizeof kAts);
  *len = sizeof kAts;
  // Repeating RATS on an active card returns the same ATS and keeps its EMV progress. A buffer
  // that is too small has been refused above, before activation.
  if (!g.active) g.emv.reset(new SimEmvCard(g.card)), g.active = true;
  return 0;
}

int iso14443_PPS(int handle, int, int) {
  READER(handle);
  if (!CardInField()) return Fail(ETIME);
  return g.active ? 0 : Fail(EPROTO);
}

// No type B card is ever in the simulated field.
int iso14443_ReqB(int handle, int, unsigned int *, unsigned char *) {
  READER(handle);
  return Fail(ETIME);
}
int iso14443_WupB(int handle, int, unsigned int *, unsigned char *) {
  READER(handle);
  return Fail(ETIME);
}
int iso14443_SlotMarker(int handle, int, unsigned int *, unsigned char *) {
  READER(handle);
  return Fail(ETIME);
}
int iso14443_AttriB(int handle, const unsigned char *, int, int, unsigned int *, unsigned char *) {
  READER(handle);
  return Fail(ETIME);
}
int iso14443_HaltB(int handle, const unsigned char *) {
  READER(handle);
  return Fail(ETIME);
}

int iso14443_tcl_exchange(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                          unsigned char *answer) {
  READER(handle);
  return Exchange(cmdLen, cmd, answerLen, answer);
}

int iso14443_no_tcl_exchange(int handle, unsigned int, const unsigned char *cmd, unsigned int *answerLen,
                             unsigned char *answer) {
  READER(handle);
  if (!cmd || !answerLen || !answer) return Fail(EINVAL);
  return Fail(ETIME);  // raw frames: the simulated cards answer none
}

int felica_exchange(int handle, unsigned int, const unsigned char *cmd, unsigned int *answerLen,
                    unsigned char *answer) {
  READER(handle);
  if (!cmd || !answerLen || !answer) return Fail(EINVAL);
  return Fail(ETIME);  // no FeliCa card is simulated
}

int mifare_one_authenticate(int handle, int block, int keyType, const unsigned char key[6],
                            const unsigned char uid[4]) {
  READER(handle);
  if (!key || !uid || (keyType != 'A' && keyType != 'B')) return Fail(EINVAL);
  if (!CardInField()) return Fail(ETIME);
  if (Type() != "mifare" || !g.selected) return Fail(ENODEV);
  if (block < 0 || block >= 64) return Fail(EINVAL);
  // Dropped before the key is tested, so a refused attempt also closes the sector opened earlier.
  // The argument errors above leave it open.
  g.authSector = -1;
  SimBytes u = Uid();
  unsigned char trailer[16];
  // Block 5 gives 5 / 4 * 4 + 3 = 7, the trailer of sector 1.
  if (!simMemRead(Memory(), (size_t)(block / 4 * 4 + 3) * 16, 16, trailer)) return Fail(EIO);
  const unsigned char *want = keyType == 'A' ? trailer : trailer + 10;
  bool ok = memcmp(uid, u.data(), 4) == 0 && memcmp(key, want, 6) == 0;
  simLog("nfc mifare auth block %d key %c %s", block, keyType, ok ? "ok" : "refused");
  if (!ok) return Fail(EACCES);
  // The key type is not kept, so key A and key B open the sector for the same operations.
  g.authSector = block / 4;
  return 0;
}

int mifare_one_read_block(int handle, int block, unsigned char data[16]) {
  READER(handle);
  if (!data) return Fail(EINVAL);
  if (ClassicReady(block) < 0) return -1;
  if (!simMemRead(Memory(), (size_t)block * 16, 16, data)) return Fail(EIO);
  if (block % 4 == 3) memset(data, 0, 6);  // key A never reads back
  simLog("nfc mifare read block %d", block);
  return 0;
}

int mifare_one_write_block(int handle, int block, const unsigned char data[16]) {
  READER(handle);
  if (!data) return Fail(EINVAL);
  if (ClassicReady(block) < 0) return -1;
  if (block == 0) return Fail(EACCES);  // the manufacturer block is read-only
  // Trailers can be written too, which changes the keys for the next authentication; the sector
  // open now stays open.
  if (!simMemWrite(Memory(), (size_t)block * 16, 16, data)) return Fail(EIO);
  simLog("nfc mifare write block %d", block);
  return 0;
}

int mifare_one_set_value(int handle, int block, int32_t value) {
  READER(handle);
  if (ClassicReady(block) < 0) return -1;
  // A value here would overwrite the manufacturer data or the sector's keys and access bytes.
  if (block == 0 || block % 4 == 3) return Fail(EACCES);
  unsigned char b[16];
  ValueBlock(value, block, b);
  if (!simMemWrite(Memory(), (size_t)block * 16, 16, b)) return Fail(EIO);
  simLog("nfc mifare set value block %d", block);
  return 0;
}

int mifare_one_increment(int handle, int block, int32_t value) {
  READER(handle);
  return ValueOp(block, 1, value);
}

int mifare_one_decrement(int handle, int block, int32_t value) {
  READER(handle);
  return ValueOp(block, -1, value);
}

int mifare_one_restore(int handle, int block) {
  READER(handle);
  return ValueOp(block, 0, 0);
}

int mifare_one_transfer(int handle, int block) {
  READER(handle);
  if (ClassicReady(block) < 0) return -1;
  if (!g.haveTransfer) return Fail(EPROTO);
  if (block == 0 || block % 4 == 3) return Fail(EACCES);
  unsigned char b[16];
  ValueBlock(g.transfer, block, b);
  if (!simMemWrite(Memory(), (size_t)block * 16, 16, b)) return Fail(EIO);
  // Cleared once the write has succeeded, so a failed transfer can be tried again, while a second
  // one needs a new increment, decrement or restore.
  g.haveTransfer = false;
  simLog("nfc mifare transfer block %d", block);
  return 0;
}

int mifare_ultralight_read_page(int handle, int page, unsigned char data[16]) {
  READER(handle);
  if (!data) return Fail(EINVAL);
  if (UltralightReady(page) < 0) return -1;
  // Starting at page 14, the loop reads pages 14, 15, 0 and 1. If a read fails, data may be partly
  // filled.
  std::string m = Memory();
  for (int i = 0; i < 4; i++)  // four pages, wrapping past the last as the tag does
    if (!simMemRead(m, (size_t)((page + i) % 16) * 4, 4, data + 4 * i)) return Fail(EIO);
  simLog("nfc ultralight read page %d", page);
  return 0;
}

int mifare_ultralight_write_page(int handle, int page, const unsigned char data[4]) {
  READER(handle);
  if (!data) return Fail(EINVAL);
  if (UltralightReady(page) < 0) return -1;
  if (page < 2) return Fail(EACCES);  // serial number pages
  if (!simMemWrite(Memory(), (size_t)page * 4, 4, data)) return Fail(EIO);
  simLog("nfc ultralight write page %d", page);
  return 0;
}

int mifare_ultralight_write_page16(int handle, int page, const unsigned char data[16]) {
  // The compatibility write sends 16 bytes of which the tag keeps the first 4.
  return mifare_ultralight_write_page(handle, page, data);
}

int compat_InListPassiveTarget(int handle, unsigned int *len, unsigned char *target) {
  READER(handle);
  if (!len || !target) return Fail(EINVAL);
  if (!CardInField()) return Fail(ETIME);
  SimBytes u = Uid();
  // A 7-byte UID needs 11 bytes of room. Testing this before the flags change lets the caller
  // retry with a larger buffer.
  if (*len < 4 + u.size()) return Fail(ENOBUFS);
  std::string t = Type();
  target[0] = t == "ultralight" ? 0x44 : 0x04;
  target[1] = 0x00;
  target[2] = t == "mifare" ? 0x08 : t == "ultralight" ? 0x00 : 0x20;
  target[3] = (unsigned char)u.size();
  memcpy(target + 4, u.data(), u.size());
  *len = 4 + (unsigned)u.size();
  g.halted = false;
  g.selected = true;
  g.authSector = -1;
  return 0;
}

int compat_InATR(int handle, unsigned int *len, unsigned char *ats) { return iso14443_RATS(handle, 0, 8, len, ats); }

int compat_InPSL(int handle, int dri, int dsi) { return iso14443_PPS(handle, 0, (dri << 4) | dsi); }

int compat_InDataExchange(int handle, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                          unsigned char *answer) {
  return iso14443_tcl_exchange(handle, cmdLen, cmd, answerLen, answer);
}

int compat_InRelease(int handle) {
  READER(handle);
  // Unlike emv_contactless_deactive_picc this leaves armed set, so a status call can activate the
  // card again if polling was on.
  EndSession();
  return 0;
}

int compat_mifCheckOnlyOneCard(int handle) {
  READER(handle);
  return CardInField() ? 0 : Fail(ETIME);
}

}  // extern "C"
