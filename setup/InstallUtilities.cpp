#include "setup/InstallUtilities.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <set>
#include <vector>

#include "support/HeldPath.h"
#include "support/LogSink.h"

namespace vel {
namespace {

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

bool EndsWithBackslash(const std::wstring& text) { return !text.empty() && text.back() == L'\\'; }

// left + "\" + right, the backslash only when left does not end with one.
std::wstring Join(const std::wstring& left, const std::wstring& right) {
  return EndsWithBackslash(left) ? left + right : left + L"\\" + right;
}

// The path as Windows takes it: paths too long for the plain form go in the
// extended form ("\\?\C:\..." or "\\?\UNC\server\..."), which has no
// length limit. Relative and already extended paths are passed unchanged.
std::wstring ForWindows(const std::wstring& path) {
  constexpr size_t kPlainLimit = MAX_PATH - 12; // folders: room for an 8.3 name
  if (path.size() < kPlainLimit) return path;
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return path;
}

// The last component of a path: the text after its last backslash, or when
// the path ends with one, the text after the backslash before it with the
// final backslash. False when the path holds no backslash.
bool LastComponent(const std::wstring& path, std::wstring* last) {
  size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos) return false;
  if (slash + 1 < path.size()) {
    *last = path.substr(slash + 1);
    return true;
  }
  size_t before = slash == 0 ? std::wstring::npos : path.find_last_of(L'\\', slash - 1);
  *last = before == std::wstring::npos ? path : path.substr(before + 1);
  return true;
}

void LogCreateDirectory(const std::wstring& path, BOOL created) {
  LogText(L"##### Create Directory = " + path + L"\n");
  if (!created) LogText(L"***** Create Directory FAIL! *****\n");
}

constexpr DWORD kSpecialAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::wstring LowerCase(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The names (in lower case) of the files in `folder` that are read-only,
// hidden or system: the targets that must be made writable before they are
// replaced. One listing per folder instead of a look at every file.
std::set<std::wstring> SpecialFiles(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW(ForWindows(Join(folder, L"*")).c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (entry.dwFileAttributes & kSpecialAttributes))
      names.insert(LowerCase(entry.cFileName));
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  return names;
}

void LogCopyFailure(const std::wstring& target, DWORD error) {
  LogFormatN(64, L"***** Copy File FAIL! (%lu) *****\n", error);
  LogText(L"##### Copy File = " + target + L"\n");
}

// Copies the file that `source` holds to `target`, replacing it, with the
// source's attributes and last-write time, as CopyFileW does; the bytes are
// read through the held handle, so the copy is of the file that was checked.
// False with the system's error when it fails (a partial target is removed).
bool CopyHeldFile(const HeldPath& source, const std::wstring& target) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(source.Handle(), FileBasicInfo, &basic, sizeof(basic))) return false;
  const DWORD attributes = basic.FileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  static thread_local std::vector<char> buffer(256 * 1024);
  bool copied = true;
  for (;;) {
    DWORD got = 0, written = 0;
    if (!ReadFile(source.Handle(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      copied = false;
      break;
    }
    if (got == 0) break;
    if (!WriteFile(out, buffer.data(), got, &written, nullptr) || written != got) {
      copied = false;
      break;
    }
  }
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
  written.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
  if (copied) SetFileTime(out, nullptr, nullptr, &written);
  const DWORD error = copied ? 0 : GetLastError();
  CloseHandle(out);
  if (!copied) {
    DeleteFileW(target.c_str());
    SetLastError(error);
  }
  return copied;
}

// Replaces the target; a read-only (or hidden, system) target is made
// writable first (`targetSpecial`), so that it is overwritten like any other.
// The copy takes the source's attributes (`sourceAttributes`, from the
// listing), which are cleared when they are more than normal. Attributes are
// thus touched only where they need to be. The source is held open while it
// is checked and copied, so that it cannot be swapped for a link in between;
// a link is not copied.
void CopyTreeFile(const std::wstring& source, const std::wstring& target, DWORD sourceAttributes,
                  bool targetSpecial) {
  std::wstring from = ForWindows(source);
  std::wstring to = ForWindows(target);
  HeldPath held;
  const HoldResult hold = HoldPlainFile(from, &held);
  if (hold == HoldResult::Link) {
    LogText(L"##### Link file not copied = " + source + L"\n");
    return;
  }
  if (hold != HoldResult::Held) {
    LogCopyFailure(target, GetLastError());
    return;
  }
  if (targetSpecial) SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!CopyHeldFile(held, to)) {
    LogCopyFailure(target, GetLastError());
    return;
  }
  if (sourceAttributes & kSpecialAttributes) SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Holds the tree's root and the levels above it below `base` (only the root
// without a base) for as long as the tree is copied; false, logged, when one
// of them is a link or leads out of `base`, and silently when one is missing
// or not a folder (as a source that cannot be listed).
bool HoldTreeRoot(const std::wstring& source, const std::wstring& base, std::vector<HeldPath>* held) {
  std::vector<std::wstring> levels;
  if (base.empty()) {
    levels.assign(1, source);
  } else if (source.compare(0, base.size(), base) != 0 || !FolderLevels(base, source.substr(base.size()), &levels)) {
    LogText(L"##### Folder not copied = " + source + L" (not below " + base + L")\n");
    return false;
  }
  // The base itself (the setup folder, where the installer runs from and has
  // read its configuration) may be a link, a package unpacked straight onto a
  // desktop that is one: it is checked only when it is the root itself.
  if (levels.size() > 1) levels.erase(levels.begin());
  std::vector<std::wstring> native;
  for (const std::wstring& level : levels) native.push_back(ForWindows(level));
  size_t stopped = 0;
  const HoldResult hold = HoldFolderLevels(native, false, held, &stopped);
  if (hold == HoldResult::Link) {
    LogText(L"##### Link folder not copied = " + source + L"\n");
    if (stopped + 1 < levels.size()) LogText(L"##### Link = " + levels[stopped] + L"\n");
  }
  return hold == HoldResult::Held;
}

// CopyFolderTree's steps. `sourceHeld`: the caller holds the source folder
// and has checked it (a sub-folder held by its parent's pass); otherwise it
// and the levels above it from `base` are held and checked here, for as long
// as it is listed and copied.
int CopyTree(const std::wstring& source, const std::wstring& target, const std::wstring& base, bool sourceHeld) {
  std::wstring sourceLast, targetLast;
  if (!LastComponent(source, &sourceLast) || !LastComponent(target, &targetLast)) return 0;

  std::wstring work = sourceLast == targetLast ? target : Join(target, sourceLast);
  if (EndsWithBackslash(work)) work.pop_back();

  const BOOL created = CreateDirectoryW(ForWindows(work).c_str(), nullptr);
  LogCreateDirectory(work, created);
  // A folder that was there may hold files to be replaced.
  const std::set<std::wstring> special = created ? std::set<std::wstring>() : SpecialFiles(work);

  std::vector<HeldPath> held;
  if (!sourceHeld && !HoldTreeRoot(source, base, &held)) return 1;  // as a folder that cannot be listed

  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW(ForWindows(Join(source, L"*")).c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return 1;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    // The listing gives the reparse tag (where the platform has one); a
    // reparse point it does not show as a link is checked again when held.
    const bool link = CountsAsLink(entry.dwFileAttributes, entry.dwReserved0, INVALID_FILE_ATTRIBUTES);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link folder (junction, symbolic link) may lead anywhere, also back
      // up the tree: it is not copied. A plain one is held from here until
      // its own pass is done, so that it stays what was checked.
      const std::wstring from = Join(source, name);
      HeldPath sub;
      const HoldResult hold = link ? HoldResult::Link : HoldPlainFolder(ForWindows(from), &sub);
      if (hold == HoldResult::Link) {
        LogText(L"##### Link folder not copied = " + from + L"\n");
        continue;
      }
      std::wstring folder = Join(work, name);
      std::wstring native = ForWindows(folder);
      BOOL created = CreateDirectoryW(native.c_str(), nullptr);
      // A new folder has normal attributes already.
      if (!created) SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
      LogCreateDirectory(folder, created);
      CopyTree(from, folder, std::wstring(), hold == HoldResult::Held);
    } else if (link) {
      LogText(L"##### Link file not copied = " + Join(source, name) + L"\n");
    } else {
      CopyTreeFile(Join(source, name), Join(work, name), entry.dwFileAttributes,
                   !special.empty() && special.count(LowerCase(name)) != 0);
    }
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  return 1;
}

std::wstring SpecialFolder(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE)) return {};
  return folder;
}

void LogShortcutNotSaved(const std::wstring& why, const std::wstring& path) {
  LogText(L"***** " + why + L": shortcut not saved *****\n");
  LogText(L"##### Shortcut = " + path + L"\n");
}

void LogSaveFailure(HRESULT hr, const std::wstring& path) {
  if (SUCCEEDED(hr)) return;
  LogFormatN(64, L"***** Save Shortcut FAIL! (0x%08lX) *****\n", (unsigned long)hr);
  LogText(L"##### Shortcut = " + path + L"\n");
}

// The bytes of the shortcut file that the link would be saved as, made in
// memory, so that they can be written through a handle that was checked.
HRESULT ShortcutBytes(IShellLinkW* link, std::string* bytes) {
  IPersistStream* persist = nullptr;
  IStream* stream = nullptr;
  HRESULT hr = link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
  HGLOBAL memory = nullptr;
  if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream, &memory);
  ULARGE_INTEGER end{};
  if (SUCCEEDED(hr)) hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end);
  if (SUCCEEDED(hr)) {
    const void* data = GlobalLock(memory);
    if (data) {
      bytes->assign(static_cast<const char*>(data), static_cast<size_t>(end.QuadPart));
      GlobalUnlock(memory);
    } else {
      hr = E_OUTOFMEMORY;
    }
  }
  if (stream) stream->Release();
  if (persist) persist->Release();
  return hr;
}

// Sets up a shell link to `target` and hands it, with the special folder
// `csidl`, to `save`, which saves it there; a folder is thus made only for a
// link that can be saved. A shortcut without a name is not made. COM is
// initialised for this call alone; a thread that already chose another
// apartment keeps it.
template <typename Save>
void SaveShortcut(int csidl, const std::wstring& target, const std::wstring& name, Save save) {
  if (name.empty()) {
    LogText(L"##### no shortcut without a name: " + target + L" #####\n");
    return;
  }
  HRESULT init = CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link));
  if (SUCCEEDED(hr)) hr = link->SetPath(target.c_str());
  if (SUCCEEDED(hr)) {
    const std::wstring folder = SpecialFolder(csidl);
    if (folder.empty())
      LogText(L"***** Shortcut folder not found *****\n");
    else
      save(link, folder);
  }
  if (link) link->Release();
  if (SUCCEEDED(init)) CoUninitialize();
}

} // namespace

const void* LoadResourceData(WORD id, const std::wstring& type, DWORD* size) {
  return LoadResourceData(nullptr, id, type, size);
}

const void* LoadResourceData(HMODULE module, WORD id, const std::wstring& type, DWORD* size) {
  HMODULE self = module ? module : GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(id), type.c_str());
  if (!info) return nullptr;
  DWORD bytes = SizeofResource(self, info);
  if (bytes == 0) return nullptr;
  HGLOBAL loaded = LoadResource(self, info);
  if (!loaded) return nullptr;
  const void* data = LockResource(loaded);
  if (!data) return nullptr;
  if (size) *size = bytes;
  return data;
}

int WriteBufferToFile(const std::wstring& path, const void* data, DWORD size) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return 1;
  size_t written = size ? fwrite(data, 1, size, file) : 0;
  // A failing close loses buffered bytes: that too is a short write.
  bool closed = fclose(file) == 0;
  return written == size && closed ? 0 : 2;
}

void CreateDirectoryPath(const std::wstring& path) {
  for (size_t slash = path.find(L'\\'); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
    CreateDirectoryW(ForWindows(path.substr(0, slash + 1)).c_str(), nullptr);
}

BOOL CopyOneFile(const std::wstring& source, const std::wstring& target) {
  // As in the tree copies: a link in the package is not followed, and the
  // file is held while it is copied.
  HeldPath held;
  const HoldResult hold = HoldPlainFile(source, &held);
  if (hold == HoldResult::Link) {
    LogText(L"##### Link file not copied = " + source + L"\n");
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return FALSE;
  }
  if (hold != HoldResult::Held) return FALSE;
  return CopyHeldFile(held, target) ? TRUE : FALSE;
}

int CopyFolderTree(const std::wstring& source, const std::wstring& target, const std::wstring& base) {
  return CopyTree(source, target, base, false);
}

void CreateProgramsShortcut(const std::wstring& folder, const std::wstring& target, const std::wstring& name) {
  SaveShortcut(CSIDL_COMMON_PROGRAMS, target, name, [&](IShellLinkW* link, const std::wstring& programs) {
    // Every level: the folder may be a vendor's above the product's.
    const std::wstring linkFolder = programs + L"\\" + folder;
    CreateDirectoryPath(linkFolder + L"\\");
    const std::wstring path = linkFolder + L"\\" + name + L".lnk";
    IPersistFile* file = nullptr;
    HRESULT hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) hr = file->Save(ForWindows(path).c_str(), TRUE);
    if (file) file->Release();
    LogSaveFailure(hr, path);
  });
}

void CreateDesktopShortcut(const std::wstring& target, const std::wstring& name) {
  SaveShortcut(CSIDL_DESKTOPDIRECTORY, target, name, [&](IShellLinkW* link, const std::wstring& desktop) {
    const std::wstring path = desktop + L"\\" + name + L".lnk";
    // The desktop is its user's, who may have put a link there, or a second
    // name (a hard link) of a file elsewhere: the installer runs elevated.
    // The desktop is held as a plain folder while the shortcut is written,
    // and the shortcut is written, never by its name, only as a new file or
    // over a plain one with one name, through the handle that holds it.
    HeldPath folder;
    HoldResult hold = HoldPlainFolder(ForWindows(desktop), &folder);
    if (hold != HoldResult::Held) {
      const std::wstring why = WhyNotHeld(hold, true);
      LogShortcutNotSaved(desktop + L" " + why, path);
      return;
    }
    std::string bytes;
    HRESULT hr = ShortcutBytes(link, &bytes);
    if (FAILED(hr)) {
      LogSaveFailure(hr, path);
      return;
    }
    HeldPath file;
    hold = HoldFileToWrite(ForWindows(path), &file, FILE_WRITE_DATA);
    if (hold != HoldResult::Held) {
      const std::wstring why = WhyNotHeld(hold);
      LogShortcutNotSaved(path + L" " + why, path);
      return;
    }
    DWORD written = 0;
    if (!WriteFile(file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !SetEndOfFile(file.Handle())) {
      const DWORD error = GetLastError();
      LogSaveFailure(error ? HRESULT_FROM_WIN32(error) : E_FAIL, path);
    }
  });
}

int WriteSoftwareString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value) {
  std::wstring path = L"SOFTWARE\\" + subKey;
  HKEY key = nullptr;
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    LogFormatN(64, L"***** RegCreateKeyEx FAIL! (%ld) *****\n", status);
    LogText(L"##### Key = HKLM\\" + path + L"\n");
    return 0;
  }
  status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) {
    LogFormatN(64, L"***** RegSetValueEx FAIL! (%ld) *****\n", status);
    LogText(L"##### Value = HKLM\\" + path + L"\\" + name + L"\n");
  }
  RegCloseKey(key);
  return 0;
}

int SetRunValue(const std::wstring& name, const std::wstring& command) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return 0;
}

bool WriteUninstallEntry(const UninstallEntry& entry) {
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_LOCAL_MACHINE, entry.keyPath.c_str(), &key) != ERROR_SUCCESS &&
      RegCreateKeyW(HKEY_LOCAL_MACHINE, entry.keyPath.c_str(), &key) != ERROR_SUCCESS)
    return false;
  const std::pair<const wchar_t*, const std::wstring*> values[] = {
      {L"DisplayName", &entry.displayName},         {L"UninstallString", &entry.uninstallString},
      {L"DisplayIcon", &entry.displayIcon},         {L"DisplayVersion", &entry.displayVersion},
      {L"Publisher", &entry.publisher},
  };
  for (const auto& [name, data] : values)
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data->c_str()),
                   static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return true;
}

int RunAndWait(const std::wstring& file, int timeoutMs) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = file.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) return 1;
  // The shell hands back no process when it reused a running one.
  if (info.hProcess) {
    if (timeoutMs < 0) WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
  }
  if (timeoutMs <= 0) return 0;
  DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DWORD elapsed = GetTickCount() - start; // wraps correctly across the 49-day turn
    if (elapsed > static_cast<DWORD>(timeoutMs)) return 0;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs) - elapsed, QS_ALLINPUT);
  }
}

HANDLE StartProgram(const std::wstring& program, const std::wstring& arguments) {
  std::wstring command = program + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // The program is named as well: from the command line alone Windows would
  // try the shorter paths at each blank first (C:\Program.exe ...).
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, HIGH_PRIORITY_CLASS, nullptr,
                      nullptr, &startup, &process))
    return nullptr;
  CloseHandle(process.hProcess);
  return process.hThread;
}

int WaitForProgram(HANDLE thread, DWORD timeoutMs) {
  const DWORD wait = WaitForSingleObject(thread, timeoutMs);
  CloseHandle(thread);
  return wait == WAIT_OBJECT_0 ? 0 : 2;
}

int FindFirstFileName(const std::wstring& folder, std::wstring* name) {
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((folder + L"*.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return 0;
  int found = 0;
  do {
    if (entry.cFileName[0] == L'.' || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (name) *name = entry.cFileName;
    found = 1;
    break;
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  return found;
}

} // namespace vel
