// Private text items of the requests ("KH", a two-digit tag and a value) and
// the field-63 item blocks built from them. Lengths in front of items are
// packed BCD: 35 is written 0x00 0x35.
#pragma once
#include <stddef.h>

// Item builders: each returns its item in a buffer of its own, valid until
// its next call.
const char *szGetKH06Value(void);  // serial number and device kind
const char *szGetKH08Value(void);  // sale ID, zero-filled to 38
const char *szGetKH15Value(void);  // second sale ID
const char *szGetKH16Value(void);  // split-payment accounts
const char *szGetKH17Value(void);  // split-payment codes and amount
const char *szGetKH18Value(void);  // split-payment sale ID
const char *szGetKH19Value(void);  // balance mark
const char *szGetKH21Value(void);  // not sent by any request
const char *szGetKH27Value(void);  // customer-menu sale
// Not sent by any request. The host's fixed values are the settings
// TRANSACTION.KH22VALUE (40 digits) and TRANSACTION.KH25VALUE (65 characters);
// a missing, empty or too long setting gives the delivered default.
const char *szGetKH22Value(void);
const char *szGetKH25Value(void);
// KH19 with the record's type as four digits and its transaction date.
const char *szGetKH19ValueDated(void);
const char *szGetKH50Value(void);  // fuel data

// TID of acquirer 1 from its fourth character, the Jalali day of the year and
// the last four STAN digits: 12 characters for an 8-character TID.
const char *MakeTidStanRef(void);

// number as 2n decimal digits packed into n bytes (higher digits dropped).
void IntToBcdBytes(unsigned char *dst, unsigned long number, int n);
// Cuts text at |width| or fills it with fill to |width|: on the right for a
// positive width, on the left for a negative one. The new length.
int PadTextToWidth(char *text, int width, char fill);
// Packs n pairs of hex digits into n bytes; stops at a pair that does not
// start with a hex digit.
void PackHexText(unsigned char *dst, const char *text, int n);
// Shifts a text shorter than width to the right and fills the front.
void PadLeftToWidth(char *text, int width, char fill);

// The terminal serial number (at most 12 characters) in a zeroed 13-byte buffer.
void ReadTerminalSerial(char out[13]);
// The serial number filled with "0" on the left to 12 characters.
void ReadTerminalSerial12(char out[13]);
// The model series from the first character of the serial number: 9, 3, 5 or
// 7, else 0 (read from the device, so that it holds before start-up is done).
int TerminalSeriesDigit(void);

// Builds a field-63 item block in the record (form 1 of the requests): the
// BCD count, the optional three zero bytes, "99", KH06 and "KH10037", then
// each extra item after its BCD length. A block that would not fit the slot
// leaves the slot empty, which the packer refuses.
void BuildField63Form1(bool zeroBytes, const char *const *items, int count);
// Advice block: "99", KH06, "KH09", "KH10", then KH15 with a second sale ID.
void BuildField63Advice(void);
// Bill request block: "99", the KH01 bill block, KH06 and "KH10037".
void BuildField63Bill(void);
// Bill payment: KH06 and "KH10037" appended to the block in the record.
void AppendField63BillPay(void);
// Fuel block: the KH50 item after its BCD length.
void BuildField63Fuel(const char *kh50);
// Logon block: "95" and the 12-byte serial number buffer.
void BuildField63Logon(void);
