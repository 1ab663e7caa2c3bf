// Response-code texts: every converter, for every code from -5 to 120 in both
// spellings and for codes that are not numbers, against the tables of the
// design document read at test time by resp_tables.py.
#include <stdio.h>

#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "RespTexts.h"
#include "host_env.h"

namespace {

struct Tables {
  std::map<std::tuple<std::string, int, int>, std::string> cell;  // kind, column, code -> "=text", "-", "?"
  std::map<std::string, std::string> fixed;                       // ok, failed, error
  std::map<std::pair<int, std::string>, std::pair<std::string, std::string>> cond;
};

std::vector<std::string> Split(const std::string &line) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

const Tables &DocTables() {
  static Tables t = [] {
    Tables r;
    const std::string cmd = "python3 '" ZAV_SOURCE_DIR "/tests/answers/resp_tables.py' '" ZAV_TABLES_FILE "'";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
      std::string line(buf);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      const auto f = Split(line);
      if ((f[0] == "screen" || f[0] == "receipt") && f.size() == 4)
        r.cell[{f[0], std::stoi(f[1]), std::stoi(f[2])}] = f[3];
      else if (f[0] == "fixed" && f.size() == 3)
        r.fixed[f[1]] = f[2];
      else if (f[0] == "cond" && f.size() == 5)
        r.cond[{std::stoi(f[1]), f[2]}] = {f[3], f[4]};
    }
    pclose(p);
    return r;
  }();
  return t;
}

struct Flags {
  const char *name;
  bool easy, darou;
  const char *saleStatus, *saleAlg;
};

// The rules, restated: a code is a number when the whole text is one; success
// only from "00", the code of an approval.
bool Number(const std::string &code, long *v) {
  static const std::regex number("\\s*[+-]?[0-9]+");
  if (!std::regex_match(code, number)) return false;
  *v = std::stol(code);
  return *v != 0 || code == "00";
}

std::string ExpectScreen(int col, const std::string &code, const Flags &fl, bool alg) {
  const Tables &t = DocTables();
  long v;
  if (Number(code, &v) && v >= 0 && v <= 99) {
    auto it = t.cell.find({"screen", col, static_cast<int>(v)});
    const std::string c = it == t.cell.end() ? "-" : it->second;
    if (c[0] == '=') return c.substr(1);
    if (c == "?") {
      const auto &two = t.cond.at({static_cast<int>(v), "screen"});
      const bool holds = v == 33 ? alg : (fl.easy || fl.darou);
      return holds ? two.first : two.second;
    }
  }
  return t.fixed.at("failed") + "\n" + code;
}

std::string ExpectReceipt(int col, const std::string &code, const Flags &fl) {
  const Tables &t = DocTables();
  if (code.empty()) return t.fixed.at("failed");
  long v;
  const bool number = Number(code, &v);
  if (number && v < 0 && col == 0) return t.fixed.at("failed");
  if (number && v == 0) return t.fixed.at("ok");
  if (number && v > 0 && v <= 93) {
    auto it = t.cell.find({"receipt", col, static_cast<int>(v)});
    const std::string c = it == t.cell.end() ? "-" : it->second;
    if (c[0] == '=') return c.substr(1) + " " + code;
    if (c == "?") {
      const auto &two = t.cond.at({static_cast<int>(v), "receipt"});
      return fl.easy || fl.darou ? two.first : two.second + " " + code;
    }
  }
  return t.fixed.at("error") + " " + code;
}

std::vector<std::string> Codes() {
  std::vector<std::string> codes;
  char b[16];
  for (int v = -5; v <= 120; ++v) {
    snprintf(b, sizeof b, "%d", v);
    codes.push_back(b);
    snprintf(b, sizeof b, "%02d", v);
    if (codes.back() != b) codes.push_back(b);
  }
  for (const char *odd : {"", "A", "AB", "0A", "5X", "X5", " 0", "+0", "-0", " 5", "+5", "000", "00 ", "\t7"})
    codes.push_back(odd);
  return codes;
}

using Conv = char *(*)(const char *, char *);

class RespTexts : public ::testing::Test {
 protected:
  HostEnv env_;
};

TEST_F(RespTexts, EveryConverterAndCodeMatchesTheTables) {
  const Tables &t = DocTables();
  ASSERT_GE(t.cell.size(), 380u) << "tables not read from " ZAV_TABLES_FILE;
  ASSERT_EQ(t.cond.size(), 4u);
  ASSERT_EQ(t.fixed.size(), 3u);
  const Conv screens[3] = {ConvRespCode1, ConvRespCodeSpecial, ConvRespCodeCampaign};
  const Conv receipts[3] = {ConvRespCode2, ConvRespCodeSpecialPrint, ConvRespCode3};
  const Flags flags[] = {{"plain", false, false, "0", "0"},
                         {"easy purchase", true, false, "0", "0"},
                         {"medicine purchase", false, true, "0", "0"},
                         {"sale algorithm 68", false, false, "1", "68"},
                         {"sale algorithm 69 and easy", true, false, "1", "69"},
                         {"sale algorithm 67", false, false, "1", "67"},
                         {"sale type 2, algorithm 68", false, false, "2", "68"}};
  const std::vector<std::string> codes = Codes();
  int checked = 0, wrong = 0;
  for (const Flags &fl : flags) {
    HostEnv::Key("SALE_TYPE.STATUS", fl.saleStatus);
    HostEnv::Key("SALE_ALGORITHM.NO", fl.saleAlg);
    g_TranObj.bEasyPurchase = fl.easy;
    g_TranObj.bIsAsanKharidDarou = fl.darou;
    const bool alg = std::string(fl.saleStatus) == "1" &&
                     (std::string(fl.saleAlg) == "68" || std::string(fl.saleAlg) == "69");
    for (const std::string &code : codes)
      for (int col = 0; col < 3; ++col)
        for (int receipt = 0; receipt < 2; ++receipt) {
          char out[RESP_TEXT_SIZE] = {};
          const std::string want = receipt ? ExpectReceipt(col, code, fl) : ExpectScreen(col, code, fl, alg);
          const char *got = (receipt ? receipts : screens)[col](code.c_str(), out);
          ++checked;
          if (got != out || want != out) {
            if (++wrong <= 20)
              ADD_FAILURE() << fl.name << ", " << (receipt ? "receipt" : "screen") << " table " << col << ", code \""
                            << code << "\": got \"" << out << "\", want \"" << want << "\"";
          }
        }
  }
  EXPECT_EQ(wrong, 0) << "of " << checked;
}

TEST_F(RespTexts, NoCodeButZerosReadsAsSuccess) {
  const std::string ok = DocTables().fixed.at("ok");
  const Conv all[6] = {ConvRespCode1, ConvRespCodeSpecial,      ConvRespCodeCampaign,
                       ConvRespCode2, ConvRespCodeSpecialPrint, ConvRespCode3};
  for (Conv c : all) {
    char out[RESP_TEXT_SIZE] = {};
    EXPECT_EQ(ok, c("00", out));
    for (const char *code : {"", "\x01", "  ", "0", "000", "0A", "O0", "-0", "+0", " 0", "0 ", "-1", "-3"}) {
      memset(out, 0, sizeof out);
      EXPECT_NE(ok, c(code, out)) << "\"" << code << "\"";
    }
  }
}

TEST_F(RespTexts, SmallBuffersTakeWholeCharactersOnly) {
  // The longest receipt text with its code does not fit 65 bytes.
  char out[80];
  for (size_t size : {1, 2, 3, 10, 33, 65}) {
    memset(out, 'x', sizeof out);
    ConvRespCode2("23", out, size);
    const size_t n = strlen(out);
    EXPECT_LT(n, size);
    EXPECT_EQ(out[size], 'x');
    char whole[RESP_TEXT_SIZE];
    ConvRespCode2("23", whole);
    EXPECT_EQ(std::string(whole).substr(0, n), out);
    EXPECT_NE(static_cast<unsigned char>(whole[n]) & 0xC0, 0x80) << "cut inside a character at " << size;
  }
  memset(out, 'x', sizeof out);
  ConvRespCode1("51", out, 0);  // nothing written
  EXPECT_EQ(out[0], 'x');
}

TEST(RespChecks, ValidatorsAndFormatter) {
  struct Row {
    int (*check)(const char *);
    const char *text;
    int want;
  };
  const Row rows[] = {
      {CheckDateText, "20240229", 0}, {CheckDateText, "20000229", 0}, {CheckDateText, "21000229", 1},
      {CheckDateText, "20230229", 1}, {CheckDateText, "20240431", 1}, {CheckDateText, "20241231", 0},
      {CheckDateText, "20241301", 1}, {CheckDateText, "20240100", 1}, {CheckDateText, "2024011", 1},
      {CheckTimeText, "235959", 0},   {CheckTimeText, "240000", 1},   {CheckTimeText, "126000", 1},
      {CheckTimeText, "12a000", 1},   {CheckYearMonth, "0312", 0},    {CheckYearMonth, "0313", 1},
      {CheckYearMonth, "0300", 1},    {CheckYearMonth, "03", 1},
  };
  for (const Row &r : rows) EXPECT_EQ(r.check(r.text), r.want) << r.text;
  char b[32];
  EXPECT_EQ(FormatHundredths(b, 12345), 6);
  EXPECT_STREQ(b, "123.45");
  FormatHundredths(b, 7);
  EXPECT_STREQ(b, "0.07");
  FormatHundredths(b, -105);
  EXPECT_STREQ(b, "-1.05");
  // 12345 weighted 2,3,4,5,6 from the right: 10+12+12+10+6 = 50, r = 6, check 5.
  EXPECT_EQ(CheckMod11Id("123455", 1), 1);
  EXPECT_EQ(CheckMod11Id("123454", 1), -1);
  EXPECT_EQ(CheckMod11Id("1234559", 2), 1);
  EXPECT_EQ(CheckMod11Id("123455", 3), -1);
  EXPECT_EQ(CheckMod11Id("12345", 1), -1);
  EXPECT_EQ(CheckMod11Id("123456789012345678901234567", 1), -1);
  EXPECT_EQ(CheckMod11Id("000060", 1), 1);    // 6 * 2 = 12, r 1: check 0
  EXPECT_EQ(CheckMod11Id("10000009", 1), 1);  // the weights start again at 2 after 7
}

}  // namespace
