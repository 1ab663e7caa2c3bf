// BER-TLV data objects of EMV card answers: tags of one or two bytes, lengths
// in short form or in the long forms 81 and 82.
//
// The walkers (TlvObjectSize, TlvCount, TlvCopyNth, TlvFindTagDeep, FindTlv,
// GetTlvValue) take the buffer's length and never read past it: an object whose
// length field is of another form, or whose value runs past the buffer, ends
// the walk. Output sizes are in/out: the room of the output on entry, the bytes
// written on return; nothing is copied that does not fit.
//
// The single-object readers (TlvTagSize ... TlvTotalSize, TlvCopyValue) look at
// an object already known to be whole, such as one a walker copied out.
#pragma once
#include <stdint.h>

// 1, or 2 when the low five bits of the first byte are all set; 0 for no object.
int TlvTagSize(const unsigned char *obj);
// One-byte tag as its byte, two-byte tag as first * 256 + second.
uint16_t TlvTagValue(const unsigned char *obj);
// 1, or 1 + the low seven bits of the first length byte for the long form.
int TlvLenSize(const unsigned char *obj);
// Short form, 81 xx, 82 xx xx; any other long form gives 0xFFFF (malformed).
uint16_t TlvLenValue(const unsigned char *obj);
uint16_t TlvTotalSize(const unsigned char *obj);
// 1 when the tag's first byte has the constructed bit 0x20.
int TlvIsConstructed(uint16_t tag);

// Whole size of the object at buf when it is well formed and lies within len
// bytes; -1 otherwise (also for len 0).
long TlvObjectSize(const unsigned char *buf, uint64_t len);
// Objects laid one after another from the start, up to the first that is not whole.
uint64_t TlvCount(const unsigned char *buf, uint64_t len);
// Copies the n-th top-level object (from 0) whole; n, or -1 with *outSize 0 when
// there are not more than n whole objects or the object does not fit out.
int64_t TlvCopyNth(unsigned char *out, uint16_t *outSize, const unsigned char *buf, uint64_t len, uint64_t n);
// First object with the tag, depth-first in pre-order (a constructed object with
// the tag is returned whole): 1 with it copied; 0 with *outSize 0 when none is
// found or it does not fit out.
int TlvFindTagDeep(unsigned char *out, uint16_t *outSize, const unsigned char *buf, uint64_t len, uint16_t tag);
// The object's value; its length, or -1 with *outSize 0 when it does not fit.
int TlvCopyValue(unsigned char *out, uint16_t *outSize, const unsigned char *obj);

// TlvFindTagDeep with its arguments in the card reader's order.
int FindTlv(const unsigned char *buf, uint64_t len, unsigned char *out, uint16_t *outSize, uint16_t tag);
// The value of the first object with the tag, found into a 256-byte work
// buffer: its length, or 0 with *outSize 0 when none is found or it does not fit
// (an object over 256 bytes, hence any value over 253, is refused).
int GetTlvValue(const unsigned char *buf, uint64_t len, unsigned char *out, uint16_t *outSize, uint16_t tag);
