// libFuzzer target: the cash register's request parser and what follows it on
// untrusted bytes, both variants, check values on and off. The input is copied
// to a buffer of exactly its size, so a read past the text is caught.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "PcPosProtocol.h"

namespace {

// Finds a NUL within the field's own array, so a later read of it as a C string stays inside. It
// is checked at every stage, as a request cut short also leaves fields behind.
void Terminated(const char *field, size_t size) {
  if (memchr(field, 0, size) == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // malloc(0) may return null, so an empty input still gets one byte.
  char *text = (char *)malloc(size ? size : 1);
  memcpy(text, data, size);
  for (int variant : {PCPOS_VARIANT_MODE, PCPOS_VARIANT_SERIAL}) {
    for (int check : {0, 1}) {
      PcPosRequest r;
      int stage = PcPosParseRequest(text, size, check, variant, &r);
      if (stage < PCPOS_CUT_SERIAL || stage > PCPOS_COMPLETE || stage != r.stage) abort();
      Terminated(r.serial, sizeof r.serial);
      Terminated(r.mid, sizeof r.mid);
      Terminated(r.tid, sizeof r.tid);
      Terminated(r.saleId, sizeof r.saleId);
      Terminated(r.accountA, sizeof r.accountA);
      Terminated(r.accountB, sizeof r.accountB);
      Terminated(r.amounts, sizeof r.amounts);
      Terminated(r.list, sizeof r.list);
      Terminated(r.t1, sizeof r.t1);
      for (auto &t : r.texts) Terminated(t, sizeof t);
      Terminated(r.check, sizeof r.check);
      if (r.listLength < 0 || r.listLength > PCPOS_MAX_LIST) abort();
      // Only a whole request goes on to the check value and the replies.
      if (stage < PCPOS_COMPLETE) continue;
      PcPosRequestCheckMatches(&r);
      PcPosReplyFields f{};
      f.stan = f.rrn = f.time = f.f11 = "";
      f.resp = "00";
      f.date = "14051006";
      f.serial = r.serial;
      f.amount = r.amount;
      f.mid = r.mid;
      f.tid = r.tid;
      f.pan = "6037991234567890";
      f.saleId = r.saleId;
      f.saleId2 = r.t1;
      f.f41 = r.tid;
      f.f42 = r.mid;
      char reply[1024], framed[1100], serial[300];
      // A refusal is -1 and passes. A built reply is at most 1023 characters, and STX and EOT make
      // it n + 2, at most 1025, which fits the 1100 bytes of framed.
      int n = PcPosBuildReply(&f, check, reply, sizeof reply);
      if (n >= (int)sizeof reply) abort();
      if (n > 0 && PcPosFrame(reply, (size_t)n, 1, framed, sizeof framed) != n + 2) abort();
      if (PcPosBuildSerialReply(&f, serial) != 300) abort();
    }
  }
  PcPosAssembler a;
  PcPosAssemblerReset(&a, 1);
  size_t used = 0;
  while (used < size) {
    // Feed stops after an EOT, so it may take less than offered and the rest is fed again after
    // the reset. Taking nothing would keep this loop from ending.
    size_t n = PcPosAssemblerFeed(&a, text + used, size - used);
    if (n == 0 || a.len > PCPOS_MAX_REQUEST) abort();
    used += n;
    if (PcPosAssemblerComplete(&a)) PcPosAssemblerReset(&a, 1);
  }
  free(text);
  return 0;
}
