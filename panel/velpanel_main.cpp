// Program entry of velpanel: the start-up logic lives in PanelStartup, the
// windows in PanelWindows.
#include <windows.h>

#include "panel/PanelStartup.h"
#include "panel/PanelWindows.h"
#include "support/CommandLine.h"
#include "support/DeviceApi.h"
#include "support/ServiceControl.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vel::SetCurrentDeviceApi(vel::RealDeviceApi());
  PanelStartupServices services;
  services.ControlTheService = [](const std::wstring& name, DWORD control) {
    return ControlTheService(name, control);
  };
  services.Windows = vel::panel::MainFormWindows();
  return PanelWinMain(vel::ProgramArguments(), services);
}
