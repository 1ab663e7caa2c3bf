#include "PcPosProtocol.h"

#include <stdio.h>
#include <string.h>

#include <mbedtls/md5.h>

namespace {

// Reads the fields of a request: a fixed field takes exactly its width from
// where it starts and the next field starts after the following "|"; a
// variable field runs to the next "|". Nothing is read at or past end.
struct Cursor {
  const char *p;
  size_t pos, end;

  void nextField(size_t from) {
    const void *bar = from < end ? memchr(p + from, '|', end - from) : nullptr;
    pos = bar ? (size_t)((const char *)bar - p) + 1 : end;
  }
  // Exactly n characters, the field going on after them.
  bool raw(size_t n, char *out) {
    if (end - pos < n) return false;
    memcpy(out, p + pos, n);
    out[n] = 0;
    pos += n;
    return true;
  }
  bool fixed(size_t n, char *out) {
    if (end - pos < n) return false;
    memcpy(out, p + pos, n);
    out[n] = 0;
    nextField(pos + n);
    return true;
  }
  // A variable field of at most max characters (0: any length, not kept).
  bool variable(size_t max, char *out) {
    if (pos >= end) return false;
    const void *bar = memchr(p + pos, '|', end - pos);
    size_t n = bar ? (size_t)((const char *)bar - (p + pos)) : end - pos;
    if (out) {
      if (n > max) return false;
      memcpy(out, p + pos, n);
      out[n] = 0;
    }
    pos = bar ? pos + n + 1 : end;
    return true;
  }
};

bool allDigits(const char *s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return n > 0;
}

// A fixed field of n digits.
bool digits(Cursor &c, size_t n, char *out) { return c.fixed(n, out) && allDigits(out, n); }

// A two-digit length followed by a field of exactly that many characters, at most max.
bool counted(Cursor &c, size_t max, char *out) {
  char len[3];
  if (!digits(c, 2, len)) return false;
  size_t n = (size_t)((len[0] - '0') * 10 + (len[1] - '0'));
  return n <= max && c.fixed(n, out);
}

// An ID field of width n without its leading zeros, "0" when nothing is left.
bool idField(Cursor &c, size_t n, char *out, size_t cap) {
  char raw[32];
  if (!digits(c, n, raw)) return false;
  PcPosStripZeros(raw, out, cap);
  if (!out[0]) snprintf(out, cap, "0");
  return true;
}

void fold(const unsigned char *digest, const int (*pick)[3], int n, int constantAt, unsigned char constant,
          unsigned char *out) {
  for (int i = 0; i < n; ++i) {
    unsigned char third = i == constantAt ? constant : digest[pick[i][2]];
    out[i] = (unsigned char)(digest[pick[i][0]] ^ digest[pick[i][1]] ^ third);
  }
}

// The folds shared with the cash register (written down in its protocol document).
const int kRequestPick[4][3] = {{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
const unsigned char kRequestConstant = 0x5A;  // in place of byte 11
const int kReplyPick[8][3] = {{0, 8, 15},  {1, 9, 14},  {2, 10, 13}, {3, 11, 12},
                              {4, 12, 11}, {5, 13, 10}, {6, 14, 9},  {7, 15, 8}};

void md5(const char *text, size_t n, unsigned char out[16]) { mbedtls_md5_ret((const unsigned char *)text, n, out); }

bool appendf(char *out, size_t cap, size_t &len, const char *fmt, const char *value) {
  int n = snprintf(out + len, cap - len, fmt, value);
  if (n < 0 || (size_t)n >= cap - len) return false;
  len += (size_t)n;
  return true;
}

// s left-padded with '0' to width (longer texts as they are).
void padded(const char *s, size_t width, char *out, size_t cap) {
  size_t n = strnlen(s, cap - 1);
  size_t pad = n < width ? width - n : 0;
  if (pad + n >= cap) pad = cap - 1 - n;
  memset(out, '0', pad);
  memcpy(out + pad, s, n);
  out[pad + n] = 0;
}

// STAN, RRN and response code of a reply: six and twelve digits, a one-character
// code with a leading "0" (an empty one stays empty: it must never read "00").
void replyHead(const PcPosReplyFields *f, char stan[16], char rrn[16], char resp[3]) {
  padded(f->stan, 6, stan, 16);
  if (f->rrn[0]) padded(f->rrn, 12, rrn, 16);
  else snprintf(rrn, 16, "000000000000");
  if (f->resp[0]) padded(f->resp, 2, resp, 3);
  else resp[0] = 0;
}

// The sale ID as the check values take it: not when empty or "0".
const char *checkedSaleId(const char *id) { return id && id[0] && strcmp(id, "0") != 0 ? id : ""; }

}  // namespace

void PcPosStripZeros(const char *in, char *out, size_t cap) {
  while (*in == '0') ++in;
  size_t n = strnlen(in, cap - 1);
  memmove(out, in, n);
  out[n] = 0;
}

int PcPosParseRequest(const char *text, size_t len, int checkValues, int variant, PcPosRequest *r) {
  memset(r, 0, sizeof *r);
  // Longer input is cut to a request's size: its head still tells whom it was
  // for, but the cut fields are not what was sent.
  const bool overlong = len > PCPOS_MAX_REQUEST;
  if (overlong) len = PCPOS_MAX_REQUEST;
  Cursor c{text, 0, len};
  if (checkValues) {
    // The check value is the 8 characters after the last "|"; the fields end there.
    const char *last = nullptr;
    for (size_t i = len; i-- > 0;)
      if (text[i] == '|') {
        last = text + i;
        break;
      }
    if (!last) {
      if (len >= 12) memcpy(r->serial, text, 12);
      r->stage = len >= 12 ? PCPOS_CUT_MID : PCPOS_CUT_SERIAL;
      return r->stage;
    }
    size_t at = (size_t)(last - text) + 1;
    size_t n = len - at < 8 ? len - at : 8;
    memcpy(r->check, text + at, n);
    c.end = at - 1;
  }
  r->stage = PCPOS_CUT_SERIAL;
  if (!c.fixed(12, r->serial)) return r->stage;
  r->stage = PCPOS_CUT_MID;
  if (!counted(c, PCPOS_MAX_MID, r->mid)) return r->stage;
  r->stage = PCPOS_CUT_TID;
  if (!c.fixed(8, r->tid)) return r->stage;
  r->stage = PCPOS_CUT_FIELDS;
  if (overlong) return r->stage;
  char type[2];
  if (!c.fixed(1, type)) return r->stage;
  r->typeChar = type[0];
  r->type = type[0] >= '0' && type[0] <= '9' ? type[0] - '0' : 0;
  if (!digits(c, 12, r->amount)) return r->stage;
  char saleId[PCPOS_MAX_SALE_ID + 1];
  if (variant == PCPOS_VARIANT_SERIAL) {
    if (!c.fixed(18, saleId)) return r->stage;
  } else if (!c.variable(PCPOS_MAX_SALE_ID, saleId)) {
    return r->stage;
  }
  PcPosStripZeros(saleId, r->saleId, sizeof r->saleId);

  if (variant == PCPOS_VARIANT_MODE && r->type == 8) {
    // The list's length, one separator character, then the list itself.
    char lll[4], sep[2];
    if (!c.raw(3, lll) || !allDigits(lll, 3) || !c.raw(1, sep)) return r->stage;
    int n = (lll[0] - '0') * 100 + (lll[1] - '0') * 10 + (lll[2] - '0');
    if (n > PCPOS_MAX_LIST || !c.raw((size_t)n, r->list)) return r->stage;
    r->listLength = n;
    r->stage = PCPOS_COMPLETE;
    return r->stage;
  }
  char count[3];
  if (!counted(c, variant == PCPOS_VARIANT_SERIAL ? 18 : PCPOS_MAX_ACCOUNT_A, r->accountA)) return r->stage;
  if (!counted(c, variant == PCPOS_VARIANT_SERIAL ? 18 : PCPOS_MAX_ACCOUNT_B, r->accountB)) return r->stage;
  if (!digits(c, 2, count)) return r->stage;
  int amounts = (count[0] - '0') * 10 + (count[1] - '0');
  if (amounts > PCPOS_MAX_AMOUNTS) return r->stage;
  if (amounts == 0 ? !c.fixed(0, r->amounts) : !digits(c, (size_t)amounts * 12, r->amounts)) return r->stage;
  memcpy(r->amountCount, count, sizeof count);
  if (!c.fixed(2, r->splitCode)) return r->stage;
  if (!idField(c, 20, r->billId, sizeof r->billId)) return r->stage;
  if (!idField(c, 20, r->payId, sizeof r->payId)) return r->stage;
  if (variant == PCPOS_VARIANT_MODE && (r->type == 4 || r->type == 7)) {
    char t9[PCPOS_MAX_TEXT + 2];
    if (!c.variable(PCPOS_MAX_T0, r->t0) || !c.variable(PCPOS_MAX_T1, r->t1) || !c.variable(0, nullptr) ||
        !c.variable(PCPOS_MAX_TEXT, r->texts[0]) || !c.variable(0, nullptr) ||
        !c.variable(PCPOS_MAX_TEXT, r->texts[1]) || !c.variable(0, nullptr) ||
        !c.variable(PCPOS_MAX_TEXT, r->texts[2]) || !c.variable(0, nullptr) || !c.variable(PCPOS_MAX_TEXT + 1, t9) ||
        !t9[0])
      return r->stage;
    // The last character of t9 is the request's closing character.
    t9[strlen(t9) - 1] = 0;
    memcpy(r->texts[3], t9, sizeof r->texts[3]);
    char code[3] = {t9[0], t9[0] ? t9[1] : '\0', '\0'};
    PcPosStripZeros(code, r->saleTypeCode, sizeof r->saleTypeCode);
  }
  r->stage = PCPOS_COMPLETE;
  return r->stage;
}

void PcPosRequestCheck(const char *amount, const char *saleId, char out[9]) {
  char text[64];
  char a[13];
  PcPosStripZeros(amount, a, sizeof a);
  snprintf(text, sizeof text, "%s%s", a, checkedSaleId(saleId));
  unsigned char d[16], v[4];
  md5(text, strlen(text), d);
  fold(d, kRequestPick, 4, 3, kRequestConstant, v);
  snprintf(out, 9, "%02X%02X%02X%02X", v[0], v[1], v[2], v[3]);
}

int PcPosRequestCheckMatches(const PcPosRequest *req) {
  char want[9];
  PcPosRequestCheck(req->amount, req->saleId, want);
  return strlen(req->check) == 8 && strncasecmp(want, req->check, 8) == 0;
}

int PcPosReplyCheckBlock(const char *amount, const char *saleId, const char *f41, const char *f42, const char *f11,
                         const char *rrn12, char *out, size_t cap) {
  char a[16];
  PcPosStripZeros(amount, a, sizeof a);
  int n = snprintf(out, cap, "%s%s%s%s%s%s", a, checkedSaleId(saleId), f41, f42, f11, rrn12);
  if (n < 0 || (size_t)n + 16 >= cap) return -1;
  unsigned char e[16], v[8];
  md5(out, (size_t)n, e);
  fold(e, kReplyPick, 8, -1, 0, v);
  for (int i = 0; i < 8; ++i) snprintf(out + n + 2 * i, 3, "%02x", v[i]);
  return n + 16;
}

void PcPosPanField(const char *pan, int masked, char out[17]) {
  size_t n = strnlen(pan, 19);
  if (n == 0) {
    memcpy(out, "0000000000000000", 17);
  } else if (masked && n >= 10) {
    snprintf(out, 17, "%.6s******%.4s", pan, pan + n - 4);
  } else {
    snprintf(out, 17, "%.16s", pan);
  }
}

int PcPosBuildReply(const PcPosReplyFields *f, int checkValues, char *out, size_t cap) {
  char stan[16], rrn[16], resp[3];
  replyHead(f, stan, rrn, resp);
  char when[32];
  snprintf(when, sizeof when, "%.8s%.6s", f->date, f->time);
  size_t len = 0;
  out[0] = 0;
  const char *fields[] = {stan, rrn, resp, f->serial, when, f->amount, f->mid, f->tid, f->pan, f->saleId};
  for (const char *v : fields)
    if (!appendf(out, cap, len, "%s|", v)) return -1;
  // The eleventh field ends the text without a "|".
  if (f->saleId2 && !appendf(out, cap, len, "%s", f->saleId2)) return -1;
  if (checkValues) {
    if (!appendf(out, cap, len, "%s", "|")) return -1;
    int n = PcPosReplyCheckBlock(f->amount, f->saleId, f->f41, f->f42, f->f11, rrn, out + len, cap - len);
    if (n < 0) return -1;
    len += (size_t)n;
  }
  return (int)len;
}

int PcPosBuildSerialReply(const PcPosReplyFields *f, char out[300]) {
  char stan[16], rrn[16], resp[3];
  replyHead(f, stan, rrn, resp);
  memset(out, 0, 300);
  int n = snprintf(out, 300, "%s|%s|%s|%s|%.8s%.6s|%s|%s|%s|%s", stan, rrn, resp, f->serial, f->date, f->time,
                   f->amount, f->mid, f->tid, f->pan);
  if (n < 0 || n >= 300) {
    memset(out, 0, 300);
    return -1;
  }
  // The rest of the frame is zero bytes.
  memset(out + n, 0, (size_t)(300 - n));
  return 300;
}

int PcPosFrame(const char *text, size_t len, int framed, char *out, size_t cap) {
  size_t need = len + (framed ? 2 : 0);
  if (need > cap) return -1;
  size_t at = 0;
  if (framed) out[at++] = PCPOS_STX;
  memmove(out + at, text, len);
  at += len;
  if (framed) out[at++] = PCPOS_EOT;
  return (int)at;
}

void PcPosAssemblerReset(PcPosAssembler *a, int framed) {
  a->len = 0;
  a->excess = 0;
  a->framed = framed;
}

size_t PcPosAssemblerFeed(PcPosAssembler *a, const char *bytes, size_t n) {
  size_t used = 0;
  while (used < n && !PcPosAssemblerComplete(a)) {
    char b = bytes[used++];
    if (a->framed && a->len == 0 && b != PCPOS_STX) continue;  // noise before the request
    if (a->len < PCPOS_MAX_REQUEST) {
      a->buf[a->len++] = b;
    } else if (!a->framed || b != PCPOS_EOT) {
      ++a->excess;
    } else {
      // The over-long request's EOT ends it; the buffer's last byte marks that.
      a->buf[a->len - 1] = b;
      ++a->excess;
    }
  }
  return used;
}

int PcPosAssemblerComplete(const PcPosAssembler *a) {
  return a->framed && a->len > 1 && a->buf[a->len - 1] == PCPOS_EOT;
}

size_t PcPosAssemblerText(const PcPosAssembler *a, const char **text) {
  size_t skip = a->framed && a->len > 0 ? 1 : 0;
  *text = a->buf + skip;
  return a->len - skip;
}

int PcPosParseAssembled(const PcPosAssembler *a, int checkValues, int variant, PcPosRequest *req) {
  const char *text;
  size_t len = PcPosAssemblerText(a, &text);
  int stage = PcPosParseRequest(text, len, checkValues, variant, req);
  if (a->excess && stage > PCPOS_CUT_FIELDS) stage = req->stage = PCPOS_CUT_FIELDS;
  return stage;
}
