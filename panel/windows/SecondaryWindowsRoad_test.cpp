// The secondary windows on a real main window started on the sample
// package's Ember skin (whose LED page is not part of the main window) with
// the emulated 47xx device and the stand-in vendor library: the LED tab opens
// the LED window, clicks on its real controls reach the library while the
// main window ignores its drags, Close returns; the About button shows the
// language's texts and the skin's logo.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/lighting/LEDTrace_testing.h"
#include "panel/windows/LEDWindow.h"
#include "panel/windows/SecondaryForms.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

namespace vel::panel {
namespace {

using testing_led::LEDTrace;
using testing_led::Lines;
using testing_led::WaitFor;

// Runs the steps one per tick of a thread timer while a modal window's loop
// runs; gives up (ending the modal run) after the last step or 10 s.
class ModalScript {
 public:
  explicit ModalScript(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 300, Tick);
    start_ = GetTickCount();
  }
  ~ModalScript() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  size_t Done() const { return next_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* s = current_;
    if (!s) return;
    if (s->next_ < s->steps_.size()) {
      s->steps_[s->next_++]();
    } else if (GetTickCount() - s->start_ > 10000) {
      ADD_FAILURE() << "the modal window did not close";
      if (LEDForm && LEDForm->Modal()) LEDForm->ModalResult = mrAbort;
      if (AboutForm && AboutForm->Modal()) AboutForm->ModalResult = mrAbort;
    }
  }
  static inline ModalScript* current_ = nullptr;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  UINT_PTR timer_ = 0;
  DWORD start_ = 0;
};

void PostClick(HWND hwnd) {
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

class SecondaryWindowsRoadTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    PlugSampleDevice();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    ASSERT_TRUE(form_->m_bVendorLibraryBound);
    testing_window::DressMainWindow(*form_, L"Ember");
    ASSERT_EQ(form_->m_iLEDPageMode, 0);  // the LED page is not in the main window
    LEDForm = New<TLEDForm>(Application);
    AboutForm = New<TAboutForm>(Application);
    trace_ = std::make_unique<LEDTrace>();
  }
  void TearDown() override {
    if (AboutForm) AboutForm->Free();
    AboutForm = nullptr;
    if (LEDForm) LEDForm->Free();
    LEDForm = nullptr;
    if (form_) form_->Free();
    form_ = nullptr;
    trace_.reset();
    EndWindow();
  }

  std::unique_ptr<LEDTrace> trace_;
};

TEST_F(SecondaryWindowsRoadTest, LEDTabOpensTheLEDWindowWhoseControlsReachTheLibrary) {
  pointer_.Click(L"PageEQLabel");
  const POINT grip = pointer_.CentreOf(L"EQ60HzSliderImage");
  const int eqTop = form_->Image(L"EQ60HzSliderImage")->Top;
  trace_->Take();
  bool showingInside = false;
  ModalScript script({
      [&] {
        showingInside = form_->LEDWindowShowing();
        PostClick(LEDForm->RadioButtonBreathe->Handle);
        PostMessageW(LEDForm->TrackBarBreathe->Handle, WM_KEYDOWN, VK_RIGHT, 0);
        PostMessageW(LEDForm->TrackBarBreathe->Handle, WM_KEYUP, VK_RIGHT, 0xC0000000);
        // A drag on the main window meanwhile.
        pointer_.Post(WM_LBUTTONDOWN, grip.x, grip.y);
        pointer_.Post(WM_MOUSEMOVE, grip.x, grip.y + 20);
      },
      [&] {
        EXPECT_EQ(form_->m_bDragging, 0);
        EXPECT_EQ(form_->Image(L"EQ60HzSliderImage")->Top.Get(), eqTop);
        pointer_.Post(WM_LBUTTONUP, grip.x, grip.y + 20);
        EXPECT_TRUE(WaitFor([&] { return trace_->CallCount() == 4; }, 5000));
        vel::testing::KeepScreenshot(LEDForm->Handle, L"panel-led-window");
        PostClick(LEDForm->ButtonClose->Handle);
      },
  });
  pointer_.Click(L"PageLEDLabel");  // returns when the LED window has closed
  EXPECT_EQ(script.Done(), 2u);
  EXPECT_TRUE(showingInside);
  EXPECT_FALSE(form_->LEDWindowShowing());
  EXPECT_FALSE(IsWindowVisible(LEDForm->Handle));
  EXPECT_TRUE(LEDForm->RadioButtonBreathe->Checked.Get());
  EXPECT_EQ(trace_->Take(LEDForm->CommandThreadId(), true), Lines({L"pause 500", L"Mode(58,0,4,2,500)"}));
  EXPECT_EQ(trace_->Take(GetCurrentThreadId()),
            Lines({L"Step(58,7,500)", L"Mode(58,0,4,1,500)", L"pause 500", L"Mode(58,0,1,0,500)"}));
}

// The web line opens the language's address: the sample's starts with
// "www." and opens as an http address.
TEST_F(SecondaryWindowsRoadTest, AboutButtonShowsTheLanguagesTextsAndTheSkinsLogo) {
  std::wstring caption, about, web;
  int logoWidth = 0;
  std::vector<std::wstring> opened;
  ShellOpenFunction previous = SetShellOpen([&](const wchar_t* text) { opened.push_back(text); });
  ModalScript script({
      [&] {
        caption = AboutForm->Caption.Get();
        about = AboutForm->AboutLabel->Caption.Get();
        web = AboutForm->WebLabel->Caption.Get();
        logoWidth = AboutForm->LOGONXImage->Picture->Width();
        vel::testing::KeepScreenshot(AboutForm->Handle, L"panel-about");
        TLabel* label = AboutForm->WebLabel;
        const LPARAM at = MAKELPARAM(label->Left + label->Width / 2, label->Top + label->Height / 2);
        PostMessageW(AboutForm->Handle, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(AboutForm->Handle, WM_LBUTTONUP, 0, at);
      },
      [&] { PostMessageW(AboutForm->Handle, WM_CLOSE, 0, 0); },
  });
  pointer_.Click(L"Menu3Image");
  SetShellOpen(std::move(previous));
  EXPECT_EQ(script.Done(), 2u);
  auto text = [&](const wchar_t* key) {
    const LabelTextRecord& r = form_->TextRecord(key);
    return std::wstring(r.text, wcsnlen(r.text, 128));
  };
  EXPECT_FALSE(text(L"LabelAbout").empty());
  EXPECT_FALSE(text(L"LabelWeb").empty());
  EXPECT_EQ(caption, text(L"LabelMenu3"));
  EXPECT_EQ(about, text(L"LabelAbout"));
  EXPECT_EQ(web, text(L"LabelWeb"));
  ASSERT_EQ(web.rfind(L"www.", 0), 0u) << vel::testing::ToUtf8(web);
  EXPECT_EQ(opened, std::vector<std::wstring>({L"http://" + web}));
  EXPECT_GT(logoWidth, 0);  // the form itself has no picture
  EXPECT_FALSE(IsWindowVisible(AboutForm->Handle));
}

}  // namespace
}  // namespace vel::panel
