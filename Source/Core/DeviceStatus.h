// Small services that talk to the terminal: the clock as text, the card reader
// as a track-2 read, the state of the network interfaces, and a few text
// helpers of the cash-register code.
#pragma once
#include <stdint.h>

// Room for an IPv4 address as text, terminator included.
#define LINK_STATE_SIZE 16
// Codes GetLinkState leaves in out[0] instead of an address.
#define LINK_UP_NO_ADDRESS ((char)-1)
#define LINK_DOWN ((char)-2)

// Date as "20yymmdd" (9 bytes) and time as "hhmmss" (7 bytes), from the terminal clock.
// Either may be NULL. A clock that does not read leaves both untouched.
void GetDateTime(char *date, char *time);
// Sets the clock from the 12 digits yymmddhhmmss; the weekday is left alone.
// 0 when set, -1 for a text that is not 12 digits.
int SetDateTime(const char *text);

// Reads track 2 into the record's field-35 slot and the card number into the
// field-2 slot; CardEntryMethod := 1. 0, or 12 for a bad read.
int ReadMagCard(void);
// track2 holds at least 245 bytes (the reader's track size), pan at least 20.
int ReadTrack2(char *track2, char *pan);

// The IPv4 address of the interface as text in out (LINK_STATE_SIZE bytes), or
// out[0] := LINK_UP_NO_ADDRESS when it is up without one, LINK_DOWN when it is
// down, missing or its state does not read. Only out[0] is written then: the
// caller zeroes out to read it as a text.
void GetLinkState(const char *iface, char *out);
// Scans WiFi networks once before going online on terminals with a wired interface.
void ScanWifiIfLan(void);
// One WiFi scan with room for room networks: the number found, -1 when it failed.
int ScanWifiNetworks(int room);
// Attaches the wireless network, trying every 500 ms for ms: 0, or the last
// failure (-4 when no attempt was made).
int WaitWirelessAttach(int ms);
// Powers the WiFi module; called once at start. 1 when it is on.
int WifiPowerOn();

// Copies src without its leading '0's into dst (no terminator; "0" for an all-zero or empty src).
void StripLeadingZerosCopy(const char *src, char *dst);
// Removes the leading run of c from text in place.
void SkipLeadingChar(char *text, char c);

// Medicine-purchase schedule of a cash-register request.
struct AsanKharidEntry {
  char szAmount[13];
  char szDate[11];
};
struct AsanKharidList {
  int32_t nCount;
  AsanKharidEntry entries[12];
};
static_assert(sizeof(AsanKharidList) == 292, "medicine list layout");
extern AsanKharidList g_AsanKharid_Darou;

// Reads "count;skipped;date;amount;date;amount..." (the first length bytes of text)
// into list; at most 12 entries. A field too long for its slot is left empty.
void ParseDateAmountList(const char *text, int length, AsanKharidList *list);

// Terminal capability words filled from the hardware description.
struct PosCapability;
// Fills gstPosCapability from sysReadConfig; left alone when that fails.
void FillPosCapability(void);
// The same from a 14-byte hardware description; wideDisplay: not 128 x 64.
void FillPosCapabilityFrom(const unsigned char cfg[14], int wideDisplay, PosCapability *cap);

// Network information screen: wired and wireless address, SIM and telephone
// network; waits up to 15 s for a key.
void ShowNetworkInfo(void);
// Its four lines, logical order, each into a 96-byte buffer. present: the
// hardware entries "lan", "wifi", "wireless", "modem"; eth0 and wlan0: their
// link states (GetLinkState).
void NetworkInfoLines(const int present[4], const char *eth0, const char *wlan0, char lines[4][96]);

// Console printer test: opens the printer, shows its state, closes it.
void CheckPrinterHardware(void);

// out := two blanks, then text with, before its first digit past the first
// character, as many more blanks as the part before that digit has bytes plus
// two. out holds 2 x strlen(text) + 5 bytes.
void InsertSpacesBeforeDigits(const char *text, char *out);

// Framed hex dump to standard output.
void DumpHex(const void *data, int length);
// The charge word (fifth) of the platform's battery record; -1 when it does not read.
int GetBatteryInfoWord(void);
