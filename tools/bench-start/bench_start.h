// The start-up the printing benchmarks share: the library, settings, journal,
// display and printer canvas of the laid-out terminal ROOT, as the program has
// them, with the library's start-up chatter kept off standard output.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "Journal.h"
#include "PrintCanvas.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "varn.h"

inline double BenchNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// 0 once started, else what main returns.
inline int BenchStart(int argc, char **argv, const char *usage) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  setenv("TERMINAL_ROOT", argv[1], 1);
  if (chdir((std::string(argv[1]) + "/home/user0/ZAVPOS").c_str()) != 0) {
    perror("install directory");
    return 1;
  }
  int dfbArgc = 1;
  char *dfbArgv[] = {argv[0], nullptr};
  char **pa = dfbArgv;
  fflush(stdout);
  int out = dup(1);
  if (freopen("/dev/null", "w", stdout) == nullptr) return 1;
  application_init(&dfbArgc, &pa);
  InitializeConfig("INTERNALCFG.XML", "../appcfg/ZAVPOS.txt", nullptr);
  Journal_Init();
  UIDispInit();
  InitPrinterCanvas();
  fflush(stdout);
  dup2(out, 1);
  close(out);
  if (!g_PrnSurface) {  // without DirectFB every job is blank: nothing to measure
    fprintf(stderr, "%s: DirectFB did not start, no print canvas\n", argv[0]);
    return 1;
  }
  return 0;
}
