// The whole road of a slider drag on a real main window: the press, the moves
// and the release posted to the window and taken by the application's message
// hook, down to the emulated device's reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "device/HidDevice.h"
#include "panel/AudioMainForm.h"
#include "panel/EqualiserRoad_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

using testing_road::Read;
using testing_road::Road;
using testing_road::Seq;
using testing_road::Write;
using Lines = std::vector<std::wstring>;

const Lines kOpen = {L"open"};
const Lines kEnd = {L"empty", L"close"};

class EqualiserRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    device_.Add47xx();
    device_.Activate();
    title_ = L"VelEqRoad" + std::to_wstring(GetCurrentProcessId());
    const std::wstring config = L"[Install]\r\nInstallAppTitle=" + title_ +
                                L"\r\nInstallFolderName=VelEqRoadProfiles\r\nInstallIconFileName=missing.ico\r\n"
                                L"[Skin]\r\nSkinFolderName=Skin\r\nRegionCut=0\r\n[Simple]\r\nEnable=0\r\n"
                                L"[Language]\r\nLanguageFolderName=Language\r\n[Version]\r\nOldVersion=12\r\n"
                                L"DefaultIni=0\r\n";
    tmp_.Write(L"AudioConfig.cfg", testing::ToUtf8(config));
    MainFormEnv().exePath = [this] { return tmp_.File(L"velpanel.exe"); };
    MainFormEnv().vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";  // the stand-in beside the tests
    MainFormEnv().cursorPos = [this] { return cursor_; };
    form_ = New<TAudioMainForm>(nullptr);
    // What device detection and the skin give a running window.
    form_->m_bDeviceReady = 1;
    form_->m_iSync = 1;
    form_->m_wVID = velemu::kDefaultVendorId;
    form_->m_wPID = velemu::kDefaultProductId;
    form_->Component<TTimer>(L"Timer")->Enabled = false;
    form_->m_iEQSliderTop = 100;
    form_->m_iEQSliderRange = 120;
    form_->Image(L"EQ60HzBarImage")->SetBounds(40, 100, 10, 140);
    form_->Image(L"EQ60HzBarDownImage")->SetBounds(40, 100, 10, 140);
    form_->Image(L"EQ60HzSliderImage")->SetBounds(35, 160, 20, 20);  // the middle of its travel
    form_->Visible = true;
    Application->ProcessMessages();
    device_.SetRegister(0x129, 0x60);
    device_.ClearRecords();
  }
  void TearDown() override {
    form_->Free();
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }
  // Posts a mouse message at a client point to the window and lets the
  // application's loop (and with it the hook) handle it.
  void Post(UINT msg, int x, int y) {
    cursor_ = form_->ClientToScreen(POINT{x, y});
    PostMessageW(form_->Handle, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    Application->ProcessMessages();
  }
  Lines TakeRoad() {
    Lines road = Road(device_);
    device_.ClearRecords();
    return road;
  }
  // One move's road with Sync on: open; EQ-EN re-sent (off: the bypass bit)
  // on its own handle; the 60 Hz band's two registers; empty report; close.
  static Lines MoveRoad(uint16_t gain) {
    return Seq({kOpen, kOpen, Read(0x129, 0xE0), Write(0x129, 0xE0), kEnd, Write(0x120, gain & 0xFF),
                Write(0x121, gain >> 8), kEnd});
  }

  velemu::EmulatedDevice device_;
  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  POINT cursor_{0, 0};
  TAudioMainForm* form_ = nullptr;
};

TEST_F(EqualiserRoadTest, DragOnThe60HzSliderWritesTheBandPerMove) {
  device_.SetRegister(0x129, 0xE0);
  Post(WM_LBUTTONDOWN, 45, 170);
  EXPECT_TRUE(TakeRoad().empty());  // the press only starts the drag
  Post(WM_MOUSEMOVE, 45, 140);      // 30 up: top 130, a quarter of the travel: 0x6FF
  EXPECT_EQ(TakeRoad(), MoveRoad(0x6FF));
  Post(WM_MOUSEMOVE, 45, 110);  // the top of the travel
  EXPECT_EQ(TakeRoad(), MoveRoad(0x9FF));
  Post(WM_MOUSEMOVE, 45, 400);  // far below: the bottom
  EXPECT_EQ(TakeRoad(), MoveRoad(0x200));
  Post(WM_LBUTTONUP, 45, 400);
  Post(WM_MOUSEMOVE, 45, 170);  // after the release nothing moves
  EXPECT_TRUE(TakeRoad().empty());

  // The window shows and keeps what it sent.
  EXPECT_EQ(form_->m_EQRecord.gain[0], 0x200);
  EXPECT_EQ(form_->Label(L"EQ60HzValueLabel")->Caption.Get(), L"200");
  TImage* slider = form_->Image(L"EQ60HzSliderImage");
  EXPECT_EQ(slider->Top.Get(), 220);
  TImage* bar = form_->Image(L"EQ60HzBarDownImage");
  EXPECT_EQ(bar->Top.Get() + bar->Height.Get(), 240);  // down to the slider's lower edge
  EqBandRecord slot{};
  ASSERT_EQ(UnpackEqRecord(form_->m_RegisterShadow, slot, 0x100), 0);
  EXPECT_EQ(slot.gain[0], 0x200);
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x121), 0x02);
}

TEST_F(EqualiserRoadTest, WithSyncOffOnlyTheEmptyReportGoesOut) {
  form_->m_iSync = 0;
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_MOUSEMOVE, 45, 140);
  Post(WM_MOUSEMOVE, 45, 110);
  Post(WM_LBUTTONUP, 45, 110);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kEnd, kOpen, kEnd}));
  EXPECT_EQ(form_->m_EQRecord.gain[0], 0x9FF);
  EXPECT_EQ(form_->Label(L"EQ60HzValueLabel")->Caption.Get(), L"9ff");
  EXPECT_EQ(device_.Register(0x120), 0x00);  // untouched
}

TEST_F(EqualiserRoadTest, DeviceNotReadyShowsTheWarningAndOpensNothing) {
  form_->m_bDeviceReady = 0;
  wcscpy(form_->TextRecord(L"LabelWarning").text, L"Please connect the device");
  const int creates = device_.CreateFileCount();
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_MOUSEMOVE, 45, 140);
  Post(WM_LBUTTONUP, 45, 140);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, L"Please connect the device");
  EXPECT_EQ(boxes_.Boxes()[0].caption, title_);
  EXPECT_EQ(device_.CreateFileCount(), creates);
  EXPECT_TRUE(device_.Transcript().empty());
  EXPECT_EQ(form_->m_EQRecord.gain[0], 1024);
}

// The reset button puts the current preset back to flat and writes it.
TEST_F(EqualiserRoadTest, ResetButtonFlattensTheCurrentPreset) {
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_MOUSEMOVE, 45, 110);
  Post(WM_LBUTTONUP, 45, 110);
  ASSERT_EQ(form_->m_EQRecord.gain[0], 0x9FF);
  form_->Component<TImage>(L"EQResetImage")->OnClick(form_->Component<TImage>(L"EQResetImage"));
  EXPECT_EQ(form_->m_EQRecord.gain[0], 1024);
  EXPECT_EQ(form_->Label(L"EQ60HzValueLabel")->Caption.Get(), L"400");
  EXPECT_EQ(form_->Image(L"EQ60HzSliderImage")->Top.Get(), 160);
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x121), 0x04);
}

// Printed, not timed: per slider move, the panel's time from the posted mouse
// move to the closed handle, against writing the same reports straight to the
// emulated device. Run it alone with
//   --gtest_filter=EqualiserRoadTest.Benchmark --gtest_also_run_disabled_tests
TEST_F(EqualiserRoadTest, DISABLED_Benchmark) {
  constexpr int kMoves = 400;
  device_.SetRecordLimit(1000);
  Post(WM_LBUTTONDOWN, 45, 170);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  for (int i = 0; i < kMoves; ++i) Post(WM_MOUSEMOVE, 45, 110 + (i % 120));
  const double panel = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kMoves;
  Post(WM_LBUTTONUP, 45, 110);

  start = Clock::now();
  for (int i = 0; i < kMoves; ++i) {
    HANDLE outer = OpenHidDevice(velemu::kDefaultVendorId, velemu::kDefaultProductId);
    HANDLE inner = OpenHidDevice(velemu::kDefaultVendorId, velemu::kDefaultProductId);
    uint8_t value = 0;
    HidReadRegister(inner, 0x129, &value);
    HidWriteRegister(inner, 0x129, value | 0x80);
    HidSendEmptyReport(inner);
    CloseDeviceHandle(inner);
    HidWriteRegister(outer, 0x120, static_cast<uint8_t>(i));
    HidWriteRegister(outer, 0x121, 0x04);
    HidSendEmptyReport(outer);
    CloseDeviceHandle(outer);
  }
  const double direct = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kMoves;
  std::printf("equaliser slider move: panel %.1f us, direct %.1f us, ratio %.2f (goal <= 1.2)\n", panel, direct,
              panel / direct);
}

}  // namespace
}  // namespace vel::panel
