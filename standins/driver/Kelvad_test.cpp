// Kelvad.sys loaded by the service manager as a kernel driver with an
// absolute ImagePath. Runs only in a fresh prefix of its own (ctest entries
// kelvad_driver_win32 with the x86 build, kelvad_driver_wow64 with the x64
// build), never in the shared test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/testing/TestSupport.h"

namespace {

const wchar_t kService[] = L"Kelvad";

// True only for a 32-bit process on 64-bit Windows; a failed IsWow64Process also gives false.
bool Wow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Opens with no sharing and OPEN_EXISTING. When error is given it receives GetLastError right
// after the attempt, so on success it holds whatever the call left there.
bool Opens(const std::wstring& path, DWORD* error = nullptr) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (error) *error = GetLastError();
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// Resets ControlDeviceId on the service key: deletes it, then writes a REG_DWORD of id for "dword"
// or a REG_SZ for "string". Any other type, such as "missing", leaves the value absent. Needs the
// key that CreateServiceW made in SetUp.
void SetIdValue(const wchar_t* type, DWORD id) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegDeleteValueW(key, L"ControlDeviceId");
  if (std::wstring(type) == L"dword") {
    RegSetValueExW(key, L"ControlDeviceId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof id);
  } else if (std::wstring(type) == L"string") {
    const wchar_t text[] = L"1D9C&47A5";
    RegSetValueExW(key, L"ControlDeviceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  }
  RegCloseKey(key);
}

// Asks the service to stop, then polls every 100 ms for up to 100 rounds, about ten seconds.
// Returns the last state seen, which is SERVICE_STOPPED only if the stop finished in time.
DWORD StopAndWait(SC_HANDLE service) {
  SERVICE_STATUS status = {};
  ControlService(service, SERVICE_CONTROL_STOP, &status);
  for (int i = 0; i < 100 && status.dwCurrentState != SERVICE_STOPPED; ++i) {
    Sleep(100);
    QueryServiceStatus(service, &status);
  }
  return status.dwCurrentState;
}

class KelvadDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VEL_FRESH_PREFIX")) GTEST_SKIP() << "loads a kernel driver: runs in a fresh prefix only";
    // A 32-bit test running under WOW64 loads the x64 build from the x64 subfolder, since a 64-bit
    // kernel loads only 64-bit drivers.
    driver_ = vel::testing::BinFolder() + (Wow64() ? L"x64\\Kelvad.sys" : L"Kelvad.sys");
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager_, nullptr);
    // Creates a demand-start kernel driver service whose image is the absolute driver path; a
    // service of the same name left from an earlier run makes this fail, and the test stops here.
    service_ = CreateServiceW(manager_, kService, kService, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                              SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, driver_.c_str(), nullptr, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(service_, nullptr) << GetLastError();
  }
  // Stops the service before deleting it, so the driver unloads and the service entry is removed
  // instead of staying marked for deletion.
  void TearDown() override {
    if (service_) {
      StopAndWait(service_);
      DeleteService(service_);
      CloseServiceHandle(service_);
    }
    if (manager_) CloseServiceHandle(manager_);
  }
  std::wstring driver_;
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

TEST_F(KelvadDriverTest, ControlDeviceOpensForTheConfiguredIdsUntilTheServiceStops) {
  // Each case gives the path its id must produce and three near misses: a changed digit, swapped
  // halves, digits without zero padding, or the other case's id. Every near miss must fail with
  // ERROR_FILE_NOT_FOUND.
  struct Case {
    DWORD id;
    const wchar_t* opens;
    const wchar_t* others[3];
  } cases[] = {
      {0x1D9C47A5, L"\\\\.\\Class#Pellusk&1D9C&47A5",
       {L"\\\\.\\Class#Pellusk&1D9C&47A6", L"\\\\.\\Class#Pellusk&1D9D&47A5", L"\\\\.\\Class#Pellusk&47A5&1D9C"}},
      {0x001D00A5, L"\\\\.\\Class#Pellusk&001D&00A5",
       {L"\\\\.\\Class#Pellusk&1D&A5", L"\\\\.\\Class#Pellusk&1D9C&47A5", L"\\\\.\\Class#Pellusk&001D&00A6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vel::testing::ToUtf8(c.opens));
    SetIdValue(L"dword", c.id);
    ASSERT_TRUE(StartServiceW(service_, 0, nullptr)) << GetLastError();

    HANDLE h = CreateFileW(c.opens, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    // Open and close only: control requests are refused.
    BYTE out[8] = {};
    DWORD returned = 0;
    // The driver refuses every request except open, clean-up and close, so this control request
    // must fail.
    EXPECT_FALSE(DeviceIoControl(h, 0x00223190, out, 8, out, 8, &returned, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(Opens(c.opens)); // opens again after a close

    for (const wchar_t* other : c.others) {
      DWORD error = 0;
      EXPECT_FALSE(Opens(other, &error)) << vel::testing::ToUtf8(other);
      EXPECT_EQ(error, (DWORD)ERROR_FILE_NOT_FOUND) << vel::testing::ToUtf8(other);
    }

    EXPECT_EQ(StopAndWait(service_), (DWORD)SERVICE_STOPPED);
    EXPECT_FALSE(Opens(c.opens)) << "the control device is gone after a stop";
  }
}

TEST_F(KelvadDriverTest, DoesNotLoadWithoutAUsableId) {
  // "missing" leaves no value and "string" writes a REG_SZ. The driver accepts only a four-byte
  // REG_DWORD, so both starts fail and the service stays stopped.
  for (const wchar_t* type : {L"missing", L"string"}) {
    SCOPED_TRACE(vel::testing::ToUtf8(type));
    SetIdValue(type, 0);
    EXPECT_FALSE(StartServiceW(service_, 0, nullptr));
    SERVICE_STATUS status = {};
    QueryServiceStatus(service_, &status);
    EXPECT_EQ(status.dwCurrentState, (DWORD)SERVICE_STOPPED);
    EXPECT_FALSE(Opens(L"\\\\.\\Class#Pellusk&1D9C&47A5"));
  }
}

} // namespace
