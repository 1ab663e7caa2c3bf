// The cash-register modes: the request cycle of the cash-register mode, the
// serial variant loop, and what the two share on the transaction record.
#pragma once
#include <stddef.h>

#include "PcPosProtocol.h"

// Serves one request (or one key) of the cash-register mode and returns.
int PCPOSCycle(void);

// The cash-register variant loop (PLOVEN).
// The variant serves one request: 0 served, -1 serial, -2 MID, -3 TID, -4 type 3
// or nothing within 5 s, -5 type 4, -6 other refusals, a port error | 0x100000.
int PCPOSSerialLoop(void);

// The device-mode idle screens: the picture, the date and the terminal's name
// (or the insurance name under sale algorithm 21, when algorithmName).
void DispDeviceModeIdle(const char *picture, bool algorithmName = true);
// The idle maintenance of one wait pass of a device mode (terminal management,
// the operator's retry once per run, configuration check, journal size,
// scheduled reversals and advices), each followed by redraw.
void DeviceModeMaintenance(bool *trayDone, void (*redraw)(void));
// The main menu reached from a device mode (without its sale entry), then the
// link released in the background.
void DeviceModeMainMenu(void);
// The end of a device mode's request: the record's cash-register marks cleared,
// the pending work awaited, the record reset and the link released
// (DisconnectHostWithMsg's force).
void DeviceModeRequestDone(int force);
// One poll of a device mode's port: 1 bytes wait, 0 none (after a short pause
// between polls), or the port's error | 0x100000 (after a longer one).
int DeviceModePortPoll(int port);
extern const char *Bmp_Display_pc_pos;

// The terminal's serial number as the cash register sends it: 12 characters,
// left-padded with "0".
void PcPosTerminalSerial(char out[13]);

// The record for a cash-register purchase of the amount (12 digits).
void PcPosSetPurchase(const char *amount);
// The split accounts, amounts and code of a split-account purchase.
void PcPosSetSplit(const PcPosRequest *r);
// The bill and payment IDs of a bill payment.
void PcPosSetBill(const PcPosRequest *r);
// The texts of a reply taken from the record, and the reply's fields from them
// and the request (the request's amount; no sale ID; the time of field 12).
struct PcPosReplyTexts {
  char resp[3], date[9], time[8], pan[17], f11[8], f41[10], f42[17];
};
void PcPosRecordReply(const PcPosRequest &r, PcPosReplyTexts *x, PcPosReplyFields *f);
// 1 when the record has no answer of its own: the "no answer" mark "-1", or an
// empty code (an answer that did not belong to the request).
int PcPosNoAnswer(void);
// The response code of the record as text (up to 2 characters).
void PcPosRespCode(char out[3]);
// The card-number field of the reply from the record (TERMINAL.PCPOSMASKPAN 1: masked).
void PcPosRecordPan(char out[17]);
// Today's Solar Hijri date as yyyymmdd.
void PcPosJalaliToday(char out[9]);
