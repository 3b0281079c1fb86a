#pragma once
// Starting, stopping and signalling the background service through the
// Service Control Manager. Every handle is opened and closed within one call.
//
// Result codes: 0 done (reached the state, already in it, or a user-defined
// code was handed over whatever the manager answered), 1 manager did not open,
// 2 service did not open, 3 status query failed, 4 stop request failed,
// 5 not stopped after 30 polls, 6 start request failed, 7 not running after 30 polls.
#include <windows.h>

#include <string>

// The user-defined control codes that the programs send to the service.
enum ServiceCode : DWORD {
  SERVICE_CODE_SETUP = 128,         // installer, at the start of the install sequence
  SERVICE_CODE_EFFECT_START = 177,  // effect switcher without a switch
  SERVICE_CODE_EFFECT_BOOT = 180,   // effect switcher with "-boot"
  SERVICE_CODE_PANEL_START = 193,   // control panel without a switch
  SERVICE_CODE_PANEL_BOOT = 196,    // control panel with "-boot"
};

// Control 0: start and wait until running; 1: stop and wait until stopped;
// any other value: send it as a control code and return at once.
// Standard build (control panel, effect switcher): connect right on the
// manager; full access below 128, query-status and user-defined-control at 128 and above.
int ControlTheService(std::wstring serviceName, DWORD control);

namespace installer {
// The installer's build: full access to the manager and the service for every code.
int ControlTheService(std::wstring serviceName, DWORD control);
} // namespace installer

namespace vel {

// The Service Control Manager functions the operation calls; tests wrap the
// real ones to watch the rights asked for, the polls and the handles.
struct ServiceControlApi {
  SC_HANDLE(WINAPI* OpenSCManagerW)(LPCWSTR machine, LPCWSTR database, DWORD access);
  SC_HANDLE(WINAPI* OpenServiceW)(SC_HANDLE manager, LPCWSTR name, DWORD access);
  BOOL(WINAPI* QueryServiceStatus)(SC_HANDLE service, LPSERVICE_STATUS status);
  BOOL(WINAPI* ControlService)(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
  BOOL(WINAPI* StartServiceW)(SC_HANDLE service, DWORD argc, LPCWSTR* argv);
  BOOL(WINAPI* CloseServiceHandle)(SC_HANDLE handle);
  void(WINAPI* Sleep)(DWORD milliseconds);
};

// The table of the real Windows functions.
const ServiceControlApi& WindowsServiceControlApi();

enum class ServiceRights { Standard, Installer };

// ControlTheService over the given table and rights (both builds call this).
int ControlServiceWith(const ServiceControlApi& api, ServiceRights rights,
                       const std::wstring& serviceName, DWORD control);

// The access masks the operation asks for.
DWORD ManagerAccessFor(ServiceRights rights);
DWORD ServiceAccessFor(ServiceRights rights, DWORD control);

} // namespace vel
