// The demo build's start: after the main window come the About box, the LED
// window and the hidden form, all hidden; WM_CLOSE to the hidden form sends
// the panel to the tray, and the program still ends cleanly (the LED
// window's worker is joined).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>

#include "panel/PanelDemo_testing.h"

namespace {

using namespace vel::testing;
using vel::panel::testing_demo::DemoRun;
using vel::panel::testing_demo::DemoUser;

TEST(SecondaryFormsDemo, FormsFollowTheMainWindowAndTheHiddenFormsCloseGoesToTheTray) {
  DemoUser user;
  DemoRun run(60000);
  HWND mainWindow = DemoRun::WaitForMainWindow(30000);
  ASSERT_NE(mainWindow, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(mainWindow, &pid);
  // The About box and the LED window make their windows when first shown;
  // the hidden form, whose window procedure is what it does, has its window
  // from the start.
  HWND simple = WaitForWindow(L"TSimpleForm", 5000, false, pid);
  ASSERT_NE(simple, nullptr);
  EXPECT_FALSE(IsWindowVisible(simple));
  wchar_t caption[128] = {};
  GetWindowTextW(simple, caption, 128);
  EXPECT_EQ(std::wstring(caption).rfind(L"SimpleForm (V", 0), 0u) << ToUtf8(caption);

  SendMessageW(simple, WM_CLOSE, 0, 0);
  bool inTray = false;
  for (int i = 0; i < 100 && !inTray; ++i, Sleep(50))
    inTray = IsIconic(mainWindow) || !IsWindowVisible(mainWindow);
  EXPECT_TRUE(inTray);
  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  const CaughtRun& demo = run.Join();
  EXPECT_EQ(demo.exitCode, 0);
  const auto simpleLine = std::find_if(demo.strings.begin(), demo.strings.end(), [](const std::wstring& s) {
    return s.find(L"==> TSimpleForm::TSimpleForm") == 0;
  });
  EXPECT_NE(simpleLine, demo.strings.end());
}

}  // namespace
