// Fuel and gas sales by keys against tools/host: the fuel purchase (inquiry,
// payment), the gas purchase (inquiry with the lists, authorisation, payment)
// by cylinders and by kilograms, the balance and the inquiry; what each sends,
// journals and prints, and the answers and keys that stop it.
#include <string.h>

#include "HostEntries.h"
#include "Journal.h"
#include "PurchasePending.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "flow_env.h"

#include "CfgAccess.h"
#include "HostLists.h"
#include "ZAVPOS.h"

namespace {

using flows::Keys;
using flows::Pick;
using flows::Steps;
using flows::operator+;

std::string Hex(const std::string &text) {
  std::string hex;
  char b[3];
  for (unsigned char c : text) {
    snprintf(b, sizeof b, "%02X", c);
    hex += b;
  }
  return hex;
}

std::string Unhex(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return out;
}

// Menu rows of the fuel kinds the tests sell.
constexpr int kPetrol = 1, kGas = 6, kHouseholdGas = 7;
const Steps kPin = Keys({'1', '2', '3', '4', 13});

Steps Typed(const std::string &digits) {
  std::vector<int> keys(digits.begin(), digits.end());
  keys.push_back(13);
  return Keys(keys);
}

class Fuel : public flows::Flow {
 protected:
  void Start(const std::string &script) {
    Flow::Start(script, TRANS_FUEL_SALE);
    ps::put("MENU.CUSTOMER._2.NAME", "سوخت");
  }
  int Sale(const Steps &steps) {
    return Drive([] { return FuelTrans(); }, steps);
  }
  TranObj Journalled() {
    TranObj rec{};
    EXPECT_EQ(Journal_First(JOURNAL_TRAN), 0);
    EXPECT_GE(Journal_Read(JOURNAL_TRAN, &rec), 0);
    return rec;
  }
};

// The host's inquiry answer for a fuel purchase: the price and the fuel text.
const std::string kPriced = "0100 approve f4=000000250000 f62=SUPER-95\n";

TEST_F(Fuel, PetrolInquiredThenPaid) {
  Start(kPriced);
  // Kind, purchase, 20 litres, the price confirmed, PIN; the result box, no merchant copy.
  EXPECT_EQ(Sale(Pick(kPetrol) + Keys({'1'}) + Typed("20") + Keys({13}, 1) + kPin + Keys({13}, 2) + Keys({27})), 22);
  auto recv = host_->Lines("recv");
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(RecordMti(recv[0]), "0100");
  EXPECT_EQ(RecordField(recv[0], 3), "330000");
  EXPECT_EQ(RecordField(recv[0], 4), "");
  EXPECT_EQ(Unhex(RecordField(recv[0], 48)).substr(0, 4), "KH50");  // kind|litres|reference
  EXPECT_NE(Unhex(RecordField(recv[0], 48)).find("1|20|"), std::string::npos);
  EXPECT_EQ(RecordMti(recv[1]), "0200");
  EXPECT_EQ(RecordField(recv[1], 3), "170005");
  EXPECT_EQ(RecordField(recv[1], 4), "000000250000");
  EXPECT_NE(RecordField(recv[1], 52), "");
  ASSERT_EQ(JournalCount(JOURNAL_TRAN), 1);
  const TranObj rec = Journalled();
  EXPECT_EQ(rec.TransType, TRANS_SALE);
  EXPECT_EQ(rec.bFuelCard, 1);
  EXPECT_EQ(rec.nQuantity, 20);
  EXPECT_STREQ(rec.szFuelInfo, "SUPER-95");
  // Fuel payments are neither reversed nor advised.
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
  EXPECT_EQ(flows::Printed(), printed_ + 1);
  EXPECT_NE(flows::PrintedText(printed_).find("250,000"), std::string::npos) << flows::PrintedText(printed_);
}

// Each row: the host's script, the screens, the result, requests, receipts and journalled records.
TEST_F(Fuel, PetrolAnswersEntriesAndCancels) {
  const Steps toPrice = Pick(kPetrol) + Keys({'1'}) + Typed("20");
  struct Row {
    const char *name;
    std::string script;
    Steps steps;
    int result;
    size_t requests;
    int receipts, journalled;
  } rows[] = {
      {"inquiry declined", "0100 decline 12\n", toPrice + Keys({13}, 1), 22, 1, 1, 0},
      {"inquiry unanswered", "always 0100 silence\n", toPrice, 22, 1, 0, 0},
      {"price declined", kPriced, toPrice + Keys({27}, 1), 0, 1, 0, 0},
      {"payment declined", kPriced + "0200 decline 51\n", toPrice + Keys({13}, 1) + kPin + Keys({13}, 2), 22, 2, 1, 0},
      {"payment unanswered", kPriced + "always 0200 silence\n", toPrice + Keys({13}, 1) + kPin, -1, 2, 1, 0},
      {"volume with a leading zero", "", Pick(kPetrol) + Keys({'1'}) + Typed("05"), 22, 0, 0, 0},
      // Eighteen digits are typed and read whole: more litres than the record keeps are refused.
      {"volume of 18 digits", "", Pick(kPetrol) + Keys({'1'}) + Typed("999999999999999999"), 22, 0, 0, 0},
      {"volume cancelled", "", Pick(kPetrol) + Keys({'1'}) + Keys({27}), -3 & 0xFF, 0, 0, 0},
      {"both menus cancelled", "", Keys({27}) + Keys({27}), 22, 0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    const int result = Sale(r.steps);
    if (r.result != -1) {
      EXPECT_EQ(result & 0xFF, r.result);
    }
    EXPECT_EQ(host_->Lines("recv", {"mti=0"}).size(), r.requests);
    EXPECT_EQ(flows::Printed(), printed_ + r.receipts);
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), r.journalled);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
    TearDown();
  }
}

// The gas inquiry's answer: the price per kilogram, two distributors and two cylinders.
std::string GasLists() {
  return " f60hex=" + Hex("2|Shell*11|Pars*12|") + " f63hex=" + Hex("2|11*5*1500000|45*6*5200000|");
}

using Gas = Fuel;

TEST_F(Gas, ByCylindersAndByKilograms) {
  struct Row {
    const char *name, *perKg;
    Steps steps;
    const char *amount, *text48;
    int unit, quantity;
  } rows[] = {
      // Household gas goes by cylinders: two of the 11-kg cylinder at 1,500,000.
      {"cylinders", "000000010000",
       Pick(kHouseholdGas) + Keys({'1'}) + Keys({'1'}, 1) + Keys({'1'}) + Typed("2") + Keys({13}, 2) + kPin +
           Keys({8}, 3),
       "000003000000", "C|11|1500000|5|2|7|11|", 1, 2},
      // By kilograms: 50,000 kg at 50,000 makes an amount past 32 bits.
      {"kilograms", "000000050000",
       Pick(kGas) + Keys({'1'}) + Keys({'1'}, 1) + Keys({'2'}) + Typed("50000") + Keys({13}, 2) + kPin + Keys({8}, 3),
       "002500000000", "B|50000|11|8|", 2, 50000},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("pc=190004 approve f4=" + std::string(r.perKg) + GasLists() + "\n");
    EXPECT_EQ(Sale(r.steps), 22);
    auto recv = host_->Lines("recv");
    ASSERT_EQ(recv.size(), 3u);
    EXPECT_EQ(RecordMti(recv[0]), "0100");
    EXPECT_EQ(RecordField(recv[0], 3), "190004");
    EXPECT_EQ(RecordMti(recv[1]), "0100");
    EXPECT_EQ(RecordField(recv[1], 3), "190038");
    EXPECT_EQ(RecordField(recv[1], 4), r.amount);
    const std::string text = Unhex(RecordField(recv[1], 48));
    EXPECT_EQ(text.substr(0, strlen(r.text48)), r.text48);
    EXPECT_EQ(RecordMti(recv[2]), "0200");
    EXPECT_EQ(RecordField(recv[2], 3), r.unit == 1 ? "170004" : "170003");
    EXPECT_EQ(RecordField(recv[2], 4), r.amount);
    // The payment carries the same text, with the authorisation's reference.
    EXPECT_EQ(Unhex(RecordField(recv[2], 48)).substr(0, strlen(r.text48)), r.text48);
    EXPECT_NE(RecordField(recv[2], 52), "");
    ASSERT_EQ(JournalCount(JOURNAL_TRAN), 1);
    const TranObj rec = Journalled();
    EXPECT_EQ(rec.bGasCard, 1);
    EXPECT_EQ(rec.nGasUnit, r.unit);
    EXPECT_EQ(rec.nQuantity, r.quantity);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
    EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
    EXPECT_EQ(flows::Printed(), printed_ + 1);
    TearDown();
  }
}

TEST_F(Gas, AnswersEntriesAndCancels) {
  const Steps toKilos = Pick(kGas) + Keys({'1'}) + Keys({'1'}, 1) + Keys({'2'});
  const Steps toCylinder = Pick(kHouseholdGas) + Keys({'1'}) + Keys({'1'}, 1) + Keys({'1'});
  struct Row {
    const char *name;
    std::string script;
    Steps steps;
    size_t requests;
    int receipts;
  } rows[] = {
      {"gas inquiry declined", "pc=190004 decline 12\n", Pick(kGas) + Keys({'1'}) + Keys({13}, 1), 1, 1},
      {"distributor cancelled", "pc=190004 approve" + GasLists() + "\n", Pick(kGas) + Keys({'1'}) + Keys({27}, 1), 1,
       0},
      // 99,999 kg at 99,999,999 is past the 12 digits of an amount: refused, not cut.
      {"amount past 12 digits", "pc=190004 approve f4=000099999999" + GasLists() + "\n", toKilos + Typed("99999"), 1,
       0},
      {"kilograms with a leading zero", "pc=190004 approve f4=000000010000" + GasLists() + "\n",
       toKilos + Typed("0100"), 1, 0},
      {"authorisation declined", "pc=190004 approve f4=000000010000" + GasLists() + "\npc=190038 decline 51\n",
       toKilos + Typed("30") + Keys({13}, 2), 2, 0},
      {"amount declined", "pc=190004 approve f4=000000010000" + GasLists() + "\n",
       toKilos + Typed("30") + Keys({27}, 2), 2, 0},
      {"payment declined", "pc=190004 approve f4=000000010000" + GasLists() + "\n0200 decline 51\n",
       toKilos + Typed("30") + Keys({13}, 2) + kPin + Keys({13}, 3), 3, 1},
      // A cylinder price the record cannot keep is no price to sell at.
      {"cylinder price too large",
       "pc=190004 approve f4=000000010000 f63hex=" + Hex("1|11*5*9999999999|") + " f60hex=" + Hex("1|Shell*11|") + "\n",
       toCylinder, 1, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Sale(r.steps), 22);
    EXPECT_EQ(host_->Lines("recv", {"mti=0"}).size(), r.requests);
    EXPECT_EQ(flows::Printed(), printed_ + r.receipts);
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), 0);
    TearDown();
  }
}

// The balance of a fuel or gas card, and the inquiry of a past fuel transaction.
TEST_F(Fuel, BalanceAndInquiry) {
  struct Row {
    const char *name, *script;
    Steps steps;
    int result;
    const char *pc, *shown;
    int receipts;
  } rows[] = {
      {"petrol balance printed", "0100 approve f4=000000000150\n", Pick(kPetrol) + Keys({'2'}) + kPin + Keys({13}, 1),
       22, "340000", "150", 1},
      {"gas balance not printed", "0100 approve f4=000000000070\n", Pick(kGas) + Keys({'2'}) + kPin + Keys({27}, 1), 0,
       "350000", nullptr, 0},
      {"zero balance", "0100 approve f4=000000000000\n", Pick(kPetrol) + Keys({'2'}) + kPin, 0, "340000", nullptr, 0},
      {"balance declined", "0100 decline 14\n", Pick(kPetrol) + Keys({'2'}) + kPin + Keys({13}, 1), 22, "340000",
       nullptr, 1},
      {"inquiry", "", Pick(kPetrol) + Keys({'3'}) + Typed("123456") + Keys({13}, 1), 22, "190007", nullptr, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Sale(r.steps), r.result);
    auto recv = host_->Lines("recv");
    ASSERT_EQ(recv.size(), 1u);
    EXPECT_EQ(RecordMti(recv[0]), "0100");
    EXPECT_EQ(RecordField(recv[0], 3), r.pc);
    EXPECT_EQ(flows::Printed(), printed_ + r.receipts);
    if (r.shown) {
      EXPECT_NE(flows::PrintedText(printed_).find(r.shown), std::string::npos) << flows::PrintedText(printed_);
    }
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), 0);
    TearDown();
  }
  // The inquiry sends the reference typed.
  Start("");
  Sale(Pick(kPetrol) + Keys({'3'}) + Typed("123456") + Keys({13}, 1));
  auto recv = host_->Lines("recv");
  ASSERT_EQ(recv.size(), 1u);
  EXPECT_NE(Unhex(RecordField(recv[0], 48)).find("1|123456"), std::string::npos) << Unhex(RecordField(recv[0], 48));
}

}  // namespace
