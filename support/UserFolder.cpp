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

namespace {

// True when `folder` (ending with a backslash) holds a file whose name equals
// `name` without regard to case.
bool HoldsFile(const std::wstring& folder, const std::wstring& name) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool held = false;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && lstrcmpiW(found.cFileName, name.c_str()) == 0)
      held = true;
  } while (!held && FindNextFileW(find, &found));
  FindClose(find);
  return held;
}

}  // namespace

std::vector<std::wstring> SeedPerUserFolder(const std::wstring& folderName, const std::wstring& sourceFolder,
                                            const std::vector<std::wstring>& files) {
  std::vector<std::wstring> copied;
  const std::wstring folder = PerUserFolder(folderName);
  if (folder.empty()) {
    vel::LogText(L"per-user folder: APPDATA is not set, nothing seeded\n");
    return copied;
  }
  CreateDirectoryW(folder.c_str(), nullptr);  // an existing folder is the normal case
  const std::wstring target = folder + L"\\";
  for (const std::wstring& name : files) {
    if (HoldsFile(target, name)) continue;
    const std::wstring from = sourceFolder + name, to = target + name;
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
      vel::LogFormat(L"per-user folder: %s not copied to %s (error %lu)\n", from.c_str(), to.c_str(),
                     GetLastError());
      continue;
    }
    SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    vel::LogFormat(L"per-user folder: %s copied from %s\n", to.c_str(), from.c_str());
    copied.push_back(name);
  }
  return copied;
}

}  // namespace vel
