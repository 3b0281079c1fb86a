// Program entry of velpanel: the start-up logic lives in PanelStartup.
#include <windows.h>

#include "panel/PanelStartup.h"
#include "support/CommandLine.h"
#include "support/ServiceControl.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  PanelStartupServices services;
  services.ControlTheService = [](const std::wstring& name, DWORD control) {
    return ControlTheService(name, control);
  };
  services.Windows = PlaceholderPanelWindows(instance);
  return PanelWinMain(vel::ProgramArguments(), services);
}
