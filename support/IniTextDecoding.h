#pragma once
// Text conversions behind the INI text model: byte swapping and UTF-8 to
// UTF-16 decoding. Every function reads only the bytes it is given; a
// sequence cut short by the end of the text is an error, never a read past it.
#include <cstddef>
#include <cstdint>
#include <string>

// Swaps the two bytes of each 16-bit unit in place.
void SwapBytes16(uint16_t* units, size_t count);
// Reverses the four bytes of each 32-bit unit in place.
void SwapBytes32(uint32_t* units, size_t count);

// Length of the UTF-8 sequence that begins with `lead`: 0 with the length
// 1 (00-7F), 2 (C0-DF), 3 (E0-EF), 4 (F0-F7), 5 (F8-FB) or 6 (FC-FD);
// 1 for any other lead byte (80-BF, FE, FF), length untouched.
int Utf8SequenceLength(uint8_t lead, size_t* length);

// Reads one sequence from `bytes`, of which `available` bytes may be read.
// Result 0: *length holds the sequence length and, when `value` is given,
// *value its code point (assembled by the bit layout; overlong forms are
// taken as they come). 1: bad lead byte. 2..6: a sequence of that length is
// cut short by the end of the text, or (only when `value` is given) one of
// its continuation bytes is not 10xxxxxx.
int DecodeUtf8Sequence(const uint8_t* bytes, size_t available, uint32_t* value, size_t* length);

// Decodes `length` bytes. With `values` null only counts the sequences.
// 0 with *count = number of sequences; 2 when any sequence fails.
int DecodeUtf8Text(const uint8_t* bytes, size_t length, uint32_t* values, size_t* count);

// Narrows code points to UTF-16 units (no surrogate pairs are formed).
// With `units` null only counts. 0 with *outCount; 1 when a value exceeds 0xFFFF.
int Utf32ToUtf16(const uint32_t* values, size_t count, wchar_t* units, size_t* outCount);

// UTF-8 bytes to UTF-16 text, in a counting pass and a decoding pass through
// a zeroed 32-bit work buffer. `output` may be null (count only).
// 0 ok; 1 the counting pass fails; 2 no memory for the work buffer;
// 3 the decoding pass fails; 4 a value exceeds 0xFFFF.
int Utf8ToUtf16(const uint8_t* bytes, size_t length, std::wstring* output, size_t* count);
