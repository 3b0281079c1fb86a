// The virtual 7.1 page on a real main window started the way the demo starts
// it: the sample package beside the program, the emulated 47xx device with its
// filter driver, and the default profile in the user's folder. Presses, drags
// and held buttons are posted to the window; what the filter driver received
// is read back from the emulated device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/surround/Surround.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/StdWinCtrls.h"
#include "ui/testing/Screenshot.h"

namespace vel::panel {
namespace {

constexpr DWORD kSetBlock = 0x00223140;

using Block = std::array<float, 16>;

class SurroundWindowTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    PlugSampleDevice();
    SeedUserFolder();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    form_->Visible = true;
    Application->ProcessMessages();
  }
  void TearDown() override {
    EndWindow();
    device_.Deactivate();
  }

  void Post(UINT msg, POINT at) { pointer_.Post(msg, at.x, at.y); }
  void OpenPage() {
    pointer_.Click(L"PageVirtual7p1Label");
    ASSERT_EQ(form_->m_iCurrentPage, 4);
  }
  POINT At(int speaker) const {
    TImage* image = form_->FindImageByTag(kTagSpeakerL + speaker);
    return POINT{image->Left, image->Top};
  }
  int BlockRequests() const {
    const auto requests = device_.ControlRequests();
    return (int)std::count_if(requests.begin(), requests.end(), [](const ControlRequest& r) { return r.code == kSetBlock; });
  }
  // Lets the window's timers run until `done` or the time is up.
  template <class Done>
  void RunTimers(Done done, int timeoutMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < until) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Application->ProcessMessages();
    }
  }
  // The block the window computes from its images now, in the driver's order.
  Block Expected() {
    SpeakerPolarRecord records[kSpeakerCount];
    BYTE block[kVirtual71BlockBytes] = {};
    form_->ComputeVirtual71(records, block);
    Block v;
    for (int i = 0; i < 16; ++i) v[i] = BlockValue(block, i);
    return v;
  }
  POINT BuiltIn(int speaker) const {
    POINT layout[kSpeakerCount];
    BuiltInLayout(form_->m_iVirtualCenterX, form_->m_iVirtualCenterY, form_->m_iVirtualRadius, layout);
    return layout[speaker];
  }

  using ControlRequest = velemu::ControlRequest;
};

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST_F(SurroundWindowTest, StartUpSendsTheDefaultLayoutSwitchedOff) {
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_TRUE(Same(At(i), BuiltIn(i))) << i;  // the sample profile's layout
  EXPECT_GE(BlockRequests(), 2);  // the start-up block, then the default layout
  EXPECT_EQ(device_.FilterBlockSwitch(), 0u);
  EXPECT_EQ(device_.FilterBlock(), Expected());
  EXPECT_NEAR(device_.FilterBlock()[3], 63.095734f, 1e-3);  // SUB on the centre
}

// Drag the L speaker 20 to the right and 15 down on the 7.1 page: its gain
// and angle change in the driver's block, the others stay.
TEST_F(SurroundWindowTest, DraggingTheLSpeakerChangesItsGainAndAngle) {
  OpenPage();
  const Block before = device_.FilterBlock();
  const POINT from = At(0);
  TImage* l = form_->Image(L"VirtualLImage");
  const POINT grip{from.x + l->Width / 2, from.y + l->Height / 2};
  Post(WM_LBUTTONDOWN, grip);
  Post(WM_MOUSEMOVE, POINT{grip.x + 10, grip.y + 5});
  Post(WM_MOUSEMOVE, POINT{grip.x + 20, grip.y + 15});
  Post(WM_LBUTTONUP, POINT{grip.x + 20, grip.y + 15});
  EXPECT_TRUE(Same(At(0), POINT{from.x + 20, from.y + 15}));
  const Block after = device_.FilterBlock();
  const int cx = form_->m_iVirtualCenterX, cy = form_->m_iVirtualCenterY;
  EXPECT_NEAR(after[0], SpeakerGain(SpeakerRadius(from.x + 20, from.y + 15, cx, cy)), 1e-5);
  EXPECT_NEAR(after[8], SpeakerAngle(from.x + 20, from.y + 15, cx, cy), 1e-6);
  EXPECT_GT(after[0], before[0]);  // closer to the listener: louder
  for (int i : {1, 2, 3, 4, 5, 6, 7, 9, 10, 15}) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(device_.FilterBlockSwitch(), 0u);
  EXPECT_DOUBLE_EQ(form_->m_Speakers[0].radius, SpeakerRadius(from.x + 20, from.y + 15, cx, cy));
}

TEST_F(SurroundWindowTest, EnableSwitchResetAndExit) {
  OpenPage();
  pointer_.Click(L"VirtualEnableImage");
  EXPECT_EQ(form_->m_i7ch1Enable, 1);
  EXPECT_EQ(device_.FilterBlockSwitch(), 1u);
  EXPECT_EQ(device_.FilterBlock(), Expected());

  // Moved away, then reset: the default layout again, still switched on.
  form_->Image(L"VirtualRSImage")->Left = At(5).x - 30;
  pointer_.Click(L"VirtualResetLabel");
  EXPECT_TRUE(Same(At(5), BuiltIn(5)));
  EXPECT_EQ(device_.FilterBlockSwitch(), 1u);
  EXPECT_EQ(device_.FilterBlock(), Expected());

  // The exit sends the default layout switched off.
  const Block layout = device_.FilterBlock();
  form_->Image(L"VirtualRSImage")->Left = At(5).x - 30;
  device_.ClearRecords();
  form_->Free();
  form_ = nullptr;
  EXPECT_EQ(BlockRequests(), 1);
  EXPECT_EQ(device_.FilterBlockSwitch(), 0u);
  EXPECT_EQ(device_.FilterBlock(), layout);
}

// Held down by a click, the clockwise button turns all eight speakers on the
// 20 ms timer and sends each step; a second click lets go.
TEST_F(SurroundWindowTest, HeldClockwiseButtonTurnsAllEight) {
  OpenPage();
  POINT start[kSpeakerCount];
  for (int i = 0; i < kSpeakerCount; ++i) start[i] = At(i);
  device_.ClearRecords();
  pointer_.Click(L"VirtualClockwiseImage");
  ASSERT_EQ(form_->m_iClockwise, 1);
  RunTimers([&] { return BlockRequests() >= 8; });
  pointer_.Click(L"VirtualClockwiseImage");
  ASSERT_EQ(form_->m_iClockwise, 0);
  const int sent = BlockRequests();
  ASSERT_GE(sent, 8);
  for (int i = 0; i < kSpeakerCount; ++i) {
    if (i == 3) continue;  // SUB on the centre
    EXPECT_FALSE(Same(At(i), start[i])) << i;
  }
  EXPECT_TRUE(Same(At(3), start[3]));
  // The step adds to the angle: on screen the speakers went counterclockwise,
  // so RS (to the right) went up.
  EXPECT_LT(At(5).y, start[5].y);
  EXPECT_EQ(device_.FilterBlock(), Expected());
  // Let go: no more turns.
  const POINT rs = At(5);
  RunTimers([] { return false; }, 200);
  EXPECT_TRUE(Same(At(5), rs));
  EXPECT_EQ(BlockRequests(), sent);
}

TEST_F(SurroundWindowTest, WithNoDeviceReadyAHeldButtonNeitherMovesNorSends) {
  OpenPage();
  POINT start[kSpeakerCount];
  for (int i = 0; i < kSpeakerCount; ++i) start[i] = At(i);
  form_->m_bDeviceReady = 0;
  device_.ClearRecords();
  pointer_.Click(L"VirtualEnlargeImage");  // shows the warning, as every 7.1 press without a device
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
  form_->m_iEnlarge = 1;  // held from before the device went away
  int ticks = 0;
  form_->Component<TTimer>(L"Timer")->OnTimer = [&](TObject* s) {
    ++ticks;
    form_->TimerTimer(s);
  };
  RunTimers([&] { return ticks >= 5; });
  EXPECT_GE(ticks, 5);
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_TRUE(Same(At(i), start[i])) << i;
  EXPECT_TRUE(device_.ControlRequests().empty());
}

TEST_F(SurroundWindowTest, BeeDemonstration) {
  OpenPage();
  auto* box = form_->Component<TCheckBox>(L"BeeCheckBox");
  ASSERT_TRUE(box->Visible.Get());  // the sample configuration has the bee
  EXPECT_TRUE(IsWindowVisible(box->Handle));
  POINT start[kSpeakerCount];
  for (int i = 0; i < kSpeakerCount; ++i) start[i] = At(i);
  const SpeakerPolarRecord rs = form_->m_Speakers[5];
  device_.ClearRecords();

  box->Checked = true;  // as a click does
  TImage* bee = form_->Image(L"BeeImage");
  EXPECT_TRUE(bee->Visible.Get());
  EXPECT_GT(bee->Width.Get(), 0);  // the skin's bee picture
  EXPECT_TRUE(form_->Component<TTimer>(L"BeeTimer")->Enabled.Get());
  EXPECT_TRUE(form_->Component<TTimer>(L"BeePlayTimer")->Enabled.Get());
  // The ticks are driven by hand from here.
  form_->Component<TTimer>(L"BeeTimer")->Enabled = false;
  // Without a sound device the player did not open: the loop timer then
  // does nothing, and says nothing.
  {
    testing::LogCapture log;
    for (int tick = 0; tick < 5; ++tick) form_->BeePlayTimerTimer(nullptr);
    EXPECT_TRUE(log.Lines().empty());
  }
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_TRUE(Same(At(i), POINT{bee->Left, bee->Top})) << i;
  EXPECT_DOUBLE_EQ(form_->m_SavedSpeakers[5].radius, rs.radius);
  EXPECT_EQ(BlockRequests(), 0);  // checking sends nothing

  for (int tick = 0; tick < 30; ++tick) form_->BeeTimerTimer(nullptr);
  EXPECT_EQ(BlockRequests(), 30);
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_TRUE(Same(At(i), POINT{bee->Left, bee->Top})) << i;
  EXPECT_GT(bee->Top.Get(), form_->m_iVirtualCenterY + 30);  // clockwise on screen: down from the right
  EXPECT_EQ(device_.FilterBlock(), Expected());
  // A profile written now keeps the layout from before.
  for (int i = 0; i < kSpeakerCount; ++i)
    EXPECT_TRUE(Same(form_->SpeakerProfilePosition(i),
                     PointOnCircle(form_->m_iVirtualCenterX, form_->m_iVirtualCenterY, form_->m_SavedSpeakers[i].angle,
                                   form_->m_SavedSpeakers[i].radius)))
        << i;
  EXPECT_TRUE(Same(form_->SpeakerProfilePosition(5), start[5]));
  vel::testing::KeepScreenshot(form_->Handle, L"panel-virtual71-bee");

  // On another page the bee flies on unseen; back on the 7.1 page it shows.
  pointer_.Click(L"PageEQLabel");
  form_->BeeTimerTimer(nullptr);
  EXPECT_FALSE(bee->Visible.Get());
  EXPECT_EQ(BlockRequests(), 31);
  OpenPage();
  form_->BeeTimerTimer(nullptr);
  EXPECT_TRUE(bee->Visible.Get());

  // Reset and the four buttons do nothing while it runs.
  const POINT beeAt{bee->Left, bee->Top};
  device_.ClearRecords();
  for (const wchar_t* c : {L"VirtualResetImage", L"VirtualClockwiseImage", L"VirtualCounterclockwiseImage",
                           L"VirtualNarrowImage", L"VirtualEnlargeLabel"})
    pointer_.Click(c);
  EXPECT_EQ(form_->m_iClockwise + form_->m_iCounterclockwise + form_->m_iNarrow + form_->m_iEnlarge, 0);
  EXPECT_TRUE(Same(At(0), beeAt));
  EXPECT_EQ(BlockRequests(), 0);

  // Unchecked: the layout comes back on screen, nothing is sent until the
  // next change.
  box->Checked = false;
  EXPECT_FALSE(bee->Visible.Get());
  EXPECT_FALSE(form_->Component<TTimer>(L"BeePlayTimer")->Enabled.Get());
  for (int i = 0; i < kSpeakerCount; ++i)
    EXPECT_LE(std::abs(At(i).x - start[i].x) + std::abs(At(i).y - start[i].y), 2) << i;
  EXPECT_TRUE(Same(At(5), start[5]));
  RunTimers([] { return false; }, 100);
  EXPECT_EQ(BlockRequests(), 0);
  pointer_.Click(L"VirtualEnableImage");
  EXPECT_EQ(BlockRequests(), 1);
  EXPECT_EQ(device_.FilterBlock(), Expected());
}

// Printed, not timed: one bee tick (place the bee and eight speakers,
// compute, send to the emulated driver) against the 10 ms period. Run it with
//   wine panel_tests.exe --gtest_filter=*Benchmark --gtest_also_run_disabled_tests
TEST_F(SurroundWindowTest, DISABLED_Benchmark) {
  OpenPage();
  device_.SetRecordLimit(1000);
  form_->Component<TCheckBox>(L"BeeCheckBox")->Checked = true;
  form_->Component<TTimer>(L"BeeTimer")->Enabled = false;
  constexpr int kTicks = 720;
  std::vector<double> times;
  for (int i = 0; i < kTicks; ++i) {
    const auto start = std::chrono::steady_clock::now();
    form_->BeeTimerTimer(nullptr);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (i % 36 == 0) Application->ProcessMessages();  // repaints now and then, not counted
  }
  form_->Component<TCheckBox>(L"BeeCheckBox")->Checked = false;
  std::sort(times.begin(), times.end());
  std::printf("virtual 7.1 bee tick (median of %d): %.1f us, 90th percentile %.1f us, period 10000 us\n", kTicks,
              times[times.size() / 2], times[times.size() * 9 / 10]);
}

}  // namespace
}  // namespace vel::panel
