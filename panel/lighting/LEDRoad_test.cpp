// The LED page on a real main window started on the sample package with the
// emulated 47xx device and the stand-in vendor library: presses, drags and
// colour choices posted to the window, down to the library's journal; the
// worker through a removal and re-arrival, and at the window's end.
#include <windows.h>
#include <dbt.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/equaliser/EqualiserRoad_testing.h"
#include "panel/lighting/LEDTrace_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/IniValues.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/DialogAnswers.h"
#include "ui/testing/Screenshot.h"

namespace vel::panel {
namespace {

using testing_led::LEDTrace;
using testing_led::Lines;
using testing_led::WaitFor;
using ::testing::ElementsAre;

const wchar_t kRemovedPath[] =
    L"\\\\?\\HID#VID_F47C&PID_47C1&MI_03#7&2F3C4A10&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

class LEDRoadTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    PlugSampleDevice();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    ASSERT_TRUE(form_->m_bVendorLibraryBound) << "the stand-in vendor library did not bind";
    // The skin whose LED page is part of the main window.
    testing_window::DressMainWindow(*form_, L"Graphite");
    ASSERT_EQ(form_->m_iLEDPageMode, 1);
    trace_ = std::make_unique<LEDTrace>(realTime_);
  }
  void TearDown() override {
    if (form_) form_->Free();
    form_ = nullptr;
    trace_.reset();
    EndWindow();
  }

  void Post(UINT msg, int x, int y) { pointer_.Post(msg, x, y); }
  POINT CentreOf(const wchar_t* name) { return pointer_.CentreOf(name); }
  void Click(const wchar_t* name) { pointer_.Click(name); }
  // Presses the slider, moves it `dx` pixels and, when asked, releases it.
  void Drag(const wchar_t* slider, int dx, bool release = true) {
    const POINT grip = CentreOf(slider);
    Post(WM_LBUTTONDOWN, grip.x, grip.y);
    Post(WM_MOUSEMOVE, grip.x + dx, grip.y + 7);
    if (release) Post(WM_LBUTTONUP, grip.x + dx, grip.y + 7);
  }
  void UnplugAndReplug() {
    device_.Unplug();
    testing_window::SendDeviceChange(form_->Handle, DBT_DEVICEREMOVECOMPLETE, testing_window::kHidInterfaceClass,
                                     kRemovedPath);
    device_.Plug();
    testing_window::SendDeviceChange(form_->Handle, DBT_DEVICEARRIVAL, testing_window::kAudioInterfaceClass,
                                     L"\\\\?\\SWD#MMDEVAPI#{0.0.1.00000000}");
  }
  // The worker as the constructor starts it on a ready device; its pause
  // after each signal lasts until released.
  DWORD StartWorker() {
    trace_->HoldWorker();
    form_->InitMultiColorLED();
    EXPECT_EQ(form_->m_LEDWorkers.size(), 1u);
    if (form_->m_LEDWorkers.empty()) return 0;
    EXPECT_TRUE(WaitFor([&] { return trace_->Held() == 1; }));
    trace_->ReleaseWorker();  // mode 1: the worker has nothing to re-send
    Sleep(30);
    trace_->Take();
    return form_->m_LEDWorkers[0]->ThreadId();
  }

  bool realTime_ = false;
  std::unique_ptr<LEDTrace> trace_;
};

TEST_F(LEDRoadTest, PageDrivesTheLibraryAndAReplugSilencesTheWorker) {
  const DWORD worker = StartWorker();
  ASSERT_NE(worker, 0u);
  const DWORD window = GetCurrentThreadId();
  Click(L"PageLEDLabel");
  ASSERT_EQ(form_->m_iCurrentPage, 6);
  EXPECT_THAT(trace_->Take(), ElementsAre(L"pause 100"));  // nothing selected yet

  Click(L"ColorBreatheCheckImage");
  EXPECT_THAT(trace_->Take(), ElementsAre(L"pause 100", L"Mode(58,0,4,1,50)", L"pause 100",
                                          L"SingleColor(58,1,4,255,0,0,50)", L"Mode(58,0,4,1,50)", L"pause 100"));
  EXPECT_EQ(form_->m_iLEDEffectMode, kLEDEffectBreathe);

  // A drag sends nothing until the release; then the check's sends and,
  // after its pause, the worker's re-send from its own thread.
  const int barLeft = form_->Image(L"ColorBreatheBarImage")->Left;
  Drag(L"ColorBreatheSliderImage", 61, false);
  EXPECT_TRUE(trace_->Take().empty());
  const int speed = form_->m_iLEDBreatheSpeed;
  EXPECT_GT(speed, 1);
  EXPECT_GT(form_->Image(L"ColorBreatheSliderImage")->Left.Get(), barLeft);
  const POINT released = form_->ScreenToClient(cursor_);
  Post(WM_LBUTTONUP, released.x, released.y);
  ASSERT_TRUE(WaitFor([&] { return trace_->Held() == 2; }));
  const std::wstring mode = L"Mode(58,0,4," + std::to_wstring(speed) + L",50)";
  EXPECT_THAT(trace_->Take(window, true), ElementsAre(L"pause 100", L"pause 100", mode, L"pause 100",
                                                L"SingleColor(58,1,4,255,0,0,50)", mode, L"pause 100"));
  trace_->ReleaseWorker();
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 4; }));
  EXPECT_EQ(trace_->CallThreads().back(), worker);
  EXPECT_THAT(trace_->Take(worker), ElementsAre(L"pause 500", mode));

  // A swatch with the colour the dialog answers.
  {
    testing::DialogAnswers answers;
    answers.ChooseColor(0x00FF80);
    Post(WM_LBUTTONDOWN, CentreOf(L"Color03Shape").x, CentreOf(L"Color03Shape").y);
    Post(WM_LBUTTONUP, CentreOf(L"Color03Shape").x, CentreOf(L"Color03Shape").y);
    EXPECT_EQ(answers.Requests().size(), 1u);
  }
  EXPECT_THAT(trace_->Take(), ElementsAre(L"Color(58,1,3,128,255,0,50)"));
  EXPECT_EQ(form_->Component<TShape>(L"Color03Shape")->Brush->Color.Get(), 0x00FF80);
  EXPECT_EQ(form_->Component<TShape>(L"Color03Shape")->Pen->Width.Get(), 3);
  testing::KeepScreenshot(form_->Handle, L"panel-led");

  // Unplugged and plugged in again: the window forgets the worker's event;
  // a release sends directly, the worker stays silent.
  UnplugAndReplug();
  ASSERT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(form_->m_hLEDThread, nullptr);
  EXPECT_EQ(g_hLEDEvent, nullptr);
  EXPECT_EQ(form_->m_LEDWorkers.size(), 1u);  // no second worker
  trace_->Take();
  Drag(L"ColorBreatheSliderImage", -200);
  Sleep(100);
  EXPECT_EQ(trace_->Held(), 2);
  Lines calls = trace_->TakeCalls();
  EXPECT_THAT(calls, ElementsAre(L"Mode(58,0,4,2,50)", L"SingleColor(58,1,4,255,0,0,50)", L"Mode(58,0,4,2,50)"));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(LEDRoadTest, AProfileReadSetsThePageSendsItAndSignalsTheWorker) {
  const DWORD worker = StartWorker();
  testing::TempFolder folder;
  const std::wstring path = folder.File(L"p.ini");
  ASSERT_EQ(form_->WriteProfile(ToSystemCodePage(path)), 0);
  auto set = [&](const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(L"LED", key, value, path.c_str());
  };
  set(L"LEDEffectMode", L"2");
  set(L"LEDRainbowSpeed", L"99");
  set(L"LEDRainbowSliderPos", L"0");
  set(L"LEDColor5RGB", L"1193046");
  set(L"LEDSingleColorRGB", L"");  // empty: the single colour stays
  form_->m_clLEDSingle = 0x00AA00;
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
  trace_->Take();
  ASSERT_EQ(form_->ReadProfile(ToSystemCodePage(path)), 0);
  EXPECT_EQ(form_->m_iLEDEffectMode, kLEDEffectRainbow);
  EXPECT_EQ(form_->m_iLEDMode, kLEDModeRainbow);
  EXPECT_EQ(form_->m_clLEDColor[4], 1193046);
  EXPECT_EQ(form_->m_clLEDSingle, 0x00AA00);
  EXPECT_EQ(form_->Component<TShape>(L"Color05Shape")->Brush->Color.Get(), 1193046);
  EXPECT_EQ(form_->Image(L"ColorRainbowSliderImage")->Left.Get(), form_->Image(L"ColorRainbowBarImage")->Left.Get());
  // The page's own sends, then the worker's re-send of the profile's effect.
  ASSERT_TRUE(WaitFor([&] { return trace_->Held() == 2; }));
  EXPECT_THAT(trace_->Take(GetCurrentThreadId(), true), ElementsAre(L"pause 100", L"Mode(58,0,5,99,50)"));
  trace_->ReleaseWorker();
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 2; }));
  EXPECT_THAT(trace_->Take(worker), ElementsAre(L"pause 500", L"Mode(58,0,5,99,50)"));

  // A skin load keeps the colours the profile set and shows every check Up.
  std::vector<std::wstring> journal;
  MainFormJournal previous = SetMainFormJournal([&](const std::wstring& call) { journal.push_back(call); });
  form_->LoadSkinSettings(form_->m_szSkin);
  form_->ApplySkin();
  SetMainFormJournal(previous);
  EXPECT_EQ(form_->m_clLEDColor[4], 1193046);
  EXPECT_EQ(form_->m_clLEDColor[3], 0xFFFFFF);
  EXPECT_EQ(form_->Component<TShape>(L"Color05Shape")->Brush->Color.Get(), 1193046);
  for (const wchar_t* check : {L"ColorBreatheCheckImage", L"ColorRainbowCheckImage", L"ColorPulsatingCheckImage",
                               L"ColorLEDOffCheckImage", L"ColorSingleCheckImage"}) {
    const std::wstring prefix = std::wstring(L"ApplyImageRecord(") + check + L",";
    auto last = std::find_if(journal.rbegin(), journal.rend(),
                             [&](const std::wstring& call) { return call.rfind(prefix, 0) == 0; });
    ASSERT_NE(last, journal.rend()) << testing::ToUtf8(check);
    EXPECT_NE(last->find(L"Up"), std::wstring::npos) << testing::ToUtf8(*last);
  }
}

TEST_F(LEDRoadTest, ExitStopsEveryWorkerAndTurnsTheLEDOff) {
  const DWORD worker = StartWorker();
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, worker);
  ASSERT_NE(thread, nullptr);
  form_->Free();
  form_ = nullptr;
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_THAT(trace_->Take(), ElementsAre(L"Mode(58,0,1,1,50)", L"pause 50"));
}

TEST_F(LEDRoadTest, ExitAfterARemovalStopsTheOrphanedWorkerAndSendsNoOff) {
  const DWORD worker = StartWorker();
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, worker);
  ASSERT_NE(thread, nullptr);
  UnplugAndReplug();
  trace_->Take();
  form_->Free();
  form_ = nullptr;
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_TRUE(trace_->TakeCalls().empty());
}

// A worker held in a vendor call that does not return: the exit waits 2 s
// for it, logs it and goes on; the worker ends when the call returns.
TEST_F(LEDRoadTest, ExitGoesOnWithoutAWorkerStuckInTheLibrary) {
  const DWORD worker = StartWorker();
  testing_led::BlockingModeCall stuck(::g_DllEntryTable, GetCurrentThreadId(), 8000);
  form_->m_iLEDMode = kLEDModeBreathe;  // the worker re-sends it after a signal
  SetEvent(g_hLEDEvent);
  trace_->ReleaseWorker();
  ASSERT_TRUE(WaitFor([&] { return stuck.Blocked() == 1; }));
  testing_led::ExpectEndGoesOnWithoutTheStuckWorker(stuck, worker, [&] {
    form_->Free();
    form_ = nullptr;
  });
}

TEST_F(LEDRoadTest, AClickWhileThePageLetsMessagesThroughRunsAfterIt) {
  StartWorker();
  Click(L"PageLEDLabel");
  trace_->Take();
  // The LED off click waits in the queue; the breathe click lets it through
  // inside its own sends.
  const POINT off = CentreOf(L"ColorLEDOffCheckImage");
  cursor_ = form_->ClientToScreen(off);
  PostMessageW(form_->Handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(off.x, off.y));
  PostMessageW(form_->Handle, WM_LBUTTONUP, 0, MAKELPARAM(off.x, off.y));
  form_->ColorBreatheCheckImageClick(nullptr);
  EXPECT_THAT(trace_->TakeCalls(), ElementsAre(L"Mode(58,0,4,1,50)", L"SingleColor(58,1,4,255,0,0,50)",
                                               L"Mode(58,0,4,1,50)", L"Mode(58,0,1,1,50)", L"Mode(58,0,1,1,50)"));
  EXPECT_EQ(form_->m_bLEDOff, 1);
  EXPECT_EQ(form_->m_iLEDEffectMode, 0);
}

// A release that comes while another LED operation lets messages through
// ends the drag at once; only its send waits. A move after it does not
// carry the slider along.
TEST_F(LEDRoadTest, AReleaseDuringAnotherLEDOperationEndsTheDragAtOnce) {
  Click(L"PageLEDLabel");
  Click(L"ColorBreatheCheckImage");
  Drag(L"ColorBreatheSliderImage", 40, false);
  ASSERT_TRUE(form_->m_LEDDrag.dragging);
  const int left = form_->Image(L"ColorBreatheSliderImage")->Left;
  const int speed = form_->m_iLEDBreatheSpeed;
  trace_->Take();
  // Release, then a move over the slider with the pointer far to the right;
  // both reach the window inside the breathe click's own sends.
  const POINT over = CentreOf(L"ColorBreatheSliderImage");
  PostMessageW(form_->Handle, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
  PostMessageW(form_->Handle, WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
  cursor_.x += 60;
  form_->ColorBreatheCheckImageClick(nullptr);
  EXPECT_FALSE(form_->m_LEDDrag.dragging);
  EXPECT_EQ(form_->Image(L"ColorBreatheSliderImage")->Left.Get(), left);
  EXPECT_EQ(form_->m_iLEDBreatheSpeed, speed);
  // The release's send ran after the click, with the speed of the release.
  const std::wstring mode = L"Mode(58,0,4," + std::to_wstring(speed) + L",50)";
  const Lines calls = trace_->TakeCalls(GetCurrentThreadId());
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_THAT(Lines(calls.begin() + 3, calls.end()), ElementsAre(mode, L"SingleColor(58,1,4,255,0,0,50)", mode));
}

TEST_F(LEDRoadTest, LEDSliderDragIsNeverTakenForAnotherDrag) {
  Click(L"PageEQLabel");
  // An equaliser drag leaves the hook's last drag mode at 1.
  const POINT eq = CentreOf(L"EQ60HzSliderImage");
  Post(WM_LBUTTONDOWN, eq.x, eq.y);
  Post(WM_MOUSEMOVE, eq.x, eq.y + 10);
  Post(WM_LBUTTONUP, eq.x, eq.y + 10);
  ASSERT_EQ(form_->m_iDragMode, 1);
  const int eqTop = form_->Image(L"EQ60HzSliderImage")->Top;
  Click(L"PageLEDLabel");
  ASSERT_EQ(form_->m_iCurrentPage, 6);
  device_.ClearRecords();
  const int top = form_->Image(L"ColorRainbowSliderImage")->Top;
  Drag(L"ColorRainbowSliderImage", 500, false);
  EXPECT_EQ(form_->m_bDragging, 0);  // the hook's drag state is not the LED slider's
  EXPECT_TRUE(form_->m_LEDDrag.dragging);
  EXPECT_EQ(form_->Image(L"ColorRainbowSliderImage")->Top.Get(), top);  // moved sideways only
  EXPECT_EQ(form_->m_iLEDRainbowSpeed, 255);
  EXPECT_TRUE(testing_road::Road(device_, kVid, kPid).empty());  // no equaliser write
  EXPECT_EQ(form_->Image(L"EQ60HzSliderImage")->Top.Get(), eqTop);
  Post(WM_LBUTTONUP, 0, 0);
  EXPECT_FALSE(form_->m_LEDDrag.dragging);
}

TEST_F(LEDRoadTest, LEDTabWithThePageOutsideTheWindowAsksForTheLEDWindow) {
  std::vector<std::wstring> journal;
  MainFormJournal previous = SetMainFormJournal([&](const std::wstring& call) { journal.push_back(call); });
  form_->m_iLEDPageMode = 0;
  form_->PageLEDClick(nullptr);
  SetMainFormJournal(previous);
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"ShowLEDWindow()"), journal.end());
  EXPECT_TRUE(trace_->Take().empty());
}

// The start with real pauses: about 2.4 s on the window thread, the worker's
// re-send among the palette sends.
class LEDRoadRealTimeTest : public LEDRoadTest {
 protected:
  void SetUp() override {
    realTime_ = true;
    LEDRoadTest::SetUp();
  }
  // InitMultiColorLED's time in ms, with breathe selected.
  double TimedStart() {
    form_->m_iLEDMode = kLEDModeBreathe;
    form_->m_iLEDBreatheSpeed = 33;
    const auto start = std::chrono::steady_clock::now();
    form_->InitMultiColorLED();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

TEST_F(LEDRoadRealTimeTest, StartKeepsItsPausesAndTheWorkerSendsAmongThePalette) {
  const double ms = TimedStart();
  EXPECT_GE(ms, 2300.0);
  ASSERT_EQ(form_->m_LEDWorkers.size(), 1u);
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 9; }));
  Lines calls = trace_->TakeCalls();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls.front(), L"Step(58,7,50)");
  // Signalled at 200 ms, the worker sends at about 700 ms: among the palette
  // colours (500 ms to 2,300 ms), well before the last. Its speed is the one
  // the start read from the slider's place.
  EXPECT_NE(form_->m_iLEDBreatheSpeed, 33);
  const auto at =
      std::find(calls.begin(), calls.end(), L"Mode(58,0,4," + std::to_wstring(form_->m_iLEDBreatheSpeed) + L",50)");
  ASSERT_NE(at, calls.end());
  EXPECT_GE(at - calls.begin(), 1);
  EXPECT_LT(at - calls.begin(), 8);
}

// Printed, not checked: InitMultiColorLED's time beside the sum of its pauses.
//   wine panel_tests.exe --gtest_filter=*Benchmark --gtest_also_run_disabled_tests
TEST_F(LEDRoadRealTimeTest, DISABLED_InitMultiColorLEDBenchmark) {
  const double ms = TimedStart();
  const double pauses = 200 + 100 + 7 * (200 + 100);
  std::printf("InitMultiColorLED: %.1f ms, its pauses %.0f ms, %+.1f %%\n", ms, pauses, (ms - pauses) * 100 / pauses);
}

}  // namespace
}  // namespace vel::panel
