// The whole road of a slider drag on a real main window: the press, the moves
// and the release posted to the window and taken by the application's message
// hook, down to the emulated device's reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "device/HidDevice.h"
#include "panel/appearance/SkinTestFiles.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/equaliser/EqualiserRoad_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

using namespace testing_road;

class EqualiserRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    device_.Add47xx();
    device_.Activate();
    title_ = L"VelEqRoad" + std::to_wstring(GetCurrentProcessId());
    const std::wstring config = skintest::MainFormConfig(title_, L"VelEqRoadProfiles", L"12");
    tmp_.Write(L"AudioConfig.cfg", testing::ToUtf8(config));
    tmp_.Write(L"Skin\\Test\\SkinSetting.ini", skintest::MinimalSkinSetting());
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
    // The test skin has no pictures, so its page hid every image: back to the
    // form's design-time visibility, which these drags are laid out on.
    for (size_t i = 0; i < kMainFormComponentCount; ++i)
      if (auto* c = form_->Component<TControl>(kMainFormComponents[i].name)) c->Visible = kMainFormComponents[i].visible;
    form_->Visible = true;
    Application->ProcessMessages();
    device_.SetRegister(0x129, 0x60);
    device_.ClearRecords();
  }
  void TearDown() override {
    if (form_) form_->Free();
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }
  // Posts a mouse message at a client point to the window and lets the
  // application's loop (and with it the hook) handle it.
  void Post(UINT msg, int x, int y, bool paint = true) {
    testing_window::WindowPointer(form_, cursor_).Post(msg, x, y, paint);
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
  // The window reads and writes its last profile there.
  testing::ScopedEnvironmentVariable appData_{L"APPDATA", (tmp_.Path() + L"AppData").c_str()};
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

TEST_F(EqualiserRoadTest, PresetButtonsShowTheChosenPresetAndItsName) {
  form_->TextRecord(L"LabelEQS1").colorUp = 0x000011;
  form_->TextRecord(L"LabelEQS1").colorDown = 0x002200;
  form_->Label(L"EQS3Label")->Caption = L"Movie";
  form_->Component<TImage>(L"EQS3Image")->OnMouseDown(form_->Component<TImage>(L"EQS3Image"), mbLeft, TShiftState{},
                                                      1, 1);
  EXPECT_EQ(form_->m_iEQPreset, 3);
  EXPECT_EQ(form_->Label(L"SXLabel")->Caption.Get(), L"Movie");
  EXPECT_EQ(form_->Label(L"EQS3Label")->Font->Color, (TColor)0x002200);
  EXPECT_EQ(form_->Label(L"EQS1Label")->Font->Color, (TColor)0x000011);
  // Preset 3 was written to the device on the choice.
  EXPECT_EQ(device_.Register(0x121), 0x04);
}

// The window's exit sequence resets the equaliser from the default profile;
// when that file is missing the built-in record stands in and the sequence
// goes on to its last step.
TEST_F(EqualiserRoadTest, ExitSequenceGoesOnWithoutTheDefaultProfile) {
  wchar_t saved[300] = {};
  GetEnvironmentVariableW(L"APPDATA", saved, 300);
  SetEnvironmentVariableW(L"APPDATA", tmp_.Path().substr(0, tmp_.Path().size() - 1).c_str());
  form_->m_iDefaultIni = 1;
  form_->m_EQRecord.gain[1] = 0x9FF;
  form_->StoreEQPreset(0);
  device_.SetRegister(0x100, 0x04);
  std::vector<std::wstring> journal;
  MainFormJournal previous = SetMainFormJournal([&](const std::wstring& call) { journal.push_back(call); });
  testing::LogCapture log;
  form_->Free();
  form_ = nullptr;
  SetMainFormJournal(previous);
  SetEnvironmentVariableW(L"APPDATA", saved);
  EXPECT_TRUE(log.Contains(L"built-in equaliser defaults used"));
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"SetFBM(1)"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"FilterCommand(1)"), journal.end());
  EXPECT_EQ(device_.Register(0x100), 0x00);  // the last register write of the exit
}

// What a drag shows: one band's slider, bar and value label under pictures of
// their own, and the EQ-EN switch, which every move shows again.
class EqualiserPaintTest : public EqualiserRoadTest {
 protected:
  void SetUp() override {
    EqualiserRoadTest::SetUp();
    tmp_.Write(L"Skin\\Test\\slider.bmp", skintest::SolidBmp(20, 20, RGB(255, 0, 0)));
    tmp_.Write(L"Skin\\Test\\bar.bmp", skintest::SolidBmp(10, 140, RGB(128, 128, 128)));
    tmp_.Write(L"Skin\\Test\\bardown.bmp", skintest::SolidBmp(10, 140, RGB(0, 255, 0)));
    tmp_.Write(L"Skin\\Test\\eqen.bmp", skintest::SolidBmp(24, 16, RGB(0, 0, 255)));
    form_->Image(L"EQ60HzSliderImage")->Picture->LoadFromFile(tmp_.File(L"Skin\\Test\\slider.bmp"));
    form_->Image(L"EQ60HzBarImage")->Picture->LoadFromFile(tmp_.File(L"Skin\\Test\\bar.bmp"));
    form_->Image(L"EQ60HzBarDownImage")->Picture->LoadFromFile(tmp_.File(L"Skin\\Test\\bardown.bmp"));
    for (const wchar_t* key : {L"EQEQENImageUp", L"EQEQENImageDown"}) wcscpy(form_->SkinRecord(key).file, L"eqen.bmp");
    form_->Image(L"EQEQENImage")->SetBounds(120, 100, 24, 16);
    SetWindowPos(form_->Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Application->ProcessMessages();
  }
  void TearDown() override {
    if (region_) DeleteObject(region_);
    EqualiserRoadTest::TearDown();
  }

  static RECT Bounds(TControl* c) { return RECT{c->Left, c->Top, c->Left + c->Width, c->Top + c->Height}; }
  // The places of the band's slider, bar and value label.
  std::vector<RECT> BandPlaces() {
    return {Bounds(form_->Image(L"EQ60HzSliderImage")), Bounds(form_->Image(L"EQ60HzBarDownImage")),
            Bounds(form_->Label(L"EQ60HzValueLabel"))};
  }
  HRGN Region(const std::vector<RECT>& rects) {
    if (!region_) region_ = CreateRectRgn(0, 0, 0, 0);
    SetRectRgn(region_, 0, 0, 0, 0);
    for (const RECT& r : rects) {
      HRGN one = CreateRectRgnIndirect(&r);
      CombineRgn(region_, region_, one, RGN_OR);
      DeleteObject(one);
    }
    return region_;
  }
  // The client area as the window shows it (its window DC, not a print).
  std::vector<COLORREF> Shown(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    HDC window = GetDC(form_->Handle);
    EXPECT_TRUE(RectVisible(window, &area)) << "another window lies over the test's window";
    HDC mem = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, window, area.left, area.top, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(form_->Handle, window);
    return pixels;
  }

  static std::string Boxes(HRGN region) {
    std::string text;
    std::vector<char> data(GetRegionData(region, 0, nullptr));
    if (data.empty() || !GetRegionData(region, (DWORD)data.size(), reinterpret_cast<RGNDATA*>(data.data()))) return text;
    const auto* rgn = reinterpret_cast<const RGNDATA*>(data.data());
    const auto* r = reinterpret_cast<const RECT*>(rgn->Buffer);
    for (DWORD i = 0; i < rgn->rdh.nCount; ++i)
      text += "(" + std::to_string(r[i].left) + "," + std::to_string(r[i].top) + ")-(" + std::to_string(r[i].right) +
              "," + std::to_string(r[i].bottom) + ") ";
    return text;
  }

  HRGN region_ = nullptr;
};

// A move asks to repaint the band's slider (old and new place), bar and value
// label, and nothing else: not the EQ-EN switch it shows again unchanged.
TEST_F(EqualiserPaintTest, AMoveInvalidatesOnlyTheBandItChanges) {
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_MOUSEMOVE, 45, 160);  // a first move shows the switch's picture
  TImage* eqen = form_->Image(L"EQEQENImage");
  ASSERT_TRUE(eqen->Visible.Get());
  ASSERT_EQ(eqen->Picture->Width(), 24);  // the switch's record applied: the check below can fail
  std::vector<RECT> places = BandPlaces();
  ValidateRect(form_->Handle, nullptr);

  Post(WM_MOUSEMOVE, 45, 130, false);  // 30 up; its repaint not yet done
  ASSERT_EQ(form_->Image(L"EQ60HzSliderImage")->Top.Get(), 120);
  for (const RECT& r : BandPlaces()) places.push_back(r);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetUpdateRgn(form_->Handle, update, FALSE), ERROR);
  HRGN outside = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(outside, update, Region(places), RGN_DIFF), NULLREGION)
      << "a place beyond the band's slider, bar and label is repainted: " << Boxes(outside);
  const RECT switchPlace = Bounds(eqen);
  EXPECT_FALSE(RectInRegion(update, &switchPlace)) << "the unchanged EQ-EN switch is repainted";
  for (const RECT& slider : {places[0], places[3]}) {  // the slider's old and new place
    HRGN missing = CreateRectRgn(0, 0, 0, 0);
    HRGN want = CreateRectRgnIndirect(&slider);
    EXPECT_EQ(CombineRgn(missing, want, update, RGN_DIFF), NULLREGION) << "slider at " << slider.top;
    DeleteObject(want);
    DeleteObject(missing);
  }
  DeleteObject(outside);
  DeleteObject(update);
  Post(WM_LBUTTONUP, 45, 130);
}

// After a move and its repaint the slider shows at its new place, and its old
// place looks as a repaint of the whole window draws it.
TEST_F(EqualiserPaintTest, AfterAMoveTheWindowShowsWhatAFullRepaintShows) {
  const RECT area{30, 95, 60, 245};
  const int w = area.right - area.left;
  auto at = [&](const std::vector<COLORREF>& shown, int x, int y) {
    return shown[size_t(y - area.top) * w + (x - area.left)];
  };
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_MOUSEMOVE, 45, 175);  // 5 down: the slider at 165..185
  Post(WM_MOUSEMOVE, 45, 140);  // then 35 up: at 130..150
  Post(WM_LBUTTONUP, 45, 140);
  ASSERT_EQ(form_->Image(L"EQ60HzSliderImage")->Top.Get(), 130);
  const std::vector<COLORREF> moved = Shown(area);
  EXPECT_EQ(at(moved, 37, 140), RGB(255, 0, 0)) << "the slider at its new place";
  EXPECT_NE(at(moved, 37, 175), RGB(255, 0, 0)) << "the slider left at its old place";
  EXPECT_EQ(at(moved, 45, 175), RGB(128, 128, 128)) << "the bar shows where the slider was";
  EXPECT_EQ(at(moved, 45, 120), RGB(0, 255, 0)) << "the bar's filled part above the slider";

  RedrawWindow(form_->Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const std::vector<COLORREF> full = Shown(area);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      ASSERT_EQ(at(moved, x, y), at(full, x, y)) << "at " << x << "," << y;
}

// A move's repaint is done by the loop's next turn itself: no WM_PAINT comes
// for it, nothing is left invalid, and the slider shows at its new place.
TEST_F(EqualiserPaintTest, AMoveIsPaintedWithoutAPaintMessage) {
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_MOUSEMOVE, 45, 175);  // a first move shows the switch's picture
  int paintMessages = 0;
  const auto formHook = Application->OnMessage;  // the window's own hook goes on seeing every message
  Application->OnMessage = [&](MSG& msg, bool& handled) {
    if (msg.message == WM_PAINT && msg.hwnd == form_->Handle) ++paintMessages;
    if (formHook) formHook(msg, handled);
  };
  Post(WM_MOUSEMOVE, 45, 140);
  Application->OnMessage = formHook;
  EXPECT_EQ(paintMessages, 0);
  EXPECT_FALSE(GetUpdateRect(form_->Handle, nullptr, FALSE)) << "a place is left to repaint";
  const RECT area{30, 95, 60, 245};
  const std::vector<COLORREF> shown = Shown(area);
  auto at = [&](int x, int y) { return shown[size_t(y - area.top) * (area.right - area.left) + (x - area.left)]; };
  EXPECT_EQ(at(37, 140), RGB(255, 0, 0)) << "the slider at its new place";
  EXPECT_EQ(at(45, 175), RGB(128, 128, 128)) << "the bar shows where the slider was";
  Post(WM_LBUTTONUP, 45, 140);
}

// Printed, not timed: per slider move, the panel's time from the posted mouse
// move to the closed handle (the drag stores the preset right after the band
// write has closed it), against writing the same reports straight to the
// emulated device. Run it alone with
//   wine panel_tests.exe --gtest_filter=*Benchmark --gtest_also_run_disabled_tests
TEST_F(EqualiserRoadTest, DISABLED_Benchmark) {
  constexpr int kMoves = 400;
  device_.SetRecordLimit(1000);
  using Clock = std::chrono::steady_clock;
  Clock::time_point writing{}, closed{};
  MainFormJournal previous = SetMainFormJournal([&](const std::wstring& call) {
    if (call.rfind(L"WriteEQBand(", 0) == 0) writing = Clock::now();

    if (call.rfind(L"StoreEQPreset(", 0) == 0) closed = Clock::now();
  });
  // The same reports straight to the emulated device: both opens, the
  // enable re-send on the inner handle, the band's registers on the outer.
  auto direct = [](int i) {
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
  };
  // The panel hears of a move through a posted message: the same reports
  // after a message posted to a bare window and taken from the queue.
  const HWND bare = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  auto messageThenDirect = [&](int i) {
    PostMessageW(bare, WM_USER, 0, 0);
    MSG msg;
    while (!PeekMessageW(&msg, bare, WM_USER, WM_USER, PM_REMOVE)) {
    }
    direct(i);
  };
  // Panel moves and direct writes take turns, so both meet the same load.
  Post(WM_LBUTTONDOWN, 45, 170);
  std::vector<double> panelTimes, directTimes, messageTimes, dispatchTimes, wholeTimes;
  for (int i = 0; i < kMoves; ++i) {
    const Clock::time_point start = Clock::now();
    direct(i);
    directTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    const Clock::time_point messaged = Clock::now();
    messageThenDirect(i);
    messageTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - messaged).count());

    const int y = 110 + (i % 120);
    cursor_ = form_->ClientToScreen(POINT{45, y});
    const Clock::time_point posted = Clock::now();
    PostMessageW(form_->Handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, y));
    Application->ProcessMessages();  // the move, then the repaint (not counted)
    wholeTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
    panelTimes.push_back(std::chrono::duration<double, std::micro>(closed - posted).count());
    dispatchTimes.push_back(std::chrono::duration<double, std::micro>(writing - posted).count());
  }
  Post(WM_LBUTTONUP, 45, 110);
  SetMainFormJournal(previous);
  DestroyWindow(bare);

  // Medians: single moves now and then wait for the display server.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double p = median(panelTimes), d = median(directTimes);
  std::printf("equaliser slider move (median of %d): panel %.1f us, direct %.1f us, ratio %.2f (goal <= 1.3)\n",
              kMoves, p, d, p / d);
  const double m = median(messageTimes);
  std::printf("  the same reports after a posted message's round trip: %.1f us, ratio %.2f\n", m, p / m);
  std::printf("  of the panel's time: %.1f us from the posted move to the band write\n", median(dispatchTimes));
  std::printf("  the whole move with the preset's display and the repaint: %.1f us\n", median(wholeTimes));
}

}  // namespace
}  // namespace vel::panel
