// Weak stand-ins until the answer data and the software download land; the
// real entries take over as soon as they are linked.
#include "EnginePending.h"

#include <string.h>

#include "IsoCodec.h"
#include "TranObj.h"

#define PENDING __attribute__((weak))

PENDING void ProcessRespAddData(void) { memcpy(g_TranObj.RespCode, IsoSlot(g_TranObj.IsoImage, 39), 2); }

PENDING int RemoteDownLoad(int, const char *) { return 0; }
