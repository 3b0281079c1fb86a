// Program entry of veleffect: the start-up logic lives in EffectStartup, the
// window in MainForm.
#include <windows.h>

#include "effect/EffectStartup.h"
#include "effect/MainForm.h"
#include "support/CommandLine.h"
#include "support/DeviceApi.h"
#include "support/ServiceControl.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vel::SetCurrentDeviceApi(vel::RealDeviceApi());
  vel::StartupServices services;
  services.ControlTheService = [](const std::wstring& name, DWORD control) {
    return ControlTheService(name, control);
  };
  services.Windows = vel::effect::EffectWindows();
  return EffectWinMain(vel::ProgramArguments(), services);
}
