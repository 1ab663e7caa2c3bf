#include "golden.h"

const std::vector<GoldenMessage> &GoldenMessages() {
  static const std::vector<GoldenMessage> all = {
      // Answers the host may send.
      {"answer_sale_approved", nullptr,
       "02 10 | 30 38 00 00 0A C0 00 02 | 00 00 00 | 00 00 00 05 00 00 | 00 01 23 | 10 20 30 | 12 25 |"
       " '123456789012' '00' '12345678' '123456789012345' | 00 05 'hello'"},
      {"answer_balance", nullptr,
       "01 10 | 20 20 00 00 02 00 00 00 | 31 00 00 | 00 04 56 | '51'"},
  };
  return all;
}
