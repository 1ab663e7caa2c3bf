// The maker's download service (libtms): fetches a software package over a
// link the application has already opened, checks the maker's signature and
// installs the package into the install directory (the working directory).
//
// On the PC the service talks to tools/host's download service:
//   terminal: "ZAVTMS/1 DOWNLOAD <caller text>\n"
//   service:  "NONE\n" | "ERROR <text>\n" |
//             "PACKAGE <length> <signature length>\n" <package> <signature>
//   terminal: "OK\n" when the package verified and was kept, "BAD\n" otherwise.
// A package is "ZAVPKG/1\n" followed by entries "<name> <size> <octal mode>\n"
// <size bytes>; names are plain file names of the install directory. The
// signature covers the whole package: Ed25519, or RSA with SHA-256, under the
// maker's public key kept as MAKER.pem in the install directory.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The parameter block of tmsDownload (68 bytes, little-endian words).
// The older form of the block has 1 at offset 4 and no socket: the service
// then opens its own link (on the PC to the address in <root>/tms-service).
typedef struct {
  int32_t reserved0;       //  0  0
  int32_t reserved4;       //  4  0 (1: the service's own link)
  int32_t one;             //  8  1
  int32_t linkType;        // 12  TMS_LINK_SOCKET, TMS_LINK_GPRS or TMS_LINK_DIAL
  int32_t socket;          // 16  the connected socket (0 with the service's own link)
  char callerText[16];     // 20  zero-terminated: the terminal's TID
  int32_t reserved36;      // 36  0
  uint8_t reserved40[28];  // 40  0
} TmsDownloadParam;

#define TMS_LINK_SOCKET 1
#define TMS_LINK_GPRS 2
#define TMS_LINK_DIAL 3

// Results (negative: failure).
#define TMS_ERR_PARAM (-1101)      // a parameter block that is not one
#define TMS_ERR_LINK (-1102)       // the link broke or timed out
#define TMS_ERR_PROTOCOL (-1103)   // the service's answer is not one
#define TMS_ERR_SIGNATURE (-1104)  // the package is not signed by the maker
#define TMS_ERR_STORE (-1105)      // the package could not be kept or installed
#define TMS_ERR_NO_KEY (-1106)     // no usable maker key in the install directory
#define TMS_NO_TASK (-1107)        // nothing to download or to install
#define TMS_ERR_PACKAGE (-1108)    // the package's content is not one
#define TMS_ERR_REFUSED (-1109)    // the service refused the terminal

// The file names the service uses in the install directory.
#define TMS_MAKER_KEY "MAKER.pem"
#define TMS_PENDING_FILE "TMSTASK.PKG"

int tmsSetDispLang(int lang);
// The whole download: 0 a verified package is kept for tmsUpdate, TMS_NO_TASK
// when the service has none, another negative result on failure (nothing kept).
int tmsDownload(TmsDownloadParam *param);
// Installs the kept package: 0 with its entry count in *taskCount; TMS_NO_TASK
// (count 0) when none is kept; another negative result when it fails (a package
// that no longer verifies is dropped). *other is set to 0.
int tmsUpdate(int mode, int *taskCount, int *other);
// Modem head digits of the dial link: kept, not used on the PC.
int tmsSetModemHead(const unsigned char *digits, int length);

#ifdef __cplusplus
}
static_assert(sizeof(TmsDownloadParam) == 68, "download parameter block");
static_assert(offsetof(TmsDownloadParam, one) == 8 && offsetof(TmsDownloadParam, linkType) == 12 &&
                  offsetof(TmsDownloadParam, socket) == 16 && offsetof(TmsDownloadParam, callerText) == 20 &&
                  offsetof(TmsDownloadParam, reserved36) == 36 && offsetof(TmsDownloadParam, reserved40) == 40,
              "download parameter block offsets");
#endif
