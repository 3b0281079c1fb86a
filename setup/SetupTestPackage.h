#pragma once
// Test fixtures of the installer: a small setup package in a temporary
// folder, the per-user folder (APPDATA) pointed at another one, and
// HKEY_LOCAL_MACHINE redirected to a private key so the registry groups a
// test writes never reach the machine's.
#include <windows.h>

#include <string>

#include "support/testing/DeviceIdFixtures.h"
#include "support/testing/TestSupport.h"

namespace vel::testing {

// While it lives, HKEY_LOCAL_MACHINE of this process is a fresh key below
// HKEY_CURRENT_USER (removed afterwards) that holds a copy of the
// cryptographic providers' registration.
class LocalMachineRedirect {
 public:
  LocalMachineRedirect() {
    path_ = L"Software\\VelSetupTests\\" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(GetTickCount());
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    // The cryptographic providers that the device-ID check needs are
    // registered below HKEY_LOCAL_MACHINE: take their keys along.
    const wchar_t* const kept = L"SOFTWARE\\Microsoft\\Cryptography";
    HKEY from = nullptr, to = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kept, 0, KEY_READ, &from) == ERROR_SUCCESS) {
      if (RegCreateKeyExW(key_, kept, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) == ERROR_SUCCESS) {
        RegCopyTreeW(from, nullptr, to);
        RegCloseKey(to);
      }
      RegCloseKey(from);
    }
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_);
  }
  ~LocalMachineRedirect() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  LocalMachineRedirect(const LocalMachineRedirect&) = delete;
  LocalMachineRedirect& operator=(const LocalMachineRedirect&) = delete;

 private:
  std::wstring path_;
  HKEY key_ = nullptr;
};

// The values "1", "2", ... of a group up to the first missing number, and
// every value name of the key.
struct GroupValues {
  std::vector<std::wstring> numbered;
  std::vector<std::wstring> names;
  bool exists = false;
};

inline GroupValues ReadGroupValues(const std::wstring& groupName) {
  GroupValues out;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\" + groupName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return out;
  out.exists = true;
  for (int n = 1;; ++n) {
    wchar_t data[1024] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, std::to_wstring(n).c_str(), nullptr, &type, (BYTE*)data, &size) != ERROR_SUCCESS) break;
    out.numbered.push_back(data);
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD len = 256;
    if (RegEnumValueW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.names.push_back(name);
  }
  RegCloseKey(key);
  return out;
}

// Sets an environment variable for the test's lifetime (null: unset).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t old[32768];
    DWORD n = GetEnvironmentVariableW(name, old, 32768);
    had_ = n > 0 && n < 32768;
    if (had_) old_ = old;
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::wstring name_, old_;
  bool had_ = false;
};

// A setup package: AudioConfig.cfg with both device-ID sections, the icon,
// and the languages English, Deutsch (both mapped) and Francais (not).
struct SetupPackage {
  TempFolder folder;
  std::wstring ProgramPath() const { return folder.File(L"velsetup.exe"); }

  static std::string Utf8(const std::wstring& text) { return ToUtf8(text); }

  // The configuration; `extra` is appended as it is.
  void WriteConfig(const std::string& usbSection, const std::string& hidSection, const std::string& extra = "") {
    std::string text =
        "[Language]\r\nLanguageFolderName=Language\r\n"
        "[Skin]\r\nSkinFolderName=Skin\r\n"
        "[Install]\r\nInstallAppTitle=Test Audio\r\nInstallIconFileName=setup.ico\r\n"
        "InstallFolderName=VelSetupTest\r\nAPPFileName=velpanel\r\nInstallBackgroundFileName=Background.png\r\n"
        "AppShortcutName=Test Audio\r\n"
        "[Uninstall]\r\nPublisher=NRX Audio Labs\r\nUninstallDisplayName=Test Audio Software\r\n"
        "UninstallFileName=veluninst\r\nUninstallShortcutName=Uninstall Test Audio\r\n"
        "[MultiLanguageFolderMap]\r\nEnglish=English\r\nDeutsch=Deutsch (DE)\r\n" +
        usbSection + hidSection + extra;
    folder.Write(L"AudioConfig.cfg", text);
  }

  static std::string Section(const char* name, std::initializer_list<const wchar_t*> fixtures) {
    std::string s = std::string("[") + name + "]\r\n";
    int n = 1;
    for (const wchar_t* f : fixtures) s += std::to_string(n++) + "=" + Utf8(DeviceIdFixture(f)) + "\r\n";
    return s;
  }

  void WriteLanguage(const std::wstring& folderName, const std::string& setupSection) {
    folder.Write(L"Language\\" + folderName + L"\\Language.ini", "[Setup]\r\n" + setupSection);
  }

  SetupPackage() {
    WriteConfig(Section("USB_VID_PID", {L"UsbMi00", L"Usb4711"}), Section("HID_VID_PID", {L"UsbMi03"}));
    folder.Write(L"setup.ico", ReadFileBytes(SourceFolder() + L"setup\\res\\setup.ico"));
    WriteLanguage(L"English",
                  "LabelBackBtn=< Back\r\nLabelNextBtn=Next >\r\nLabelFinishBtn=Finish\r\nLabelCancelBtn=Cancel\r\n"
                  "LabelSelectLang=Select language:,255,,Arial,12\r\nLabelVersion=Version label\r\n"
                  "LabelAudioExt=(null)\r\nLabelInstall=Installing...\r\nLabelReboot=Done,,,,,40,16,360,40\r\n"
                  "LabelRebootRadioBtn=Yes\r\nLabelNoRebootRadioBtn=No\r\nLabelTitle=Setup\r\n"
                  "AntivirusTip=Allow the driver please.\r\n");
    WriteLanguage(L"Deutsch",
                  "LabelBackBtn=< Zurueck\r\nLabelNextBtn=Weiter >\r\nLabelFinishBtn=Fertig\r\n"
                  "LabelCancelBtn=Abbrechen\r\nLabelSelectLang=Sprache:\r\nLabelVersion=Version\r\n"
                  "LabelAudioExt=Erweiterung\r\nLabelInstall=Installation...\r\nLabelReboot=Fertig\r\n"
                  "LabelRebootRadioBtn=Ja\r\nLabelNoRebootRadioBtn=Nein\r\nLabelTitle=Installation\r\n"
                  "AntivirusTip=\r\n");
    WriteLanguage(L"Francais", "LabelTitle=Installation FR\r\n");
  }
};

}  // namespace vel::testing
