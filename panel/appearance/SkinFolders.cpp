#include "panel/appearance/SkinFolders.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "panel/MainFormRules.h"

namespace vel::panel {

namespace {

std::vector<std::wstring> SubFolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

std::wstring FirstWithSettings(const std::wstring& folder) {
  for (const std::wstring& name : SubFolders(folder)) {
    DWORD attributes = GetFileAttributesW((folder + name + L"\\SkinSetting.ini").c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return name;
  }
  return L"";
}

}  // namespace

std::wstring FirstSkinFolder(const std::string& exeDir, const std::wstring& skinFolderName,
                             const std::wstring& resolutionFolder) {
  const std::wstring tree = FromSystemCodePage(exeDir) + skinFolderName + L"\\";
  if (!resolutionFolder.empty()) {
    std::wstring name = FirstWithSettings(tree + resolutionFolder);
    if (!name.empty()) return name;
  }
  return FirstWithSettings(tree);
}

}  // namespace vel::panel
