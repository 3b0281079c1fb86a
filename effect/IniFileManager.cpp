/*
 * Forwards each call to one support helper: WriteString and FileExist turn its bool into 0 or 1,
 * and ReadString passes its code through unchanged.
 */
#include "effect/IniFileManager.h"

#include <windows.h>

#include "support/FolderListing.h"
#include "support/IniValues.h"
#include "support/ProfileString.h"

int CIniFileManager::WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                 const std::wstring& value) {
  return vel::WriteIniString(file, section.c_str(), key.c_str(), value.c_str()) ? 0 : 1;
}

int CIniFileManager::ReadString(std::wstring& value, const std::wstring& file, const std::wstring& section,
                                const std::wstring& key) {
  return ReadProfileString(file, section, key, value);
}

int CIniFileManager::Split(const std::wstring& text, std::wstring* items, int capacity) {
  const std::vector<std::wstring> fields = vel::SplitFields(text);
  // Stores at most `capacity` items but returns the full count, so "1,2,3,4,5" with room for 3
  // returns 5. A null `items` only counts.
  for (int i = 0; i < capacity && i < (int)fields.size(); ++i)
    if (items) items[i] = fields[i];
  return (int)fields.size();
}

int CIniFileManager::FileExist(const std::wstring& path) {
  return vel::IsPlainFile(path) ? 1 : 0;
}
