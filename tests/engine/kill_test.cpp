// kill -9 at any instant of a purchase, then the next purchase: every request
// the host received is journalled as approved, or its reversal reaches the
// host before the next transaction; every approval the host sent reaches it
// advised or reversed, never both, and is journalled exactly when advised.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "gtest/gtest.h"
#include "host_proc.h"
#include "text_files.h"

namespace {

pid_t Start(const std::string &dir, int port, const char *how = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string p = std::to_string(port);
    execl(ENGINE_DRIVER, ENGINE_DRIVER, dir.c_str(), p.c_str(), how, static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

// STAN -> response code of the transaction journal's records.
std::map<std::string, std::string> Journal(const std::string &dir) {
  std::map<std::string, std::string> out;
  const std::string data = textfiles::ReadFile(dir + "/TRANSACTION.DB");
  for (size_t at = 0; at + 9900 <= data.size(); at += 9900) out[data.substr(at + 3459, 6)] = data.substr(at + 776, 2);
  return out;
}

TEST(Kill, EveryRequestTheHostHadIsJournalledOrReversed) {
  HostProc host("always 0200 late 60\nalways 0400 late 20\nalways 0220 late 20\n");
  ASSERT_GT(host.port(), 0);
  char tmpl[] = "/tmp/zavkillXXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  // One whole run first: the kills then fall anywhere inside a run, however slow
  // this machine is today.
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t whole = Start(dir, host.port());
  int wholeStatus = 0;
  waitpid(whole, &wholeStatus, 0);
  ASSERT_TRUE(WIFEXITED(wholeStatus) && WEXITSTATUS(wholeStatus) == 0);
  const int runMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  ASSERT_TRUE(host.WaitLines(1, "recv"));
  std::mt19937 rng(20261226);
  std::uniform_int_distribution<int> instant(0, std::max(runMs, 100));
  for (int i = 0; i < 30; ++i) {
    // Every other one shows and prints its approval before the advice goes.
    const pid_t pid = Start(dir, host.port(), i % 2 ? "screens" : "");
    textfiles::SleepMs(instant(rng));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  const pid_t last = Start(dir, host.port());
  int status = 0;
  waitpid(last, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  struct Req {
    std::string mti, stan;
    int conn;
  };
  // In the order the terminal sent them: connection by connection (each run
  // has its own, accepted in turn), then as read on each; a loaded host may
  // read a killed run's last request after the next run's first.
  std::vector<std::pair<int, Req>> byConn;
  for (auto &l : host.Lines("recv")) {
    const int conn = atoi(l.c_str() + 5);
    byConn.push_back({conn, {RecordMti(l), RecordField(l, 11), conn}});
  }
  std::set<std::pair<int, std::string>> approved;
  for (auto &l : host.Lines("sent", {"mti=0210", "f39=00"})) approved.insert({atoi(l.c_str() + 5), RecordField(l, 11)});
  std::stable_sort(byConn.begin(), byConn.end(), [](auto &a, auto &b) { return a.first < b.first; });
  std::vector<Req> got;
  for (auto &c : byConn) got.push_back(c.second);
  const auto journal = Journal(dir);
  int requests = 0, reversed = 0, approvals = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].mti != "0200") continue;
    ++requests;
    auto j = journal.find(got[i].stan);
    if (approved.count({got[i].conn, got[i].stan})) {
      ++approvals;
      bool advice = false, reversal = false;
      for (size_t k = i + 1; k < got.size() && !(got[k].mti == "0200" && got[k].stan == got[i].stan); ++k) {
        advice = advice || (got[k].mti == "0220" && got[k].stan == got[i].stan);
        reversal = reversal || (got[k].mti == "0400" && got[k].stan == got[i].stan);
      }
      EXPECT_NE(advice, reversal) << "approval " << got[i].stan << (advice ? " advised and reversed" : " left alone");
      EXPECT_EQ(advice, j != journal.end() && j->second == "00") << got[i].stan << " journalled exactly when advised";
    }
    if (j != journal.end() && j->second == "00") continue;
    bool found = false;
    for (size_t k = i + 1; k < got.size() && got[k].mti != "0200"; ++k)
      found = found || (got[k].mti == "0400" && got[k].stan == got[i].stan);
    EXPECT_TRUE(found) << "request " << got[i].stan << " neither journalled nor reversed before the next";
    reversed += found;
  }
  EXPECT_GE(requests, 2);
  printf("%d requests reached the host, %d of them reversed; %d approvals\n", requests, reversed, approvals);
  EXPECT_EQ(textfiles::ReadFile(dir + "/REVERSAL.DB").size(), 0u);
  ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
