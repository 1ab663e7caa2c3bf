// Status helpers and the sale-type predicates on the real interfaces and store.
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "DeviceStatus.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

namespace {

// Gives either an address or a one-character state code such as LINK_DOWN. Clearing the buffer and
// bounding the length with strnlen keep stale bytes out of the comparison and the read inside
// LINK_STATE_SIZE.
std::string LinkState(const char *iface) {
  char out[LINK_STATE_SIZE];
  memset(out, 0, sizeof out);
  GetLinkState(iface, out);
  return std::string(out, strnlen(out, sizeof out));
}

// What `ip -4 -o addr show dev NAME` says the interface's first address is.
std::string AddressByIpTool(const char *iface) {
  std::string cmd = std::string("ip -4 -o addr show dev ") + iface + " 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char line[512] = "";
  std::string addr;
  if (fgets(line, sizeof line, p)) {
    const char *inet = strstr(line, " inet ");
    if (inet) {
      inet += 6;
      addr.assign(inet, strcspn(inet, "/ "));
    }
  }
  pclose(p);
  return addr;
}

TEST(LinkState, LoopbackGivesItsAddress) { EXPECT_EQ(LinkState("lo"), "127.0.0.1"); }

TEST(LinkState, EveryInterfaceAgreesWithTheIpTool) {
  struct if_nameindex *names = if_nameindex();
  ASSERT_NE(names, nullptr);
  // The array has no count: an entry with a null name ends it.
  for (struct if_nameindex *n = names; n->if_name; n++) {
    char state[32] = "";
    std::string path = std::string("/sys/class/net/") + n->if_name + "/operstate";
    FILE *f = fopen(path.c_str(), "r");
    if (f) {
      if (fscanf(f, "%31s", state) != 1) state[0] = 0;
      fclose(f);
    }
    std::string got = LinkState(n->if_name);
    std::string addr = AddressByIpTool(n->if_name);
    SCOPED_TRACE(n->if_name);
    // True when the state is neither word. The loopback device normally reads "unknown" while it
    // works, so that counts as up; an unreadable state stays empty and counts as down.
    if (strcmp(state, "up") && strcmp(state, "unknown")) {
      EXPECT_EQ(got, std::string(1, LINK_DOWN));
    } else if (addr.empty()) {
      EXPECT_EQ(got, std::string(1, LINK_UP_NO_ADDRESS));
    } else {
      EXPECT_EQ(got, addr);
    }
  }
  if_freenameindex(names);
}

TEST(LinkState, NamesThatAreNoInterfaceReadAsDown) {
  // Path pieces, shell text and a 22-character name, longer than the 15 characters Linux allows,
  // must give the same single code as an absent interface.
  const char *names[] = {
      "nosuchif0", "", ".", "..", "../lo", "lo/..", "lo; touch /tmp/x", "$(reboot)", "averyveryverylongname0"};
  for (const char *n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(LinkState(n), std::string(1, LINK_DOWN));
  }
  char out[LINK_STATE_SIZE] = "";
  GetLinkState(nullptr, out);
  EXPECT_EQ(out[0], LINK_DOWN);
}

TEST(TextHelpers, StripLeadingZerosCopy) {
  // A value of nothing but zeros keeps one of them, and empty input also becomes "0", so the
  // result is never empty.
  struct {
    const char *in, *out;
  } cases[] = {{"000120", "120"}, {"000", "0"}, {"", "0"}, {"5", "5"}, {"1000", "1000"}, {"0001002", "1002"}};
  for (auto &c : cases) {
    char dst[16];
    memset(dst, 0, sizeof dst);
    StripLeadingZerosCopy(c.in, dst);
    EXPECT_STREQ(dst, c.out) << c.in;
  }
}

TEST(TextHelpers, SkipLeadingChar) {
  struct {
    const char *in;
    char c;
    const char *out;
  } cases[] = {{"  ab ", ' ', "ab "}, {"xxx", 'x', ""}, {"abc", 'x', "abc"}, {"", 'x', ""}, {"00100", '0', "100"}};
  for (auto &c : cases) {
    char buf[16];
    snprintf(buf, sizeof buf, "%s", c.in);
    SkipLeadingChar(buf, c.c);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

// The text is a count, a second field, then date and amount pairs. It promises and holds 20 pairs,
// but the list stops at 12, whose pair is 14031201 and 12000.
TEST(DateAmountList, ReadsEntriesUpToTwelve) {
  std::string text = "20;x";
  for (int i = 1; i <= 20; i++)
    text += ";1403" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "01;" + std::to_string(i * 1000);
  AsanKharidList list;
  // A non-zero fill, so the count and the string ends checked below must come from the parser, not
  // from memory that happened to be clear.
  memset(&list, 0x55, sizeof list);
  ParseDateAmountList(text.c_str(), (int)text.size(), &list);
  EXPECT_EQ(list.nCount, 12);
  EXPECT_STREQ(list.entries[0].szDate, "14030101");
  EXPECT_STREQ(list.entries[0].szAmount, "1000");
  EXPECT_STREQ(list.entries[11].szDate, "14031201");
  EXPECT_STREQ(list.entries[11].szAmount, "12000");
}

TEST(DateAmountList, ShortAndOversizedFields) {
  // The count promises three; the text holds one and a half.
  std::string text = "3;;14030101;5000;14030201";
  AsanKharidList list;
  // The list starts uninitialised here, so the empty amount of the second entry and the empty date
  // of the third show that the parser clears what the text does not supply.
  ParseDateAmountList(text.c_str(), (int)text.size(), &list);
  EXPECT_STREQ(list.entries[0].szDate, "14030101");
  EXPECT_STREQ(list.entries[0].szAmount, "5000");
  EXPECT_STREQ(list.entries[1].szDate, "14030201");
  EXPECT_STREQ(list.entries[1].szAmount, "");
  EXPECT_STREQ(list.entries[2].szDate, "");
  // A field longer than its slot is refused, never cut into another value.
  text = "1;;14030101;1234567890123";
  // The same list is used again: the 5000 left from the parse before must give way to an empty
  // amount.
  ParseDateAmountList(text.c_str(), (int)text.size(), &list);
  EXPECT_STREQ(list.entries[0].szDate, "14030101");
  EXPECT_STREQ(list.entries[0].szAmount, "");
  // Only the given length is read.
  text = "1;;14030101;500;junk";
  // Fifteen characters end right after "500", so the last field is closed by the length instead of
  // a semicolon.
  ParseDateAmountList(text.c_str(), 15, &list);
  EXPECT_STREQ(list.entries[0].szAmount, "500");
}

TEST(HexDump, FramedRowsOfSixteen) {
  unsigned char data[20];
  // Bytes 0x3E to 0x51 are all printable, '>' to 'Q'. Twenty of them fill one row and leave four
  // for a second, which must be padded to keep the 80-column frame.
  for (int i = 0; i < 20; i++) data[i] = (unsigned char)(0x3E + i);
  testing::internal::CaptureStdout();
  DumpHex(data, 20);
  std::string out = testing::internal::GetCapturedStdout();
  std::string border = "+" + std::string(78, '-') + "+\n";
  std::string want = border + "| Offset  : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | 0123456789ABCDEF |\n" +
                     border +
                     "| 00000000: 3E 3F 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D | >?@ABCDEFGHIJKLM |\n"
                     "| 00000010: 4E 4F 50 51                                     | NOPQ             |\n" +
                     border;
  EXPECT_EQ(out, want);
}

// Gives each test its own key store in a temporary directory. g_TranObj is global and is not reset
// here, so a test sets bSaleType itself before relying on it.
class SaleTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "saletypesXXXXXX";
    // mkdtemp replaces the trailing X characters inside dir_ itself, so this must come before the
    // store's paths are built from it.
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
    ASSERT_EQ(InitializeConfig((dir_ + "/INTERNALCFG.XML").c_str(), (dir_ + "/none.txt").c_str(), nullptr), 0);
  }
  void TearDown() override { system(("rm -rf '" + dir_ + "'").c_str()); }
  void Put(const char *key, const char *value) { PutCfgData(key, value, (int)strlen(value)); }
  std::string dir_;
};

TEST_F(SaleTypes, PredicatesFollowStatusAndFlag) {
  int (*preds[])(void) = {IsSaleType2, IsSaleType3, IsSaleType5, IsSaleType6, IsSaleType7};
  int status[] = {2, 3, 5, 6, 7};
  for (int s = 0; s <= 8; s++) {
    Put("SALE_TYPE.STATUS", std::to_string(s).c_str());
    for (int flag = 0; flag <= 1; flag++) {
      g_TranObj.bSaleType = (uint8_t)flag;
      // With status 5 and the flag set only IsSaleType5 gives 1; with the flag clear all five give
      // 0. Statuses 0, 1, 4 and 8 match none of them.
      for (int p = 0; p < 5; p++) EXPECT_EQ(preds[p](), flag && s == status[p] ? 1 : 0) << s << " " << flag;
      // This one follows the status alone, whatever the flag is.
      EXPECT_EQ(IsSaleTypeStatus1(), s == 1 ? 1 : 0);
    }
  }
}

// IsSaleType8Alg5 also changes the store: when it holds, it turns TRANSACTION.PREDIAL to N. The
// setting is read after calls that return 0 to show they leave it at Y, and the call that succeeds
// comes last.
TEST_F(SaleTypes, TypeEightAlgorithmsAndPredialOff) {
  Put("SALE_TYPE.STATUS", "8");
  Put("TRANSACTION.PREDIAL", "Y");
  g_TranObj.bSaleType = 1;
  Put("SALE_ALGORITHM.NO", "40");
  EXPECT_EQ(IsSaleType8Alg40(), 1);
  EXPECT_EQ(IsSaleType8Alg5(), 0);
  EXPECT_EQ(GetCfgChar("TRANSACTION.PREDIAL"), 'Y');
  Put("SALE_ALGORITHM.NO", "5");
  EXPECT_EQ(IsSaleType8Alg40(), 0);
  g_TranObj.bSaleType = 0;
  EXPECT_EQ(IsSaleType8Alg5(), 0);
  EXPECT_EQ(GetCfgChar("TRANSACTION.PREDIAL"), 'Y');
  g_TranObj.bSaleType = 1;
  EXPECT_EQ(IsSaleType8Alg5(), 1);
  EXPECT_EQ(GetCfgChar("TRANSACTION.PREDIAL"), 'N');
}

}  // namespace
