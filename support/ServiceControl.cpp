/*
 * Carries out one start, stop or user-code request to a named service through a table of Service
 * Control Manager functions, so tests can swap in recording wrappers. Both ControlTheService
 * builds forward here and differ only in the access masks they ask for. Each call opens the
 * manager, then the service, reads the status once, acts, and closes both handles before returning
 * a numeric result.
 */
#include "support/ServiceControl.h"

namespace vel {
namespace {

// Together about 9 seconds of waiting (30 x 300 ms) before a start or stop is reported as not
// reached.
constexpr int kPolls = 30;
constexpr DWORD kPollPauseMs = 300;

// Queries until the service shows `wanted`: 30 attempts, 300 ms after each
// unsuccessful one (the last included).
bool PollFor(const ServiceControlApi& api, SC_HANDLE service, DWORD wanted) {
  for (int attempt = 0; attempt < kPolls; ++attempt) {
    SERVICE_STATUS status = {};
    // A failed query counts as a miss, not an error: it just takes another pause.
    if (api.QueryServiceStatus(service, &status) && status.dwCurrentState == wanted) return true;
    api.Sleep(kPollPauseMs);
  }
  return false;
}

} // namespace

const ServiceControlApi& WindowsServiceControlApi() {
  static const ServiceControlApi api = {
      &::OpenSCManagerW, &::OpenServiceW,       &::QueryServiceStatus, &::ControlService,
      &::StartServiceW,  &::CloseServiceHandle, &::Sleep,
  };
  return api;
}

DWORD ManagerAccessFor(ServiceRights rights) {
  return rights == ServiceRights::Installer ? SC_MANAGER_ALL_ACCESS : SC_MANAGER_CONNECT;
}

DWORD ServiceAccessFor(ServiceRights rights, DWORD control) {
  // Codes 0 and 1 (start, stop) need more than the user-control right, so they get full access;
  // for example, Standard with 193 asks only for query plus user-defined.
  if (rights == ServiceRights::Installer || control < 128) return SERVICE_ALL_ACCESS;
  return SERVICE_QUERY_STATUS | SERVICE_USER_DEFINED_CONTROL;
}

int ControlServiceWith(const ServiceControlApi& api, ServiceRights rights,
                       const std::wstring& serviceName, DWORD control) {
  SC_HANDLE manager = api.OpenSCManagerW(nullptr, nullptr, ManagerAccessFor(rights));
  if (!manager) return 1;
  SC_HANDLE service = api.OpenServiceW(manager, serviceName.c_str(), ServiceAccessFor(rights, control));
  if (!service) {
    api.CloseServiceHandle(manager);
    return 2;
  }
  // Once the service is open, every return goes through this, so both handles close.
  auto finish = [&](int result) {
    api.CloseServiceHandle(service);
    api.CloseServiceHandle(manager);
    return result;
  };

  SERVICE_STATUS status = {};
  if (!api.QueryServiceStatus(service, &status)) return finish(3);

  if (control == 1) {
    if (status.dwCurrentState == SERVICE_STOPPED) return finish(0);
    if (!api.ControlService(service, SERVICE_CONTROL_STOP, &status)) return finish(4);
    return finish(PollFor(api, service, SERVICE_STOPPED) ? 0 : 5);
  }
  if (control == 0) {
    if (status.dwCurrentState == SERVICE_RUNNING) return finish(0);
    if (!api.StartServiceW(service, 0, nullptr)) return finish(6);
    return finish(PollFor(api, service, SERVICE_RUNNING) ? 0 : 7);
  }
  // A user-defined code: handed over; the service's answer is not read.
  api.ControlService(service, control, &status);
  return finish(0);
}

} // namespace vel

int ControlTheService(std::wstring serviceName, DWORD control) {
  return vel::ControlServiceWith(vel::WindowsServiceControlApi(), vel::ServiceRights::Standard,
                                 serviceName, control);
}

namespace installer {
int ControlTheService(std::wstring serviceName, DWORD control) {
  return vel::ControlServiceWith(vel::WindowsServiceControlApi(), vel::ServiceRights::Installer,
                                 serviceName, control);
}
} // namespace installer
