// Program entry of veleffect: the start-up logic lives in EffectStartup.
#include <windows.h>

#include "effect/EffectStartup.h"
#include "support/CommandLine.h"
#include "support/ServiceControl.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vel::StartupServices services;
  services.ControlTheService = [](const std::wstring& name, DWORD control) {
    return ControlTheService(name, control);
  };
  services.Windows = PlaceholderEffectWindows(instance);
  return EffectWinMain(vel::ProgramArguments(), services);
}
