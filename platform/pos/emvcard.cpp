// The simulated contactless EMV card.
#include "emvcard.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Plays a contactless payment card in software: a command is matched by its class and instruction
// bytes and answered with nested TLV objects, built from the innermost outwards by Put and closed
// with 9000 by Ok. state_ enforces the order: an application must be selected before processing
// options or records, and processing started before the cryptogram. The card file supplies the
// values and can also drop tags or replace an answer with a status word or silence.
const unsigned char kAip[2] = {0x19, 0x80};
const unsigned char kAfl[4] = {0x08, 0x01, 0x02, 0x00};

void Put(SimBytes *out, unsigned tag, const SimBytes &v) {
  if (tag > 0xFF) out->push_back((unsigned char)(tag >> 8));
  out->push_back((unsigned char)tag);
  // A 200-byte value gets the length 81 C8, a 300-byte one 82 01 2C. The size must stay below
  // 65536, as higher bits are dropped.
  if (v.size() >= 0x100) {
    out->push_back(0x82), out->push_back((unsigned char)(v.size() >> 8));
  } else if (v.size() >= 0x80) {
    out->push_back(0x81);
  }
  out->push_back((unsigned char)v.size());
  out->insert(out->end(), v.begin(), v.end());
}

SimBytes Sw(unsigned sw) { return {(unsigned char)(sw >> 8), (unsigned char)sw}; }

SimBytes Ok(SimBytes b) {
  b.push_back(0x90), b.push_back(0x00);
  return b;
}

SimBytes Text(const std::string &s) { return SimBytes(s.begin(), s.end()); }

// Digits as packed BCD, padded with F.
SimBytes Bcd(const std::string &digits) {
  std::string d = digits;
  if (d.size() % 2) d += 'F';
  return simHexBytes(d);
}

}  // namespace

bool simEmvCryptogram(const SimBytes &key, const SimBytes &data, unsigned char out[8]) {
  if (key.size() != 16) return false;
  EVP_MAC *mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
  if (!mac) return false;
  EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(mac);
  char cipher[] = "AES-128-CBC";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0), OSSL_PARAM_END};
  unsigned char full[16];
  size_t len = 0;
  // The chain stops at the first failing step, and out is written only after all of them succeed;
  // both frees run either way and accept null.
  bool ok = ctx && EVP_MAC_init(ctx, key.data(), key.size(), params) == 1 &&
            EVP_MAC_update(ctx, data.data(), data.size()) == 1 && EVP_MAC_final(ctx, full, &len, sizeof full) == 1 &&
            len == 16;
  if (ok) memcpy(out, full, 8);
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  return ok;
}

SimEmvCard::SimEmvCard(const SimCard &card) : card_(card) {
  // GENERATE AC raises the counter before using it, so the default of 1 makes the first cryptogram
  // carry 2.
  atc_ = (unsigned)strtoul(card.get("atc", "1").c_str(), nullptr, 10);
}

SimBytes SimEmvCard::track2() const {
  // The separator D is itself a hex digit, so Bcd packs it like the rest. A 16-digit PAN with the
  // defaults gives 34 digits, hence 17 bytes; a 19-digit PAN gives 37 and gets the F pad.
  std::string t = card_.get("pan") + "D" + card_.get("expiry", "2912") + card_.get("service", "201") +
                  card_.get("discretionary", "0000000000");
  return Bcd(t);
}

// True means out is already the final answer, to be returned as it is, before state_ or the
// counter changes. Silence wins over a configured status word.
bool SimEmvCard::faulty(const char *cmd, SimBytes *out) const {
  if (card_.listed("empty", cmd)) {
    out->clear();
    return true;
  }
  std::string sw = card_.get(std::string("status.") + cmd);
  if (!sw.empty()) {
    *out = simHexBytes(sw);
    return true;
  }
  return false;
}

SimBytes SimEmvCard::answer(const unsigned char *cmd, size_t n) {
  if (n < 4) return Sw(0x6700);
  unsigned char ins = cmd[1];
  size_t lc = n > 4 ? cmd[4] : 0;
  const unsigned char *data = cmd + 5;
  // Must be checked before data is read. READ RECORD carries no data, so it doesn't ask.
  bool whole = n >= 5 + lc;
  // Looks the tag up in the omit list as upper-case hex, such as "57" or "9F27". Tags put without
  // asking it, such as 4F, 94 and 5A, can't be left out.
  auto keep = [&](unsigned tag) {
    char t[8];
    snprintf(t, sizeof t, tag > 0xFF ? "%04X" : "%02X", tag);
    return !card_.listed("omit", t);
  };
  SimBytes out;
  const SimBytes aid = card_.hex("aid");
  const SimBytes label = Text(card_.get("label"));
  if (cmd[0] == 0x00 && ins == 0xA4) {
    if (!whole) return Sw(0x6700);
    static const char ppse[] = "2PAY.SYS.DDF01";
    if (lc == 14 && memcmp(data, ppse, 14) == 0) {
      if (faulty("PPSE", &out)) return out;
      SimBytes entry, fci, fciProp, app;
      Put(&app, 0x4F, aid);
      if (keep(0x50)) Put(&app, 0x50, label);
      Put(&app, 0x87, {0x01});
      Put(&entry, 0x61, app);
      Put(&fciProp, 0xBF0C, entry);
      if (keep(0x84)) Put(&fci, 0x84, Text(ppse));
      Put(&fci, 0xA5, fciProp);
      Put(&out, 0x6F, fci);
      // Selecting the PPSE again drops an application selected earlier, so the AID must be
      // selected anew.
      state_ = 1;
      return Ok(out);
    }
    // The whole AID must match; a shortened one gets 6A82.
    if (lc == aid.size() && memcmp(data, aid.data(), lc) == 0) {
      if (faulty("AID", &out)) return out;
      SimBytes fci, prop;
      if (keep(0x50)) Put(&prop, 0x50, label);
      if (keep(0x84)) Put(&fci, 0x84, aid);
      Put(&fci, 0xA5, prop);
      Put(&out, 0x6F, fci);
      state_ = 2;
      return Ok(out);
    }
    return Sw(0x6A82);
  }
  if (cmd[0] == 0x80 && ins == 0xA8) {
    // Tested ahead of the state and length checks, so a configured fault answers even a command
    // sent out of order.
    if (faulty("GPO", &out)) return out;
    if (state_ < 2) return Sw(0x6985);
    if (!whole || lc < 2 || data[0] != 0x83) return Sw(0x6700);
    SimBytes body;
    if (keep(0x82)) Put(&body, 0x82, SimBytes(kAip, kAip + 2));
    Put(&body, 0x94, SimBytes(kAfl, kAfl + 4));
    Put(&out, 0x77, body);
    state_ = 3;
    return Ok(out);
  }
  if (cmd[0] == 0x00 && ins == 0xB2) {
    unsigned rec = cmd[2], sfi = cmd[3] >> 3;
    // P2 holds the SFI in its upper five bits and must have 4 in the lower three: 0x0C is SFI 1.
    if (sfi != 1 || (cmd[3] & 7) != 4 || rec < 1 || rec > 2) return Sw(0x6A83);
    if (faulty(rec == 1 ? "READ1" : "READ2", &out)) return out;
    if (state_ < 2) return Sw(0x6985);
    SimBytes body;
    const std::string pan = card_.get("pan");
    if (rec == 1) {
      if (keep(0x57)) Put(&body, 0x57, track2());
      Put(&body, 0x5F20, Text(card_.get("name", "CARDHOLDER/TEST")));
      if (keep(0x5F34)) Put(&body, 0x5F34, simHexBytes(card_.get("psn", "01")));
      if (keep(0x9F08)) Put(&body, 0x9F08, {0x00, 0x02});
      // The length test keeps substr from throwing on a PAN shorter than four digits.
      if (keep(0x9F25) && pan.size() >= 4) Put(&body, 0x9F25, Bcd(pan.substr(pan.size() - 4)));
      if (!card_.get("9F60").empty() && keep(0x9F60)) Put(&body, 0x9F60, card_.hex("9F60"));
    } else {
      Put(&body, 0x5A, Bcd(pan));
      Put(&body, 0x5F24, Bcd(card_.get("expiry", "2912") + "31"));
      Put(&body, 0x5F28, {0x03, 0x64});
    }
    Put(&out, 0x70, body);
    return Ok(out);
  }
  if (cmd[0] == 0x80 && ins == 0xAE) {
    if (faulty("GENAC", &out)) return out;
    if (state_ < 3) return Sw(0x6985);
    if (!whole || lc == 0) return Sw(0x6700);
    // The counter moves on even if the cryptogram then fails. state_ stays 3, so a further
    // GENERATE AC is answered with the next value.
    atc_++;
    SimBytes atc = {(unsigned char)(atc_ >> 8), (unsigned char)atc_};
    // The order is command data, AIP, counter; whoever recomputes the cryptogram must join them
    // the same way. Frame bytes after the lc data bytes aren't covered.
    SimBytes macData(data, data + lc);
    macData.insert(macData.end(), kAip, kAip + 2);
    macData.insert(macData.end(), atc.begin(), atc.end());
    unsigned char ac[8];
    if (!simEmvCryptogram(card_.hex("key"), macData, ac)) return Sw(0x6F00);
    // The top two bits of P1 choose the type: 0x80 and 0x40 are granted as asked, 0x00 and 0xC0
    // both give 0x00.
    unsigned char cid = (cmd[2] & 0xC0) == 0x80 ? 0x80 : (cmd[2] & 0xC0) == 0x40 ? 0x40 : 0x00;
    SimBytes body;
    if (keep(0x9F27)) Put(&body, 0x9F27, {cid});
    if (keep(0x9F36)) Put(&body, 0x9F36, atc);
    if (keep(0x9F26)) Put(&body, 0x9F26, SimBytes(ac, ac + 8));
    if (keep(0x9F10)) Put(&body, 0x9F10, {0x06, 0x01, 0x0A, 0x03, 0xA0, 0x00, 0x00});
    Put(&out, 0x77, body);
    return Ok(out);
  }
  // Also the answer to a known instruction under another class byte, such as 80 A4.
  return Sw(0x6D00);
}
