// Draws every screen of the gallery into a folder as PNG files, the status bar
// included, as a person sees the screen, and every print job of it as the paper
// comes out: gallery OUTDIR. Runs in a laid-out
// simulated terminal (TERMINAL_ROOT), from the program's install directory.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "PrintEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "gallery.h"
#include "simctl.h"
#include "varn.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: gallery OUTDIR\n");
    return 2;
  }
  std::string out = argv[1];
  mkdir(out.c_str(), 0755);
  int dfbArgc = 1;
  char **dfbArgv = argv;
  application_init(&dfbArgc, &dfbArgv);
  if (!dfb_get_directfb()) {
    fprintf(stderr, "gallery: no display\n");
    return 1;
  }
  InitializeConfig("INTERNALCFG.XML", "../appcfg/ZAVPOS.txt", nullptr);
  // The display object as the splash screen leaves it.
  UIDispInit();
  UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
  UIDispGetSize(nullptr, nullptr);
  UIDispSetBgColor(2);
  UIDispSetFgColor(1);
  InitPrinterCanvas();
  std::ofstream index(out + "/index.txt");
  int failed = 0;
  for (auto &[name, fn] : gallery::screens()) {
    UIDispSetBgColor(2);
    UIDispSetFgColor(1);
    UIDispCls();
    gallery::draw(name, fn, [&, n = name](const gallery::Screen &) {
      unsigned char *png = nullptr;
      size_t len = 0;
      std::string file = out + "/" + n + ".png";
      FILE *f = simScreenPng(&png, &len) == 0 ? fopen(file.c_str(), "wb") : nullptr;
      if (!f || fwrite(png, 1, len, f) != len) {
        fprintf(stderr, "gallery: cannot write %s\n", file.c_str());
        failed++;
      }
      if (f) fclose(f);
      free(png);
      index << n << "\n";
    });
  }
  // The print jobs, each one strip of paper beside the screens.
  for (auto &[name, fn] : gallery::prints()) {
    std::vector<gallery::PrintJob> jobs = gallery::printJobs(fn);
    if (jobs.empty() || !gallery::writeStrip(jobs, out + "/" + name + ".png")) {
      fprintf(stderr, "gallery: %s printed nothing\n", name.c_str());
      failed++;
      continue;
    }
    index << name << "\n";
  }
  index.close();
  printf("gallery: %zu screens and %zu print jobs in %s\n", gallery::screens().size(), gallery::prints().size(),
         out.c_str());
  fflush(stdout);
  _exit(failed ? 1 : 0);  // DirectFB's teardown races its own threads; nothing is left to save
}
