// Two real control panels: the second one finds the first through the
// instance mutex, restores its minimised window and ends without a window of
// its own and without touching the device or the profiles; the installer's
// exit message closes the first.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "panel/MainFormRules.h"
#include "panel/PanelDemo_testing.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

using namespace vel::testing;
using vel::panel::testing_demo::DemoRun;
using vel::panel::testing_demo::DemoUser;

namespace {

bool Has(const CaughtRun& run, const std::wstring& fragment) {
  return std::any_of(run.strings.begin(), run.strings.end(),
                     [&](const std::wstring& s) { return s.find(fragment) != std::wstring::npos; });
}

}  // namespace

TEST(PanelInstances, SecondStartRestoresTheFirstAndEndsQuietly) {
  const std::wstring panel = L"\"" + BinFolder() + L"velpanel.exe\" -servicestart";
  CaughtRun first;
  std::thread firstRun([&] { first = RunUnderDebugCatch(panel, 180000); });
  // A failed assertion below still ends the first panel before the thread goes.
  struct EndFirst {
    std::thread& run;
    ~EndFirst() {
      if (!run.joinable()) return;
      vel::BroadcastRegisteredMessage(vel::kMsgAppExitName, 100);
      run.join();
    }
  } endFirst{firstRun};

  HWND mainWindow = WaitForWindow(L"TAudioMainForm", 60000, true);
  ASSERT_NE(mainWindow, nullptr);
  // The first panel's own application window: other programs of the suite
  // (and this one) have windows of that class too.
  DWORD firstPid = 0;
  GetWindowThreadProcessId(mainWindow, &firstPid);
  HWND appWindow = WaitForWindow(L"TApplication", 10000, false, firstPid);
  ASSERT_NE(appWindow, nullptr);
  ShowWindow(appWindow, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(appWindow));

  CaughtRun second = RunUnderDebugCatch(panel, 60000);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(Has(second, L"FormCreate"));
  EXPECT_TRUE(Has(second, L"another instance runs"));
  // It stopped before the device, the vendor library and the profiles, and
  // was never shown.
  EXPECT_FALSE(Has(second, L"Open_DLLNX_UsbAudio47xx start"));
  EXPECT_FALSE(Has(second, L"FormActivate"));
  EXPECT_FALSE(IsIconic(appWindow));

  // The installer's exit message ends the first through its destruction.
  vel::BroadcastRegisteredMessage(vel::kMsgAppExitName, 100);
  firstRun.join();
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_TRUE(Has(first, L"Open_DLLNX_UsbAudio47xx start"));
  EXPECT_TRUE(Has(first, L"FormActivate"));
  EXPECT_FALSE(Has(first, L"Exception"));
}

// The demo build journals every call into the emulated device: the first
// panel's start-up reaches the device, a second one started beside it does not.
TEST(PanelInstances, DemoBuildShowsTheMainWindowAndASecondDemoLeavesTheDeviceAlone) {
  DemoUser user;  // the demos' per-user files stay here
  TempFolder& temp = user.temp;
  SetEnvironmentVariableW(L"VEL_EMUDEVICE_JOURNAL", temp.File(L"first.txt").c_str());
  DemoRun run(180000);
  HWND mainWindow = DemoRun::WaitForMainWindow(60000);
  EXPECT_NE(mainWindow, nullptr);

  SetEnvironmentVariableW(L"VEL_EMUDEVICE_JOURNAL", temp.File(L"second.txt").c_str());
  CaughtRun second = RunUnderDebugCatch(DemoRun::CommandLine(), 60000);
  SetEnvironmentVariableW(L"VEL_EMUDEVICE_JOURNAL", nullptr);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(Has(second, L"another instance runs"));
  EXPECT_EQ(ReadFileBytes(temp.File(L"second.txt")), "");

  if (mainWindow) PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  const CaughtRun& demo = run.Join();
  EXPECT_EQ(demo.exitCode, 0);
  EXPECT_TRUE(Has(demo, L"FormCreate"));
  EXPECT_NE(ReadFileBytes(temp.File(L"first.txt")), "");
}

// A first demo start for a user without per-user files seeds them from the
// package as the installer does, so the panel starts in the package's
// language and skin with its presets.
TEST(PanelInstances, DemoStartsLikeAnInstalledPanel) {
  DemoUser user;
  DemoRun run(180000);
  HWND mainWindow = DemoRun::WaitForMainWindow(60000);
  EXPECT_NE(mainWindow, nullptr);
  if (mainWindow) {
    SetForegroundWindow(mainWindow);
    Sleep(1000);  // its first paint
    KeepScreenshot(mainWindow, L"panel-demo-start");
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  }
  const CaughtRun& demo = run.Join();
  EXPECT_EQ(demo.exitCode, 0);
  const std::wstring userFolder = user.appData + L"\\NRX 47xx Audio\\";
  EXPECT_NE(ReadFileBytes(userFolder + L"AudioConfig.cfg"), "");
  EXPECT_EQ(ReadFileBytes(userFolder + L"DefaultProfile.ini"), ReadFileBytes(BinFolder() + L"DefaultProfile.ini"));
  EXPECT_FALSE(Has(demo, L"No language chosen"));
  EXPECT_FALSE(Has(demo, L"skin: no user choice"));
  EXPECT_FALSE(Has(demo, L"not applied"));
  EXPECT_FALSE(Has(demo, L"default profile not loaded"));
}

// The last profile: the installer's exit message makes the demo panel write
// it, and the next start reads it back and sends it to the device.
TEST(PanelInstances, TheLastProfileIsWrittenAtExitAndReadAtTheNextStart) {
  DemoUser user;
  TempFolder& temp = user.temp;
  const std::wstring profile = user.appData + L"\\NRX 47xx Audio\\LastProfile.ini";  // [Install] InstallFolderName
  auto runUntilExitMessage = [&](const std::wstring& journal) {
    ScopedEnvironmentVariable journalFile(L"VEL_EMUDEVICE_JOURNAL", journal.c_str());
    DemoRun runner(180000);
    EXPECT_NE(DemoRun::WaitForMainWindow(60000), nullptr);
    vel::BroadcastRegisteredMessage(vel::kMsgAppExitName, 100);
    CaughtRun run = runner.Join();
    EXPECT_EQ(run.exitCode, 0);
    return run;
  };

  CaughtRun first = runUntilExitMessage(temp.File(L"first.txt"));
  ASSERT_NE(GetFileAttributesW(profile.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(Has(first, L"LastProfile.ini: read"));
  const std::string written = ReadFileBytes(profile);
  for (const char* section : {"[EQ]", "[3D]", "[Effect]", "[Virtual7ch1]", "[LED]"})
    EXPECT_NE(written.find(section), std::string::npos) << section;

  // The user's last setting: the living-room effect.
  WritePrivateProfileStringW(L"Effect", L"CurrentEffect", L"4", profile.c_str());
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, profile.c_str());
  CaughtRun second = runUntilExitMessage(temp.File(L"second.txt"));
  EXPECT_TRUE(Has(second, L"LastProfile.ini: read"));
  for (const std::wstring& line : second.strings)
    EXPECT_EQ(line.find(L"LastProfile.ini: ["), std::wstring::npos) << ToUtf8(line);  // no key rejected
  // Effect 4 reached the filter driver as value 3.
  const std::string journal = ReadFileBytes(temp.File(L"second.txt"));
  EXPECT_NE(journal.find("code=0x08232008 in=[03 00 00 00]"), std::string::npos);
  wchar_t effect[8] = {};
  GetPrivateProfileStringW(L"Effect", L"CurrentEffect", L"", effect, 8, profile.c_str());
  EXPECT_STREQ(effect, L"4");
}
