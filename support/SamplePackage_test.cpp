// The sample setup package that the build writes beside the programs, read
// with the programs' own readers: the configuration record and the accepted
// device IDs (deciphered through the system's CryptoAPI).
#include <gtest/gtest.h>

#include "support/AudioConfig.h"
#include "support/DeviceIdMgr.h"
#include "support/testing/TestSupport.h"

namespace {

std::wstring PackageFile(const wchar_t* name) { return vel::testing::BinFolder() + name; }

TEST(SamplePackage, ConfigurationFillsTheRecordsOfBothPrograms) {
  AudioConfigInfo panel;
  LoadAudioConfig(L"AudioConfig.cfg", PackageFile(L"velpanel.exe"), panel);
  EXPECT_FALSE(panel.InstallAppTitle.empty());
  EXPECT_FALSE(panel.InstallFolderName.empty());
  EXPECT_FALSE(panel.LanguageFolderName.empty());
  EXPECT_FALSE(panel.SkinFolderName.empty());
  EXPECT_FALSE(panel.InstallIconFileName.empty());
  EXPECT_FALSE(panel.PluginFolderName.empty());
  EXPECT_EQ(panel.EffectAPPFileName, L"veleffect");
  EXPECT_EQ(panel.InstallFolderFullPath, panel.ProgramFilesFolder + panel.InstallFolderName + L"\\");

  installer::AudioConfigInfo setup;
  installer::LoadAudioConfig(L"AudioConfig.cfg", PackageFile(L"velsetup.exe"), setup);
  EXPECT_EQ(setup.InstallAppTitle, panel.InstallAppTitle);
  EXPECT_FALSE(setup.APPFileName.empty());
  EXPECT_FALSE(setup.UninstallFileName.empty());
  EXPECT_FALSE(setup.SoundEffectAPPFileName.empty());
}

TEST(SamplePackage, AcceptedIdsMatchTheSampleDevice) {
  // The sample device: VID F47C, PID 47C1, revision 0100; audio on MI_00, HID on MI_03.
  const std::wstring audio = L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00";
  const std::wstring hid = L"USB\\VID_F47C&PID_47C1&REV_0100&MI_03";

  CDeviceIdMgr usb;
  ASSERT_EQ(usb.Open(PackageFile(L"AudioConfig.cfg"), L"USB_VID_PID"), kDeviceIdOpenOk);
  EXPECT_GE(usb.GetEntryCount(), 2u);
  EXPECT_EQ(usb.MatchDeviceId(audio), 1);
  EXPECT_EQ(usb.MatchDeviceId(hid), 0);
  EXPECT_EQ(usb.MatchDeviceId(L"USB\\VID_F47D&PID_47C1&REV_0100&MI_00"), 0);

  CDeviceIdMgr hidIds(DeviceIdMatchPolicy::Installer);
  ASSERT_EQ(hidIds.Open(PackageFile(L"AudioConfig.cfg"), L"HID_VID_PID"), kDeviceIdOpenOk);
  EXPECT_EQ(hidIds.MatchDeviceId(hid), 1);
  EXPECT_EQ(hidIds.MatchDeviceId(audio), 0);
}

} // namespace
