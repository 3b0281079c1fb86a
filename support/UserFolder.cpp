#include "support/UserFolder.h"

#include <windows.h>

#include "support/LogSink.h"

namespace vel {

std::wstring EnvironmentValue(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(name, value.data(), (DWORD)value.size());
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);  // the value grew past the buffer: n counts its terminating zero
  }
}

std::wstring AppDataFolder() { return EnvironmentValue(L"APPDATA"); }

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

std::vector<std::wstring> SeedPerUserFolder(const std::wstring& folderName, const std::wstring& sourceFolder,
                                            const std::vector<std::wstring>& files, std::wstring* seededFolder) {
  std::vector<std::wstring> copied;
  if (seededFolder) seededFolder->clear();
  const std::wstring folder = PerUserFolder(folderName);
  if (folder.empty()) {
    vel::LogText(L"per-user folder: APPDATA is not set, nothing seeded\n");
    return copied;
  }
  // Every level that is missing, APPDATA itself too; an existing folder is
  // the normal case.
  for (size_t slash = folder.find(L'\\'); slash != std::wstring::npos; slash = folder.find(L'\\', slash + 1))
    CreateDirectoryW(folder.substr(0, slash + 1).c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  // A link (junction, symbolic link) may lead anywhere, and the installer
  // runs with administrator rights: such a folder is not used at all.
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    vel::LogFormatN(1024, L"per-user folder: %s is not a folder (error %lu), nothing seeded\n", folder.c_str(),
                   GetLastError());
    return copied;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    vel::LogFormatN(1024, L"per-user folder: %s is a link: nothing seeded\n", folder.c_str());
    return copied;
  }
  const std::wstring target = folder + L"\\";
  if (seededFolder) *seededFolder = target;
  for (const std::wstring& name : files) {
    const std::wstring from = sourceFolder + name, to = target + name;
    // Never over a file that is there (the user's own copy, or a link put
    // there): the copy fails then, in one step with no gap to race.
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
        vel::LogFormatN(1024, L"per-user folder: %s not copied to %s (error %lu)\n", from.c_str(), to.c_str(), error);
      continue;
    }
    SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    vel::LogFormatN(1024, L"per-user folder: %s copied from %s\n", to.c_str(), from.c_str());
    copied.push_back(name);
  }
  return copied;
}

}  // namespace vel
