/*
 * Finds the first marker and parses up to the next four characters with wcstol in base 16. For
 * example, "VID_12345" gives 0x1234.
 */
#include "support/HardwareIdNumbers.h"

#include <cwchar>

namespace vel {

WORD HexNumberAfter(const std::wstring& text, const wchar_t* marker) {
  const size_t at = text.find(marker);
  if (at == std::wstring::npos) return 0;
  const std::wstring digits = text.substr(at + std::wcslen(marker), 4);
  return static_cast<WORD>(std::wcstol(digits.c_str(), nullptr, 16));
}

}  // namespace vel
