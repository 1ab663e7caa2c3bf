// Sockets, PPP sessions and the interface query of the library, on a
// simulated terminal root of their own.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "network.h"
#include "simtest.h"
#include "system.h"

// Drives the library's PPP, interface, socket and radio calls and checks return codes, filled-in
// results and lines of the device log. Inputs the library reads from files are planted below the
// root by writeFile, and what it did to the devices is read back from the log there. That log is
// shared and keeps growing, so a test takes a mark, its line count, before acting and looks only
// at what follows. Sessions opened by one case are closed before the next.
extern const std::string g_linkRoot;

namespace {

// Binding a reference does not read the string, so the order in which the two files' globals are
// built does not matter here.
const std::string &g_root = g_linkRoot;

// rel must begin with a slash, and the root itself must already exist: only the directories below
// it are made.
void writeFile(const std::string &rel, const std::string &text) {
  std::string path = g_root + rel;
  // The search starts past the slash that joins root and rel, so "/proc/net/route" makes proc,
  // then proc/net. A directory that is already there just makes mkdir fail, which is harmless.
  for (size_t i = g_root.size() + 1; (i = path.find('/', i)) != std::string::npos; i++)
    mkdir(path.substr(0, i).c_str(), 0755);
  // Opening truncates, so a second call replaces the text; the temporary stream closes at the end
  // of the statement, before the library reads the file.
  std::ofstream(path, std::ios::binary) << text;
}

// The script a PPP session was opened with, as the device log shows it.
std::string loggedScript(size_t mark, std::string *openLine) {
  std::string script;
  for (const std::string &l : simtest::logSince(g_root, mark)) {
    if (l.rfind("ppp open ", 0) == 0 && openLine) *openLine = l;
    // 11 is the length of "ppp script ". Scripts of several sessions would run together, so the
    // mark must be taken right before the one login of interest.
    if (l.rfind("ppp script ", 0) == 0) script += l.substr(11) + "\n";
  }
  return script;
}

// The tabs and quotes are part of the expectation. The access point and the wireless dial number
// come out in upper case (0w2188 as 0W2188), while the modem's number keeps its case.
TEST(PppLogin, ScriptsOfTheThreeLinkTypesByteForByte) {
  struct Case {
    int type;
    const char *text;
    const char *device;
    std::string script;
  } cases[] = {
      {PPP_GPRS, "mcinet.ir", "/dev/mux1",
       "'ABORT' \t'NO CARRIER'\n'ABORT' \t'NO DIALTONE'\n'ABORT' \t'ERROR'\n'ABORT' \t'NO ANSWER'\n"
       "'ABORT' \t'BUSY'\n'ABORT' \t'Invalid Login'\n'ABORT' \t'Login incorrect'\n'TIMEOUT' \t'45'\n"
       "''   \t\t'\\d+++\\dAT'\n'OK'  \t\t'ATE0'\n'OK' \t\t'AT+CGDCONT=1,\"IP\",\"MCINET.IR\"'\n"
       "'OK' \t\t'ATD*99***1#'\n'CONNECT'  ''\n"},
      {PPP_WNET_DIAL, "0w2188", "/dev/mux1",
       "'ABORT' \t'NO CARRIER'\t\t\n'ABORT' \t'NO DIALTONE'\t\t\n'ABORT' \t'ERROR'\t\t\t\t\n"
       "'ABORT' \t'NO ANSWER'\t\t\t\n'ABORT' \t'BUSY'\t\t\t\t\n'TIMEOUT' \t'45'\t\t\t\t\n"
       "''   \t\t'AT'\t\t\t\t\n'OK'   \t'ATZ'\t\t\t\t\n'OK' \t\t'ATDT0W2188'\t\t\t\n'CONNECT'  ''\t\t\t\t\t\n"},
      {PPP_MODEM, "0w2188", "/dev/ttyS1",
       "ABORT\t\t\t'NO CARRIER'\nABORT\t\t\t'NO DIALTONE'\nABORT\t\t\t'ERROR'\nABORT\t\t\t'NO ANSWER'\n"
       "ABORT\t\t\t'BUSY'\nTIMEOUT\t\t'45'\n'' \t\t\t'ATZ'\n'OK'\t\t\t'ATH0'\n'OK'\t\t\t'ATDT0w2188'\n"
       "'CONNECT'\t\t''\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    size_t mark = simtest::logLines(g_root).size();
    ASSERT_EQ(PPPLogin(c.type, c.text, "user7", "secret-pw", 1, 45), 0);
    EXPECT_EQ(PPPCheck(c.type), 0);
    std::string open;
    EXPECT_EQ(loggedScript(mark, &open), c.script);
    EXPECT_EQ(open, std::string("ppp open ") + c.device + " user=user7 auth=1 timeout=45");
    uint32_t t0 = sysGetTimerCount();
    EXPECT_EQ(PPPLogout(c.type), 0);
    if (c.type == PPP_MODEM) {
      EXPECT_GE(sysGetTimerCount() - t0, 500u);  // the modem settles off
    }
    EXPECT_NE(PPPCheck(c.type), 0);
    // The whole log is searched, not just this session's part: the user name may be logged, the
    // password may not.
    std::string log = simtest::readFile(g_root + "/terminal.log");
    EXPECT_EQ(log.find("secret-pw"), std::string::npos);
  }
  // The modem is powered for its dial and off again after it.
  auto lines = simtest::logLines(g_root);
  std::string all;
  for (auto &l : lines) all += l + "\n";
  size_t on = all.find("modem power on"), open = all.find("ppp open /dev/ttyS1"), off = all.find("modem power off");
  EXPECT_LT(on, open);
  EXPECT_LT(open, off);
  // A missing line gives npos, the largest value, so the two comparisons above fail if the first
  // or second is missing, but would pass without a power off; this check covers that.
  EXPECT_NE(off, std::string::npos);
}

TEST(PppLogin, ValuesThatCannotStandInAScriptAreRefused) {
  size_t mark = simtest::logLines(g_root).size();
  EXPECT_EQ(PPPLogin(PPP_GPRS, "apn\"'x", "", "", 1, 30), -EINVAL);
  EXPECT_EQ(PPPLogin(PPP_GPRS, "apn\nOK", "", "", 1, 30), -EINVAL);
  EXPECT_EQ(PPPLogin(PPP_GPRS, "a b", "", "", 1, 30), -EINVAL);
  EXPECT_EQ(PPPLogin(PPP_GPRS, "", "", "", 1, 30), -EINVAL);
  EXPECT_EQ(PPPLogin(PPP_WNET_DIAL, "021.88", "", "", 1, 30), -EINVAL);
  EXPECT_EQ(PPPLogin(PPP_MODEM, "1234'", "", "", 1, 30), -EINVAL);
  EXPECT_EQ(PPPLogin(PPP_GPRS, std::string(64, 'a').c_str(), "", "", 1, 30), -E2BIG);  // not cut to 63
  EXPECT_EQ(PPPLogin(2, "x", "", "", 1, 30), -22);
  EXPECT_EQ(PPPCheck(7), -22);
  EXPECT_EQ(PPPLogout(7), -22);
  // Must stay ahead of the login below, which does open a session after the same mark.
  for (auto &l : simtest::logSince(g_root, mark)) EXPECT_NE(l.rfind("ppp open", 0), 0u) << l;
  // The longest value that fits is taken whole.
  ASSERT_EQ(PPPLogin(PPP_GPRS, std::string(63, 'a').c_str(), "", "", 1, 30), 0);
  EXPECT_NE(loggedScript(mark, nullptr).find("\"" + std::string(63, 'A') + "\""), std::string::npos);
  EXPECT_EQ(PPPLogout(PPP_GPRS), 0);
}

// Gives an empty string when there is nothing but lo. The name is copied before the list that
// holds it is freed.
std::string firstInterface() {
  struct if_nameindex *idx = if_nameindex();
  std::string name;
  for (auto *i = idx; i && i->if_index; i++)
    if (strcmp(i->if_name, "lo") != 0) {
      name = i->if_name;
      break;
    }
  if (idx) if_freenameindex(idx);
  return name;
}

TEST(NetGetTCPIPCfg, ReadsRouteResolverAndSettingsFiles) {
  std::string ifname = firstInterface();
  if (ifname.empty()) GTEST_SKIP() << "no interface but lo";
  // Addresses are hex in little-endian order: 0101A8C0 is 192.168.1.1. The other rows are decoys:
  // another interface's default route, a line too short to parse, and this interface's route to a
  // network rather than the default.
  writeFile("/proc/net/route",
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
            "other0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
            "short line\n" +
                ifname + "\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" + ifname +
                "\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
  writeFile("/etc/resolv.conf",
            "# comment\nsearch example\nnameserver 10.0.0.53\nnameserver 10.0.0.54\n"
            "nameserver 10.0.0.55\n");
  // The other section's dhcp=0 must not be taken, and spaces around the equals sign are allowed.
  writeFile("/etc/network.ini", "[other0]\ndhcp=0\n[" + ifname + "]\nip=1.2.3.4\ndhcp = 1\n");
  NetTcpIpCfg cfg;
  // A non-zero fill shows up any checked field the call fails to write.
  memset(&cfg, 0xAA, sizeof cfg);
  ASSERT_EQ(NetGetTCPIPCfg(2, &cfg), 0);
  EXPECT_EQ(cfg.dhcp, 1u);
  EXPECT_EQ(cfg.gateway, inet_addr("192.168.1.1"));
  EXPECT_EQ(cfg.dns1, inet_addr("10.0.0.53"));
  EXPECT_EQ(cfg.dns2, inet_addr("10.0.0.54"));

  // Missing files give zeros, not stale values.
  writeFile("/etc/resolv.conf", "");
  writeFile("/etc/network.ini", "garbage");
  // The row breaks off after the gateway column, so even the zero gateway comes from an incomplete
  // line. cfg still holds the first round's values, which the zeros below must have replaced.
  writeFile("/proc/net/route", "Iface\n" + ifname + "\t00000000\n");
  ASSERT_EQ(NetGetTCPIPCfg(2, &cfg), 0);
  EXPECT_EQ(cfg.dhcp, 0u);
  EXPECT_EQ(cfg.gateway, 0u);
  EXPECT_EQ(cfg.dns1 | cfg.dns2, 0u);

  // WiFi needs the interface listed as wireless.
  writeFile("/proc/net/wireless", "Inter-| sta-|\n face | tus |\n  nowifi0: 0000 0 0 0\n");
  // On Linux -19 is -ENODEV, -22 is -EINVAL and -13 is -EACCES.
  EXPECT_EQ(NetGetTCPIPCfg(3, &cfg), -19);
  writeFile("/proc/net/wireless", "Inter-| sta-|\n face | tus |\n  " + ifname + ": 0000 0 0 0\n");
  EXPECT_EQ(NetGetTCPIPCfg(3, &cfg), 0);
  EXPECT_EQ(NetGetTCPIPCfg(1, &cfg), -19);
  EXPECT_EQ(NetGetTCPIPCfg(4, &cfg), -22);
  EXPECT_EQ(NetGetTCPIPCfg(2, nullptr), -22);
  EXPECT_EQ(NetSetTCPIPCfg(2, &cfg), -13);
}

TEST(Sockets, ResultsOfTheWrappers) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  close(fds[1]);
  NetClose(fds[0]);
  char b[4];
  // EBADF proves NetClose really closed the descriptor. Nothing may open one in between, since the
  // number would be reused.
  EXPECT_EQ(NetRecv(fds[0], b, sizeof b, 0), -EBADF);

  sockaddr_in sa{};
  EXPECT_EQ(SockAddrset(reinterpret_cast<sockaddr *>(&sa), "300.1.2.3", 80), -1);
  EXPECT_EQ(SockAddrset(reinterpret_cast<sockaddr *>(&sa), "host", 80), -1);
  EXPECT_EQ(SockAddrset(nullptr, "1.2.3.4", 80), -22);
  ASSERT_EQ(SockAddrset(reinterpret_cast<sockaddr *>(&sa), "127.0.0.9", 8583), 0);
  char ip[16];
  unsigned short port = 0;
  EXPECT_EQ(SockAddrget(reinterpret_cast<sockaddr *>(&sa), ip, &port), 0);
  EXPECT_STREQ(ip, "127.0.0.9");
  EXPECT_EQ(port, 8583);
  EXPECT_EQ(SockAddrget(nullptr, ip, &port), -22);

  char out[16] = "untouched";
  // The .invalid domain is reserved and never resolves; a failure must leave the buffer alone.
  EXPECT_EQ(WnetDnsResolve("no-such-host.invalid", out, sizeof out), -1);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(WnetDnsResolve("127.0.0.7", out, sizeof out), 0);
  EXPECT_STREQ(out, "127.0.0.7");
  // The address has 9 characters and needs 10 with its terminator.
  EXPECT_EQ(WnetDnsResolve("127.0.0.7", out, 9), -1);  // does not fit: a failure, not a cut address

  // Starts non-empty so that the check below shows the failed call cleared it.
  char imei[8] = "x";
  errno = 0;
  EXPECT_EQ(WnetGetIMEI(imei), -1);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(imei[0], 0);
  EXPECT_EQ(WifiScanAP(nullptr, 0), -1);
}

TEST(WnetInit, PowersTheModuleOnWithinItsTime) {
  size_t mark = simtest::logLines(g_root).size();
  uint32_t t0 = sysGetTimerCount();
  EXPECT_EQ(WnetInit(5000), 0);
  EXPECT_LT(sysGetTimerCount() - t0, 5000u);
  auto lines = simtest::logSince(g_root, mark);
  // Stops the test here if lines are missing, as the next two index them.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "wnet power on");
  EXPECT_EQ(lines[1], "wnet init /var/mux0");
  EXPECT_EQ(WnetInit(0), -62);  // no time: nothing tried
}

}  // namespace
