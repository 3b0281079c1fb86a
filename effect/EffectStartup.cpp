#include "effect/EffectStartup.h"

#include "support/PlaceholderWindows.h"
#include "support/ServiceControl.h"

const wchar_t kEffectPlaceholderClass[] = L"VelEffectMainWindow";

int EffectWinMain(const std::vector<std::wstring>& arguments, const vel::StartupServices& services) {
  return vel::RunProgramStartup(arguments, {SERVICE_CODE_EFFECT_BOOT, SERVICE_CODE_EFFECT_START}, services);
}

vel::WindowsRunner PlaceholderEffectWindows(HINSTANCE instance) {
  return vel::PlaceholderWindows(instance, L"Veleffect", kEffectPlaceholderClass, L"TMainForm");
}
