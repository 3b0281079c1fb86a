// The microphone page on the real main window, started on the sample package
// like the demo with the emulated 47xx device and its microphone: the tab,
// the volume drag, the switches, the live meter, and the device going away
// and coming back.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/microphone/Microphone.h"
#include "panel/microphone/MonitoringRegistry_testing.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

namespace vel::panel {
namespace {

using testing_window::kAudioInterfaceClass;
using testing_window::kHidInterfaceClass;
using testing_window::SendDeviceChange;

class MicrophonePageTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    PlugSampleDevice([this] {
      mic().Add(kVid, kPid);
      mic().SetVolumeSteps(50, 101);
      mic().SetMute(TRUE);  // the start-up shows what the device has
    });
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    testing_window::DressMainWindow(*form_, L"Graphite");
  }
  void TearDown() override {
    EndWindow();
    EXPECT_EQ(mic().OpenWaveIns(), 0);
    EXPECT_EQ(mic().LiveComObjects(), 0);
  }
  velemu::EmulatedMicrophone& mic() { return device_.Microphone(); }
  void Post(UINT msg, POINT p) { pointer_.Post(msg, p.x, p.y); }

  // Lets the window run until `done` holds (the capture's buffers arrive on
  // a 50 ms timer); false after five seconds.
  bool RunUntil(const std::function<bool()>& done) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
      Application->ProcessMessages();
      if (done()) return true;
      Sleep(10);
    }
    return false;
  }
  int MeterWidth() { return form_->Image(L"MicProgressImage")->Width; }
};

TEST_F(MicrophonePageTest, PageDragSwitchesMeterAndHotPlug) {
  // The device's capture endpoint as Windows lists it in the registry.
  testing_monitoring::PlantedEndpoints planted;
  const std::wstring endpoint = L"{0.0.1.00000000}.{f47c47c1}";
  planted.Plant(endpoint, L"{1}.USB\\VID_F47C&PID_47C1&MI_00\\7&1A2B3C4D&0&0000");

  // The start-up read the microphone and left no capture running.
  EXPECT_EQ(form_->m_bEndpointFound, 1);
  EXPECT_EQ(form_->m_iMicVolume, 50);
  EXPECT_EQ(form_->m_iMicMute, 1);
  EXPECT_EQ(form_->m_pCaptureEndpoint, nullptr);
  EXPECT_EQ(mic().OpenWaveIns(), 0);

  // The tab opens the page and starts the meter, which follows the level.
  pointer_.Click(L"PageMicImage");
  ASSERT_EQ(form_->m_iCurrentPage, kPageMic);
  EXPECT_EQ(mic().RunningCaptures(), 1);
  const int length = form_->m_iMicProgressLength;
  ASSERT_GT(length, 10);
  mic().SetLevel(32);
  const int expected = Microphone::MeterBarWidth((length * 2 * 32) >> 7, length);
  EXPECT_TRUE(RunUntil([&] { return MeterWidth() == expected; })) << MeterWidth() << " for " << expected;
  mic().SetLevel(0);
  EXPECT_TRUE(RunUntil([&] { return MeterWidth() == 0; }));
  pointer_.Click(L"PageMicImage");  // the tab again: still one capture
  EXPECT_EQ(mic().OpenWaveIns(), 1);

  // The volume slider dragged to the top of its travel and to the bottom.
  TImage* slider = form_->Image(L"MicSliderImage");
  const int top = form_->m_iMicSliderTop, range = form_->m_iMicSliderRange;
  ASSERT_GT(range, 0);
  POINT grip = pointer_.CentreOf(L"MicSliderImage");
  Post(WM_LBUTTONDOWN, grip);
  Post(WM_MOUSEMOVE, POINT{grip.x, grip.y - range});
  EXPECT_NEAR(mic().VolumeScalar(), 1.0f, 1e-6);
  EXPECT_EQ(form_->Label(L"MicValueLabel")->Caption.Get(), L"100");
  EXPECT_EQ(slider->Top.Get(), top);
  Post(WM_MOUSEMOVE, POINT{grip.x, grip.y + range});
  Post(WM_LBUTTONUP, POINT{grip.x, grip.y + range});
  EXPECT_NEAR(mic().VolumeScalar(), 0.0f, 1e-6);
  EXPECT_EQ(form_->Label(L"MicValueLabel")->Caption.Get(), L"0");
  EXPECT_EQ(form_->m_iMicVolume, 0);
  EXPECT_EQ(slider->Top.Get(), top + range);

  // The switches reach the endpoint.
  pointer_.Click(L"MicMuteImage");
  EXPECT_EQ(form_->m_iMicMute, 0);
  EXPECT_FALSE(mic().Mute());
  pointer_.Click(L"MicBoostImage");
  EXPECT_EQ(form_->m_iMicBoost, 1);
  EXPECT_TRUE(mic().AutoGain());
  pointer_.Click(L"MicMonitorImage");
  EXPECT_EQ(form_->m_iMicMonitor, 1);
  EXPECT_EQ(testing_monitoring::PlantedEndpoints::Listen(endpoint), 0xFFFF) << "monitoring on in the registry";

  // The page with a live meter, for the README.
  EXPECT_EQ(form_->SetMicVolume(75), 0);
  EXPECT_EQ(form_->ReadMicVolume(), 0);
  EXPECT_EQ(form_->Label(L"MicValueLabel")->Caption.Get(), L"75");
  mic().SetLevel(12);
  EXPECT_TRUE(RunUntil([&] { return MeterWidth() > 0; }));
  EXPECT_GT(form_->Image(L"MicProgressImage")->Height.Get(), 0);
  testing::KeepScreenshot(form_->Handle, L"panel-microphone");

  // Unplugged: the meter stops with the device's handles.
  device_.Unplug();
  SendDeviceChange(form_->Handle, DBT_DEVICEREMOVECOMPLETE, kHidInterfaceClass,
                   L"\\\\?\\HID#VID_F47C&PID_47C1&MI_03#7&2F3C4A10&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
  EXPECT_EQ(form_->m_bDeviceReady, 0);
  EXPECT_EQ(form_->m_hWaveIn, nullptr);
  EXPECT_EQ(mic().OpenWaveIns(), 0);

  // Plugged in again, muted meanwhile: the arrival refreshes the microphone,
  // switches mute off and keeps the meter running on the shown page.
  mic().SetMute(TRUE);
  mic().SetVolumeSteps(70, 101);
  device_.Plug();
  SendDeviceChange(form_->Handle, DBT_DEVICEARRIVAL, kAudioInterfaceClass,
                   L"\\\\?\\SWD#MMDEVAPI#{0.0.1.00000000}");
  EXPECT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(form_->m_bEndpointFound, 1);
  EXPECT_EQ(form_->m_iMicVolume, 70);
  EXPECT_FALSE(mic().Mute());
  EXPECT_EQ(form_->m_iMicMute, 0);
  EXPECT_EQ(form_->m_iMicMonitor, 0);
  EXPECT_EQ(testing_monitoring::PlantedEndpoints::Listen(endpoint), 0);
  EXPECT_EQ(mic().RunningCaptures(), 1);

  // Another page stops the meter.
  pointer_.Click(L"PageEQImage");
  EXPECT_NE(form_->m_iCurrentPage, kPageMic);
  EXPECT_EQ(mic().OpenWaveIns(), 0);
}

}  // namespace
}  // namespace vel::panel
