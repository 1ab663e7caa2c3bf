/*
 * Defines the link library's shared records, zero at start except for nDispConvert, which turns on
 * Farsi reordering by default.
 */
#include "LinkRecords.h"

PosCapability gstPosCapability;
PosParam stPosParam = [] {
  PosParam p{};
  p.nDispConvert = 1;
  return p;
}();
TransCtrl stTransCtrl;
