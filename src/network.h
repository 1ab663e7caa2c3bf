// Sockets, PPP sessions and the wireless module.
#pragma once
#include <stdint.h>
#include <sys/socket.h>
#include <sys/types.h>

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// PPP link types.
#define PPP_MODEM 4
#define PPP_GPRS 5
#define PPP_WNET_DIAL 6

typedef struct {
  uint32_t dhcp;
  uint32_t ip, mask, gateway, dns1, dns2;  // network byte order
} NetTcpIpCfg;

VARN_API int NetSocket(int domain, int type, int protocol);
VARN_API int NetBind(int sock, const struct sockaddr *addr, socklen_t len);
VARN_API int NetListen(int sock, int backlog);
VARN_API int NetAccept(int sock, struct sockaddr *addr, socklen_t *len);
VARN_API int NetConnect(int sock, const struct sockaddr *addr, socklen_t len);
VARN_API int NetSend(int sock, const void *buf, int size, int flags);
VARN_API int NetSendto(int sock, const void *buf, int size, int flags, const struct sockaddr *to, socklen_t len);
VARN_API int NetRecv(int sock, void *buf, int size, int flags);  // bytes, or -errno
VARN_API int NetRecvfrom(int sock, void *buf, int size, int flags, struct sockaddr *from, socklen_t *len);
VARN_API int NetClose(int sock);
VARN_API int NetGetsockopt(int sock, int level, int name, void *value, socklen_t *len);
VARN_API int NetSetsockopt(int sock, int level, int name, const void *value, socklen_t len);
VARN_API int NetConnectURL(int sock, const char *host, unsigned short port);
VARN_API int SockAddrset(struct sockaddr *addr, const char *ip, unsigned short port);
VARN_API int SockAddrget(const struct sockaddr *addr, char *ip, unsigned short *port);
// 0 with the first address as dotted text; -1 when the name does not resolve
// to an address or the text does not fit.
VARN_API int WnetDnsResolve(const char *host, char *buf, int size);
VARN_API int NetGetTCPIPCfg(int type, NetTcpIpCfg *cfg);
VARN_API int NetSetTCPIPCfg(int type, const NetTcpIpCfg *cfg);

// text: the access point (5), the number (6, 4). -22 for another type, -7 (E2BIG)
// for a value that does not fit its script, -EINVAL for a value with
// characters a script cannot carry.
VARN_API int PPPLogin(int type, const char *text, const char *user, const char *password, int auth, int timeout);
VARN_API int PPPLogout(int type);
VARN_API int PPPCheck(int type);

VARN_API int WnetInit(int ms);
VARN_API int WnetReset(void);
VARN_API int WnetInputSimPin(const char *pin);
VARN_API int WnetCheckSim(void);
VARN_API int WnetSignal(int *level);
VARN_API int WnetGetIMEI(char *out);

// Not on this terminal: errno ENODEV, -1.
VARN_API int WnetSelectModule(int module);
VARN_API int WnetGetInfo(void *info);
VARN_API int WifiPing(const char *host, int count);
VARN_API int WifiSoftReset(void);
VARN_API int WifiSetAP(const void *ap);
VARN_API int WifiSetDefAP(const void *ap);
VARN_API int WifiSetParms(const void *parms);
VARN_API int WifiGetLocalIP(char *ip);
VARN_API int WifiScanAP(void *list, int max);
VARN_API int WifiGetCurConnect(void *ap);
VARN_API int Sms_Cmgs(const char *number, const char *text);
VARN_API int Sms_Cmgd(int index);
VARN_API int Sms_Cmgr(int index, void *msg);
VARN_API int Sms_Cmgl(int kind, void *list, int max);
VARN_API int Sms_SetCSCA(const char *number);
VARN_API int Sms_GetCSCA(char *number);
VARN_API int Ussd_Cmd(const char *cmd, char *out, int size);
VARN_API int Stk_Handle(void *cmd);
VARN_API int Stk_ListMenu(void *menu);
VARN_API int Stk_GetCurCmd(void *cmd);
VARN_API int Stk_Init(void);
VARN_API int WPhoneSendDTMF(const char *digits);
VARN_API int WPhoneCall(const char *number);
VARN_API int WPhoneHangUp(void);
VARN_API int WPhoneAnswer(void);
VARN_API int WPhoneStatus(void);

#ifdef __cplusplus
}
#endif
