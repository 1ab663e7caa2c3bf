// Cards of the simulated terminal, shared by its contactless and contact readers.
//
// A card file is text, one KEY=VALUE a line ('#' starts a comment); hex values
// are written without blanks. Keys by card type:
//   type=emv          a contactless EMV card (ISO 14443-4, type A)
//     pan=6037991234567890   expiry=YYMM   service=201   discretionary=DIGITS
//     aid=A0000000031010     label=TEXT    psn=01        atc=1 (first counter)
//     key=HEX32          the card's AES-128 test key: its cryptogram is the first
//                        8 bytes of the CMAC over the GENERATE AC data, the AIP
//                        and the transaction counter
//     9F60=HEX           value of tag 9F60 in record 1 (left out when not given)
//     uid=HEX8           the card's UID
//   Faults a test may switch on:
//     omit=TAG,TAG...    objects the card leaves out of its answers (84, 9F26, ...)
//     empty=CMD,...      commands it does not answer at all
//     status.CMD=SW      commands it answers with only the status word SW
//     CMD: PPSE, AID, GPO, READ1, READ2, GENAC
//   type=mifare       a Mifare Classic 1K tag: uid=HEX8; memory=FILE (1,024 bytes,
//                     relative to the card file; made as a blank tag with keys
//                     FFFFFFFFFFFF when missing)
//   type=ultralight   uid=HEX14; memory=FILE (64 bytes, 16 pages)
//   type=contact      a processor card: atr=HEX; apdu.COMMAND=ANSWER (hex, the
//                     answer with its status word); other commands give 6D00
//   type=sle4442 | sle4428 | at24   memory cards: memory=FILE (256 / 1,024 /
//                     at24size bytes); psc=HEX (3 / 2 bytes) the security code
//
// Presenting a card: the reader's device file (<root>/dev/nfc, <root>/dev/usercard,
// <root>/dev/samcardN) holds "card=PATH" of the card in the field or in the slot,
// and for the contactless field "until=MS", the CLOCK_MONOTONIC millisecond at
// which the card leaves it. An empty device file is an empty field or slot.
// `tools/terminal tap|insert|remove` write them.
#pragma once

#include <stddef.h>

#include <map>
#include <string>
#include <vector>

using SimBytes = std::vector<unsigned char>;

struct SimCard {
  std::string path;  // the card file
  std::map<std::string, std::string> kv;
  std::string get(const std::string &key, const std::string &dflt = "") const {
    auto i = kv.find(key);
    return i == kv.end() ? dflt : i->second;
  }
  SimBytes hex(const std::string &key) const;
  // A file named by a key, relative to the card file.
  std::string file(const std::string &key) const;
  bool listed(const std::string &key, const std::string &item) const;
};

// Loads the card file; false when it cannot be read.
bool simCardLoad(const std::string &path, SimCard *card);
// The card presented in a reader's device file (absolute device path, mapped
// below the root): false when none is (or its time in the field is over).
// presentation, when given, tells one presentation from the next (a card
// tapped again is a new one).
bool simCardPresented(const char *devicePath, std::string *cardPath, std::string *presentation = nullptr);
long long simMonotonicMs(void);

SimBytes simHexBytes(const std::string &hex);
std::string simHexText(const unsigned char *p, size_t n);
// An answer for the reader log: the status word and the tags stay readable,
// the values of card data (PAN, track data, names, expiry, cryptograms, issuer
// data) are starred; an answer that is not TLV shows only its status word.
std::string simMaskAnswer(const unsigned char *p, size_t n);
// A command for the reader log: PIN verification data starred.
std::string simMaskCommand(const unsigned char *p, size_t n);

// Memory file of a card: read or write n bytes at offset; false when out of range.
bool simMemRead(const std::string &file, size_t offset, size_t n, unsigned char *out);
bool simMemWrite(const std::string &file, size_t offset, size_t n, const unsigned char *data);
// Makes the file with its initial content when it does not exist.
bool simMemEnsure(const std::string &file, const SimBytes &initial);
