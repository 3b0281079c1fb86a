#pragma once
// The installation-wide configuration record, read from AudioConfig.cfg beside
// the running program plus the folders derived from the program's path and
// from Windows. Every folder in the record ends with "\".
//
// AudioConfigInfo is the control panel's record (33 fields);
// installer::AudioConfigInfo is the installer's (34 fields: SoundEffectAPPFileName
// comes after PluginFolderName, before the two debug levels).
#include <string>
#include <vector>

// One field of the record, in the record's order (for dumps and checks).
struct AudioConfigField {
  const wchar_t* name;
  std::wstring* value;
};

struct AudioConfigInfo {
  std::wstring SourceFolderCopy;            //  0 copy of SourceFolderFullPath
  std::wstring SourceAppFileName;           //  1 file-name part of the program's path
  std::wstring Unused2;                     //  2 never set
  std::wstring Unused3;                     //  3 never set
  std::wstring LanguageFolderName;          //  4 [Language]
  std::wstring SkinFolderName;              //  5 [Skin]
  std::wstring ProgramFilesFolder;          //  6 program-files folder + "\"
  std::wstring InstallAppTitle;             //  7 [Install]
  std::wstring InstallIconFileName;         //  8 [Install]
  std::wstring InstallFolderName;           //  9 [Install]
  std::wstring ShortcutFolderName;          // 10 [Install]
  std::wstring AppShortcutName;             // 11 [Install]
  std::wstring UninstallAppTitle;           // 12 [Uninstall]
  std::wstring UninstallIconFileName;       // 13 [Uninstall]
  std::wstring UninstallShortcutName;       // 14 [Uninstall]
  std::wstring Publisher;                   // 15 [Uninstall]
  std::wstring UninstallDisplayName;        // 16 [Uninstall]
  std::wstring SourceFolderFullPath;        // 17 folder of the program, with "\"
  std::wstring InstallFolderFullPath;       // 18 ProgramFilesFolder + InstallFolderName + "\"
  std::wstring APPFileName;                 // 19 [Install]
  std::wstring UninstallFileName;           // 20 [Uninstall]
  std::wstring UserManualShortcutName;      // 21 [Install]
  std::wstring Unused22;                    // 22 never set
  std::wstring SystemFolder;                // 23 system folder of 32-bit programs + "\"
  std::wstring NativeSystemFolder;          // 24 native system folder + "\"
  std::wstring DeviceActiveIconFileName;    // 25 [Application]
  std::wstring DeviceUnactiveIconFileName;  // 26 [Application]
  std::wstring TrayIconRestorOn;            // 27 [Application]
  std::wstring EffectAPPFileName;           // 28 [Install]
  std::wstring EffectAppShortcutName;       // 29 [Install]
  std::wstring PluginFolderName;            // 30 [Plugin]
  std::wstring Application;                 // 31 [DebugLevel] Application, "0" when empty
  std::wstring Service;                     // 32 [DebugLevel] Service, "0" when empty

  // The 33 fields in index order.
  std::vector<AudioConfigField> Fields();
};

namespace installer {

// The installer's record: field 31 is SoundEffectAPPFileName, the debug levels
// (inherited members Application and Service) are fields 32 and 33.
struct AudioConfigInfo : ::AudioConfigInfo {
  std::wstring SoundEffectAPPFileName;      // 31 [Install]

  // The 34 fields in index order.
  std::vector<AudioConfigField> Fields();
};

void LoadAudioConfig(std::wstring configFileName, std::wstring programPath, AudioConfigInfo& record);

} // namespace installer

// Fills the record from `configFileName` in the program's folder and from
// Windows. Logs the program's file name and folder; nothing else is reported.
void LoadAudioConfig(std::wstring configFileName, std::wstring programPath, AudioConfigInfo& record);
