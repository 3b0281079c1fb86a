// The switcher's settings files: the install folder name from AudioEffect.cfg
// beside the program, and the last mode in the user's LastEffect.ini.
#include <windows.h>

#include "effect/MainForm.h"
#include "support/LogSink.h"
#include "support/UserFolder.h"
#include "ui/SysUtils.h"

namespace vel::effect {


void TMainForm::ReadInstallFolderName() {
  m_IniFileManager.ReadString(m_strInstallFolderName, m_strExeFolder + L"AudioEffect.cfg", L"Install",
                              L"InstallFolderName");
}

// %APPDATA%\<InstallFolderName>\LastEffect.ini from the variable's whole
// value. Without APPDATA there is no such place: no file at a drive's root.
std::wstring TMainForm::LastEffectPath() {
  std::wstring folder = vel::PerUserFolder(m_strInstallFolderName);
  if (folder.empty()) {
    vel::LogText(L"***** APPDATA is not set: no LastEffect.ini *****\n");
    return std::wstring();
  }
  CreateDirectoryW(folder.c_str(), nullptr);  // an existing folder is the normal case
  // The profile functions take paths shorter than MAX_PATH: a longer one is
  // handed over in its short form, which names the same file.
  const std::wstring name = L"\\LastEffect.ini";
  if (folder.size() + name.size() >= MAX_PATH) {
    std::wstring shortFolder(folder.size() + 1, L'\0');
    const DWORD n = GetShortPathNameW(folder.c_str(), shortFolder.data(), (DWORD)shortFolder.size());
    if (n == 0 || n >= shortFolder.size() || n + name.size() >= MAX_PATH) {
      vel::LogFormatN(1024, L"***** LastEffect.ini: folder path too long: %s *****\n", folder.c_str());
      return std::wstring();
    }
    shortFolder.resize(n);
    folder = shortFolder;
  }
  return folder + name;
}

void TMainForm::SaveLastEffect() {
  const std::wstring path = LastEffectPath();
  if (path.empty()) return;
  if (m_IniFileManager.FileExist(path) == 0) CreateUnicodeIniFile(path);
  m_IniFileManager.WriteString(path, L"AudioEffect", L"Mode", std::to_wstring(m_iEffectMode));
}

int TMainForm::LoadLastEffect() {
  const std::wstring path = LastEffectPath();
  if (path.empty() || m_IniFileManager.FileExist(path) == 0) return 1;
  std::wstring value;
  m_IniFileManager.ReadString(value, path, L"AudioEffect", L"Mode");
  std::wstring item;
  m_IniFileManager.Split(value, &item, 1);
  // Only a mode the switcher knows is taken; anything else counts as none.
  int mode = -1;
  try {
    mode = StrToInt(item);
  } catch (const EConvertError&) {
    mode = -1;
  }
  if (mode < EFFECT_MODE_NON || mode > EFFECT_MODE_MOVIE) {
    vel::LogFormatN(1024, L"***** LastEffect.ini: Mode \"%s\" is no effect mode *****\n", item.c_str());
    return 1;
  }
  m_iEffectMode = mode;
  return 0;
}

// A new file starts as UTF-16 LE text (its byte-order mark only), so the
// profile functions keep writing it in UTF-16.
void TMainForm::CreateUnicodeIniFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  if (SetFilePointer(file, 0, nullptr, FILE_CURRENT) == 0) {
    const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file, bom, sizeof bom, &written, nullptr);
  }
  CloseHandle(file);
}

}  // namespace vel::effect
