#include "ui/SysUtils.h"

#include <windows.h>

#include <climits>
#include <cstdint>

namespace {

[[noreturn]] void RaiseNotInteger(const std::wstring& text) {
  throw EConvertError(L"'" + text + L"' is not a valid integer value");
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

StrictNumber ParseStrictInt(const std::wstring& text, bool dollarAndXPrefixes, int& out) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == L' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  if (i >= n) return StrictNumber::NotANumber;
  size_t hexStart = 0;
  if (i + 1 < n && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) hexStart = i + 2;
  else if (dollarAndXPrefixes && (text[i] == L'$' || text[i] == L'x' || text[i] == L'X')) hexStart = i + 1;
  // Every character is looked at: a number too long for 32 bits is out of
  // range only when it is a number at all.
  bool tooLong = false;
  if (hexStart) {
    i = hexStart;
    if (i >= n) return StrictNumber::NotANumber;
    uint32_t value = 0;
    for (; i < n; ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return StrictNumber::NotANumber;
      if (value > 0x0FFFFFFFu) tooLong = true;
      value = (value << 4) | (uint32_t)d;
    }
    if (tooLong) return StrictNumber::OutOfRange;
    uint32_t result = negative ? 0u - value : value;
    out = (int)result;
    return StrictNumber::Number;
  }
  int64_t value = 0;
  for (; i < n; ++i) {
    wchar_t c = text[i];
    if (c < L'0' || c > L'9') return StrictNumber::NotANumber;
    if (!tooLong) value = value * 10 + (c - L'0');
    if (value > (int64_t)INT_MAX + 1) tooLong = true;
  }
  if (negative) value = -value;
  if (tooLong || value > INT_MAX || value < INT_MIN) return StrictNumber::OutOfRange;
  out = (int)value;
  return StrictNumber::Number;
}

int StrictOrRaise(const std::wstring& text, bool dollarAndXPrefixes) {
  int value = 0;
  if (ParseStrictInt(text, dollarAndXPrefixes, value) != StrictNumber::Number) RaiseNotInteger(text);
  return value;
}

} // namespace

int StrToInt(const std::wstring& text) { return StrictOrRaise(text, false); }

StrictNumber TryStrToInt(const std::wstring& text, int& value) { return ParseStrictInt(text, false, value); }

int StrToIntAnyHexPrefix(const std::wstring& text) { return StrictOrRaise(text, true); }

int StrToIntLenient(const std::wstring& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  int64_t value = 0;
  for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > (int64_t)INT_MAX + 1) value = (int64_t)INT_MAX + 1; // saturate, keep scanning
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return (int)value;
}

std::wstring IntToStr(int value) { return std::to_wstring(value); }

namespace vel {

void RaiseFileOpenError(const std::wstring& path, unsigned long error) {
  wchar_t* buffer = nullptr;
  std::wstring reason;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, (LPWSTR)&buffer, 0, nullptr);
  if (n && buffer) {
    reason.assign(buffer, n);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
      reason.pop_back();
  }
  if (buffer) LocalFree(buffer);
  if (reason.empty()) reason = L"System error " + std::to_wstring(error);
  throw EFOpenError(L"Cannot open file \"" + path + L"\". " + reason);
}

std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) RaiseFileOpenError(path, GetLastError());
  std::string bytes;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
  if (ok) {
    bytes.resize((size_t)size.QuadPart);
    size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD got = 0;
      ok = ReadFile(file, bytes.data() + done, (DWORD)(bytes.size() - done), &got, nullptr) && got > 0;
      done += got;
    }
  }
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) RaiseFileOpenError(path, error ? error : ERROR_READ_FAULT);
  return bytes;
}

} // namespace vel
