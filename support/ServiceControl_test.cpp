// ControlTheService against the stand-in service registered in the Wine
// prefix. The manager functions are the real ones, wrapped to record the
// rights asked for, the polls and the handles; sleeps are recorded and shortened.
#include "support/ServiceControl.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using vel::testing::StandInService;
using vel::testing::TempFolder;

namespace {

// What the wrapped manager functions saw in one call: access masks asked for, control codes sent,
// pause lengths requested, handle and call counts, plus two switches that force a failure.
struct Record {
  std::vector<DWORD> managerAccess, serviceAccess, controls, sleeps;
  int opened = 0, closed = 0, queries = 0, starts = 0;
  bool failManager = false, failFirstQuery = false;
};
// Global because the wrappers are plain function pointers with no context; each test resets it
// before the call it checks.
Record g;

const vel::ServiceControlApi& Real() { return vel::WindowsServiceControlApi(); }

SC_HANDLE WINAPI RecOpenManager(LPCWSTR m, LPCWSTR d, DWORD access) {
  // Recorded before the forced failure returns, so the rights asked for are known even when
  // nothing opens.
  g.managerAccess.push_back(access);
  if (g.failManager) return nullptr;
  SC_HANDLE h = Real().OpenSCManagerW(m, d, access);
  // Only handles really returned are counted, so opened equal to closed means every handle was
  // released.
  if (h) ++g.opened;
  return h;
}
SC_HANDLE WINAPI RecOpenService(SC_HANDLE m, LPCWSTR name, DWORD access) {
  g.serviceAccess.push_back(access);
  SC_HANDLE h = Real().OpenServiceW(m, name, access);
  if (h) ++g.opened;
  return h;
}
BOOL WINAPI RecQuery(SC_HANDLE s, LPSERVICE_STATUS status) {
  // The counter includes the failing query, and only the very first query of a call can be made to
  // fail.
  if (g.queries++ == 0 && g.failFirstQuery) return FALSE;
  return Real().QueryServiceStatus(s, status);
}
BOOL WINAPI RecControl(SC_HANDLE s, DWORD control, LPSERVICE_STATUS status) {
  g.controls.push_back(control);
  return Real().ControlService(s, control, status);
}
BOOL WINAPI RecStart(SC_HANDLE s, DWORD argc, LPCWSTR* argv) {
  // Counted before the real call, so a start that fails still counts.
  ++g.starts;
  return Real().StartServiceW(s, argc, argv);
}
BOOL WINAPI RecClose(SC_HANDLE h) {
  ++g.closed;
  return Real().CloseServiceHandle(h);
}
void WINAPI RecSleep(DWORD ms) {
  // The 300 ms asked for is recorded, but only 10 ms is slept: 30 polls take about 0.3 s instead
  // of 9 s.
  g.sleeps.push_back(ms);
  ::Sleep(10);
}

const vel::ServiceControlApi kRecording = {RecOpenManager, RecOpenService, RecQuery, RecControl,
                                           RecStart,       RecClose,       RecSleep};

int Call(vel::ServiceRights rights, const std::wstring& name, DWORD control) {
  // Cleared first, so the checks after a call see only that call's effects.
  g = Record{};
  return vel::ControlServiceWith(kRecording, rights, name, control);
}

std::wstring UniqueName(const wchar_t* what) {
  static std::atomic<int> counter{0};
  // Process id plus a counter keeps names apart between tests in one process and between processes
  // using the same service database.
  return std::wstring(L"QuorlaneTest_") + what + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter);
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// The narrow mask the standard build asks for on user codes; pinned as 0x0104 in
// RightsByBuildAndCode.
constexpr DWORD kQueryAndUser = SERVICE_QUERY_STATUS | SERVICE_USER_DEFINED_CONTROL;

} // namespace

TEST(ServiceCode, Values) {
  EXPECT_EQ(SERVICE_CODE_SETUP, 128u);
  EXPECT_EQ(SERVICE_CODE_EFFECT_START, 177u);
  EXPECT_EQ(SERVICE_CODE_EFFECT_BOOT, 180u);
  EXPECT_EQ(SERVICE_CODE_PANEL_START, 193u);
  EXPECT_EQ(SERVICE_CODE_PANEL_BOOT, 196u);
}

// An unregistered name fails at OpenServiceW in every build and for every kind of control, and the
// manager opened first is still closed.
TEST(ControlTheService, ServiceNotInstalledGives2InBothBuildsAndClosesTheManager) {
  std::wstring name = UniqueName(L"missing");
  for (auto rights : {vel::ServiceRights::Standard, vel::ServiceRights::Installer}) {
    for (DWORD control : {0u, 1u, 193u}) {
      EXPECT_EQ(Call(rights, name, control), 2) << control;
      EXPECT_EQ(g.opened, 1);
      EXPECT_EQ(g.closed, 1);
    }
  }
  // The public entries behave alike.
  EXPECT_EQ(ControlTheService(name, SERVICE_CODE_PANEL_START), 2);
  EXPECT_EQ(installer::ControlTheService(name, 1), 2);
}

TEST(ControlTheService, ManagerOrStatusQueryFailingGives1And3) {
  TempFolder temp;
  StandInService service(UniqueName(L"fail"), temp.File(L"service.log"), L"normal", L"QuorlaneTest Missing");
  ASSERT_TRUE(service.Registered());

  // Reset by hand rather than through Call, since the failure switch must be set after the reset.
  g = Record{};
  g.failManager = true;
  EXPECT_EQ(vel::ControlServiceWith(kRecording, vel::ServiceRights::Standard, service.Name(), 0), 1);
  EXPECT_EQ(g.opened, 0);
  EXPECT_EQ(g.closed, 0);

  g = Record{};
  g.failFirstQuery = true;
  EXPECT_EQ(vel::ControlServiceWith(kRecording, vel::ServiceRights::Standard, service.Name(), 0), 3);
  // Manager and service were both open when the query failed; both are closed and no start is
  // tried.
  EXPECT_EQ(g.opened, 2);
  EXPECT_EQ(g.closed, 2);
  EXPECT_EQ(g.starts, 0);
}

// Each row holds a build, a control, and the manager and service masks expected; 127 and 128 lie
// on either side of the user-code boundary.
TEST(ControlTheService, RightsByBuildAndCode) {
  struct Case {
    vel::ServiceRights rights;
    DWORD control;
    DWORD manager, service;
  } cases[] = {
      {vel::ServiceRights::Standard, 193, SC_MANAGER_CONNECT, kQueryAndUser},
      {vel::ServiceRights::Standard, 128, SC_MANAGER_CONNECT, kQueryAndUser},
      {vel::ServiceRights::Standard, 127, SC_MANAGER_CONNECT, SERVICE_ALL_ACCESS},
      {vel::ServiceRights::Standard, 1, SC_MANAGER_CONNECT, SERVICE_ALL_ACCESS},
      {vel::ServiceRights::Installer, 128, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS},
      {vel::ServiceRights::Installer, 193, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS},
      {vel::ServiceRights::Installer, 1, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS},
  };
  TempFolder temp;
  StandInService service(UniqueName(L"rights"), temp.File(L"service.log"), L"normal", L"QuorlaneTest Missing");
  ASSERT_TRUE(service.Registered());
  for (const auto& c : cases) {
    // Every row gives 0: no row starts the service, a stop while stopped does nothing, and any
    // other code is handed over whatever the answer.
    EXPECT_EQ(Call(c.rights, service.Name(), c.control), 0) << c.control;
    ASSERT_EQ(g.managerAccess.size(), 1u);
    ASSERT_EQ(g.serviceAccess.size(), 1u);
    EXPECT_EQ(g.managerAccess[0], c.manager) << c.control;
    EXPECT_EQ(g.serviceAccess[0], c.service) << c.control;
    EXPECT_EQ(g.opened, g.closed);
  }
  EXPECT_EQ(0x0104u, kQueryAndUser);
  EXPECT_EQ(0xF01FFu, (DWORD)SERVICE_ALL_ACCESS);
  EXPECT_EQ(0xF003Fu, (DWORD)SC_MANAGER_ALL_ACCESS);
}

// Steps run in order on one service, each starting from the state the step before left it in.
TEST(ControlTheService, StartsSignalsAndStopsTheRealService) {
  TempFolder temp;
  StandInService service(UniqueName(L"normal"), temp.File(L"service.log"), L"normal", L"QuorlaneTest Missing");
  ASSERT_TRUE(service.Registered());

  // A stop while stopped sends nothing.
  EXPECT_EQ(Call(vel::ServiceRights::Installer, service.Name(), 1), 0);
  EXPECT_TRUE(g.controls.empty());
  EXPECT_EQ(g.opened, 2);
  EXPECT_EQ(g.closed, 2);

  // Start: waits until it runs.
  EXPECT_EQ(Call(vel::ServiceRights::Installer, service.Name(), 0), 0);
  EXPECT_EQ(g.starts, 1);
  EXPECT_EQ(service.State(), (DWORD)SERVICE_RUNNING);
  EXPECT_EQ(g.closed, 2);

  // Start while running: no second start request.
  EXPECT_EQ(Call(vel::ServiceRights::Installer, service.Name(), 0), 0);
  EXPECT_EQ(g.starts, 0);
  // Only the first status query ran: a running service returns before any start or poll.
  EXPECT_EQ(g.queries, 1);

  // User codes arrive at the service; the standard build's narrow rights suffice.
  EXPECT_EQ(Call(vel::ServiceRights::Standard, service.Name(), SERVICE_CODE_PANEL_START), 0);
  EXPECT_EQ(g.controls, std::vector<DWORD>{193});
  // A user code is handed over without polling, so no pause is asked for.
  EXPECT_TRUE(g.sleeps.empty());
  EXPECT_EQ(Call(vel::ServiceRights::Installer, service.Name(), SERVICE_CODE_SETUP), 0);
  EXPECT_FALSE(service.WaitForLogLine(L"control 128").empty());
  EXPECT_FALSE(service.WaitForLogLine(L"control 193").empty());
  // Without stored command lines the service starts nothing.
  EXPECT_FALSE(service.WaitForLogLine(L"start failed: no command line for code 193").empty());

  // Stop: waits until stopped.
  EXPECT_EQ(Call(vel::ServiceRights::Standard, service.Name(), 1), 0);
  // Only the stop control appears, because Call cleared the codes sent by the earlier steps.
  EXPECT_EQ(g.controls, std::vector<DWORD>{SERVICE_CONTROL_STOP});
  EXPECT_EQ(service.State(), (DWORD)SERVICE_STOPPED);
  EXPECT_EQ(g.opened, 2);
  EXPECT_EQ(g.closed, 2);
  // SERVICE_CONTROL_STOP has the value 1, which is how the service logs it.
  EXPECT_TRUE(Contains(service.LogLines(), L"control 1"));
}

TEST(ControlTheService, UserCodeToAStoppedOrRejectingServiceStillGives0) {
  TempFolder temp;
  StandInService service(UniqueName(L"reject"), temp.File(L"service.log"), L"reject-user-codes",
                         L"QuorlaneTest Missing");
  ASSERT_TRUE(service.Registered());
  // Stopped: the manager refuses the code, the result is 0 all the same.
  EXPECT_EQ(Call(vel::ServiceRights::Standard, service.Name(), SERVICE_CODE_PANEL_BOOT), 0);
  EXPECT_EQ(g.opened, g.closed);

  // Running now, the service rejects each user code and logs it, yet every call still returns 0.
  ASSERT_TRUE(service.StartAndWait());
  for (DWORD code : {177u, 180u, 193u, 196u}) {
    EXPECT_EQ(Call(vel::ServiceRights::Standard, service.Name(), code), 0) << code;
    EXPECT_EQ(g.opened, 2);
    EXPECT_EQ(g.closed, 2);
    EXPECT_FALSE(service.WaitForLogLine(L"rejected " + std::to_wstring(code)).empty()) << code;
  }
}

TEST(ControlTheService, ServiceThatNeverRunsGives7After30PollsAndCannotBeStopped) {
  TempFolder temp;
  StandInService service(UniqueName(L"pending"), temp.File(L"service.log"), L"never-running",
                         L"QuorlaneTest Missing");
  ASSERT_TRUE(service.Registered());
  // The start request succeeds, but the service never reaches SERVICE_RUNNING within the 30 polls,
  // giving 7.
  EXPECT_EQ(Call(vel::ServiceRights::Installer, service.Name(), 0), 7);
  EXPECT_EQ(g.starts, 1);
  EXPECT_EQ(g.queries, 31); // the first status query, then 30 polls
  // One 300 ms pause after each of the 30 missed polls, the last included.
  EXPECT_EQ(g.sleeps, std::vector<DWORD>(30, 300));
  EXPECT_EQ(g.closed, 2);
  EXPECT_EQ(service.State(), (DWORD)SERVICE_START_PENDING);

  // A stop request to a service that is still starting is refused: 4.
  EXPECT_EQ(Call(vel::ServiceRights::Installer, service.Name(), 1), 4);
  EXPECT_TRUE(g.sleeps.empty());
  EXPECT_EQ(g.closed, 2);
}

TEST(ControlTheService, ServiceThatNeverStopsGives5After30Polls) {
  TempFolder temp;
  StandInService service(UniqueName(L"nostop"), temp.File(L"service.log"), L"never-stops",
                         L"QuorlaneTest Missing");
  ASSERT_TRUE(service.Registered());
  EXPECT_EQ(Call(vel::ServiceRights::Standard, service.Name(), 0), 0);
  // The stop request is accepted, but the state stays SERVICE_STOP_PENDING through all 30 polls,
  // giving 5.
  EXPECT_EQ(Call(vel::ServiceRights::Standard, service.Name(), 1), 5);
  EXPECT_EQ(g.queries, 31);
  EXPECT_EQ(g.sleeps, std::vector<DWORD>(30, 300));
  EXPECT_EQ(g.closed, 2);
  EXPECT_EQ(service.State(), (DWORD)SERVICE_STOP_PENDING);
}

TEST(ControlTheService, StartRequestFailingGives6) {
  // A service whose program does not exist cannot be started.
  std::wstring name = UniqueName(L"noprogram");
  TempFolder temp;
  // Full manager access, to create and later delete a service of the test's own.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  std::wstring binary = L"\"" + temp.File(L"missing.exe") + L"\"";
  SC_HANDLE created = CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                     binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(created, nullptr);

  // StartServiceW fails at once: no polling, and both handles are still closed.
  EXPECT_EQ(Call(vel::ServiceRights::Standard, name, 0), 6);
  EXPECT_EQ(g.starts, 1);
  EXPECT_TRUE(g.sleeps.empty());
  EXPECT_EQ(g.opened, 2);
  EXPECT_EQ(g.closed, 2);

  // Deleted through the handle that created it, before that handle and the manager close.
  DeleteService(created);
  CloseServiceHandle(created);
  CloseServiceHandle(manager);
}
