// The simulated contact card slots.
#include "iccard_dev.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>

#include "simcard.h"
#include "simlog.h"
#include "simroot.h"

namespace {

// Session state for one open slot. An empty cardPath means no session. EndSession leaves card in
// place, so card counts only while cardPath is set. Each power-up or memory open ends the previous
// session first, so powered and memKind are not set together.
struct Slot {
  std::string device;
  std::string cardPath;  // card powered or opened, "" when none
  SimCard card;
  bool powered = false;  // processor card powered up
  std::string memKind;   // memory card opened: "sle4442", "sle4428", "at24"
  bool verified = false;
  bool locked = false;
};

// Per memory card (by card file): tries left and protected bytes, for the
// life of the process.
struct MemState {
  // -1 marks a card not opened yet; MemOpen then puts in the limit of its kind.
  int tries = -1;
  std::set<int> protectedBytes;
};

// Guards both maps and is held for a whole call, card file access included.
std::mutex g_lock;
std::map<int, Slot> g_slots;
std::map<std::string, MemState> g_mem;

int Fail(int e) {
  errno = e;
  return -1;
}

// The pointer leads into g_slots, so it may be used only while g_lock is held: closing the slot
// erases the entry.
Slot *Find(int fd) {
  auto i = g_slots.find(fd);
  return i == g_slots.end() ? nullptr : &i->second;
}

// The card now in the slot; with a session open it must still be that card.
bool Present(Slot *s, std::string *path) {
  // Without a session whatever card is presented will do, which is why the open and power-up calls
  // run EndSession before asking here. Otherwise a newly inserted card would be compared with the
  // old one and refused.
  if (!simCardPresented(s->device.c_str(), path)) return false;
  return s->cardPath.empty() || *path == s->cardPath;
}

// The slot itself stays open. Tries and protected bytes live in g_mem and survive, so closing and
// reopening a memory card does not restore them.
void EndSession(Slot *s) {
  s->cardPath.clear();
  s->powered = s->verified = s->locked = false;
  s->memKind.clear();
}

// Declares the lock and s in the caller's scope, so the lock lasts until the function returns. The
// mutex is not recursive: a function using this must not call another that does.
#define SLOT(fd)                            \
  std::lock_guard<std::mutex> lock(g_lock); \
  Slot *s = Find(fd);                       \
  if (!s) return Fail(EBADF)

struct MemKind {
  const char *name;
  size_t size;
  size_t codeLen;
  int tries;
  size_t protectable;  // bytes from 0 that write protection covers
};
const MemKind kSle4442 = {"sle4442", 256, 3, 3, 32};
const MemKind kSle4428 = {"sle4428", 1024, 2, 8, 1024};

// The old session ends before any check, so a failed open leaves the slot without one. The new
// session is recorded only once the card has loaded, its type matches and its memory file is
// there.
int MemOpen(int fd, const MemKind &k) {
  SLOT(fd);
  std::string path;
  EndSession(s);
  if (!Present(s, &path)) return Fail(ENXIO);
  SimCard c;
  if (!simCardLoad(path, &c) || c.get("type") != k.name) return Fail(EPROTO);
  if (!simMemEnsure(c.file("memory"), SimBytes(k.size, 0xFF))) return Fail(EIO);
  s->card = c;
  s->cardPath = path;
  s->memKind = k.name;
  MemState &m = g_mem[path];
  // Only the first open sets the count. An SLE4442 reopened after one wrong code still has 2
  // tries, not 3.
  if (m.tries < 0) m.tries = k.tries;
  simLog("icc %s open", k.name);
  return 0;
}

// The open memory card of that kind, still in the slot.
int MemReady(Slot *s, const MemKind &k) {
  // A call for another kind fails but leaves the session alone. A missing or swapped card ends it,
  // so the first call gives ENXIO and later ones ECOMM until the card is opened again.
  std::string path;
  if (s->memKind != k.name) return Fail(ECOMM);
  if (!Present(s, &path)) {
    EndSession(s);
    return Fail(ENXIO);
  }
  return 0;
}

// The signs are tested before the casts, and the sum is made in size_t so that it cannot overflow
// an int. For 256 bytes, 250+6 passes and 250+7 does not; length 0 passes even at address 256.
bool InRange(const MemKind &k, int address, int length) {
  return address >= 0 && length >= 0 && (size_t)address + (size_t)length <= k.size;
}

int MemRead(int fd, const MemKind &k, int address, int length, unsigned char *buf) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  if (!buf || !InRange(k, address, length)) return Fail(EINVAL);
  if (!simMemRead(s->card.file("memory"), (size_t)address, (size_t)length, buf)) return Fail(EIO);
  simLog("icc %s read %d+%d", k.name, address, length);
  return 0;
}

int MemWrite(int fd, const MemKind &k, int address, int length, const unsigned char *data, bool protect) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  if (!data || !InRange(k, address, length)) return Fail(EINVAL);
  // A later correct code does not lift the lock; only EndSession clears it.
  if (!s->verified || s->locked) return Fail(EACCES);
  MemState &m = g_mem[s->cardPath];
  // The whole range is checked before anything is written, so one protected byte refuses the
  // entire call.
  for (int a = address; a < address + length; a++)
    if (m.protectedBytes.count(a)) return Fail(EACCES);
  // The end of the range counts: with a limit of 32, three bytes from address 30 end at 33 and are
  // refused.
  if (protect && (size_t)(address + length) > k.protectable) return Fail(EINVAL);
  if (!simMemWrite(s->card.file("memory"), (size_t)address, (size_t)length, data)) return Fail(EIO);
  // Marked only after the write succeeded, so a failed write leaves the bytes writable.
  if (protect)
    for (int a = address; a < address + length; a++) m.protectedBytes.insert(a);
  simLog("icc %s write%s %d+%d", k.name, protect ? " protect" : "", address, length);
  return 0;
}

int MemVerify(int fd, const MemKind &k, const unsigned char *code) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  if (!code) return Fail(EINVAL);
  MemState &m = g_mem[s->cardPath];
  // At 0 even the right code is refused, and since only a correct code refills the count, the card
  // stays blocked until the process ends.
  if (m.tries <= 0) return Fail(EACCES);
  SimBytes psc = s->card.hex("psc");
  // The length is compared first, so memcmp runs only over a stored code of the full length; a
  // code of another length counts as wrong.
  bool ok = psc.size() == k.codeLen && memcmp(psc.data(), code, k.codeLen) == 0;
  // For an SLE4442, a wrong code takes 3 to 2 and a right one brings it back to 3. A wrong code
  // also withdraws an earlier successful verification.
  m.tries = ok ? k.tries : m.tries - 1;
  s->verified = ok;
  simLog("icc %s verify %s", k.name, ok ? "ok" : "refused");
  return ok ? 0 : Fail(EACCES);
}

int MemChangeKey(int fd, const MemKind &k, const unsigned char *code) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  if (!code) return Fail(EINVAL);
  // The change goes into the slot's copy of the card, which the next open replaces with what the
  // card file holds.
  if (!s->verified) return Fail(EACCES);
  // The new code lives in this process only: the card file stays as written.
  s->card.kv["psc"] = simHexText(code, k.codeLen);
  simLog("icc %s change key", k.name);
  return 0;
}

// Gives the tries left, not the failures: a fresh SLE4428 answers 8, and 7 after one wrong code.
int MemErrCounter(int fd, const MemKind &k, unsigned char *count) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  if (!count) return Fail(EINVAL);
  *count = (unsigned char)g_mem[s->cardPath].tries;
  return 0;
}

int MemStatus(int fd, const MemKind &k, int address, unsigned char *status) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  if (!status || !InRange(k, address, 1)) return Fail(EINVAL);
  *status = g_mem[s->cardPath].protectedBytes.count(address) ? 1 : 0;
  return 0;
}

int MemCheck(int fd, const MemKind &k, int address, int value) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  unsigned char b;
  if (!InRange(k, address, 1)) return Fail(EINVAL);
  if (!simMemRead(s->card.file("memory"), (size_t)address, 1, &b)) return Fail(EIO);
  // Only the low byte of value is compared, so -1 matches 0xFF. A mismatch and a failed read both
  // give EIO.
  return b == (unsigned char)value ? 0 : Fail(EIO);
}

int MemLock(int fd, const MemKind &k) {
  SLOT(fd);
  if (MemReady(s, k) < 0) return -1;
  s->locked = true;
  return 0;
}

int MemClose(int fd, const MemKind &k) {
  SLOT(fd);
  // Closing a card that was pulled out meanwhile is no failure.
  if (!s->memKind.empty() && s->memKind != k.name) return Fail(ECOMM);
  EndSession(s);
  simLog("icc %s close", k.name);
  return 0;
}

// type & (type - 1) is 0 only for powers of two: 4 & 3 is 0 and gives 512 bytes, 6 & 5 is 4 and
// gives 0, which callers take as an invalid type.
size_t At24Size(int type) { return type >= 1 && type <= 64 && (type & (type - 1)) == 0 ? (size_t)type * 128 : 0; }

}  // namespace

extern "C" {

int iccard_open_cardslot(const char *device) {
  std::lock_guard<std::mutex> lock(g_lock);
  char path[512];
  if (!device || !simPath(device, path, sizeof path)) return Fail(ENAMETOOLONG);
  // The descriptor serves as the key in g_slots; card data is reached through the device name
  // instead.
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  Slot s;
  s.device = device;
  g_slots[fd] = s;
  return fd;
}

int iccard_close_cardslot(int fd) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Erasing first makes sure that only descriptors opened here are closed.
  if (!g_slots.erase(fd)) return Fail(EBADF);
  return close(fd);
}

int iccard_check_card_in_slot(int fd) {
  SLOT(fd);
  std::string path;
  // Asks only whether some card is there. Seeing an empty slot ends the session, so a card put
  // back must be powered up or opened again.
  if (simCardPresented(s->device.c_str(), &path)) return 0;
  EndSession(s);
  return Fail(ENXIO);
}

int iccard_power_up(int fd, int p1, int p2, unsigned char *atr, unsigned int *atrLen) {
  SLOT(fd);
  // Bad arguments are refused before EndSession, so they do not disturb a running session.
  if (!atr || !atrLen || p1 < 1 || p1 > 3 || p2 < 0 || p2 > 3) return Fail(EINVAL);
  EndSession(s);
  std::string path;
  if (!Present(s, &path)) return Fail(ENXIO);
  SimCard c;
  if (!simCardLoad(path, &c) || c.get("type") != "contact") return Fail(EPROTO);
  SimBytes a = c.hex("atr");
  if (a.empty()) return Fail(ETIME);
  // *atrLen still holds the caller's room here. A buffer that is too small fails before the copy,
  // with the old session already ended.
  if (a.size() > *atrLen) return Fail(ENOBUFS);
  memcpy(atr, a.data(), a.size());
  *atrLen = (unsigned)a.size();
  s->card = c;
  s->cardPath = path;
  s->powered = true;
  simLog("icc power up %s", s->device.c_str());
  return 0;
}

int iccard_power_down(int fd) {
  SLOT(fd);
  if (s->powered) simLog("icc power down %s", s->device.c_str());
  EndSession(s);
  return 0;
}

int iccard_exchange_apdu(int fd, unsigned int len, const unsigned char *cmd, unsigned int *replyLen,
                         unsigned char *reply) {
  SLOT(fd);
  // A command APDU has at least its four header bytes: CLA, INS, P1 and P2.
  if (!cmd || !replyLen || !reply || len < 4) return Fail(EINVAL);
  std::string path;
  if (!s->powered) return Fail(ECOMM);
  if (!Present(s, &path)) {
    EndSession(s);
    return Fail(ENXIO);
  }
  simLog("icc > %s", simMaskCommand(cmd, len).c_str());
  // The answer is looked up by the hex text of the entire command, so the same bytes get the same
  // answer whatever was sent before.
  SimBytes a = s->card.hex("apdu." + simHexText(cmd, len));
  // Fewer than two bytes cannot hold a status word, so the card answers 6D00, instruction not
  // supported.
  if (a.size() < 2) a = {0x6D, 0x00};
  simLog("icc < %s", simMaskAnswer(a.data(), a.size()).c_str());
  // When the room is too small, reply and *replyLen stay untouched, though the answer has been
  // logged.
  if (a.size() > *replyLen) return Fail(ENOBUFS);
  memcpy(reply, a.data(), a.size());
  *replyLen = (unsigned)a.size();
  return 0;
}

int sle4442_open(int fd) { return MemOpen(fd, kSle4442); }
int sle4442_close(int fd) { return MemClose(fd, kSle4442); }
int sle4442_lock(int fd) { return MemLock(fd, kSle4442); }
int sle4442_read(int fd, int a, int n, unsigned char *b) { return MemRead(fd, kSle4442, a, n, b); }
int sle4442_read_err_counter(int fd, unsigned char *c) { return MemErrCounter(fd, kSle4442, c); }
int sle4442_read_status(int fd, int a, unsigned char *st) { return MemStatus(fd, kSle4442, a, st); }
int sle4442_write(int fd, int a, int n, const unsigned char *d) { return MemWrite(fd, kSle4442, a, n, d, false); }
int sle4442_verify(int fd, const unsigned char *code) { return MemVerify(fd, kSle4442, code); }
int sle4442_change_key(int fd, const unsigned char *code) { return MemChangeKey(fd, kSle4442, code); }
int sle4442_check_data(int fd, int a, int v) { return MemCheck(fd, kSle4442, a, v); }
int sle4428_open(int fd) { return MemOpen(fd, kSle4428); }
int sle4428_close(int fd) { return MemClose(fd, kSle4428); }
int sle4428_lock(int fd) { return MemLock(fd, kSle4428); }
int sle4428_read(int fd, int a, int n, unsigned char *b) { return MemRead(fd, kSle4428, a, n, b); }
int sle4428_read_err_counter(int fd, unsigned char *c) { return MemErrCounter(fd, kSle4428, c); }
int sle4428_read_status(int fd, int a, unsigned char *st) { return MemStatus(fd, kSle4428, a, st); }
int sle4428_write(int fd, int a, int n, const unsigned char *d) { return MemWrite(fd, kSle4428, a, n, d, false); }
int sle4428_write_protect(int fd, int a, int n, const unsigned char *d) {
  return MemWrite(fd, kSle4428, a, n, d, true);
}
int sle4428_verify_pwd(int fd, const unsigned char *code) { return MemVerify(fd, kSle4428, code); }
int sle4428_change_key(int fd, const unsigned char *code) { return MemChangeKey(fd, kSle4428, code); }
int sle4428_check_data(int fd, int a, int v) { return MemCheck(fd, kSle4428, a, v); }

int at24_open(int fd, int type) {
  SLOT(fd);
  std::string path;
  EndSession(s);
  if (!Present(s, &path)) return Fail(ENXIO);
  SimCard c;
  size_t size = At24Size(type);
  if (!simCardLoad(path, &c) || c.get("type") != "at24" || !size) return Fail(EPROTO);
  // A card file without at24size counts as 256 bytes and so opens only as type 2 (2 x 128).
  if ((size_t)atoi(c.get("at24size", "256").c_str()) != size) return Fail(EPROTO);
  if (!simMemEnsure(c.file("memory"), SimBytes(size, 0xFF))) return Fail(EIO);
  s->card = c;
  s->cardPath = path;
  s->memKind = "at24";
  return 0;
}

// Serves both directions: a non-null buf means read, otherwise data is written. These cards have
// no code or protection, so g_mem plays no part.
static int At24Io(int fd, int type, int address, int length, unsigned char *buf, const unsigned char *data) {
  SLOT(fd);
  std::string path;
  if (s->memKind != "at24") return Fail(ECOMM);
  if (!Present(s, &path)) {
    EndSession(s);
    return Fail(ENXIO);
  }
  size_t size = At24Size(type);
  if ((!buf && !data) || !size || address < 0 || length < 0 || (size_t)address + (size_t)length > size)
    return Fail(EINVAL);
  std::string f = s->card.file("memory");
  bool ok =
      buf ? simMemRead(f, (size_t)address, (size_t)length, buf) : simMemWrite(f, (size_t)address, (size_t)length, data);
  if (!ok) return Fail(EIO);
  simLog("icc at24 %s %d+%d", buf ? "read" : "write", address, length);
  return 0;
}

int at24_read(int fd, int type, int a, int n, unsigned char *b) { return At24Io(fd, type, a, n, b, nullptr); }
int at24_write(int fd, int type, int a, int n, const unsigned char *d) {
  if (!d) return Fail(EINVAL);
  return At24Io(fd, type, a, n, nullptr, d);
}

int at24_close(int fd) {
  SLOT(fd);
  EndSession(s);
  return 0;
}

}  // extern "C"
