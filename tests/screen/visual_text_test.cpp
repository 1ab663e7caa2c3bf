// Visual-order conversion against the fribidi command line, the ring of slots,
// the host code-page converter and the reversers.
#include "VisualText.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ShellQuote(const std::string &s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// The fribidi tool with a right-to-left base, which keeps the U+FEFF fillers of its
// ligatures; the terminal drops them.
std::string FribidiCli(const std::string &text) {
  std::string cmd = "printf '%s\\n' " + ShellQuote(text) + " | fribidi --nopad --nobreak --rtl --charset UTF-8";
  FILE *p = popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The marks and joiners the terminal drops after reordering and shaping.
  for (std::string mark :
       {"\xEF\xBB\xBF", "\u200C", "\u200D", "\u200E", "\u200F", "\u061C", "\u202B", "\u202C", "\u2067", "\u2069"})
    for (size_t at; (at = out.find(mark)) != std::string::npos;) out.erase(at, mark.size());
  return out;
}

std::string U8(std::initializer_list<uint32_t> cps) {
  std::string s;
  for (uint32_t cp : cps) {
    if (cp < 0x80) s += (char)cp;
    else if (cp < 0x800) {
      s += (char)(0xC0 | (cp >> 6));
      s += (char)(0x80 | (cp & 0x3F));
    } else {
      s += (char)(0xE0 | (cp >> 12));
      s += (char)(0x80 | ((cp >> 6) & 0x3F));
      s += (char)(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

size_t Utf8Chars(const std::string &s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(ConvTextForDisp, MatchesFribidiCommandLine) {
  const char *sentences[] = {
      "سلام دنیا",
      "مبلغ 2,500,000 ريال",
      "شماره پایانه 12345678",
      "ارتباط از طریق شبکه TCP/IP با پورت 8080",
      "رمز را وارد کنید\u200E",
      " رمز را وارد کنید\u200E",
      "لطفا کارت را بکشید",
      "می\u200Cخواهم (خرید) با کارت VISA شماره ۱۲۳۴",
      "تاریخ ۱۴۰۲/۰۱/۱۵ ساعت 10:30",
      "خطا: کد 51 - موجودی کافی نیست!",
      "لا اله الا الله",
      "TPDU 6000000000",
      "abc 123",
      "کالای دیگری دارید؟",
      "در حال چاپ گزارش",
      "*اعتبار سوخت ناکافی*",
  };
  for (const char *s : sentences) {
    SCOPED_TRACE(s);
    const char *vis = ConvTextForDisp(s);
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(std::string(vis), FribidiCli(s));
    EXPECT_EQ(std::string(vis).find("\xEF\xBB\xBF"), std::string::npos);
  }
}

TEST(ConvTextForDisp, NoMarkOrJoinerIsLeft) {
  // Prompts that end in a left-to-right mark, joiners, embeddings and isolates.
  const char *texts[] = {
      " رمز را وارد کنید\u200E",
      "لطفا رمز را وارد نمایید\u200E",
      " رمز کارت را وارد کنید\u200E",
      "\u200Fمبلغ\u200F 1000",
      "می\u200Cخواهم",
      "بانک\u200D",
      "\u202Bکد 12\u202C",
      "کد \u2067ABC\u2069",
      "\u061C123",
  };
  for (const char *t : texts) {
    SCOPED_TRACE(t);
    std::string vis = ConvTextForDisp(t);
    ASSERT_FALSE(vis.empty());
    for (const char *mark : {"\u200C", "\u200D", "\u200E", "\u200F", "\u202B", "\u202C", "\u2067", "\u2069", "\u061C"})
      EXPECT_EQ(vis.find(mark), std::string::npos) << "a mark is left";
    EXPECT_EQ(vis, FribidiCli(t));
  }
  // A mark at the end of a prompt changes nothing but leaves it.
  EXPECT_STREQ(ConvTextForDisp(" رمز را وارد کنید\u200E"), ConvTextForDisp(" رمز را وارد کنید"));
  // The joiner still keeps its letters apart (or together) while shaping.
  EXPECT_NE(std::string(ConvTextForDisp("می\u200Cخواهم")), std::string(ConvTextForDisp("میخواهم")));
}

TEST(ConvTextForDisp, LinesKeepTheirOrder) {
  const std::string first = "عملیات ناموفق", second = "کد 51";
  std::string vis = ConvTextForDisp((first + "\n" + second).c_str());
  EXPECT_EQ(vis, FribidiCli(first) + "\n" + FribidiCli(second));
  std::string three = ConvTextForDisp("الف\n\nabc 12\n");
  EXPECT_EQ(three, FribidiCli("الف") + "\n\nabc 12\n");
}

TEST(ConvTextForDisp, LeftToRightTextIsUnchanged) {
  for (const char *s : {"1234567890", "abc def", "TPDU: 6000000000", "x"}) EXPECT_STREQ(ConvTextForDisp(s), s);
}

TEST(ConvTextForDisp, NullEmptyAndRing) {
  EXPECT_EQ(ConvTextForDisp(nullptr), nullptr);
  // NULL takes no slot: the 49 conversions after it come round to the first again.
  char *first = ConvTextForDisp("");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "");
  EXPECT_EQ(ConvTextForDisp(nullptr), nullptr);
  char *a = ConvTextForDisp("a1");
  std::set<char *> seen{first, a};
  for (int i = 0; i < 47; i++) {
    char *p = ConvTextForDisp("zz");
    EXPECT_STREQ(a, "a1");
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 49u);
  EXPECT_EQ(ConvTextForDisp("b2"), first);  // the 50th conversion reuses the first slot
  EXPECT_STREQ(a, "a1");                    // the second one is still intact
}

TEST(ConvTextForDisp, BomFillersDropped) {
  // Two U+FEFF side by side, and the filler of a lam-alef ligature.
  std::string s =
      "a\xEF\xBB\xBF\xEF\xBB\xBF"
      "b";
  EXPECT_STREQ(ConvTextForDisp(s.c_str()), "ab");
  std::string lamAlef = ConvTextForDisp("لا");
  EXPECT_EQ(lamAlef, U8({0xFEFB}));
}

TEST(ConvTextForDisp, LongTextsAreCutBetweenCharacters) {
  // 128 bytes of Farsi (64 letters) convert whole.
  std::string farsi128;
  for (int i = 0; i < 64; i++) farsi128 += "ن";
  EXPECT_EQ(std::string(ConvTextForDisp(farsi128.c_str())), FribidiCli(farsi128));
  // 129 bytes: the first 127 characters are shown (the character limit binds first).
  std::string ascii129(129, 'b');
  EXPECT_EQ(std::string(ConvTextForDisp(ascii129.c_str())), std::string(127, 'b'));
  // Farsi letters are two bytes: 100 of them become the first 64 (128 bytes), shaped.
  std::string farsi;
  for (int i = 0; i < 100; i++) farsi += "ب";
  std::string shown = ConvTextForDisp(farsi.c_str());
  EXPECT_EQ(Utf8Chars(shown), 64u);
  std::string prefix;
  for (int i = 0; i < 64; i++) prefix += "ب";
  EXPECT_EQ(shown, FribidiCli(prefix));
  // An odd byte count: the cut never falls inside a two-byte letter.
  std::string mixed = "a" + farsi;
  shown = ConvTextForDisp(mixed.c_str());
  EXPECT_EQ(shown, FribidiCli(mixed.substr(0, 127)));
  // A cut-off sequence at the end of the text does not make FriBidi read past it.
  EXPECT_NE(ConvTextForDisp("ab\xE0"), nullptr);
}

TEST(ConvLog2Vis, RefusesBadRequests) {
  char out[400];
  BidiTextRec rec;
  InitTextRec(&rec);
  EXPECT_EQ(rec.pszText, nullptr);
  EXPECT_EQ(rec.nLength, 0u);
  EXPECT_EQ(ConvLog2Vis(nullptr, out, sizeof out), -1);
  EXPECT_EQ(ConvLog2Vis(&rec, out, sizeof out), -1);
  std::string t(129, 'x');
  rec.pszText = t.c_str();
  rec.nLength = 129;
  EXPECT_EQ(ConvLog2Vis(&rec, out, sizeof out), -1);
  rec.nLength = 128;
  EXPECT_EQ(ConvLog2Vis(&rec, out, 128), -1);         // the output must be larger than the input
  EXPECT_EQ(ConvLog2Vis(&rec, out, sizeof out), -1);  // 128 characters is one too many
  rec.nLength = 127;
  EXPECT_EQ(ConvLog2Vis(&rec, out, sizeof out), 127);
  // Windows-1256 in and out: alef lam meem in that code page.
  const char cp1256[] = "\xC7\xE1\xE3";
  rec.pszText = cp1256;
  rec.nLength = 3;
  rec.nCharsetMode = 1;
  EXPECT_EQ(ConvLog2Vis(&rec, out, sizeof out), 3);
  EXPECT_EQ(strlen(out), 3u);
  // Left-to-right paragraph: Latin before Farsi stays on the left.
  std::string ltr = "ab ب";
  rec.pszText = ltr.c_str();
  rec.nLength = (unsigned)ltr.size();
  rec.nCharsetMode = 0;
  rec.nDirection = 1;
  EXPECT_EQ(ConvLog2Vis(&rec, out, sizeof out), 4);
  EXPECT_EQ(std::string(out), "ab " + U8({0xFE8F}));
}

TEST(StripBOMChars, RemovesEveryFiller) {
  uint32_t codes[] = {0xFEFF, 'a', 0xFEFF, 0xFEFF, 'b', 0xFEFF, 0};
  EXPECT_EQ(StripBOMChars(codes, 6), 2);
  EXPECT_EQ(codes[0], (uint32_t)'a');
  EXPECT_EQ(codes[1], (uint32_t)'b');
  EXPECT_EQ(codes[2], 0u);
  EXPECT_EQ(StripBOMChars(nullptr, 3), 0);
  EXPECT_EQ(StripBOMChars(codes, 0), 0);
  uint32_t shift[] = {'x', 'y', 'z', 0, 'q'};
  ShiftUcs4Left(shift, 1);
  EXPECT_EQ(shift[1], (uint32_t)'z');
  EXPECT_EQ(shift[2], 0u);
  EXPECT_EQ(shift[4], (uint32_t)'q');
}

TEST(ConvTextForDisp, RingSlotsAreTakenAtomically) {
  // 48 conversions from four threads: no slot is handed out twice and each keeps its text.
  std::vector<std::pair<char *, std::string>> results[4];
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t, &results] {
      for (int i = 0; i < 12; i++) {
        std::string s = "T" + std::to_string(t) + "-" + std::to_string(i);
        results[t].push_back({ConvTextForDisp(s.c_str()), s});
      }
    });
  for (auto &th : threads) th.join();
  std::set<char *> slots;
  for (auto &r : results)
    for (auto &[p, s] : r) {
      slots.insert(p);
      EXPECT_EQ(std::string(p), FribidiCli(s));
    }
  EXPECT_EQ(slots.size(), 48u);
}

struct FarsiCase {
  std::string host;  // display order
  std::string utf8;  // reading order
};

TEST(ConvFarsiToUtf8, CodePageSamples) {
  const FarsiCase cases[] = {
      {"\x92", U8({0xFE8F})},
      {"\x93\x92", U8({0xFE91, 0xFE8F})},
      // salam, written left to right as displayed: meem, alef, lam, seen.
      {"\xF4\x90\xF3\xA8", U8({0xFEB3, 0xFEDE, 0xFE8E, 0xFEE1})},
      {"abc", "cba"},
      {"\x81\x80"
       "2",
       U8({0x06F2, 0x06F0, 0x06F1})},
      {"9,;?", U8({0x061F, 0x061B, 0x060C, 0x06F9})},
      // yeh between two joining letters takes its medial form; alef with madda never joins.
      {"\x93\xFE\x93", U8({0xFE91, 0xFEF4, 0xFE90})},
      {"\x8D", U8({0xFE81})},
      // bytes outside the table stand for themselves
      {"\xB0\xC8", "\xC8\xB0"},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.host);
    char in[256];
    snprintf(in, sizeof in, "%s", c.host.c_str());
    char out[256];
    memset(out, 0x55, sizeof out);
    EXPECT_EQ(ConvFarsiToUtf8(in, out), (int)c.host.size());
    EXPECT_EQ(std::string(out), c.utf8);
    std::string rev(c.host.rbegin(), c.host.rend());
    EXPECT_EQ(std::string(in), rev);  // the caller's input is left reversed
  }
}

TEST(ConvFarsiToUtf8, LongNamesKeepTheirStart) {
  // 60 beh letters shape to 180 bytes: whole glyphs up to 127 bytes (42 letters) remain.
  std::string host(60, '\x93');
  char in[256];
  snprintf(in, sizeof in, "%s", host.c_str());
  char out[256];
  EXPECT_EQ(ConvFarsiToUtf8(in, out), 60);
  EXPECT_EQ(strlen(out), 126u);
  EXPECT_EQ(Utf8Chars(out), 42u);
  // 300 input bytes: the result length wraps at 256 and nothing overruns.
  std::string big(300, 'a');
  std::vector<char> bigIn(big.begin(), big.end());
  bigIn.push_back(0);
  EXPECT_EQ(ConvFarsiToUtf8(bigIn.data(), out), 300 % 256);
  EXPECT_EQ(strlen(out), 127u);
}

TEST(Joining, TablesAsGiven) {
  EXPECT_EQ(IsBeforeChasban(0x93), 1);
  EXPECT_EQ(IsBeforeChasban(0x92), 0);
  EXPECT_EQ(IsAfterChasban(0x92), 1);
  EXPECT_EQ(IsAfterChasban(0x90), 0);
  EXPECT_EQ(IsAfterChasban(0), 0);
  for (unsigned char c : {0x8D, 0x8E, 0x8F, 0x90, 0xA7, 0xC6, 0xC7, 0xE1, 0xE5, 0xFD}) {
    EXPECT_EQ(IsBeforeChasban(c), 0) << (int)c;
    EXPECT_EQ(IsAfterChasban(c), 0) << (int)c;
  }
  std::set<unsigned char> distinct(_AfterChasban, _AfterChasban + 61);
  EXPECT_EQ(distinct.size(), 58u);
}

TEST(Reverse, BytesAndCharacters) {
  char buf[1100];
  ReverseStrBuf("abc", buf);
  EXPECT_STREQ(buf, "cba");
  strcpy(buf, "hello");
  ReverseStrBuf(buf, buf);
  EXPECT_STREQ(buf, "olleh");
  std::string longer(300, 'x');
  ReverseStrBuf(longer.c_str(), buf);
  EXPECT_EQ(strlen(buf), 255u);

  ReverseUtf8Str("", buf);
  EXPECT_STREQ(buf, "");
  std::string t = "ab" + U8({0x06F1});
  ReverseUtf8Str(t.c_str(), buf);
  EXPECT_EQ(std::string(buf), U8({0x06F1}) + "ba");
  // Every UTF-8 length stays whole, in place too, including a four-byte character and
  // two-byte letters whose lead byte is neither 0xD8 nor 0xDB.
  std::string mix =
      "a"
      "\xD9\x85"
      "\xDA\xAF"
      "\xE2\x82\xAC"
      "\xF0\x9F\x98\x80"
      "z";
  strcpy(buf, mix.c_str());
  ReverseUtf8Str(buf, buf);
  EXPECT_EQ(std::string(buf),
            "z"
            "\xF0\x9F\x98\x80"
            "\xE2\x82\xAC"
            "\xDA\xAF"
            "\xD9\x85"
            "a");
  // A sequence cut short at the end keeps its bytes together.
  ReverseUtf8Str("a\xE2\x82", buf);
  EXPECT_EQ(std::string(buf),
            "\xE2\x82"
            "a");
  std::string huge(2000, 'q');
  ReverseUtf8Str(huge.c_str(), buf);
  EXPECT_EQ(strlen(buf), 1023u);
}

}  // namespace
