/*
 * Builds a throwaway terminal tree, starts the library on it once for the test program, and gives
 * the tests helpers to set up a transaction and read back what was printed. The global environment
 * runs start() before the first test and removes the tree after the last. In between, each job
 * appears below g_root as a numbered picture and transcript, which job() joins into one Job. The
 * setters write to the configuration, the printer's state file and g_TranObj, all shared by the
 * whole program, so a test has to set what it depends on.
 */
#include "print_env.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "DeviceStatus.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "PrintReceipt.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "layer_probe.h"
#include "varn.h"

namespace pt {
namespace {

std::string g_root;

void mkdirs(const std::string &path) {
  // Makes each parent in turn: /tmp/a/b gives /tmp, /tmp/a and /tmp/a/b. Results are ignored
  // because the upper directories usually exist already.
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// A failed assertion returns from this function only; it is recorded and start() goes on.
void link(const std::string &target, const std::string &path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

void start() {
  char tmpl[] = "/tmp/zav-print-XXXXXX";
  const char *dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  g_root = dir;
  std::string fonts = g_root + "/usr/share/fonts";
  mkdirs(fonts);
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  for (const char *n : {"DudOved-8.ttf", "DudOved-16.ttf", "DudOved-24.ttf"})
    link(dejavu + "DejaVuSans.ttf", fonts + "/" + n);
  link("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", fonts + "/wqy-microhei.ttf");
  std::string home = g_root + "/home/user0";
  mkdirs(home + "/ZAVPOS");
  mkdirs(home + "/fonts");
  // The terminal's fonts, as tools/make-fonts places them.
  for (const char *f : {"koodakbd.ttf", "titr.ttf", "yekan.ttf", "courbd.ttf", "code128.ttf"})
    link(std::string(ZAV_BINARY_DIR "/fonts/") + f, home + "/fonts/" + f);
  link(ZAV_BINARY_DIR "/tests/print/images", home + "/images");
  // Relative names such as ../appcfg/ZAVPOS.txt, ../fonts/koodakbd.ttf and barcode.png are
  // resolved from here, so this has to come before the configuration and the fonts are loaded.
  ASSERT_EQ(chdir((home + "/ZAVPOS").c_str()), 0);
  setenv("TERMINAL_ROOT", dir, 1);
  setenv("TERMINAL_SERIAL", "5000000042", 1);
  // Static, so that the arguments stay valid after start() returns.
  static char arg0[] = "print-test";
  static char *argv0[] = {arg0, nullptr};
  int argc = 1;
  char **argv = argv0;
  testing::internal::CaptureStdout();
  application_init(&argc, &argv);
  ASSERT_NE(dfb_get_directfb(), nullptr);
  probe::attachWitness();
  ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", "../appcfg/ZAVPOS.txt", nullptr), 0);
  Journal_Init();
  testing::internal::GetCapturedStdout();
  UIDispInit();
  UIDispSetFont(UIDispGetFont("../fonts/koodakbd.ttf", 26));
  UIDispGetSize(nullptr, nullptr);
  UIDispSetBgColor(2);
  UIDispSetFgColor(1);
  InitPrinterCanvas();
  for (int i = 0; i < PF_COUNT; ++i) ASSERT_NE(g_PrnFonts[i], nullptr) << "receipt font " << i;
  setCfg("ACQS._1.HOST.TID", "12345678");
  setCfg("ACQS._1.HOST.MID", "123456789012345");
  // The receipt shows both header lines as one, joined by " - "; the canvas tests look for that
  // joined text.
  setCfg("RECEIPT.HEADER.LN1", "فروشگاه نمونه");
  setCfg("RECEIPT.HEADER.LN2", "تهران");
  setCfg("RECEIPT.FOOTER.LN1", "0211234567");
  setCfg("TERMINAL.PRINTSERIAL", "1");
  setCfg("TERMINAL.SUPPORTPHONE", "02100000000");
  setCfg("TRANSACTION.TAXTOKEN", "kq4m8tz1wpx63nbd0vhes5jc2");
  setCfg("VOUCHER.PINKEY", "3A5C7E91B2D4F608");
}

class Env : public ::testing::Environment {
 public:
  void SetUp() override { start(); }
  // Setting PRINT_TEST_KEEP leaves the tree in place, so the pictures and transcripts can be
  // looked at after a run.
  void TearDown() override {
    probe::releaseProbes();
    if (!g_root.empty() && !getenv("PRINT_TEST_KEEP")) {
      std::string cmd = "rm -rf '" + g_root + "'";
      if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
  }
};
// The initialiser registers the environment before main runs. GoogleTest takes ownership of the
// object, so it is not deleted here.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Env);

std::string jobPath(int n, const char *ext) {
  char name[32];
  snprintf(name, sizeof name, "/printed/%04d.%s", n, ext);
  return g_root + name;
}

void readPng(const std::string &path, Job &j) {
  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << path;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where the reader and the file are
  // released and the test is marked as failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    FAIL() << "bad png " << path;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // These conversions bring palette, low-depth, 16-bit and colour pictures to 8-bit grey, so the
  // first channel of a pixel is its brightness whatever the file's format.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  // Has to follow the conversions: the channel count and row size read below must describe the
  // converted rows.
  png_read_update_info(png, info);
  j.width = png_get_image_width(png, info);
  j.height = png_get_image_height(png, info);
  int channels = png_get_channels(png, info);
  std::vector<unsigned char> row(png_get_rowbytes(png, info));
  j.ink.assign((size_t)j.width * j.height, 0);
  for (int y = 0; y < j.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    // Darker than middle grey counts as ink: 127 is a dot, 128 is paper. The row-by-row order is
    // the one Job::at reads.
    for (int x = 0; x < j.width; ++x) j.ink[(size_t)y * j.width + x] = row[x * channels] < 128;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
}

}  // namespace

const std::string &root() { return g_root; }

std::vector<std::string> Job::texts(const std::string &kind) const {
  std::vector<std::string> out;
  for (const Line &l : lines)
    if (kind.empty() || l.kind == kind) out.push_back(l.text);
  return out;
}

bool Job::has(const std::string &text) const { return find(text) != nullptr; }

// Compares the whole line, not a part of it. The pointer refers into this job's lines, so it is
// valid only while the job lives and its lines are unchanged.
const Line *Job::find(const std::string &text) const {
  for (const Line &l : lines)
    if (l.text == text) return &l;
  return nullptr;
}

// Counts pictures from 0001 up to the first missing number, so the result is also the number of
// the last job.
int jobCount() {
  int n = 0;
  while (access(jobPath(n + 1, "png").c_str(), F_OK) == 0) ++n;
  return n;
}

// If the picture is missing, readPng records a failure and the job comes back with width and
// height 0.
Job job(int number) {
  Job j;
  j.number = number;
  j.png = jobPath(number, "png");
  j.lines = printed::ReadTranscript(jobPath(number, "txt"));
  readPng(j.png, j);
  return j;
}

std::vector<Job> jobsSince(int n) {
  std::vector<Job> out;
  for (int i = n + 1; i <= jobCount(); ++i) out.push_back(job(i));
  return out;
}

// Line rows are moved down by the height of the jobs before: after a first job of 1000 rows, row
// 20 of the second becomes 1020. The dots can simply be appended because they are stored row by
// row, which requires all jobs to have the same width. The number and picture path are the last
// job's, so decode() on the strip reads only that picture.
Job joinedSince(int n) {
  Job all;
  for (Job &j : jobsSince(n)) {
    for (Line l : j.lines) {
      l.row += all.height;
      all.lines.push_back(l);
    }
    if (all.width == 0) all.width = j.width;
    all.ink.insert(all.ink.end(), j.ink.begin(), j.ink.end());
    all.height += j.height;
    all.number = j.number;
    all.png = j.png;
  }
  return all;
}

// The result is empty when no symbol is read, and also when the command cannot be started.
std::vector<std::string> decode(const Job &j) {
  std::vector<std::string> out;
  std::string cmd = "zbarimg -q '" + j.png + "' 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[2048];
  while (fgets(buf, sizeof buf, p)) {
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    out.push_back(s);
  }
  pclose(p);
  return out;
}

std::string jalaliThisYear(const char *mmdd) {
  char date[9] = "", time[7] = "";
  GetDateTime(date, time);
  char d[16];
  // Takes the year from the clock and the month and day from the argument. In 2026, "1226" makes
  // 20261226, which is 1405/10/05.
  snprintf(d, sizeof d, "%.4s%.4s", date, mmdd && *mmdd ? mmdd : date + 4);
  JalaliDate j = GregorianToJalali(d);
  char out[16];
  snprintf(out, sizeof out, "%04d/%02d/%02d", j.year, j.month, j.day);
  return out;
}

void setCfg(const std::string &key, const std::string &value) {
  // The length is in bytes, not characters, which matters for the Persian texts.
  ASSERT_EQ(PutCfgData(key.c_str(), value.c_str(), (int)value.size()), 0) << key;
}

// The text is written to a second file and renamed over the first, so a reader sees either the old
// state or the new one, never half of it.
void printerState(const std::string &text) {
  std::string path = g_root + "/printer.state";
  std::ofstream(path + ".tmp") << text;
  ASSERT_EQ(rename((path + ".tmp").c_str(), path.c_str()), 0);
}

void setField(int fieldNo, const char *text) { IsoSetText(g_TranObj.IsoImage, fieldNo, text); }
void setBytesField(int fieldNo, const char *text) { IsoSetBytes(g_TranObj.IsoImage, fieldNo, text, (int)strlen(text)); }

// The code is kept in two places, RespCode and field 39, and both are set here so that they agree.
// RespCode takes two characters without a terminator.
void setResp(const char *code) {
  g_TranObj.RespCode[0] = code[0];
  g_TranObj.RespCode[1] = code[1];
  setField(39, code);
}

// Clears first, so that nothing from an earlier test stays in the transaction. The code tests
// expect exactly the values of fields 4, 11, 12 and 37 given here. A test that needs another
// transaction calls this and then changes single fields.
void approvedPurchase() {
  ClearTranObjs();
  TranObj &t = g_TranObj;
  t.TransType = 1;
  t.AcqNo = 1;
  t.CardEntryMethod = 1;
  t.bRespRecv = 1;
  snprintf(t.szIssuerName, sizeof t.szIssuerName, "%s", "بانک ملی");
  setField(0, "0210");
  setField(2, "6037991234567890");
  setField(3, "000000");
  setField(4, "000001500000");
  setField(11, "000123");
  setField(12, "102030");
  setField(13, "1226");
  setField(37, "612345678901");
  setField(41, "12345678");
  setResp("00");
  ResetReceiptState();
  // Set after the reset, so that the reset cannot undo it.
  g_hasHeader = 1;
}

}  // namespace pt
