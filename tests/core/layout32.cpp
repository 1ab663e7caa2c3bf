// Compiled for a 32-bit target by the build: the record layout must not
// depend on the word size, since the terminal and this PC share journal files.
#include "TranObj.h"

static_assert(sizeof(void *) == 4, "this file must be compiled with -m32");
