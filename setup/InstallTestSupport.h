#pragma once
// What the installer's tests read back from the platform: shortcut targets,
// special folders and registry values, and how they clean up after
// themselves.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "support/Wow64Redirection.h"
#include "support/testing/TestSupport.h"

namespace vel::testing {

inline std::wstring ShortcutTarget(const std::wstring& linkPath) {
  CoInitialize(nullptr);
  std::wstring result;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t target[MAX_PATH] = {};
      if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ)) &&
          SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)))
        result = target;
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return result;
}

inline std::wstring Folder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
  return path;
}

// While it lives, the shell gives `folder` as the user's desktop. A new
// prefix's desktop is a link to the home folder, where the installer saves no
// shortcut: the tests give it a plain one of their own.
class DesktopFolderAt {
 public:
  explicit DesktopFolderAt(const std::wstring& folder) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    wchar_t old[MAX_PATH] = {};
    DWORD size = sizeof(old), type = 0;
    had_ = RegQueryValueExW(key_, L"Desktop", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
    old_ = old;
    Set(folder);
  }
  ~DesktopFolderAt() {
    if (had_)
      Set(old_);
    else
      RegDeleteValueW(key_, L"Desktop");
    RegCloseKey(key_);
  }
  DesktopFolderAt(const DesktopFolderAt&) = delete;
  DesktopFolderAt& operator=(const DesktopFolderAt&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  void Set(const std::wstring& folder) {
    RegSetValueExW(key_, L"Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool had_ = false;
  std::wstring old_;
};

// A plain desktop folder of the test's own (a temp folder, removed
// afterwards), which the shell gives as the user's desktop while it lives.
class PlainDesktop {
 public:
  PlainDesktop() : at_(Path()) {}
  // Without a final backslash, as the shell gives it.
  std::wstring Path() const { return folder_.Path().substr(0, folder_.Path().size() - 1); }

 private:
  TempFolder folder_;
  DesktopFolderAt at_;
};

struct RegValue {
  LONG status = -1;
  DWORD type = 0;
  DWORD bytes = 0;
  std::wstring text;
};

inline RegValue ReadValue(const std::wstring& keyPath, const std::wstring& name, REGSAM view = 0) {
  RegValue value;
  HKEY key = nullptr;
  value.status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | view, &key);
  if (value.status != ERROR_SUCCESS) return value;
  wchar_t data[1024] = {};
  value.bytes = sizeof data - sizeof(wchar_t);
  value.status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(data), &value.bytes);
  if (value.status == ERROR_SUCCESS) value.text = data;
  RegCloseKey(key);
  return value;
}

inline void DeleteKeyTree(const std::wstring& keyPath, REGSAM view = 0) {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, keyPath.c_str());
  if (view) {
    HKEY parent = nullptr;
    size_t slash = keyPath.find_last_of(L'\\');
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | view, &parent) ==
        ERROR_SUCCESS) {
      RegDeleteTreeW(parent, keyPath.substr(slash + 1).c_str());
      RegCloseKey(parent);
    }
  }
}

inline void DeleteRunValue(const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE,
                    &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
  }
}

// The system folder of this process, with a final backslash.
inline std::wstring SystemFolder() {
  wchar_t path[MAX_PATH] = {};
  GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path) + L"\\";
}

// Reads a file of the native system folder (redirection off on WoW64).
inline std::string ReadNative(const std::wstring& path, bool wow64) {
  PVOID old = nullptr;
  if (wow64) DisableWow64Redirection(&old);
  std::string bytes = ReadFileBytes(path);
  if (wow64) RevertWow64Redirection(old);
  return bytes;
}

struct ServiceState {
  bool exists = false;
  DWORD state = 0;
  DWORD pid = 0;
};
inline ServiceState QueryService(const wchar_t* name) {
  ServiceState out;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return out;
  if (SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_STATUS)) {
    out.exists = true;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                             &needed)) {
      out.state = status.dwCurrentState;
      out.pid = status.dwProcessId;
    }
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return out;
}

// The five command lines of each program letter in `letters` (C control
// panel, B effect switcher, D voice-effect program) under the service's key:
// "<program>" -servicestart for the first three, -serviceboot after. The
// other letters' values must be missing.
inline void ExpectServiceCommandLines(const std::wstring& folder, REGSAM view,
                                      const std::wstring& letters = L"CBD") {
  const struct {
    wchar_t letter;
    std::wstring program;
  } all[] = {{L'C', folder + L"velpanel.exe"},
                 {L'B', folder + L"Plugin\\veleffect\\veleffect.exe"},
                 {L'D', folder + L"Plugin\\velvoice\\velvoice.exe"}};
  const wchar_t* names[] = {L"UserPrivilegeExecution_", L"AdminPrivilegeExecution_", L"SystemPrivilegeExecution_",
                            L"SystemPrivilegeExecutionOnBoot_", L"AdminPrivilegeExecutionOnBoot_"};
  for (const auto& l : all) {
    for (int i = 0; i < 5; ++i) {
      const std::wstring name = names[i] + std::wstring(1, l.letter) + std::to_wstring(i);
      RegValue value = ReadValue(L"SOFTWARE\\NRX 47xx Software", name, view);
      if (letters.find(l.letter) == std::wstring::npos) {
        EXPECT_NE(ERROR_SUCCESS, value.status) << ToUtf8(name) << " is written";
        continue;
      }
      EXPECT_EQ(ERROR_SUCCESS, value.status) << ToUtf8(name);
      EXPECT_EQ(static_cast<DWORD>(REG_SZ), value.type) << ToUtf8(name);
      EXPECT_EQ(L"\"" + l.program + L"\"" + (i < 3 ? L" -servicestart" : L" -serviceboot"), value.text) << ToUtf8(name);
    }
  }
}

} // namespace vel::testing
