#include "support/IniValues.h"

#include <algorithm>
#include <cwchar>

#include "support/LogSink.h"

namespace vel {

std::string ToSystemCodePage(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FromSystemCodePage(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), out.data(), n);
  return out;
}

bool ToSystemCodePageExactly(std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  // UTF-8 as the system code page takes neither flag; the round trip below
  // still catches what it cannot carry.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(CP_ACP, flags, text.data(), (int)text.size(), nullptr, 0, nullptr, used);
  if (n <= 0 || usedDefault) return false;
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), (int)text.size(), bytes.data(), n, nullptr, used);
  if (usedDefault || FromSystemCodePage(bytes) != text) return false;
  out = std::move(bytes);
  return true;
}

namespace {

// The system takes 8-bit INI paths through a buffer of 256 characters.
bool PathFits(const std::string& path) {
  if (path.size() < 256) return true;
  vel::LogFormat(L"path too long for a settings file, taken as missing: %s\n", FromSystemCodePage(path).c_str());
  return false;
}

}  // namespace

std::wstring ReadIniString(const std::wstring& path, const wchar_t* section, const wchar_t* key, DWORD bufferChars) {
  if (path.empty() || bufferChars == 0) return {};
  std::wstring buffer(bufferChars, L'\0');
  DWORD n = GetPrivateProfileStringW(section, key, L"", buffer.data(), bufferChars, path.c_str());
  buffer.resize(std::min<DWORD>(n, bufferChars - 1));
  return buffer;
}

std::wstring ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, DWORD bufferChars) {
  if (!PathFits(path)) return {};
  return ReadIniString(FromSystemCodePage(path), section, key, bufferChars);
}

int ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, wchar_t* value) {
  std::wstring text = ReadIniString(path, section, key, kIniValueChars);
  std::wmemcpy(value, text.c_str(), text.size() + 1);
  return 0;
}

bool WriteIniString(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (path.empty()) return false;
  return WritePrivateProfileStringW(section, key, value, path.c_str()) != FALSE;
}

bool WriteIniString(const std::string& path, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (!PathFits(path)) return false;
  return WriteIniString(FromSystemCodePage(path), section, key, value);
}

std::vector<std::wstring> SplitFields(std::wstring_view value, FieldQuotes quotes) {
  std::vector<std::wstring> fields;
  const size_t n = value.size();
  size_t i = 0;
  while (i < n) {
    std::wstring field;
    if (quotes == FieldQuotes::Honoured && value[i] == L'"') {
      ++i;
      while (i < n) {
        if (value[i] == L'"') {
          if (i + 1 < n && value[i + 1] == L'"') {
            field += L'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += value[i++];
      }
    } else {
      size_t start = i;
      while (i < n && value[i] != L',') ++i;
      field.assign(value.substr(start, i - start));
    }
    fields.push_back(std::move(field));
    if (i < n && value[i] == L',') {
      ++i;
      if (i == n) fields.emplace_back();  // a trailing comma ends with an empty field
    }
  }
  return fields;
}

int SplitFields(std::wstring_view value, FieldSlot* slots, int capacity, FieldQuotes quotes) {
  for (int i = 0; i < capacity; ++i) slots[i][0] = L'\0';
  std::vector<std::wstring> fields = SplitFields(value, quotes);
  int stored = 0;
  for (; stored < capacity && stored < (int)fields.size(); ++stored) {
    const std::wstring& field = fields[stored];
    size_t len = std::min(field.size(), (size_t)kFieldChars - 1);
    std::wmemcpy(slots[stored], field.data(), len);
    slots[stored][len] = L'\0';
  }
  return stored;
}

}  // namespace vel
