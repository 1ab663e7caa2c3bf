// kill -9 of the real program at any moment of a swiped purchase, from the PIN
// to the last receipt, and a restart: every purchase the host approved reaches
// it advised or reversed, one of the two, before the next request; a message
// goes twice only when a kill cut its first exchange; the terminal journals
// exactly the approvals it advised.
//
// ZAV_KILL_PURCHASES=60 runs 60 purchases and a last one (default 3: a kill
// in the exchange, one in the success screen, one from the yellow key to the
// advice; every fourth of a longer run is left alone); ZAV_KILL_SEED picks
// other instants.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host_proc.h"
#include "sim_terminal.h"
#include "text_files.h"

namespace {

using textfiles::ReadFile;
using textfiles::SleepMs;

enum Phase { kExchange, kSuccessScreen, kReceipts, kNoKill, kPhases };
const char *const kPhaseNames[] = {"exchange", "success screen", "receipts", "no kill"};

// A record line's connection number ("recv 3 mti=...").
int Conn(const std::string &line) { return atoi(line.c_str() + line.find(' ') + 1); }

class PurchaseKill : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(ZAV_BINARY_DIR) + "/kill-terminals/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    simterm::Output("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'");
  }
  void TearDown() override {
    Terminal("stop");
    if (!HasFailure()) simterm::Output("rm -rf '" + dir_ + "'");
  }

  std::string Terminal(const std::string &args, int *status = nullptr) { return simterm::Terminal(dir_, args, status); }
  std::string Install(const std::string &name) const { return dir_ + "/home/user0/ZAVPOS/" + name; }
  std::string ConsoleTail() const {
    const std::string c = ReadFile(dir_ + "/console.log");
    return c.substr(c.size() > 3000 ? c.size() - 3000 : 0);
  }
  // A step of tools/terminal that must succeed.
  void Step(const std::string &args) {
    int st = -1;
    const std::string out = Terminal(args, &st);
    ASSERT_EQ(st, 0) << args << ": " << out << ConsoleTail();
  }
  void Start(const std::string &config) {
    if (config.empty()) return Step("start");
    std::ofstream(dir_ + "/kill.conf") << config;
    Step("start --config '" + dir_ + "/kill.conf'");
  }
  pid_t ProgramPid() const {
    std::ifstream f(dir_ + "/zavpos.pid");
    int pid = 0;
    return (f >> pid) ? pid : 0;
  }
  // Kills the program; returns once its supervisor has seen it end.
  void Kill(pid_t pid) {
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    for (int waited = 0; access((dir_ + "/supervisor.pid").c_str(), F_OK) == 0; waited += 20) {
      ASSERT_LT(waited, 30000) << "the supervisor did not see the program end";
      SleepMs(20);
    }
  }
  // The next screen that waits for a key, after the step.
  void StepToNextScreen(const std::string &args) {
    Step("mark");
    Step(args);
    Step("wait-keys --new");
  }

  std::string dir_;
};

TEST_F(PurchaseKill, EveryApprovalIsAdvisedOrReversedOnceWhereverTheProgramIsKilled) {
  const char *n = getenv("ZAV_KILL_PURCHASES");
  const int purchases = n && atoi(n) > 0 ? atoi(n) : kNoKill;
  const char *seedText = getenv("ZAV_KILL_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(strtoul(seedText, nullptr, 10)) : 20261227u;
  std::mt19937 rng(seed);
  auto ms = [&](int high) { return std::uniform_int_distribution<int>(0, high)(rng); };

  // Slow answers widen the moments between a message and its answer.
  HostProc host("always 0200 late 150\nalways 0220 late 60\nalways 0400 late 60\n");
  ASSERT_GT(host.port(), 0);
  std::string config =
      "TERMINAL.FASTSALE=1\nTRANSACTION.MEDIA=IP\nACQS._1.HOST.ETH._1.IP=127.0.0.1\n"
      "TERMINAL.FIRSTPRINT=0\nTERMINAL.SECONDPRINT=1\nTERMINAL.SECONDPRINTFAST=0\nTERMINAL.LIMITPRINT=0\n"
      "CARDBINS.COUNT=1\nCARDBINS.RANGE_1.LOW=603799\nCARDBINS.RANGE_1.HIGH=603799\nACQS.COUNT=1\n"
      "ACQS._1.ISSUERS.COUNT=1\nACQS._1.ISSUERS._1.ID=MELLI\nACQS._1.ISSUERS._1.BINRANGES.COUNT=1\n"
      "ACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1\n";
  config += "ACQS._1.HOST.ETH._1.PORT=" + std::to_string(host.port()) + "\n";

  // The host's connections that a kill cut: those of the killed run.
  std::set<int> cut;
  auto lastConn = [&] {
    int last = 0;
    for (auto &l : host.Lines("conn")) last = std::max(last, Conn(l));
    return last;
  };
  int kills[kPhases] = {};
  bool running = false;
  for (int i = 0; i <= purchases; ++i) {
    // The last purchase runs to its end: what the kills left pending goes before it.
    const Phase phase = i == purchases ? kNoKill : static_cast<Phase>(i % kPhases);
    SCOPED_TRACE("purchase " + std::to_string(i + 1) + ", " + kPhaseNames[phase]);
    if (!running) Start(i == 0 ? config : "");
    running = true;
    const int connsBefore = lastConn();
    Step("wait-keys");
    ASSERT_NO_FATAL_FAILURE(StepToNextScreen("swipe 6037991234567890=25121010000012345678"));  // the amount
    ASSERT_NO_FATAL_FAILURE(StepToNextScreen("key 1 5 0 0 0 0 enter"));                        // the PIN
    const pid_t pid = ProgramPid();
    std::thread killer;
    auto killIn = [&](int delay) {
      killer = std::thread([pid, delay] {
        SleepMs(delay);
        kill(pid, SIGKILL);
      });
    };
    switch (phase) {
      case kExchange:
        Step("key 1 2 3 4");
        killIn(ms(2500));       // from the Enter on: pending work, the request, its answer, the journals
        Terminal("key enter");  // fails when the kill comes first
        break;
      case kSuccessScreen:
        ASSERT_NO_FATAL_FAILURE(StepToNextScreen("key 1 2 3 4 enter"));
        killIn(ms(3000));
        break;
      case kReceipts:
        // The customer's receipt, the merchant copy's question, its copy and
        // the advice: the steps fail once the kill has come.
        ASSERT_NO_FATAL_FAILURE(StepToNextScreen("key 1 2 3 4 enter"));
        killIn(ms(3500));
        Terminal("mark");
        Terminal("key back");
        Terminal("wait-keys --new 20");
        Terminal("key enter");
        break;
      case kNoKill:
      case kPhases:
        ASSERT_NO_FATAL_FAILURE(StepToNextScreen("key 1 2 3 4 enter"));
        ASSERT_NO_FATAL_FAILURE(StepToNextScreen("key back"));
        ASSERT_NO_FATAL_FAILURE(StepToNextScreen("key enter"));  // home again, the advice sent
        break;
    }
    if (killer.joinable()) {
      killer.join();
      ASSERT_NO_FATAL_FAILURE(Kill(pid));
      running = false;
      ++kills[phase];
      for (int c = connsBefore + 1; c <= lastConn(); ++c) cut.insert(c);
    }
  }
  Step("wait-keys");
  Step("stop");

  struct Msg {
    int conn;
    std::string mti, stan;
  };
  // The requests in the order the terminal sent them: connection by connection
  // (each run opens its own, in turn), then as read on each.
  std::vector<Msg> got;
  for (auto &l : host.Lines("recv")) got.push_back({Conn(l), RecordMti(l), RecordField(l, 11)});
  std::stable_sort(got.begin(), got.end(), [](const Msg &a, const Msg &b) { return a.conn < b.conn; });
  // The approvals the host sent, by connection and STAN.
  std::set<std::pair<int, std::string>> approved;
  for (auto &l : host.Lines("sent", {"mti=0210", "f39=00"})) approved.insert({Conn(l), RecordField(l, 11)});
  std::map<std::string, std::string> journal;  // STAN -> response code
  const std::string data = ReadFile(Install("TRANSACTION.DB"));
  for (size_t at = 0; at + 9900 <= data.size(); at += 9900)
    journal[data.substr(at + 3459, 6)] = data.substr(at + 776, 2);

  int requests = 0, approvals = 0, advised = 0, reversed = 0, resent = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].mti != "0200") continue;
    ++requests;
    const std::string &stan = got[i].stan;
    SCOPED_TRACE("STAN " + stan);
    size_t next = i + 1;
    while (next < got.size() && got[next].mti != "0200") ++next;
    // This request's outcomes: its STAN's advices and reversals up to the
    // next request of the same STAN (a reversal whose request never left
    // gives its STAN to the next one).
    size_t same = i + 1;
    while (same < got.size() && !(got[same].mti == "0200" && got[same].stan == stan)) ++same;
    int advices = 0, reversals = 0, late = 0;
    for (size_t k = i + 1; k < same; ++k) {
      if (got[k].stan != stan || (got[k].mti != "0220" && got[k].mti != "0400")) continue;
      (got[k].mti == "0220" ? advices : reversals)++;
      late += k > next;
      // A copy goes again only when a kill cut its exchange: it was the last
      // request on a killed run's connection.
      bool again = false;
      for (size_t m = k + 1; m < same; ++m) again = again || (got[m].mti == got[k].mti && got[m].stan == stan);
      if (!again) continue;
      ++resent;
      const bool last = k + 1 == got.size() || got[k + 1].conn != got[k].conn;
      EXPECT_TRUE(last && cut.count(got[k].conn)) << got[k].mti << " sent twice, its first exchange whole";
    }
    const bool journalled = journal.count(stan) && journal[stan] == "00";
    if (approved.count({got[i].conn, stan})) {
      ++approvals;
      EXPECT_TRUE((advices > 0) != (reversals > 0)) << advices << " advices, " << reversals << " reversals";
      EXPECT_EQ(journalled, advices > 0) << "journalled exactly when advised";
    } else {
      EXPECT_EQ(advices, 0) << "an advice of a request the host never approved";
      EXPECT_GT(reversals, 0) << "a request the host had, never approved, not reversed";
    }
    EXPECT_EQ(late, 0) << "an outcome after the next request";
    advised += advices > 0;
    reversed += reversals > 0;
  }
  EXPECT_GE(approvals, purchases / 2);
  EXPECT_EQ(ReadFile(Install("REVERSAL.DB")).size(), 0u);
  EXPECT_EQ(ReadFile(Install("CONF_ADVICE.DB")).size(), 0u);
  printf(
      "seed %u: %d purchases, %d requests reached the host, %d approved: %d advised, %d reversed; %d resent after"
      " a cut exchange; kills: %d in the exchange, %d in the success screen, %d in the receipts\n",
      seed, purchases + 1, requests, approvals, advised, reversed, resent, kills[kExchange], kills[kSuccessScreen],
      kills[kReceipts]);
}

}  // namespace
