// The terminal's payment application.
#include "Startup.h"

int main(int argc, char **argv) { RunTerminal(argc, argv); }
