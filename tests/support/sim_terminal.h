// Tests that run the real program on a simulated terminal laid out in a folder
// of their own and drive it through tools/terminal.
#pragma once
#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace simterm {

// A shell command's output, its error output included; its exit status in *status.
inline std::string Output(const std::string &cmd, int *status = nullptr) {
  FILE *p = popen((cmd + " 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = p ? pclose(p) : -1;
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// tools/terminal with these arguments on the terminal in dir, running this build's program.
inline std::string Terminal(const std::string &dir, const std::string &args, int *status = nullptr) {
  return Output("env TERMINAL_DIR='" + dir +
                    "' ZAVPOS_BUILD_DIR='" ZAV_BINARY_DIR "' '" ZAV_SOURCE_DIR "/tools/terminal' " + args,
                status);
}

}  // namespace simterm
