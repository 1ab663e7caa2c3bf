// Developer diagnostics: hexadecimal traces of host messages on standard
// output, and dumps of the link library's parameter records.
#pragma once
#include <stddef.h>

// "Data:<hex>\n" of at most 511 bytes. In an ISO 8583 frame (with or without
// TPDU and length word) the card number shows only its first 6 and last 4
// digits, and track 2, the PIN block and chip data are starred out.
void DumpHexData(const unsigned char *data, int length);
// The hexadecimal text DumpHexData prints, without the "Data:" and line end.
void DumpHexText(const unsigned char *data, int length, char *out, size_t outSize);

int SaveSysParamLog(void);
int SaveTransCtrlLog(void);
// Writes a record image at the start of the file; 0, or 13 after the
// file-error screen.
int SaveRecordLog(const char *file, const void *record, size_t size);
// The key pressed on the file-error screen, or 0 after 3 seconds.
int ShowFileError(void);
const char *FileErrorText(int err);
