// Report benchmark: the summary report over a full journal against reading the
// same file once, and the memory the report takes.
//   report-bench ROOT
// ROOT is a laid-out terminal whose install directory holds TRANSACTION.DB.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "Journal.h"
#include "PrintCanvas.h"
#include "ReportScan.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "varn.h"
#include "bench_start.h"

static long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Reading the file once, as cat does, best of a few runs (the file is cached).
static double ReadOnce(const char *path) {
  double best = 1e9;
  static char buf[1 << 16];
  for (int i = 0; i < 5; ++i) {
    double t0 = BenchNow();
    FILE *f = fopen(path, "rb");
    if (!f) return -1;
    while (fread(buf, 1, sizeof buf, f) == sizeof buf) {
    }
    fclose(f);
    double t = BenchNow() - t0;
    if (t < best) best = t;
  }
  return best;
}

int main(int argc, char **argv) {
  if (int r = BenchStart(argc, argv, "report-bench ROOT")) return r;
  const int records = Journal_Count(JOURNAL_TRAN);
  ReportSummary(1);  // warm: fonts cached, the file in the page cache
  const long before = PeakKb();
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    double t0 = BenchNow();
    if (ReportSummary(1) != 1) {
      fprintf(stderr, "report-bench: the summary did not print\n");
      return 1;
    }
    double t = BenchNow() - t0;
    if (t < best) best = t;
  }
  const long after = PeakKb();
  const double cat = ReadOnce("TRANSACTION.DB");
  printf("report: %.2f ms for the summary report over %d records (walk and sheet), %.2f ms to read the file once, "
         "ratio %.1f; peak memory %ld kB (%ld kB more than before the reports)\n",
         best, records, cat, best / cat, after, after - before);
  fflush(stdout);
  _exit(0);
}
