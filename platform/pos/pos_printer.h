// Thermal printer of the terminal platform.
//
// On a PC the printer is simulated: each print_surface call is one print job,
// written as <root>/printed/NNNN.png (the rows asked for, the printer's dot width
// wide, black on white as the paper shows it) with NNNN.txt beside it, the
// transcript of the texts drawn for the job (see printer_note). Without a
// terminal root nothing is written.
//
// The printer's state is read from <root>/printer.state at every call, lines
// KEY=VALUE, so that a driver or a test can change it while the program runs:
//   paper=out|in      out: the status word has bit 2 (out of paper)
//   busy=1|0          1: the status word has bit 0 (busy)
//   open=fail|ok      fail: printer_open fails with -ENODEV
//   dots=N            dot width reported by printer_get_param (384)
//   status=BITS       further bits of the status word (for the other printer faults)
// Every state change the program sees is written to the event log.
#pragma once
#include <directfb.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PRINTER_DEFAULT_DOTS 384
#define PRINTER_STATUS_BUSY 0x01
#define PRINTER_STATUS_NOPAPER 0x04

// Printer parameter record: word 0 the dot width, word 2 the darkness level.
typedef struct {
  int32_t words[5];
} PrinterParam;

// Opens the printer device ("/dev/printer0"): a descriptor, or a negative errno.
int printer_open(const char *path, int flags);
// 0, or a negative errno for a descriptor that is not an open printer.
int printer_close(int fd);
int printer_get_param(int fd, void *param);
int printer_set_param(int fd, const void *param);
// Stores the status word (0 ready) in *status; 0, or a negative errno.
int printer_get_status(int fd, uint32_t *status);
// Feeds the paper by steps; 0, or a negative errno.
int printer_feed_start(int fd, int steps);
// Prints the top rows of the surface; 0, or a negative errno (nothing printed).
int print_surface(int fd, IDirectFBSurface *surface, int rows);

// Simulated terminal only: one transcript line for the job being drawn. The
// lines are kept until the next print_surface (written with its job when their
// row lies in the printed rows) or the next printer_open (dropped).
void printer_note(const char *line);

#ifdef __cplusplus
}
#endif
