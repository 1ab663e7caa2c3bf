// The outside application support library: configuration key store, host
// communications and the diagnostic log. Our stand-in for the PC.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called once for each KEY=VALUE line of the delivered text file.
typedef int (*CfgMergeCallback)(void *ignored, const char *key, const char *value);

// Loads the store file (created owner-only when missing) and merges the text file
// (UTF-8 lines KEY=VALUE, "#" starts a comment line) through the callback. Every
// value the callback stores is on disk before this returns. 0 when the store loaded
// and the text file, if there is one, was merged and saved; -1 otherwise: then the
// text file must be kept so that the next start merges it again. A store file that
// does not load is renamed to "<storeFile>.damaged" and a new one begun. A second call
// drops the store in memory and loads the named file afresh.
int InitializeConfig(const char *storeFile, const char *textFile, CfgMergeCallback cb);
// The name the last InitializeConfig gave a store file that did not load and was
// set aside; NULL when it loaded (or was absent).
const char *CfgStoreSetAside(void);

// Copies the key's text into buf, NUL-terminated within size bytes, and returns its
// length. A missing key, or a value that does not fit, gives -1 and an empty buf.
int GetCfgData(const char *key, char *buf, int size);
// The value as a decimal number (leading blanks skipped, digits up to the first
// other character, clamped to the int range); 0 for a missing key or empty text.
int GetCfgInt(const char *key);
// The first character of the value; 0 for a missing key.
char GetCfgChar(const char *key);
// Stores length bytes (up to an embedded NUL) as the key's text and saves the store
// atomically. 0 when saved, -1 when refused or when the save failed (the value is
// then kept in memory and reaches the disk with the next save that succeeds).
int PutCfgData(const char *key, const char *data, int length);
int SetCfgInt(const char *key, int value);
// Stores count key texts at once and saves the store once: a kill or a power
// cut leaves either all of them on disk or none. -1 when a key or value is
// missing (then nothing is stored) or when the save failed (as PutCfgData).
int PutCfgDataMany(const char *const *keys, const char *const *values, int count);
// Builds a key from a pattern with "%d" placeholders. The text lives in the calling
// thread until that thread calls again; "" when it does not fit.
const char *ConfigPath(const char *pattern, ...) __attribute__((format(printf, 1, 2)));

// One diagnostic line (source file, line, printf-style message) on the console.
int LogMessage(const char *file, int line, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// ---- Host communications ----------------------------------------------------
// One host link at a time. On the PC every medium is a TCP connection: IP,
// WiFi and GPRS carry frames with a 2-byte big-endian length word in front,
// the dial link carries the bare frame (TPDU + message). The dialled number is
// looked up in the simulated telephone network: lines NUMBER=HOST:PORT in
// <TERMINAL_ROOT>/phonebook (or the file named by TERMINAL_PHONEBOOK).

// Link types of the connection record.
#define COMM_MODEM 2
#define COMM_ETH 4
#define COMM_WIFI 8
#define COMM_GPRS 16
#define COMM_LINK32 32
#define COMM_NONE 255

// The connection record handed to Comms_Connect (a fixed 420-byte layout).
typedef struct {
  uint8_t ucCommType;  //   0  link type; COMM_NONE when no link is open
  uint8_t _pad1[3];
  int32_t iConnectTO;   //   4  seconds
  int32_t iRecvTO;      //   8  seconds
  char szPhoneNum[65];  //  12
  char szHostIP[65];    //  77
  uint8_t _pad142[2];
  int32_t iHostPort;  // 144
  uint8_t ucSSL;      // 148  1 = TLS
  uint8_t _pad149[3];
  int32_t iSSLMode;     // 152
  char szCertName[65];  // 156  CA file <install dir>/<name>.pem
  char szFurther[199];  // 221
} CommTxnParams;

// The modem parameter record (nine 32-bit words).
typedef struct {
  int32_t words[9];
} ModemParams;

#ifdef __cplusplus
static_assert(sizeof(CommTxnParams) == 420, "connection record");
static_assert(offsetof(CommTxnParams, iConnectTO) == 4 && offsetof(CommTxnParams, iRecvTO) == 8 &&
                  offsetof(CommTxnParams, szPhoneNum) == 12 && offsetof(CommTxnParams, szHostIP) == 77 &&
                  offsetof(CommTxnParams, iHostPort) == 144 && offsetof(CommTxnParams, ucSSL) == 148 &&
                  offsetof(CommTxnParams, iSSLMode) == 152 && offsetof(CommTxnParams, szCertName) == 156 &&
                  offsetof(CommTxnParams, szFurther) == 221,
              "connection record offsets");
static_assert(sizeof(ModemParams) == 36, "modem record");
#endif

// Comms_Send results (0 sent). Nothing of the frame left the terminal:
#define COMMS_NOT_CONNECTED 246  // no link is open
#define COMMS_NOTHING_SENT 251   // the link refused the first byte
// Part of the frame may have left:
#define COMMS_SEND_BROKEN 244   // the link broke during the send
#define COMMS_SEND_TIMEOUT 243  // the link took no more bytes within the time-out
// Comms_Recv failures (below 1); the low byte of COMMS_RECV_TIMEOUT is 251.
#define COMMS_RECV_TIMEOUT (-5)
#define COMMS_RECV_CLOSED (-10)  // the host closed the link before a byte came
#define COMMS_RECV_NO_LINK (-2)
// Comms_Connect failures.
#define COMMS_CONNECT_FAILED (-1)
#define COMMS_CONNECT_BAD_PARAM (-2)
#define COMMS_CONNECT_TIMEOUT (-4)
#define COMMS_CONNECT_TLS (-6)        // handshake or certificate verification failed
#define COMMS_CONNECT_NO_NUMBER (-7)  // the number is not in the telephone network

// apnBlock: 260 bytes, the GPRS access point name first. 0.
int Comms_Initialize(const void *apnBlock);
int Comms_Deinitialize(void);
int Comms_SetModemParameter(const ModemParams *params);
// Opens the link the record describes (an open link to the same place is
// kept). 0 connected, a COMMS_CONNECT_ failure otherwise.
int Comms_Connect(int flag, CommTxnParams *params);
int Comms_Send(const unsigned char *buffer, int length);
// One whole frame: on framed links the length word and the bytes it counts
// (plus any further bytes that arrived with them, so that a wrong length word
// shows); on the dial link what arrives until the line goes quiet.
int Comms_Recv(unsigned char *buffer, int maximum);
int Comms_Disconnect(void);
int Comms_GetSocketHandle(void);

#ifdef __cplusplus
}
#endif
