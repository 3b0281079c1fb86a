// The slider and speaker drags of the main window, served by the hook on the
// application's message stream.
#include <cwchar>
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/ControlTag.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// Exact, case-sensitive comparison against each name in turn.
bool NameIn(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names)
    if (name == n) return true;
  return false;
}

// Controls are recognised by their Name, so a renamed skin image is no longer draggable.
const std::initializer_list<const wchar_t*> kEQSliders = {L"EQ60HzSliderImage", L"EQ300HzSliderImage",
                                                          L"EQ1200HzSliderImage", L"EQ3600HzSliderImage",
                                                          L"EQ12000HzSliderImage"};
const std::initializer_list<const wchar_t*> kEQBars = {L"EQ60HzBarImage", L"EQ300HzBarImage", L"EQ1200HzBarImage",
                                                       L"EQ3600HzBarImage", L"EQ12000HzBarImage"};
const std::initializer_list<const wchar_t*> kEQBarDowns = {L"EQ60HzBarDownImage", L"EQ300HzBarDownImage",
                                                           L"EQ1200HzBarDownImage", L"EQ3600HzBarDownImage",
                                                           L"EQ12000HzBarDownImage"};
const std::initializer_list<const wchar_t*> k3DSliders = {L"D3LBetaSliderImage", L"D3LAlphaSliderImage",
                                                          L"D3RAlphaSliderImage", L"D3RBetaSliderImage"};
const std::initializer_list<const wchar_t*> kSpeakers = {L"VirtualCImage",  L"VirtualSUBImage", L"VirtualLSImage",
                                                         L"VirtualRSImage", L"VirtualLImage",   L"VirtualRImage",
                                                         L"VirtualLBImage", L"VirtualRBImage"};

// The upper limit first, then the lower one.
int Clamp(int value, int low, int high) {
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

}  // namespace

// Sees every message before its control does; moves and button releases go to the drag code from
// any window, while only presses are filtered.
void TAudioMainForm::AppMessageHook(MSG& msg, bool& handled) {
  (void)handled;  // every message also reaches its control
  switch (msg.message) {
    case WM_MOUSEMOVE:
      SliderMouseMove();
      break;
    case WM_LBUTTONDOWN:
      // Only presses on this window (its windowless controls share its
      // window); presses in the About box or other windows are theirs.
      if (HandleAllocated() && msg.hwnd == Handle) SliderMouseDown();
      break;
    case WM_LBUTTONUP:
      SliderMouseUp();
      break;
    default:
      break;
  }
}

void TAudioMainForm::EQDragUpdate(TControl* slider, int top) {
  slider->Top = top;
  const int tag = slider->Tag;
  WriteEQBand(tag, m_iSync);
  const int preset = m_iEQPreset - 1;
  const int band = EQBandOfSliderTag(tag);
  // Stores the slider's offset from the top of its travel for presets 1 to 4 only: with a top of
  // 130 and m_iEQSliderTop of 100, the stored value is 30.
  if (preset >= 0 && preset < 4 && band >= 0) m_iPresetSliderTop[preset][band] = top - m_iEQSliderTop;
  StoreEQPreset(preset);
  RefreshEQ(preset);
}

void TAudioMainForm::MicDragUpdate(TControl* slider, int top) {
  slider->Top = top;
  if (m_iMicSliderRange <= 0) {
    // A skin without slider travel gives no volume to set.
    vel::LogText(L"microphone slider has no travel\n");
    return;
  }
  // A slider at the top of its travel gives 100 and one at the bottom gives 0: with
  // m_iMicSliderTop 100 and a range of 80, a top of 140 gives (100+80-140)*100/80 = 50.
  int percent = (m_iMicSliderTop + m_iMicSliderRange - top) * 100 / m_iMicSliderRange;
  SetMicVolume(percent);
  ReadMicVolume();
}

void TAudioMainForm::SliderMouseDown() {
  if (LEDWindowShowing()) return;
  // The screen position at the press is kept so that SliderMouseMove can apply the cursor's travel
  // since then.
  m_ptDragCursor = MainFormEnv().cursorPos();
  POINT p = ScreenToClient(m_ptDragCursor);
  TControl* c = ControlAtPos(p, true, false, true);
  // Set even for controls that start no drag; SliderMouseMove also requires m_bDragging to be 1.
  m_pDragControl = c;
  if (!c) return;
  // Only EQ bars use this; EQ bar-downs use a different offset.
  TImage* barSlider = FindImageByTag(c->Tag - kBarTagOffset);
  const std::wstring& name = c->Name;
  auto startDrag = [&](int kind) {
    m_bDragging = 1;
    m_ptDragOrigin = POINT{c->Left, c->Top};
    m_iDragMode = kind;
  };
  auto warn = [&](bool processMessages) {
    ShowNotReadyWarning();
    if (processMessages) Application->ProcessMessages();
  };
  if (NameIn(name, kEQSliders)) {
    // Only EQ warnings pump messages afterwards; the other controls just warn.
    if (!m_bDeviceReady) return warn(true);
    startDrag(1);
  } else if (NameIn(name, kEQBars) || NameIn(name, kEQBarDowns)) {
    if (!m_bDeviceReady) return warn(true);
    TImage* slider = NameIn(name, kEQBarDowns) ? FindImageByTag(c->Tag - kBarDownTagOffset) : barSlider;
    if (!slider) return;
    // A click on a bar jumps its slider so that the slider's centre lands on the click, kept
    // within the travel.
    int top = Clamp(p.y - slider->Height / 2, m_iEQSliderTop, m_iEQSliderTop + m_iEQSliderRange);
    EQDragUpdate(slider, top);
  } else if (NameIn(name, k3DSliders)) {
    if (!m_bDeviceReady) return warn(false);
    startDrag(4);
  } else if (name == L"MicSliderImage") {
    if (!m_bDeviceReady) return warn(false);
    startDrag(2);
  } else if (name == L"MicBarImage" || name == L"MicBarDownImage") {
    if (!m_bDeviceReady) return warn(false);
    TImage* slider = Image(L"MicSliderImage");
    if (!slider) return;
    int top = Clamp(p.y - slider->Height / 2, m_iMicSliderTop, m_iMicSliderTop + m_iMicSliderRange);
    MicDragUpdate(slider, top);
  } else if (NameIn(name, kSpeakers)) {
    if (!m_bDeviceReady) return warn(false);
    startDrag(3);
  }
}

void TAudioMainForm::SliderMouseMove() {
  if (LEDWindowShowing() || m_bDragging != 1 || !m_pDragControl) return;
  TControl* c = m_pDragControl;
  POINT cursor = MainFormEnv().cursorPos();
  // Origin plus the cursor's travel since the press, so the control keeps the point where it was
  // grabbed.
  int left = m_ptDragOrigin.x + (cursor.x - m_ptDragCursor.x);
  int top = m_ptDragOrigin.y + (cursor.y - m_ptDragCursor.y);
  switch (m_iDragMode) {
    case 1:
      EQDragUpdate(c, Clamp(top, m_iEQSliderTop, m_iEQSliderTop + m_iEQSliderRange));
      break;
    case 4:
      // 3D sliders use fixed limits of 105 to 225 rather than values from the skin.
      top = Clamp(top, 105, 225);
      c->Top = top;
      Move3DSlider(c->Name, m_i3DAlphaPicture, m_i3DBetaPicture, top);
      WriteLeft3D(m_iSync);
      WriteRight3D(m_iSync);
      Show3DValues();
      break;
    case 2:
      MicDragUpdate(c, Clamp(top, m_iMicSliderTop, m_iMicSliderTop + m_iMicSliderRange));
      break;
    case 3: {
      // The new top-left must lie within m_iVirtualRadius of the centre, or the move is dropped;
      // 64-bit values keep the squares from overflowing.
      long long dx = left - m_iVirtualCenterX, dy = top - m_iVirtualCenterY;
      long long r = m_iVirtualRadius;
      if (dx * dx + dy * dy > r * r) break;
      TImage* field = Image(L"VirtualPicImage");
      if (!field) break;
      const int fl = field->Left, ft = field->Top, fw = field->Width, fh = field->Height;
      POINT place{c->Left, c->Top};
      // Each axis is accepted separately, only if the speaker stays 10 pixels inside the field;
      // otherwise it keeps its current coordinate on that axis.
      if (fl + 10 < left && fl + fw - 10 >= left + c->Width) place.x = left;
      if (top >= ft + 10 && ft + fh - 10 >= top + c->Height) place.y = top;
      SpeakerPlaces places;
      // Only the dragged speaker's place is filled, indexed by its tag's offset from kTagSpeakerL.
      if (IsSpeakerTag(c->Tag)) places[c->Tag - kTagSpeakerL] = place;
      PlaceSpeakersAndSend(places, false);
      break;
    }
    default:
      break;
  }
}

void TAudioMainForm::SliderMouseUp() {
  // While the LED window is showing, a release does not end a drag.
  if (LEDWindowShowing()) return;
  m_bDragging = 0;
  m_pDragControl = nullptr;
}

}  // namespace vel::panel
