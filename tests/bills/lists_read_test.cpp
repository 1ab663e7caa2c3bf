// Host list records read with counts larger than their rows, as an answer can
// announce them: each reader stays within the record's rows.
#include <stdio.h>
#include <string.h>

#include <string>

#include "HostCounters.h"
#include "HostLists.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "PrintEntries.h"
#include "RespAddData.h"
#include "TranObj.h"
#include "flow_env.h"

namespace {

class ListRead : public flows::Flow {
 protected:
  // The record as an approved answer left it.
  void Answered(int type, const char *mti) {
    Start("", type);
    TranObj &t = g_TranObj;
    t.bRespRecv = 1;
    memcpy(t.RespCode, "00", 2);
    memcpy(IsoSlot(t.IsoImage, 0), mti, 5);
    memcpy(TranSlot(&t, TRAN_SLOT_F39), "00", 3);
  }
};

TEST_F(ListRead, CountsAboveTheRows) {
  for (int announced : {5, 9, 1000, -3}) {
    SCOPED_TRACE(announced);
    // The balance receipt prints the four rows the list holds.
    Answered(TRANS_BALANCE, "0110");
    memset(&g_BalanceTranObj, 0, sizeof g_BalanceTranObj);
    const char *balances[] = {"000000011111", "000000022222", "000000033333", "000000044444"};
    for (int i = 0; i < 4; ++i) {
      snprintf(g_BalanceTranObj.rows[i].szBalance, sizeof g_BalanceTranObj.rows[i].szBalance, "%s", balances[i]);
      g_BalanceTranObj.rows[i].nSign = 1;
    }
    g_BalanceTranObj.nCount = announced;
    PrintTransaction(0);
    const std::string text = PrintedText(printed_);
    for (const char *shown : {"11,111", "22,222", "33,333", "44,444"})
      EXPECT_EQ(text.find(shown) != std::string::npos, announced > 0) << shown << "\n" << text;
    TearDown();

    // The journal copy of a bread sale keeps the basket's first five lines.
    Answered(TRANS_NAAN_SALE, "0210");
    memset(&g_SabadNaanObj, 0, sizeof g_SabadNaanObj);
    for (int i = 0; i < 15; ++i) {
      snprintf(g_SabadNaanObj.rows[i].szNameHex, sizeof g_SabadNaanObj.rows[i].szNameHex, "kind %d", i + 1);
      snprintf(g_SabadNaanObj.rows[i].szAmount, sizeof g_SabadNaanObj.rows[i].szAmount, "%d000", i + 1);
    }
    g_SabadNaanObj.nCount = announced;
    g_TranObj.nNaanBasketNo = 77;
    ASSERT_EQ(SaveTranData(), 0);
    TranObj saved;
    ASSERT_EQ(Journal_First(JOURNAL_TRAN), 0);
    ASSERT_GE(Journal_Read(JOURNAL_TRAN, &saved), 0);
    const int kept = announced < 0 ? 0 : announced < 5 ? announced : 5;
    for (int i = 0; i < 5; ++i) {
      const char *line = reinterpret_cast<const char *>(saved.NaanBasket + 92 * i);
      EXPECT_EQ(std::string(line), i < kept ? "kind " + std::to_string(i + 1) : "") << i;
    }
    TearDown();

    // A chosen campaign outside the six rows is none.
    g_TranObj.nCampaignCount = announced;
    g_TranObj.nCampaignIdx = announced > 0 ? announced : 6;
    EXPECT_EQ(ChosenCampaign(), announced == 5 ? &_VelmorCampaign[5] : nullptr);
  }
}

}  // namespace
