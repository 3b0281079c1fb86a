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

bool FinishSeededCopy(const HeldPath& copy, const std::wstring& to, const std::wstring& from) {
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(copy.Handle(), FileBasicInfo, &basic, sizeof(basic))) {
    vel::LogFormatN(1024, L"per-user folder: %s copied from %s, but its attributes were not set (error %lu)\n",
                    to.c_str(), from.c_str(), GetLastError());
    return false;
  }
  vel::LogFormatN(1024, L"per-user folder: %s copied from %s\n", to.c_str(), from.c_str());
  return true;
}

std::vector<std::wstring> SeedPerUserFolder(const std::wstring& folderName, const std::wstring& sourceFolder,
                                            const std::vector<std::wstring>& files, std::wstring* seededFolder,
                                            std::vector<HeldPath>* held) {
  std::vector<std::wstring> copied;
  if (seededFolder) seededFolder->clear();
  if (held) held->clear();
  const std::wstring appData = AppDataFolder();
  const std::wstring folder = PerUserFolder(folderName);
  if (folder.empty()) {
    vel::LogText(L"per-user folder: APPDATA is not set, nothing seeded\n");
    return copied;
  }
  // The levels from APPDATA down to the per-user folder: APPDATA itself,
  // then one per part of the folder name.
  std::vector<std::wstring> levels;
  if (!FolderLevels(appData, folderName, &levels)) {
    vel::LogFormatN(1024, L"per-user folder: %s leads out of APPDATA, nothing seeded\n", folder.c_str());
    return copied;
  }
  // The folders above APPDATA are made when missing but not checked: they are
  // the profile's own (an administrator may have moved the profiles with a
  // link), and Windows renames no folder while something below it is open,
  // so once APPDATA is held the plain folders above it stay in place.
  for (size_t slash = appData.find(L'\\'); slash != std::wstring::npos; slash = appData.find(L'\\', slash + 1))
    CreateDirectoryW(appData.substr(0, slash + 1).c_str(), nullptr);
  // APPDATA and every level below it are made when missing, then opened and
  // held one after the other, each only once the level above is held: a link
  // (junction, symbolic link) on any of them may lead anywhere, and the
  // installer runs with administrator rights, so then the folder is not used
  // at all. Held, none of them can be swapped for a link while the folder is
  // in use.
  std::vector<HeldPath> holds;
  size_t stopped = 0;
  const HoldResult result = HoldFolderLevels(levels, true, &holds, &stopped);
  if (result == HoldResult::Link) {
    vel::LogFormatN(1024, L"per-user folder: %s is a link: nothing seeded\n", levels[stopped].c_str());
    return copied;
  }
  if (result != HoldResult::Held) {
    vel::LogFormatN(1024, L"per-user folder: %s is not a folder (error %lu), nothing seeded\n",
                    levels[stopped].c_str(), GetLastError());
    return copied;
  }
  const std::wstring target = folder + L"\\";
  if (seededFolder) *seededFolder = target;
  for (const std::wstring& name : files) {
    const std::wstring from = sourceFolder + name, to = target + name;
    // A link in the package is not followed; the source is held while it
    // is copied.
    HeldPath source;
    const HoldResult hold = HoldPlainFile(from, &source);
    if (hold == HoldResult::Link) {
      vel::LogFormatN(1024, L"per-user folder: %s is a link: not copied\n", from.c_str());
      continue;
    }
    if (hold != HoldResult::Held) {
      vel::LogFormatN(1024, L"per-user folder: %s not copied to %s (error %lu)\n", from.c_str(), to.c_str(),
                      GetLastError());
      continue;
    }
    // Never over a file that is there (the user's own copy, or a link put
    // there): the copy fails then, in one step with no gap to race.
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
        vel::LogFormatN(1024, L"per-user folder: %s not copied to %s (error %lu)\n", from.c_str(), to.c_str(), error);
      continue;
    }
    // The copy's attributes are set through a handle that was checked the
    // way a file about to be changed is: between the copy and this, its name
    // may have been given to a link or to another name of a file elsewhere.
    HeldPath copy;
    const HoldResult checked = HoldFileWithOneName(to, &copy, FILE_WRITE_ATTRIBUTES);
    if (checked != HoldResult::Held) {
      vel::LogFormatN(1024, L"per-user folder: %s is no longer the plain file copied (error %lu), left as it is\n",
                      to.c_str(), checked == HoldResult::NotPlain ? GetLastError() : 0ul);
      continue;
    }
    if (FinishSeededCopy(copy, to, from)) copied.push_back(name);
  }
  if (held) *held = std::move(holds);
  return copied;
}

}  // namespace vel
