// The picture button and check box on a real window: mouse messages go
// through the form's routing, and the size of the shown picture (each state
// has its own) tells which file a control shows.
#include "effect/ImageControls.h"

#include <gtest/gtest.h>

#include "effect/EffectTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/Application.h"

namespace vel::effect {
namespace {

using Calls = std::vector<std::wstring>;

// Records the sink calls as "down(1)", "click(0)", "up(0)", "box(1)".
class RecordingSink : public IImageButtonMouseEvent, public IImageCheckBoxMouseEvent {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  void OnImageButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int, bool pressed) override {
    calls.push_back(L"down(" + std::to_wstring(pressed) + L")");
  }
  void OnImageButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int, bool pressed) override {
    calls.push_back(L"up(" + std::to_wstring(pressed) + L")");
  }
  void OnImageButtonClick(TObject*, bool flag) override { calls.push_back(L"click(" + std::to_wstring(flag) + L")"); }
  void OnImageCheckBoxMouseDown(TObject*, TMouseButton, TShiftState, int, int, bool checked) override {
    calls.push_back(L"box(" + std::to_wstring(checked) + L")");
  }
  Calls calls;
};

// A shown form with one auto-sized image at 20, 20 and the state pictures:
// up 10 wide, down 12, over 14.
class ImageControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    up_ = tmp_.Write(L"up.png", testfiles::Png(10, 10));
    down_ = tmp_.Write(L"down.png", testfiles::Png(12, 12));
    over_ = tmp_.Write(L"over.png", testfiles::Png(14, 14));
    form_ = New<TForm>(nullptr);
    form_->BorderStyle = bsNone;
    form_->SetBounds(50, 50, 200, 100);
    image_ = new TImage(form_);
    image_->Parent = form_;
    image_->SetBounds(20, 20, 8, 8);
    image_->AutoSize = true;
    form_->Show();
  }
  void TearDown() override {
    // The controls of a test are gone: their handlers must not outlive them.
    image_->OnMouseDown = image_->OnMouseUp = nullptr;
    image_->OnClick = image_->OnMouseEnter = image_->OnMouseLeave = nullptr;
    form_->Free();
  }

  // A mouse message at a point of the form (inside the image: 25, 25).
  void Mouse(UINT message, int x = 25, int y = 25) {
    WPARAM keys = 0;
    if (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && leftHeld_)) keys |= MK_LBUTTON;
    if (message == WM_LBUTTONDOWN) leftHeld_ = true;
    if (message == WM_LBUTTONUP) leftHeld_ = false;
    SendMessageW(form_->Handle, message, keys, MAKELPARAM(x, y));
  }
  int Shown() const { return image_->Width.Get(); }

  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  std::wstring up_, down_, over_;
  TForm* form_ = nullptr;
  TImage* image_ = nullptr;
  bool leftHeld_ = false;
};

TEST_F(ImageControlTest, ButtonFollowsTheMouseAndReportsPressClickRelease) {
  struct Step {
    UINT message;
    int x;
    Calls calls;  // sink calls made by this step
    int shown;    // picture width afterwards
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"right click does nothing", {{WM_RBUTTONDOWN, 25, {}, 10}, {WM_RBUTTONUP, 25, {}, 10}}},
      {"left click over the button",
       {{WM_MOUSEMOVE, 25, {}, 14}, {WM_LBUTTONDOWN, 25, {L"down(1)"}, 12}, {WM_LBUTTONUP, 25, {L"click(0)", L"up(0)"}, 10}}},
      {"enter and leave", {{WM_MOUSEMOVE, 25, {}, 14}, {WM_MOUSEMOVE, 150, {}, 10}}},
      {"held, leaves, comes back, released outside",
       {{WM_MOUSEMOVE, 25, {}, 14},
        {WM_LBUTTONDOWN, 25, {L"down(1)"}, 12},
        {WM_MOUSEMOVE, 150, {}, 10},
        {WM_MOUSEMOVE, 25, {}, 14},
        {WM_MOUSEMOVE, 150, {}, 10},
        {WM_LBUTTONUP, 150, {L"up(0)"}, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    CImageButton button(image_);
    button.SetImageFiles(up_, down_, over_);
    button.SetEvent(&sink);
    ASSERT_EQ(Shown(), 10);
    for (const Step& step : c.steps) {
      sink.calls.clear();
      Mouse(step.message, step.x);
      EXPECT_EQ(sink.calls, step.calls) << "message " << step.message << " at " << step.x;
      EXPECT_EQ(Shown(), step.shown) << "message " << step.message << " at " << step.x;
    }
    Mouse(WM_MOUSEMOVE, 150);  // leave the control for the next case
  }
}

TEST_F(ImageControlTest, ButtonWithoutSinkStillSwapsPictures) {
  CImageButton button(image_);
  button.SetImageFiles(up_, down_, over_);
  Mouse(WM_MOUSEMOVE);
  EXPECT_EQ(Shown(), 14);
  Mouse(WM_LBUTTONDOWN);
  EXPECT_EQ(Shown(), 12);
  Mouse(WM_LBUTTONUP);
  EXPECT_EQ(Shown(), 10);
}

TEST_F(ImageControlTest, CheckBoxTogglesOnTheLeftPressOnly) {
  RecordingSink sink;
  CImageCheckBox box(image_);
  box.SetImageFiles(up_, down_);
  box.SetEvent(&sink);
  EXPECT_EQ(Shown(), 10);
  Mouse(WM_RBUTTONDOWN);
  Mouse(WM_RBUTTONUP);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_FALSE(box.Checked());

  Mouse(WM_LBUTTONDOWN);
  EXPECT_EQ(sink.calls, (Calls{L"box(1)"}));
  EXPECT_EQ(Shown(), 12);
  Mouse(WM_LBUTTONUP);  // the release is not hooked
  EXPECT_EQ(Shown(), 12);
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  EXPECT_EQ(sink.calls, (Calls{L"box(1)", L"box(0)"}));
  EXPECT_EQ(Shown(), 10);
  EXPECT_FALSE(box.Checked());
}

// Every state change reads its file again, also when the state stays.
TEST_F(ImageControlTest, CheckBoxReadsItsPictureAgainAtEveryChange) {
  RecordingSink sink;
  CImageCheckBox box(image_);
  box.SetImageFiles(up_, down_);
  box.SetEvent(&sink);
  box.SetChecked(true);
  EXPECT_EQ(Shown(), 12);
  tmp_.Write(L"down.png", testfiles::Png(20, 20));
  box.SetChecked(true);
  EXPECT_EQ(Shown(), 20);
  EXPECT_TRUE(sink.calls.empty());
  // Without a sink the press still toggles.
  box.SetEvent(nullptr);
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  EXPECT_EQ(Shown(), 10);
  EXPECT_FALSE(box.Checked());
}

// A state without a picture, or with one that does not load, keeps what the
// control shows; only a named file is logged, and no box appears.
TEST_F(ImageControlTest, StatePictureThatCannotBeShownKeepsTheCurrentOne) {
  testing::LogCapture log;
  CImageButton button(image_);
  button.SetImageFiles(up_, down_, L"");
  Mouse(WM_MOUSEMOVE);  // over: no file
  EXPECT_EQ(Shown(), 10);
  EXPECT_EQ(log.Text(), L"");
  Mouse(WM_MOUSEMOVE, 150);

  tmp_.Write(L"broken.png", "not a picture");
  CImageCheckBox box(image_);
  box.SetImageFiles(up_, tmp_.File(L"broken.png"));
  box.SetChecked(true);
  EXPECT_EQ(Shown(), 10);
  EXPECT_TRUE(box.Checked());
  EXPECT_TRUE(log.Contains(L"***** Image not loaded: " + tmp_.File(L"broken.png")));
  box.SetImageFiles(tmp_.File(L"missing.png"), down_);
  EXPECT_TRUE(log.Contains(L"***** Image not loaded: " + tmp_.File(L"missing.png")));
  EXPECT_EQ(Shown(), 10);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
}  // namespace vel::effect
