#include "panel/ProfileIniHelpers.h"

#include <windows.h>

#include <cwchar>

#include "panel/MainFormRules.h"
#include "support/LogSink.h"

namespace vel::panel {

int ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, wchar_t* value) {
  value[0] = L'\0';
  std::wstring widePath = FromSystemCodePage(path);
  if (path.size() >= 256) {
    vel::LogFormat(L"path too long for a profile file, read as missing: %s\n", widePath.c_str());
    return 0;
  }
  if (widePath.empty()) return 0;
  GetPrivateProfileStringW(section, key, L"", value, kIniValueChars, widePath.c_str());
  value[kIniValueChars - 1] = L'\0';
  return 0;
}

namespace {

void StoreField(FieldSlot& slot, const std::wstring& field) {
  size_t n = field.size() < (size_t)kFieldChars - 1 ? field.size() : (size_t)kFieldChars - 1;
  std::wmemcpy(slot, field.data(), n);
  slot[n] = L'\0';
}

}  // namespace

int SplitFields(const wchar_t* value, FieldSlot* slots, int capacity) {
  for (int i = 0; i < capacity; ++i) slots[i][0] = L'\0';
  if (!value || !value[0] || capacity <= 0) return 0;
  int stored = 0;
  const wchar_t* p = value;
  for (;;) {
    std::wstring field;
    if (*p == L'"') {
      // Quoted: up to the closing quote, "" standing for one quote; the rest
      // up to the next comma is taken as it is.
      ++p;
      while (*p) {
        if (*p == L'"') {
          if (p[1] == L'"') {
            field += L'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field += *p++;
      }
    }
    while (*p && *p != L',') field += *p++;
    if (stored < capacity) StoreField(slots[stored++], field);
    if (*p != L',') break;
    ++p;  // a trailing comma gives one more, empty field
  }
  return stored;
}

}  // namespace vel::panel
