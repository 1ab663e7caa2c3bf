// What the terminal-management exchanges share: held key writes, the field
// splitting of their texts and the answer's field 61.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "IsoCodec.h"
#include "MsgBox.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"

const char kTmsTitle[] = "پیغام سیستم";
const char kBadData[] = "دیتای دریافتی دارای اشکال است";

int TmsBox(int kind, const char *title, const char *text, int ms) {
  printf("TMS box %d: %s\n", kind, text);
  fflush(stdout);
  return DispMsgBox(kind, title, text, nullptr, ms);
}

// keys_ keeps the order of first writes and values_ the latest value, so a key put twice is saved
// once, with its last value.
void CfgStage::Put(const std::string &key, const std::string &value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    keys_.push_back(key);
    values_.emplace(key, value);
  } else {
    it->second = value;
  }
}

// A key the store cannot give reads as an empty text, the same as a key stored empty.
std::string CfgStage::Get(const std::string &key) const {
  auto it = values_.find(key);
  if (it != values_.end()) return it->second;
  char buf[4096];
  return GetCfgData(key.c_str(), buf, sizeof buf) < 0 ? std::string() : std::string(buf);
}

int CfgStage::GetInt(const std::string &key) const {
  auto it = values_.find(key);
  return it == values_.end() ? GetCfgInt(key.c_str()) : atoi(it->second.c_str());
}

// The pointers lead into keys_ and values_, so neither may change until the save returns. Both are
// emptied even when it fails: a failed save cannot be repeated from the same stage.
int CfgStage::Commit() {
  if (keys_.empty()) return 0;
  std::vector<const char *> k, v;
  for (const std::string &key : keys_) {
    k.push_back(key.c_str());
    v.push_back(values_.at(key).c_str());
  }
  const int r = PutCfgDataMany(k.data(), v.data(), static_cast<int>(k.size()));
  keys_.clear();
  values_.clear();
  return r;
}

// "a|b|" gives "a", "b" and ""; an empty text gives one empty field, so callers may take element 0
// unchecked.
std::vector<std::string> SplitFields(const std::string &text, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(sep, from);
    if (at == std::string::npos) {
      out.push_back(text.substr(from));
      return out;
    }
    out.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

// The reference points into the list and is good only as long as the list lives.
const std::string &FieldAt(const std::vector<std::string> &fields, size_t n) {
  static const std::string empty;
  return n < fields.size() ? fields[n] : empty;
}

// The slot starts with a two-byte length, high byte first: 0x01 0x2C is 300. The clamp keeps a
// larger length from reading past the slot.
std::string Field61Text(void) {
  const unsigned char *slot = IsoSlot(g_TranObj.IsoImage, 61);
  int n = (slot[0] << 8) | slot[1];
  if (n > IsoSlotMaxLen(61)) n = IsoSlotMaxLen(61);
  const char *text = reinterpret_cast<const char *>(slot + 2);
  return std::string(text, strnlen(text, static_cast<size_t>(n)));
}
