#pragma once
// Start-up of the effect switcher: hands the start over to the background
// service (180 with "-boot", 177 without a window switch) or creates its one
// window (TMainForm) and runs.
#include "support/ProgramStartup.h"

// The body of veleffect's WinMain; `arguments` as ParamStr gives them. Returns 0.
int EffectWinMain(const std::vector<std::wstring>& arguments, const vel::StartupServices& services);
