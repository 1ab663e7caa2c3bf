// The simulated contactless EMV card: answers the commands of a contactless
// purchase with BER-TLV answers built from its card file (simcard.h).
//   SELECT 2PAY.SYS.DDF01   6F { 84, A5 { BF0C { 61 { 4F, 50, 87 } } } }
//   SELECT <aid>            6F { 84, A5 { 50 } }
//   GET PROCESSING OPTIONS  77 { 82 AIP, 94 AFL }
//   READ RECORD 1, SFI 1    70 { 57, 5F20, 5F34, 9F08, 9F25, 9F60 }
//   READ RECORD 2, SFI 1    70 { 5A, 5F24, 5F28 }
//   GENERATE AC             77 { 9F27, 9F36, 9F26, 9F10 }
// The reader's frames may carry bytes after a command's data; the card reads
// only what its command needs.
#pragma once

#include "simcard.h"

class SimEmvCard {
 public:
  explicit SimEmvCard(const SimCard &card);
  // The answer to one command, status word last; an empty answer is a card
  // that stayed silent.
  SimBytes answer(const unsigned char *cmd, size_t n);

 private:
  SimBytes track2() const;
  bool faulty(const char *cmd, SimBytes *out) const;
  SimCard card_;
  int state_ = 0;  // 0 nothing selected, 1 PPSE, 2 application, 3 processing started
  unsigned atc_;
};

// The card's cryptogram: the first 8 bytes of the AES-128 CMAC under key over data.
bool simEmvCryptogram(const SimBytes &key, const SimBytes &data, unsigned char out[8]);
