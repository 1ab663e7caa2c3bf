// STAN and invoice counters, the type sets of the online bookkeeping, the
// journal save, the clock from the answer and the reference numbers.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HostCounters.h"
#include "HostItems.h"
#include "ReqMakers.h"
#include "hexbytes.h"
#include "host_env.h"

namespace {

std::string Slot(const TranObj &t, int f) { return reinterpret_cast<const char *>(IsoSlot(t.IsoImage, f)); }
int Stan() { return GetCfgInt("TRANSACTION.STAN"); }
void SetStan(int v) { SetCfgInt("TRANSACTION.STAN", v); }

// An approved purchase as the answer leaves the record.
void Approved(int type, const char *mti = "0210") {
  // Starting from cleared records keeps flags set by one case from reaching the next.
  ClearTranObjs();
  g_TranObj.TransType = type;
  IsoSetText(g_TranObj.IsoImage, 0, mti);
  IsoSetText(g_TranObj.IsoImage, 11, "000777");
  // Track 2 and both forms of the PIN block are filled so that the save test can see them missing
  // from the stored copy.
  IsoSetText(g_TranObj.IsoImage, 35, "6037991234567890=2512101");
  memset(IsoSlot(g_TranObj.IsoImage, 52), 0x5A, 8);
  strcpy(g_TranObj.szPinBlockHex, "5A5A5A5A5A5A5A5A");
  memcpy(g_TranObj.RespCode, "00", 2);
}

}  // namespace

// The counter runs from 1 to 999999 and wraps in both directions, so a step back after the wrap
// returns to 999999 and not to 0.
TEST(Stan, WrapsAndStepsBack) {
  HostEnv env;
  SetStan(999998);
  IncStan();
  EXPECT_EQ(Stan(), 999999);
  IncStan();
  EXPECT_EQ(Stan(), 1);  // never 0 (unset) and never 7 digits
  DecStan();
  EXPECT_EQ(Stan(), 999999);
  DecStan();
  EXPECT_EQ(Stan(), 999998);
  // One past the top counts as 1, so stepping it gives 2.
  SetStan(1000000);  // a count stored before the wrap existed
  IncStan();
  EXPECT_EQ(Stan(), 2);
  EXPECT_EQ(NextStan(999999), 1);
  EXPECT_EQ(PrevStan(1), 999999);
}

TEST(Stan, UnsetCounterFollowsTheJournalAndKeepsTheRecord) {
  HostEnv env;
  Approved(1);
  IsoSetText(g_TranObj.IsoImage, 11, "000123");
  ASSERT_EQ(SaveTranData(), 0);
  // Zero stands for an unset counter, which makes the next use look up the last journalled STAN.
  SetStan(0);
  ClearTranObjs();
  g_TranObj.TransType = TRANS_BALANCE;
  IsoSetText(g_TranObj.IsoImage, 2, "6037991234567890");
  // The whole record is compared afterwards because the journal lookup must not load the old
  // transaction over the request being built.
  const TranObj before = g_TranObj;
  IncStan();
  EXPECT_EQ(Stan(), 124);  // the STAN after the last journalled one
  EXPECT_EQ(memcmp(&before, &g_TranObj, sizeof before), 0);
  SetStan(0);
  // Reading the counter recovers it in the same way, without a step before it.
  EXPECT_EQ(CurrentStan(), 124);
}

TEST(Stan, RepeatReusesTheFirstStanForEveryCountedType) {
  // The engine: send with the counter, step it; a repeat steps back first,
  // sends again and steps on. Both attempts carry the same STAN and the next
  // request gets a new one, for every type that takes a STAN (13 included).
  HostEnv env;
  for (int type : {1, 7, 13, 40}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(IsStanTranType(type));
    g_TranObj.TransType = type;
    SetStan(500);
    // With 500 stored, the first attempt carries 500 and moves the counter to 501; the repeat goes
    // back to 500, and the next request gets 501.
    const int first = CurrentStan();
    IncStan();
    DecStan();
    EXPECT_EQ(CurrentStan(), first);
    IncStan();
    EXPECT_EQ(CurrentStan(), first + 1);
  }
}

TEST(TypeSets, MembersAndExclusions) {
  HostEnv env;
  const int stan[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 23, 24, 25, 27, 29, 30, 31, 32, 33, 34, 36, 37, 40};
  // Running past the largest member also checks the numbers between and above the listed ones, so
  // a type added by mistake shows up.
  for (int t = 0; t <= 45; ++t) {
    const bool in = std::find(std::begin(stan), std::end(stan), t) != std::end(stan);
    EXPECT_EQ(IsStanTranType(t), in ? 1 : 0) << t;
  }
  // The reversal set is wider than the verify set: 32 and 38 are in the first only.
  for (int t : {1, 27, 32, 37, 38}) EXPECT_TRUE(IsReversalTranType(t)) << t;
  for (int t : {5, 7, 8, 9, 10, 12, 39, 40}) EXPECT_FALSE(IsReversalTranType(t)) << t;
  for (int t : {1, 27, 37}) EXPECT_TRUE(IsVerifyTranType(t)) << t;
  for (int t : {5, 8, 32, 38}) EXPECT_FALSE(IsVerifyTranType(t)) << t;
  for (int t : {1, 5, 8, 13, 27, 32, 33, 37}) EXPECT_TRUE(IsRefInvoiceTranType(t)) << t;
  EXPECT_FALSE(IsRefInvoiceTranType(7));

  // Gas, fuel and refunds are never reversed or advised.
  for (uint8_t TranObj::*flag : {&TranObj::bGasCard, &TranObj::bFuelCard, &TranObj::bRefund}) {
    // Clearing between rounds leaves one flag set at a time. Type 1 belongs to both sets without a
    // flag, so a refusal here comes from that flag alone.
    ClearTranObjs();
    g_TranObj.*flag = 1;
    EXPECT_FALSE(IsReversalTranType(1));
    EXPECT_FALSE(IsVerifyTranType(1));
  }

  ClearTranObjs();
  for (int t : {1, 8, 37}) EXPECT_TRUE(IsSaveTranType(t)) << t;
  EXPECT_FALSE(IsSaveTranType(32));  // no campaign chosen
  g_TranObj.nCampaignIdx = 1;
  // Type 32 depends on the chosen campaign's unit: '0' to '2' are saved, '3' and '7' are not.
  for (char unit : {'0', '1', '2', '3', '7'}) {
    _VelmorCampaign[1].cUnit = unit;
    EXPECT_EQ(IsSaveTranType(32), unit <= '2') << unit;
  }
  g_TranObj.nCampaignIdx = 6;  // beyond the list
  EXPECT_FALSE(IsSaveTranType(32));
  // Type 1 passed above, so the flag alone turns it away.
  g_TranObj.bAnbar = 1;
  EXPECT_FALSE(IsSaveTranType(1));

  ClearTranObjs();
  // The code is put in the field 39 slot while RespCode stays cleared, so IsRespCode91 must read
  // the slot.
  memcpy(IsoSlot(g_TranObj.IsoImage, 39), "91", 2);
  for (int t : {1, 8, 32, 37}) EXPECT_TRUE(IsRespCode91(t)) << t;
  EXPECT_FALSE(IsRespCode91(5));
  memcpy(IsoSlot(g_TranObj.IsoImage, 39), "00", 2);
  EXPECT_FALSE(IsRespCode91(1));
}

TEST(SaveTranData, JournalsApprovedPurchasesWithoutCardSecrets) {
  HostEnv env;
  struct {
    int type;
    const char *mti;
    bool refund;
    const char *rc;
    bool saved;
  } cases[] = {
      {1, "0210", false, "00", true},  {1, "0110", false, "00", false}, {1, "0110", true, "00", true},
      {1, "0210", false, "51", false}, {5, "0210", false, "00", false}, {7, "0210", false, "00", true},
      {8, "0210", false, "00", true},  {32, "0210", false, "00", true},
  };
  // The journal is not emptied between cases, so the expected count is a running total that ends
  // at 5.
  int expected = 0;
  for (auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.mti);
    Approved(c.type, c.mti);
    g_TranObj.bRefund = c.refund;
    memcpy(g_TranObj.RespCode, c.rc, 2);
    // A transaction that is not to be journalled also returns 0; only the journal count tells
    // whether it was saved. Type 32 is stored here with no campaign chosen, although
    // IsSaveTranType refuses it in that state, so the two follow different rules.
    EXPECT_EQ(SaveTranData(), 0);
    if (c.saved) ++expected;
    EXPECT_EQ(Journal_Count(JOURNAL_TRAN), expected);
  }
  // The stored copy has no track 2 and no PIN block; the working record keeps them.
  TranObj stored;
  // Journal_Last comes before the read so that the newest record is the one fetched, here the type
  // 32 case.
  ASSERT_GE(Journal_Last(JOURNAL_TRAN), 0);
  ASSERT_GE(Journal_Read(JOURNAL_TRAN, &stored), 0);
  EXPECT_EQ(Slot(stored, 35), "");
  EXPECT_EQ(ToHex(IsoSlot(stored.IsoImage, 52), 10), ToHex(std::vector<unsigned char>(10, 0)));
  EXPECT_STREQ(stored.szPinBlockHex, "");
  EXPECT_EQ(Slot(stored, 11), "000777");
  // The secrets are removed from a copy; wiping the working record would take track 2 from
  // whatever still uses it after the save.
  EXPECT_EQ(Slot(g_TranObj, 35), "6037991234567890=2512101");
}

TEST(SaveTranData, BreadBasketOfSevenLinesKeepsFive) {
  HostEnv env;
  Approved(TRANS_NAAN_SALE);
  // The record has room for five lines, so the stored count must be cut to 5 as well, or a reader
  // would walk past the last stored line.
  g_SabadNaanObj.nCount = 7;
  g_SabadNaanObj.nSpare = 41;
  for (int i = 0; i < 7; ++i) {
    SabadNaanRow &r = g_SabadNaanObj.rows[i];
    snprintf(r.szNameHex, sizeof r.szNameHex, "name%d", i);
    snprintf(r.szId, sizeof r.szId, "%d", 10 + i);
    snprintf(r.szAmount, 14, "%d", 1000 * (i + 1));
    const int32_t qty = i + 1;
    // The quantity is a 32-bit number at byte 88 of the row, written by offset because the test
    // checks the raw layout.
    memcpy(reinterpret_cast<unsigned char *>(&r) + 88, &qty, 4);
  }
  ASSERT_EQ(SaveTranData(), 0);
  TranObj stored;
  Journal_Last(JOURNAL_TRAN);
  ASSERT_GE(Journal_Read(JOURNAL_TRAN, &stored), 0);
  EXPECT_EQ(stored.nNaanBasketCount, 5);
  EXPECT_EQ(stored.nNaanBasketNo, 41);
  // A stored line takes 92 bytes, so the fifth starts at 368, with the name at 0, the id at 64,
  // the amount at 74 and the quantity at 88. For index 4 that gives name4, 14, 5000 and 5.
  const unsigned char *line4 = stored.NaanBasket + 4 * 92;
  EXPECT_STREQ(reinterpret_cast<const char *>(line4), "name4");
  EXPECT_STREQ(reinterpret_cast<const char *>(line4 + 64), "14");
  EXPECT_STREQ(reinterpret_cast<const char *>(line4 + 74), "5000");
  int32_t qty;
  memcpy(&qty, line4 + 88, 4);
  EXPECT_EQ(qty, 5);
}

TEST(SaveTranData, FailedAppendIsReported) {
  HostEnv env;
  ASSERT_EQ(unlink("TRANSACTION.DB"), 0);
  // A directory under the journal's name cannot be opened for writing whatever the user's rights,
  // so the append fails even for root.
  ASSERT_EQ(mkdir("TRANSACTION.DB", 0700), 0);  // the journal cannot be written
  Journal_Init();
  Approved(1);
  EXPECT_EQ(SaveTranData(), 255);
  // Removed again so that the name is free for a journal file.
  rmdir("TRANSACTION.DB");
}

TEST(References, RefNumberAndTidStanRef) {
  HostEnv env;
  SetStan(457);
  char date[16], time[16];
  GetDateTime(date, time);
  const std::string ref = MakeRefNumber();
  // The clock is read again after the call because the second may change in between; the reference
  // may end in either value.
  char after[16];
  GetDateTime(nullptr, after);
  // The 12 characters are five random digits, three for the day of the Jalali year, the last two
  // of the STAN and two for the seconds. STAN 457 gives 57.
  ASSERT_EQ(ref.size(), 12u);
  const JalaliDate j = GregorianToJalali(date);
  char day[8];
  snprintf(day, sizeof day, "%03d", JalaliDayOfYear(j.month, j.day));
  EXPECT_EQ(ref.substr(5, 3), day);
  EXPECT_EQ(ref.substr(8, 2), "57");
  EXPECT_TRUE(ref.substr(10) == std::string(time + 4) || ref.substr(10) == std::string(after + 4)) << ref;
  const int r = atoi(ref.substr(0, 5).c_str());
  EXPECT_GE(r, 10000);
  EXPECT_LE(r, 99999);
  EXPECT_STREQ(g_TranObj.szOrgStan, "000457");

  // This reference is the last five characters of the terminal number, the same day and four STAN
  // digits: 5 + 3 + 4 = 12. With bAnbar set, the terminal number comes from the ACQS_ANBAR
  // settings instead.
  const std::string tsr = MakeTidStanRef();
  EXPECT_EQ(tsr, std::string("45678") + day + "0457");
  g_TranObj.bAnbar = 1;
  HostEnv::Key("ACQS_ANBAR._1.HOST.TID", "ABCDEFGH");
  EXPECT_EQ(std::string(MakeTidStanRef()), std::string("DEFGH") + day + "0457");

  for (int i = 0; i < 20; ++i) {
    // Both ends of the range can occur, so equal bounds give that very number.
    const int v = RandomInRange(3, 5);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 5);
  }
  EXPECT_EQ(RandomInRange(7, 7), 7);
  EXPECT_EQ(OnlineNoOp(), 0);
}

TEST(Clock, HostDateAndTimeWithTheTerminalYear) {
  HostEnv env;
  // The host's month and day are today's: the terminal's year goes with them
  // (the year nearest the terminal's date is tested with the engine).
  char date[16];
  GetDateTime(date, nullptr);
  // The date is YYYYMMDD: from offset 4 it is the month and day the host sends, from offset 2 the
  // six digits expected in the result, followed by the host's time.
  IsoSetText(g_TranObj.IsoImage, 13, std::string(date + 4, 4).c_str());
  IsoSetText(g_TranObj.IsoImage, 12, "235959");
  SetTranDateTimeFromHost();
  EXPECT_EQ(std::string(g_TranObj.szHostDateTime), std::string(date + 2, 6) + "235959");
  // Emptied first, because the value from the call above would otherwise hide whether
  // SetTerminalClockFromHost writes this field.
  memset(g_TranObj.szHostDateTime, 0, sizeof g_TranObj.szHostDateTime);
  SetTerminalClockFromHost();
  EXPECT_STREQ(g_TranObj.szHostDateTime, "");
}

TEST(Counters, InvoiceCounter) {
  HostEnv env;
  // The counter starts from 0 in a fresh environment, so two steps give 2.
  IncRefInvoice();
  IncRefInvoice();
  EXPECT_EQ(GetCfgInt("INTERNAL.REFINVOICE"), 2);
}
