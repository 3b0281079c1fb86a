// The package steps inside the sequence: a step's own failure becomes its
// box, and what the earlier steps wrote stays. The driver and service steps
// are scripted (they register services: fresh prefixes only); the rest run
// for real into temp folders and a private HKEY_LOCAL_MACHINE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/InstallSequence.h"
#include "setup/InstallTestSupport.h"
#include "setup/SetupTestPackage.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceIdMgr.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::ToUtf8;

// Scripts the filter driver and service steps to succeed. Only the package steps then run for
// real, against the temp folders and the redirected registry.
class PackageOnlySequence : public InstallSequence {
 public:
  using InstallSequence::InstallSequence;
  InstallErrorCode Install_FilterDriver() override { return 0; }
  InstallErrorCode Install_Service() override { return 0; }
};

TEST(InstallSequenceSteps, RunningEffectSwitcherStopsTheSequenceWithThePluginBox) {
  testing::LocalMachineRedirect registry;
  testing::TempFolder setup, install, system;
  velemu::EmulatedDevice device;  // no device: nothing to probe or restart
  device.Activate();
  // Loaded only as a data and resource image, the setup executable supplies the payloads the steps
  // extract. It must stay loaded until Install returns.
  HMODULE image = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // The setup folder holds just what the package steps read. The effect plug-in's config is
  // expected to be copied into the install folder.
  setup.Write(L"AudioConfig.cfg", "[Install]\r\n");
  setup.Write(L"DLLNX_UsbAudio47xx_x32.dll", "MZ");
  setup.Write(L"Plugin\\veleffect\\AudioEffect.cfg", "[Effect]\r\n");
  installer::AudioConfigInfo config;
  config.SourceFolderFullPath = setup.Path();
  config.InstallFolderFullPath = install.Path() + L"Audio\\";
  config.SystemFolder = system.Path();
  config.APPFileName = L"velpanel";
  config.UninstallFileName = L"veluninst";
  // The process id makes the Start-menu folder name unique to this run. The folder is removed at
  // the end of the test.
  config.ShortcutFolderName = L"VelTest Sequence " + std::to_wstring(GetCurrentProcessId());
  config.AppShortcutName = L"Panel";
  config.UninstallShortcutName = L"Uninstall";
  config.PluginFolderName = L"Plugin";
  config.EffectAPPFileName = L"veleffect";
  config.SoundEffectAPPFileName = L"velvoice";

  // The effect switcher of an earlier installation is running.
  const std::wstring effect = config.InstallFolderFullPath + L"Plugin\\veleffect\\veleffect.exe";
  CreateDirectoryPath(effect);
  // A probe program is copied to the effect switcher's install path and left running. That file is
  // therefore in use when the effect step tries to replace it.
  ASSERT_TRUE(CopyFileW((testing::BinFolder() + L"debugcatch_probe.exe").c_str(), effect.c_str(), FALSE));
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION running{};
  std::wstring line = L"\"" + effect + L"\" 0 hang";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &running));

  CDeviceIdMgr usbIds(DeviceIdMatchPolicy::Installer);
  InstallInputs in;
  in.config = &config;
  in.usbIds = &usbIds;
  in.plugin = true;
  in.payloads = image;
  in.warning[1] = L"Setup failed. ";
  std::vector<int> progress;
  InstallSeams seams;
  seams.controlService = [](const std::wstring&, DWORD) { return 0; };
  seams.broadcastExit = [] {};
  seams.beep = [](DWORD, DWORD) {};
  seams.sleep = [](DWORD) {};
  seams.progress = [&](int percent) { progress.push_back(percent); };
  testing::MessageBoxRecorder boxes;
  PackageOnlySequence sequence(in, seams);

  // The effect step's failure becomes the plug-in program box 0x80000008. The voice-effect and
  // update steps never run.
  EXPECT_EQ(install_code::kBoxPluginProgram, sequence.Install());

  // The process is ended before the ASSERTs below, so a failed assertion returning early cannot
  // leave it running and holding the file.
  TerminateProcess(running.hProcess, 0);
  WaitForSingleObject(running.hProcess, 10000);
  CloseHandle(running.hThread);
  CloseHandle(running.hProcess);
  FreeLibrary(image);
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_EQ(L"Setup failed. (Code = 0x80000008)", boxes.Boxes()[0].text);
  // The scripted driver and service steps report no progress of their own. No value after 95 is
  // reported once the effect step fails.
  EXPECT_EQ((std::vector<int>{1, 70, 80, 90, 95}), progress);
  // The earlier steps' work stays.
  EXPECT_TRUE(testing::ReadFileBytes(config.InstallFolderFullPath + L"velpanel.exe") ==
              testing::ReadFileBytes(testing::BinFolder() + L"velpanel.exe"));
  EXPECT_EQ(testing::ReadFileBytes(config.InstallFolderFullPath + L"Plugin\\veleffect\\AudioEffect.cfg"), "[Effect]\r\n");
  // Earlier steps created shortcuts in the common programs folder, which lies outside the temp
  // folders, so they are deleted here by hand.
  const std::wstring links = testing::Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + config.ShortcutFolderName;
  DeleteFileW((links + L"\\Panel.lnk").c_str());
  DeleteFileW((links + L"\\Uninstall.lnk").c_str());
  RemoveDirectoryW(links.c_str());
}

} // namespace
} // namespace vel::setup
