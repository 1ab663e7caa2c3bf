// Link failures while sending, in a row: the sixth restarts the terminal.
// The link here breaks part-way through every send (this binary's Comms_Send
// says so once the test arms it), which real loopback sockets cannot be made
// to do on demand.
#include <dlfcn.h>
#include <sys/wait.h>

#include "engine_env.h"
#include "simlog.h"

using namespace engine_test;

namespace {
int g_breakSends;
}

extern "C" int Comms_Send(const unsigned char *buffer, int length) {
  if (g_breakSends) return COMMS_SEND_BROKEN;
  using Send = int (*)(const unsigned char *, int);
  static Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "Comms_Send"));
  return real(buffer, length);
}

namespace {

class Restart : public Terminal {};

TEST_F(Restart, SixLinkFailuresInARowRestartTheTerminal) {
  StartHost("");
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    g_breakSends = 1;
    // The first breaks its own request; the next ones break on the reversal it left.
    for (int i = 0; i < 5; ++i) {
      const int r = Purchase();
      if (r != (i == 0 ? E_CONNECT : E_PENDING_REVERSAL) || m_Count_E_Connect != i + 1) _exit(10 + i);
    }
    // Another outcome starts the count again.
    g_breakSends = 0;
    if (Purchase() != 0 || m_Count_E_Connect != 0) _exit(20);
    g_breakSends = 1;
    for (int i = 0; i < 6; ++i) Purchase();
    _exit(30);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), SIM_RESTART_STATUS);
  // A broken send may have reached the host: its reversal stays on file.
  Journal_Init();
  EXPECT_EQ(JournalStans(JOURNAL_REVERSAL), std::vector<std::string>{"000125"});
  ASSERT_EQ(Received("0400").size(), 1u);
  EXPECT_EQ(RecordField(Received("0400")[0], 11), "000123");
  EXPECT_EQ(RecordField(Received("0200")[0], 11), "000124");
}

}  // namespace
