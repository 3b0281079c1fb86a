#include "effect/EffectStartup.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

using vel::testing::LogCapture;
using Lines = std::vector<std::wstring>;

namespace {
const std::wstring kSelf = L"C:\\Program Files\\NRX Audio\\Plugin\\veleffect\\veleffect.exe";
const std::wstring P0 = L"ParamStr(0) = " + kSelf + L"\n";
} // namespace

// The convention is the control panel's (tested there in full); the codes and
// the one window are the effect switcher's own.
TEST(EffectStartup, SendsItsOwnCodesOrRunsItsWindow) {
  // Each case holds the arguments as ParamStr gives them, the code the service must get, and the
  // log lines in full. A second argument that is not a switch still sends 177, and "-Boot" sends
  // 180. After its ParamStr line, each argument is logged in lower case with no line end.
  struct Case {
    Lines args;
    DWORD code; // 0: the window runs
    Lines log;
  } cases[] = {
      {{kSelf}, 177, {P0, L"===== Service Control Execution no service =====\n", L"ControlTheService ret = 0\n"}},
      {{kSelf, kSelf}, 177,
       {P0, L"ParamStr(1) = " + kSelf + L"\n", L"c:\\program files\\nrx audio\\plugin\\veleffect\\veleffect.exe",
        L"===== Service Control Execution no service =====\n", L"ControlTheService ret = 0\n"}},
      {{kSelf, L"-Boot"}, 180,
       {P0, L"ParamStr(1) = -Boot\n", L"-boot", L"===== Service Control Execution -boot =====\n",
        L"ControlTheService ret = 0\n"}},
      {{kSelf, L"-servicestart"}, 0, {P0, L"ParamStr(1) = -servicestart\n", L"-servicestart"}},
      {{kSelf, L"-SERVICEBOOT"}, 0, {P0, L"ParamStr(1) = -SERVICEBOOT\n", L"-serviceboot"}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::wstring, DWORD>> sent;
    Lines steps;
    vel::StartupServices s;
    // The stub records every call and answers 0, which the log shows as "ControlTheService ret =
    // 0".
    s.ControlTheService = [&](const std::wstring& name, DWORD code) {
      sent.emplace_back(name, code);
      return 0;
    };
    // Each window step only records its name, so the test can check the order and that no step
    // runs when a code is sent.
    s.Windows.Initialize = [&] { steps.push_back(L"Initialize"); };
    s.Windows.CreateForms = [&] { steps.push_back(L"CreateForms"); };
    s.Windows.Run = [&] { steps.push_back(L"Run"); };
    LogCapture log;
    EXPECT_EQ(EffectWinMain(c.args, s), 0);
    // The log lines are compared whole, so an extra, missing or reordered line fails the case; the
    // last argument names the case.
    EXPECT_EQ(log.Lines(), c.log) << c.args.back();
    // Cases with code 0 must send nothing and run the three steps in order. Any other case must
    // send exactly one code, to "Quorlane", and run no step.
    if (c.code == 0) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(steps, (Lines{L"Initialize", L"CreateForms", L"Run"}));
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], std::make_pair(std::wstring(L"Quorlane"), c.code));
      EXPECT_TRUE(steps.empty());
    }
  }
}

TEST(EffectStartup, NoSwitchSends177AndTheServiceStartsTheSwitcherWithServicestart) {
  using namespace vel::testing;
  TempFolder temp;
  const std::wstring effect = BinFolder() + L"veleffect.exe";
  const std::wstring storedLine = L"\"" + effect + L"\" -servicestart";
  ASSERT_TRUE(WriteSoftwareValue(L"NRX 47xx Software", L"UserPrivilegeExecution_B0", storedLine));
  StandInService service(L"Quorlane", temp.File(L"Quorlane.log"));
  ASSERT_TRUE(service.Registered());
  ASSERT_TRUE(service.StartAndWait());

  // The built switcher is started with no argument; its debug strings are collected and must be
  // only the three lines of the no-switch case.
  CaughtRun run = RunUnderDebugCatch(L"\"" + effect + L"\"");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.strings, (Lines{L"ParamStr(0) = " + effect + L"\n",
                                L"===== Service Control Execution no service =====\n",
                                L"ControlTheService ret = 0\n"}));
  // WaitForLogLine gives an empty string when the line never comes, so a non-empty result means
  // code 177 reached the service.
  EXPECT_FALSE(service.WaitForLogLine(L"control 177").empty());
  std::wstring started = service.WaitForLogLine(L"start");
  ASSERT_EQ(started.rfind(L"start ", 0), 0u) << started;
  // The line reads "start <pid> <value name> <command line>", and searching from 6 skips "start ".
  // For example, "start 4242 UserPrivilegeExecution_B0 ..." gives afterPid 10 and pid "4242".
  size_t afterPid = started.find(L' ', 6);
  EXPECT_EQ(started.substr(afterPid + 1), L"UserPrivilegeExecution_B0 " + storedLine);
  DWORD pid = (DWORD)std::stoul(started.substr(6, afterPid - 6));
  // If the process is still running after one second, its window is running; it is then ended and
  // its handle closed.
  if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid)) {
    // The restarted switcher runs its window; end it.
    EXPECT_EQ(WaitForSingleObject(process, 1000), (DWORD)WAIT_TIMEOUT);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  // The software key is removed so that later tests do not find the stored line.
  DeleteSoftwareKey(L"NRX 47xx Software");
}
