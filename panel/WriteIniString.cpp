/*
 * Writes one INI value through WritePrivateProfileStringW after widening an 8-bit path, returning
 * 0, 1 or 2 for the caller to test. The companion converter turns wide text into the system code
 * page only when nothing is lost on the way there and back.
 */
#include "panel/WriteIniString.h"

#include <windows.h>

#include "panel/MainFormRules.h"
#include "support/LogSink.h"

namespace vel::panel {

int WriteIniString(const std::string& path, const wchar_t* section, const wchar_t* key, const std::wstring& value) {
  const std::wstring widePath = FromSystemCodePage(path);
  // The length limit is checked in bytes of the 8-bit path: 255 bytes pass and 256 return 1, with
  // nothing written.
  if (widePath.empty() || path.size() >= 256) {
    vel::LogFormat(L"[%s] %s not written: the path is empty or too long: %s\n", section, key, widePath.c_str());
    return 1;
  }
  if (!WritePrivateProfileStringW(section, key, value.c_str(), widePath.c_str())) {
    // The system's error code goes into the log line, and the caller only sees 2.
    vel::LogFormat(L"[%s] %s not written to %s: error %lu\n", section, key, widePath.c_str(), GetLastError());
    return 2;
  }
  return 0;
}

bool ToSystemCodePageExactly(const std::wstring& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  // UTF-8 as the system code page takes neither flag; the round trip below
  // still catches what it cannot carry.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  // This first call passes no buffer, so it only measures the byte count n.
  const int n = WideCharToMultiByte(CP_ACP, flags, text.c_str(), (int)text.size(), nullptr, 0, nullptr, used);
  // A count of 0 or less means the conversion failed, and a set usedDefault means some character
  // had no exact mapping.
  if (n <= 0 || usedDefault) return false;
  std::string bytes(n, '\0');
  // This second call fills the buffer of the measured size.
  WideCharToMultiByte(CP_ACP, flags, text.c_str(), (int)text.size(), bytes.data(), n, nullptr, used);
  // The result must convert back to the same text. This check also catches losses under UTF-8,
  // where usedDefault is never filled.
  if (usedDefault || FromSystemCodePage(bytes) != text) return false;
  out = std::move(bytes);
  return true;
}

}  // namespace vel::panel
