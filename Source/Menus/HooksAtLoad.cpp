// Built into each test and tool that links the whole program, so that the
// upward calls reach their layers there as they do in the terminal.
#include "Hooks.h"

namespace {
[[maybe_unused]] const bool installed = (InstallProgramHooks(), true);
}
