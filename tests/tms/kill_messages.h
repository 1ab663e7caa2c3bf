// The two parameter messages of the kill test: every key they write differs
// between them, so that a store holding some of each shows.
#pragma once
#include <string>
#include <vector>

#include "tms_env.h"

namespace tms {

inline ParamMsg KillMessage(char v) {
  const std::string s(1, v);
  ParamMsg m;
  m.Set(9, "second line " + s).Set(11, s + s + s).Set(15, "021" + s).Set(16, "022" + s).Set(36, "item " + s);
  m.Set(38, "foot one " + s + "|foot two " + s + "|foot three " + s + "|foot four " + s + "|" +
                (v == 'A' ? "100000" : "200000") + "|foot six " + s);
  return m;
}

inline const std::vector<std::string> &KillKeys() {
  static const std::vector<std::string> keys = {
      "RECEIPT.HEADER.LN2",           "VOUCHER.HOST.MID",      "ACQS._1.HOST.MODEM._1.NUMBER",
      "ACQS._1.HOST.MODEM._2.NUMBER", "MENU.CUSTOMER._2.NAME", "RECEIPT.FOOTER.LN1",
      "RECEIPT.FOOTER.LN2",           "RECEIPT.FOOTER.LN3",    "RECEIPT.FOOTER.LN4",
      "TERMINAL.LIMITPRINT",          "RECEIPT.FOOTER.LN6"};
  return keys;
}

}  // namespace tms
