// The 3D and effect pages on a real main window started on the sample
// package with the emulated 47xx device: the start-up detection finds the
// device, presses and drags are posted to the window and taken by its
// controls and the application's message hook, down to the device's HID
// reports and the filter driver's requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/equaliser/EqualiserRoad_testing.h"
#include "panel/sound3d/Sound3D.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

namespace vel::panel {
namespace {

using namespace testing_road;


class Sound3DRoadTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    PlugSampleDevice();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    ASSERT_EQ(form_->m_iSync, 1);
    testing_window::DressMainWindow(*form_, L"Graphite");
    device_.ClearRecords();
  }
  void TearDown() override { EndWindow(); }

  // Posts a mouse message at a client point to the window and lets the
  // application's loop (and with it the hook and the controls) handle it.
  void Post(UINT msg, int x, int y) { pointer_.Post(msg, x, y); }
  POINT CentreOf(const wchar_t* name) { return pointer_.CentreOf(name); }
  void Click(const wchar_t* name) { pointer_.Click(name); }
  Lines TakeRoad() {
    Lines road = Road(device_, kVid, kPid);
    device_.ClearRecords();
    return road;
  }
  int TopOf(const wchar_t* name) { return form_->Image(name)->Top.Get(); }
  std::wstring Caption(const wchar_t* name) { return form_->Label(name)->Caption.Get(); }
  // The filter driver's requests since the last look: code and first value.
  std::vector<std::pair<DWORD, uint32_t>> TakeRequests() {
    std::vector<std::pair<DWORD, uint32_t>> out;
    for (const velemu::ControlRequest& r : device_.ControlRequests()) {
      uint32_t value = 0;
      if (r.input.size() >= 4) std::memcpy(&value, r.input.data(), 4);
      out.emplace_back(r.code, value);
    }
    device_.ClearRecords();
    return out;
  }
};

// One move's road in dependent mode with Sync on: the left and then the
// right channel, each with the FBM read-modify-write of 0x18A, both value
// registers and the empty report on a handle of its own. The left channel's
// write still carries the right channel's value from before the move.
Lines MoveRoad(unsigned control, unsigned left, unsigned rightBefore, unsigned right) {
  auto side = [&](unsigned r) {
    return Seq({kOpen, Read(0x18A, control), Write(0x18A, control), Write(0x18B, left), Write(0x18C, r), kEnd});
  };
  return Seq({side(rightBefore), side(right)});
}

TEST_F(Sound3DRoadTest, DependentDragMovesBothAlphaSlidersAndWritesBothChannels) {
  ASSERT_EQ(form_->m_i3DSliderRange, 120);
  Click(L"Page3DLabel");
  ASSERT_EQ(form_->m_iCurrentPage, 5);
  // Opening the page sends EQ on and 3D on (both off here).
  const Lines opened = TakeRoad(), off = Seq({Read(0x18A, 0), Write(0x18A, 0), kEnd});
  EXPECT_NE(std::search(opened.begin(), opened.end(), off.begin(), off.end()), opened.end());
  EXPECT_EQ(device_.Register(0x18A) & 0x40, 0);

  // The alpha link picture: independent, then dependent.
  Click(L"D3AlphaImage");
  EXPECT_EQ(form_->m_i3DAlphaPicture, 0);
  Click(L"D3AlphaImage");
  EXPECT_EQ(form_->m_i3DAlphaPicture, 1);
  EXPECT_EQ(form_->m_i3DBetaPicture, -1);
  EXPECT_TRUE(TakeRoad().empty());  // the link pictures talk to no device

  device_.SetRegister(0x18A, 0x81);  // 3D-EN and FBM on
  const POINT grip = CentreOf(L"D3LAlphaSliderImage");
  const int startTop = TopOf(L"D3LAlphaSliderImage");
  Post(WM_LBUTTONDOWN, grip.x, grip.y);
  EXPECT_EQ(form_->m_iDragMode, 4);
  EXPECT_TRUE(TakeRoad().empty());  // the press only starts the drag

  // The beta sliders stay where the skin put them (Top 145: 10).
  Post(WM_MOUSEMOVE, grip.x, grip.y + (150 - startTop));  // Top 150: value 10
  EXPECT_EQ(TopOf(L"D3LAlphaSliderImage"), 150);
  EXPECT_EQ(TopOf(L"D3RAlphaSliderImage"), 150);
  EXPECT_EQ(TakeRoad(), MoveRoad(0x81, 0xAA, 0xA3, 0xAA));

  Post(WM_MOUSEMOVE, grip.x, grip.y + (190 - startTop));  // Top 190: value 5
  EXPECT_EQ(TopOf(L"D3RAlphaSliderImage"), 190);
  EXPECT_EQ(TakeRoad(), MoveRoad(0x81, 0x5A, 0xAA, 0x5A));
  EXPECT_EQ(Caption(L"D3LAlphaValueLabel"), L"5");
  EXPECT_EQ(Caption(L"D3RAlphaValueLabel"), L"5");
  EXPECT_EQ(Caption(L"D3LBetaValueLabel"), L"10");  // where the skin places it

  Post(WM_MOUSEMOVE, grip.x, grip.y + 400);  // far below: the bottom, 0
  EXPECT_EQ(TopOf(L"D3LAlphaSliderImage"), 225);
  EXPECT_EQ(TakeRoad(), MoveRoad(0x81, 0x0A, 0x5A, 0x0A));
  Post(WM_MOUSEMOVE, grip.x, grip.y + (160 - startTop));
  Post(WM_LBUTTONUP, grip.x, grip.y + (160 - startTop));
  device_.ClearRecords();
  Post(WM_MOUSEMOVE, grip.x, grip.y);  // after the release nothing moves
  EXPECT_TRUE(TakeRoad().empty());
  EXPECT_EQ(TopOf(L"D3LAlphaSliderImage"), 160);  // value 15 - 55 x 15 / 120 = 9

  // The window keeps what it sent: record, shadow, registers.
  EXPECT_EQ(form_->m_3DRecord.leftAlpha, 9);
  EXPECT_EQ(form_->m_3DRecord.rightAlpha, 9);
  EXPECT_EQ(form_->m_RegisterShadow[0xE7] >> 4, 9);
  EXPECT_EQ(device_.Register(0x18B) >> 4, 9);
  EXPECT_EQ(device_.Register(0x18C) >> 4, 9);

  // FBM off writes bit 0 of 0x18A only; the switch shows it.
  Click(L"D3FBMImage");
  EXPECT_EQ(form_->m_iFBM, 0);
  EXPECT_EQ(device_.Register(0x18A), 0x80);
  EXPECT_TRUE(boxes_.Boxes().empty());
  testing::KeepScreenshot(form_->Handle, L"panel-3d");

  // The reset button: defaults on the sliders and the device, FBM on.
  Click(L"D3ResetImage");
  EXPECT_EQ(form_->m_iFBM, 1);
  EXPECT_EQ(TopOf(L"D3LAlphaSliderImage"), 145);
  EXPECT_EQ(TopOf(L"D3RBetaSliderImage"), 201);
  EXPECT_EQ(Caption(L"D3RBetaValueLabel"), L"3");
  EXPECT_EQ(device_.Register(0x18A), 0x81);
  EXPECT_EQ(device_.Register(0x18B), 0xA3);
  EXPECT_EQ(form_->m_i3DAlphaPicture, 1);  // the link modes stay
}

// A link picture missing from the skin's 3D folder is reported by the
// application's error handler; the beta link stays as the screen shows it.
TEST_F(Sound3DRoadTest, MissingLinkPictureIsReportedAndTheModeStays) {
  Click(L"Page3DLabel");
  ASSERT_EQ(form_->m_iCurrentPage, 5);
  std::wcscpy(form_->SkinRecord(L"D3BetaIndepImage").file, L"NoSuchLink.png");
  Click(L"D3BetaImage");
  EXPECT_EQ(form_->m_i3DBetaPicture, -1);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find(L"NoSuchLink.png"), std::wstring::npos) << testing::ToUtf8(boxes_.Boxes()[0].text);
  // With the picture back the next click takes the mode.
  std::wcscpy(form_->SkinRecord(L"D3BetaIndepImage").file, L"D3BetaIndep.png");
  Click(L"D3BetaImage");
  EXPECT_EQ(form_->m_i3DBetaPicture, 0);
}

TEST_F(Sound3DRoadTest, EffectButtonsReachTheFilterDriver) {
  Click(L"PageEffectImage");
  ASSERT_EQ(form_->m_iCurrentPage, 2);
  TakeRequests();
  Click(L"EffectButtonTheaterImage");
  EXPECT_EQ(form_->m_iCurrentEffect, 2);
  using Request = std::pair<DWORD, uint32_t>;
  EXPECT_EQ(TakeRequests(), (std::vector<Request>{{kFilterIoctlSetValue, 1}, {kFilterIoctlCommand, 1}}));
  EXPECT_EQ(device_.FilterEffect(), 1u);

  Click(L"EffectLivingroomLabel");  // the label acts as its button
  EXPECT_EQ(TakeRequests(), (std::vector<Request>{{kFilterIoctlSetValue, 3}, {kFilterIoctlCommand, 1}}));
  EXPECT_EQ(device_.FilterEffect(), 3u);
  const TColor down = form_->TextRecord(L"LabelEffectNothing").colorDown;
  const TColor up = form_->TextRecord(L"LabelEffectNothing").colorUp;
  ASSERT_NE(down, up);
  EXPECT_EQ(form_->Label(L"EffectLivingroomLabel")->Font->Color, down);
  EXPECT_EQ(form_->Label(L"EffectTheaterLabel")->Font->Color, up);
  testing::KeepScreenshot(form_->Handle, L"panel-effects");

  // With the control device gone the button still shows the chosen effect.
  std::vector<std::wstring> journal;
  MainFormJournal previous = SetMainFormJournal([&](const std::wstring& call) { journal.push_back(call); });
  device_.SetFilterOpens(false);
  Click(L"EffectButtonBathroomImage");
  device_.SetFilterOpens(true);
  SetMainFormJournal(previous);
  EXPECT_EQ(form_->m_iCurrentEffect, 3);
  EXPECT_EQ(form_->Label(L"EffectBathroomLabel")->Font->Color, down);
  EXPECT_EQ(form_->Label(L"EffectLivingroomLabel")->Font->Color, up);
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"ApplyImageRecord(EffectPicImage,EffectPicBathroom.png)"),
            journal.end());
  EXPECT_TRUE(TakeRequests().empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Sync governs what the window writes over HID; the environment effect goes
// to the filter driver whatever it is.
TEST_F(Sound3DRoadTest, AnEffectClickWithSyncOffStillReachesTheFilterDriver) {
  Click(L"PageEffectImage");
  ASSERT_EQ(form_->m_iCurrentPage, 2);
  Click(L"SyncLabel");  // the skin draws no picture for it: the label is the switch
  ASSERT_EQ(form_->m_iSync, 0);
  TakeRequests();
  Click(L"EffectButtonStoneGalleryImage");
  EXPECT_EQ(form_->m_iCurrentEffect, 5);
  using Request = std::pair<DWORD, uint32_t>;
  EXPECT_EQ(TakeRequests(), (std::vector<Request>{{kFilterIoctlSetValue, 4}, {kFilterIoctlCommand, 1}}));
  EXPECT_EQ(device_.FilterEffect(), 4u);
}

}  // namespace
}  // namespace vel::panel
