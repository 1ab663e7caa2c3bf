/*
 * Keeps the state that the menu tests set and read, and the replacements for platform and host
 * calls that answer from it. A test calls Reset, changes what it needs, runs a menu and then looks
 * at the counters, journals, log or printed files. The variables are globals of the whole process,
 * so a changed value lasts until it is set again or Reset runs. Printer state and print jobs go
 * through files under st::root().
 */
#include "menus_env.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

#include "IsoCodec.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "pos_system.h"
#include "system.h"

namespace mt {

std::set<std::string> absent;
std::string serial = "5000000001";
int restarts = 0;
int parameterDownloads = 0;
int pinpadLogon = 1;
int updateCheck = 1;
int reboots = 0;
int adminAnswer = 0;
std::vector<std::string> adminTitles;

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string fonts = st::root() + "/home/user0/fonts/";
  // symlink does not replace a name that already exists, so a font link or file already in the
  // folder stays as it is.
  for (const char *f : {"titr.ttf", "yekan.ttf", "code128.ttf"})
    symlink((std::string(ZAV_BINARY_DIR "/fonts/") + f).c_str(), (fonts + f).c_str());
  Journal_Init();
  InitPrinterCanvas();
}

// Prepare comes first because the journals must be initialised before they are cleared; after the
// first call it returns at once.
void Reset() {
  Prepare();
  absent.clear();
  serial = "5000000001";
  restarts = parameterDownloads = reboots = 0;
  adminAnswer = 0;
  adminTitles.clear();
  pinpadLogon = 1;
  updateCheck = 1;
  for (int id : {JOURNAL_TRAN, JOURNAL_ADVICE, JOURNAL_LASTTKT, JOURNAL_REVERSAL}) Journal_Clear(id);
  PrinterState("");
  m_bIs3000seri = 0;
  ClearTranObjs();
}

std::string Get(const char *key) { return drv::Get(key); }
void Put(const char *key, const std::string &value) { drv::Put(key, value); }

// Opening the stream empties the file, so "" clears an earlier state. The temporary closes at the
// end of the statement, so the text is written before the caller goes on.
void PrinterState(const std::string &text) { std::ofstream(st::root() + "/printer.state") << text; }

int LogCount(size_t mark, const std::string &text) {
  int n = 0;
  for (const std::string &l : st::logSince(mark))
    if (l.find(text) != std::string::npos) n++;
  return n;
}

// ASSERT_EQ needs a void function and returns from this one alone: after a failed insert the
// calling test is marked failed but runs on.
void WritePurchases(int count, int shift) {
  for (int i = 0; i < count; i++) {
    TranObj t;
    memset(&t, 0, sizeof t);
    t.TransType = TRANS_SALE;
    memcpy(t.RespCode, "00", 2);
    t.nShiftNo = shift;
    IsoSetText(t.IsoImage, 4, "000000150000");
    IsoSetText(t.IsoImage, 41, "12345678");
    int before = Journal_Count(JOURNAL_TRAN);
    Journal_Insert(JOURNAL_TRAN, &t);
    ASSERT_EQ(Journal_Count(JOURNAL_TRAN), before + 1);
  }
}

// Counts up from 0001 to the first missing number: with 0001.png and 0002.png there, the look for
// 0003.png fails and 2 is returned.
int JobCount() {
  int n = 0;
  for (;; n++) {
    char name[32];
    snprintf(name, sizeof name, "/printed/%04d.png", n + 1);
    if (access((st::root() + name).c_str(), F_OK) != 0) return n;
  }
}

void AddReversal() {
  TranObj t;
  memset(&t, 0, sizeof t);
  t.TransType = TRANS_SALE;
  int before = Journal_Count(JOURNAL_REVERSAL);
  Journal_Insert(JOURNAL_REVERSAL, &t);
  ASSERT_EQ(Journal_Count(JOURNAL_REVERSAL), before + 1);
}

}  // namespace mt

// The platform as the test sets it.
extern "C" int sys_get_hardware_config(const char *name, char *text, int *present) {
  if (text) text[0] = 0;
  // A name counts as present unless the test put it in absent; a null name is reported not present
  // and returns -1.
  if (present) *present = name && !mt::absent.count(name);
  return name ? 0 : -1;
}
extern "C" int sys_get_sn(char *buf, int len) {
  if (!buf || len < 1) return -1;
  // A serial longer than the buffer is cut to len - 1 characters and closed with a zero, and the
  // call still returns 0.
  snprintf(buf, (size_t)len, "%s", mt::serial.c_str());
  return 0;
}
int sysReset(void) {
  mt::restarts++;
  return 0;
}

// The exchanges with the hosts, the older download and the admin password,
// wrapped at link time.
extern "C" {
// The linker's wrap option sends calls of a symbol to __wrap_ plus that symbol, so these names
// spell out the mangled C++ names and need C linkage to stay exact.
int __wrap__Z19SendPendingReversalh(unsigned char) { return 0; }
int __wrap__Z17SendPendingVerifyh(unsigned char) { return 0; }
void __wrap__Z21DisconnectHostWithMsgi(int) {}
int __wrap__Z10DoBORLUTMSii(int, int) {
  mt::parameterDownloads++;
  return 0;
}
int __wrap__Z18CheckNeedUpdateTMSii(int, int) { return mt::updateCheck; }
void __wrap__Z14RebootTerminalv(void) { mt::reboots++; }
int __wrap__Z22PromptForAdminPasswordPKc(const char *title) {
  mt::adminTitles.push_back(title ? title : "");
  return mt::adminAnswer;
}
}
int SendPinpadLogon(void) { return mt::pinpadLogon; }
