// kill -9 at any instant while parameter messages are stored: the store on
// disk holds one message whole, never parts of two.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "kill_messages.h"
#include "text_files.h"
#include "tms_env.h"

using namespace tms;

namespace {

// Runs the driver in a child process and returns its pid at once, without waiting. The caller must
// collect the pid with waitpid, whether the child ends by itself or is killed.
pid_t Start(const std::string &dir, int rounds) {
  const pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string r = std::to_string(rounds);
    execl(PARAM_DRIVER, PARAM_DRIVER, dir.c_str(), r.c_str(), static_cast<char *>(nullptr));
    // Reached only when execl fails. _exit leaves without flushing stdio buffers copied from the
    // parent, and 127 makes RunWhole's caller see a failure.
    _exit(127);
  }
  return pid;
}

// 'A' or 'B' when every key holds that message's value, else 0.
char Holds(const std::map<std::string, std::string> &store) {
  for (char v : {'A', 'B'}) {
    bool all = true;
    const ParamMsg m = KillMessage(v);
    const std::string s(1, v);
    const std::map<std::string, std::string> want = {{"RECEIPT.HEADER.LN2", m.f[9]},
                                                     {"VOUCHER.HOST.MID", m.f[11]},
                                                     {"ACQS._1.HOST.MODEM._1.NUMBER", m.f[15]},
                                                     {"ACQS._1.HOST.MODEM._2.NUMBER", m.f[16]},
                                                     {"MENU.CUSTOMER._2.NAME", m.f[36]},
                                                     {"RECEIPT.FOOTER.LN1", "foot one " + s},
                                                     {"RECEIPT.FOOTER.LN2", "foot two " + s},
                                                     {"RECEIPT.FOOTER.LN3", "foot three " + s},
                                                     {"RECEIPT.FOOTER.LN4", "foot four " + s},
                                                     {"TERMINAL.LIMITPRINT", v == 'A' ? "100000" : "200000"},
                                                     {"RECEIPT.FOOTER.LN6", "foot six " + s}};
    // want must have an entry for each name in KillKeys, since want.at throws on a missing one. A
    // key absent from the store counts as a mismatch.
    for (const std::string &k : KillKeys()) {
      auto it = store.find(k);
      all = all && it != store.end() && it->second == want.at(k);
    }
    if (all) return v;
  }
  return 0;
}

// Waits for the driver to end and gives its exit code, or -1 when a signal ended it, so 0 means
// that all rounds were applied.
int RunWhole(const std::string &dir, int rounds) {
  const pid_t pid = Start(dir, rounds);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Kill, StoreHoldsOneMessageWhole) {
  char tmpl[] = "/tmp/zavtmskillXXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  {
    // The terminal as the messages expect it, written by this process.
    char cwd[4096];
    // FreshTerminal takes no path and writes into the working directory, so the test steps into
    // dir and back again.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    FreshTerminal(1);
    ASSERT_EQ(chdir(cwd), 0);
  }
  // One whole run first: the kills then fall anywhere inside a run.
  const auto t0 = std::chrono::steady_clock::now();
  // Each round stores A and then B, so a whole run ends with B. This also gives the kills below a
  // complete store to start from: one that lands before the first write still finds B.
  ASSERT_EQ(RunWhole(dir, 3), 0);
  const int runMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  EXPECT_EQ(Holds(StoreOnDisk(dir + "/INTERNALCFG.XML")), 'B');
  // The fixed seed repeats the random sequence, but the instants still depend on the measured run
  // time and on scheduling.
  std::mt19937 rng(20261227);
  // The floor of 50 ms keeps the kills spread out when the whole run was very short.
  std::uniform_int_distribution<int> instant(0, std::max(runMs, 50));
  int seen[2] = {0, 0};
  // The store is not reset between kills, so each driver starts from whatever the last one left on
  // disk.
  for (int i = 0; i < 30; ++i) {
    const pid_t pid = Start(dir, 3);
    textfiles::SleepMs(instant(rng));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const char held = Holds(StoreOnDisk(dir + "/INTERNALCFG.XML"));
    ASSERT_TRUE(held == 'A' || held == 'B') << "kill " << i << " left parts of two messages";
    // Index 0 counts A and 1 counts B; the assertion above keeps any other value out of the array.
    ++seen[held - 'A'];
    EXPECT_NE(access((dir + "/INTERNALCFG.XML.damaged").c_str(), F_OK), 0);
  }
  RecordProperty("heldA", seen[0]);
  RecordProperty("heldB", seen[1]);
  // A full run after the last kill shows that nothing left behind stops the store from being
  // opened and written again.
  ASSERT_EQ(RunWhole(dir, 1), 0);
  EXPECT_EQ(Holds(StoreOnDisk(dir + "/INTERNALCFG.XML")), 'B');
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
