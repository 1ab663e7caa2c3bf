// ISO pack and unpack of a purchase against a plain copy of its bytes, and a
// purchase exchange with tools/host against the host's own round trip on a
// bare socket, each as a ratio measured in this one run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "engine_env.h"

namespace {

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

volatile unsigned char g_sink;

// One pack and one unpack of the purchase: what the codec's instruction count
// (tools/bench.d/10-codec, under callgrind) is taken over.
__attribute__((noinline)) void IsoPackUnpackOnce(unsigned char *msg, unsigned short *len, unsigned char *image) {
  IsoPack(g_IsoFieldDefinition, g_TranObj.IsoImage, msg, len);
  IsoUnpack(g_IsoFieldDefinition, msg, *len, image);
}

// The packed frame sent and one whole answer read on a plain socket.
double RawRoundTrips(int port, const unsigned char *frame, int len, int n) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return -1;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  unsigned char buf[1024];
  const double t0 = Now();
  for (int i = 0; i < n; ++i) {
    if (send(fd, frame, static_cast<size_t>(len), 0) != len) return -1;
    int got = 0, want = 2;
    while (got < want) {
      ssize_t r = recv(fd, buf + got, static_cast<size_t>(want - got), 0);
      if (r <= 0) return -1;
      got += static_cast<int>(r);
      if (got >= 2) want = 2 + ((buf[0] << 8) | buf[1]);
    }
  }
  const double t = Now() - t0;
  close(fd);
  return t / n;
}

// The figures go to the standard output the bench was started with; the
// program's own console lines (its trace of every exchange) go nowhere.
FILE *g_out = stdout;

void QuietConsole() {
  fflush(stdout);
  int fd = dup(1);
  if (fd < 0) return;
  FILE *out = fdopen(fd, "w");
  if (!out || freopen("/dev/null", "w", stdout) == nullptr) return;
  setvbuf(out, nullptr, _IOLBF, 0);
  g_out = out;
}

// The working folder goes last, from outside it.
bool RemoveFolder(const char *path) {
  if (chdir("/") != 0) return false;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return !ec;
}

}  // namespace

// --iso-once: only the purchase packed and unpacked once, for callgrind.
int IsoOnce() {
  char tmpl[] = "/tmp/zav-bench-isoXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  engine_test::SetUpTerminal(tmpl, 1, true);
  engine_test::FillPurchase();
  IsoSetText(g_TranObj.IsoImage, 11, "000123");
  memcpy(IsoSlot(g_TranObj.IsoImage, 24), g_TranObj.NII, 2);
  static TranObj image;
  unsigned char msg[1024];
  unsigned short len = 0;
  IsoPackUnpackOnce(msg, &len, image.IsoImage);
  fprintf(g_out, "packed and unpacked a %u-byte purchase\n", len);
  return RemoveFolder(tmpl) ? 0 : 1;
}

int main(int argc, char **argv) {
  QuietConsole();
  if (argc > 1 && strcmp(argv[1], "--iso-once") == 0) return IsoOnce();
  const int packs = argc > 1 ? atoi(argv[1]) : 20000;
  const int exchanges = argc > 2 ? atoi(argv[2]) : 200;
  char tmpl[] = "/tmp/zav-bench-engineXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  HostProc host("");
  if (host.port() <= 0) return 1;
  engine_test::SetUpTerminal(tmpl, host.port(), true);
  engine_test::Key("TRANSACTION.TIMEOUT.RECEIVE.ETH", "10");

  // Pack and unpack.
  engine_test::FillPurchase();
  IsoSetText(g_TranObj.IsoImage, 11, "000123");
  memcpy(IsoSlot(g_TranObj.IsoImage, 24), g_TranObj.NII, 2);
  static TranObj image;
  unsigned char msg[1024], copy[1024];
  unsigned short len = 0;
  double t0 = Now();
  for (int i = 0; i < packs; ++i) {
    IsoPack(g_IsoFieldDefinition, g_TranObj.IsoImage, msg, &len);
    IsoUnpack(g_IsoFieldDefinition, msg, len, image.IsoImage);
    g_sink = image.IsoImage[i % 64];
  }
  const double isoT = (Now() - t0) / packs;
  t0 = Now();
  for (int i = 0; i < packs; ++i) {
    memcpy(copy, msg, len);
    g_sink = copy[i % len];
    __asm__ __volatile__("" ::: "memory");
  }
  const double copyT = (Now() - t0) / packs;
  fprintf(g_out,
          "iso pack+unpack of a %u-byte purchase: %.2f us; plain copy of its bytes: %.3f us; ratio %.0f (no goal: the "
          "goal is on its instruction count)\n",
          len, isoT * 1e6, copyT * 1e6, isoT / copyT);

  // The exchange: request out to answer unpacked, reversal on file and taken back.
  engine_test::FillPurchase();
  ConnectHost(0);
  int failed = 0;
  t0 = Now();
  for (int i = 0; i < exchanges; ++i) {
    TranObj keep = g_TranObj;
    if (SendRecvPacket(1, 1) != 0) failed++;
    g_TranObj = keep;
  }
  const double engineT = (Now() - t0) / exchanges;
  // The same frame as the engine sent it, on a bare socket.
  unsigned char frame[1024];
  const int flen = usSendPacketLen;
  memcpy(frame, sSendPacketBuff, static_cast<size_t>(flen));
  DisconnectHost(1);
  const double rawT = RawRoundTrips(host.port(), frame, flen, exchanges);
  fprintf(g_out,
          "purchase exchange with tools/host: %.2f ms; the host's own round trip: %.2f ms; ratio %.2f (%d failed; no "
          "goal)\n",
          engineT * 1e3, rawT * 1e3, engineT / rawT, failed);
  return RemoveFolder(tmpl) && failed == 0 ? 0 : 1;
}
