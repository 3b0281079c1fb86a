#include "effect/IniFileManager.h"

#include <windows.h>

#include "support/ProfileString.h"

int CIniFileManager::WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                 const std::wstring& value) {
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) ? 0 : 1;
}

int CIniFileManager::ReadString(std::wstring& value, const std::wstring& file, const std::wstring& section,
                                const std::wstring& key) {
  return ReadProfileString(file, section, key, value);
}

int CIniFileManager::Split(const std::wstring& text, std::wstring* items, int capacity) {
  if (text.empty()) return 0;
  int count = 0;
  size_t i = 0;
  for (;;) {
    std::wstring item;
    if (i < text.size() && text[i] == L'"') {
      // Quoted: up to the closing quote; a doubled quote is one quote.
      ++i;
      while (i < text.size()) {
        if (text[i] == L'"') {
          if (i + 1 < text.size() && text[i + 1] == L'"') {
            item.push_back(L'"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(text[i++]);
      }
    }
    // Unquoted text, or what follows a closing quote, runs to the next comma.
    while (i < text.size() && text[i] != L',') item.push_back(text[i++]);
    if (count < capacity && items) items[count] = item;
    ++count;
    if (i >= text.size()) break;
    ++i;  // the comma; a comma at the very end gives one more, empty item
  }
  return count;
}

int CIniFileManager::FileExist(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ? 1 : 0;
}
