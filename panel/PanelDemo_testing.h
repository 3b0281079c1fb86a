#pragma once
// Test helpers for runs of the real demo panel (velpanel-demo.exe, the
// emulated 47xx device wired in): a user of the test's own and the run on a
// thread of its own under debugcatch.
#include <windows.h>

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

// The demo panel with -servicestart, started by the constructor (with the
// environment as it is then) and run for at most `timeoutMs`. A test that
// stops early still waits for the run's end here.
class DemoRun {
 public:
  explicit DemoRun(DWORD timeoutMs)
      : thread_([this, timeoutMs] { result_ = testing::RunUnderDebugCatch(CommandLine(), timeoutMs); }) {}
  ~DemoRun() {
    if (thread_.joinable()) thread_.join();
  }
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  static std::wstring CommandLine() { return L"\"" + testing::BinFolder() + L"velpanel-demo.exe\" -servicestart"; }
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
