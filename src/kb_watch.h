// How far the key reader has got, for the simulated terminal's drivers and
// tests: they type the next key once a screen has taken the last one and looks
// for more, instead of guessing how long the screen takes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Key events taken from the keyboard so far.
__attribute__((visibility("default"))) unsigned kbKeysTaken(void);
// Looks for a key that found none so far (any reader, any thread).
__attribute__((visibility("default"))) unsigned kbEmptyPolls(void);

#ifdef __cplusplus
}
#endif
