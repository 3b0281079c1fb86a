#include "support/UserFolder.h"

#include <windows.h>

namespace vel {

std::wstring AppDataFolder() {
  DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (size <= 1) return {};
  std::wstring value(size, L'\0');
  DWORD n = GetEnvironmentVariableW(L"APPDATA", value.data(), size);
  if (n == 0 || n >= size) return {};  // changed in between: take it as unset
  value.resize(n);
  return value;
}

std::wstring PerUserFolder(const std::wstring& folderName) {
  std::wstring appData = AppDataFolder();
  if (appData.empty()) return {};
  return appData + L"\\" + folderName;
}

std::wstring PerUserFile(const std::wstring& folderName, const std::wstring& fileName) {
  std::wstring folder = PerUserFolder(folderName);
  if (folder.empty()) return {};
  return folder + L"\\" + fileName;
}

}  // namespace vel
