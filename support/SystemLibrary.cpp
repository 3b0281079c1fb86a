#include "support/SystemLibrary.h"

#include <cwchar>

namespace vel {

HMODULE LoadSystemLibrary(const wchar_t* fileName) noexcept {
  wchar_t path[MAX_PATH] = {};
  const size_t nameLength = fileName ? std::wcslen(fileName) : 0;
  if (nameLength == 0 || std::wcspbrk(fileName, L"\\/:")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0) return nullptr;
  if (n + 1 + nameLength >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  path[n] = L'\\';
  std::wmemcpy(path + n + 1, fileName, nameLength + 1);
  // With a full path, the altered search order looks for the DLL's own
  // imports in its folder (the system folder) first.
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace vel
