/*
 * Runs the shared program start-up with the effect switcher's own boot and start service codes.
 */
#include "effect/EffectStartup.h"

#include "support/ServiceControl.h"

int EffectWinMain(const std::vector<std::wstring>& arguments, const vel::StartupServices& services) {
  return vel::RunProgramStartup(arguments, {SERVICE_CODE_EFFECT_BOOT, SERVICE_CODE_EFFECT_START}, services);
}
