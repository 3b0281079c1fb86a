// Program entry of the control panel's demo build: the same start-up as
// velpanel, with the emulated 47xx device in the device table (its calls are
// journalled to the file named by VEL_EMUDEVICE_JOURNAL) and the stand-in
// vendor library that lies beside the program. Before the panel starts, the
// user's per-user folder is seeded from the package beside the program, as
// the installer does, so that the demo starts like an installed panel.
#include <windows.h>

#include <string>

#include "panel/PanelStartup.h"
#include "panel/PanelWindows.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/CommandLine.h"
#include "support/IniValues.h"
#include "support/ServiceControl.h"
#include "support/UserFolder.h"

namespace {

// The package's AudioConfig.cfg and DefaultProfile.ini into
// <APPDATA>\<InstallFolderName>, where missing.
void SeedUserFilesFromPackage() {
  wchar_t self[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  std::wstring folder(self, n);
  folder.resize(folder.find_last_of(L'\\') + 1);
  const std::wstring installFolder = vel::ReadIniString(folder + L"AudioConfig.cfg", L"Install", L"InstallFolderName");
  vel::SeedPerUserFolder(installFolder, folder, {L"AudioConfig.cfg", L"DefaultProfile.ini"});
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SeedUserFilesFromPackage();
  velemu::EmulatedDevice::Demo();  // made and activated on first use
  PanelStartupServices services;
  services.ControlTheService = [](const std::wstring& name, DWORD control) {
    return ControlTheService(name, control);
  };
  services.Windows = vel::panel::MainFormWindows();
  return PanelWinMain(vel::ProgramArguments(), services);
}
