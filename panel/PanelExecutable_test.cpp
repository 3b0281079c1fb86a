// The built control panel itself: the common dialogs are bound when a user
// first opens one, the common controls when a native control is first made,
// the sound libraries when the microphone or the media player first needs
// them, not at every start; and what is bound then comes from the system
// folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "panel/PanelDemo_testing.h"
#include "support/ScreenClass.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/PeImage.h"
#include "support/testing/TestSupport.h"

using vel::testing::BinFolder;
using vel::testing::ToUtf8;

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

namespace {

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

// The main window of another process.
HWND ForeignMainWindow() {
  for (HWND h = FindWindowExW(nullptr, nullptr, L"TAudioMainForm", nullptr); h;
       h = FindWindowExW(nullptr, h, L"TAudioMainForm", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != GetCurrentProcessId() && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

BOOL CALLBACK FindBeeBox(HWND child, LPARAM found) {
  wchar_t className[32] = {}, text[32] = {};
  GetClassNameW(child, className, 32);
  GetWindowTextW(child, text, 32);
  if (_wcsicmp(className, L"Button") != 0 || std::wcscmp(text, L"Bee") != 0 || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// Where the skin the demo starts with puts the virtual 7.1 page's tab.
POINT Virtual7p1Tab(const std::wstring& package) {
  const std::wstring setting =
      package + L"Skin\\" + vel::ResolutionFolderForArea(vel::ScreenArea()) + L"Graphite\\SkinSetting.ini";
  wchar_t value[128] = {};
  GetPrivateProfileStringW(L"Main", L"PageVirtual7p1UpImage", L"", value, 128, setting.c_str());
  const wchar_t* x = std::wcschr(value, L',');
  const wchar_t* y = x ? std::wcschr(x + 1, L',') : nullptr;
  return y ? POINT{_wtoi(x + 1) + 5, _wtoi(y + 1) + 5} : POINT{-1, -1};
}

}  // namespace

// A copy of the demo panel with system DLLs of the names it binds on first
// use planted beside it (a downloads folder). It shows the virtual 7.1 page
// (its Bee box is the first native control: the common controls) and starts
// the bee (its sound: winmm): both come from the system folder, and no
// planted DLL is loaded. The demo's microphone is the emulated device's, so
// nothing binds dsound.dll; the common dialogs open only on a user's Load or
// Save.
TEST(PanelExecutable, DllsBoundOnFirstUseComeFromTheSystemFolder) {
  vel::testing::TempFolder folder;
  const std::wstring bin = BinFolder();
  ASSERT_TRUE(vel::panel::testing_demo::CopyDemoPackage(folder.Path()));
  const std::vector<std::wstring> planted = {L"winmm.dll", L"dsound.dll", L"comctl32.dll", L"comdlg32.dll"};
  for (const std::wstring& dll : planted)
    ASSERT_TRUE(CopyFileW((bin + L"velplanted.dll").c_str(), folder.File(dll).c_str(), FALSE));
  vel::testing::ScopedEnvironmentVariable appData(L"APPDATA", folder.File(L"AppData").c_str());
  CreateDirectoryW(folder.File(L"AppData").c_str(), nullptr);

  vel::testing::CaughtRun demo;
  std::thread run([&] {
    demo = vel::testing::RunUnderDebugCatch(L"\"" + folder.File(L"velpanel-demo.exe") + L"\" -servicestart", 90000,
                                            true, L"--loads");
  });
  HWND main = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (main = ForeignMainWindow()) != nullptr; }, 30000));
  if (main) {
    const POINT tab = Virtual7p1Tab(folder.Path());
    PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
    PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
    HWND bee = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      EnumChildWindows(main, FindBeeBox, reinterpret_cast<LPARAM>(&bee));
      return bee != nullptr;
    }, 20000)) << "the virtual 7.1 page's Bee box";
    if (bee) {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(bee, BM_CLICK, 0, 0, SMTO_NORMAL, 20000, &ignored);
      EXPECT_TRUE(WaitUntil([&] { return SendMessageW(bee, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 10000));
    }
    PostMessageW(main, RegisterWindowMessageW(L"WM_NRX47xxAPP_EXIT"), 0, 0);
  }
  run.join();
  EXPECT_EQ(0, demo.exitCode);

  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring systemFolder = std::wstring(system) + L"\\";
  const std::vector<std::wstring> loads = vel::testing::LoadedDlls(demo);
  std::wstring all;
  for (const std::wstring& path : loads) all += path + L"\n";
  for (const std::wstring& dll : planted) {
    SCOPED_TRACE(ToUtf8(dll));
    const std::vector<std::wstring> from = vel::testing::FoldersOf(loads, dll);
    if (dll == L"winmm.dll" || dll == L"comctl32.dll") {
      EXPECT_FALSE(from.empty()) << ToUtf8(all);
    }
    for (const std::wstring& f : from) EXPECT_EQ(0, _wcsicmp(f.c_str(), systemFolder.c_str())) << ToUtf8(f);
  }
}
