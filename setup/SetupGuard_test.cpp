// velsetup.exe for real while a filter driver of an earlier installation is
// active on the device: a device node planted in the registry with our
// filter first among its lower filters, and the stand-in driver loaded for
// its IDs. The installer takes our filter off the node, finds the driver's
// control device open, says so and installs nothing; the finish page shows
// why and Finish starts nothing. Runs in a fresh prefix of its own (ctest
// setup_guard_win32); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "setup/SetupTestPackage.h"
#include "setup/WizardRemote_testing.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

namespace vel::testing {
namespace {

const wchar_t kNodeKey[] = L"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_F47C&PID_47C1&MI_00\\7&2f3c4a10&0&0000";
const wchar_t kControlDevice[] = L"\\\\.\\Class#Pellusk&F47C&47C1";

void PlantNode() {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kNodeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &key, nullptr));
  const wchar_t ids[] = L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00\0USB\\VID_F47C&PID_47C1&MI_00\0";
  const wchar_t filters[] = L"Kelvad\0OtherFlt\0";
  const wchar_t media[] = L"{4d36e96c-e325-11ce-bfc1-08002be10318}";
  RegSetValueExW(key, L"HardwareID", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(ids), sizeof(ids));
  RegSetValueExW(key, L"LowerFilters", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(filters), sizeof(filters));
  RegSetValueExW(key, L"ClassGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(media), sizeof(media));
  RegCloseKey(key);
}

// The node's lower filters; "(none)" when the value is gone.
std::vector<std::wstring> NodeFilters() {
  wchar_t data[256] = {};
  DWORD type = 0, size = sizeof(data) - 2 * sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kNodeKey, L"LowerFilters", RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
    return {L"(none)"};
  std::vector<std::wstring> out;
  for (const wchar_t* at = data; *at; at += out.back().size() + 1) out.emplace_back(at);
  return out;
}

// The stand-in driver as an earlier installation would have left it running
// for the device (absolute image path: Wine loads drivers only from one).
bool StartDriver(SC_HANDLE manager) {
  const std::wstring image = BinFolder() + L"Kelvad.sys";
  SC_HANDLE service = CreateServiceW(manager, L"Kelvad", L"Kelvad", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                     SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  if (!service) return false;
  HKEY key = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", 0, KEY_SET_VALUE, &key);
  const DWORD id = 0xF47C47C1;
  RegSetValueExW(key, L"ControlDeviceId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof(id));
  RegCloseKey(key);
  const bool started = StartServiceW(service, 0, nullptr) != FALSE;
  CloseServiceHandle(service);
  return started;
}

bool Opens(const wchar_t* path) {
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

TEST(SetupGuard, AnActiveFilterDriverStopsTheInstallationBeforeAnythingIsWritten) {
  wchar_t fresh[16] = {};
  if (!GetEnvironmentVariableW(L"VEL_FRESH_PREFIX", fresh, 16)) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_guard_win32)";
  TempFolder temp;
  ScopedEnvironment appData(L"APPDATA", temp.File(L"AppData").c_str());
  PlantNode();
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(nullptr, manager);
  ASSERT_TRUE(StartDriver(manager)) << GetLastError();
  ASSERT_TRUE(Opens(kControlDevice));

  CaughtRun run;
  std::thread runner([&] { run = RunUnderDebugCatch(L"\"" + BinFolder() + L"velsetup.exe\"", 60000, true); });
  HWND wizard = nullptr;
  std::wstring finishText;
  EXPECT_TRUE(WaitFor([&] {
    wizard = FindForeignWindow(L"TMainForm");
    return wizard && IsWindowVisible(wizard);
  }));
  if (wizard) {
    // English: the first Next shows the antivirus tip, the second installs.
    HWND next = Child(wizard, L"Button", L"Next >");
    ASSERT_NE(nullptr, next);
    Click(next);
    Click(next);
    HWND finish = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      finish = Child(wizard, L"Button", L"Finish");
      return finish && IsWindowEnabled(finish);
    }));
    // The finish page says why nothing was installed (the label is drawn
    // by the wizard: the log names its text), and offers no restart.
    EXPECT_EQ(nullptr, Child(wizard, L"Button", L"Yes - restart now"));
    if (finish) {
      UpdateWindow(wizard);
      Sleep(300);
      KeepScreenshot(wizard, L"setup-wizard-driver-active");
      PostMessageW(finish, BM_CLICK, 0, 0);
    }
  }
  runner.join();
  EXPECT_EQ(0, run.exitCode);

  std::wstring log;
  std::vector<std::wstring> boxes;
  for (const std::wstring& s : run.strings) {
    log += s;
    if (s.rfind(L"[box] ", 0) == 0) boxes.push_back(s);
  }
  ASSERT_EQ(2u, boxes.size()) << ToUtf8(log);
  EXPECT_EQ(0u, boxes[1].find(L"[box] Install: An audio filter driver is already running.")) << ToUtf8(boxes[1]);
  EXPECT_NE(std::wstring::npos, log.find(L"==> TMainForm::Install\n"));
  EXPECT_EQ(std::wstring::npos, log.find(L"===== Install STEP1")) << ToUtf8(log);
  EXPECT_NE(std::wstring::npos, log.find(L"***** Installation stopped (0x80000000): An audio filter driver is already "
                                         L"running. Please uninstall the old software first. *****"))
      << ToUtf8(log);
  EXPECT_EQ(std::wstring::npos, log.find(L"not started")) << "Finish started nothing";

  // Our filter is off the node, the other product's stays.
  EXPECT_EQ(std::vector<std::wstring>{L"OtherFlt"}, NodeFilters());
  // Nothing installed: no program folder, no service, no command lines, the
  // driver's service key as it was.
  wchar_t programFiles[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((std::wstring(programFiles) + L"\\NRX 47xx Audio").c_str()));
  SC_HANDLE quorlane = OpenServiceW(manager, L"Quorlane", SERVICE_QUERY_STATUS);
  EXPECT_EQ(nullptr, quorlane);
  if (quorlane) CloseServiceHandle(quorlane);
  HKEY key = nullptr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\NRX 47xx Software", 0, KEY_READ, &key));
  if (key) RegCloseKey(key);
  wchar_t image[MAX_PATH] = {};
  DWORD size = sizeof(image);
  RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", L"ImagePath", RRF_RT_ANY, nullptr,
               image, &size);
  EXPECT_EQ(BinFolder() + L"Kelvad.sys", image);
  CloseServiceHandle(manager);
}

} // namespace
} // namespace vel::testing
