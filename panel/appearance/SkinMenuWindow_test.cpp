// A skin change on the real main window started on the sample package with
// the emulated 47xx device and its microphone: the page shown keeps only its
// own controls on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "panel/AudioMainForm.h"
#include "panel/ControlTag.h"
#include "panel/PanelWindow_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/Menus.h"

namespace vel::panel {
namespace {

class SkinMenuWindowTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    PlugSampleDevice([&] { device_.Microphone().Add(kVid, kPid); });
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    testing_window::DressMainWindow(*form_, L"Graphite");
  }
  void TearDown() override { EndWindow(); }

  // The names of the microphone page's controls that are visible.
  std::string VisibleMicControls() const {
    std::string shown;
    for (int i = 0; i < form_->ComponentCount; ++i) {
      auto* c = dynamic_cast<TControl*>(form_->Components[i]);
      if (c && c->Name.rfind(L"Mic", 0) == 0 && c->Visible.Get()) shown += testing::ToUtf8(c->Name) + " ";
    }
    return shown;
  }
};

// Graphite shows the lighting page in the main window, Ember in a window of
// its own: after the change the main window shows the lighting tab's page
// without the lighting controls, and the microphone's refresh that follows
// the change does not bring the microphone's switches onto it.
TEST_F(SkinMenuWindowTest, ASkinChangeOnTheLightingPageShowsNoMicrophoneControl) {
  ASSERT_EQ(form_->m_iLEDPageMode, 1);
  pointer_.Click(L"PageLEDLabel");
  ASSERT_EQ(form_->m_iCurrentPage, kPageLED);
  EXPECT_EQ(VisibleMicControls(), "");
  TMenuItem* ember = form_->Component<TMenuItem>(L"SkinMenu")->Find(L"Ember");
  ASSERT_NE(ember, nullptr);
  ember->Click();
  ASSERT_STREQ(form_->m_szSkin, L"Ember");
  EXPECT_EQ(form_->m_iLEDPageMode, 0);
  EXPECT_EQ(form_->m_iCurrentPage, kPageLED);
  EXPECT_EQ(VisibleMicControls(), "");
}

}  // namespace
}  // namespace vel::panel
