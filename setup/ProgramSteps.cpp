// The control panel, the uninstaller, the plug-in tree and the plug-in
// programs.
#include "setup/PackageSteps.h"

#include "support/LogSink.h"

namespace vel::setup {

DWORD InstallApplication(const StepContext& context, int desktopShortcutEnable) {
  const installer::AudioConfigInfo& config = *context.config;
  DWORD size = 0;
  const void* data = LoadResourceData(context.payloads, payload::kControlPanel, L"APP", &size);
  if (!data) return install_code::kProgramResourceMissing;
  CreateDirectoryPath(config.InstallFolderFullPath);
  const std::wstring program = config.InstallFolderFullPath + config.APPFileName + L".exe";
  if (WriteBufferToFile(program, data, size) != 0) return install_code::kProgramFileNotWritten;
  if (SetRunValue(config.APPFileName, L"\"" + program + L"\" -boot") != 0) return install_code::kRunValueNotWritten;
  CreateProgramsShortcut(config.ShortcutFolderName, program, config.AppShortcutName);
  if (desktopShortcutEnable == 1) CreateDesktopShortcut(program, config.AppShortcutName);
  context.Progress(70);
  return 0;
}

DWORD InstallUninstaller(const StepContext& context, const UninstallEntry* entry) {
  const installer::AudioConfigInfo& config = *context.config;
  DWORD size = 0;
  const void* data = LoadResourceData(context.payloads, payload::kUninstaller, L"UNINSTALL", &size);
  if (!data) return install_code::kUninstallerResourceMissing;
  // The installation folder exists from the control panel's step.
  const std::wstring uninstaller = config.InstallFolderFullPath + config.UninstallFileName + L".exe";
  if (WriteBufferToFile(uninstaller, data, size) != 0) return install_code::kUninstallerFileNotWritten;
  CreateProgramsShortcut(config.ShortcutFolderName, uninstaller, config.UninstallShortcutName);
  if (entry && !WriteUninstallEntry(*entry)) LogText(L"***** the uninstall entry was not written *****\n");
  context.Progress(80);
  return 0;
}

DWORD InstallPluginFolder(const StepContext& context) {
  const installer::AudioConfigInfo& config = *context.config;
  // Both paths end in the plug-in folder's name, so the tree lands in the
  // target itself.
  const std::wstring source = config.SourceFolderFullPath + config.PluginFolderName + L"\\";
  const std::wstring target = config.InstallFolderFullPath + config.PluginFolderName + L"\\";
  CreateDirectoryW(target.c_str(), nullptr);
  CopyFolderTree(source, target, config.SourceFolderFullPath);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  context.Progress(95);
  return 0;
}

DWORD InstallPluginProgram(const StepContext& context, WORD resourceId, const std::wstring& name) {
  const installer::AudioConfigInfo& config = *context.config;
  if (name.empty()) {
    // Without a name the program would be a file ".exe" in the plug-in folder.
    context.Progress(98);
    return 0;
  }
  DWORD size = 0;
  const void* data = LoadResourceData(context.payloads, resourceId, L"APP", &size);
  if (!data) return install_code::kProgramResourceMissing;
  CreateDirectoryPath(config.InstallFolderFullPath);
  // The program's own folder comes with the plug-in tree; it is not created
  // here.
  const std::wstring program =
      config.InstallFolderFullPath + config.PluginFolderName + L"\\" + name + L"\\" + name + L".exe";
  if (WriteBufferToFile(program, data, size) != 0) return install_code::kProgramFileNotWritten;
  context.Progress(98);
  return 0;
}

} // namespace vel::setup
