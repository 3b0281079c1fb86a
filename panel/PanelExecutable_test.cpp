// The built control panel itself: the common dialogs are bound when a user
// first opens one, the common controls when a native control is first made,
// the sound libraries when the microphone or the media player first needs
// them, not at every start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/testing/DebugCatch.h"
#include "support/testing/PeImage.h"
#include "support/testing/TestSupport.h"

using vel::testing::BinFolder;

TEST(PanelExecutable, DialogControlAndSoundLibrariesAreNotImportedAtLoadTime) {
  for (const wchar_t* program : {L"velpanel.exe", L"velpanel-demo.exe"}) {
    SCOPED_TRACE(vel::testing::ToUtf8(program));
    const std::string image = vel::testing::ReadFileBytes(BinFolder() + program);
    ASSERT_FALSE(image.empty());
    const std::vector<std::string> imported = vel::testing::ImportedDlls(image);
    EXPECT_NE(std::find(imported.begin(), imported.end(), "kernel32.dll"), imported.end());
    for (const char* lazy : {"comctl32.dll", "comdlg32.dll", "dsound.dll", "winmm.dll"})
      EXPECT_EQ(std::find(imported.begin(), imported.end(), lazy), imported.end())
          << lazy << ": a function of it the panel newly calls belongs in cmake/lazyload/<dll>.def";
  }
}

// A function reached only through its import pointer (as every call of a
// declared import is) still finds its binding code: the DLL is mapped at the
// first call and the call returns, where a dropped stub jumps to nowhere.
TEST(PanelExecutable, AFunctionBoundOnFirstUseIsCallable) {
  const vel::testing::CaughtRun run =
      vel::testing::RunUnderDebugCatch(L"\"" + BinFolder() + L"lazyload_probe.exe\"", 20000);
  EXPECT_EQ(0, run.exitCode) << "1 mapped at the start, 2 the call failed, 3 not mapped after the call, "
                                "else the exception that ended it";
}
