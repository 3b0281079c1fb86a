// The service and filter driver steps for real, against temp folders and a
// private HKEY_LOCAL_MACHINE, with the service controls left out: the
// service program is written and run with " /Service", the command lines are
// written and stale ones deleted. On 64-bit Windows (ctest setup_wow64)
// file-system redirection is off only while a payload is written or the
// registration run started: every way out of a step, and everything the step
// does in between, finds it on again.
#include "setup/InstallSequence.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/InstallTestSupport.h"
#include "setup/SetupTestPackage.h"
#include "support/Wow64Redirection.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::BinFolder;
using testing::LogCapture;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::ToUtf8;

const wchar_t* const kInstallFolder = L"C:\\Program Files\\NRX Test Audio\\";
const wchar_t* const kCommandKey = L"SOFTWARE\\NRX 47xx Software";

// A copy of the launch recorder, a program that ends at once, that carries
// resource `type` `id` with the given bytes; loaded as data.
class PayloadImage {
 public:
  PayloadImage(const wchar_t* type, WORD id, const std::string& bytes) {
    const std::wstring path = folder_.File(L"payloads.exe");
    EXPECT_TRUE(CopyFileW((BinFolder() + L"setup_launch_recorder.exe").c_str(), path.c_str(), FALSE));
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    EXPECT_NE(nullptr, update);
    EXPECT_TRUE(UpdateResourceW(update, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
    module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(nullptr, module_);
  }
  ~PayloadImage() {
    if (module_) FreeLibrary(module_);
  }
  PayloadImage(const PayloadImage&) = delete;
  PayloadImage& operator=(const PayloadImage&) = delete;
  HMODULE Module() const { return module_; }

 private:
  TempFolder folder_;
  HMODULE module_ = nullptr;
};

std::string ProgramThatEndsAtOnce() { return ReadFileBytes(BinFolder() + L"setup_launch_recorder.exe"); }

// One step of the sequence with everything it reports recorded; `between`
// runs at each service control, broadcast, state question and progress post.
struct StepRun {
  explicit StepRun(bool is64) {
    config.NativeSystemFolder = system.Path();
    config.InstallFolderFullPath = kInstallFolder;
    config.APPFileName = L"velpanel";
    config.PluginFolderName = L"Plugin";
    config.EffectAPPFileName = L"veleffect";
    config.SoundEffectAPPFileName = L"velvoice";
    inputs.config = &config;
    inputs.is64Bit = is64;
  }

  InstallSequence Sequence() {
    progress.clear();
    InstallSeams seams;
    seams.controlService = [this](const std::wstring&, DWORD) {
      Between("a service control");
      return 0;
    };
    seams.serviceState = [this](const std::wstring&) {
      Between("the service state");
      return static_cast<DWORD>(0);
    };
    seams.broadcastExit = [this] { Between("the broadcast"); };
    seams.progress = [this](int percent) {
      progress.push_back(percent);
      Between(("progress " + std::to_string(percent)).c_str());
    };
    seams.registrationTimeoutMs = registrationTimeoutMs;
    return InstallSequence(inputs, seams);
  }
  void Between(const char* what) {
    if (between) between(what);
  }

  TempFolder system;  // stands for the native system folder
  installer::AudioConfigInfo config;
  InstallInputs inputs;
  DWORD registrationTimeoutMs = 100000;
  std::vector<int> progress;
  std::function<void(const char* what)> between;
};

// A key whose values nobody may set, until it goes.
class ValuesLocked {
 public:
  explicit ValuesLocked(const std::wstring& path) {
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    EXPECT_EQ(ERROR_SUCCESS, GetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             &old_, nullptr, &descriptor_));
    EXPLICIT_ACCESS_W deny{};
    deny.grfAccessPermissions = KEY_SET_VALUE;
    deny.grfAccessMode = DENY_ACCESS;
    deny.grfInheritance = NO_INHERITANCE;
    deny.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    deny.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    deny.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
    PACL locked = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, SetEntriesInAclW(1, &deny, old_, &locked));
    EXPECT_EQ(ERROR_SUCCESS,
              SetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, locked, nullptr));
    LocalFree(locked);
  }
  ~ValuesLocked() {
    SetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, old_, nullptr);
    LocalFree(descriptor_);
    RegCloseKey(key_);
  }
  ValuesLocked(const ValuesLocked&) = delete;
  ValuesLocked& operator=(const ValuesLocked&) = delete;

 private:
  HKEY key_ = nullptr;
  PACL old_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The command lines of a plug-in program without a name go, each with its
// log line; gone ones are not mentioned again; a key that does not open for
// the deletions is logged.
TEST(ServiceStep, StaleCommandLinesOfAProgramWithoutANameAreDeletedAndLogged) {
  testing::LocalMachineRedirect hklm;
  PayloadImage payloads(L"SERVICE", payload::kServiceX86, ProgramThatEndsAtOnce());
  StepRun step(false);
  step.inputs.payloads = payloads.Module();
  TempFolder temp;
  testing::ScopedEnvironment record(L"VEL_LAUNCH_RECORD", temp.File(L"launch.txt").c_str());

  ASSERT_EQ(0u, step.Sequence().Install_Service());
  EXPECT_EQ((std::vector<int>{30, 40, 50, 60}), step.progress);
  const std::wstring program = step.system.File(L"Quorlane.exe");
  EXPECT_TRUE(ReadFileBytes(program) == ProgramThatEndsAtOnce());
  EXPECT_EQ(ToUtf8(program + L" /Service"), ReadFileBytes(temp.File(L"launch.txt")));
  testing::ExpectServiceCommandLines(kInstallFolder, 0, L"CBD");

  step.config.SoundEffectAPPFileName.clear();
  {
    LogCapture log;
    ASSERT_EQ(0u, step.Sequence().Install_Service());
    for (const wchar_t* name : {L"UserPrivilegeExecution_D0", L"AdminPrivilegeExecution_D1",
                                L"SystemPrivilegeExecution_D2", L"SystemPrivilegeExecutionOnBoot_D3",
                                L"AdminPrivilegeExecutionOnBoot_D4"})
      EXPECT_TRUE(log.Contains(L"##### Stale command line " + std::wstring(name) + L" deleted #####\n"))
          << ToUtf8(log.Text());
    testing::ExpectServiceCommandLines(kInstallFolder, 0, L"CB");
  }
  {
    LogCapture log;
    ASSERT_EQ(0u, step.Sequence().Install_Service());
    EXPECT_FALSE(log.Contains(L"Stale command line")) << ToUtf8(log.Text());
  }
  {
    ValuesLocked locked(kCommandKey);
    LogCapture log;
    EXPECT_EQ(0u, step.Sequence().Install_Service());  // the values never fail the step
    EXPECT_TRUE(log.Contains(L"***** Stale command lines of D not deleted: HKLM\\SOFTWARE\\NRX 47xx Software not "
                             L"opened (5) *****\n"))
        << ToUtf8(log.Text());
  }
}

// A file in the native system folder only: the 32-bit system folder's path
// finds it only while this thread's redirection is off.
class NativeMarker {
 public:
  NativeMarker() : path_(testing::SystemFolder() + L"vel-redirection-" + std::to_wstring(GetCurrentProcessId())) {
    PVOID old = nullptr;
    ::DisableWow64Redirection(&old);
    made_ = WriteBufferToFile(path_, "x", 1) == 0;
    ::RevertWow64Redirection(old);
  }
  ~NativeMarker() {
    PVOID old = nullptr;
    ::DisableWow64Redirection(&old);
    DeleteFileW(path_.c_str());
    ::RevertWow64Redirection(old);
  }
  NativeMarker(const NativeMarker&) = delete;
  NativeMarker& operator=(const NativeMarker&) = delete;
  bool Made() const { return made_; }
  bool RedirectionOn() const { return GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES; }

 private:
  std::wstring path_;
  bool made_ = false;
};

// Redirection must be on wherever a DLL may load: at every seam of the step
// and after it, on each of its ways out.
class RedirectionWatch {
 public:
  RedirectionWatch() {
    EXPECT_TRUE(marker_.Made());
    EXPECT_TRUE(marker_.RedirectionOn());
    PVOID old = nullptr;
    ::DisableWow64Redirection(&old);
    EXPECT_FALSE(marker_.RedirectionOn()) << "the marker shows redirection off";
    ::RevertWow64Redirection(old);
  }
  void Watch(StepRun& step) {
    step.between = [this](const char* what) {
      if (!marker_.RedirectionOn()) off_.push_back(what);
    };
  }
  // What found redirection off, the end of the step included.
  std::vector<std::string> OffAtTheEnd() {
    if (!marker_.RedirectionOn()) off_.push_back("the end of the step");
    std::vector<std::string> off;
    off.swap(off_);
    return off;
  }

 private:
  NativeMarker marker_;
  std::vector<std::string> off_;
};

bool Wow64() { return IsWow64ProcessByName(); }

// What the steps' runs on 64-bit Windows share: the local machine's keys
// redirected, redirection watched at each seam, and the installer's own
// payloads at hand.
struct Wow64StepRuns {
  Wow64StepRuns() = default;
  Wow64StepRuns(const Wow64StepRuns&) = delete;
  Wow64StepRuns& operator=(const Wow64StepRuns&) = delete;
  ~Wow64StepRuns() {
    if (installer) FreeLibrary(installer);
  }

  testing::LocalMachineRedirect hklm;
  RedirectionWatch redirection;
  HMODULE installer = LoadLibraryExW((BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
};

TEST(ServiceStepWow64, RedirectionIsOnAgainOnEveryWayOutAndInBetween) {
  if (!Wow64()) GTEST_SKIP() << "a 32-bit process on 64-bit Windows only (ctest setup_wow64)";
  Wow64StepRuns runs;
  HMODULE installer = runs.installer;
  ASSERT_NE(nullptr, installer);
  RedirectionWatch& redirection = runs.redirection;
  PayloadImage notAProgram(L"SERVICE", payload::kServiceX64, "not a program");
  PayloadImage program(L"SERVICE", payload::kServiceX64, ProgramThatEndsAtOnce());
  struct Case {
    const char* what;
    HMODULE payloads;  // null: this test program, which carries no x64 service
    const wchar_t* systemSubFolder;
    DWORD timeoutMs;
    DWORD result;
    std::vector<int> progress;
  } cases[] = {
      {"no x64 service resource", nullptr, L"", 100000, 0x80000201, {30}},
      {"the program is not written", installer, L"missing\\", 100000, 0x80000202, {30}},
      {"the registration run does not start", notAProgram.Module(), L"", 100000, 0x80000204, {30, 40}},
      {"the registration run does not end in time", program.Module(), L"", 0, 0x80000203, {30, 40}},
      {"the whole step", program.Module(), L"", 100000, 0, {30, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepRun step(true);
    step.inputs.payloads = c.payloads;
    step.config.NativeSystemFolder += c.systemSubFolder;
    step.registrationTimeoutMs = c.timeoutMs;
    redirection.Watch(step);
    EXPECT_EQ(c.result, step.Sequence().Install_Service());
    EXPECT_EQ(c.progress, step.progress);
    EXPECT_EQ(std::vector<std::string>{}, redirection.OffAtTheEnd());
  }
}

TEST(FilterDriverStepWow64, RedirectionIsOnAgainOnEveryWayOut) {
  if (!Wow64()) GTEST_SKIP() << "a 32-bit process on 64-bit Windows only (ctest setup_wow64)";
  Wow64StepRuns runs;
  HMODULE installer = runs.installer;
  ASSERT_NE(nullptr, installer);
  RedirectionWatch& redirection = runs.redirection;
  struct Case {
    const char* what;
    HMODULE payloads;  // null: this test program, which carries no driver
    const wchar_t* systemSubFolder;
    DWORD result;
    std::vector<int> progress;
  } cases[] = {
      {"no x64 driver resource", nullptr, L"", 0x80000102, {10}},
      {"the driver file is not written", installer, L"missing\\", 0x80000103, {10}},
      {"the whole step", installer, L"", 0, {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepRun step(true);
    CreateDirectoryW(step.system.File(L"drivers").c_str(), nullptr);
    step.inputs.payloads = c.payloads;
    step.config.NativeSystemFolder += c.systemSubFolder;
    redirection.Watch(step);
    EXPECT_EQ(c.result, step.Sequence().Install_FilterDriver());
    EXPECT_EQ(c.progress, step.progress);
    EXPECT_EQ(std::vector<std::string>{}, redirection.OffAtTheEnd());
    if (c.result == 0) {
      EXPECT_TRUE(ReadFileBytes(step.system.File(L"drivers\\Kelvad.sys")) ==
                  ReadFileBytes(BinFolder() + L"x64\\Kelvad.sys"));
    }
  }
}

} // namespace
} // namespace vel::setup
