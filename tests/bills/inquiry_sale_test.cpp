// The online inquiry and sale against tools/host: the inquiry, the host's
// amount confirmed on screen, the sale and its STAN; declines, silence and
// a refused amount as rows.
#include <string>
#include <vector>

#include "ImageDialogs.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "flow_env.h"

namespace {

using Answer = flows::Step;
using flows::Typed;

class InquirySale : public flows::Flow {};

int SaleFlow() { return OnlineSaleTrans(0); }

TEST_F(InquirySale, ConfirmsTheHostsAmount) {
  const st::Shot expected =
      flows::Drawn([] { return DispYesNo("مبلغ خرید", "مبلغ 2,500,000 ریال", NULL, "خیر", "بلی", 1); });
  Start("0100 approve f4=000002500000\n0200 approve\n", TRANS_ONLINE_INQUIRY);
  // Printed at once: no success screen waits after the sale.
  ps::put("TERMINAL.FIRSTPRINT", "1");
  EXPECT_EQ(Drive(SaleFlow, {{{13}, 1}, {Typed("1234")}}), 22);
  ASSERT_GE(shots_.size(), 1u);
  EXPECT_TRUE(ps::sameScreen(shots_[0], expected));
  auto recv = Requests();
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(RecordMti(recv[0]), "0100");
  EXPECT_EQ(RecordField(recv[0], 3), "190038");
  EXPECT_EQ(RecordField(recv[0], 4), "");
  EXPECT_EQ(RecordField(recv[0], 52), "");
  EXPECT_EQ(RecordField(recv[0], 11), "000123");
  EXPECT_EQ(RecordMti(recv[1]), "0200");
  EXPECT_EQ(RecordField(recv[1], 3), "100029");
  EXPECT_EQ(RecordField(recv[1], 4), "000002500000");
  EXPECT_EQ(RecordField(recv[1], 11), "000124");
  EXPECT_NE(RecordField(recv[1], 52), "");
  EXPECT_EQ(g_TranObj.TransType, TRANS_ONLINE_SALE);
  // The head while the host answers the sale, then the rest: one receipt.
  EXPECT_EQ(Printed(), printed_ + 2);
  EXPECT_NE(PrintedText(printed_).find("2,500,000"), std::string::npos) << PrintedText(printed_);
}

TEST_F(InquirySale, AnswersThatEndIt) {
  struct Row {
    const char *name, *script;
    std::vector<Answer> answers;
    int result;
    size_t requests;
    int receipts;
  } rows[] = {
      {"inquiry declined", "0100 decline 51\n", {}, 22, 1, 0},
      {"inquiry unanswered", "always 0100 silence\n", {}, 22, 1, 0},
      {"zero amount", "0100 approve f4=000000000000\n", {}, 22, 1, 0},
      {"amount declined", "0100 approve f4=000002500000\n", {{{27}, 1}}, 25, 1, 0},
      {"PIN cancelled", "0100 approve f4=000002500000\n", {{{13}, 1}, {{27}}}, 22, 1, 0},
      // A declined sale shows no result screen; its failure receipt prints.
      {"sale declined", "0100 approve f4=000002500000\n0200 decline 51\n", {{{13}, 1}, {Typed("1234")}}, 22, 2, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script, TRANS_ONLINE_INQUIRY);
    EXPECT_EQ(Drive(SaleFlow, r.answers), r.result);
    EXPECT_EQ(Requests().size(), r.requests);
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(Journalled(), 0);
    // The inquiry's STAN is used whatever it was answered.
    EXPECT_EQ(GetCfgInt("TRANSACTION.STAN"), 123 + (int)r.requests);
    TearDown();
  }
  // Printing first, a declined inquiry leaves no receipt head on the paper.
  Start("0100 decline 51\n", TRANS_ONLINE_INQUIRY);
  ps::put("TERMINAL.FIRSTPRINT", "1");
  EXPECT_EQ(Drive(SaleFlow, {}), 22);
  EXPECT_EQ(Printed(), printed_);
}

}  // namespace
