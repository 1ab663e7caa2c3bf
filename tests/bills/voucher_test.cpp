// Vouchers and top-ups against tools/host: the requests of a series and where
// it stops, the mobile number of a top-up, receipts and journal; the entries
// that end the flow before anything is sent.
#include <stdio.h>

#include <string>
#include <vector>

#include "PurchasePending.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "flow_env.h"

namespace {

using Answer = flows::Step;
using flows::Typed;

// Moves the selection of a list one row down.
const int kDown = 0xF003;

// The base fixture with a voucher host and product lists added. Its Start hides the base one and
// fixes the record type, so a test passes only the host's script.
class Voucher : public flows::Flow {
 protected:
  void Products() {
    // A terminal number of the voucher host's own; field 41 of the requests is checked against it.
    ps::put("VOUCHER.HOST.TID", "87654321");
    ps::put("VOUCHER.HOST.MID", "876543210987654");
    ps::put("VOUCHER.HOST.NII", "0124");
    ps::put("VOUCHER.HOST.TPDU", "6001240000");
    ps::put("VOUCHER.HOST.NIITOPUP", "0125");
    ps::put("VOUCHER.HOST.TPDUTOPUP", "6001250000");
    ps::put("VOUCHER.BULKBUY", "Y");
    ps::put("VOUCHER.PRODUCT.COUNT", "2");
    ps::put("VOUCHER.PRODUCT._1.ID", "11");
    ps::put("VOUCHER.PRODUCT._1.NAME", "ایرانسل");
    ps::put("VOUCHER.PRODUCT._2.ID", "12");
    ps::put("VOUCHER.PRODUCT._2.NAME", "همراه اول");
    // Eight amounts, 10,000 to 80,000 rials; only the first seven can be chosen.
    ps::put("VOUCHER.PRODUCT._1.CATEGORY.COUNT", "8");
    // Row k gets ID 100 + k and 10,000 times k rials, so row 2 is ID 102 at 20,000 and the tests
    // can tell from either value which row was taken.
    for (int k = 1; k <= 8; ++k) {
      char key[64];
      snprintf(key, sizeof key, "VOUCHER.PRODUCT._1.CATEGORY._%d.ID", k);
      ps::put(key, std::to_string(100 + k));
      snprintf(key, sizeof key, "VOUCHER.PRODUCT._1.CATEGORY._%d.AMT", k);
      ps::put(key, std::to_string(10000 * k));
    }
    ps::put("VOUCHER.PRODUCT_TOPUP.COUNT", "2");
    ps::put("VOUCHER.PRODUCT_TOPUP._1.ID", "21");
    ps::put("VOUCHER.PRODUCT_TOPUP._1.NAME", "ایرانسل");
    ps::put("VOUCHER.PRODUCT_TOPUP._2.ID", "22");
    ps::put("VOUCHER.PRODUCT_TOPUP._2.NAME", "همراه اول");
    // Both products get the same two charge sets: set 1 holds ID 31 at 50,000 rials, set 2 ID 32
    // at 200,000. The amount in a request thus shows which set was chosen.
    for (const char *set : {"1", "2"}) {
      for (const char *product : {"1", "2"}) {
        const std::string row = std::string("VOUCHER.PRODUCT_TOPUP._") + product + ".CATEGORY_" + set;
        ps::put((row + ".COUNT").c_str(), "1");
        ps::put((row + "._1.ID").c_str(), std::string("3") + set);
        ps::put((row + "._1.AMT").c_str(), set[0] == '1' ? "50000" : "200000");
      }
    }
  }
  void Start(const std::string &script) {
    flows::Flow::Start(script, TRANS_TOPUP);
    // Writes the product settings anew on each Start, so a test that changes one of them must do
    // it after Start, and the next Start puts it back.
    Products();
  }
};

int VoucherFlow() { return VoucherTrans(); }

// A voucher of product 1 and amount row 2 (20,000 rials), count vouchers.
std::vector<Answer> Vouchers(const std::string &count) {
  // The answers are the kind, the product, the amount row, the count and the PIN. The PIN appears
  // once however many vouchers are bought, so a series must not ask for it again.
  return {{{'1'}}, {{'1'}}, {{'2'}}, {Typed(count)}, {Typed("1234")}};
}

// Each voucher of a series is a request of its own, and the first one not approved ends the
// series. With a decline at the second of three, two requests go out and two receipts print, but
// only the approved one is journalled.
TEST_F(Voucher, SeriesStopsAtADecline) {
  struct Row {
    const char *name, *script, *count;
    size_t requests;
    int receipts, journalled;
  } rows[] = {
      {"three approved", "", "3", 3, 3, 3},
      {"declined at the second", "0200 approve\n0200 decline 51\n", "3", 2, 2, 1},
      {"first unanswered", "always 0200 silence\n", "3", 1, 1, 0},
      {"one", "", "1", 1, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Drive(VoucherFlow, Vouchers(r.count)), 22);
    auto recv = Requests();
    // Stops the test on a wrong count, before the loop below compares the fields of each request.
    ASSERT_EQ(recv.size(), r.requests);
    for (size_t i = 0; i < recv.size(); ++i) {
      EXPECT_EQ(RecordMti(recv[i]), "0200");
      EXPECT_EQ(RecordField(recv[i], 3), "150001");
      EXPECT_EQ(RecordField(recv[i], 4), "000000020000");
      EXPECT_EQ(RecordField(recv[i], 41), "87654321");
      // The digit is appended to a fixed prefix: request 0 gives 000123 and request 2 gives
      // 000125. This holds for up to seven requests.
      EXPECT_EQ(RecordField(recv[i], 11), "00012" + std::to_string(3 + i));  // a new STAN each
    }
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(Journalled(), r.journalled);
    EXPECT_EQ(std::string(g_TranObj.szVoucherCategoryId), "102");
    TearDown();
  }
}

// The host's charge code, enciphered under the terminal's key, comes out on the receipt
// with its serial; a product code with a dialling code prints it.
TEST_F(Voucher, ReceiptCarriesTheChargeCode) {
  Start("0200 approve voucher=09123456789:123456789012:3A5C7E91B2D4F608\n");
  // The same key as at the end of the script's voucher entry; with another one the terminal could
  // not recover the code.
  ps::put("VOUCHER.PINKEY", "3A5C7E91B2D4F608");
  // Replaces the ID 11 that Start wrote; the dialling text expected below depends on this product
  // code.
  ps::put("VOUCHER.PRODUCT._1.ID", "0000000000935");
  EXPECT_EQ(Drive(VoucherFlow, Vouchers("1")), 22);
  ASSERT_EQ(Printed(), printed_ + 1);
  const std::string text = PrintedText(printed_);
  for (const char *shown : {"09123456789", "123456789012", "رمز شارژ", "*141*PIN#"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  // The Persian text means "error in processing" and must not stand on the receipt.
  EXPECT_EQ(text.find("خطا در پردازش"), std::string::npos) << text;
}

// Product 1 is asked for the charge set between the mobile number and the amount, so its row has
// one answer more. The set also decides the letter after the number in field 48: n for product 2,
// i for the second set of product 1.
TEST_F(Voucher, TopupCarriesTheMobileNumber) {
  struct Row {
    const char *name;
    std::vector<Answer> answers;
    const char *kind, *amount;
  } rows[] = {
      // Product 2 never asks the charge set.
      {"product 2", {{{'2'}}, {{'2'}}, {Typed("09121234567")}, {{'1'}}, {Typed("1234")}}, "n", "000000050000"},
      {"product 1, second set",
       {{{'2'}}, {{'1'}}, {Typed("09121234567")}, {{'2'}}, {{'1'}}, {Typed("1234")}},
       "i",
       "000000200000"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("");
    EXPECT_EQ(Drive(VoucherFlow, r.answers), 22);
    auto recv = Requests();
    ASSERT_EQ(recv.size(), 1u);
    EXPECT_EQ(RecordField(recv[0], 3), "930000");
    EXPECT_EQ(RecordField(recv[0], 4), r.amount);
    // Field 48 begins with the number and the set's letter, in hex.
    std::string hex;
    char b[3];
    // Eleven digits and one letter become 24 hex digits: 09121234567 with n gives
    // 3039313231323334353637 and then 6E.
    for (char c : std::string("09121234567") + r.kind) {
      snprintf(b, sizeof b, "%02X", (unsigned char)c);
      hex += b;
    }
    // Only the beginning is compared, so whatever follows the letter in the field is left open.
    EXPECT_EQ(RecordField(recv[0], 48).substr(0, hex.size()), hex);
    // The first 22 hex digits are the number without the letter, which field 61 may hold at any
    // position.
    EXPECT_NE(RecordField(recv[0], 61).find(hex.substr(0, 22)), std::string::npos) << recv[0];
    EXPECT_EQ(std::string(g_TranObj.szTopupMobile), "09121234567");
    EXPECT_EQ(Journalled(), 1);
    TearDown();
  }
}

// The result tells the endings apart: 22 for a menu or PIN left and for the eighth amount, 0 for a
// count out of range, 0xFD for a mobile number refused. An answer with no keys waits for the
// message box and types nothing.
TEST_F(Voucher, EntriesThatEndIt) {
  const std::vector<int> cancel = {27};
  // Seven steps down from the first row reach the eighth, and Enter picks it.
  std::vector<int> eighth(7, kDown);
  eighth.push_back(13);
  struct Row {
    const char *name;
    std::vector<Answer> answers;
    int result;
  } rows[] = {
      {"kind left", {{cancel}}, 22},
      {"product left", {{{'1'}}, {cancel}}, 22},
      {"amount left", {{{'1'}}, {{'1'}}, {cancel}}, 22},
      {"eighth amount", {{{'1'}}, {{'1'}}, {eighth}}, 22},
      {"count 00", {{{'1'}}, {{'1'}}, {{'2'}}, {Typed("00")}, {{}}}, 0},
      {"count 11", {{{'1'}}, {{'1'}}, {{'2'}}, {Typed("11")}, {{}}}, 0},
      {"PIN cancelled", {{{'1'}}, {{'1'}}, {{'2'}}, {Typed("2")}, {cancel}}, 22},
      {"mobile of another form", {{{'2'}}, {{'2'}}, {Typed("9121234567")}, {{}}}, 0xFD},
      {"mobile not 09", {{{'2'}}, {{'2'}}, {Typed("08121234567")}, {{}}}, 0xFD},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("");
    EXPECT_EQ(Drive(VoucherFlow, r.answers), r.result);
    // Holds for the cancelled PIN too: nothing may go to the host before the PIN is entered.
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Printed(), printed_);
    TearDown();
  }
  // An amount the configuration gives as no 12-digit number is refused.
  Start("");
  // Thirteen digits, one more than field 4 can carry. Row 2 is changed because the answers below
  // choose it.
  ps::put("VOUCHER.PRODUCT._1.CATEGORY._2.AMT", "1234567890123");
  EXPECT_EQ(Drive(VoucherFlow, {{{'1'}}, {{'1'}}, {{'2'}}, {{}}}), 22);
  EXPECT_TRUE(Requests().empty());
  TearDown();
  // Algorithm 60's special card range has no voucher request: refused, type kept.
  Start("");
  ps::put("SALE_ALGORITHM.NO", "60");
  EXPECT_EQ(Drive(VoucherFlow, {{{'1'}}, {{'1'}}, {{'2'}}, {{}}}), 22);
  // The refusal must leave the record's type as Start set it.
  EXPECT_EQ(g_TranObj.TransType, TRANS_TOPUP);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
