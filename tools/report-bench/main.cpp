// Report benchmark: the summary report over a journal against cat reading the
// same file, in paired runs, and the memory the report takes. The report's own
// work (walk, totals, drawing the sheet) is timed apart from the simulated
// printer's job (the sheet read back, encoded as PNG and written), which the
// device does not do.
//   report-bench ROOT [GOAL]
// ROOT is a laid-out terminal whose install directory holds TRANSACTION.DB;
// with GOAL the median ratio is checked against it (exit status 3 when over).
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Journal.h"
#include "PrintCanvas.h"
#include "ReportScan.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "bench_start.h"
#include "varn.h"

extern char **environ;

namespace {
double g_printerMs = 0;

long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// cat reading the file to /dev/null, as a separate program, in ms.
double CatOnce(const char *path) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  char *argv[] = {(char *)"cat", (char *)path, nullptr};
  double t0 = BenchNow();
  pid_t pid;
  if (posix_spawnp(&pid, "cat", &fa, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double t = BenchNow() - t0;
  posix_spawn_file_actions_destroy(&fa);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

// The simulated printer's job, timed: this definition comes before the
// platform's and hands the call on to it.
extern "C" int print_surface(int fd, IDirectFBSurface *surface, int rows) {
  using Fn = int (*)(int, IDirectFBSurface *, int);
  static Fn real = (Fn)dlsym(RTLD_NEXT, "print_surface");
  double t0 = BenchNow();
  int r = real ? real(fd, surface, rows) : -1;
  g_printerMs += BenchNow() - t0;
  return r;
}

int main(int argc, char **argv) {
  if (int r = BenchStart(argc, argv, "report-bench ROOT [GOAL]")) return r;
  const double goal = argc > 2 ? atof(argv[2]) : 0;
  const int records = Journal_Count(JOURNAL_TRAN);
  ReportSummary(1);  // warm: fonts cached, the file in the page cache
  CatOnce("TRANSACTION.DB");
  const long before = PeakKb();
  std::vector<double> own, printer, cat, ratio;
  for (int i = 0; i < 9; ++i) {
    double c = CatOnce("TRANSACTION.DB");
    if (c <= 0) {
      fprintf(stderr, "report-bench: cat did not read the journal\n");
      return 1;
    }
    g_printerMs = 0;
    double t0 = BenchNow();
    if (ReportSummary(1) != 1) {
      fprintf(stderr, "report-bench: the summary did not print\n");
      return 1;
    }
    double t = BenchNow() - t0 - g_printerMs;
    own.push_back(t);
    printer.push_back(g_printerMs);
    cat.push_back(c);
    ratio.push_back(t / c);
  }
  const long after = PeakKb();
  std::vector<double> sorted = ratio;
  std::sort(sorted.begin(), sorted.end());
  const double m = Median(ratio);
  char verdict[64] = "";
  if (goal > 0) snprintf(verdict, sizeof verdict, " (goal <= %.1fx: %s)", goal, m <= goal ? "within" : "OVER");
  printf(
      "report over %d records: %.2f ms of its own (walk, totals, sheet), cat %.2f ms, ratio %.2fx%s, "
      "range %.2f-%.2fx over %zu paired runs; the simulated printer's PNG job %.2f ms more; "
      "peak memory %ld kB (%ld kB more than before the reports)\n",
      records, Median(own), Median(cat), m, verdict, sorted.front(), sorted.back(), ratio.size(), Median(printer),
      after, after - before);
  fflush(stdout);
  _exit(goal > 0 && m > goal ? 3 : 0);
}
