// Conversions between raw bytes, packed BCD, hexadecimal and decimal texts,
// big-endian integers; decimal arithmetic on digit texts; small text routines.
// Stateless (LongLongToStr excepted); callers size the output buffers.
#pragma once
#include <stddef.h>
#include <stdint.h>

char NibbleToHexChar(int nibble);
int BinToHexUpper(char *out, const unsigned char *bytes, int n);
int BinToHexStrUpper(char *out, const unsigned char *bytes, int n);
void BytesToHex(const unsigned char *bytes, int n, char *out);
void BytesToHexStr(const unsigned char *bytes, int n, char *out);
void BytesToHexStrAlt(const unsigned char *bytes, char *out, int n);

void HexToBytes(const char *text, unsigned char *out, int n);
void HexCharsToBytes(const char *text, int count, unsigned char *out);
int HexStrToBin(const char *text, unsigned char *out);
void AscToBcd(unsigned char *out, const char *text, int count);
void BcdToAsc(char *out, const unsigned char *bcd, int count);
// The same without the terminator.
void BcdToAscRaw(char *out, const unsigned char *bcd, int count);
int ParseHexByteList(unsigned char *out, const char *text, int maxBytes);

void UlongToBytesBE(uint32_t value, int n, unsigned char *out);
uint32_t BytesToUlongBE(const unsigned char *bytes, int n, uint32_t *out);
long BcdToLong(const unsigned char *bcd, int n, long *out);
uint32_t BcdToUlong(const unsigned char *bcd, int n);
unsigned char BcdHighNibble(unsigned char b);
unsigned char BcdLowNibble(unsigned char b);
// 0, or -1 when the value needs more than 2n digits (out untouched).
int UlongToBcd(uint32_t value, int n, unsigned char *out);
long AtolN(const char *text, int n, long *out);
void AscToIntN(void *out, const char *text, int size);
const char *LongLongToStr(int64_t value, int base);

int CompareDecimalStr(const char *a, const char *b);
int DecStrIncrement(char *text, int n);
int DecStrDecrement(char *text, int n);
// out holds n + 2 bytes.
int DecStrAdd(const char *a, const char *b, int n, char *out);
void DecStrSub(const char *a, const char *b, int n, char *out);
// 0, or -1 when the lengths together pass 100 (out untouched).
int DecStrMul(const char *a, const char *b, char *out);
int BcdAdd(unsigned char *a, const unsigned char *b, int n);
int BcdSub(const unsigned char *a, const unsigned char *b, int n, unsigned char *out);
// 0, or -1 when the sum needs more than n bytes (out untouched).
int BcdAddPair(const unsigned char *a, const unsigned char *b, int n, unsigned char *out);

unsigned char CalcLrc(const unsigned char *data, int n, unsigned char initial);
uint16_t CalcCrc16(const unsigned char *data, int n);
void XorBytes(unsigned char *a, const unsigned char *b, int n);
int IsTripleZero(const char *text);
int StrICmp(const char *a, const char *b);

void TrimLeadingChar(char *text, char ch);
void TrimTrailingChar(char *text, char ch);
void TrimChar(char *text, char ch);
void TrimSpaces(char *text);
void StrToUpper(char *text);
void StrToLower(char *text);
void ReverseStr(char *text);
void ReverseStrRecursive(char *text);
void ReverseBytes(unsigned char *buf, int n);
// The buffer holds width + 1 bytes.
char *LeftPadString(char *text, int width, char fill);
void LeftPadInPlace(char *text, int width, char fill);
void LeftPadZerosN(char *text, int width);
void ClearCopy(void *dst, const void *src, int n);
void CopyBounded(char *dst, const char *src, int size);
char *ReplaceInPlace(char *text, const char *pattern, const char *replacement);
void ReplaceCodeF2(char *text);
