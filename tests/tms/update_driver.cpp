// The older download run as a program of its own on the terminal its
// environment and working directory name, so that the platform's restart is
// the real one: it ends this process with the restart status.
#include "Tms.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "varn.h"

int main(int argc, char **argv) {
  application_init(&argc, &argv);
  if (InitializeConfig("INTERNALCFG.XML", "", nullptr) != 0) return 3;
  UIDispInit();
  UIDispSetFont(UIDispGetFont("../fonts/koodakbd.ttf", 26));
  RebootTerminal();
  return 0;
}
