// A terminal for the host-messaging tests: a scratch install directory with
// its key store and journals, the acquirer keys of the golden cases, a
// cleared record and the serial number 5000000001.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "HostDeps.h"
#include "HostLists.h"
#include "IsoCodec.h"
#include "ReqMakers.h"

class HostEnv {
 public:
  HostEnv() {
    setenv("TERMINAL_SERIAL", "5000000001", 1);
    unsetenv("TERMINAL_ROOT");
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) old_ = cwd;
    char tmpl[] = "/tmp/zavhostXXXXXX";
    if (!mkdtemp(tmpl)) abort();
    dir_ = tmpl;
    if (chdir(dir_.c_str()) != 0) abort();
    Reset();
  }
  ~HostEnv() {
    if (chdir(old_.c_str()) != 0) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }
  // A fresh store with the standard keys, empty journals and a cleared record.
  void Reset() {
    unlink("INTERNALCFG.XML");
    EXPECT_EQ(InitializeConfig("INTERNALCFG.XML", "", nullptr), 0);
    for (auto kv : kKeys) Key(kv[0], kv[1]);
    for (int id = 0; id < JOURNAL_COUNT; ++id)
      if (id != JOURNAL_NONE) unlink(REC_FILE_NAME[id]);
    Journal_Init();
    ClearTranObjs();
    memset(_VelmorCampaign, 0, sizeof _VelmorCampaign);
    memset(&g_SabadNaanObj, 0, sizeof g_SabadNaanObj);
    memset(_Field55, 0, sizeof _Field55);
    _Field55_Len = 0;
    memset(EMV_9F60, 0, sizeof EMV_9F60);
  }
  static void Key(const char *k, const char *v) { ASSERT_EQ(PutCfgData(k, v, static_cast<int>(strlen(v))), 0) << k; }

 private:
  static constexpr const char *kKeys[][2] = {
      {"TRANSACTION.STAN", "123"},      {"TRANSACTION.AUTO_RRN", "0"},
      {"ACQS._1.HOST.TID", "12345678"}, {"ACQS._1.HOST.MID", "123456789012345"},
      {"ACQS._1.HOST.NII", "0123"},     {"ACQS._1.HOST.TPDU", "6001230000"},
      {"TERMINAL.VERSION", "2.1"},
  };
  std::string old_, dir_;
};
