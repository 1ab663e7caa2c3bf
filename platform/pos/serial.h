// Serial line settings of the terminal platform, and the simulated terminal's
// serial lines.
//
// On the simulated terminal every serial device of the library's port table
// ("/dev/ttyS3", "/dev/ttyGS0", ...) is a pseudo-terminal: the device path below
// the terminal root (<TERMINAL_ROOT>/dev/ttyS3) is a symbolic link to the slave
// side, which the library opens as it opens the device; whoever plays the other
// end of the line (a test, a cash-register or PIN-pad program, the driver)
// creates the pair, makes the link and holds the master side for as long as the
// line should exist. simSerialCreate does all three. The master keeps the line's
// settings while the library closes and reopens the device; tcgetattr on the
// master reads the settings the library applied (a pseudo-terminal keeps the
// speed, the stop bits and the raw mode, but always shows 8 data bits and no
// parity: the event log line has all of them). Bytes written to the master
// are the terminal's input, bytes read from it are its output.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Applies line settings to an open serial device: baud rate, data bits 5..8,
// parity 'n' none, 'e' even, 'o' odd, 'm' mark, 's' space (either case), stop
// bits 1 or 2, flow control 'n' none, 'h' RTS/CTS, 's' XON/XOFF. The line is
// raw: no echo, no translation, reads return bytes as they come. Returns 0, or
// -1 (errno EINVAL) for a value the line cannot take or when fd is no terminal.
// Logs "serial DEVICE BAUD,DATA,PARITY,STOP,FLOW".
int tty_property_config(int fd, int baud, int dataBits, int parity, int stopBits, int flow);

// Creates a pseudo-terminal pair for the serial device devicePath of the
// simulated terminal, links <root><devicePath> to its slave (replacing an old
// link) and returns the master, opened read-write, close-on-exec; the line
// starts raw at 9600,8,n,1. Returns -1 with errno set on failure.
int simSerialCreate(const char *devicePath);

#ifdef __cplusplus
}
#endif
