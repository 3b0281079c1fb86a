#pragma once
// Base64 decoding of device-ID codes (alphabet A-Z, a-z, 0-9, "+", "/", "=").
#include <cstddef>
#include <cstdint>

// 0 and the value for a Base64 character ("A"-"Z" 0-25, "a"-"z" 26-51,
// "0"-"9" 52-61, "+" 62, "/" 63, "=" 64); 1 for any other character,
// `value` untouched. The character is a whole code point: one outside
// 8 bits is never taken for the letter in its low byte.
int Base64CharValue(uint32_t character, uint32_t* value);

enum Base64Result : int {
  kBase64Ok = 0,
  kBase64BadLength = 1,  // length not a positive multiple of 4
  kBase64NoRoom = 2,     // (length / 4) x 3 not smaller than the capacity
  kBase64BadChar = 3,    // a character outside the alphabet
};

// Decodes `length` characters of 8-bit text into `output`; `capacity` holds
// the output's size on entry and the number of bytes written on success.
int Base64Decode(const char* text, size_t length, uint8_t* output, size_t* capacity);
