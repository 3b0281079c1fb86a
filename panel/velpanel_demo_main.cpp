// Program entry of the control panel's demo build: the same start-up as
// velpanel, with the emulated 47xx device in the device table (its calls are
// journalled to the file named by VEL_EMUDEVICE_JOURNAL) and the stand-in
// vendor library that lies beside the program.
#include <windows.h>

#include "panel/PanelStartup.h"
#include "panel/PanelWindows.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/CommandLine.h"
#include "support/ServiceControl.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  velemu::EmulatedDevice::Demo();  // made and activated on first use
  PanelStartupServices services;
  services.ControlTheService = [](const std::wstring& name, DWORD control) {
    return ControlTheService(name, control);
  };
  services.Windows = vel::panel::MainFormWindows();
  return PanelWinMain(vel::ProgramArguments(), services);
}
