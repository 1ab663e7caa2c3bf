// Terminal management: the operator's parameter, split-settlement and
// multi-merchant exchanges, and the maker's software download.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "HostLists.h"

// MUlTIMERCHANT.COUNT as it stood when the running parameter message began.
extern int m_nCountMerchant;

// Results of ApplyTMSParamMessage.
enum {
  TMS_PARAM_SAME = 0,      // nothing to apply, or applied with the identity unchanged and one merchant
  TMS_PARAM_CHANGED = 1,   // several merchants, or the merchant change ran: restart
  TMS_PARAM_MISMATCH = 5,  // automatic run stopped: the host names another merchant or terminal
  TMS_PARAM_REFUSED = -1,  // the message does not hold together (or did not save): nothing stored
};

int ApplyTMSParamMessage(int interactive);
int ManageMarketMenu(void);
int ManageVelmorData(void);
// The BINs of text, each ended by a hyphen, into list: their count, or -1 when
// one is longer than a list entry (the list then holds none).
int ParseCardBinList(const char *text, VelmorBinList *list);
int ApplySaleIdParam(void);
// 0 when the table was stored; -1 when nothing was (empty, refused or not saved).
int ApplyTashimParam(void);
int ApplyMultiMerchantParam(void);

void DoBORLUTMS(int interactive, int info);
int DOBORLUTMS_Tashim(void);
void DOBORLUTMS_MultiMerchant(void);
int SendPendingBeforeTMS(void);
int FlushPendingTrans(void);

int CheckNeedUpdateTMS(int announce, int allowDownload);
int RemoteDownLoad(int socket, const char *text);
// The whole result of the last tmsDownload (RemoteDownLoad gives its low byte).
int LastDownloadResult(void);
void ForgetLastDownload(void);
void DoSystemUpdate(void);
// The older download: the download service opens its own link to the maker
// (TMS.SETTING.MEDIA, TMS.SETTING.TID), then SystemUpdateOld installs.
void RebootTerminal(void);
void SystemUpdateOld(void);

// Key writes of one message, held until they are stored together; reads see
// the held values first.
class CfgStage {
 public:
  void Put(const std::string &key, const std::string &value);
  std::string Get(const std::string &key) const;
  int GetInt(const std::string &key) const;
  bool Empty() const { return keys_.empty(); }
  // One atomic save of every held write; 0 saved.
  int Commit();

 private:
  std::vector<std::string> keys_;
  std::map<std::string, std::string> values_;
};

// Fields of a text separated by sep: a separator separates, so n separators
// give n + 1 fields.
std::vector<std::string> SplitFields(const std::string &text, char sep);
// Field n of the list, "" beyond its end.
const std::string &FieldAt(const std::vector<std::string> &fields, size_t n);
// The text of the answer's field 61 slot, up to its zero byte.
std::string Field61Text(void);
// A message box of the exchanges, its text also on the console.
int TmsBox(int kind, const char *title, const char *text, int ms);
// The message-box texts of this subsystem.
extern const char kTmsTitle[];
extern const char kBadData[];
