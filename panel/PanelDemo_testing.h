#pragma once
// Test helpers for runs of the real demo panel (velpanel-demo.exe, the
// emulated 47xx device wired in): a user of the test's own and the run on a
// thread of its own under debugcatch.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <thread>

#include "support/testing/DebugCatch.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

namespace vel::panel::testing_demo {

// A user without per-user files: APPDATA is the empty folder "AppData" below
// the test's temporary folder while this lives.
struct DemoUser {
  DemoUser() { CreateDirectoryW(appData.c_str(), nullptr); }

  testing::TempFolder temp;
  const std::wstring appData = temp.Path() + L"AppData";

 private:
  testing::ScopedEnvironmentVariable scoped_{L"APPDATA", appData.c_str()};
};

// A copy of the demo panel and its package (configuration, icon, default
// profile, bee sound, vendor library, skins and languages) in `folder`, which
// ends with a backslash: a run from it writes its program folder's files
// there and not beside the tests. True when every part was copied.
inline bool CopyDemoPackage(const std::wstring& folder) {
  const std::wstring bin = testing::BinFolder();
  for (const wchar_t* file : {L"velpanel-demo.exe", L"AudioConfig.cfg", L"AudioPanel.ico", L"DefaultProfile.ini",
                              L"bee.wav", L"DLLNX_UsbAudio47xx_x32.dll"})
    if (!CopyFileW((bin + file).c_str(), (folder + file).c_str(), FALSE)) return false;
  for (const wchar_t* tree : {L"Skin", L"Language"}) {
    const std::wstring from = bin + tree + L'\0', to = folder + L'\0';
    SHFILEOPSTRUCTW copy{};
    copy.wFunc = FO_COPY;
    copy.pFrom = from.c_str();
    copy.pTo = to.c_str();
    copy.fFlags = FOF_NO_UI;
    if (SHFileOperationW(&copy) != 0) return false;
  }
  return true;
}

// The demo panel with -servicestart, started by the constructor (with the
// environment as it is then) from the build's folder or from `folder` (a
// copy, ending with a backslash) and run for at most `timeoutMs`. A test
// that stops early still waits for the run's end here.
class DemoRun {
 public:
  explicit DemoRun(DWORD timeoutMs, const std::wstring& folder = testing::BinFolder())
      : thread_([this, timeoutMs, folder] { result_ = testing::RunUnderDebugCatch(CommandLine(folder), timeoutMs); }) {}
  ~DemoRun() {
    if (thread_.joinable()) thread_.join();
  }
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  static std::wstring CommandLine(const std::wstring& folder = testing::BinFolder()) {
    return L"\"" + folder + L"velpanel-demo.exe\" -servicestart";
  }
  // Its main window once shown; null after `timeoutMs`.
  static HWND WaitForMainWindow(DWORD timeoutMs) { return testing::WaitForWindow(L"TAudioMainForm", timeoutMs, true); }
  // Waits for the run's end; its exit code and debug strings.
  testing::CaughtRun& Join() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  testing::CaughtRun result_;
  std::thread thread_;
};

}  // namespace vel::panel::testing_demo
