#pragma once
// Text held in a fixed buffer of characters whose last one ends the text: the
// one rule for the window's name members, the records' texts and fonts, the
// installer's fields, the tray hint and the title.
#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// The text as a buffer of `size` characters keeps it: up to its first NUL,
// cut to size - 1 characters.
std::wstring ThroughBuffer(std::wstring_view text, size_t size);

// Copies that text into `destination` (`capacity` characters), ends it and
// clears the rest. False when the text was cut; nothing is written for a
// capacity of 0.
bool CopyBounded(wchar_t* destination, size_t capacity, std::wstring_view text);

template <size_t N>
bool CopyBounded(wchar_t (&destination)[N], std::wstring_view text) {
  return CopyBounded(destination, N, text);
}

}  // namespace vel
