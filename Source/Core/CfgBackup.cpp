#include "CfgBackup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <pugixml.hpp>

#include "AmountText.h"
#include "CfgAccess.h"
#include "MsgBox.h"
#include "SafeFile.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "system.h"
#include "uart.h"

namespace {

const size_t kZeroTail = 100;
// The configuration holds keys: readable by the program alone.
const int kCfgMode = 0600;

// Writes the text (up to its first zero byte) followed by 100 zero bytes.
int WriteTextWithTail(const char *path, const unsigned char *text, size_t len, int mode) {
  unsigned char *buf = static_cast<unsigned char *>(calloc(len + kZeroTail, 1));
  if (!buf) return -1;
  memcpy(buf, text, len);
  int r = WriteFileAtomic(path, buf, len + kZeroTail, mode);
  free(buf);
  return r;
}

// The store's text: the bytes before the first zero byte.
unsigned char *ReadStoreText(const char *path, size_t *len) {
  unsigned char *data = ReadWholeFile(path, len);
  if (data) *len = strnlen(reinterpret_cast<char *>(data), *len);
  return data;
}

// A store whose own identifiers are sound: restoring anything else would
// bring back the damage the restore is meant to mend, restart after restart.
bool RestorableStore(const unsigned char *text, size_t len) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(text, len, pugi::parse_escapes, pugi::encoding_utf8);
  if (!r || !doc.document_element()) return false;
  const char *tid = "", *mid = "";
  for (pugi::xml_node k : doc.document_element().children("key")) {
    const char *name = k.attribute("name").value();
    if (strcmp(name, "ACQS._1.HOST.TID") == 0) tid = k.attribute("value").value();
    if (strcmp(name, "ACQS._1.HOST.MID") == 0) mid = k.attribute("value").value();
  }
  return TerminalIdSound(tid) && MerchantIdSound(mid);
}

void PutKey(const char *key, const char *text) { PutCfgData(key, text, static_cast<int>(strlen(text))); }

}  // namespace

int BackupConfig(void) {
  size_t len = 0;
  unsigned char *text = ReadStoreText(CFG_STORE_FILE, &len);
  // An empty or damaged copy over a good backup would lose the one thing a
  // restore needs.
  int r = -1;
  if (text && len > 0 && RestorableStore(text, len)) r = WriteTextWithTail(CFG_BACKUP_FILE, text, len, kCfgMode);
  free(text);
  return r;
}

int RestoreConfigBackup(void) {
  size_t len = 0;
  unsigned char *text = ReadStoreText(CFG_BACKUP_FILE, &len);
  if (!text || len == 0 || !RestorableStore(text, len)) {
    // Restarting now would start again with the same damaged store and ask for
    // the same restore: keep the store and go on.
    printf("config backup missing or damaged, store kept\n");
    free(text);
    return -1;
  }
  int r = WriteTextWithTail(CFG_STORE_FILE, text, len, kCfgMode);
  free(text);
  if (r != 0) return -1;
  sysReset();
  return 0;
}

int CheckConfigIdentifiers(void) {
  // Damage that no restore mends stays until the merchant's support mends it:
  // told once, then not read again every second.
  static bool told = false;
  if (m_CounterOfResetMagnet > 2) RestoreConfigBackup();
  if (told) return 0;
  char tid[33], mid[33];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  CfgText("ACQS._1.HOST.MID", mid, sizeof mid);
  const bool tidSound = TerminalIdSound(tid), midSound = MerchantIdSound(mid);
  if (tidSound && midSound) return 0;
  RestoreConfigBackup();
  told = true;
  TellSettingFault("تنظیمات پایانه", !tidSound ? "شماره پایانه نادرست است" : "شماره پذیرنده نادرست است",
                   "با پشتیبانی تماس بگیرید");
  return 1;
}

int WriteRegisterFile(const char *mid, const char *tid, int merchantCount, int status) {
  char line[101] = {0};
  int n = snprintf(line, sizeof line, "%s|%s|%d|%d", mid ? mid : "", tid ? tid : "", merchantCount, status);
  if (n < 0 || n > 100) return -1;
  return WriteTextWithTail(REGISTER_FILE, reinterpret_cast<unsigned char *>(line), static_cast<size_t>(n), 0644);
}

int ReadRegisterFile(void) {
  char line[101] = {0};
  FILE *f = fopen(REGISTER_FILE, "rb");
  if (f) {
    size_t got = fread(line, 1, 100, f);
    (void)got;
    fclose(f);
  }
  // Each field must fit its key; a field the text does not reach reads as empty.
  auto field = [&line](int i, char *out, size_t size) {
    out[0] = 0;
    if (GetTokenPipe(line, i, out, size)) return true;
    char whole[101];
    return GetTokenPipe(line, i, whole, sizeof whole) == NULL;
  };
  char mid[16], tid[9], count[12];
  if (!field(0, mid, sizeof mid) || !field(1, tid, sizeof tid) || !field(2, count, sizeof count)) return -1;
  PutKey("ACQS._1.HOST.TID", tid);
  PutKey("ACQS._1.HOST.MID", mid);
  PutKey("VOUCHER.HOST.TID", tid);
  PutKey("VOUCHER.HOST.MID", mid);
  PutKey("MUlTIMERCHANT.COUNT", count);
  PutKey("TERMINAL.LAST_STATUS", "22");
  return 0;
}

void SendCardInfoToPC(void) {
  g_TranObj.bSendCardToPc = 0;
  char tid[10], mid[16];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  CfgText("ACQS._1.HOST.MID", mid, sizeof mid);
  char sn[13] = {0};
  sysReadSN(sn);
  sn[12] = 0;
  char pan[22];
  strncpy(pan, TranSlot(&g_TranObj, TRAN_SLOT_F2), 21);
  pan[21] = 0;
  if (strlen(pan) > 19) return;
  char serial[16], midLen[12], panPadded[24];
  snprintf(serial, sizeof serial, "%12s", sn);
  snprintf(panPadded, sizeof panPadded, "%19s", pan);
  for (char *p = serial; *p == ' '; ++p) *p = '0';
  for (char *p = panPadded; *p == ' '; ++p) *p = '0';
  snprintf(midLen, sizeof midLen, "%02d", static_cast<int>(strlen(mid)));
  char frame[100] = {0};
  snprintf(frame, sizeof frame, "%s|%s|%s|%s|%s", serial, midLen, mid, tid, panPadded);
  // Our own reference on the port, so that a loop holding it open keeps it.
  bool wasOpen = GetPortFd(6) >= 0;
  int opened = portOpen(6, "115200,8,n,1");
  portSends(6, frame, sizeof frame);
  sysDelayMs(1000);
  if (opened == PORT_OK || (opened == PORT_OPEN_FAILED && wasOpen)) portClose(6);
}
