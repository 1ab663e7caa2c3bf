// Records of the in-application link library: the link configuration, the
// library's parameter record and the transaction-control record. They are
// saved as byte images, so every size and offset is fixed.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Link types; the same bits are the link capabilities of gstPosCapability.
enum : uint8_t {
  LINK_SERIAL = 1,
  LINK_MODEM = 2,
  LINK_WNET_TCP = 4,
  LINK_WNET_PPP_A = 8,   // module kind 2
  LINK_WNET_PPP_B = 16,  // module kind 1
  LINK_WIFI = 32,
  LINK_MODEM_PPP = 64,
};

struct CommCfg {
  uint8_t ucCommType;  //   0
  uint8_t _pad1[3];
  uint32_t uiConnectTimeout;  //   4  ms
  uint8_t ucPortNo;           //   8
  uint8_t ucPortMode;         //   9  0 raw, 1 framed
  char szPortAttr[22];        //  10  "115200,8,n,1"
  char szTcpIp[40];           //  32  link 4
  char szTcpPort[8];          //  72
  char szApn[64];             //  80  access point or dial text, links 8, 16, 64
  char szUser[64];            // 144
  char szPwd[64];             // 208
  char szSimPin[32];          // 272
  char szPppIp[40];           // 304
  char szPppPort[8];          // 344
  uint8_t ucModemMode;        // 352  0 synchronous, 1 asynchronous
  char szTelNo[47];           // 353
  uint32_t uiModemParam[12];  // 400  dial parameters: [1] line speed, [4] status time-out s
  char szWifiIp[40];          // 448  link 32
  char szWifiPort[8];         // 488
  char szHostName[64];        // 496  single-host mode
  uint8_t reserved[92];       // 560
};
static_assert(sizeof(CommCfg) == 652, "link configuration");
static_assert(offsetof(CommCfg, uiConnectTimeout) == 4 && offsetof(CommCfg, szPortAttr) == 10 &&
                  offsetof(CommCfg, szApn) == 80 && offsetof(CommCfg, ucModemMode) == 352 &&
                  offsetof(CommCfg, uiModemParam) == 400 && offsetof(CommCfg, szHostName) == 496,
              "link configuration offsets");

struct PosParam {
  char szTel[3][15];   //    0
  char szPrefix[10];   //   45
  char szSvr1Ip[16];   //   55
  char szSvr1Port[6];  //   71
  char szSvr2Ip[16];   //   77
  char szSvr2Port[6];  //   93
  char szDialTel[21];  //   99
  char szTpdu[11];     //  120
  uint8_t _pad131;
  uint32_t uiKeyTimeout;  //  132  setup screens, seconds
  uint32_t uiPppAuth;     //  136
  CommCfg stCommCfg;      //  140  primary
  CommCfg stTmsCommCfg;   //  792  secondary, during the maker's download
  uint8_t ucServerOrder;  // 1444
  char szWnetModule[64];  // 1445
  char cSingleHost;       // 1509
  char cPppAuthChoice;    // 1510
  uint8_t _pad1511;
  int32_t nDispConvert;   // 1512  1: Farsi text goes to visual order before it is drawn
  uint8_t reserved[404];  // 1516
};
static_assert(sizeof(PosParam) == 1920, "parameter record");
static_assert(offsetof(PosParam, uiKeyTimeout) == 132 && offsetof(PosParam, stCommCfg) == 140 &&
                  offsetof(PosParam, stTmsCommCfg) == 792 && offsetof(PosParam, ucServerOrder) == 1444 &&
                  offsetof(PosParam, cSingleHost) == 1509 && offsetof(PosParam, nDispConvert) == 1512,
              "parameter record offsets");

// Saved by the setup screens only; its contents are opaque to the library.
struct TransCtrl {
  uint8_t data[4044];
};
static_assert(sizeof(TransCtrl) == 4044, "transaction-control record");

// The device's capability words as the platform reports them.
struct PosCapability {
  int words[10];
};
extern PosCapability gstPosCapability;

extern PosParam stPosParam;
// The setup screens' key time-out in seconds; a record never set up waits 30 s.
inline unsigned PosKeySeconds(void) { return stPosParam.uiKeyTimeout ? stPosParam.uiKeyTimeout : 30; }
extern TransCtrl stTransCtrl;
extern CommCfg gstCurCommCfg;
