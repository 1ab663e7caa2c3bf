// The terminal platform's wireless service (GPRS module and WiFi).
//
// Simulated: module start, stop, parameters and PPP are logged ("wc start",
// "wc param apn=APN user=USER auth=N"; never the SIM PIN or the password) and
// succeed at once; connects are real TCP connects to the requested addresses,
// sends and receives work on the socket. Server addresses are dotted texts
// whose parts may carry leading zeros, as the setup screens store them.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Module states.
#define WC_STATE_STARTED 1
#define WC_STATE_DIAL 5
#define WC_STATE_PPP_UP 10
#define WC_STATE_STOPPED 13
#define WC_STATE_IDLE 14

typedef struct {
  char hostName[50];   //   0
  char ip1[16];        //  50
  char ip2[18];        //  66
  int32_t port1;       //  84
  int32_t port2;       //  88
  int32_t singleHost;  //  92
  int32_t timeoutMs;   //  96
  int32_t answered;    // 100  1 or 2, filled in
  int32_t mode;        // 104  1 waiting connect, 2 without waiting
  uint32_t statusCb;   // 108  kept as on the terminal; see wc_tcpip_connect
  uint32_t cancelCb;   // 112
  int32_t network;     // 116  2 link 4, 3 link 32, 1 links 8/16
} WcConnectReq;
static_assert(sizeof(WcConnectReq) == 120, "connect request");

typedef struct {
  char simPin[50];     //   0
  char apn[64];        //  50
  char module[64];     // 114
  char user[128];      // 178
  char password[130];  // 306
  int32_t auth;        // 436
  int32_t authMode;    // 440
} WcParams;
static_assert(sizeof(WcParams) == 444, "module parameters");

typedef struct {
  int32_t kind;
  int32_t w[9];
} WcCell;

int wc_get_state(void);
int wc_set_state(int state);
int wc_start_wnet(void);
int wc_stop_wnet(void);
int wc_param_set(const WcParams *p);
// Calls event with wireless event numbers; cancel returns 0 to stop (-2).
int wc_wait_ppp_ready(int (*event)(int), int (*cancel)(void));
int wc_get_ppp_auth(void);
int wc_ready_pppclose(void);
int wc_ppp_close(int handle, int flag);
// The callbacks are passed apart: a 32-bit slot cannot hold a pointer here.
int wc_tcpip_connect(WcConnectReq *req, void (*status)(int), int (*cancel)(void));
int wc_send_data(int fd, const void *data, int len);
// Bytes read (0 when nothing came within seconds) or -errno; progress is called
// with the seconds left.
int wc_recv_data(int fd, void *buf, int size, int seconds, int (*progress)(int));
int wc_close(int fd);
int wc_get_simid(char *out, int size);
int wc_get_cell(int kind, WcCell *cell);
int wc_get_neighbours(int kind, WcCell *cells, int max);
int wc_module_kind(void);  // 1 or 2, 0 none

#ifdef __cplusplus
}
#endif
