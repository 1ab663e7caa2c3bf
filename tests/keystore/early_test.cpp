#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ZAVPOS.h"

// The program reads some settings before it initialises the store: those reads see
// the store file the last run left in the working directory.
TEST(KeyStoreEarly, ReadsBeforeInitialisationSeeTheLastStore) {
  std::string dir = ::testing::TempDir() + "earlyXXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::ofstream("INTERNALCFG.XML") << "<?xml version=\"1.0\"?>\n<config>\n"
                                      "  <key name=\"TERMINAL.BEEPKEYBOARD\" value=\"1\"/>\n</config>\n";
  EXPECT_EQ(GetCfgInt("TERMINAL.BEEPKEYBOARD"), 1);

  std::ofstream("ZAVPOS.txt") << "TERMINAL.BEEPKEYBOARD=0\n";
  ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", "ZAVPOS.txt",
                             [](void *, const char *k, const char *v) { return PutCfgData(k, v, 1) + 1; }),
            0);
  EXPECT_EQ(GetCfgInt("TERMINAL.BEEPKEYBOARD"), 0);
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}
