// The simulated thermal printer: print jobs become numbered PNG files with a
// transcript beside them; paper, busy and open failures come from a state file.
#include "pos_printer.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <png.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "simctl.h"
#include "simlog.h"
#include "simroot.h"

namespace {

// Simulates a thermal printer by turning each job into a black-and-white PNG and a text
// transcript. A caller opens the printer, adds transcript lines with printer_note, then hands the
// surface to print_surface, which reads it into dots, encodes them in memory and writes both files
// under the next job number. The state file is read again at each open, status request and job, so
// changes reach a running program. g_lock guards the open handles, notes, parameters and last
// status.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
std::set<int> g_open;              // descriptors handed out by printer_open
std::vector<std::string> g_notes;  // transcript of the job being drawn
// words[0] is the head's width in dots, set by printer_open from the state file; words[2] is the
// darkness, which survives closing and reopening.
PrinterParam g_param = {{PRINTER_DEFAULT_DOTS, 0, 0, 0, 0}};
uint32_t g_lastStatus = 0;

struct State {
  bool paperOut = false, busy = false, openFails = false;
  unsigned extra = 0;  // further status bits a test asks for
  int dots = PRINTER_DEFAULT_DOTS;
};

State readState() {
  State s;
  char path[512];
  if (!simRoot()[0] || !simPath("/printer.state", path, sizeof path)) return s;
  FILE *f = fopen(path, "re");
  if (!f) return s;
  char line[128];
  while (fgets(line, sizeof line, f)) {
    char key[32], val[32];
    // Spaces around the equals sign are optional: "dots = 576" and "dots=576" both give dots and
    // 576. A line without both key and value is skipped.
    if (sscanf(line, " %31[^= ] = %31s", key, val) != 2) continue;
    // status may be decimal, hexadecimal or octal and keeps its low 8 bits, so 0x140 becomes 0x40.
    // A dots value outside 8 to 2048 is ignored.
    if (strcmp(key, "paper") == 0) s.paperOut = strcmp(val, "out") == 0;
    else if (strcmp(key, "busy") == 0) s.busy = strcmp(val, "1") == 0;
    else if (strcmp(key, "open") == 0) s.openFails = strcmp(val, "fail") == 0;
    else if (strcmp(key, "status") == 0) s.extra = (unsigned)strtoul(val, nullptr, 0) & 0xFF;
    else if (strcmp(key, "dots") == 0 && atoi(val) >= 8 && atoi(val) <= 2048) s.dots = atoi(val);
  }
  fclose(f);
  return s;
}

bool isOpen(int fd) { return g_open.count(fd) != 0; }

// Next job number: one above the highest NNNN.png in the folder.
int nextJob(const std::string &dir) {
  int top = 0;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      int n;
      char ext[8];
      // 0007.png gives 7, while 0007.png.tmp does not count because its extension reads as
      // png.tmp. Gaps are not filled: after 0001 and 0003 comes 4. A missing folder gives 1.
      if (sscanf(e->d_name, "%d.%7s", &n, ext) == 2 && strcmp(ext, "png") == 0 && n > top) top = n;
    }
    closedir(d);
  }
  return top + 1;
}

bool writeFileAtomic(const std::string &path, const void *data, size_t n) {
  std::string tmp = path + ".tmp";
  FILE *f = fopen(tmp.c_str(), "wbe");
  if (!f) return false;
  bool ok = fwrite(data, 1, n, f) == n;
  // fclose stands first so that it runs even after a short write; it can also fail itself while
  // flushing buffered data.
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

void pngAppend(png_structp png, png_bytep data, png_size_t n) {
  auto *out = (std::vector<unsigned char> *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + n);
}
void pngNoFlush(png_structp) {}

// One bit a dot: the thermal head burns a dot where the picture is darker than half.
bool encodeDots(const std::vector<unsigned char> &dots, int w, int h, std::vector<unsigned char> &out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call jumps back to this setjmp, so the structures are freed here
  // and the caller gets false.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, pngAppend, pngNoFlush);
  png_set_IHDR(png, info, w, h, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row((w + 7) / 8);
  for (int y = 0; y < h; ++y) {
    // The loop below can only switch bits on, so the previous row must be cleared. A set bit is
    // white in 1-bit grey: a blank dot at x = 10 sets bit 0x20 of byte 1.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; ++x)
      if (!dots[(size_t)y * w + x]) row[x / 8] |= (unsigned char)(0x80 >> (x % 8));  // white bit
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads the surface's top rows as burnt (1) or blank (0) dots.
bool readDots(IDirectFBSurface *s, int w, int h, std::vector<unsigned char> &dots) {
  DFBSurfacePixelFormat fmt;
  if (s->GetPixelFormat(s, &fmt) != DFB_OK) return false;
  void *data;
  int pitch;
  if (s->Lock(s, DSLF_READ, &data, &pitch) != DFB_OK) return false;
  dots.assign((size_t)w * h, 0);
  bool ok = true;
  for (int y = 0; y < h && ok; ++y) {
    const unsigned char *row = (const unsigned char *)data + (size_t)y * pitch;
    for (int x = 0; x < w; ++x) {
      int r, g, b;
      if (fmt == DSPF_RGB16) {
        unsigned v = row[2 * x] | row[2 * x + 1] << 8;
        r = (v >> 11) * 255 / 31;
        g = ((v >> 5) & 63) * 255 / 63;
        b = (v & 31) * 255 / 31;
      } else if (fmt == DSPF_ARGB || fmt == DSPF_RGB32) {
        uint32_t v;
        memcpy(&v, row + 4 * x, 4);
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
      } else {
        // Leaves both loops through ok instead of returning, because the surface must still be
        // unlocked below.
        ok = false;
        break;
      }
      // Pure red gives 255 * 299 / 1000 = 76 and burns; pure green gives 149 and stays blank.
      // Alpha plays no part.
      dots[(size_t)y * w + x] = (r * 299 + g * 587 + b * 114) / 1000 < 128;
    }
  }
  s->Unlock(s);
  return ok;
}

}  // namespace

extern "C" {

int printer_open(const char *path, int flags) {
  (void)flags;
  if (!path || strcmp(path, "/dev/printer0") != 0) return -ENOENT;
  State st = readState();
  if (st.openFails) {
    simLog("printer open failed");
    return -ENODEV;
  }
  // A real descriptor on /dev/null serves as the handle, so the system keeps open handles
  // distinct.
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  pthread_mutex_lock(&g_lock);
  g_open.insert(fd);
  g_notes.clear();
  g_param.words[0] = st.dots;
  pthread_mutex_unlock(&g_lock);
  return fd;
}

int printer_close(int fd) {
  pthread_mutex_lock(&g_lock);
  // The handle leaves the set before its descriptor is closed; otherwise another thread's
  // printer_open could get the same number in between and lose its entry.
  bool was = g_open.erase(fd) != 0;
  pthread_mutex_unlock(&g_lock);
  if (!was) return -EBADF;
  close(fd);
  return 0;
}

int printer_get_param(int fd, void *param) {
  if (!param) return -EFAULT;
  pthread_mutex_lock(&g_lock);
  int r = isOpen(fd) ? 0 : -EBADF;
  if (r == 0) memcpy(param, &g_param, sizeof g_param);
  pthread_mutex_unlock(&g_lock);
  return r;
}

int printer_set_param(int fd, const void *param) {
  if (!param) return -EFAULT;
  pthread_mutex_lock(&g_lock);
  int r = isOpen(fd) ? 0 : -EBADF;
  if (r == 0) {
    PrinterParam p;
    memcpy(&p, param, sizeof p);
    g_param.words[2] = p.words[2];  // the darkness; the dot width is the head's own
  }
  pthread_mutex_unlock(&g_lock);
  if (r == 0) simLog("printer darkness %d", g_param.words[2]);
  return r;
}

int printer_get_status(int fd, uint32_t *status) {
  if (!status) return -EFAULT;
  pthread_mutex_lock(&g_lock);
  bool open = isOpen(fd);
  pthread_mutex_unlock(&g_lock);
  if (!open) return -EBADF;
  State st = readState();
  uint32_t s = (st.busy ? PRINTER_STATUS_BUSY : 0) | (st.paperOut ? PRINTER_STATUS_NOPAPER : 0) | st.extra;
  pthread_mutex_lock(&g_lock);
  bool changed = s != g_lastStatus;
  g_lastStatus = s;
  pthread_mutex_unlock(&g_lock);
  if (changed) simLog("printer status 0x%02x", s);
  *status = s;
  return 0;
}

int printer_feed_start(int fd, int steps) {
  pthread_mutex_lock(&g_lock);
  bool open = isOpen(fd);
  pthread_mutex_unlock(&g_lock);
  if (!open) return -EBADF;
  if (steps < 0) return -EINVAL;
  simLog("printer feed %d", steps);
  return 0;
}

void printer_note(const char *line) {
  if (!line) return;
  pthread_mutex_lock(&g_lock);
  // Lines beyond 4096 are dropped. print_surface takes a line's leading number as its row.
  if (g_notes.size() < 4096) g_notes.emplace_back(line);
  pthread_mutex_unlock(&g_lock);
}

int print_surface(int fd, IDirectFBSurface *surface, int rows) {
  pthread_mutex_lock(&g_lock);
  bool open = isOpen(fd);
  std::vector<std::string> notes;
  // Taken before any check, so a job that fails below does not leave its lines to the next one.
  notes.swap(g_notes);
  int dots = g_param.words[0];
  pthread_mutex_unlock(&g_lock);
  if (!open) return -EBADF;
  if (!surface || rows < 0) return -EINVAL;
  int w = 0, h = 0;
  surface->GetSize(surface, &w, &h);
  if (rows > h) rows = h;
  if (w > dots) w = dots;
  if (rows == 0 || w <= 0) return 0;
  State st = readState();
  if (st.paperOut) {
    simLog("printer job refused: out of paper");
    return -EIO;
  }
  char dirPath[512];
  // Without a root there is nowhere to write, so the job counts as printed and leaves no files.
  if (!simRoot()[0] || !simPath(SIM_PRINT_DIR, dirPath, sizeof dirPath)) return 0;
  std::vector<unsigned char> dotsImg, png;
  if (!readDots(surface, w, rows, dotsImg) || !encodeDots(dotsImg, w, rows, png)) return -EIO;
  mkdir(dirPath, 0755);
  std::string dir = dirPath;
  std::string text;
  // With rows = 100, a note starting with 99 stays and one starting with 100 is left out. A note
  // without a number counts as row 0.
  for (const std::string &n : notes)
    if (atoi(n.c_str()) < rows) text += n + "\n";
  pthread_mutex_lock(&g_lock);
  int job = nextJob(dir);
  char name[32];
  snprintf(name, sizeof name, "/%04d", job);
  // The PNG goes last because nextJob counts PNG files: if it fails, the number is used again and
  // the transcript overwritten. The lock keeps two threads from taking the same number.
  bool ok = writeFileAtomic(dir + name + ".txt", text.data(), text.size()) &&
            writeFileAtomic(dir + name + ".png", png.data(), png.size());
  pthread_mutex_unlock(&g_lock);
  if (!ok) return -EIO;
  simLog("printer job %04d rows=%d", job, rows);
  return 0;
}

}  // extern "C"
