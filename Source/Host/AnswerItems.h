// Items of an answer's field 63: a 2-byte big-endian length, a 4-character tag
// ("KH21", "KH26") and the item's data.
#pragma once

// Looks for the tag in a variable field slot (big-endian length word, then at
// most slotMax data bytes) and copies the item's data, cut to outSize - 1 bytes
// and to the field's end, into out with a terminator. The data length copied,
// or -1 (out empty) when the field holds no such item. Only bytes inside the
// field are read.
int FindAnswerItem(const unsigned char *slot, int slotMax, const char *tag, char *out, int outSize);
