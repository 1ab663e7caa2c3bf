// Network interfaces, PPP sessions, the dial-up modem and the wireless module
// of the terminal platform.
//
// Simulated: interfaces are the machine's own (getifaddrs, SIOCGIFFLAGS);
// PPP sessions and the wireless module only log what they are asked
// ("ppp open DEVICE user=USER timeout=S", then the script one line at a time
// as "ppp script LINE"; the password is never logged). The modem is the serial
// device it is opened on (below the terminal root), a pseudo-terminal whose other
// end answers "ATDT..." with "CONNECT", "BUSY" or "NO CARRIER" lines.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NETIF_NAME_MAX 16
// Interface names, at most max of them; the count or -errno.
int netif_get_list(char names[][NETIF_NAME_MAX], int max);
// IPv4 address / mask in network byte order, 0 or -errno.
int netif_get_ipaddr(const char *name, uint32_t *addr);
int netif_get_mask(const char *name, uint32_t *mask);
// Interface flags (IFF_*), 0 or -errno.
int netif_get_flags(const char *name, int *flags);
// Integer of key in [section] of an ini file; -errno when the file cannot be
// read, -ENOENT when the key is missing.
int ini_get_int(const char *file, const char *section, const char *key, int *value);

// PPP over a serial device: 0 when started, -errno. ppp_check: 0 up,
// -1032 negotiating, -ENOTCONN none.
int ppp_open(const char *device, const char *script, const char *user, const char *password, int auth,
             int timeoutSeconds);
int ppp_close(const char *device);
int ppp_check(const char *device);

// The dial-up modem.
#define MODEM_IDLE 0x80000008u
int modem_power_control(int on);
int modem_open(const char *device);  // handle, or -errno
int modem_close(int h);
// 0 closed, 1 needs dial parameters, 4 ready to dial, 5 needs hang-up,
// 6 dialling, 8 connected; -errno on failure.
int modem_get_state(int h);
int modem_set_param(int h, const uint32_t *params, int count);
int modem_get_param(int h, uint32_t *params, int count);
int modem_dial(int h, const char *number);
int modem_hangup(int h);
int modem_last_error(int h);                                // 0xC0x, 0 when none
int modem_write(int h, const void *data, int len);          // bytes written or -errno
int modem_read(int h, void *buf, int size, int timeoutMs);  // bytes (0 on time-out) or -errno
int modem_wait_sent(int h);

// The wireless module.
typedef struct {
  char model[32];
  char pppDevice[32];
} wnet_info_t;
int wnet_power_on(void);
int wnet_init(const char *muxDevice);
int wnet_getmodinfo(wnet_info_t *info);
int wnet_reset(void);
int wnet_inputsimpin(const char *pin);
int wnet_checksim(void);
int wnet_signal(int *level);

#ifdef __cplusplus
}
#endif
