// The program steps against the real platform: files in temp folders, the
// Run value and the uninstall entry in a private HKEY_LOCAL_MACHINE, shell
// links in the real Start menu and desktop (removed afterwards). The
// payloads come from the built velsetup.exe; setup_tests.exe itself carries
// none of them, which stands for an installer without its resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/InstallTestSupport.h"
#include "setup/PackageSteps.h"
#include "setup/SetupTestPackage.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::Folder;
using testing::ReadFileBytes;
using testing::ReadValue;
using testing::ShortcutTarget;
using testing::TempFolder;
using testing::ToUtf8;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A running copy of a small program; ended when destroyed.
class RunningProgram {
 public:
  explicit RunningProgram(const std::wstring& path) {
    CopyFileW((testing::BinFolder() + L"debugcatch_probe.exe").c_str(), path.c_str(), FALSE);
    STARTUPINFOW si = {sizeof si};
    std::wstring line = L"\"" + path + L"\" 0 hang";
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_);
  }
  ~RunningProgram() {
    if (!started_) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  bool Started() const { return started_; }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

class ProgramSteps : public ::testing::Test {
 protected:
  ProgramSteps() {
    setupImage_ = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const std::wstring unique = std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
    config.SourceFolderFullPath = setup.Path();
    // Blanks in the folder: the Run value must quote the program.
    config.InstallFolderFullPath = programs.Path() + L"NRX Test Audio\\Audio Panel\\";
    config.APPFileName = L"velpanel";
    config.UninstallFileName = L"veluninst";
    config.ShortcutFolderName = L"VelTest Programs " + unique;
    config.AppShortcutName = L"Audio Panel " + unique;
    config.UninstallShortcutName = L"Uninstall Audio";
    config.PluginFolderName = L"Plugin";
    config.EffectAPPFileName = L"veleffect";
    config.SoundEffectAPPFileName = L"velvoice";
    context.config = &config;
    context.payloads = setupImage_;
    context.progress = [this](int percent) { progress.push_back(percent); };
  }
  ~ProgramSteps() override {
    FreeLibrary(setupImage_);
    const std::wstring folder = Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + config.ShortcutFolderName;
    DeleteFileW((folder + L"\\" + config.AppShortcutName + L".lnk").c_str());
    DeleteFileW((folder + L"\\" + config.UninstallShortcutName + L".lnk").c_str());
    RemoveDirectoryW(folder.c_str());
    DeleteFileW(DesktopLink().c_str());
  }

  std::wstring ProgramsLink(const std::wstring& name) const {
    return Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + config.ShortcutFolderName + L"\\" + name + L".lnk";
  }
  std::wstring DesktopLink() const { return Folder(CSIDL_DESKTOPDIRECTORY) + L"\\" + config.AppShortcutName + L".lnk"; }
  std::string Built(const wchar_t* program) const { return ReadFileBytes(testing::BinFolder() + program); }

  testing::LocalMachineRedirect registry;
  testing::PlainDesktop desktop;
  TempFolder setup, programs;
  installer::AudioConfigInfo config;
  StepContext context;
  std::vector<int> progress;

 private:
  HMODULE setupImage_ = nullptr;
};

TEST_F(ProgramSteps, ControlPanelWithRunValueAndShortcutsDesktopOnlyForOne) {
  const std::wstring program = config.InstallFolderFullPath + L"velpanel.exe";
  for (int desktop : {0, 1, 2}) {
    SCOPED_TRACE("DesktopShortcutEnable " + std::to_string(desktop));
    DeleteFileW(DesktopLink().c_str());
    progress.clear();
    ASSERT_EQ(InstallApplication(context, desktop), 0u);

    EXPECT_EQ(ReadFileBytes(program), Built(L"velpanel.exe"));
    testing::RegValue run = ReadValue(kRunKey, L"velpanel");
    EXPECT_EQ(run.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(run.text, L"\"" + program + L"\" -boot");
    EXPECT_EQ(ShortcutTarget(ProgramsLink(config.AppShortcutName)), program);
    EXPECT_EQ(Exists(DesktopLink()), desktop == 1);
    if (desktop == 1) {
      EXPECT_EQ(ShortcutTarget(DesktopLink()), program);
    }
    EXPECT_EQ(progress, std::vector<int>{70});
  }
}

TEST_F(ProgramSteps, ControlPanelFailuresStopBeforeTheRunValue) {
  // No APP resource in this program.
  context.payloads = nullptr;
  EXPECT_EQ(InstallApplication(context, 1), 0x80000301u);
  EXPECT_FALSE(Exists(config.InstallFolderFullPath));

  // A control panel that is still running keeps its program.
  context.payloads = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  CreateDirectoryPath(config.InstallFolderFullPath);
  {
    RunningProgram running(config.InstallFolderFullPath + L"velpanel.exe");
    ASSERT_TRUE(running.Started());
    EXPECT_EQ(InstallApplication(context, 1), 0x80000302u);
  }
  FreeLibrary(context.payloads);
  EXPECT_NE(ReadValue(kRunKey, L"velpanel").status, ERROR_SUCCESS);
  EXPECT_FALSE(Exists(ProgramsLink(config.AppShortcutName)));
  EXPECT_TRUE(progress.empty());
}

TEST_F(ProgramSteps, UninstallerWithShortcutAndEntry) {
  const std::wstring uninstaller = config.InstallFolderFullPath + L"veluninst.exe";
  UninstallEntry entry;
  entry.keyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NRX47xxAudioExt";
  entry.displayName = L"Test Audio Software";
  entry.uninstallString = L"\"" + uninstaller + L"\"";
  entry.displayIcon = uninstaller;
  entry.displayVersion = L"1.2.3.4";
  entry.publisher = L"NRX Audio Labs";

  // The folder comes from the control panel's step.
  EXPECT_EQ(InstallUninstaller(context, &entry), 0x80000402u);
  CreateDirectoryPath(config.InstallFolderFullPath);
  progress.clear();
  ASSERT_EQ(InstallUninstaller(context, &entry), 0u);

  EXPECT_EQ(ReadFileBytes(uninstaller), Built(L"veluninst.exe"));
  EXPECT_EQ(ShortcutTarget(ProgramsLink(config.UninstallShortcutName)), uninstaller);
  const std::pair<const wchar_t*, std::wstring> values[] = {
      {L"DisplayName", entry.displayName},       {L"UninstallString", L"\"" + uninstaller + L"\""},
      {L"DisplayIcon", uninstaller},             {L"DisplayVersion", L"1.2.3.4"},
      {L"Publisher", L"NRX Audio Labs"},
  };
  for (const auto& [name, data] : values) {
    testing::RegValue value = ReadValue(entry.keyPath, name);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << ToUtf8(name);
    EXPECT_EQ(value.text, data) << ToUtf8(name);
  }
  EXPECT_EQ(progress, std::vector<int>{80});

  context.payloads = nullptr;
  EXPECT_EQ(InstallUninstaller(context, &entry), 0x80000401u);
}

TEST_F(ProgramSteps, PluginTreeThenTheProgramsIntoTheirFolders) {
  setup.Write(L"Plugin\\veleffect\\AudioEffect.cfg", "[Effect]\r\n");
  setup.Write(L"Plugin\\veleffect\\Skin\\GUI.ini", "[GUI]\r\n");
  std::wstring readOnly = setup.Write(L"Plugin\\velvoice\\voice.ini", "voice");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryPath(config.InstallFolderFullPath);
  // An earlier installation's file stays.
  programs.Write(L"NRX Test Audio\\Audio Panel\\Plugin\\veleffect\\old.txt", "old");

  ASSERT_EQ(InstallPluginFolder(context), 0u);
  ASSERT_EQ(InstallPluginProgram(context, payload::kEffectSwitcher, config.EffectAPPFileName), 0u);
  ASSERT_EQ(InstallPluginProgram(context, payload::kVoiceEffect, config.SoundEffectAPPFileName), 0u);
  EXPECT_EQ(progress, (std::vector<int>{95, 98, 98}));

  const std::wstring plugins = config.InstallFolderFullPath + L"Plugin\\";
  EXPECT_EQ(ReadFileBytes(plugins + L"veleffect\\Skin\\GUI.ini"), "[GUI]\r\n");
  EXPECT_EQ(ReadFileBytes(plugins + L"veleffect\\AudioEffect.cfg"), "[Effect]\r\n");
  EXPECT_EQ(ReadFileBytes(plugins + L"veleffect\\old.txt"), "old");
  EXPECT_EQ(GetFileAttributesW((plugins + L"velvoice\\voice.ini").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadFileBytes(plugins + L"veleffect\\veleffect.exe"), Built(L"veleffect.exe"));
  EXPECT_EQ(ReadFileBytes(plugins + L"velvoice\\velvoice.exe"), Built(L"velvoice.exe"));
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ProgramSteps, PluginProgramCases) {
  CreateDirectoryPath(config.InstallFolderFullPath + L"Plugin\\veleffect\\");
  const std::wstring plugins = config.InstallFolderFullPath + L"Plugin\\";
  struct Case {
    const char* what;
    std::wstring name;
    bool running;
    DWORD result;
  } cases[] = {
      {"no name: nothing written", L"", false, 0},
      {"the package lacks the program's folder", L"velvoice", false, 0x80000302},
      {"the program is running", L"veleffect", true, 0x80000302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring program = plugins + c.name + L"\\" + c.name + L".exe";
    std::string before;
    {
      std::unique_ptr<RunningProgram> running;
      if (c.running) {
        running = std::make_unique<RunningProgram>(program);
        ASSERT_TRUE(running->Started());
        before = ReadFileBytes(program);
      }
      EXPECT_EQ(InstallPluginProgram(context, payload::kEffectSwitcher, c.name), c.result);
    }
    EXPECT_EQ(ReadFileBytes(program), before);
  }
  EXPECT_FALSE(Exists(plugins + L".exe"));
  EXPECT_FALSE(Exists(plugins + L"velvoice"));

  context.payloads = nullptr;
  EXPECT_EQ(InstallPluginProgram(context, payload::kEffectSwitcher, L"veleffect"), 0x80000301u);
}

} // namespace
} // namespace vel::setup
