/*
 * Finds the plug-in sub-folders that the installation's AudioConfig.cfg switches on under section
 * Application, and builds each plug-in's program path from the same folder names.
 */
#include "panel/tray/PluginFolder.h"

#include "panel/MainFormRules.h"
#include "support/FolderListing.h"
#include "support/IniValues.h"

namespace vel::panel {

std::vector<std::wstring> OfferedPlugins(const std::string& exeDir, const std::wstring& pluginFolderName) {
  std::vector<std::wstring> offered;
  const std::string config = exeDir + "AudioConfig.cfg";
  for (const std::wstring& name : ListSubFolders(FromSystemCodePage(exeDir) + pluginFolderName + L"\\"))
    if (LenientInt(ReadIniString(config, L"Application", name.c_str())) != 0) offered.push_back(name);
  return offered;
}

std::wstring PluginProgramPath(const std::string& exeDir, const std::wstring& pluginFolderName,
                               const std::wstring& name) {
  // exeDir is appended to directly, so it must end in a separator: "C:\App\" with Plugin and probe
  // gives C:\App\Plugin\probe\probe.exe.
  return FromSystemCodePage(exeDir) + pluginFolderName + L"\\" + name + L"\\" + name + L".exe";
}

}  // namespace vel::panel
