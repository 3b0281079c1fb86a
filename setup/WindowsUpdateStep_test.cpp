// The Windows update step: the servicing store in a private
// HKEY_LOCAL_MACHINE, the package opened through the shell by the test-only
// package handler registered for ".msu" (Wine has no handler of its own).
#include <gtest/gtest.h>

#include <string>

#include "setup/PackageSteps.h"
#include "setup/SetupTestPackage.h"
#include "support/testing/PackageHandler.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::LogCapture;
using testing::MessageBoxRecorder;
using testing::TempFolder;
using testing::ToUtf8;

// Must equal the store path that IsPackageInstalled opens, or every lookup here would miss.
constexpr const wchar_t* kStore =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages";
// Compared by substring against the captured log, so it must match InstallWindowsUpdate's line
// character for character.
constexpr const wchar_t* kMissingLine = L"***** Service pack KDB3033929 not EXIST! *****\n";

// Creates the store key and any missing parents on the way. ASSERT_EQ inside a void helper leaves
// only the helper on failure; the calling test goes on.
void AddStoreKey(const std::wstring& name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kStore) + L"\\" + name).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(IsPackageInstalled, MatchesTheWholePrefixInAnyLetterCase) {
  struct Case {
    const wchar_t* subKey;  // null: the store key has no sub-keys
    bool installed;
  } cases[] = {
      {L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1", true},
      {L"PACKAGE_FOR_kb3033929~x", true},
      {L"Package_for_KB3033929~", true},  // exactly the prefix
      {L"Package_for_KB3033928~31bf3856ad364e35~amd64~~6.1.1.1", false},
      {L"Package_for_KB3033929", false},   // shorter than the prefix
      {L"Package_for_KB30339290~x", false},
      {L"Pzz", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subKey ? ToUtf8(c.subKey) : "no sub-keys");
    // Constructed inside the loop, so each case starts from its own private registry.
    testing::LocalMachineRedirect registry;
    // Checked before the store exists: a missing store must read as not installed.
    EXPECT_FALSE(IsPackageInstalled(L"KB3033929"));  // no store at all
    HKEY store = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kStore, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &store, nullptr);
    RegCloseKey(store);
    // A non-matching package always sits in the store, so a match must come from the case's own
    // sub-key and not from being the only one.
    AddStoreKey(L"Microsoft-Windows-Foundation-Package~31bf3856ad364e35~amd64~~6.1.7601.17514");
    if (c.subKey) AddStoreKey(c.subKey);
    // Traces: the second entry matches because case is ignored. Package_for_KB3033929 is 21
    // characters, shorter than the 22-character prefix, so it fails the length test.
    EXPECT_EQ(IsPackageInstalled(L"KB3033929"), c.installed);
  }
}

class WindowsUpdateStep : public ::testing::Test {
 protected:
  WindowsUpdateStep() {
    // Loaded as data only, so the program's resources can serve as the payloads without running
    // any of its code.
    setupImage_ = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // The package file lands in this temporary folder instead of the real system folder.
    config.SystemFolder = system.Path();
    context.config = &config;
    context.payloads = setupImage_;
    // Never a real window. It only has to come back unchanged in the recorded message box.
    inputs.owner = reinterpret_cast<HWND>(0x1234);
    // These defaults pass all three gates of InstallWindowsUpdate: 64-bit, family 4, service pack
    // 1.
    inputs.is64Bit = true;
    inputs.osFamily = 4;
    inputs.servicePack = 1;
    inputs.notice = L"The Windows update KB3033929 is installed now.";
  }
  // Releases the image that the context's payloads pointed at.
  ~WindowsUpdateStep() override { FreeLibrary(setupImage_); }

  std::wstring Package() const { return system.File(kWindowsUpdatePackageName); }

  TempFolder system, logs;
  installer::AudioConfigInfo config;
  StepContext context;
  WindowsUpdateInputs inputs;

 private:
  HMODULE setupImage_ = nullptr;
};

TEST_F(WindowsUpdateStep, NothingRunsWhereTheUpdateIsNotNeeded) {
  testing::LocalMachineRedirect registry;
  // The package is written so that, had any gate let the run through, there would be a file to
  // start.
  ASSERT_EQ(CopyWindowsUpdatePackage(context), 0u);
  struct Case {
    const char* what;
    bool is64Bit;
    int osFamily;
    int servicePack;
    const wchar_t* storeKey;
    const wchar_t* line;  // null: nothing logged
  } cases[] = {
      {"32-bit", false, 4, 1, nullptr, L"##### The OS is 32-Bit #####\n"},
      {"not 6.1", true, 5, 1, nullptr, L"##### The OS is not Win7 #####\n"},
      {"no service pack", true, 4, 0, nullptr, L"##### The OS is Win7, but not install the service pack! #####\n"},
      {"present", true, 4, 1, L"package_for_kb3033929~31bf3856ad364e35~amd64~~6.1.1.1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the last case adds a key, in lower case. It proves that a present update is found
    // regardless of letter case, after the earlier cases ran against an empty store.
    if (c.storeKey) AddStoreKey(c.storeKey);
    inputs.is64Bit = c.is64Bit;
    inputs.osFamily = c.osFamily;
    inputs.servicePack = c.servicePack;
    LogCapture log;
    MessageBoxRecorder boxes;
    // No handler for the package in this test: had it run, the step would fail.
    EXPECT_EQ(InstallWindowsUpdate(context, inputs), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
    // For the present update nothing at all is logged, since IsPackageInstalled returns before any
    // line.
    if (c.line)
      EXPECT_EQ(log.Text(), c.line);
    else
      EXPECT_EQ(log.Text(), L"");
  }
}

TEST_F(WindowsUpdateStep, MissingUpdateIsAnnouncedRunAndWaitedFor) {
  ASSERT_EQ(CopyWindowsUpdatePackage(context), 0u);
  const std::wstring handlerLog = logs.File(L"handler.log");
  for (bool notice : {true, false}) {
    SCOPED_TRACE(notice ? "with a notice" : "empty notice");
    // Once cleared, the notice stays empty; the loop order puts the cleared case second.
    if (!notice) inputs.notice.clear();
    // Removed so that the second pass reads only what its own handler run writes.
    DeleteFileW(handlerLog.c_str());
    // The servicing store cannot be read here (no such key in this prefix):
    // the update counts as missing.
    testing::PackageHandlerType handler(L".msu", handlerLog, 700);
    LogCapture log;
    MessageBoxRecorder boxes;
    EXPECT_EQ(InstallWindowsUpdate(context, inputs), 0u);
    EXPECT_TRUE(log.Contains(kMissingLine)) << ToUtf8(log.Text());
    // Waited for the handler, which writes its log after 700 ms.
    EXPECT_EQ(testing::FromUtf8(testing::ReadFileBytes(handlerLog)), L"opened " + Package() + L"\r\n");
    auto shown = boxes.Boxes();
    // One box with the notice, none when it is empty; the run happens in both cases.
    ASSERT_EQ(shown.size(), notice ? 1u : 0u);
    if (notice) {
      EXPECT_EQ(shown[0].owner, inputs.owner);
      EXPECT_EQ(shown[0].text, inputs.notice);
      EXPECT_EQ(shown[0].caption, L"Install");
      EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
    }
  }
}

TEST_F(WindowsUpdateStep, PackageThatDoesNotStartFailsTheStep) {
  // No handler for ".msu", or no package file at all.
  for (bool written : {true, false}) {
    SCOPED_TRACE(written ? "no handler" : "no file");
    // Each pass starts without a package file. The second pass leaves it absent, so the run cannot
    // start.
    DeleteFileW(Package().c_str());
    if (written) {
      ASSERT_EQ(CopyWindowsUpdatePackage(context), 0u);
    }
    LogCapture log;
    MessageBoxRecorder boxes;
    // The returned code is the same value as in the log line, so kWindowsUpdateNotStarted is
    // pinned to 0x80000601.
    EXPECT_EQ(InstallWindowsUpdate(context, inputs), 0x80000601u);
    EXPECT_TRUE(log.Contains(kMissingLine));
    EXPECT_TRUE(log.Contains(L"***** TMainForm::Install_KB3033929 (0x80000601) *****\n")) << ToUtf8(log.Text());
    // The notice is still shown, because it comes before the failed run.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
}

} // namespace
} // namespace vel::setup
