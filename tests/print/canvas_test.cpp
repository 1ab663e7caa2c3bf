// The print canvas primitives and the printer device, read back through the
// simulated printer's pictures and transcripts.
#include <string.h>

#include "PrintCanvas.h"
#include "PrintImages.h"
#include "PrintReceipt.h"
#include "Startup.h"
#include "VisualText.h"
#include "system.h"

#include <unistd.h>
#include <atomic>
#include <thread>
#include "print_env.h"
#include "skip_clock.h"

namespace {

// One job: open, clear, draw, print rows, close; returns the job.
template <class F>
pt::Job Draw(F body, int rows = -1) {
  int before = pt::jobCount();
  EXPECT_GE(OpenPrinter(0), 0);
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  Current_YValue = 0;
  body();
  PrintCanvas(rows < 0 ? Current_YValue : rows);
  EXPECT_EQ(ClosePrinter(), -1);
  EXPECT_EQ(pt::jobCount(), before + 1);
  return pt::job(pt::jobCount());
}

int InkLeft(const pt::Job &j, int y0, int y1) {
  for (int x = 0; x < j.width; ++x)
    for (int y = y0; y < y1 && y < j.height; ++y)
      if (j.at(x, y)) return x;
  return -1;
}
int InkRight(const pt::Job &j, int y0, int y1) {
  for (int x = j.width - 1; x >= 0; --x)
    for (int y = y0; y < y1 && y < j.height; ++y)
      if (j.at(x, y)) return x;
  return -1;
}

TEST(Canvas, AlignmentsUseThePrintersDotWidthNotTheCanvas) {
  pt::Job j = Draw([] {
    PrnFont(PF_COURBD25);
    PrintText("MMMM", ALIGN_CENTER);
    PrintLineFeed();
    PrintText("MMMM", ALIGN_LEFT);
    PrintLineFeed();
    PrintText("MMMM", ALIGN_RIGHT);
    PrintLineFeed();
  });
  EXPECT_EQ(j.width, 384);  // the head's width, whatever the canvas holds
  int h = nFontHeight;
  EXPECT_EQ(j.height, 3 * h);  // the rows asked for and no more
  int l = InkLeft(j, 0, h), r = InkRight(j, 0, h);
  EXPECT_NEAR((l + r) / 2.0, 192, 3);
  EXPECT_LE(InkLeft(j, h, 2 * h), 3);
  EXPECT_GE(InkRight(j, 2 * h, 3 * h), 380);
  ASSERT_EQ(j.lines.size(), 3u);
  EXPECT_EQ(j.lines[0].kind, "C");
  EXPECT_EQ(j.lines[1].row, h);
  EXPECT_EQ(j.lines[2].kind, "R");
  EXPECT_EQ(j.lines[0].font, "courbd.ttf:25");
}

TEST(Canvas, InverseBarIsDrawnOnceAndTheSecondTextStaysOnIt) {
  pt::Job j = Draw([] {
    PrnFont(PF_YEKAN27);
    SetInverse(1);
    PrintText("AB", ALIGN_LEFT);
    PrintText("CD", ALIGN_RIGHT);
    SetInverse(0);
    PrintLineFeed();
    PrintText("", ALIGN_CENTER);  // plain line: no bar
    PrintLineFeed();
  });
  int h = nFontHeight;
  // The bar spans the dot width; the texts are white holes in it.
  int black = 0, white = 0;
  for (int x = 0; x < j.width; ++x) (j.at(x, h / 2) ? black : white)++;
  EXPECT_GT(black, j.width * 8 / 10);
  EXPECT_GT(white, 0);  // the first text was not painted over by the second
  bool leftHole = false;
  for (int x = 0; x < 60; ++x)
    for (int y = 2; y < h - 2; ++y) leftHole |= !j.at(x, y);
  EXPECT_TRUE(leftHole);
  for (int x = 0; x < j.width; ++x) ASSERT_FALSE(j.at(x, h + h / 2)) << x;
  EXPECT_EQ(j.lines[0].inverse, 1);
  EXPECT_EQ(j.lines[2].inverse, 0);
}

TEST(Canvas, TightLineFeedAndTranscriptHoldsTheLogicalText) {
  Draw([] {
    PrnFont(PF_COURBD20);
    int h = nFontHeight;
    PrintLineFeedTight();
    EXPECT_EQ(Current_YValue, h - 10);
  });
  const char *farsi = "شماره پایانه";
  pt::Job j = Draw([farsi] { PrintLabelLine("12345678", farsi); });
  ASSERT_EQ(j.lines.size(), 2u);
  EXPECT_EQ(j.lines[1].text, farsi);  // before visual ordering
  EXPECT_EQ(j.lines[0].text, "12345678");
}

TEST(Canvas, LongContentContinuesInTheNextJob) {
  int before = pt::jobCount();
  ASSERT_GE(OpenPrinter(0), 0);
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  Current_YValue = 0;
  PrnFont(PF_YEKAN27);
  for (int i = 0; i < 60; ++i) {
    char t[16];
    snprintf(t, sizeof t, "line %d", i);
    PrintText(t, ALIGN_LEFT);
    PrintLineFeed();
    ASSERT_LE(Current_YValue + nFontHeight, kCanvasHeight);
  }
  PrintCanvas(Current_YValue);
  ClosePrinter();
  std::vector<pt::Job> jobs = pt::jobsSince(before);
  ASSERT_GE(jobs.size(), 2u);
  size_t lines = 0;
  for (auto &j : jobs) {
    EXPECT_LE(j.height, kCanvasHeight);
    lines += j.lines.size();
  }
  EXPECT_EQ(lines, 60u);
  EXPECT_EQ(jobs[0].lines.front().text, "line 0");
  EXPECT_EQ(jobs.back().lines.back().text, "line 59");
}

int LastInkRow(const pt::Job &j) {
  for (int y = j.height - 1; y >= 0; --y)
    for (int x = 0; x < j.width; ++x)
      if (j.at(x, y)) return y;
  return -1;
}

// A job that ends on a text line without its line feed prints the whole line,
// descenders included, and then the rows asked for past the pen.
TEST(Canvas, LastLineWithoutItsFeedComesOutWholeBeforeTheFeed) {
  const char *text = "مبالغ به ریال است";
  const struct Row {
    int font, feed;
  } rows[] = {{PF_YEKAN27, 0}, {PF_YEKAN27, 30}, {PF_YEKAN21, 8}, {PF_COURBD20, 12}, {PF_TITR28, 3}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "font " << r.font << ", feed " << r.feed);
    auto line = [&] {
      PrnFont(r.font);
      PrintText(PrnVis(text), ALIGN_CENTER);
    };
    pt::Job whole = Draw(line, 300);  // room enough: the line as it is
    pt::Job j = Draw(line, r.feed);
    int last = LastInkRow(whole);
    ASSERT_GT(last, 0);
    EXPECT_EQ(LastInkRow(j), last) << "the line is cut";
    EXPECT_GE(j.height, last + 1 + r.feed) << "the feed follows the ink";
    EXPECT_LE(j.height, std::max(nFontHeight, last + 1) + r.feed) << "no more than the line and the feed";
    for (int y = 0; y < j.height; ++y)
      for (int x = 0; x < j.width; ++x) ASSERT_EQ(j.at(x, y), whole.at(x, y)) << x << "," << y;
  }
}

TEST(Canvas, HexHelpers) {
  unsigned char b[8] = {0};
  EXPECT_EQ(HexTextToBytes(b, "1G", 0), 0);
  EXPECT_EQ(HexTextToBytes(b, "G1", 0), 0);
  EXPECT_EQ(HexTextToBytes(b, "0a0B", 0), 2);
  EXPECT_EQ(b[0], 0x0A);
  EXPECT_EQ(b[1], 0x0B);
  EXPECT_EQ(HexTextToBytes(b, "00112233445566FF", 8), 8);
  EXPECT_EQ(b[7], 0xFF);
  char out[8];
  const unsigned char in[] = {0x0A, 0xFF};
  EXPECT_EQ(PrnBinToHex(out, in, 2), 4);
  EXPECT_STREQ(out, "0AFF");
  EXPECT_EQ(PrnBinToHex(out, in, 0), 0);
  EXPECT_STREQ(out, "");
}

TEST(Printer, OpenFailureLeavesNoDescriptorAndPrintsNothing) {
  pt::printerState("open=fail\n");
  int before = pt::jobCount();
  std::atomic<bool> done{false};
  std::thread answer([&] { probe::sendKeyWhenAsked(13, done); });  // the failure's box
  EXPECT_LT(OpenPrinter(1), 0);
  done = true;
  answer.join();
  EXPECT_LT(ifd, 0);
  PrintText("nothing", ALIGN_LEFT);
  PrintCanvas(100);  // no descriptor: nothing is handed to the device
  EXPECT_LT(ClosePrinter(), 0);
  pt::printerState("");
  ASSERT_GE(OpenPrinter(1), 0);
  EXPECT_EQ(ClosePrinter(), -1);  // twice: closes once, -1 both times
  EXPECT_EQ(ClosePrinter(), -1);
  EXPECT_EQ(pt::jobCount(), before);
}

TEST(Printer, PaperOutWaitsUntilCancelAndThePaperCheckOfTheFlowsOnlyTellsIt) {
  pt::setCfg("TERMINAL.FIRSTPRINT", "1");
  pt::printerState("paper=out\n");
  size_t mark = probe::logMark(pt::root());
  ASSERT_GE(OpenPrinter(1), 0);  // the quick check with FIRSTPRINT 1 asks nothing
  auto beeps = [&] {
    int n = 0;
    for (auto &l : probe::logSince(pt::root(), mark)) n += l.find("beep 2700 600") != std::string::npos;
    return n;
  };
  EXPECT_EQ(beeps(), 0);
  // The waiting check: three boxes with the long beep, then it waits for a key;
  // cancel ends it. A box ends early on a key, so cancel goes after the third
  // beep, whenever a box or the wait asks.
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    while (!done && beeps() < 3) usleep(10 * 1000);
    while (!done) probe::sendKeyWhenAsked(27, done);
  });
  unsigned t0 = sysGetTimerCount();
  CheckPrinterPaper(0);
  done = true;
  canceller.join();
  EXPECT_GE(sysGetTimerCount() - t0, 2000u);  // the first two boxes whole
  EXPECT_EQ(beeps(), 3);
  // Printing while out of paper gives no job.
  int before = pt::jobCount();
  PrintCanvas(50);
  EXPECT_EQ(pt::jobCount(), before);
  ClosePrinter();
  pt::printerState("");
}

TEST(Printer, ABusyPrinterEndsTheWaitWithItsBoxAfterABoundedTime) {
  pt::printerState("busy=1\n");
  ASSERT_GE(OpenPrinter(1), 0);
  size_t mark = probe::logMark(pt::root());
  // The library's clock runs fast while the check polls, so its 10 s bound
  // comes in well under a second of real time.
  std::atomic<bool> done{false};
  std::thread fast([&] {
    while (!done) {
      skipclock::skip(500);
      usleep(20 * 1000);
    }
  });
  unsigned t0 = sysGetTimerCount();
  CheckPrinterPaper(0);
  unsigned took = sysGetTimerCount() - t0;
  done = true;
  fast.join();
  EXPECT_GE(took, 10000u);
  EXPECT_LT(took, 60000u);
  bool beeped = false;
  for (auto &l : probe::logSince(pt::root(), mark)) beeped |= l.find("beep 2700 600") != std::string::npos;
  EXPECT_TRUE(beeped);
  // Ready again: the check returns at the first ready status.
  pt::printerState("busy=0\n");
  t0 = sysGetTimerCount();
  CheckPrinterPaper(0);
  EXPECT_LT(sysGetTimerCount() - t0, 5000u);
  ClosePrinter();
  pt::printerState("");
}

TEST(Printer, TheSeriesWithoutPrinterPrintsNothing) {
  m_bIs3000seri = 1;
  int before = pt::jobCount();
  EXPECT_EQ(OpenPrinter(0), 0);
  PrintText("x", ALIGN_LEFT);
  PrintLineFeed();
  EXPECT_EQ(Current_YValue, 0);
  PrintCanvas(10);
  EXPECT_EQ(ClosePrinter(), -234);
  m_bIs3000seri = 0;
  EXPECT_EQ(pt::jobCount(), before);
}

TEST(Code128, SetCTextOfTheDigits) {
  char out[32];
  MakeCode128C("5678", out);
  EXPECT_STREQ(out, "\xC3\x92Xn(\xC3\x93");
  MakeCode128C("567", out);
  // 56 only: check (105 + 56) mod 103 = 58 -> 'Z'
  EXPECT_STREQ(out, "\xC3\x92XZ\xC3\x93");
  // A value of 95 and above is U+0069 + v: 99 -> U+00CC.
  MakeCode128C("99", out);
  EXPECT_EQ(std::string(out).substr(2, 2), "\xC3\x8C");
  MakeCode128C("123456789012345678901234", out);  // 24 digits fit the 32 bytes
  EXPECT_LT(strlen(out), 32u);
}

}  // namespace

namespace {

// Two print jobs asked at once, as the pre-print thread and the main thread can:
// the canvas serves one job at a time, so each job comes out whole.
TEST(Canvas, JobsFromTwoThreadsComeOutOneAfterTheOther) {
  pt::approvedPurchase();
  g_TranObj.TransType = 5;
  int before = pt::jobCount();
  std::thread head([] {
    for (int i = 0; i < 5; ++i) PrePrintTrans(5);
  });
  for (int i = 0; i < 5; ++i) PrintDuplicateTrans(5, 0);
  head.join();
  std::vector<pt::Job> jobs = pt::jobsSince(before);
  ASSERT_EQ(jobs.size(), 10u);
  for (const pt::Job &j : jobs) {
    ASSERT_FALSE(j.lines.empty());
    EXPECT_EQ(j.lines.front().text, "فروشگاه نمونه - تهران") << j.png;
    EXPECT_EQ(j.lines.front().row, 0) << j.png;
    int heads = 0;
    for (auto &t : j.texts()) heads += t == "فروشگاه نمونه - تهران";
    EXPECT_EQ(heads, 1) << j.png;
  }
}

}  // namespace
