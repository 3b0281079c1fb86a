// The install sequence for real in a fresh prefix of its own (ctest entries
// setup_install_win32 and setup_wow64): the driver and the stand-in service
// land in the native system folder, the service registers itself and runs,
// its command lines are written; a second installation cycles it and
// replaces its program. Skipped anywhere else: they register services.
#include "setup/InstallSequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "setup/InstallTestSupport.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceIdMgr.h"
#include "support/MessageBoxSeam.h"
#include "support/ServiceControl.h"
#include "support/Wow64Redirection.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::QueryService;
using testing::ReadNative;
using testing::ServiceState;
using testing::SystemFolder;
using testing::ToUtf8;

bool InFreshPrefix(const char* kind) {
  const char* fresh = std::getenv("VEL_FRESH_PREFIX");
  return fresh && std::string(fresh) == kind;
}

std::wstring ReadCommandValue(const std::wstring& name, REGSAM view, LONG* status) {
  HKEY key = nullptr;
  *status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\NRX 47xx Software", 0, KEY_READ | view, &key);
  if (*status != ERROR_SUCCESS) return L"";
  wchar_t data[1024] = {};
  DWORD type = 0, size = sizeof(data) - sizeof(wchar_t);
  *status = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (*status == ERROR_SUCCESS && type != REG_SZ) *status = ERROR_INVALID_DATA;
  return data;
}

class InstallForReal {
 public:
  explicit InstallForReal(bool wow64) : wow64_(wow64) {
    setupImage_ = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    config.NativeSystemFolder = SystemFolder();
    config.SystemFolder = SystemFolder();
    // The build's sample package is the setup folder.
    config.SourceFolderFullPath = testing::BinFolder();
    config.SkinFolderName = L"Skin";
    config.LanguageFolderName = L"Language";
    config.InstallIconFileName = L"AudioPanel.ico";
    config.InstallFolderFullPath = L"C:\\Program Files\\NRX Test Audio\\";
    config.APPFileName = L"velpanel";
    config.PluginFolderName = L"Plugin";
    config.EffectAPPFileName = L"veleffect";
    config.SoundEffectAPPFileName = L"velvoice";
    device.Activate();  // no device: no probe, nothing to restart
  }
  ~InstallForReal() { FreeLibrary(setupImage_); }

  DWORD Run() {
    InstallInputs in;
    in.config = &config;
    in.is64Bit = wow64_;
    in.plugin = true;
    in.usbIds = &usbIds;
    in.warning[1] = L"Failed ";
    in.payloads = setupImage_;
    InstallSeams seams;
    seams.beep = [](DWORD, DWORD) {};
    seams.sleep = [](DWORD) {};
    seams.progress = [this](int p) { progress.push_back(p); };
    progress.clear();
    InstallSequence sequence(in, seams);
    return sequence.Install();
  }

  installer::AudioConfigInfo config;
  CDeviceIdMgr usbIds{DeviceIdMatchPolicy::Installer};
  velemu::EmulatedDevice device;
  std::vector<int> progress;

 private:
  bool wow64_;
  HMODULE setupImage_ = nullptr;
};

// The five values of each letter in `letters` (C control panel, B effect
// switcher, D voice-effect program); the others must be missing.
void ExpectCommandLines(REGSAM view, const std::wstring& letters = L"CBD") {
  testing::ExpectServiceCommandLines(L"C:\\Program Files\\NRX Test Audio\\", view, letters);
}

TEST(InstallFreshPrefix, InstallsTheDriverAndTheServiceAndASecondRunReplacesThem) {
  if (!InFreshPrefix("win32")) GTEST_SKIP() << "runs in a fresh 32-bit prefix (setup_install_win32)";
  testing::MessageBoxRecorder boxes;
  InstallForReal install(false);
  const std::wstring system = SystemFolder();
  ASSERT_EQ(0u, install.Run());
  EXPECT_EQ((std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 98, 98}), install.progress);
  EXPECT_TRUE(boxes.Boxes().empty());
  ServiceState service = QueryService(L"Quorlane");
  EXPECT_TRUE(service.exists);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), service.state);
  EXPECT_TRUE(testing::ReadFileBytes(system + L"Quorlane.exe") == testing::ReadFileBytes(testing::BinFolder() + L"Quorlane.exe"));
  EXPECT_TRUE(testing::ReadFileBytes(system + L"drivers\\Kelvad.sys") == testing::ReadFileBytes(testing::BinFolder() + L"Kelvad.sys"));
  ExpectCommandLines(0);

  // A second installation: the running service hears of the setup, stops,
  // gets its program replaced (it would be in use otherwise) and runs again.
  const std::wstring logFile = system + L"Quorlane.log";
  const std::string before = testing::ReadFileBytes(logFile);
  // This time without a voice-effect program: the earlier installation's
  // command lines for it go, or the service would start the old program.
  install.config.SoundEffectAPPFileName.clear();
  ASSERT_EQ(0u, install.Run());
  const std::string after = testing::ReadFileBytes(logFile).substr(before.size());
  const size_t setup = after.find("control 128"), stop = after.find("state stopped"),
               run = after.find("state running", stop == std::string::npos ? 0 : stop);
  EXPECT_NE(std::string::npos, setup) << after;
  EXPECT_NE(std::string::npos, stop) << after;
  EXPECT_NE(std::string::npos, run) << after;
  EXPECT_LT(setup, stop);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), QueryService(L"Quorlane").state);
  EXPECT_NE(service.pid, QueryService(L"Quorlane").pid);
  ExpectCommandLines(0, L"CB");
  // And without an effect switcher either.
  install.config.EffectAPPFileName.clear();
  ASSERT_EQ(0u, install.Run());
  ExpectCommandLines(0, L"C");
}

// The service manager may not list the service yet right after its
// registration run, or report it not running right after the start: the
// step logs what it sees and goes on (the service starts the programs
// later, when they ask for it).
TEST(InstallFreshPrefix, ServiceStateIsLoggedAndNeverStopsTheStep) {
  if (!InFreshPrefix("win32")) GTEST_SKIP() << "runs in a fresh 32-bit prefix (setup_install_win32)";
  testing::MessageBoxRecorder boxes;
  InstallForReal install(false);
  HMODULE setupImage = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  InstallInputs in;
  in.config = &install.config;
  in.usbIds = &install.usbIds;
  in.payloads = setupImage;
  struct Case {
    const char* what;
    DWORD afterRegistration, afterStart;  // what the service state seam answers
    const wchar_t* lines[2];
  } cases[] = {
      {"not listed after either", 0, 0,
       {L"##### Service Quorlane after the registration run: not listed #####\n",
        L"##### Service Quorlane after the start: not listed #####\n"}},
      {"listed, then not running", SERVICE_STOPPED, SERVICE_START_PENDING,
       {L"##### Service Quorlane after the registration run: state 1 #####\n",
        L"##### Service Quorlane after the start: state 2 #####\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> progress;
    int asked = 0;
    InstallSeams seams;
    seams.progress = [&](int p) { progress.push_back(p); };
    seams.serviceState = [&](const std::wstring&) { return asked++ == 0 ? c.afterRegistration : c.afterStart; };
    testing::LogCapture log;
    InstallSequence sequence(in, seams);
    EXPECT_EQ(0u, sequence.Install_Service());
    EXPECT_EQ((std::vector<int>{30, 40, 50, 60}), progress);
    EXPECT_EQ(2, asked);
    for (const wchar_t* line : c.lines) EXPECT_TRUE(log.Contains(line)) << ToUtf8(log.Text());
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  ExpectCommandLines(0);
  FreeLibrary(setupImage);
}

// On 64-bit Windows the x64 driver and service land in the native System32,
// the 64-bit service runs, and the command lines are in the 32-bit view only.
TEST(InstallStepsWow64, X64PayloadsInTheNativeSystemFolderValuesInThe32BitView) {
  if (!InFreshPrefix("wow64")) GTEST_SKIP() << "runs in a fresh WoW64 prefix (setup_wow64)";
  testing::MessageBoxRecorder boxes;
  InstallForReal install(true);
  ASSERT_EQ(0u, install.Run());
  EXPECT_TRUE(boxes.Boxes().empty());
  const std::wstring native = SystemFolder();  // C:\windows\system32\ seen with redirection off
  EXPECT_TRUE(ReadNative(native + L"drivers\\Kelvad.sys", true) ==
              testing::ReadFileBytes(testing::BinFolder() + L"x64\\Kelvad.sys"));
  EXPECT_TRUE(ReadNative(native + L"Quorlane.exe", true) ==
              testing::ReadFileBytes(testing::BinFolder() + L"x64\\Quorlane.exe"));
  // Nothing in the 32-bit system folder.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((native + L"drivers\\Kelvad.sys").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((native + L"Quorlane.exe").c_str()));

  ServiceState service = QueryService(L"Quorlane");
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), service.state);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, service.pid);
  ASSERT_NE(nullptr, process);
  BOOL serviceWow64 = TRUE;
  EXPECT_TRUE(IsWow64Process(process, &serviceWow64));
  EXPECT_FALSE(serviceWow64) << "the service runs as a 64-bit process";
  CloseHandle(process);

  ExpectCommandLines(KEY_WOW64_32KEY);
  LONG status = 0;
  ReadCommandValue(L"UserPrivilegeExecution_C0", KEY_WOW64_64KEY, &status);
  EXPECT_NE(ERROR_SUCCESS, status) << "the command lines are not in the 64-bit view";

  HKEY key = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", 0,
                                         KEY_READ | KEY_WOW64_64KEY, &key));
  if (key) RegCloseKey(key);
}

} // namespace
} // namespace vel::setup
