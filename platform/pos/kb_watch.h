// How far the application's key reader has got. The reader tells the platform
// of each key it takes and of each look that finds none; the terminal's
// control channel and the tests read the counts, to type the next key once a
// screen has taken the last one and looks for more, instead of guessing how
// long the screen takes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Told by the key reader (any reader, any thread).
void kbNoteKeyTaken(void);
void kbNoteNoKey(void);

// Key events taken from the keyboard so far.
unsigned kbKeysTaken(void);
// Looks for a key that found none so far.
unsigned kbEmptyPolls(void);

#ifdef __cplusplus
}
#endif
