// The external PIN pad: this terminal as its master on serial port 0, and the
// PIN-pad device mode in which this terminal is one.
#pragma once

// Master commands. Results: 1 stored; 22 a bad reply ("0", a PIN block that is
// not 16 hexadecimal characters, a track outside its bounds or without a card
// number of 13 to 19 digits); 32 cancelled on this terminal; -4 no reply within
// TERMINAL.PINPADWAIT seconds (120 when unset), or no byte after the signal; a
// port error | 0x100000; or the card lookup's own result.
int SendPinpadTrackPin(int kind);
int SendPinpadTrack(int kind);
int SendPinpadPin(int kind);
// 1 any reply; 22 cancelled; -4 nothing within 5 s; a port error | 0x100000.
int SendPinpadLogon(void);
// 100 the reply begins "1010", 99 another reply; 32; -4; a port error.
int SendPinpadEcho(void);
// The response code and the host's time, and the balance: no reply; 1.
int SendPinpadRescode(void);
int SendPinpadBalance(void);
// 1 when the PIN pad is free: no track or PIN command waits for its reply.
int IsPinpadTimeout(void);
void ShowPinpadScreen(void);
// One exchange of the master: the command text sent in its frame, the reply
// awaited and stored as the command asks; the result of the command above.
enum PinpadMasterCommand {
  PINPAD_MASTER_TRACKPIN,
  PINPAD_MASTER_TRACK,
  PINPAD_MASTER_PIN,
  PINPAD_MASTER_LOGON,
  PINPAD_MASTER_ECHO,
};
int PinpadMasterExchange(PinpadMasterCommand command, const char *text);
extern const char *Bmp_Display_pinpad;

// The device mode: serves PIN-pad commands on serial port 1 until a port error
// (| 0x100000) or a command that stopped after its first byte (-4).
int PinpadDeviceLoop(void);
void DispPinpadDeviceIdle(void);
extern const char *Bmp_Display_pinpad_device;
