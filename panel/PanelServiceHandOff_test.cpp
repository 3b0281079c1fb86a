// End to end: velpanel.exe without a switch asks the stand-in service (installed
// as "Quorlane" in the Wine prefix) for code 193; the service starts the
// command line stored under HKLM\SOFTWARE\NRX 47xx Software, that is
// velpanel.exe -servicestart, which opens its window.
#include "support/testing/DebugCatch.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace vel::testing;

namespace {

const wchar_t kKey[] = L"NRX 47xx Software";

HWND WaitForMainWindow(DWORD pid, DWORD timeoutMs) { return WaitForWindow(L"TAudioMainForm", timeoutMs, true, pid); }

} // namespace

TEST(PanelServiceHandOff, NoSwitchSends193AndTheServiceStartsThePanelWithServicestart) {
  TempFolder temp;
  const std::wstring panel = BinFolder() + L"velpanel.exe";
  const std::wstring storedLine = L"\"" + panel + L"\" -servicestart";
  ASSERT_TRUE(WriteSoftwareValue(kKey, L"UserPrivilegeExecution_C0", storedLine));

  StandInService service(L"Quorlane", temp.File(L"Quorlane.log"));
  ASSERT_TRUE(service.Registered());
  ASSERT_TRUE(service.StartAndWait());

  CaughtRun run = RunUnderDebugCatch(L"\"" + panel + L"\"");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.strings, (std::vector<std::wstring>{L"ParamStr(0) = " + panel + L"\n",
                                                    L"===== Service Control Execution no service =====\n",
                                                    L"ControlTheService ret = 0\n"}));

  EXPECT_FALSE(service.WaitForLogLine(L"control 193").empty());
  std::wstring started = service.WaitForLogLine(L"start");
  ASSERT_EQ(started.rfind(L"start ", 0), 0u) << started;
  // "start <pid> <value name> <command line>"
  size_t afterPid = started.find(L' ', 6);
  DWORD pid = (DWORD)std::stoul(started.substr(6, afterPid - 6));
  EXPECT_EQ(started.substr(afterPid + 1), L"UserPrivilegeExecution_C0 " + storedLine);

  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  HWND window = WaitForMainWindow(pid, 15000);
  EXPECT_NE(window, nullptr) << "the restarted panel shows no window";
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    ADD_FAILURE() << "the restarted panel did not end when its window closed";
  } else {
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
  }
  CloseHandle(process);
  DeleteSoftwareKey(kKey);
}

TEST(PanelServiceHandOff, BootSwitchWithoutServiceLogsResult2AndEnds) {
  // No service named Quorlane may be installed (the demo leaves none behind either).
  RunAndWait(L"\"" + BinFolder() + L"Quorlane.exe\" /Unregister");
  const std::wstring panel = BinFolder() + L"velpanel.exe";
  CaughtRun run = RunUnderDebugCatch(L"\"" + panel + L"\" -Boot");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.strings, (std::vector<std::wstring>{
                             L"ParamStr(0) = " + panel + L"\n", L"ParamStr(1) = -Boot\n", L"-boot",
                             L"===== Service Control Execution -boot =====\n", L"ControlTheService ret = 2\n"}));
}
