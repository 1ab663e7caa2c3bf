// The cash register's TCP link: a server that holds at most one client and
// collects what it sends in a bounded buffer that the cash-register cycle polls
// from the main thread; replies go back to the held client.
#pragma once
#include <stddef.h>

// The receive buffer holds at most this many bytes; a client that sends more
// before the cycle takes them is read no further until there is room.
#define TCP_RECV_CAP 4096

// Locks and buffer; once at start, before anything else of the link.
void TcpLinkInit(void);
// 0 when the server runs (or already ran); -1 no socket; -2 the address
// (TERMINAL.PCPOSLISTEN, default every address) or port (TERMINAL.PCPOSPORT)
// does not bind; -3 the worker threads do not start.
int TcpServerStart(void);
// Wakes and joins the worker threads, closes the sockets, empties the buffer. 0.
int TcpServerStop(void);
int TcpRecvCount(void);
// Moves at most capacity buffered bytes into destination; bytes beyond stay
// buffered. The number moved.
int TcpTakeRecv(char *destination, int capacity);
// Every byte taken since the program began: lets a watcher see the cycle read.
unsigned long TcpTakenTotal(void);
// Writes to the held client: the bytes written, -1 when the write failed, 0 with no client.
int TcpSendToClient(const char *bytes, int length);
// 0 when a client is held, -1 when none.
int TcpClientHeld(void);
// The port the server listens on, 0 when it does not run.
int TcpServerPort(void);
