// libvarn brings no library of its own into the process: DirectFB and the
// platform resolve from the program that loads it.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

TEST(Linkage, LibvarnNeedsOnlyTheCLibrary) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizer builds add their runtime";
#endif
  std::string cmd = "readelf -d '" ZAV_BINARY_DIR "/src/libvarn.so'";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> needed;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::string l = line;
    size_t a = l.find("(NEEDED)");
    if (a == std::string::npos) continue;
    size_t o = l.find('[', a), c = l.find(']', a);
    ASSERT_TRUE(o != std::string::npos && c != std::string::npos) << l;
    needed.push_back(l.substr(o + 1, c - o - 1));
  }
  ASSERT_EQ(pclose(p), 0);
  ASSERT_FALSE(needed.empty());
  for (const std::string &n : needed) {
    // The C library, its maths half and its dynamic loader (which holds the
    // thread-local storage entry the static C++ runtime calls).
    bool libc = n.rfind("libc.so.", 0) == 0 || n.rfind("libm.so.", 0) == 0 || n.rfind("ld-linux", 0) == 0;
    EXPECT_TRUE(libc) << "libvarn.so needs " << n;
  }
}
