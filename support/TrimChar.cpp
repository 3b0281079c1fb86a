/*
 * Strips one character from both ends of a string in place, returning the result; the int form
 * forwards to the wchar_t one.
 */
#include "support/TrimChar.h"

std::wstring TrimChar(std::wstring& text, wchar_t character) {
  const size_t first = text.find_first_not_of(character);
  // Text that is empty or made only of that character ends empty.
  if (first == std::wstring::npos) {
    text.clear();
    return std::wstring();
  }
  const size_t last = text.find_last_not_of(character);
  text = text.substr(first, last - first + 1);
  return text;
}

std::wstring TrimChar(std::wstring& text, int character) {
  return TrimChar(text, static_cast<wchar_t>(character));
}
