// Magnetic-stripe reader driver of the terminal platform, and the simulated
// terminal's reader.
//
// The reader delivers one record of MAGSTRIPE_RECORD_SIZE (768) bytes per
// swiped card: three blocks of 256 bytes for tracks 1, 2 and 3 in that order,
// each block
//   offset 0   4 bytes  not used (0)
//   offset 4   4 bytes  error flag, little-endian: non-zero when the track failed
//   offset 8   4 bytes  data length in bytes, little-endian
//   offset 12  244 bytes track data, not terminated
//
// Simulated reader: the device path below the terminal root
// (<TERMINAL_ROOT>/dev/magcard0) is a FIFO; each write of one whole record to
// it is one swipe (a record is smaller than PIPE_BUF, so writers never mix).
// simMagCreate makes the FIFO; simMagFeed or the tool "swipe" builds a record
// and writes it:
//   swipe [--create] [--device /dev/magcardN] TRACK2 [TRACK1 [TRACK3]]
// A track argument is the track's characters (as the reader decodes them,
// without start and end sentinels); "!" marks a track the reader failed to
// read; an empty or missing argument is a track without data. A track longer
// than 244 characters is delivered with its true length and its first 244
// bytes, as a faulty reader would. The tool fails (status 1) when no terminal
// holds the reader open.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define MAGSTRIPE_RECORD_SIZE 768
#define MAGSTRIPE_BLOCK_SIZE 256
#define MAGSTRIPE_TRACK_MAX 244

// Opens the reader device; the handle (a descriptor that polls readable while
// a record waits) or a negative result.
int magstripe_open(const char *path, int flags);
int magstripe_close(int handle);
// Reads one record into record (MAGSTRIPE_RECORD_SIZE bytes), waiting at most
// ms milliseconds: the bytes read (MAGSTRIPE_RECORD_SIZE for a whole record),
// 0 when none came, negative on error.
int magstripe_read_timeout(int handle, void *record, int ms);

// Simulated reader.
// Track given to simMagBuild/simMagFeed: text NULL = no data; failed = the read failed.
typedef struct {
  const char *text;
  int failed;
} SimMagTrack;

// Fills a record from three tracks (1, 2, 3).
void simMagBuild(unsigned char record[MAGSTRIPE_RECORD_SIZE], const SimMagTrack tracks[3]);
// Makes the reader device (a FIFO) at <root><devicePath>. 0, or -1 with errno.
int simMagCreate(const char *devicePath);
// Writes one record to the reader device. 0; -1 with errno ENXIO when no
// terminal holds the reader open, or another errno.
int simMagFeedRecord(const char *devicePath, const unsigned char record[MAGSTRIPE_RECORD_SIZE]);
int simMagFeed(const char *devicePath, const SimMagTrack tracks[3]);

#ifdef __cplusplus
}
#endif
