/*
 * Lists a folder's sub-folders through one FindFirstFileW/FindNextFileW pass, skipping files and
 * the "." and ".." entries. It then sorts the names without regard to case under the user's
 * locale. FirstSubFolderHolding walks that sorted list and returns the first name whose folder
 * holds the given file as a plain file. CheckFileExists converts an 8-bit path from the system
 * code page and applies the same test.
 */
#include "support/FolderListing.h"

#include <windows.h>

#include <algorithm>

#include "support/IniValues.h"

namespace vel {

namespace {

std::wstring WithBackslash(const std::wstring& folder) {
  // An empty folder stays empty, so the pattern becomes "*" and is resolved against the current
  // directory.
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder;
  return folder + L"\\";
}

}  // namespace

std::vector<std::wstring> ListSubFolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((WithBackslash(folder) + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    int c = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1);
    // Names equal but for case fall back to an ordinal comparison. This gives them a fixed order
    // and keeps the comparison a strict ordering for std::sort.
    return c == CSTR_LESS_THAN || (c == CSTR_EQUAL && a < b);
  });
  return names;
}

std::wstring FirstSubFolderHolding(const std::wstring& folder, const std::wstring& fileName) {
  const std::wstring root = WithBackslash(folder);
  for (const std::wstring& name : ListSubFolders(root))
    if (IsPlainFile(root + name + L"\\" + fileName)) return name;
  return {};
}

bool IsPlainFile(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CheckFileExists(const std::string& path) { return IsPlainFile(FromSystemCodePage(path)) ? 1 : 0; }

}  // namespace vel
