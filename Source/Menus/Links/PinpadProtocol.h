// The external PIN pad's text link, as both ends speak it: "*"-separated
// fields, the command word first, in zero-filled 300-byte frames. Pure
// functions on caller buffers (no settings, record or device), shared by the
// master's commands, the PIN-pad device mode and the tests.
#pragma once
#include <stddef.h>

#define PINPAD_FRAME 300
// A track 2 is at most 37 characters; the PIN block 16 hexadecimal characters.
#define PINPAD_MAX_TRACK2 37
#define PINPAD_PIN_HEX 16
// A card number of the link: 13 to 19 digits up to the track's separator.
#define PINPAD_MIN_PAN 13
#define PINPAD_MAX_PAN 19

// One field of a text: where it starts and how long it is (not terminated).
struct PinpadField {
  const char *p;
  size_t n;
};
// Splits text[0..len) (ending early at a zero byte) at "*"; the number of
// fields, at most max (the last one keeps any further "*").
int PinpadSplit(const char *text, size_t len, PinpadField *out, int max);
// Copies a field into out (cap bytes) when it fits; 0, or -1 when too long.
int PinpadFieldCopy(const PinpadField &f, char *out, size_t cap);

// The card number of a track 2: the digits before its separator ('=' or 'D'),
// 13 to 19 of them. 0 with pan set (terminated), -1 otherwise.
int PinpadPanOfTrack(const char *track, size_t n, char pan[PINPAD_MAX_PAN + 1]);

// The PIN pad's answer "track*block*length", parsed for what the master asked.
struct PinpadReply {
  int trackOk;  // a track of 2..37 characters, its length as told, with a card number
  char track[PINPAD_MAX_TRACK2 + 1];
  char pan[PINPAD_MAX_PAN + 1];
  int pinOk;  // exactly 16 hexadecimal characters
  char pinHex[PINPAD_PIN_HEX + 1];
};
void PinpadParseReply(const char *text, size_t len, PinpadReply *r);

// Commands the PIN pad knows, by the first characters of the text.
enum PinpadCommandKind {
  PINPAD_CMD_NONE = 0,
  PINPAD_CMD_BALANCE,
  PINPAD_CMD_RESCODE,
  PINPAD_CMD_ECHO,
  PINPAD_CMD_TRACK,
  PINPAD_CMD_PINPAD,
  PINPAD_CMD_TRACKPIN,
  PINPAD_CMD_LOGON,
};
int PinpadCommandOf(const char *text, size_t len);

// 1 when text is twelve digits yymmddhhmmss of a real date and time (20yy).
int PinpadDateTimeValid(const char *text, size_t len);

// An amount of up to 12 digits without its leading zeros, grouped by three
// with "," ("0" when only zeros or no digits).
void PinpadGroupedAmount(const char *amount, size_t len, char *out, size_t cap);
