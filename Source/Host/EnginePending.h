// Entries of host messaging that the engine calls and that are built apart.
#pragma once

// Response code and the additional data of an accepted answer into the record.
void ProcessRespAddData(void);
// Hands the open link to the software download.
int RemoteDownLoad(int socket, const char *terminalId);
