/*
 * Runs the shared program start-up with the panel's boot and start service codes.
 */
#include "panel/PanelStartup.h"

#include "support/ServiceControl.h"

int PanelWinMain(const std::vector<std::wstring>& arguments, const PanelStartupServices& services) {
  return vel::RunProgramStartup(arguments, {SERVICE_CODE_PANEL_BOOT, SERVICE_CODE_PANEL_START}, services);
}
