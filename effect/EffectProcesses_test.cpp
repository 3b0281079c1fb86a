// The switcher as real processes under Wine: two starts in one session, and a
// start beside a vendor library that does not bind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/RegisteredMessages.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

using namespace vel::testing;

namespace {

// The visible switcher window of a process, or null after the time-out.
HWND WaitForSwitcherWindow(DWORD pid, DWORD timeoutMs) { return WaitForWindow(L"TMainForm", timeoutMs, true, pid); }

// A plug-in folder of its own: the built switcher, the sample package's
// AudioEffect.cfg and skin, and a vendor library (the stand-in or a variant).
class SwitcherFolder {
 public:
  explicit SwitcherFolder(const std::wstring& vendorLibrary) {
    const std::wstring plugin = BinFolder() + L"Plugin\\veleffect\\";
    CreateDirectoryW(tmp_.File(L"Image").c_str(), nullptr);
    CopyFileW((plugin + L"veleffect.exe").c_str(), tmp_.File(L"veleffect.exe").c_str(), FALSE);
    CopyFileW((plugin + L"AudioEffect.cfg").c_str(), tmp_.File(L"AudioEffect.cfg").c_str(), FALSE);
    CopyFileW(vendorLibrary.c_str(), tmp_.File(L"DLLNX_UsbAudio47xx_x32.dll").c_str(), FALSE);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((plugin + L"Image\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          CopyFileW((plugin + L"Image\\" + found.cFileName).c_str(), tmp_.File(std::wstring(L"Image\\") + found.cFileName).c_str(),
                    FALSE);
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
    CreateDirectoryW(tmp_.File(L"AppData").c_str(), nullptr);
  }
  std::wstring File(const std::wstring& name) const { return tmp_.File(name); }
  std::wstring LastEffect() const { return tmp_.File(L"AppData\\NRX 47xx Audio\\LastEffect.ini"); }

  // Starts the switcher with "-servicestart"; APPDATA and the vendor
  // library's journal point into this folder.
  PROCESS_INFORMATION Start() const {
    SetEnvironmentVariableW(L"APPDATA", tmp_.File(L"AppData").c_str());
    SetEnvironmentVariableW(L"VEL_VENDORLIB_JOURNAL", tmp_.File(L"journal.txt").c_str());
    std::wstring line = L"\"" + tmp_.File(L"veleffect.exe") + L"\" -servicestart";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, tmp_.Path().c_str(), &si, &pi))
      pi = PROCESS_INFORMATION{};
    SetEnvironmentVariableW(L"VEL_VENDORLIB_JOURNAL", nullptr);
    return pi;
  }

 private:
  TempFolder tmp_;
};

// Ends a process that is still running and releases its handles.
void Finish(PROCESS_INFORMATION& pi) {
  if (!pi.hProcess) return;
  if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  pi = PROCESS_INFORMATION{};
}

DWORD ExitCodeAfter(const PROCESS_INFORMATION& pi, DWORD timeoutMs) {
  if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) return 9999;
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return code;
}

void ClickAt(HWND window, int x, int y) {
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

class EffectProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t value[1024] = {};
    if (GetEnvironmentVariableW(L"APPDATA", value, 1024) < 1024) appData_ = value;
  }
  void TearDown() override { SetEnvironmentVariableW(L"APPDATA", appData_.empty() ? nullptr : appData_.c_str()); }
  std::wstring appData_;
};

// Sample skin: the music box at 104, 56 (80 x 96).
TEST_F(EffectProcesses, SecondStartShowsNoWindowAndLeavesTheFirstAlone) {
  SwitcherFolder folder(BinFolder() + L"DLLNX_UsbAudio47xx_x32.dll");
  PROCESS_INFORMATION first = folder.Start();
  ASSERT_NE(first.hProcess, nullptr);
  HWND window = WaitForSwitcherWindow(first.dwProcessId, 20000);
  ASSERT_NE(window, nullptr);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 1920 - 372);
  EXPECT_EQ(r.top, 1080 - 176 - 40);
  ClickAt(window, 144, 100);

  PROCESS_INFORMATION second = folder.Start();
  ASSERT_NE(second.hProcess, nullptr);
  EXPECT_EQ(ExitCodeAfter(second, 20000), 0u);
  EXPECT_EQ(WaitForSwitcherWindow(second.dwProcessId, 0), nullptr);
  const std::string secondRun = "==== run of process " + std::to_string(second.dwProcessId) + " ";
  Finish(second);
  EXPECT_EQ(GetFileAttributesW(folder.LastEffect().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(IsWindowVisible(window));
  // The second made no call of its library (a run's journal starts with its
  // first call): the device's mode is left to the first.
  const std::string journal = ReadFileBytes(folder.File(L"journal.txt"));
  EXPECT_NE(journal.find("==== run of process " + std::to_string(first.dwProcessId) + " "), std::string::npos)
      << journal;
  EXPECT_EQ(journal.find(secondRun), std::string::npos) << journal;

  // The control panel's exit message ends the first, which saves its mode.
  vel::BroadcastRegisteredMessage(vel::kMsgEffectExitName, 1000);
  EXPECT_EQ(ExitCodeAfter(first, 20000), 0u);
  Finish(first);
  EXPECT_NE(ReadFileBytes(folder.LastEffect()).find(std::string("M\0o\0d\0e\0=\0001\0", 12)), std::string::npos);
}

// A library lacking an export is not bound: the window shows mode 0, clicks
// only change the pictures, closing saves the mode, and the library is never
// called.
TEST_F(EffectProcesses, LibraryThatDoesNotBindIsNeverCalled) {
  SwitcherFolder folder(BinFolder() +
                        L"vendorlib-variants\\without-DLLNX_SetEffect_Mode_Marlowen\\DLLNX_UsbAudio47xx_x32.dll");
  PROCESS_INFORMATION run = folder.Start();
  ASSERT_NE(run.hProcess, nullptr);
  HWND window = WaitForSwitcherWindow(run.dwProcessId, 20000);
  ASSERT_NE(window, nullptr);
  ClickAt(window, 324, 100);  // movie
  PostMessageW(window, RegisterWindowMessageW(L"WM_AUDIO_EFFECT_EXIT"), 0, 0);
  EXPECT_EQ(ExitCodeAfter(run, 20000), 0u);
  Finish(run);
  EXPECT_NE(ReadFileBytes(folder.LastEffect()).find(std::string("M\0o\0d\0e\0=\0003\0", 12)), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder.File(L"journal.txt")), "");
}

}  // namespace
