// The communication work area: the download word the link layer reads to pick
// its configuration, and the clock texts the idle dispatcher keeps fresh.
#pragma once
#include <stdint.h>

struct PosComArea {
  int32_t nDownload;  // 22 while the maker's software download runs
  char szDate[9];     // "20yymmdd"
  char szTime[7];     // "hhmmss"
};
static_assert(sizeof(PosComArea) == 20, "work area layout");

extern PosComArea PosCom;

// Reads the terminal clock into the date and time texts of PosCom.
void RefreshPosComClock(void);
