// Contact cards over the platform's slot calls, with errno turned into small codes.
#include "iccard.h"

#include <errno.h>
#include <string.h>

#include "iccard_dev.h"

namespace {

// State of one slot, kept between calls. A negative fd means not open; p1 and p2 are handed to
// iccard_power_up.
struct IccSlot {
  int slot;
  const char *device;
  int fd;
  int p1, p2;
};

IccSlot gIccardHandle[] = {
    {0, "/dev/usercard", -1, 2, 1},  {17, "/dev/samcard1", -1, 2, 1}, {18, "/dev/samcard2", -1, 2, 1},
    {19, "/dev/samcard3", -1, 2, 1}, {20, "/dev/samcard4", -1, 2, 1},
};

IccSlot *FindSlot(int slot) {
  for (IccSlot &s : gIccardHandle)
    if (s.slot == slot) return &s;
  return nullptr;
}

// Any errno not listed, such as a failed open, becomes the general code 6.
int IccCode(int e) {
  switch (e) {
    case 0: return 0;
    case ETIME: return 1;
    case ECOMM: return 2;
    case EPROTO: return 3;
    case ENXIO: return 4;
    case EINVAL: return 7;
    default: return 6;
  }
}

// Reads errno, so it must be applied directly to the result of the platform call, with no other
// call in between.
int IccResult(int r) { return r < 0 ? IccCode(errno) : 0; }

// Does nothing when the slot is already open. A failed open leaves fd negative, so the next call
// tries again.
bool OpenSlot(IccSlot *s) {
  if (s->fd >= 0) return true;
  s->fd = iccard_open_cardslot(s->device);
  return s->fd >= 0;
}

// ---- memory cards
struct SleOps {
  // These bytes are constants reported to the caller by sleCardPowerUp; they are not read from the
  // card.
  unsigned char atr[4];
  int atrLen;
  int type;
  // One table for each chip lets the sleCard functions work without knowing which card is powered.
  // The functions take the slot's descriptor first and report failure as a negative result with
  // errno set.
  int (*open)(int);
  int (*close)(int);
  int (*lock)(int);
  int (*read)(int, int, int, unsigned char *);
  int (*readErr)(int, unsigned char *);
  int (*readStatus)(int, int, unsigned char *);
  int (*write)(int, int, int, const unsigned char *);
  // Null in the SLE4442 table, so code that calls it has to test it first.
  int (*writeProtect)(int, int, int, const unsigned char *);
  int (*verify)(int, const unsigned char *);
  int (*changeKey)(int, const unsigned char *);
  int (*checkData)(int, int, int);
};

const SleOps kSle4428 = {{0x92, 0x23, 0x00, 0x00},
                         4,
                         2,
                         sle4428_open,
                         sle4428_close,
                         sle4428_lock,
                         sle4428_read,
                         sle4428_read_err_counter,
                         sle4428_read_status,
                         sle4428_write,
                         sle4428_write_protect,
                         sle4428_verify_pwd,
                         sle4428_change_key,
                         sle4428_check_data};
const SleOps kSle4442 = {{0xA2, 0x13, 0x00, 0x00},
                         4,
                         3,
                         sle4442_open,
                         sle4442_close,
                         sle4442_lock,
                         sle4442_read,
                         sle4442_read_err_counter,
                         sle4442_read_status,
                         sle4442_write,
                         nullptr,
                         sle4442_verify,
                         sle4442_change_key,
                         sle4442_check_data};

// The memory card functions share this one descriptor, so opening an SLE or AT24 card closes
// whatever descriptor was held before. It is separate from slot 0's fd in gIccardHandle, though
// both use the same device.
struct {
  const SleOps *sle;
  bool at24;
  int at24Type;
  int fd;
  const char *device;
} SyncardHandle = {nullptr, false, 0, -1, "/dev/usercard"};

// The numbers differ from IccCode: a missing card is 2 here and 4 there, a protocol error 4 here
// and 3 there.
int SleCode(int e) {
  switch (e) {
    case 0: return 0;
    case ENXIO: return 2;
    case EPROTO: return 4;
    case EACCES: return 6;
    default: return 1;
  }
}

int SleResult(int r) { return r < 0 ? SleCode(errno) : 0; }

// Can be called with nothing open. The descriptor is forgotten whatever the close returns.
void CloseSyncSlot() {
  if (SyncardHandle.fd >= 0) iccard_close_cardslot(SyncardHandle.fd);
  SyncardHandle.fd = -1;
}

// The powered SLE card, still in the slot: 0, or 3 / 2.
int SleReady() {
  // The descriptor is tested before the card check that uses it, so "not powered" takes precedence
  // over "no card".
  if (strcmp(SyncardHandle.device, "/dev/usercard") != 0 || !SyncardHandle.sle || SyncardHandle.fd < 0) return 3;
  if (iccard_check_card_in_slot(SyncardHandle.fd) != 0) return 2;
  return 0;
}

int At24Ready() {
  if (!SyncardHandle.at24 || SyncardHandle.fd < 0) return 1;
  return iccard_check_card_in_slot(SyncardHandle.fd) == 0 ? 0 : 1;
}

}  // namespace

extern "C" {

// Only stores the values; they take effect at the slot's next iccPowerUp.
int iccSetPara(int slot, int p1, int p2) {
  IccSlot *s = FindSlot(slot);
  if (!s) return 6;
  if (p1 < 1 || p1 > 3 || p2 < 0 || p2 > 3) return 7;
  s->p1 = p1;
  s->p2 = p2;
  return 0;
}

int iccGetSlotFd(int slot) {
  IccSlot *s = FindSlot(slot);
  return s ? s->fd : -1;
}

// Opens the slot if needed and leaves it open, whether or not a card is found, for a later
// power-up.
int iccDetect(int slot) {
  IccSlot *s = FindSlot(slot);
  if (!s || !OpenSlot(s)) return 6;
  if (iccard_check_card_in_slot(s->fd) == 0) return 0;
  return errno == ENXIO ? 4 : 6;
}

int iccPowerUp(int slot, unsigned char *atr, unsigned int *atrLen) {
  if (!atr || !atrLen) return 7;
  IccSlot *s = FindSlot(slot);
  if (!s) return 6;
  if (!OpenSlot(s)) return 7;
  // Passed in as the room in atr and replaced by the length received. Returns before this point
  // leave *atrLen untouched, while a failed power-up sets it to 0.
  unsigned int room = 33;
  int r = IccResult(iccard_power_up(s->fd, s->p1, s->p2, atr, &room));
  *atrLen = r == 0 ? room : 0;
  return r;
}

int iccPowerDown(int slot) {
  IccSlot *s = FindSlot(slot);
  if (!s) return 6;
  if (s->fd < 0) return 7;
  int r = IccResult(iccard_power_down(s->fd));
  // The slot is marked closed only after both steps succeed; otherwise fd stays and the call can
  // be repeated. The return value reflects the power-down alone.
  if (r == 0 && iccard_close_cardslot(s->fd) == 0) s->fd = -1;
  return r;
}

// Works only on a slot opened earlier by iccPowerUp or iccDetect and gives 5 otherwise. The
// response is filled in only on success.
int iccExchangeAPDU(int slot, const IccApduCommand *c, IccApduResponse *resp) {
  if (!c || !resp) return 7;
  IccSlot *s = FindSlot(slot);
  if (!s) return 6;
  if (s->fd < 0) return 5;
  // Five header bytes, the largest Lc and one Le byte. With Lc 7 and LeFlag set, 5 + 7 + 1 = 13
  // bytes are sent.
  unsigned char cmd[5 + 255 + 1];
  unsigned int n = 0;
  cmd[n++] = c->CLA, cmd[n++] = c->INS, cmd[n++] = c->P1, cmd[n++] = c->P2, cmd[n++] = c->Lc;
  memcpy(cmd + n, c->DataIn, c->Lc);  // Lc is a byte: at most 255 of the 300 data bytes
  n += c->Lc;
  if (c->LeFlag) cmd[n++] = c->Le;
  unsigned char reply[ICC_APDU_DATA + 2 + 64];
  // In: the room in reply; out: the bytes received.
  unsigned int len = sizeof reply;
  if (iccard_exchange_apdu(s->fd, n, cmd, &len, reply) < 0) return IccCode(errno);
  // A reply always ends in two status bytes, so anything shorter counts as a protocol error.
  if (len < 2) return 3;
  // Data beyond what the record holds is not copied, and not counted.
  uint32_t data = len - 2;
  if (data > ICC_APDU_DATA) data = ICC_APDU_DATA;
  memcpy(resp->DataOut, reply, data);
  resp->LenOut = data;
  // The status is taken from the true end of the reply, not from the capped length: of 320 bytes,
  // 300 are copied and the status is at 318 and 319.
  resp->SWA = reply[len - 2];
  resp->SWB = reply[len - 1];
  return 0;
}

// Begins by dropping any earlier card, so after a failure SleReady reports 3 until a power-up
// succeeds.
int sleCardPowerUp(int *kind, int *atrLen, unsigned char *atr) {
  CloseSyncSlot();
  SyncardHandle.sle = nullptr;
  SyncardHandle.fd = iccard_open_cardslot(SyncardHandle.device);
  if (SyncardHandle.fd < 0) return 1;
  if (iccard_check_card_in_slot(SyncardHandle.fd) != 0) {
    CloseSyncSlot();
    return 2;
  }
  const SleOps *ops = nullptr;
  // The card kind is found by trying: SLE4428 first, and SLE4442 only if that open fails.
  if (sle4428_open(SyncardHandle.fd) == 0) ops = &kSle4428;
  else if (sle4442_open(SyncardHandle.fd) == 0) ops = &kSle4442;
  if (!ops) {
    CloseSyncSlot();
    return 1;
  }
  SyncardHandle.sle = ops;
  if (kind) *kind = 1;
  if (atrLen) *atrLen = ops->atrLen;
  // Copies four bytes whatever the caller's buffer size, so atr needs at least that.
  if (atr) memcpy(atr, ops->atr, 4);
  return 0;
}

// Gives 0 when no card is powered, so it can be repeated. The card's own close needs the
// descriptor and therefore runs before CloseSyncSlot; the state is cleared even if it fails.
int sleCardPowerDown(void) {
  if (!SyncardHandle.sle) return 0;
  int r = SleResult(SyncardHandle.sle->close(SyncardHandle.fd));
  CloseSyncSlot();
  SyncardHandle.sle = nullptr;
  return r;
}

int sleCardRead(int address, int length, unsigned char *buf) {
  // Readiness is checked before the arguments, so a null buffer with no powered card gives 3, not
  // 1. The other sleCard functions keep this order.
  if (int r = SleReady()) return r;
  if (!buf) return 1;
  return SleResult(SyncardHandle.sle->read(SyncardHandle.fd, address, length, buf));
}

// Address and length are passed on unchecked; the card's function decides what it accepts.
int sleCardWrite(int address, int length, const unsigned char *data) {
  if (int r = SleReady()) return r;
  if (!data) return 1;
  return SleResult(SyncardHandle.sle->write(SyncardHandle.fd, address, length, data));
}

int sleCardReadStatus(int address, unsigned char *out) {
  if (int r = SleReady()) return r;
  if (!out) return 1;
  return SleResult(SyncardHandle.sle->readStatus(SyncardHandle.fd, address, out));
}

int sleCardReadSCErr(unsigned char *out) {
  if (int r = SleReady()) return r;
  if (!out) return 1;
  return SleResult(SyncardHandle.sle->readErr(SyncardHandle.fd, out));
}

int sleCardVerify(const unsigned char *code, int type) {
  if (int r = SleReady()) return r;
  // The caller must name the kind of card that is powered, so a code meant for the other kind is
  // refused before it reaches the card.
  if (!code || type != SyncardHandle.sle->type) return 1;
  return SleResult(SyncardHandle.sle->verify(SyncardHandle.fd, code));
}

int sleCardChangeSC(const unsigned char *code, int type) {
  if (int r = SleReady()) return r;
  if (!code || type != SyncardHandle.sle->type) return 1;
  return SleResult(SyncardHandle.sle->changeKey(SyncardHandle.fd, code));
}

int sleCardCheckData(int address, int value) {
  if (int r = SleReady()) return r;
  return SleResult(SyncardHandle.sle->checkData(SyncardHandle.fd, address, value));
}

int sleCardLock(void) {
  if (int r = SleReady()) return r;
  return SleResult(SyncardHandle.sle->lock(SyncardHandle.fd));
}

// The at24 flag is set only once slot, card and at24_open have all succeeded. The type is
// remembered because each read and write passes it on.
int at24cxxOpen(int type) {
  CloseSyncSlot();
  SyncardHandle.at24 = false;
  SyncardHandle.fd = iccard_open_cardslot(SyncardHandle.device);
  if (SyncardHandle.fd < 0) return 1;
  if (iccard_check_card_in_slot(SyncardHandle.fd) != 0 || at24_open(SyncardHandle.fd, type) != 0) {
    CloseSyncSlot();
    return 1;
  }
  SyncardHandle.at24 = true;
  SyncardHandle.at24Type = type;
  return 0;
}

// A missing card, a null buffer and a failed transfer all give 1, with no finer distinction.
int at24cxxRead(int address, int length, unsigned char *buf) {
  if (At24Ready() != 0 || !buf) return 1;
  return at24_read(SyncardHandle.fd, SyncardHandle.at24Type, address, length, buf) == 0 ? 0 : 1;
}

int at24cxxWrite(int address, int length, const unsigned char *data) {
  if (At24Ready() != 0 || !data) return 1;
  return at24_write(SyncardHandle.fd, SyncardHandle.at24Type, address, length, data) == 0 ? 0 : 1;
}

// The slot is closed and the flag cleared even when at24_close fails; the failure is still
// returned as 1. A second call gives 0.
int at24cxxClose(void) {
  if (!SyncardHandle.at24) return 0;
  int r = SyncardHandle.fd >= 0 ? at24_close(SyncardHandle.fd) : 0;
  CloseSyncSlot();
  SyncardHandle.at24 = false;
  return r == 0 ? 0 : 1;
}

}  // extern "C"
