#pragma once
// What the installer's tests read back from the platform: shortcut targets,
// special folders and registry values, and how they clean up after
// themselves.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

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

} // namespace vel::testing
