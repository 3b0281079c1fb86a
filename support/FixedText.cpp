/*
 * Copies text into fixed buffers the way a buffer of that size holds it: the text is cut at its
 * first NUL and at size - 1 characters. CopyBounded writes that kept text, zero-fills the rest of
 * the buffer, and reports whether the whole text up to its first NUL fitted.
 */
#include "support/FixedText.h"

#include <algorithm>
#include <cwchar>

namespace vel {

std::wstring ThroughBuffer(std::wstring_view text, size_t size) {
  if (size == 0) return {};
  std::wstring_view kept = text.substr(0, size - 1);
  const size_t nul = kept.find(L'\0');
  if (nul != std::wstring_view::npos) kept = kept.substr(0, nul);
  return std::wstring(kept);
}

bool CopyBounded(wchar_t* destination, size_t capacity, std::wstring_view text) {
  // A buffer of 0 characters takes no write, so the result is true only for empty text.
  if (capacity == 0) return text.empty();
  const std::wstring kept = ThroughBuffer(text, capacity);
  std::wmemcpy(destination, kept.data(), kept.size());
  std::wmemset(destination + kept.size(), L'\0', capacity - kept.size());
  // With no NUL, find gives npos and the minimum is the full length. For example, "abcdef" into 6
  // characters keeps 5 against 6, so the result is false.
  const size_t whole = std::min(text.find(L'\0'), text.size());
  return kept.size() == whole;
}

}  // namespace vel
