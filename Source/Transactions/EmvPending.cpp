// Stand-in until the card waits land: the contactless wait owns the reader handle.
#include "EmvRead.h"

__attribute__((weak)) int _NFC_Handle = -1;
