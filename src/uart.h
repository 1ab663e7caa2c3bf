// Serial ports by port number.
#pragma once

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of the port operations.
#define PORT_OK 0
#define PORT_NO_SUCH_PORT 2
#define PORT_NOT_OPEN 3
#define PORT_OPEN_FAILED 5     // already open (the reference still counts), or the device failed
#define PORT_BAD_SETTINGS 254  // ports 0, 3 and 5 only
#define PORT_IO_FAILED 255     // nothing received in time, a receive error, or a send that failed

// Opens the port with line settings such as "115200,8,n,1". Every call that
// returns 0 or 5 because the port was open already takes a reference that one
// portClose gives back.
VARN_API int portOpen(int port, const char *attr);
VARN_API int portClose(int port);
// Writes all len bytes: 0 when they are sent, 255 when the line failed or
// stalled part-way (or the port was closed meanwhile); 2 or 3.
VARN_API int portSends(int port, const void *data, int len);
// Formatted text of at most 8191 bytes: the bytes written, or the failed
// write's negative result when nothing was written; 2 or 3.
VARN_API int portPrintf(int port, const char *format, ...) __attribute__((format(printf, 2, 3)));
// One byte within ms milliseconds: 0 with the byte, 255 on time-out or error; 2 or 3.
VARN_API int portRecv(int port, unsigned char *byte, unsigned int ms);
// 1 when input is waiting (1 ms wait), else 0; 2 or 3.
VARN_API int portCheckRecvBuf(int port);
// Waits until all output has left; 0, 2 or 3.
VARN_API int portCheckSendBuf(int port);
// Discards pending input and output; 0, 2 or 3.
VARN_API int portReset(int port);
// The port's descriptor, -1 while closed or for a number not in the table.
VARN_API int GetPortFd(int port);

#ifdef __cplusplus
}
#endif
