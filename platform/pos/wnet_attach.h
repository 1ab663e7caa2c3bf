// Attaching the wireless module to the mobile network. On a PC it attaches
// whenever the hardware entry "wireless" is present; each call is logged
// ("wnet attach N ok|failed").
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// on 1 attaches, 0 detaches: 0, or -1 without the module.
int wnet_set_attached(int on);

#ifdef __cplusplus
}
#endif
