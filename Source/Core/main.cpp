// The terminal's payment application.
#include "Hooks.h"
#include "Startup.h"

int main(int argc, char **argv) {
  InstallProgramHooks();
  RunTerminal(argc, argv);
}
