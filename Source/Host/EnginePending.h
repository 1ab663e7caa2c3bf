// Entries of host messaging that the engine calls and that are built apart.
#pragma once

#include "RespAddData.h"

// Hands the open link to the software download.
int RemoteDownLoad(int socket, const char *terminalId);
