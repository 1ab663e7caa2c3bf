// Password settings kept as salted hashes, the keyed service code against openssl,
// and the admin prompt's try counter and block over a table of times.
#include "Passwords.h"
#include "TextEntry.h"
#include "ZAVPOS.h"
#include "screen_env.h"

#include <stdio.h>
#include <string.h>

namespace {

std::string setting(const char *key) {
  char buf[200];
  return GetCfgData(key, buf, sizeof buf) < 0 ? std::string("<missing>") : std::string(buf);
}

void put(const char *key, const std::string &v) { ASSERT_EQ(PutCfgData(key, v.c_str(), (int)v.size()), 0); }

void setClock(int y, int mo, int d, int h, int mi) {
  auto bcd = [](int v) { return (unsigned char)((v / 10) << 4 | (v % 10)); };
  BcdDateTime t = {bcd(y - 2000), bcd(mo), bcd(d), bcd(h), bcd(mi), 0, 1};
  ASSERT_EQ(sysSetTime(&t), 0);
}

TEST(PasswordStore, HashedSaltedAndChecked) {
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_USER, "1234"), 0);
  std::string first = setting(SETTING_PASSWORD_USER);
  EXPECT_EQ(first.rfind("$p1$", 0), 0u);
  EXPECT_EQ(first.find("1234"), std::string::npos);
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_USER, "1234"), 1);
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_USER, "1235"), 0);
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_USER, ""), 0);
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_USER, "1234"), 0);
  EXPECT_NE(setting(SETTING_PASSWORD_USER), first);  // a fresh salt
  // A plain value from outside is accepted and replaced by its hash, right or wrong entry.
  put(SETTING_PASSWORD_USER, "5678");
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_USER, "5678"), 1);
  EXPECT_EQ(setting(SETTING_PASSWORD_USER).rfind("$p1$", 0), 0u);
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_USER, "5678"), 1);
  put(SETTING_PASSWORD_PINBYPASS, "4321");
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_PINBYPASS, "0000"), 0);
  EXPECT_EQ(setting(SETTING_PASSWORD_PINBYPASS).rfind("$p1$", 0), 0u);
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_PINBYPASS, "4321"), 1);
  // Writers go through one function; other keys pass unchanged.
  ASSERT_EQ(PutCfgSetting(SETTING_PASSWORD_TEST, "99999", 5), 0);
  EXPECT_EQ(setting(SETTING_PASSWORD_TEST).rfind("$p1$", 0), 0u);
  ASSERT_EQ(PutCfgSetting("TERMINAL.NAME", "shop", 4), 0);
  EXPECT_EQ(setting("TERMINAL.NAME"), "shop");
  // Resetting the user password to the factory one copies its hash.
  put(SETTING_PASSWORD_FACTORY, "7396");
  ASSERT_EQ(CopyPasswordSetting(SETTING_PASSWORD_USER, SETTING_PASSWORD_FACTORY), 0);
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_USER, "7396"), 1);
  put(SETTING_PASSWORD_ADMIN, "111111");
  HashPlainPasswords();
  for (const char *k : {SETTING_PASSWORD_ADMIN, SETTING_PASSWORD_FACTORY})
    EXPECT_EQ(setting(k).rfind("$p1$", 0), 0u) << k;
  // A missing or empty setting matches nothing.
  put(SETTING_PASSWORD_ADMIN, "");
  EXPECT_EQ(CheckPassword(SETTING_PASSWORD_ADMIN, "0000"), 0);
  EXPECT_EQ(CheckPassword("TERMINAL.PASSWORDS.NONE", "0000"), 0);
}

// Five digits of HMAC-SHA-256 computed by openssl, truncated as in HOTP.
std::string opensslCode(const std::string &key, const std::string &message) {
  char path[] = "/tmp/zav-hmac-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, message.data(), message.size()), (ssize_t)message.size());
  close(fd);
  std::string cmd = "openssl dgst -sha256 -hmac '" + key + "' -binary " + path + " | od -An -tx1 -v";
  FILE *p = popen(cmd.c_str(), "r");
  std::vector<unsigned> mac;
  unsigned b;
  while (fscanf(p, "%x", &b) == 1) mac.push_back(b);
  pclose(p);
  unlink(path);
  EXPECT_EQ(mac.size(), 32u);
  if (mac.size() != 32) return "";
  int off = mac[31] & 15;
  unsigned v = (mac[off] & 0x7F) << 24 | mac[off + 1] << 16 | mac[off + 2] << 8 | mac[off + 3];
  char out[8];
  snprintf(out, sizeof out, "%05u", v % 100000);
  return out;
}

TEST(ServiceCode, KeyedOnTheTerminalSecret) {
  char now[6], before[6], day[6];
  put(SETTING_SERVICE_KEY, "");
  EXPECT_EQ(MakeServiceCodes("005000000001", "20260101", "1000", now, before, day), -1);
  EXPECT_STREQ(now, "");
  put(SETTING_SERVICE_KEY, "s3cret-terminal-key");
  ASSERT_EQ(MakeServiceCodes("005000000001", "20260101", "1000", now, before, day), 0);
  EXPECT_EQ(std::string(now), opensslCode("s3cret-terminal-key", "M|005000000001|202601011000"));
  EXPECT_EQ(std::string(before), opensslCode("s3cret-terminal-key", "M|005000000001|202601010959"));
  EXPECT_EQ(std::string(day), opensslCode("s3cret-terminal-key", "D|005000000001|20260101"));
  // The minute before midnight belongs to the day before.
  ASSERT_EQ(MakeServiceCodes("005000000001", "20260301", "0000", now, before, day), 0);
  EXPECT_EQ(std::string(before), opensslCode("s3cret-terminal-key", "M|005000000001|202602282359"));
  // Another serial number or another secret gives other codes.
  char other[6], o2[6], o3[6];
  MakeServiceCodes("005000000002", "20260301", "0000", other, o2, o3);
  EXPECT_STRNE(other, now);
  put(SETTING_SERVICE_KEY, "another-key");
  MakeServiceCodes("005000000001", "20260301", "0000", other, o2, o3);
  EXPECT_STRNE(other, now);
}

// The serial number of the simulated terminal, padded to 12 as the prompt pads it.
std::string serial12() {
  char sn[16] = {};
  sys_get_sn(sn, 13);
  std::string s(sn);
  return std::string(12 - s.size(), '0') + s;
}

std::string codeNow(int which) {
  char date[9], time[7], now[6], before[6], day[6];
  GetDateTimeStamp(date, time);
  MakeServiceCodes(serial12().c_str(), date, std::string(time, 4).c_str(), now, before, day);
  return which == 0 ? now : which == 1 ? before : day;
}

std::vector<std::pair<int, int>> typing(const std::string &text, int first = 150) {
  std::vector<std::pair<int, int>> keys;
  for (char c : text) keys.push_back({keys.empty() ? first : 40, c});
  keys.push_back({40, KEY_ENTER});
  return keys;
}

int admin(const std::string &entry) {
  // A key after the error box is up ends its 3 s wait early.
  auto keys = typing(entry);
  keys.push_back({1500, KEY_CANCEL});
  int r;
  {
    st::Typist t(keys);
    r = PromptForAdminPassword("تنظیمات");
  }
  kbFlush();  // the closing key is left over when no box came
  return r;
}

TEST(AdminPrompt, TriesAndBlockOverTime) {
  put(SETTING_SERVICE_KEY, "s3cret-terminal-key");
  put("TERMINAL.PASSWORDS.TRYINGCOUNT", "3");
  put("TERMINAL.PASSWORDS.UNBLOCKDATE", "");
  put("TERMINAL.PASSWORDS.UNBLOCKTIME", "");
  struct Step {
    int h, mi;
    const char *entry;  // nullptr: the prompt must not ask
    int result;
    const char *triesAfter;
  } steps[] = {
      {10, 30, "11111", -1, "2"}, {10, 40, "22222", -1, "1"},
      {10, 55, "33333", -1, "0"}, {11, 5, nullptr, -1, "0"},  // 10 minutes after the third wrong entry
      {11, 24, nullptr, -1, "0"},                             // a block set at 10:55 still holds at 11:24
      {11, 25, "", -3, "3"},                                  // and ends at 11:25: the prompt asks again (cancelled)
      {11, 26, "1234", -1, "2"},                              // four digits are never a service code
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(testing::Message() << s.h << ":" << s.mi);
    setClock(2026, 5, 10, s.h, s.mi);
    kbFlush();
    int r;
    if (!s.entry) {
      st::Typist t({{1500, KEY_CANCEL}});  // ends the blocked box early
      r = PromptForAdminPassword("تنظیمات");
    } else if (!*s.entry) {
      st::Typist t({{150, KEY_CANCEL}});
      r = PromptForAdminPassword("تنظیمات");
    } else {
      r = admin(s.entry);
    }
    EXPECT_EQ(r, s.result);
    EXPECT_EQ(setting("TERMINAL.PASSWORDS.TRYINGCOUNT"), s.triesAfter);
  }
  EXPECT_EQ(setting("TERMINAL.PASSWORDS.UNBLOCKTIME"), "1126");
  EXPECT_EQ(setting("TERMINAL.PASSWORDS.UNBLOCKDATE"), "20260510");

  // The code of this minute and of the minute before pass and restore three tries.
  setClock(2026, 5, 10, 12, 0);
  EXPECT_EQ(admin(codeNow(0)), 0);
  EXPECT_EQ(setting("TERMINAL.PASSWORDS.TRYINGCOUNT"), "3");
  EXPECT_EQ(admin(codeNow(1)), 0);
  EXPECT_EQ(admin(codeNow(2)), 0);  // the day code with its check digit
  std::string wrongCheck = codeNow(2);
  wrongCheck[4] = wrongCheck[4] == '9' ? '0' : wrongCheck[4] + 1;
  EXPECT_EQ(admin(wrongCheck), -1);

  // A block set at 23:50 ends when the date changes.
  put("TERMINAL.PASSWORDS.TRYINGCOUNT", "0");
  put("TERMINAL.PASSWORDS.UNBLOCKDATE", "20260510");
  put("TERMINAL.PASSWORDS.UNBLOCKTIME", "2350");
  setClock(2026, 5, 10, 23, 59);
  {
    st::Typist t({{1500, KEY_CANCEL}});
    EXPECT_EQ(PromptForAdminPassword("تنظیمات"), -1);
  }
  setClock(2026, 5, 11, 0, 0);
  {
    st::Typist t({{150, KEY_CANCEL}});
    EXPECT_EQ(PromptForAdminPassword("تنظیمات"), -3);
  }
  EXPECT_EQ(setting("TERMINAL.PASSWORDS.TRYINGCOUNT"), "3");
  // An empty counter counts as no tries left; with no date stored the block has ended.
  put("TERMINAL.PASSWORDS.TRYINGCOUNT", "");
  put("TERMINAL.PASSWORDS.UNBLOCKDATE", "");
  {
    st::Typist t({{150, KEY_CANCEL}});
    EXPECT_EQ(PromptForAdminPassword("تنظیمات"), -3);
  }
  // The test password runs the switch-over and gives -3 without counting a try.
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_TEST, "98765"), 0);
  EXPECT_EQ(admin("98765"), -3);
  EXPECT_EQ(setting("TERMINAL.PASSWORDS.TRYINGCOUNT"), "3");
  // Without a terminal secret no service code exists.
  put(SETTING_SERVICE_KEY, "");
  EXPECT_EQ(admin(std::string("00000")), -1);
}

TEST(OtherPrompts, ConfigFactoryAndUser) {
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_PINBYPASS, "1111"), 0);
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_USER, "2222"), 0);
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_FACTORY, "7396"), 0);
  auto prompt = [](int (*fn)(const char *), const std::string &entry) {
    auto keys = typing(entry);
    keys.push_back({1500, KEY_CANCEL});
    int r;
    {
      st::Typist t(keys);
      r = fn("رمز");
    }
    kbFlush();
    return r;
  };
  put("TERMINAL.FACTORYMODE", "0");
  EXPECT_EQ(prompt(PromptForConfigPassword, "1111"), 0);
  EXPECT_EQ(prompt(PromptForConfigPassword, "2222"), -1);
  put("TERMINAL.FACTORYMODE", "1");
  EXPECT_EQ(prompt(PromptForConfigPassword, "2222"), 0);
  EXPECT_EQ(prompt(PromptForConfigPassword, "1111"), -1);
  EXPECT_EQ(prompt(PromptForFactoryPassword, "7396"), 0);
  EXPECT_EQ(prompt(PromptForFactoryPassword, "7397"), -1);
  EXPECT_EQ(prompt(PromptForUserPassword, "2222"), 0);
  EXPECT_EQ(prompt(PromptForUserPassword, "22222"), -1);
  {
    st::Typist t({{150, KEY_CANCEL}});
    EXPECT_EQ(PromptForUserPassword("رمز"), -3);
  }
}

TEST(TextEntry, LatinMultiTap) {
  struct Case {
    std::vector<std::pair<int, int>> keys;
    const char *initial;
    int result;
    const char *text;
  } cases[] = {
      {{{100, '2'}, {100, '2'}, {100, '2'}, {1200, '2'}, {50, KEY_ENTER}}, "", 1, "b2"},
      {{{100, KEY_ALPHA}, {100, '6'}, {100, '6'}, {50, KEY_ENTER}}, "", 1, "M"},
      {{{100, KEY_ENTER}}, "", 1, ""},
      {{{100, '5'}, {50, KEY_CANCEL}}, "ab", 0, "ab"},
      {{{100, KEY_BACKSPACE}, {50, KEY_ENTER}}, "ab", 1, "a"},
      // Full: key 3 adds nothing and must not step the 2 typed before.
      {{{100, '2'}, {1200, '3'}, {100, '3'}, {50, KEY_ENTER}}, "x", 1, "x2"},
  };
  for (auto &c : cases) {
    char buf[3] = {};
    snprintf(buf, sizeof buf, "%s", c.initial);
    kbFlush();
    {
      st::Typist t(c.keys);
      EXPECT_EQ(GetLatinText(buf, 2, 0, "APN"), c.result);
    }
    EXPECT_STREQ(buf, c.text);
  }
  // Key 0 pressed 21 times quickly comes back to the digit.
  std::vector<std::pair<int, int>> keys(21, {60, '0'});
  keys.push_back({60, KEY_ENTER});
  char buf[8] = "";
  kbFlush();
  {
    st::Typist t(keys);
    EXPECT_EQ(GetLatinText(buf, 7, 0, "APN"), 1);
  }
  EXPECT_STREQ(buf, "0");
  // A key already waiting refuses the entry at once; ten quiet seconds end it.
  st::sendKey('1');
  EXPECT_EQ(GetLatinText(buf, 7, 0, "APN"), 0);
  kbFlush();
  unsigned t0 = st::now();
  EXPECT_EQ(GetLatinText(buf, 7, 0, "APN"), 0);
  EXPECT_GE(st::now() - t0, 10000u);
}

TEST(TextEntry, DateEntryAcceptsLaterYears) {
  struct Case {
    const char *digits;
    int result;
    const char *y, *m, *d;
  } cases[] = {
      {"14020115", 1, "1402", "01", "15"},        {"13900101", 0, nullptr, nullptr, nullptr},
      {"14250701", 1, "1425", "07", "01"},        {"14991231", 1, "1499", "12", "31"},
      {"15000101", 0, nullptr, nullptr, nullptr}, {"140213", 0, nullptr, nullptr, nullptr},
      {"140", 0, nullptr, nullptr, nullptr},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.digits);
    std::vector<std::pair<int, int>> keys;
    for (const char *p = c.digits; *p; p++) keys.push_back({150, *p});
    keys.push_back({150, KEY_ENTER});
    if (!c.result) keys.push_back({1200, KEY_CANCEL});  // ends the error box
    char buf[9] = "", y[5] = "", m[3] = "", d[3] = "";
    kbFlush();
    st::Typist t(keys);
    EXPECT_EQ(GetDate(buf, 0, 0, "گزارش", y, m, d), c.result);
    if (c.result) {
      EXPECT_STREQ(y, c.y);
      EXPECT_STREQ(m, c.m);
      EXPECT_STREQ(d, c.d);
    }
  }
  // Key 5 twice within 100 ms is one 5. The second goes right behind the first,
  // so that only the screen's redraw lies between them, not a loaded machine's sleep.
  char buf[9] = "", y[5], m[3], d[3];
  kbFlush();
  {
    st::Typist t({{100, '5'}, {0, '5'}, {50, KEY_CANCEL}});
    EXPECT_EQ(GetDate(buf, 0, 0, "گزارش", y, m, d), 0);
  }
  EXPECT_STREQ(buf, "5");
  EXPECT_TRUE(DateCheckYear("1408"));
  EXPECT_TRUE(DateCheckYear("1450"));
  EXPECT_FALSE(DateCheckYear("1393"));
  EXPECT_FALSE(DateCheckYear("140"));
  EXPECT_FALSE(DateCheckMonth("13"));
  EXPECT_FALSE(DateCheckDay("0"));
}

}  // namespace
