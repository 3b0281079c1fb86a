/*
 * Fills the configuration record in two stages. ReadCommonKeys splits the program path into file
 * name and folder, logs both, and copies each non-empty key of the config file in that folder into
 * its field. DeriveFolders then defaults the two debug levels to "0" and sets the program-files,
 * install and system folders from Windows. The installer variant reads one extra key between the
 * stages, from the file path ReadCommonKeys returns. The Fields methods list members by name and
 * address in index order, from one shared list of the first 31 plus each record's tail.
 */
#include "support/AudioConfig.h"

#include "support/LogSink.h"
#include "support/IniValues.h"
#include "support/ProfileString.h"
#include "support/Wow64Redirection.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// Stringizes the member name into a wide literal and takes the address of that member of a
// variable that must be called r in the calling scope, which is why each Fields method binds r to
// *this.
#define VEL_FIELD(member) AudioConfigField{L## #member, &r.member}

// Fields 0 to 30, shared by both records; this order is the index order the tests check, so a new
// field must be placed here at its index as well as in the struct.
std::vector<AudioConfigField> CommonFieldsUpTo30(::AudioConfigInfo& r) {
  return {VEL_FIELD(SourceFolderCopy), VEL_FIELD(SourceAppFileName), VEL_FIELD(Unused2),
          VEL_FIELD(Unused3), VEL_FIELD(LanguageFolderName), VEL_FIELD(SkinFolderName),
          VEL_FIELD(ProgramFilesFolder), VEL_FIELD(InstallAppTitle), VEL_FIELD(InstallIconFileName),
          VEL_FIELD(InstallFolderName), VEL_FIELD(ShortcutFolderName), VEL_FIELD(AppShortcutName),
          VEL_FIELD(UninstallAppTitle), VEL_FIELD(UninstallIconFileName),
          VEL_FIELD(UninstallShortcutName), VEL_FIELD(Publisher), VEL_FIELD(UninstallDisplayName),
          VEL_FIELD(SourceFolderFullPath), VEL_FIELD(InstallFolderFullPath), VEL_FIELD(APPFileName),
          VEL_FIELD(UninstallFileName), VEL_FIELD(UserManualShortcutName), VEL_FIELD(Unused22),
          VEL_FIELD(SystemFolder), VEL_FIELD(NativeSystemFolder), VEL_FIELD(DeviceActiveIconFileName),
          VEL_FIELD(DeviceUnactiveIconFileName), VEL_FIELD(TrayIconRestorOn),
          VEL_FIELD(EffectAPPFileName), VEL_FIELD(EffectAppShortcutName), VEL_FIELD(PluginFolderName)};
}

std::wstring WithBackslash(std::wstring folder) {
  // An empty folder becomes "\"; a folder already ending in a backslash is left as is.
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  return folder;
}

// Steps 1 to 5 of the reader (the installer adds its one key after them).
std::wstring ReadCommonKeys(const std::wstring& configFileName, const std::wstring& programPath,
                            ::AudioConfigInfo& r) {
  // The last backslash splits the path, e.g. "C:\Dir\prog.exe" gives "prog.exe" and "C:\Dir\" (the
  // folder keeps its trailing backslash); with no backslash the whole path is the file name and
  // the folder is empty.
  size_t slash = programPath.find_last_of(L'\\');
  if (slash == std::wstring::npos) {
    r.SourceAppFileName = programPath;
    r.SourceFolderFullPath.clear();
  } else {
    r.SourceAppFileName = programPath.substr(slash + 1);
    r.SourceFolderFullPath = programPath.substr(0, slash + 1);
  }
  vel::LogFormat(L"##### SourceAppFileName = %s\n", r.SourceAppFileName.c_str());
  vel::LogFormat(L"##### SourceFolderFullPath = %s\n", r.SourceFolderFullPath.c_str());
  r.SourceFolderCopy = r.SourceFolderFullPath;

  // The config file is looked up only in the program's folder; with an empty folder the bare file
  // name is used.
  const std::wstring file = r.SourceFolderFullPath + configFileName;
  // One read of the file answers every key (each system profile read opens
  // the file again). A key that is missing or empty leaves its field alone.
  const vel::IniFile config(file);
  auto read = [&config](const wchar_t* section, const wchar_t* key, std::wstring& field) {
    std::wstring value = config.Read(section, key, 1024);
    if (!value.empty()) field = std::move(value);
  };
  read(L"Language", L"LanguageFolderName", r.LanguageFolderName);
  read(L"Skin", L"SkinFolderName", r.SkinFolderName);
  read(L"Install", L"InstallAppTitle", r.InstallAppTitle);
  read(L"Install", L"InstallIconFileName", r.InstallIconFileName);
  read(L"Install", L"InstallFolderName", r.InstallFolderName);
  read(L"Install", L"ShortcutFolderName", r.ShortcutFolderName);
  read(L"Install", L"AppShortcutName", r.AppShortcutName);
  read(L"Uninstall", L"UninstallAppTitle", r.UninstallAppTitle);
  read(L"Uninstall", L"UninstallIconFileName", r.UninstallIconFileName);
  read(L"Uninstall", L"UninstallShortcutName", r.UninstallShortcutName);
  read(L"Uninstall", L"Publisher", r.Publisher);
  read(L"Uninstall", L"UninstallDisplayName", r.UninstallDisplayName);
  read(L"Application", L"DeviceActiveIconFileName", r.DeviceActiveIconFileName);
  read(L"Application", L"DeviceUnactiveIconFileName", r.DeviceUnactiveIconFileName);
  read(L"Application", L"TrayIconRestorOn", r.TrayIconRestorOn);
  read(L"Install", L"APPFileName", r.APPFileName);
  read(L"Install", L"UserManualShortcutName", r.UserManualShortcutName);
  read(L"Uninstall", L"UninstallFileName", r.UninstallFileName);
  read(L"DebugLevel", L"Application", r.Application);
  read(L"DebugLevel", L"Service", r.Service);
  read(L"Install", L"EffectAPPFileName", r.EffectAPPFileName);
  read(L"Install", L"EffectAppShortcutName", r.EffectAppShortcutName);
  read(L"Plugin", L"PluginFolderName", r.PluginFolderName);
  // Returned so the installer can read its extra key from the same file.
  return file;
}

// Steps 6 to 11: debug-level defaults and the folders from Windows.
void DeriveFolders(::AudioConfigInfo& r) {
  // Runs after the reads, so a level that is missing or empty in the file ends as "0".
  if (r.Application.empty()) r.Application = L"0";
  if (r.Service.empty()) r.Service = L"0";

  wchar_t buffer[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, buffer);
  buffer[MAX_PATH - 1] = L'\0';
  // If the call writes nothing, the zeroed buffer gives "\".
  r.ProgramFilesFolder = WithBackslash(buffer);
  // InstallFolderName is used as read: when it is empty the path ends in two backslashes,
  // ProgramFilesFolder + "" + "\".
  r.InstallFolderFullPath = r.ProgramFilesFolder + r.InstallFolderName + L"\\";

  const bool wow64 = vel::IsWow64ProcessByName();

  wchar_t system[MAX_PATH] = {};
  // In a WOW64 process this asks for the 32-bit system folder, otherwise the ordinary one; a
  // backslash is then appended in either case.
  SHGetSpecialFolderPathW(nullptr, system, wow64 ? CSIDL_SYSTEMX86 : CSIDL_SYSTEM, TRUE);
  system[MAX_PATH - 1] = L'\0';
  r.SystemFolder = std::wstring(system) + L"\\";

  PVOID previous = nullptr;
  // Redirection is turned off only around the GetSystemDirectoryW call and restored with the saved
  // state under the same condition, so the rest of the process keeps its normal file-system view.
  if (wow64) DisableWow64Redirection(&previous);
  wchar_t native[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(native, MAX_PATH);
  if (n >= MAX_PATH) native[0] = L'\0'; // did not fit: nothing usable was written
  native[MAX_PATH - 1] = L'\0';
  r.NativeSystemFolder = std::wstring(native) + L"\\";
  if (wow64) RevertWow64Redirection(previous);
}

} // namespace

std::vector<AudioConfigField> AudioConfigInfo::Fields() {
  auto& r = *this;
  std::vector<AudioConfigField> fields = CommonFieldsUpTo30(r);
  fields.push_back(VEL_FIELD(Application));
  fields.push_back(VEL_FIELD(Service));
  return fields;
}

void LoadAudioConfig(std::wstring configFileName, std::wstring programPath, AudioConfigInfo& record) {
  ReadCommonKeys(configFileName, programPath, record);
  DeriveFolders(record);
}

namespace installer {

std::vector<AudioConfigField> AudioConfigInfo::Fields() {
  auto& r = *this;
  std::vector<AudioConfigField> fields = CommonFieldsUpTo30(r);
  fields.push_back(VEL_FIELD(SoundEffectAPPFileName));
  fields.push_back(VEL_FIELD(Application));
  fields.push_back(VEL_FIELD(Service));
  return fields;
}

void LoadAudioConfig(std::wstring configFileName, std::wstring programPath, AudioConfigInfo& record) {
  const std::wstring file = ReadCommonKeys(configFileName, programPath, record);
  ReadProfileString(file, L"Install", L"SoundEffectAPPFileName", record.SoundEffectAPPFileName);
  DeriveFolders(record);
}

} // namespace installer
