// The microphone page on the real main window, started on the sample package
// like the demo with the emulated 47xx device and its microphone: the tab,
// the volume drag, the switches, the live meter, and the device going away
// and coming back.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/microphone/Microphone.h"
#include "panel/microphone/MonitoringRegistry_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

namespace vel::panel {
namespace {

constexpr WORD kVid = 0xF47C, kPid = 0x47C1;  // the sample package's device
const GUID kHidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kAudioClass = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

class MicrophonePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    device_.Add47xx(kVid, kPid);
    mic().Add(kVid, kPid);
    mic().SetVolumeSteps(50, 101);
    mic().SetMute(TRUE);  // the start-up shows what the device has
    device_.Activate();
    MainFormEnv().exePath = [] { return testing::BinFolder() + L"velpanel.exe"; };
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    MainFormEnv().cursorPos = [this] { return cursor_; };
    form_ = New<TAudioMainForm>(nullptr);
    ASSERT_FALSE(form_->m_bSecondInstance);
    ASSERT_EQ(form_->m_bDeviceReady, 1) << "the sample package accepts the emulated device";
    wcscpy(form_->m_szSkin, L"Graphite");
    form_->LoadSkinSettings(form_->m_szSkin);
    form_->ApplySkin();
    form_->ShowPage(form_->m_iCurrentPage);
    form_->Component<TTimer>(L"Timer")->Enabled = false;
    form_->Visible = true;
    Application->ProcessMessages();
  }
  void TearDown() override {
    if (form_) form_->Free();
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    vel::ForgetFilterDevice();
    EXPECT_EQ(mic().OpenWaveIns(), 0);
    EXPECT_EQ(mic().LiveComObjects(), 0);
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }
  velemu::EmulatedMicrophone& mic() { return device_.Microphone(); }

  POINT Centre(const wchar_t* name) {
    TControl* c = form_->Component<TControl>(name);
    EXPECT_NE(c, nullptr) << testing::ToUtf8(name);
    return c ? POINT{c->Left + c->Width / 2, c->Top + c->Height / 2} : POINT{0, 0};
  }
  void Post(UINT msg, POINT p) {
    cursor_ = form_->ClientToScreen(p);
    testing_window::PostPointerMessage(form_->Handle, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, p);
  }
  void Click(const wchar_t* name) {
    POINT p = Centre(name);
    Post(WM_LBUTTONDOWN, p);
    Post(WM_LBUTTONUP, p);
  }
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
  void SendDeviceChange(WPARAM event, const GUID& classGuid, const std::wstring& path) {
    std::vector<BYTE> bytes(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t));
    auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    b->dbcc_size = (DWORD)bytes.size();
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = classGuid;
    std::memcpy(b->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    SendMessageW(form_->Handle, WM_DEVICECHANGE, event, (LPARAM)bytes.data());
  }

  velemu::EmulatedDevice device_;
  testing::MessageBoxRecorder boxes_;
  POINT cursor_{0, 0};
  TAudioMainForm* form_ = nullptr;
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
  Click(L"PageMicImage");
  ASSERT_EQ(form_->m_iCurrentPage, kPageMic);
  EXPECT_EQ(mic().RunningCaptures(), 1);
  const int length = form_->m_iMicProgressLength;
  ASSERT_GT(length, 10);
  mic().SetLevel(32);
  const int expected = Microphone::MeterBarWidth((length * 2 * 32) >> 7, length);
  EXPECT_TRUE(RunUntil([&] { return MeterWidth() == expected; })) << MeterWidth() << " for " << expected;
  mic().SetLevel(0);
  EXPECT_TRUE(RunUntil([&] { return MeterWidth() == 0; }));
  Click(L"PageMicImage");  // the tab again: still one capture
  EXPECT_EQ(mic().OpenWaveIns(), 1);

  // The volume slider dragged to the top of its travel and to the bottom.
  TImage* slider = form_->Image(L"MicSliderImage");
  const int top = form_->m_iMicSliderTop, range = form_->m_iMicSliderRange;
  ASSERT_GT(range, 0);
  POINT grip = Centre(L"MicSliderImage");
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
  Click(L"MicMuteImage");
  EXPECT_EQ(form_->m_iMicMute, 0);
  EXPECT_FALSE(mic().Mute());
  Click(L"MicBoostImage");
  EXPECT_EQ(form_->m_iMicBoost, 1);
  EXPECT_TRUE(mic().AutoGain());
  Click(L"MicMonitorImage");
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
  SendDeviceChange(DBT_DEVICEREMOVECOMPLETE, kHidClass,
                   L"\\\\?\\HID#VID_F47C&PID_47C1&MI_03#7&2F3C4A10&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
  EXPECT_EQ(form_->m_bDeviceReady, 0);
  EXPECT_EQ(form_->m_hWaveIn, nullptr);
  EXPECT_EQ(mic().OpenWaveIns(), 0);

  // Plugged in again, muted meanwhile: the arrival refreshes the microphone,
  // switches mute off and keeps the meter running on the shown page.
  mic().SetMute(TRUE);
  mic().SetVolumeSteps(70, 101);
  device_.Plug();
  SendDeviceChange(DBT_DEVICEARRIVAL, kAudioClass, L"\\\\?\\SWD#MMDEVAPI#{0.0.1.00000000}");
  EXPECT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(form_->m_bEndpointFound, 1);
  EXPECT_EQ(form_->m_iMicVolume, 70);
  EXPECT_FALSE(mic().Mute());
  EXPECT_EQ(form_->m_iMicMute, 0);
  EXPECT_EQ(form_->m_iMicMonitor, 0);
  EXPECT_EQ(testing_monitoring::PlantedEndpoints::Listen(endpoint), 0);
  EXPECT_EQ(mic().RunningCaptures(), 1);

  // Another page stops the meter.
  Click(L"PageEQImage");
  EXPECT_NE(form_->m_iCurrentPage, kPageMic);
  EXPECT_EQ(mic().OpenWaveIns(), 0);
}

}  // namespace
}  // namespace vel::panel
