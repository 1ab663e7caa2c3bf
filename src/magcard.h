// Magnetic-stripe reader.
#pragma once

#ifndef VARN_API
#define VARN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Bits of the result of magRead.
enum MagReadMask {
  MAG_TRACK1 = 0x01,
  MAG_TRACK2 = 0x02,
  MAG_TRACK3 = 0x04,
  MAG_TRACK1_ERROR = 0x10,
  MAG_TRACK2_ERROR = 0x20,
  MAG_TRACK3_ERROR = 0x40,
};

// Bytes a track buffer of magRead must hold.
#define MAG_TRACK_BUFFER 245

VARN_API int magOpen(void);  // reference counted; 0
VARN_API void magClose(void);
VARN_API int magSwiped(void);  // 1 when a card record waits
// Reads one waiting card record; a NULL buffer means the track is not wanted.
// A track that failed, or whose length does not fit its buffer, is returned
// empty with its error bit. 0 when no record was read.
#ifdef __cplusplus
VARN_API int magRead(char *track1, char *track2, char *track3, void *reserved = nullptr);
#else
VARN_API int magRead(char *track1, char *track2, char *track3, void *reserved);
#endif
VARN_API void magReset(void);  // discards every waiting record

#ifdef __cplusplus
}
#endif
