#pragma once
// Start-up of the control panel: hands the start over to the background
// service (196 with "-boot", 193 without a window switch) or creates the
// windows (TAudioMainForm, TAboutForm, TLEDForm, TSimpleForm) and runs.
#include "support/ProgramStartup.h"

using PanelWindowsRunner = vel::WindowsRunner;
using PanelStartupServices = vel::StartupServices;

// The body of velpanel's WinMain; `arguments` as ParamStr gives them. Returns 0.
int PanelWinMain(const std::vector<std::wstring>& arguments, const PanelStartupServices& services);
