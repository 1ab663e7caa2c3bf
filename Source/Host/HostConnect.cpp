// Host connection: the connection record for the support library, the line
// and time-outs, predial and hang-up.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "EnginePending.h"
#include "HostDeps.h"
#include "HostEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "lcd.h"

// Filled by each connect and shared by all of them; ucCommType back at COMM_NONE marks that there
// is no connection, which Disconnect checks before showing its message.
CommTxnParams g_CommTxnParams = {COMM_NONE};
ModemParams g_ModemParams;
// Counts from 0 while the configuration keys count from 1, hence the + 1 where it is used. It
// keeps its value between network connects; a modem connect puts it back to 0.
int iCurrentLine;
// Set when a predial is asked for and cleared on hang-up; ConnectAcquirer dials a second number
// only while it is set.
int bIsThreadIsAliveCOM;

namespace {

// What the predial connects for, taken from the record when it starts: the
// thread never reads the record the flow goes on filling.
struct ConnectTarget {
  int acqNo;
  bool anbar;
  int commType;  // written by the connect
};
ConnectTarget g_predial;
int (*g_predialConnect)(int show);

void Media(char *out, int size, const char *key = "TRANSACTION.MEDIA") {
  memset(out, 0, static_cast<size_t>(size));
  GetCfgData(key, out, size);
}

// A configured text; "NONE" stands for an empty one.
void Value(const char *key, char *out, int size) {
  memset(out, 0, static_cast<size_t>(size));
  if (GetCfgData(key, out, size) < 0 || strcmp(out, "NONE") == 0) out[0] = 0;
}

void SetText(char *field, size_t size, const char *text) {
  memset(field, 0, size);
  memcpy(field, text, strnlen(text, size - 1));
}

void Dial(CommTxnParams &p, const char *prefixKey, const char *numberKey) {
  char prefix[65], number[65], text[130];
  Value(prefixKey, prefix, sizeof prefix);
  Value(numberKey, number, sizeof number);
  // Two texts of at most 64 characters and the terminator need 129 bytes, which fits. Prefix "9"
  // and number "1234" give "91234"; a prefix of "NONE" gives "1234".
  snprintf(text, sizeof text, "%s%s", prefix, number);
  SetText(p.szPhoneNum, sizeof p.szPhoneNum, text);
}

// Link type, time-outs and the status text of the medium.
const char *Medium(const char *media, CommTxnParams &p) {
  if (strcmp(media, "DIAL") == 0) {
    FillModemParams(&g_ModemParams);
    Comms_SetModemParameter(&g_ModemParams);
    p.ucCommType = COMM_MODEM;
    p.iConnectTO = GetCfgInt("TRANSACTION.TIMEOUT.CONNECT.MODEM");
    p.iRecvTO = GetCfgInt("TRANSACTION.TIMEOUT.RECEIVE.MODEM");
    return "ارتباط از طریق تلفن";
  }
  if (strcmp(media, "GPRS") == 0) {
    p.ucCommType = COMM_GPRS;
    p.iConnectTO = GetCfgInt("TRANSACTION.TIMEOUT.CONNECT.GPRS");
    p.iRecvTO = GetCfgInt("TRANSACTION.TIMEOUT.RECEIVE.GPRS");
    return "اتصال از طریق موبایل";
  }
  // Everything but an exact "DIAL" or "GPRS" ends here: "IP", "WIFI" and also an empty or unknown
  // medium.
  p.ucCommType = COMM_ETH;
  p.iConnectTO = GetCfgInt("TRANSACTION.TIMEOUT.CONNECT.ETH");
  p.iRecvTO = GetCfgInt("TRANSACTION.TIMEOUT.RECEIVE.ETH");
  return "اتصال از طریق شبکه";
}

bool ShowAllowed(int show) { return show && !AdviceSenderBusy(); }

bool IpOrWifi(const char *media) { return strcmp(media, "IP") == 0 || strcmp(media, "WIFI") == 0; }

// An address that is not configured is no place to connect to.
int NoAddress(int show) {
  printf("no host address configured\n");
  if (ShowAllowed(show)) DispMsgBox(MSGBOX_ERROR, "در حال پردازش", "شبکه متصل نیست", nullptr, 1000);
  return COMMS_CONNECT_BAD_PARAM;
}

// A port that is set but is no port is the settings' fault, not the network's.
int NoAddressOrBadPort(int show, const char *portKey) {
  if (!GetCfgChar(portKey)) return NoAddress(show);
  printf("host port refused: %s\n", portKey);
  if (ShowAllowed(show))
    TellSettingFault("تنظیمات ارتباط", "شماره پورت مرکز نادرست است", "تنظیمات ارتباط را اصلاح کنید");
  return COMMS_CONNECT_BAD_PARAM;
}

int ConnectAcquirer(int show, ConnectTarget &target) {
  const int retries = GetCfgInt("TRANSACTION.CONNECT_RETRY.PERLINE");
  char media[16];
  Media(media, sizeof media);
  CommTxnParams &p = g_CommTxnParams;
  const char *status = Medium(media, p);
  // Noted before connecting, so the caller learns the link type even when the connect fails.
  target.commType = p.ucCommType;
  if (ShowAllowed(show)) {
    usleep(20000);
    DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, status, nullptr, 0);
  }
  const int n = target.acqNo;
  const char *family = target.anbar ? "ACQS_ANBAR" : "ACQS";
  char pattern[64];
  if (p.ucCommType == COMM_MODEM) {
    iCurrentLine = 0;
    char pk[96], nk[96];
    // The doubled percent signs leave %d for ConfigPath to fill: acquirer 3 gives
    // ACQS._3.HOST.MODEM._1.PREFIX, and the same under ACQS_ANBAR when target.anbar is set.
    snprintf(pattern, sizeof pattern, "%s._%%d.HOST.MODEM._%%d.PREFIX", family);
    snprintf(pk, sizeof pk, "%s", ConfigPath(pattern, n, 1));
    snprintf(pattern, sizeof pattern, "%s._%%d.HOST.MODEM._%%d.NUMBER", family);
    snprintf(nk, sizeof nk, "%s", ConfigPath(pattern, n, 1));
    Dial(p, pk, nk);
    if (!p.szPhoneNum[0]) return NoAddress(show);
  } else {
    char ip[65] = "";
    snprintf(pattern, sizeof pattern, "%s._%%d.HOST.ETH._%%d.IP", family);
    if (GetCfgData(ConfigPath(pattern, n, iCurrentLine + 1), ip, sizeof ip) < 0) {
      // The line in use has no address, so the other one is taken: 0 becomes 1, 1 becomes 0, and
      // anything above 1 goes back to 0. The port below is read for the same line, which keeps
      // address and port a pair.
      iCurrentLine = iCurrentLine > 1 ? 0 : 1 - iCurrentLine;
      GetCfgData(ConfigPath(pattern, n, iCurrentLine + 1), ip, sizeof ip);
    }
    SetText(p.szHostIP, sizeof p.szHostIP, ip);
    snprintf(pattern, sizeof pattern, "%s._%%d.HOST.ETH._%%d.PORT", family);
    char portKey[96];
    snprintf(portKey, sizeof portKey, "%s", ConfigPath(pattern, n, iCurrentLine + 1));
    p.iHostPort = CfgPort(portKey);
    p.ucSSL = 0;
    p.szFurther[0] = 0;
    char ssl[8] = "";
    GetCfgData(target.anbar ? "ACQS_ANBAR._1.HOST.ETH._1.SSL" : "ACQS._1.HOST.ETH._1.SSL", ssl, sizeof ssl);
    if (ssl[0] == 'Y') {
      p.ucSSL = 1;
      char caHost[65] = "";
      GetCfgData("TRANSACTION.SSL.CAHOST", caHost, sizeof caHost);
      // The comparison is on text: the host address must be written exactly as in
      // TRANSACTION.SSL.CAHOST to get mode 3.
      if (caHost[0] && strcmp(caHost, ip) == 0) {
        p.iSSLMode = 3;
        SetText(p.szCertName, sizeof p.szCertName, "CA");
      } else {
        p.iSSLMode = 2;
        SetText(p.szCertName, sizeof p.szCertName, "swborlu");
      }
    }
    if (!ip[0]) return NoAddress(show);
    if (p.iHostPort <= 0) return NoAddressOrBadPort(show, portKey);
  }
  // Only IP and WiFi follow show; modem and GPRS links pass 1 here whatever the caller asked.
  int r = Comms_Connect(IpOrWifi(media) ? show : 1, &p);
  // The second line is tried only when the first one failed.
  if (r != 0 && bIsThreadIsAliveCOM && retries != 0 && p.ucCommType == COMM_MODEM) {
    // Key code 27 gives up between the two dials and returns the first failure.
    if (kbhit() && kbGetKey() == 27) return r;
    char pk[96], nk[96], prefix[65];
    snprintf(pattern, sizeof pattern, "%s._%%d.HOST.MODEM._%%d.PREFIX", family);
    snprintf(pk, sizeof pk, "%s", ConfigPath(pattern, n, 2));
    snprintf(pattern, sizeof pattern, "%s._%%d.HOST.MODEM._%%d.NUMBER", family);
    snprintf(nk, sizeof nk, "%s", ConfigPath(pattern, n, 2));
    memset(prefix, 0, sizeof prefix);
    GetCfgData(pk, prefix, sizeof prefix);
    // On this second line a prefix of "NONE" rules the line out, while on the first it only means
    // there is no prefix.
    if (strcmp(prefix, "NONE") != 0) {
      Dial(p, pk, nk);
      if (p.szPhoneNum[0]) r = Comms_Connect(show, &p);
    }
  }
  return r;
}

// A host of its own keys (operator or special sale): no second dial.
int ConnectOther(int show, const char *mediaKey, const char *prefixKey, const char *numberKey, const char *ipKey,
                 const char *portKey, bool tlsAllowed, const char *certName, bool wait, int &commType) {
  char media[16];
  Media(media, sizeof media, mediaKey);
  CommTxnParams &p = g_CommTxnParams;
  const char *status = Medium(media, p);
  commType = p.ucCommType;
  if (ShowAllowed(show)) {
    if (wait) usleep(20000);
    DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, status, nullptr, 0);
  }
  if (p.ucCommType == COMM_MODEM) {
    Dial(p, prefixKey, numberKey);
    if (!p.szPhoneNum[0]) return NoAddress(show);
  } else {
    char ip[65];
    Value(ipKey, ip, sizeof ip);
    SetText(p.szHostIP, sizeof p.szHostIP, ip);
    p.iHostPort = CfgPort(portKey);
    p.iSSLMode = 2;
    p.ucSSL = 0;
    p.szFurther[0] = 0;
    char ssl[8] = "";
    GetCfgData("ACQS._1.HOST.ETH._1.SSL", ssl, sizeof ssl);
    // Both have to agree: a caller that passes tlsAllowed as false stays without TLS even when the
    // setting is Y.
    if (tlsAllowed && ssl[0] == 'Y') {
      p.ucSSL = 1;
      SetText(p.szCertName, sizeof p.szCertName, certName);
    }
    if (!ip[0]) return NoAddress(show);
    if (p.iHostPort <= 0) return NoAddressOrBadPort(show, portKey);
  }
  // GPRS follows show only when the medium comes from TMS.SETTING.MEDIA; other GPRS links and
  // modem links pass 1.
  const bool showFlag = IpOrWifi(media) || (strcmp(mediaKey, "TMS.SETTING.MEDIA") == 0 && strcmp(media, "GPRS") == 0);
  return Comms_Connect(showFlag ? show : 1, &p);
}

int BorluConnect(int show, int &commType) {
  return ConnectOther(show, "TRANSACTION.MEDIA", "TMS_BORLU.HOST.DIAL.PREFIX", "TMS_BORLU.HOST.DIAL.NUMBER",
                      "TMS_BORLU.HOST.TCP.IP", "TMS_BORLU.HOST.TCP.PORT", true, "tmskey", false, commType);
}

int SpecialConnect(int show, int &commType) {
  return ConnectOther(show, "TRANSACTION.MEDIA", "SPECIAL_SALE.HOST.DIAL.PREFIX", "SPECIAL_SALE.HOST.DIAL.NUMBER",
                      "SPECIAL_SALE.HOST.TCP.IP", "SPECIAL_SALE.HOST.TCP.PORT", true, "tmskey", true, commType);
}

// These three give the connects one signature for g_predialConnect and leave the link type in
// g_predial, not in g_TranObj, which the main flow may be using.
int PredialAcquirer(int show) { return ConnectAcquirer(show, g_predial); }
int PredialBorlu(int show) { return BorluConnect(show, g_predial.commType); }
int PredialSpecial(int show) { return SpecialConnect(show, g_predial.commType); }

bool PredialMedium(const char *media) {
  return !strcmp(media, "DIAL") || !strcmp(media, "GPRS") || !strcmp(media, "IP") || !strcmp(media, "WIFI");
}

int StartPredialBody(int (*connect)(int), void *(*body)(void *), bool needSetting) {
  // Set even when no thread starts below, since a later ConnectHost relies on it for the second
  // dial.
  bIsThreadIsAliveCOM = 1;
  char media[16];
  Media(media, sizeof media);
  char predial[8] = "";
  GetCfgData("TRANSACTION.PREDIAL", predial, sizeof predial);
  if (!PredialMedium(media) || (needSetting && predial[0] != 'Y')) return 0;
  // One predial at a time: a second one waits for the first.
  ThreadRecJoin(&ThreadPredial);
  // Filled only after the join, because the earlier thread may still have been reading these
  // fields. The -1 means no link type is known yet.
  g_predial.acqNo = g_TranObj.AcqNo;
  g_predial.anbar = g_TranObj.bAnbar != 0;
  g_predial.commType = -1;
  g_predialConnect = connect;
  ThreadRecStart(&ThreadPredial, body);
  return 0;
}

void *PredialThread(void *) {
  char media[16];
  Media(media, sizeof media);
  const bool dial = strcmp(media, "DIAL") == 0;
  // An acquirer predial asks for no messages on DIAL; the other two kinds ask for them only on IP
  // and WiFi. The connect's result is dropped: the link type in g_predial is what WaitPreDial
  // passes on.
  if (g_predialConnect == PredialAcquirer) g_predialConnect(dial ? 0 : 1);
  else g_predialConnect(IpOrWifi(media) ? 1 : 0);
  return nullptr;
}

void HangUp() {
  // The flag goes first, so a connect still between its two dials sees it cleared and does not
  // dial again.
  bIsThreadIsAliveCOM = 0;
  Comms_Disconnect();
  g_CommTxnParams.ucCommType = COMM_NONE;
}

void Disconnect(int force, bool withMsg) {
  char media[16];
  Media(media, sizeof media);
  // bIsRelease overrides the caller: even a GPRS link goes down. It is cleared at the end, so it
  // counts for one hang-up.
  if (bIsRelease) {
    force = 1;
    bIsThreadIsAliveCOM = 0;
  }
  if (strcasecmp(media, "GPRS") == 0 && !force) return;
  if (withMsg && g_CommTxnParams.ucCommType != COMM_NONE)
    DispMsgBox(MSGBOX_WAITING, "در حال قطع ارتباط", "لطفا منتظر بمانید", nullptr, 0);
  HangUp();
  bIsRelease = 0;
}

}  // namespace

void FillModemParams(ModemParams *p) {
  memset(p, 0, sizeof *p);
  const int speed = GetCfgInt("TRANSACTION.DIALSPEED");
  p->words[0] = 1;
  // A speed outside this list falls back to 1200: 9600 stays, 14400 becomes 1200.
  p->words[1] = (speed == 1200 || speed == 2400 || speed == 4800 || speed == 7200 || speed == 9600) ? speed : 1200;
  p->words[2] = 0;
  p->words[3] = 1;
  p->words[4] = GetCfgInt("TRANSACTION.TIMEOUT.CONNECT.MODEM");
  p->words[5] = 60;
  p->words[6] = 1;
  p->words[7] = 97;
  reinterpret_cast<unsigned char *>(p)[34] = 14;
}

int ConnectHostFor(TranObj *rec, int show) {
  ConnectTarget target = {rec->AcqNo, rec->bAnbar != 0, -1};
  const int r = ConnectAcquirer(show, target);
  rec->nCommType = target.commType;
  return r;
}

int ConnectHost(int show) { return ConnectHostFor(&g_TranObj, show); }

int ConnectHost_BORLU_TMS(int show) {
  int type = -1;
  const int r = BorluConnect(show, type);
  g_TranObj.nCommType = type;
  return r;
}

int ConnectHost_Special(int show) {
  int type = -1;
  const int r = SpecialConnect(show, type);
  g_TranObj.nCommType = type;
  return r;
}

// Runs without TLS and takes its medium from its own key, so it can use another link than the
// transactions do.
int ConnectHost_TMSMaker(int show) {
  int type = -1;
  // The maker's own number: the operator's belongs to the parameter exchange.
  const int r = ConnectOther(show, "TMS.SETTING.MEDIA", "TMS.HOST.DIAL.PREFIX", "TMS.HOST.DIAL.NUMBER",
                             "TMS.HOST.TCP.IP", "TMS.HOST.TCP.PORT", false, "", false, type);
  g_TranObj.nCommType = type;
  return r;
}

int ConnectHost_TMS(void) {
  memset(&g_CommTxnParams, 0, sizeof g_CommTxnParams);
  char media[16];
  Value("TMS.SETTING.MEDIA", media, sizeof media);
  const bool dial = strcasecmp(media, "DIAL") == 0;
  // ConnectHost_TMSMaker fills link type and time-outs again from the settings. On a modem link it
  // sets only the phone number, so the address and port given here are the ones that stay in the
  // record.
  g_CommTxnParams.ucCommType = dial ? COMM_MODEM : COMM_ETH;
  g_CommTxnParams.iConnectTO = 20;
  g_CommTxnParams.iRecvTO = 0;
  Dial(g_CommTxnParams, "TMS.HOST.DIAL.PREFIX", "TMS.HOST.DIAL.NUMBER");
  char ip[65];
  Value(dial ? "TMS.HOST.DIAL.IP" : "TMS.HOST.TCP.IP", ip, sizeof ip);
  SetText(g_CommTxnParams.szHostIP, sizeof g_CommTxnParams.szHostIP, ip);
  g_CommTxnParams.iHostPort = CfgPort(dial ? "TMS.HOST.DIAL.PORT" : "TMS.HOST.TCP.PORT");
  g_CommTxnParams.ucSSL = 0;
  printf("ConnectHost_TMS \n");
  // 0 means no connection; once connected the result is 1, whatever RemoteDownLoad returns.
  if (ConnectHost_TMSMaker(1) != 0) return 0;
  char tid[16] = "";
  GetCfgData("ACQS._1.HOST.TID", tid, sizeof tid);
  RemoteDownLoad(Comms_GetSocketHandle(), tid);
  Comms_Disconnect();
  g_CommTxnParams.ucCommType = COMM_NONE;
  return 1;
}

int StartPreDial(void) {
  printf("predial.....\n");
  return StartPredialBody(PredialAcquirer, DoPreDial, true);
}
int StartPreDialSilent(void) { return StartPredialBody(PredialAcquirer, DoPreDial, true); }
int StartPreDial_BORLU_TMS(void) { return StartPredialBody(PredialBorlu, DoPreDial_BORLU_TMS, true); }
int StartPreDialModem(void) {
  char media[16];
  Media(media, sizeof media);
  // For media other than DIAL and GPRS only the flag is set and no thread starts. Those two
  // predial here even when TRANSACTION.PREDIAL is not Y.
  if (strcmp(media, "DIAL") && strcmp(media, "GPRS")) {
    bIsThreadIsAliveCOM = 1;
    return 0;
  }
  return StartPredialBody(PredialAcquirer, DoPreDial, false);
}
int StartPreDial_Special(void) { return StartPredialBody(PredialSpecial, DoPreDial_Special, false); }

// The three bodies are alike; what sets them apart is the connect stored in g_predialConnect.
void *DoPreDial(void *arg) { return PredialThread(arg); }
void *DoPreDial_BORLU_TMS(void *arg) { return PredialThread(arg); }
void *DoPreDial_Special(void *arg) { return PredialThread(arg); }

void WaitPreDial(void) {
  // The lock covers only the reading of the flag and is released before the join, which may wait
  // for the whole connect.
  pthread_mutex_lock(&ThreadPredial.lock);
  const bool running = ThreadPredial.running;
  pthread_mutex_unlock(&ThreadPredial.lock);
  if (!running) return;
  if (!AdviceSenderBusy()) DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, "در حال برقراری ارتباط", nullptr, 0);
  ThreadRecJoin(&ThreadPredial);
  // The connection's link type goes into the record once the thread is done.
  if (g_predial.commType >= 0) g_TranObj.nCommType = g_predial.commType;
  // Back to unknown, so that the next call cannot write an old link type into another record.
  g_predial.commType = -1;
}

void DisconnectHost(int force) { Disconnect(force, false); }

void DisconnectHostWithMsg(int force) { Disconnect(force, true); }

void *DoDCNetwork(void *) {
  char media[16];
  Media(media, sizeof media);
  // A GPRS link stays up without bIsRelease, yet the record is marked COMM_NONE, so a later
  // DisconnectHostWithMsg shows no message. Unlike Disconnect, this leaves bIsRelease as it is.
  if (bIsRelease || strcmp(media, "GPRS") != 0) {
    HangUp();
  } else {
    bIsThreadIsAliveCOM = 0;
    g_CommTxnParams.ucCommType = COMM_NONE;
  }
  return nullptr;
}
