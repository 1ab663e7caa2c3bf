// The operator's exchanges against tools/host: an unchanged terminal, a
// merchant change with its totals and follow-ups, answers that must apply
// nothing, a host that keeps the download pending, and pending records.
#include <unistd.h>

#include "../engine/engine_env.h"
#include "Journal.h"
#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "Tms.h"
#include "print_env.h"
#include "text_files.h"
#include "tms_env.h"

using namespace tms;

namespace {

// The terminal number that the host's parameters bring in. It has to differ from kTid, since the
// tests tell the old identity from the new one by which of the two they find in the store and in
// requests.
const char kNewTid[] = "87654321";

// Fixture for one exchange at a time, its screen output kept in console_. Tests that loop over
// rows call TearDown() after each row so that the next StartHost begins afresh; the framework
// calls it once more at the end, so it must bear being run twice.
class Exchanges : public Operator {
 protected:
  // The reset and the disconnect run inside the same capture, so a box they raise also lands in
  // console_ and counts in the tests' box totals.
  void Run(int interactive = 1, int info = 0) {
    console_ = Console([&] {
      DoBORLUTMS(interactive, info);
      ResetTran();
      DisconnectHostWithMsg(0);
    });
  }
  // The purchases journalled so far under the old terminal.
  void Journal(int n) {
    for (int i = 0; i < n; ++i) {
      pt::approvedPurchase();
      // Gives each purchase its own trace number: n = 2 yields 000120 and 000121. The number keeps
      // its six digits only while i is a single digit, so n may be 10 at most.
      IsoSetText(g_TranObj.IsoImage, 11, ("00012" + std::to_string(i)).c_str());
      ASSERT_GE(Journal_Insert(JOURNAL_TRAN, &g_TranObj), 0);
    }
    ClearTranObjs();
  }
  // The settings on disk without the trace counter, which may move on even when an answer is
  // refused; left in, it would spoil a comparison of before and after.
  std::map<std::string, std::string> Store() {
    auto s = StoreOnDisk();
    s.erase("TRANSACTION.STAN");
    return s;
  }
  std::string console_;
};

// A host naming the running version causes no restart; one naming 2.2 sets the update mark to 1,
// shows its box and restarts once. In both rows the terminal's identity stays and no
// split-settlement request follows.
TEST_F(Exchanges, UnchangedTerminal) {
  struct Row {
    const char *version;
    int restarts;
  } rows[] = {{kVersion, 0}, {"2.2", 1}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.version);
    StartHost("pc=999997 approve f61file=@params", {{"params", ParamMsg().Set(17, row.version).Text()}});
    Run();
    ASSERT_EQ(Requests("999997").size(), 1u) << console_;
    const std::string req = Requests("999997")[0];
    EXPECT_EQ(RecordField(req, 41), kTid);
    EXPECT_EQ(RecordField(req, 42), kMid);
    EXPECT_EQ(Boxes(console_, "سیستم بروز است"), 2) << console_;
    EXPECT_EQ(Key("TERMINAL.NEEDTMS"), "1");
    EXPECT_EQ(Key("TERMINAL.NEEDUPDATE"), row.restarts ? "1" : "0");
    EXPECT_EQ(Boxes(console_, "دستگاه نیاز به بروزرسانی دارد."), row.restarts);
    EXPECT_EQ(Restarts(), row.restarts);
    EXPECT_EQ(Key("RECEIPT.FOOTER.LN2"), "footer two");
    EXPECT_TRUE(Requests("999995").empty());
    TearDown();
  }
}

// A new terminal number: pending records first, the totals printed, the
// journal emptied after them, the new identity, the follow-ups, the restart.
TEST_F(Exchanges, MerchantChange) {
  struct Row {
    const char *printer;
    const char *merchants;
    // False where the printer cannot open: without printed totals the change is given up, so both
    // journal records and the old terminal number stay and no status is written. The restart comes
    // in either case.
    bool changed;
  } rows[] = {{"", "1", true}, {"open=fail\n", "1", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.printer);
    // Each index is a field's place in the backslash-joined answer. In multi a merchant takes six
    // places, so the first one's number, terminal and name sit at 1, 2 and 3 and the second one's
    // at 7, 8 and 9.
    std::vector<std::string> tashim(20), multi(10);
    tashim[4] = "1";
    tashim[5] = "share";
    multi[1] = kMid, multi[2] = kNewTid, multi[3] = "first";
    multi[7] = "222222222222222", multi[8] = "22222222", multi[9] = "second";
    StartHost("pc=999997 approve f61file=@params\npc=999995 approve f61file=@tashim\npc=999994 approve f61file=@multi",
              {{"params", ParamMsg().Set(6, kNewTid).Set(4, row.merchants).Set(20, "100000001").Text()},
               {"tashim", Join(tashim, '\\')},
               {"multi", Join(multi, '\\')}});
    pt::printerState(row.printer);
    Journal(2);
    // Counted after the purchases are journalled, so joinedSince(jobs) later returns only what the
    // exchange itself printed.
    const int jobs = pt::jobCount();
    Run();
    pt::printerState("");
    EXPECT_EQ(Restarts(), 1) << console_;
    EXPECT_EQ(Boxes(console_, "پذیرنده/ترمینال باید تغییر کند"), 1);
    Journal_Init();
    EXPECT_EQ(Journal_Count(JOURNAL_TRAN), row.changed ? 0 : 2);
    EXPECT_EQ(Key("TERMINAL.LAST_STATUS"), row.changed ? "23" : "<none>");
    EXPECT_EQ(Boxes(console_, "تغییر انجام شد"), row.changed ? 1 : 0);
    if (row.changed) {
      // The totals of the old terminal printed before the journal went.
      const pt::Job printed = pt::joinedSince(jobs);
      bool named = false;
      for (const std::string &t : printed.texts()) named = named || t.find(kTid) != std::string::npos;
      EXPECT_TRUE(named) << "no totals of " << kTid << testing::PrintToString(printed.texts());
      EXPECT_EQ(Key("ACQS._1.HOST.TID"), kNewTid);
      EXPECT_EQ(Key("VOUCHER.HOST.TID"), kNewTid);
      // The follow-ups went out under the new identity, in their order.
      std::vector<std::string> order;
      for (auto &l : host_->Lines("recv")) order.push_back(RecordField(l, 3) + ":" + RecordField(l, 41));
      // The host also has a merchant list ready under 999994, but parameters naming one merchant
      // must not ask for it. The first request still carries the old terminal number, the second
      // already the new one.
      EXPECT_EQ(order, (std::vector<std::string>{std::string("999997:") + kTid, std::string("999995:") + kNewTid}));
      EXPECT_EQ(Key("TASHIM._1.NAME").empty(), false);
      EXPECT_EQ(Key("TASHIM.COUNT"), "1");
    } else {
      EXPECT_EQ(Key("ACQS._1.HOST.TID"), kTid);
    }
    TearDown();
  }
}

// The merchant list: after parameters naming several merchants (then the
// printout of the list and the restart), and as a run of its own, which
// contacts the host only when the terminal has several merchants.
TEST_F(Exchanges, MerchantList) {
  struct Row {
    const char *what;
    bool afterParams;
    const char *status;
    // Expected requests for the list. With none, the run still shows its success box and sets
    // TERMINAL.NEEDTMS, but prints nothing and stores no second merchant.
    size_t lists;
    int restarts;
  } rows[] = {
      {"after parameters", true, "0", 1, 1},
      {"own run", false, "1", 1, 0},
      {"own run, one merchant", false, "0", 0, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> multi(13);
    multi[1] = kMid, multi[2] = kTid, multi[3] = "first";
    multi[7] = "222222222222222", multi[8] = "22222222", multi[9] = "second";
    StartHost("pc=999997 approve f61file=@params\npc=999994 approve f61file=@multi",
              {{"params", ParamMsg().Set(4, "2").Text()}, {"multi", Join(multi, '\\')}});
    // The count is 2 in every row, so in the runs of its own only the status decides whether the
    // host is contacted.
    SetKey("MUlTIMERCHANT.COUNT", "2");
    SetKey("MUlTIMERCHANT.STATUS", row.status);
    // Starts at 0 so that the 1 expected below can only come from the run.
    SetKey("TERMINAL.NEEDTMS", "0");
    const int jobs = pt::jobCount();
    if (row.afterParams) Run();
    else console_ = Console([] { DOBORLUTMS_MultiMerchant(); });
    EXPECT_EQ(Requests("999997").size(), row.afterParams ? 1u : 0u);
    EXPECT_EQ(Requests("999994").size(), row.lists) << console_;
    EXPECT_EQ(Boxes(console_, "چندپذیرندگی موفق انجام شد"), 1) << console_;
    EXPECT_EQ(Key("TERMINAL.NEEDTMS"), "1");
    EXPECT_EQ(Restarts(), row.restarts);
    EXPECT_EQ(Key("MUlTIMERCHANT._2.TID"), row.lists ? "22222222" : "<none>");
    // The list printed names both merchants' terminals.
    ASSERT_EQ(pt::jobCount() > jobs, row.lists > 0) << console_;
    if (row.lists) {
      const pt::Job printed = pt::joinedSince(jobs);
      EXPECT_TRUE(printed.has("*پیکربندی موفق*"));
      EXPECT_TRUE(printed.has(kTid));
      EXPECT_TRUE(printed.has("22222222"));
    }
    TearDown();
  }
}

// Each answer fails in one way: a wrong trace number, another terminal, a wrong message type, a
// dropped line or a decline. Where parameters come along, they hold a new terminal number and a
// changed field 9, so applying them would show in the store.
TEST_F(Exchanges, AnswersThatApplyNothing) {
  struct Row {
    const char *rule;
    int info;
    // The one box expected, or null for none. Decline 09 shows its code when info is 0 and stays
    // silent when info is 1.
    const char *box;
  } rows[] = {
      {"pc=999997 wrongstan f61file=@params", 0, nullptr},
      {"pc=999997 approve f41=99999999 f61file=@params", 0, nullptr},
      {"pc=999997 approve mti=0210 f61file=@params", 0, nullptr},
      {"pc=999997 drop", 0, nullptr},
      {"pc=999997 decline 05 f61file=@params", 0, nullptr},
      {"pc=999997 decline 09", 0, "شماره خطا09"},
      {"pc=999997 decline 09", 1, nullptr},
      {"pc=999997 decline 22", 0, "دستگاه غیرمجاز می باشد."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.rule);
    StartHost(row.rule, {{"params", ParamMsg().Set(6, kNewTid).Set(9, "changed").Text()}});
    // Taken after StartHost, so the settings made for the simulated host are in both copies and
    // only the exchange can make them differ.
    const auto before = Store();
    Run(1, row.info);
    EXPECT_EQ(Store(), before);
    EXPECT_EQ(Restarts(), 0);
    EXPECT_EQ(Requests("999997").size(), 1u);
    // Counts boxes of any text, so an extra box fails the row even when the expected one is there.
    EXPECT_EQ(textfiles::Count(console_, "TMS box"), row.box ? 1 : 0) << console_;
    if (row.box) {
      EXPECT_EQ(Boxes(console_, row.box), 1) << console_;
    }
    TearDown();
  }
}

// A host that accepts and still leaves the operator download pending gets a few runs.
TEST_F(Exchanges, PendingDownloadIsBounded) {
  struct Row {
    const char *what;
    const char *script;
    // Requests one call may make. Empty answers are asked for three times, then one bad-data box
    // appears and the mark stays 2 for a later try; parameters clear the mark to 0 on the first
    // request.
    size_t runs;
    const char *mark;
  } rows[] = {
      {"empty answers", "always pc=999997 approve", 3, "2"},
      {"parameters", "always pc=999997 approve f61file=@params", 1, "0"},
  };
  for (const Row &row : rows)
    for (bool fromCheck : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (fromCheck ? " through the update check" : ""));
      StartHost(row.script, {{"params", ParamMsg().Text()}});
      SetKey("TERMINAL.NEEDUPDATE", "2");
      // The update check returns 1 whether or not the pending download was completed, so the mark
      // tells the outcome, not the result.
      if (fromCheck) console_ = Console([] { EXPECT_EQ(CheckNeedUpdateTMS(0, 1), 1); });
      else Run();
      EXPECT_EQ(Requests("999997").size(), row.runs) << console_;
      EXPECT_EQ(Key("TERMINAL.NEEDUPDATE"), row.mark);
      EXPECT_EQ(Boxes(console_, kBadData), row.runs > 1 ? 1 : 0);
      EXPECT_EQ(Restarts(), 0);
      TearDown();
    }
}

TEST_F(Exchanges, SwitchedOffOrSplitSettlementOnly) {
  StartHost("pc=999995 approve f61file=@tashim", {{"tashim", "0\\1\\2\\3\\0"}});
  SetKey("TRANSACTION.BORLUTMS", "0");
  Run();
  DOBORLUTMS_MultiMerchant();
  EXPECT_EQ(console_.find("TMS box"), std::string::npos);
  // Covers both calls above, while console_ holds the output of Run alone.
  EXPECT_TRUE(host_->Lines("recv").empty());
  // The split-settlement run does not look at the switch and reports only what it stored.
  int r = 0;
  console_ = Console([&] { r = DOBORLUTMS_Tashim(); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Key("TASHIM.STATUS"), "0");
  EXPECT_EQ(Boxes(console_, "تسهیم موفق انجام شد"), 1);
  // The status stored by the first run is still there, yet this one returns -1: success depends on
  // what this run's answer brought, not on what is already on file.
  console_ = Console([&] { r = DOBORLUTMS_Tashim(); });
  EXPECT_EQ(r, -1);
  EXPECT_EQ(Boxes(console_, "تسهیم موفق انجام شد"), 0);
  EXPECT_EQ(Boxes(console_, kBadData), 1);
}

// A reversal the host does not take before the merchant change stays on file
// and goes later under the terminal it was made with.
TEST_F(Exchanges, PendingReversalKeepsItsTerminal) {
  // The host drops every reversal but answers the parameter request, so the reversal fails while
  // the merchant change goes through.
  StartHost("always 0400 drop\npc=999997 approve f61file=@params", {{"params", ParamMsg().Set(6, kNewTid).Text()}});
  engine_test::FillPurchase();
  IsoSetText(g_TranObj.IsoImage, 11, "000077");
  // Saved before ResetTran and Run, which go on to use the current transaction for other work;
  // from here the reversal lives in the journal.
  ASSERT_EQ(SaveReversalTranData(), 0);
  ResetTran();
  Run();
  EXPECT_EQ(Restarts(), 1);
  EXPECT_EQ(Key("ACQS._1.HOST.TID"), kNewTid);
  EXPECT_EQ(Boxes(console_, "ارسال تراکنش معوق ناموفق بود"), 1) << console_;
  EXPECT_GE(host_->Lines("recv", {"mti=0400"}).size(), 2u);
  Journal_Init();
  ASSERT_EQ(Journal_Count(JOURNAL_REVERSAL), 1);
  // A second host without the drop rule, with a record of its own, so the earlier failed attempts
  // do not count in it.
  HostProc later;
  ASSERT_GT(later.port(), 0);
  SetKey("ACQS._1.HOST.ETH._1.IP", "127.0.0.1");
  SetKey("ACQS._1.HOST.ETH._1.PORT", std::to_string(later.port()));
  EXPECT_EQ(SendPendingReversal(1), 1);
  DisconnectHost(1);
  ASSERT_EQ(later.Lines("recv", {"mti=0400"}).size(), 1u);
  // The store already names kNewTid here, so the old number can only come from the saved record;
  // trace number 000077 shows it is the same reversal.
  EXPECT_EQ(RecordField(later.Lines("recv", {"mti=0400"})[0], 41), kTid);
  EXPECT_EQ(RecordField(later.Lines("recv", {"mti=0400"})[0], 11), "000077");
}

}  // namespace
