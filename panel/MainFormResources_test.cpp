// The main window's GDI and USER objects: a window started on the sample
// package with the Graphite skin, shown and freed again and again, gives back
// what it took, so a test program that creates hundreds of them stays far
// from the per-process handle limits.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/DialogAnswers.h"
#include "ui/testing/GuiObjects.h"

namespace vel::panel {
namespace {

class MainFormResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    device_.Add47xx(0xF47C, 0x47C1);  // the sample package's device
    device_.Activate();
    appData_ = std::make_unique<testing::ScopedEnvironmentVariable>(
        L"APPDATA", userRoot_.Path().substr(0, userRoot_.Path().size() - 1).c_str());
    MainFormEnv().exePath = [] { return testing::BinFolder() + L"velpanel.exe"; };
    MainFormEnv().cursorPos = [] { return POINT{0, 0}; };
  }
  void TearDown() override {
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    vel::ForgetFilterDevice();
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }

  // One window's life: created on the device, skinned, shown on every page,
  // its language applied, and freed.
  void OneWindow() {
    TAudioMainForm* form = New<TAudioMainForm>(nullptr);
    ASSERT_EQ(form->m_bDeviceReady, 1) << "the start-up detection did not find the emulated device";
    form->Component<TTimer>(L"Timer")->Enabled = false;
    std::wcscpy(form->m_szSkin, L"Graphite");
    form->LoadSkinSettings(form->m_szSkin);
    form->ApplySkin();
    std::wcscpy(form->m_szLanguage, L"English");
    form->LoadLanguage(form->m_szLanguage);
    form->ApplyLanguageTexts();
    form->Visible = true;
    for (int page = 0; page < 6; ++page) {
      form->ShowPage(page);
      Application->ProcessMessages();
    }
    alive_ = testing::GuiObjects::Now();
    form->Free();
    Application->ProcessMessages();
  }

  velemu::EmulatedDevice device_;
  testing::TempFolder userRoot_;
  std::unique_ptr<testing::ScopedEnvironmentVariable> appData_;
  testing::MessageBoxRecorder boxes_;
  testing::GuiObjects alive_;  // counted while the last window was shown
};

// The first window fills the caches that live as long as the process (the
// picture cache, registered classes); after it every further window must
// give back its handles, within a margin for what Wine keeps by itself.
TEST_F(MainFormResourcesTest, EveryWindowGivesBackItsGdiAndUserObjects) {
  using testing::GuiObjects;
  OneWindow();
  const GuiObjects before = GuiObjects::Now();
  constexpr int kWindows = 3;
  for (int i = 0; i < kWindows; ++i) OneWindow();
  const GuiObjects after = GuiObjects::Now();
  std::printf("before: %s\nafter %d windows: %s\n", testing::ToUtf8(before.Text()).c_str(), kWindows,
              testing::ToUtf8(after.Text()).c_str());
  // The count sees the window's own objects while it lives.
  EXPECT_GT(alive_.windows, before.windows) << testing::ToUtf8(alive_.Text());
  EXPECT_GT(alive_.gdi, before.gdi) << testing::ToUtf8(alive_.Text());
  EXPECT_LE(after.gdi, before.gdi + 10) << "GDI objects leak per window";
  EXPECT_LE(after.user, before.user + 10) << "USER objects leak per window";
}

}  // namespace
}  // namespace vel::panel
