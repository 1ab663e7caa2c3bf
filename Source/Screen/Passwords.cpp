/*
 * Asks the operator for a 4 to 6 digit password, checks it, and keeps password settings as salted
 * hashes. A prompt reads the entry through AskPassword, then compares it with a stored setting
 * through CheckPassword, with codes derived from the terminal's secret through
 * PromptForDynamicPassword, or with both. A plain setting is turned into its hash when a check
 * meets it, or by HashPlainPasswords for the whole key list. The admin prompt also keeps a try
 * counter and a block time in the settings store, so they outlast the call.
 */
#include "Passwords.h"

#include "Hooks.h"
#include "InputDialogs.h"
#include "MsgBox.h"
#include "ScreenLib.h"
#include "ZAVPOS.h"

#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>

#include <string>

namespace {

// IsHashed looks at this prefix alone, so a plain password that began with it would be taken for a
// hash.
const char kHashTag[] = "$p1$";
const int kSaltBytes = 8;
const int kHashBytes = 16;
const unsigned kIterations = 2000;
// A password key missing here would be written as plain text by PutCfgSetting and passed over by
// HashPlainPasswords.
const char *const kPasswordKeys[] = {SETTING_PASSWORD_ADMIN, SETTING_PASSWORD_PINBYPASS, SETTING_PASSWORD_USER,
                                     SETTING_PASSWORD_TEST, SETTING_PASSWORD_FACTORY};

const char kPromptAdmin[] = "لطفا رمز را وارد نمایید\u200E";
const char kPromptOther[] = " رمز را وارد کنید\u200E";
const char kWrong[] = "رمز اشتباه";
const char kBlocked[] = "رمز کاربر مسدود شد";

// A setting's text; empty when missing.
void ReadSetting(const char *key, char *buf, int size) {
  // Emptied before the read and again after a failed one, so callers can treat a missing setting
  // and an empty one alike.
  buf[0] = 0;
  if (GetCfgData(key, buf, size) < 0) buf[0] = 0;
  buf[size - 1] = 0;
}

// The first cut characters of a setting (into cut + 1 bytes).
void ReadSettingCut(const char *key, char *buf, int cut) {
  char all[130];
  ReadSetting(key, all, sizeof all);
  snprintf(buf, (size_t)cut + 1, "%.*s", cut, all);
}

void WriteSetting(const char *key, const char *value) { PutCfgData(key, value, (int)strlen(value)); }

// out takes 2 * n + 1 bytes, high half first.
void ToHex(const unsigned char *in, int n, char *out) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < n; i++) {
    out[2 * i] = digits[in[i] >> 4];
    out[2 * i + 1] = digits[in[i] & 15];
  }
  out[2 * n] = 0;
}

// Accepts lower-case digits only, the form ToHex writes: "7f" gives 7 * 16 + 15 = 127. On -1 the
// bytes before the bad pair are already in out.
int FromHex(const char *in, unsigned char *out, int n) {
  for (int i = 0; i < n; i++) {
    unsigned v = 0;
    for (int k = 0; k < 2; k++) {
      char c = in[2 * i + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return -1;
      v = v * 16 + (unsigned)d;
    }
    out[i] = (unsigned char)v;
  }
  return 0;
}

int Pbkdf2(const char *plain, const unsigned char *salt, unsigned char *out) {
  mbedtls_md_context_t ctx;
  mbedtls_md_init(&ctx);
  // The last argument asks for HMAC support, which PBKDF2 needs. A failed setup still reaches the
  // free below.
  int r = mbedtls_md_setup(&ctx, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1);
  if (r == 0)
    r = mbedtls_pkcs5_pbkdf2_hmac(&ctx, (const unsigned char *)plain, strlen(plain), salt, kSaltBytes, kIterations,
                                  kHashBytes, out);
  mbedtls_md_free(&ctx);
  return r;
}

bool IsHashed(const char *value) { return strncmp(value, kHashTag, sizeof kHashTag - 1) == 0; }

// Goes through all n bytes even after a difference, so the time taken does not tell how much of an
// entry was right.
bool SameBytes(const void *a, const void *b, size_t n) {
  const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
  unsigned char d = 0;
  for (size_t i = 0; i < n; i++) d |= x[i] ^ y[i];
  return d == 0;
}

// "$p1$<salt>$<hash>" of plain into out (at least 64 bytes).
int HashPassword(const char *plain, char *out) {
  unsigned char salt[kSaltBytes], hash[kHashBytes];
  // A short read counts as a failure too, so no hash is made from a partly filled salt.
  if (getrandom(salt, sizeof salt, 0) != (ssize_t)sizeof salt) return -1;
  if (Pbkdf2(plain, salt, hash) != 0) return -1;
  char saltHex[2 * kSaltBytes + 1], hashHex[2 * kHashBytes + 1];
  ToHex(salt, kSaltBytes, saltHex);
  ToHex(hash, kHashBytes, hashHex);
  // 4 + 16 + 1 + 32 = 53 characters and a terminator, within the 64 bytes.
  snprintf(out, 64, "%s%s$%s", kHashTag, saltHex, hashHex);
  explicit_bzero(hash, sizeof hash);
  return 0;
}

bool MatchesHash(const char *stored, const char *entry) {
  const char *p = stored + sizeof kHashTag - 1;
  unsigned char salt[kSaltBytes], want[kHashBytes], got[kHashBytes];
  // After the tag come 16 + 1 + 32 = 49 characters with '$' at index 16. Checking the length first
  // keeps FromHex inside the string.
  if (strlen(p) != 2 * kSaltBytes + 1 + 2 * kHashBytes || p[2 * kSaltBytes] != '$') return false;
  if (FromHex(p, salt, kSaltBytes) || FromHex(p + 2 * kSaltBytes + 1, want, kHashBytes)) return false;
  if (Pbkdf2(entry, salt, got) != 0) return false;
  bool same = SameBytes(got, want, kHashBytes);
  explicit_bzero(got, sizeof got);
  return same;
}

// The bytes of the per-terminal secret; 0 without one.
int ServiceKey(unsigned char *key, int size) {
  char text[130];
  ReadSetting(SETTING_SERVICE_KEY, text, sizeof text);
  int n = (int)strlen(text);
  // A longer secret is cut: with the 64 bytes MakeServiceCodes gives, characters after the 64th
  // have no effect on the codes.
  if (n > size) n = size;
  memcpy(key, text, (size_t)n);
  explicit_bzero(text, sizeof text);
  return n;
}

// Five decimal digits of HMAC-SHA-256(key, message).
void Code5(const unsigned char *key, int keyLen, const char *message, char out[6]) {
  unsigned char mac[32];
  mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), key, (size_t)keyLen, (const unsigned char *)message,
                  strlen(message), mac);
  // dynamic truncation as in HOTP
  int off = mac[31] & 15;
  // off is 0 to 15, so off + 3 stays inside the 32 bytes. Dropping the top bit keeps v below 2^31.
  uint32_t v = ((uint32_t)(mac[off] & 0x7F) << 24) | ((uint32_t)mac[off + 1] << 16) | ((uint32_t)mac[off + 2] << 8) |
               mac[off + 3];
  // Leading zeros are kept, so the code has five digits: 1200042 % 100000 = 42 gives "00042".
  snprintf(out, 6, "%05u", (unsigned)(v % 100000u));
  explicit_bzero(mac, sizeof mac);
}

void PutDigits(char *out, int v, int n) {
  for (int i = n - 1; i >= 0; i--, v /= 10) out[i] = (char)('0' + v % 10);
}

// Steps back over hour, day, month and year: 20240301 "0000" becomes 20240229 "2359". Both inputs
// must hold digits, since nothing here checks them; characters of hhmm after the fourth are
// ignored.
void PreviousMinute(const char *date8, const char *hhmm, char *date8Out, char *hhmmOut) {
  int h = (hhmm[0] - '0') * 10 + (hhmm[1] - '0'), m = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
  int total = h * 60 + m - 1;
  memcpy(date8Out, date8, 9);
  if (total < 0) {
    // the minute before midnight belongs to the day before
    int y = (date8[0] - '0') * 1000 + (date8[1] - '0') * 100 + (date8[2] - '0') * 10 + (date8[3] - '0');
    int mo = (date8[4] - '0') * 10 + (date8[5] - '0'), d = (date8[6] - '0') * 10 + (date8[7] - '0');
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (--d < 1) {
      if (--mo < 1) {
        mo = 12;
        y--;
      }
      // The comparison adds 1 in a leap February: 29 days for 2024, 28 for 2100.
      d = days[mo - 1] + (mo == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
    }
    PutDigits(date8Out, y, 4);
    PutDigits(date8Out + 4, mo, 2);
    PutDigits(date8Out + 6, d, 2);
    date8Out[8] = 0;
    total = 23 * 60 + 59;
  }
  PutDigits(hhmmOut, total / 60, 2);
  PutDigits(hhmmOut + 2, total % 60, 2);
  hhmmOut[4] = 0;
}

void Serial12(char *out) {
  char sn[16] = {};
  sys_get_sn(sn, 13);
  sn[12] = 0;
  size_t n = strlen(sn);
  // left-padded with '0' to 12 characters
  memset(out, '0', 12);
  // n is at most 12 because sn[12] was cleared, so the copy ends right before the terminator:
  // "AB12" becomes "00000000AB12".
  memcpy(out + 12 - n, sn, n);
  out[12] = 0;
}

// "1030" gives 630. Short text or a non-digit gives -1, which PromptForAdminPassword takes as
// having no usable block time.
int MinutesOfDay(const char *hhmm) {
  if (strlen(hhmm) < 4) return -1;
  for (int i = 0; i < 4; i++)
    if (hhmm[i] < '0' || hhmm[i] > '9') return -1;
  return ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) * 60 + (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
}

// Asks 4 to 6 digits; 0 with the entry in buf, -3 otherwise.
int AskPassword(const char *title, const char *prompt, char *buf) {
  return GetPassword(title, prompt, nullptr, 4, 6, buf) == 0 ? 0 : -3;
}

int Refuse(const char *title) {
  DispMsgBox(MSGBOX_ERROR, title, kWrong, nullptr, 3000);
  return -1;
}

}  // namespace

int IsPasswordKey(const char *key) {
  if (!key) return 0;
  for (const char *k : kPasswordKeys)
    if (strcmp(k, key) == 0) return 1;
  return 0;
}

int StorePassword(const char *key, const char *plain) {
  if (!key || !plain) return -1;
  // Stored as an empty setting and not as the hash of an empty text, so CheckPassword then refuses
  // every entry for this key.
  if (!*plain) return PutCfgData(key, "", 0) < 0 ? -1 : 0;
  char hashed[64];
  if (HashPassword(plain, hashed) != 0) return -1;
  return PutCfgData(key, hashed, (int)strlen(hashed)) < 0 ? -1 : 0;
}

int PutCfgSetting(const char *key, const char *value, int length) {
  // A value that already carries the tag goes in unchanged; hashing it again would lock out the
  // password it stands for.
  if (!IsPasswordKey(key) || !value || IsHashed(value)) return PutCfgData(key, value, length);
  // strnlen stops at length, so value needs no terminator within it. A length of zero or less
  // gives an empty password.
  std::string plain(value, length > 0 ? strnlen(value, (size_t)length) : 0);
  int r = StorePassword(key, plain.c_str());
  explicit_bzero(&plain[0], plain.size());
  return r;
}

int CopyPasswordSetting(const char *dstKey, const char *srcKey) {
  char value[130];
  ReadSetting(srcKey, value, sizeof value);
  // A hash is copied with its salt, so the same password opens both keys. A plain source is hashed
  // for the destination only.
  int r = IsHashed(value) || !*value ? PutCfgData(dstKey, value, (int)strlen(value)) : StorePassword(dstKey, value);
  explicit_bzero(value, sizeof value);
  return r < 0 ? -1 : 0;
}

int CheckPassword(const char *key, const char *entry) {
  if (!key || !entry || !*entry) return 0;
  char stored[130];
  ReadSetting(key, stored, sizeof stored);
  int ok = 0;
  if (!*stored) {
    ok = 0;
  } else if (IsHashed(stored)) {
    ok = MatchesHash(stored, entry);
  } else {
    size_t n = strlen(stored);
    ok = n == strlen(entry) && SameBytes(stored, entry, n);
    // Runs whether or not the entry matched, so the first check replaces the plain text. ok is
    // already settled, and a failed write does not change it.
    StorePassword(key, stored);
  }
  explicit_bzero(stored, sizeof stored);
  return ok;
}

void HashPlainPasswords(void) {
  for (const char *key : kPasswordKeys) {
    char stored[130];
    ReadSetting(key, stored, sizeof stored);
    if (*stored && !IsHashed(stored)) StorePassword(key, stored);
    explicit_bzero(stored, sizeof stored);
  }
}

// Either pointer may be null. The clock gives two decimal digits per byte, so 0x24 becomes "24";
// the century is fixed at "20".
void GetDateTimeStamp(char *date, char *time) {
  BcdDateTime bt = {};
  sysGetTime(&bt);
  const unsigned char t[6] = {bt.year, bt.month, bt.day, bt.hour, bt.minute, bt.second};
  auto bcd = [](unsigned char b, char *out) {
    out[0] = (char)('0' + (b >> 4));
    out[1] = (char)('0' + (b & 15));
  };
  if (date) {
    date[0] = '2';
    date[1] = '0';
    bcd(t[0], date + 2);
    bcd(t[1], date + 4);
    bcd(t[2], date + 6);
    date[8] = 0;
  }
  if (time) {
    bcd(t[3], time);
    bcd(t[4], time + 2);
    bcd(t[5], time + 4);
    time[6] = 0;
  }
}

int MakeServiceCodes(const char *serial, const char *date8, const char *hhmm, char minuteCode[6],
                     char previousMinuteCode[6], char dayCode[6]) {
  // Emptied first, so the three codes are valid empty strings when there is no secret.
  minuteCode[0] = previousMinuteCode[0] = dayCode[0] = 0;
  unsigned char key[64];
  int keyLen = ServiceKey(key, sizeof key);
  if (keyLen == 0) return -1;
  char msg[80], prevDate[9], prevTime[5];
  // The letters M and D keep minute and day messages apart under one key. The precision limits let
  // date8 and hhmm run longer, as the "hhmmss" from PromptForDynamicPassword does.
  snprintf(msg, sizeof msg, "M|%s|%.8s%.4s", serial, date8, hhmm);
  Code5(key, keyLen, msg, minuteCode);
  PreviousMinute(date8, hhmm, prevDate, prevTime);
  snprintf(msg, sizeof msg, "M|%s|%s%s", serial, prevDate, prevTime);
  Code5(key, keyLen, msg, previousMinuteCode);
  snprintf(msg, sizeof msg, "D|%s|%.8s", serial, date8);
  Code5(key, keyLen, msg, dayCode);
  explicit_bzero(key, sizeof key);
  explicit_bzero(msg, sizeof msg);
  return 0;
}

// Reads entry[4], so a caller must first make sure that entry has at least five characters.
int DynamicPasswordCheckDigit(const char *entry, const char *dayCode) {
  return entry && dayCode && strlen(dayCode) == 5 && entry[4] == dayCode[4];
}

int CheckTestPassword(const char *text) { return CheckPassword(SETTING_PASSWORD_TEST, text) ? 0 : -1; }

int PromptForDynamicPassword(const char *entry) {
  if (!entry) return 0;
  // Comes before the length test because the test password need not have five digits. A match runs
  // the switch-over at once, whichever prompt asked.
  if (CheckTestPassword(entry) == 0) {
    g_Hooks.SwitchCommMedia();
    return 2;
  }
  if (strlen(entry) != 5) return 0;
  char date[9], time[7], serial[13];
  GetDateTimeStamp(date, time);
  Serial12(serial);
  char now[6], before[6], day[6];
  int result = 0;
  if (MakeServiceCodes(serial, date, time, now, before, day) == 0) {
    // The code of the minute before is accepted too, so one read out just before the minute
    // changes still works: at 10:31 the code of 10:30 passes.
    if (SameBytes(entry, now, 5) || SameBytes(entry, before, 5)) result = 1;
    else if (SameBytes(entry, day, 4)) result = DynamicPasswordCheckDigit(entry, day);
  }
  explicit_bzero(now, sizeof now);
  explicit_bzero(before, sizeof before);
  explicit_bzero(day, sizeof day);
  return result;
}

int PromptForAdminPassword(const char *title) {
  char date[9], time[7];
  GetDateTimeStamp(date, time);
  long today = atol(date);
  int nowMin = MinutesOfDay(time);
  char tries[4], stampTime[8], stampDate[12], admin[130];
  ReadSettingCut("TERMINAL.PASSWORDS.TRYINGCOUNT", tries, 1);
  ReadSettingCut("TERMINAL.PASSWORDS.UNBLOCKTIME", stampTime, 4);
  ReadSettingCut("TERMINAL.PASSWORDS.UNBLOCKDATE", stampDate, 8);
  ReadSetting(SETTING_PASSWORD_ADMIN, admin, sizeof admin);  // read as before; never compared
  explicit_bzero(admin, sizeof admin);
  int left = atoi(tries);
  // A missing counter reads as 0 and lands here as well; without a stamp of today it is then set
  // to 3.
  if (left <= 0) {
    int stampMin = MinutesOfDay(stampTime);
    // The block ends on another date, on an unreadable stamp, or after 30 minutes: stamped at
    // "1000" (600), it still holds at 10:29 (629) and ends at 10:30 (630).
    if (atol(stampDate) != today || stampMin < 0 || nowMin - stampMin >= 30) {
      WriteSetting("TERMINAL.PASSWORDS.TRYINGCOUNT", "3");
      left = 3;
    } else {
      DispMsgBox(MSGBOX_ERROR, title, kBlocked, nullptr, 3000);
      return -1;
    }
  }
  char entry[8] = {};
  if (AskPassword(title, kPromptAdmin, entry) != 0) return -3;
  int r = PromptForDynamicPassword(entry);
  explicit_bzero(entry, sizeof entry);
  if (r == 1) {
    WriteSetting("TERMINAL.PASSWORDS.TRYINGCOUNT", "3");
    return 0;
  }
  // Ends like a cancelled dialog: no try is used up and no error box appears.
  if (r == 2) return -3;
  char text[12];
  // Three wrong entries take the counter from 3 to 0, and the next call finds the block. Each one
  // renews the stamp, so the 30 minutes run from the last.
  snprintf(text, sizeof text, "%d", left - 1);
  WriteSetting("TERMINAL.PASSWORDS.TRYINGCOUNT", text);
  WriteSetting("TERMINAL.PASSWORDS.UNBLOCKTIME", std::string(time, 4).c_str());
  WriteSetting("TERMINAL.PASSWORDS.UNBLOCKDATE", date);
  return Refuse(title);
}

int PromptForConfigPassword(const char *title) {
  char mode[4];
  ReadSettingCut("TERMINAL.FACTORYMODE", mode, 2);
  char entry[8] = {};
  if (AskPassword(title, kPromptOther, entry) != 0) return -3;
  bool ok;
  // A missing mode reads as 0. The service codes are tried only when the stored password fails, so
  // a match there never sets off the switch-over. Result 2 opens the settings here, unlike in the
  // admin prompt.
  if (atoi(mode) == 0) ok = CheckPassword(SETTING_PASSWORD_PINBYPASS, entry) || PromptForDynamicPassword(entry) != 0;
  else ok = CheckPassword(SETTING_PASSWORD_USER, entry);
  explicit_bzero(entry, sizeof entry);
  return ok ? 0 : Refuse(title);
}

static int PromptForStoredPassword(const char *title, const char *key) {
  char entry[8] = {};
  if (AskPassword(title, kPromptOther, entry) != 0) return -3;
  bool ok = CheckPassword(key, entry);
  explicit_bzero(entry, sizeof entry);
  return ok ? 0 : Refuse(title);
}

int PromptForFactoryPassword(const char *title) { return PromptForStoredPassword(title, SETTING_PASSWORD_FACTORY); }

int PromptForUserPassword(const char *title) { return PromptForStoredPassword(title, SETTING_PASSWORD_USER); }
