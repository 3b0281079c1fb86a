#include "panel/PanelStartup.h"

#include "support/PlaceholderWindows.h"
#include "support/ServiceControl.h"

const wchar_t kPanelPlaceholderClass[] = L"VelPanelMainWindow";

int PanelWinMain(const std::vector<std::wstring>& arguments, const PanelStartupServices& services) {
  return vel::RunProgramStartup(arguments, {SERVICE_CODE_PANEL_BOOT, SERVICE_CODE_PANEL_START}, services);
}

PanelWindowsRunner PlaceholderPanelWindows(HINSTANCE instance) {
  return vel::PlaceholderWindows(instance, L"velpanel", kPanelPlaceholderClass, L"TAudioMainForm");
}
