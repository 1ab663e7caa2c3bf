// Password prompts, the dynamic service code and the hashed password settings.
#pragma once

// Each takes the title of its dialog: 0 go on, -1 refused (after an error box),
// -3 the dialog was cancelled or timed out.
int PromptForAdminPassword(const char *title);
int PromptForConfigPassword(const char *title);
int PromptForFactoryPassword(const char *title);
int PromptForUserPassword(const char *title);

// 0 no match, 1 a valid service code, 2 the test password (the switch-over has run).
int PromptForDynamicPassword(const char *entry);
// The day code's check digit: 1 when the fifth character of entry is right.
int DynamicPasswordCheckDigit(const char *entry, const char *dayCode);
// 0 when text is the test password, -1 otherwise.
int CheckTestPassword(const char *text);
// Today as "20yymmdd" (9 bytes) and now as "hhmmss" (7 bytes).
void GetDateTimeStamp(char *date, char *time);

// The service codes of a terminal for a date (yyyymmdd) and minute (hhmm): the code of
// that minute, of the minute before, and the day code. Empty when the terminal has no
// secret (TERMINAL.PASSWORDS.SERVICEKEY). Returns 0, or -1 without a secret.
int MakeServiceCodes(const char *serial, const char *date8, const char *hhmm, char minuteCode[6],
                     char previousMinuteCode[6], char dayCode[6]);

// Password settings are kept as salted hashes. Every writer of a password key goes
// through StorePassword; a plain value found in the store (delivered configuration, an
// older terminal) is still accepted once and then replaced by its hash.
#define SETTING_PASSWORD_ADMIN "TERMINAL.PASSWORDS.ADMIN"
#define SETTING_PASSWORD_PINBYPASS "TERMINAL.PASSWORDS.PINBYPASS"
#define SETTING_PASSWORD_USER "TERMINAL.PASSWORDS.USER"
#define SETTING_PASSWORD_TEST "TERMINAL.PASSWORDS.TEST"
#define SETTING_PASSWORD_FACTORY "TERMINAL.PASSWORDS.FACTORY"
#define SETTING_SERVICE_KEY "TERMINAL.PASSWORDS.SERVICEKEY"

// 1 for the keys that hold a password.
int IsPasswordKey(const char *key);
// Writes the hash of plain to key; 0, or -1 when the store refuses.
int StorePassword(const char *key, const char *plain);
// Writes a setting; a password key is stored as its hash. For the configuration merge,
// the operator's parameter message and the settings screens.
int PutCfgSetting(const char *key, const char *value, int length);
// Copies one password setting over another (a reset to the default password).
int CopyPasswordSetting(const char *dstKey, const char *srcKey);
// 1 when entry is the password kept under key; an empty or missing setting matches nothing.
int CheckPassword(const char *key, const char *entry);
// Replaces every plain password setting by its hash (at start-up).
void HashPlainPasswords(void);
