/*
 * Converts UTF-8 bytes to UTF-16 text and swaps the byte order of 16- and 32-bit units in place.
 * Utf8ToUtf16 drives the chain: DecodeUtf8Text walks the bytes one sequence at a time through
 * DecodeUtf8Sequence, which sizes each sequence from its lead byte with Utf8SequenceLength, and
 * Utf32ToUtf16 then narrows every code point to one unit. Each stage runs once with a null output
 * to count and again to fill a buffer of that size, so the count pointers must always be given.
 */
#include "support/IniTextDecoding.h"

#include <new>
#include <vector>

void SwapBytes16(uint16_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The shifts run on int, so the cast drops the bits pushed past bit 15: 0x1234 becomes 0x3412.
    units[i] = static_cast<uint16_t>((units[i] >> 8) | (units[i] << 8));
  }
}

void SwapBytes32(uint32_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = units[i];
    // The masks keep the middle bytes apart: 0x11223344 becomes 0x44332211.
    units[i] = (u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24);
  }
}

int Utf8SequenceLength(uint8_t lead, size_t* length) {
  size_t n;
  if (lead <= 0x7F) n = 1;
  else if (lead >= 0xC0 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF7) n = 4;
  else if (lead >= 0xF8 && lead <= 0xFB) n = 5;
  else if (lead >= 0xFC && lead <= 0xFD) n = 6;
  else return 1;
  *length = n;
  return 0;
}

int DecodeUtf8Sequence(const uint8_t* bytes, size_t available, uint32_t* value, size_t* length) {
  if (available == 0) return 1;
  size_t n = 0;
  if (Utf8SequenceLength(bytes[0], &n) != 0) return 1;
  if (n > available) return static_cast<int>(n);  // cut short by the end of the text
  if (value) {
    static const uint8_t kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    uint32_t v = bytes[0] & kLeadMask[n];
    for (size_t i = 1; i < n; ++i) {
      if ((bytes[i] & 0xC0) != 0x80) return static_cast<int>(n);
      // For C3 BC the lead keeps 0x03 under mask 0x1F and the continuation adds 0x3C, giving (0x03
      // << 6) | 0x3C = 0xFC.
      v = (v << 6) | (bytes[i] & 0x3Fu);
    }
    *value = v;
  }
  *length = n;
  return 0;
}

int DecodeUtf8Text(const uint8_t* bytes, size_t length, uint32_t* values, size_t* count) {
  size_t pos = 0;
  size_t sequences = 0;
  while (pos < length) {
    size_t n = 0;
    uint32_t v = 0;
    // Whatever length DecodeUtf8Sequence reported, any failure becomes 2; `values` needs one slot
    // per sequence that the counting pass found.
    if (DecodeUtf8Sequence(bytes + pos, length - pos, values ? &v : nullptr, &n) != 0) return 2;
    if (values) values[sequences] = v;
    ++sequences;
    pos += n;
  }
  *count = sequences;
  return 0;
}

int Utf32ToUtf16(const uint32_t* values, size_t count, wchar_t* units, size_t* outCount) {
  for (size_t i = 0; i < count; ++i) {
    if (values[i] > 0xFFFF) return 1;
    if (units) units[i] = static_cast<wchar_t>(values[i]);
  }
  *outCount = count;
  return 0;
}

int Utf8ToUtf16(const uint8_t* bytes, size_t length, std::wstring* output, size_t* count) {
  size_t sequences = 0;
  if (DecodeUtf8Text(bytes, length, nullptr, &sequences) != 0) return 1;
  std::vector<uint32_t> work;
  try {
    work.assign(sequences, 0);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  size_t decoded = 0;
  // Only this pass checks continuation bytes, so text that counted cleanly can still fail here
  // with 3.
  if (DecodeUtf8Text(bytes, length, work.data(), &decoded) != 0) return 3;
  size_t units = 0;
  if (Utf32ToUtf16(work.data(), decoded, nullptr, &units) != 0) return 4;
  if (output) {
    try {
      output->assign(units, L'\0');
    } catch (const std::bad_alloc&) {
      return 2;
    }
    Utf32ToUtf16(work.data(), decoded, output->data(), &units);
  }
  *count = units;
  return 0;
}
