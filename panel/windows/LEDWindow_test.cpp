// The LED window's handlers against the stand-in vendor library's journal:
// what each press, bar and colour choice sends, with Master and Slave, per
// LED number, and what the one worker sends after its signals.
#include <gtest/gtest.h>
#include <process.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/lighting/LEDTrace_testing.h"
#include "panel/windows/LEDWindow.h"
#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/testing/DialogAnswers.h"

namespace vel::panel {
namespace {

using testing_led::LEDTrace;
using testing_led::Lines;
using testing_led::StandinTable;
using testing_led::WaitFor;

class LEDWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    form_ = New<TLEDForm>(Application);
    form_->SetVendor(&StandinTable());
    trace_ = std::make_unique<LEDTrace>();
  }
  // Tests that free the form themselves set form_ to null, so it is never freed twice.
  void TearDown() override {
    if (form_) form_->Free();
    EXPECT_EQ(g_hLEDCommandEvent, nullptr);  // the worker and its event are gone with the form
    trace_.reset();
  }
  // Shows the form and drains the journal of the Step call that a showing sends. Later takes then
  // hold only what the test's own actions send.
  void Showing() {
    form_->Show();
    trace_->Take();
  }
  // The calls of the window thread (the worker's are left out).
  Lines WindowCalls() { return trace_->Take(GetCurrentThreadId()); }

  TLEDForm* form_ = nullptr;
  std::unique_ptr<LEDTrace> trace_;
  // Queues the colour dialog's next answer, either ChooseColor or Cancel, for ButtonSetColorClick
  // or a swatch click.
  vel::testing::DialogAnswers answers_;
};

TEST_F(LEDWindowTest, FirstShowingSendsOnlyTheStepAndPlacesBarsBesideTheirButtons) {
  form_->Show();
  EXPECT_EQ(trace_->Take(), Lines({L"Step(58,7,500)"}));
  EXPECT_EQ(form_->m_iSelectedEffect, kLEDModeOff);
  EXPECT_EQ(form_->m_bShowing, 1);
  EXPECT_EQ(form_->Shape1->Pen->Color.Get(), kLEDSwatchHighlight);
  // Tags 3 to 7 are the five effect buttons that have bars. Each bar sits on its button's row, 96
  // pixels to the right. No shape carries tag 8.
  for (int tag = 3; tag <= 7; ++tag) {
    TRadioButton* button = form_->FindRadioButtonByTag(tag);
    TTrackBar* bar = form_->FindTrackBarByTag(tag);
    ASSERT_TRUE(button && bar) << tag;
    EXPECT_EQ(bar->Top.Get(), button->Top.Get()) << tag;
    EXPECT_EQ(bar->Left.Get(), button->Left.Get() + 96) << tag;
  }
  EXPECT_EQ(form_->ShapeBreatheColor->Left.Get(), form_->RadioButtonBreathe->Left.Get() + 360);
  EXPECT_EQ(form_->ShapeSingleColor->Top.Get(), form_->RadioButtonOn->Top.Get());
  EXPECT_EQ(form_->FindShapeByTag(8), nullptr);
  // The 100 ms sleep gives the worker time to send anything it would; the trace stays empty.
  Sleep(100);
  EXPECT_TRUE(trace_->Take().empty());  // nothing more until the user acts
  form_->Close();
  EXPECT_EQ(form_->m_bShowing, 0);
}

// What a sequence of actions on a shown window sends from the window thread.
struct Case {
  // The name is shown through SCOPED_TRACE. The expected lines are those taken from the window
  // thread only, in order.
  const char* name;
  std::function<void(TLEDForm&, vel::testing::DialogAnswers&)> act;
  Lines sent;
};

TEST_F(LEDWindowTest, HandlersSendByMasterSlaveAndLEDNumber) {
  const std::vector<Case> cases = {
      {"breathe after LED off, then again",
       [](TLEDForm& f, auto&) {
         // Moving a bar before its button is checked sends nothing but keeps the speed. The first
         // press then sends it (40). A second press of the already checked button first sends
         // Mode(58,0,1,0,500) and then sends 40 again.
         f.TrackBarBreathe->Position = 40;  // not selected yet: sends nothing
         f.RadioButtonMouseDown(f.RadioButtonBreathe, mbLeft, {}, 0, 0);
         f.RadioButtonMouseDown(f.RadioButtonBreathe, mbLeft, {}, 0, 0);
       },
       {L"Mode(58,0,4,40,500)", L"pause 500", L"Mode(58,0,1,0,500)", L"Mode(58,0,4,40,500)", L"pause 500"}},
      {"single colour after LED off",
       [](TLEDForm& f, auto&) { f.RadioButtonOnMouseDown(f.RadioButtonOn, mbLeft, {}, 0, 0); },
       {L"Mode(58,0,2,0,500)", L"pause 500", L"Mode(58,0,1,0,500)"}},
      {"LED off with Master sends speed 1",
       [](TLEDForm& f, auto&) { f.RadioButtonOffMouseDown(f.RadioButtonOff, mbLeft, {}, 0, 0); },
       {L"Mode(58,0,1,1,500)"}},
      {"Slave: the twins without the address, LED off with speed 0",
       [](TLEDForm& f, auto& a) {
         // With Slave checked, every call goes to a DLLNX_UsbHidSlave_*_Ex twin, whose arguments
         // start with the zone and not with 58. The colour 0x00336699 goes out as 153,102,51, low
         // byte first: 0x99, 0x66, 0x33. LED off sends speed 0 here, but speed 1 with Master.
         f.RadioButtonSlave->Checked = true;
         f.RadioButtonOffMouseDown(f.RadioButtonOff, mbLeft, {}, 0, 0);
         f.TrackBarBrightness->Position = 4;
         a.ChooseColor(0x00336699);
         f.ButtonSetColorClick(f.ButtonSetColor);
         f.RadioButtonMouseDown(f.RadioButtonRainbow, mbLeft, {}, 0, 0);
       },
       {L"DLLNX_UsbHidSlave_SetRGB_Mode_Ex(0,1,0,500)", L"DLLNX_UsbHidSlave_SetRGB_Brightness_Ex(0,4,500)",
        L"DLLNX_UsbHidSlave_SetRGB_Color_Ex(1,1,153,102,51,500)", L"DLLNX_UsbHidSlave_SetRGB_Mode_Ex(0,5,1,500)",
        L"pause 500", L"DLLNX_UsbHidSlave_SetRGB_Mode_Ex(0,1,0,500)"}},
      {"LED All: zone 0 for mode and brightness, 1 for colours",
       [](TLEDForm& f, auto& a) {
         // Brightness goes to zone 0 and the colour to zone 1. After the right-click on Shape3,
         // the colour call carries 3 where the other cases carry 1.
         f.TrackBarBrightness->Position = 6;
         f.ShapeMouseDown(f.Shape3, mbRight, {}, 0, 0);
         a.ChooseColor(0x000000);  // black goes out like any colour
         f.ButtonSetColorClick(f.ButtonSetColor);
       },
       {L"Brightness(58,0,6,500)", L"Color(58,1,3,0,0,0,500)"}},
      {"LED 2 for every call",
       [](TLEDForm& f, auto& a) {
         // With LED 2 checked, zone 2 replaces both 0 and 1. The colour 0x0000FF goes out as
         // 255,0,0.
         f.RadioButtonLED2->Checked = true;
         f.TrackBarBrightness->Position = 2;
         a.ChooseColor(0x0000FF);
         f.ButtonSetColorClick(f.ButtonSetColor);
         f.RadioButtonOffMouseDown(f.RadioButtonOff, mbLeft, {}, 0, 0);
       },
       {L"Brightness(58,2,2,500)", L"Color(58,2,1,255,0,0,500)", L"Mode(58,2,1,1,500)"}},
      {"a cancelled colour dialog sends nothing",
       [](TLEDForm& f, auto& a) {
         // A cancelled dialog sends nothing, both from the colour button and from the breathe
         // swatch.
         a.Cancel();
         f.ButtonSetColorClick(f.ButtonSetColor);
         a.Cancel();
         f.SingleColorShapeMouseDown(f.ShapeBreatheColor, mbLeft, {}, 0, 0);
       },
       {}},
      {"a bar of an unselected effect waits for its button",
       [](TLEDForm& f, auto&) {
         // Rainbow's bar set to 77 while Breathe is selected sends nothing. The Rainbow press then
         // sends 77, whereas Breathe, never moved, went out with speed 1.
         f.RadioButtonMouseDown(f.RadioButtonBreathe, mbLeft, {}, 0, 0);
         f.TrackBarRainbow->Position = 77;
         f.RadioButtonMouseDown(f.RadioButtonRainbow, mbLeft, {}, 0, 0);
       },
       {L"Mode(58,0,4,1,500)", L"pause 500", L"Mode(58,0,1,0,500)", L"Mode(58,0,5,77,500)", L"pause 500"}},
  };
  // Each case gets a freshly created and shown form, so the effect, Master/Slave and LED choices
  // start from their defaults. TearDown frees the last form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_->Free();
    form_ = New<TLEDForm>(Application);
    form_->SetVendor(&StandinTable());
    Showing();
    c.act(*form_, answers_);
    // Only window-thread lines are compared, so anything the worker sends after a bar change does
    // not count here.
    EXPECT_EQ(WindowCalls(), c.sent);
  }
}

// A cancelled dialog on the swatch leaves Off selected. Confirming green selects Breathe and
// colours the swatch. The window thread sends the colour at once, and the worker sends the mode
// after its pause.
TEST_F(LEDWindowTest, SingleColourShapeChangesTheEffectOnlyWhenConfirmed) {
  Showing();
  answers_.Cancel();
  form_->SingleColorShapeMouseDown(form_->ShapeBreatheColor, mbLeft, {}, 0, 0);
  EXPECT_EQ(form_->m_iSelectedEffect, kLEDModeOff);
  EXPECT_TRUE(form_->RadioButtonOff->Checked.Get());

  answers_.ChooseColor(0x0000FF00);
  form_->SingleColorShapeMouseDown(form_->ShapeBreatheColor, mbLeft, {}, 0, 0);
  EXPECT_EQ(form_->m_iSelectedEffect, kLEDModeBreathe);
  EXPECT_TRUE(form_->RadioButtonBreathe->Checked.Get());
  EXPECT_EQ(form_->ShapeBreatheColor->Brush->Color.Get(), 0x0000FF00);
  // CallCount reaches 2 for one SingleColor and one Mode, while the pause only appears as a
  // journal line. The 50 ms sleep lets any extra call show up before the take.
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 2; }));
  Sleep(50);
  // The colour now, the mode with Breathe's speed from the worker after its pause.
  EXPECT_EQ(trace_->Take(GetCurrentThreadId(), true), Lines({L"SingleColor(58,1,4,0,255,0,500)"}));
  EXPECT_EQ(trace_->Take(form_->CommandThreadId()), Lines({L"pause 500", L"Mode(58,0,4,1,500)"}));
}

// The worker is held once, after the first bar change wakes it and before it sends. The 20 further
// changes only overwrite the stored speed. On release it sends a single Mode with the last value,
// 30, and Held() staying 1 shows it was never held a second time.
TEST_F(LEDWindowTest, BurstOfBarChangesGivesOneWorkerSendOfTheLastSpeed) {
  Showing();
  form_->RadioButtonMouseDown(form_->RadioButtonBreathe, mbLeft, {}, 0, 0);
  // Drops the press's own lines, so that only the worker's send remains.
  trace_->Take();
  trace_->HoldWorker();
  form_->TrackBarBreathe->Position = 10;
  ASSERT_TRUE(WaitFor([&] { return trace_->Held() == 1; }));
  for (int pos = 11; pos <= 30; ++pos) form_->TrackBarBreathe->Position = pos;
  trace_->ReleaseWorker();
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 1; }));
  Sleep(200);
  EXPECT_EQ(trace_->TakeCalls(), Lines({L"Mode(58,0,4,30,500)"}));
  EXPECT_EQ(trace_->Held(), 1);
  // m_bySpeed is indexed by mode minus 3, so Breathe's slot holds the last position.
  EXPECT_EQ(form_->m_bySpeed[kLEDModeBreathe - 3], 30);
}

// The worker follows Slave and LED 1 as well. Its send is the Ex twin with zone 1, mode 6 and
// speed 9. The press's calls bring the wait to three calls.
TEST_F(LEDWindowTest, WorkerFollowsSlaveAndZone) {
  Showing();
  form_->RadioButtonSlave->Checked = true;
  form_->RadioButtonLED1->Checked = true;
  form_->RadioButtonMouseDown(form_->RadioButtonMultiBreathe, mbLeft, {}, 0, 0);
  form_->TrackBarMultiBreathe->Position = 9;
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 3; }));
  EXPECT_EQ(trace_->TakeCalls(form_->CommandThreadId()), Lines({L"DLLNX_UsbHidSlave_SetRGB_Mode_Ex(1,6,9,500)"}));
}

// Close clears m_hCommandThread, yet later showings keep the same worker id and the same global
// event. Each of the three showings sends one Step call.
TEST_F(LEDWindowTest, ThreeShowingsShareOneWorkerAndEvent) {
  form_->Show();
  const DWORD worker = form_->CommandThreadId();
  const HANDLE event = g_hLEDCommandEvent;
  ASSERT_NE(worker, 0u);
  for (int i = 0; i < 2; ++i) {
    form_->Close();
    EXPECT_EQ(form_->m_hCommandThread, nullptr);
    form_->Show();
    EXPECT_EQ(form_->CommandThreadId(), worker);
    EXPECT_EQ(g_hLEDCommandEvent, event);
  }
  EXPECT_EQ(trace_->TakeCalls(), Lines(3, L"Step(58,7,500)"));
  form_->RadioButtonMouseDown(form_->RadioButtonRainbow, mbLeft, {}, 0, 0);
  form_->TrackBarRainbow->Position = 200;
  ASSERT_TRUE(WaitFor([&] { return trace_->CallCount() == 3; }));
  EXPECT_EQ(trace_->TakeCalls(worker), Lines({L"Mode(58,0,5,200,500)"}));

  // Freeing the form stops and joins the worker.
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, worker);
  form_->Free();
  form_ = nullptr;
  if (thread) {
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
  }
}

// With no vendor table bound, neither a press, a bar, a brightness change nor a colour reaches the
// library. The 100 ms sleep gives the worker time to try.
TEST_F(LEDWindowTest, UnboundLibraryIsNeverCalled) {
  form_->SetVendor(nullptr);
  form_->Show();
  form_->RadioButtonMouseDown(form_->RadioButtonBreathe, mbLeft, {}, 0, 0);
  form_->TrackBarBreathe->Position = 50;
  form_->TrackBarBrightness->Position = 3;
  answers_.ChooseColor(0x123456);
  form_->ButtonSetColorClick(form_->ButtonSetColor);
  Sleep(100);
  EXPECT_EQ(trace_->CallCount(), 0u);
}

// A worker held in a vendor call that does not return: the form's end waits
// 2 s for it, logs it and goes on; the worker ends when the call returns.
TEST_F(LEDWindowTest, EndGoesOnWithoutAWorkerStuckInTheLibrary) {
  DllEntryTable table = StandinTable();
  form_->SetVendor(&table);
  testing_led::BlockingModeCall stuck(table, GetCurrentThreadId(), 8000);
  Showing();
  form_->RadioButtonMouseDown(form_->RadioButtonBreathe, mbLeft, {}, 0, 0);
  form_->TrackBarBreathe->Position = 20;  // the worker's send blocks
  ASSERT_TRUE(WaitFor([&] { return stuck.Blocked() == 1; }));
  testing_led::ExpectEndGoesOnWithoutTheStuckWorker(stuck, form_->CommandThreadId(), [&] {
    form_->Free();
    form_ = nullptr;
  });
}

// A showing whose worker cannot start (its event or its thread cannot be
// made) keeps none of the handles it made; the next showing starts the
// worker, and the form's end leaves no event of either behind.
TEST_F(LEDWindowTest, AShowingWhoseWorkerDoesNotStartKeepsNoHandle) {
  // One case makes event creation fail and the other makes thread creation fail.
  const struct {
    const char* name;
    bool eventFails, threadFails;
  } cases[] = {{"no command event", true, false}, {"no thread", false, true}};
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> names;
    LEDWindowWorkerCalls failing;
    // Fails only auto-reset requests in the event case. Every event it does make is named from the
    // process id and a serial kept across cases, so OpenEventW can look for it after the form's
    // end.
    failing.createEvent = [&](BOOL manualReset) -> HANDLE {
      if (!manualReset && c.eventFails) return nullptr;
      names.push_back(L"VelLEDWindowEvent" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial));
      return CreateEventW(nullptr, manualReset, FALSE, names.back().c_str());
    };
    failing.beginThread = [&](unsigned(__stdcall * entry)(void*), void* argument, unsigned* id) -> HANDLE {
      if (c.threadFails) return nullptr;
      return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry, argument, 0, id));
    };
    // The failing calls are installed only around one showing and its close, then the previous
    // ones are restored. A CommandThreadId of 0 shows that no worker started. A non-empty names
    // list shows at least one event was made, and that showing must not keep it.
    LEDWindowWorkerCalls previous = SetLEDWindowWorkerCalls(failing);
    form_->Show();
    form_->Close();
    SetLEDWindowWorkerCalls(std::move(previous));
    EXPECT_EQ(form_->CommandThreadId(), 0u);
    ASSERT_FALSE(names.empty());
    // The next showing uses the restored calls and starts the worker.
    Showing();
    EXPECT_NE(form_->CommandThreadId(), 0u);
    form_->Close();
    form_->Free();
    // A new bound form is created for the next case and for TearDown.
    form_ = New<TLEDForm>(Application);
    form_->SetVendor(&StandinTable());
    // OpenEventW finds a named event only while some handle to it is still open, so every name
    // must fail to open.
    for (const std::wstring& name : names) {
      HANDLE left = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
      EXPECT_EQ(left, nullptr) << vel::testing::ToUtf8(name);
      if (left) CloseHandle(left);
    }
  }
}

}  // namespace
}  // namespace vel::panel
