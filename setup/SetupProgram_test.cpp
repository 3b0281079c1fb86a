// velsetup.exe for real on the sample package beside it, driven from outside
// by window messages the way a user's clicks arrive. It writes the machine's
// device-ID groups, so it runs only in a fresh prefix of its own (ctest
// setup_wizard_win32); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <thread>

#include "setup/DeviceIdGroups.h"
#include "setup/SetupTestPackage.h"
#include "setup/WizardRemote_testing.h"
#include "support/DeviceIdMgr.h"
#include "support/FileVersion.h"
#include "support/ScreenClass.h"
#include "support/testing/DebugCatch.h"
#include "ui/testing/Screenshot.h"

namespace {

using vel::testing::BinFolder;
using vel::testing::Child;
using vel::testing::Click;
using vel::testing::FindForeignWindow;
using vel::testing::Text;
using vel::testing::WaitFor;

bool InFreshPrefix() {
  wchar_t kind[16] = {};
  return GetEnvironmentVariableW(L"VEL_FRESH_PREFIX", kind, 16) > 0;
}

// Keeps a capture once the program has painted what it shows.
void Keep(HWND shown, const wchar_t* name, HWND background) {
  UpdateWindow(background);
  UpdateWindow(shown);
  Sleep(300);
  vel::testing::KeepScreenshot(shown, name);
}

TEST(SetupProgram, WizardRunsThroughItsPagesOnTheSamplePackage) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_wizard_win32)";
  const std::wstring bin = BinFolder();
  vel::testing::TempFolder temp;
  vel::testing::ScopedEnvironment appData(L"APPDATA", temp.File(L"AppData").c_str());
  vel::testing::ScopedEnvironment record(L"VEL_LAUNCH_RECORD", temp.File(L"launch.txt").c_str());

  // The control panel that Finish starts: a recorder in its place.
  wchar_t programFiles[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles);
  const std::wstring installFolder = std::wstring(programFiles) + L"\\NRX 47xx Audio\\";
  const std::wstring panel = installFolder + L"velpanel.exe";
  CreateDirectoryW(installFolder.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW((bin + L"setup_launch_recorder.exe").c_str(), panel.c_str(), FALSE));

  wchar_t version[vel::kFileVersionTextLength] = {};
  vel::GetFileVersionString((bin + L"velsetup.exe").c_str(), version);
  const std::wstring versionText = std::wstring(L" (V") + version + L")";

  vel::testing::CaughtRun run;
  std::thread runner([&] { run = vel::testing::RunUnderDebugCatch(L"\"" + bin + L"velsetup.exe\"", 60000, true); });

  HWND wizard = nullptr, background = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    wizard = FindForeignWindow(L"TMainForm");
    background = FindForeignWindow(L"TBackgroundForm");
    return wizard && IsWindowVisible(wizard) && background && IsWindowVisible(background);
  }));
  if (wizard && background) {
    // The background covers the screen (the sample package sets no size),
    // the wizard sits centred above it, owned by it.
    RECT r{};
    GetWindowRect(background, &r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.bottom);
    GetWindowRect(wizard, &r);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
    EXPECT_EQ(background, GetWindow(wizard, GW_OWNER));

    // English, the sample package's stored language.
    EXPECT_EQ(L"NRX 7.1 USB Audio Setup" + versionText, Text(wizard));
    HWND next = Child(wizard, L"Button", L"Next >");
    EXPECT_NE(nullptr, next);
    EXPECT_NE(nullptr, Child(wizard, L"Button", L"Cancel"));
    Keep(background, L"setup-background", background);
    Keep(wizard, L"setup-wizard-language", background);

    // The user picks Deutsch.
    HWND combo = Child(wizard, L"ComboBox");
    ASSERT_NE(nullptr, combo);
    ASSERT_EQ(2, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const LRESULT deutsch = SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"Deutsch");
    ASSERT_GE(deutsch, 0);
    SendMessageW(combo, CB_SETCURSEL, deutsch, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), (LPARAM)combo);
    EXPECT_EQ(L"NRX 7.1 USB Audio Installation" + versionText, Text(wizard));
    next = Child(wizard, L"Button", L"Weiter >");
    ASSERT_NE(nullptr, next);
    EXPECT_NE(nullptr, Child(wizard, L"Button", L"Abbrechen"));
    wchar_t stored[64] = {};
    GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", stored, 64,
                             temp.File(L"AppData\\NRX 47xx Audio\\AudioConfig.cfg").c_str());
    EXPECT_STREQ(L"Deutsch", stored);

    // The first Next shows the tip and stays; the second installs.
    Click(next);
    EXPECT_TRUE(IsWindowVisible(combo));
    EXPECT_TRUE(IsWindowEnabled(next));
    Click(next);
    HWND finish = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      finish = Child(wizard, L"Button", L"Fertig");
      return finish && IsWindowEnabled(finish) && !IsWindowVisible(next);
    }));
    if (finish) {
      Keep(wizard, L"setup-wizard-finish", background);
      PostMessageW(finish, BM_CLICK, 0, 0);
    }
  }
  runner.join();
  EXPECT_EQ(0, run.exitCode);  // the installer ended by itself

  // Finish started the control panel with its own path as the argument.
  std::string launched;
  EXPECT_TRUE(WaitFor([&] {
    launched = vel::testing::ReadFileBytes(temp.File(L"launch.txt"));
    return !launched.empty();
  }));
  EXPECT_EQ(vel::testing::ToUtf8(L"\"" + panel + L"\" " + panel), launched);

  int boxes = 0;
  std::wstring log;
  for (const std::wstring& s : run.strings) {
    log += s;
    if (s.rfind(L"[box] ", 0) == 0) ++boxes;
  }
  EXPECT_EQ(1, boxes) << vel::testing::ToUtf8(log);
  EXPECT_NE(std::wstring::npos,
            log.find(L"[box] Install: Falls Ihr Virenschutz nach dem Audiotreiber fragt lassen Sie die Installation "
                     L"bitte zu."));
  EXPECT_NE(std::wstring::npos, log.find(L"##### Background picture = " + bin + L"Skin\\" +
                                         vel::ResolutionFolderForArea(vel::ScreenArea()) + L"Background.png"))
      << vel::testing::ToUtf8(log);

  // The groups that the effect switcher reads.
  EXPECT_EQ(2u, vel::testing::ReadGroupValues(kUsbDeviceIdGroup).numbered.size());
  EXPECT_EQ(1u, vel::testing::ReadGroupValues(kHidDeviceIdGroup).numbered.size());

  DeleteFileW(panel.c_str());
  RemoveDirectoryW(installFolder.c_str());
}

// A 32-bit installer on 64-bit Windows writes its groups in the 32-bit view,
// where the system's 32-bit readers look (ctest setup_wow64).
TEST(SetupGroupsWow64, GroupsLieInThe32BitViewOnly) {
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (!wow64) GTEST_SKIP() << "not a 32-bit process on 64-bit Windows";
  const std::wstring group = L"NRX USB DeviceId Group";
  CDeviceIdMgr manager(DeviceIdMatchPolicy::Installer);
  ASSERT_EQ(0, vel::setup::RegisterDeviceIdGroupFrom(manager, BinFolder() + L"AudioConfig.cfg", L"USB_VID_PID",
                                                     group));
  const std::wstring path = L"SOFTWARE\\" + group;
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key));
  RegCloseKey(key);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\WOW6432Node\\" + group).c_str(), 0,
                                         KEY_READ | KEY_WOW64_64KEY, &key));
  RegCloseKey(key);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key));
  // The group's reader finds it.
  CDeviceIdMgr reader;
  EXPECT_EQ(0, reader.GetDeviceIdGroupFromRegistry(group));
  EXPECT_EQ(2u, reader.GetEntryCount());
}

}  // namespace
