// The cash register's medicine purchase against tools/host, in the record as
// the request cycle leaves it: what reaches the paper under both first-print
// modes.
#include <stdio.h>

#include <string>
#include <vector>

#include "DeviceStatus.h"
#include "PcPos.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "flow_env.h"

namespace {

const char kList[] = "1;0;14051010;000000150000";

size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class CashRegisterSale : public qf::FlowTest {};

// "1" prints the head while the host answers and the rest after it: the head
// once, never again with the rest.
TEST_F(CashRegisterSale, MedicinePurchasePrintsItsHeadOnce) {
  struct Row {
    const char *firstPrint;
    std::vector<qf::Step> steps;
    int jobs;
  } rows[] = {
      {"0", {{0, {'1', '2', '3', '4', 13}}, {1, {8}}}, 1},  // the yellow key on the success screen
      {"1", {{0, {'1', '2', '3', '4', 13}}}, 2},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.firstPrint);
    Start("", TRANS_SALE, {{"TERMINAL.FIRSTPRINT", r.firstPrint}, {"TERMINAL.SECONDPRINT", "0"}});
    PcPosSetPurchase("000000150000");
    TranObj &t = g_TranObj;
    t.bSaleType = 1;
    t.bIsAsanKharidDarou = 1;
    ParseDateAmountList(std::string(kList).c_str(), (int)(sizeof kList - 1), &g_AsanKharid_Darou);
    snprintf(t.szSaleData, sizeof t.szSaleData, "%s", kList);
    EXPECT_EQ(Drive([] { return SalePCPOSMedicine(0); }, r.steps), 22);
    ASSERT_EQ(Requests({"mti=0200"}).size(), 1u);
    ASSERT_EQ(Printed(), printed_ + r.jobs);
    const std::string paper = PrintedText(printed_);
    EXPECT_EQ(Count(paper, "دارو پرداخت"), 1u) << paper;
    EXPECT_EQ(Count(paper, "شماره پایانه"), 1u) << paper;
    EXPECT_NE(paper.find("150,000"), std::string::npos) << paper;
    TearDown();
  }
}

}  // namespace
