// The LED page's state shown and sent: ApplyLEDPage and its senders, LED off,
// the check handlers, the swatches and the LED tab.
#include "panel/lighting/LEDLighting.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// Shows the LED page's state on its controls and sends it to the vendor library. The click
// handlers set the shared members first and then call ApplyLEDPage, which redraws the checks,
// places the sliders, pauses and runs the three senders. Each sender acts only when its own member
// selects it. EffectCheckClick and LEDOffCheckClick then send their mode once more, so each of
// those clicks reaches the device twice.
constexpr const wchar_t* kLEDOffCheck = L"ColorLEDOffCheckImage";
constexpr const wchar_t* kLEDOffUp = L"ColorLEDOffCheckUpImage";
constexpr const wchar_t* kLEDOffDown = L"ColorLEDOffCheckDownImage";
constexpr const wchar_t* kSingleCheck = L"ColorSingleCheckImage";
constexpr const wchar_t* kSingleUp = L"ColorSingleCheckUpImage";
constexpr const wchar_t* kSingleDown = L"ColorSingleCheckDownImage";

}  // namespace

void LEDLighting::ShowCheck(const wchar_t* control, const wchar_t* up, const wchar_t* down, bool isDown) {
  controls_.ShowPicture(control, isDown ? down : up);
}

void LEDLighting::ShowEffectPictures(int effect) {
  for (const LEDSliderNames& s : kLEDSliders) {
    const bool down = s.effect == effect;
    ShowCheck(s.check, s.checkUpKey, s.checkDownKey, down);
    ShowCheck(s.slider, s.upKey, s.downKey, down);
  }
}

// Nothing is drawn or sent in page mode 0. When LED off is set, the off mode goes out first and
// the effect is cleared, so none of the senders below fires.
void LEDLighting::ApplyLEDPage() {
  if (m_.pageMode == 0) return;
  // If Bounds finds no bar, its left stays 0 and that slider is not held back.
  int barLeft[kLEDSliderCount] = {};
  for (int i = 0; i < kLEDSliderCount; ++i) {
    int width = 0;
    controls_.Bounds(kLEDSliders[i].bar, barLeft[i], width);
  }
  m_.zone = 0;
  if (m_.ledOff == 1) {
    ShowCheck(kLEDOffCheck, kLEDOffUp, kLEDOffDown, true);
    m_.mode = kLEDModeOff;
    vendor_.Mode(m_.address, 0, kLEDModeOff, 1, m_.param);
    m_.effectMode = kLEDEffectNone;
    m_.singleColor = 0;
  } else {
    ShowCheck(kLEDOffCheck, kLEDOffUp, kLEDOffDown, false);
  }
  controls_.ProcessMessages();
  ShowEffectPictures(m_.effectMode);
  // If no slider matches the effect, the mode is left as it was.
  for (const LEDSliderNames& s : kLEDSliders) {
    if (s.effect != m_.effectMode) continue;
    m_.singleColor = 0;
    m_.mode = s.mode;
  }
  for (int i = 0; i < kLEDSliderCount; ++i) {
    const int pos = *m_.sliderPos[i];
    // Sliders are held back only at the left: a place of 40 on a bar at 100 becomes 100, while 900
    // is kept.
    controls_.SetLeft(kLEDSliders[i].slider, pos < barLeft[i] ? barLeft[i] : pos);
  }
  ShowCheck(kSingleCheck, kSingleUp, kSingleDown, m_.singleColor == 1);
  controls_.ProcessMessages();
  // This pause runs on every pass in page mode 1, even when no sender goes on to send.
  LEDPause(100);
  ApplySingleColorLED();
  ApplyBreatheLED();
  ApplyRainbowOrMultiBreatheLED();
  controls_.ProcessMessages();
}

// Sends the mode first, then the colour after 100 ms.
void LEDLighting::ApplySingleColorLED() {
  if (m_.singleColor != 1) return;
  m_.mode = kLEDModeSingleColor;
  m_.zone = 0;
  vendor_.Mode(m_.address, 0, kLEDModeSingleColor, 0, m_.param);
  LEDPause(100);
  vendor_.SingleColor(m_.address, LEDColorZone(m_.zone.load()), kLEDModeSingleColor, m_.single, m_.param);
}

// Same pattern as the single colour, but with the breathe slider's speed and the breathe colour.
void LEDLighting::ApplyBreatheLED() {
  if (m_.effectMode != kLEDEffectBreathe) return;
  m_.mode = kLEDModeBreathe;
  m_.zone = 0;
  vendor_.Mode(m_.address, 0, kLEDModeBreathe, m_.speed[kLEDSliderBreathe]->load(), m_.param);
  LEDPause(100);
  vendor_.SingleColor(m_.address, LEDColorZone(m_.zone.load()), kLEDModeBreathe, m_.breathe, m_.param);
}

// Rainbow and multi-breathe send only their mode and slider speed; no colour goes out.
void LEDLighting::ApplyRainbowOrMultiBreatheLED() {
  int slider = -1;
  if (m_.effectMode == kLEDEffectRainbow) slider = kLEDSliderRainbow;
  else if (m_.effectMode == kLEDEffectMultiBreathe) slider = kLEDSliderMultiBreathe;
  if (slider < 0) return;
  m_.mode = kLEDSliders[slider].mode;
  m_.zone = 0;
  vendor_.Mode(m_.address, 0, kLEDSliders[slider].mode, m_.speed[slider]->load(), m_.param);
}

void LEDLighting::TurnLEDOff() {
  m_.mode = kLEDModeOff;
  vendor_.Mode(m_.address, 0, kLEDModeOff, 1, m_.param);
  LEDPause(50);
}

// Unlike the senders, this pauses after the call, so each effect click ends with a 100 ms wait.
void LEDLighting::SendEffectMode(int slider) {
  m_.mode = kLEDSliders[slider].mode;
  m_.zone = 0;
  vendor_.Mode(m_.address, 0, kLEDSliders[slider].mode, m_.speed[slider]->load(), m_.param);
  LEDPause(100);
}

// Clearing LED off before ApplyLEDPage lets the effect's sender run there; SendEffectMode then
// repeats the same mode.
void LEDLighting::EffectCheckClick(int slider) {
  m_.effectMode = kLEDSliders[slider].effect;
  m_.ledOff = 0;
  ApplyLEDPage();
  SendEffectMode(slider);
}

// ApplyLEDPage already sends the off mode and pauses 100 ms; the send here repeats it without a
// pause afterwards.
void LEDLighting::LEDOffCheckClick() {
  ShowCheck(kLEDOffCheck, kLEDOffUp, kLEDOffDown, true);
  m_.ledOff = 1;
  ApplyLEDPage();
  m_.mode = kLEDModeOff;
  vendor_.Mode(m_.address, 0, kLEDModeOff, 1, m_.param);
}

// Clearing the effect means that, within ApplyLEDPage, only ApplySingleColorLED sends.
void LEDLighting::SingleCheckClick() {
  ShowCheck(kSingleCheck, kSingleUp, kSingleDown, true);
  m_.singleColor = 1;
  m_.ledOff = 0;
  m_.effectMode = kLEDEffectNone;
  ApplyLEDPage();
}

void LEDLighting::PageTabClick() {
  if (m_.pageMode == 1) ApplyLEDPage();
  else controls_.OpenLEDWindow();
}

// The highlight moves before the dialog runs, so a cancelled or black choice still moves it. Black
// (0) is treated as no choice.
void LEDLighting::SwatchMouseDown(int tag) {
  controls_.SetSwatchPen(m_.selectedShapeTag, clBlack, 1);
  m_.selectedShapeTag = tag;
  controls_.SetSwatchPen(tag, kLEDSwatchHighlight, 3);
  const std::optional<TColor> chosen = controls_.ChooseColor();
  if (!chosen || *chosen == 0) return;
  const TColor color = *chosen;
  if (tag >= kTagLEDSwatchFirst && tag <= kTagLEDSwatchLast) {
    // Palette tags map to slots from 0, and the library's index is one higher: tag 153 gives slot
    // 2 and index 3.
    const int slot = tag - kTagLEDSwatchFirst;
    controls_.SetSwatchBrush(tag, color);
    m_.palette[slot] = color;
    m_.userColors |= LEDUserPaletteBit(slot);
    vendor_.Color(m_.address, LEDColorZone(m_.zone.load()), slot + 1, color, m_.param);
  } else if (tag == kTagLEDBreatheSwatch) {
    m_.mode = kLEDModeBreathe;
    controls_.SetSwatchBrush(tag, color);
    m_.breathe = color;
    m_.userColors |= kLEDUserBreathe;
    vendor_.SingleColor(m_.address, LEDColorZone(m_.zone.load()), kLEDModeBreathe, color, m_.param);
  } else if (tag == kTagLEDSingleSwatch) {
    m_.mode = kLEDModeSingleColor;
    controls_.SetSwatchBrush(tag, color);
    m_.single = color;
    m_.userColors |= kLEDUserSingle;
    vendor_.SingleColor(m_.address, LEDColorZone(m_.zone.load()), kLEDModeSingleColor, color, m_.param);
  }
}

// Each bar's control name doubles as its own skin key.
void LEDLighting::ApplyLEDSkin() {
  for (const LEDSliderNames& s : kLEDSliders) {
    controls_.ShowPicture(s.bar, s.bar);
    controls_.ShowPicture(s.slider, s.upKey);
    controls_.ShowPicture(s.check, s.checkUpKey);
  }
  controls_.ShowPicture(kSingleCheck, kSingleUp);
  controls_.ShowPicture(kLEDOffCheck, kLEDOffUp);
}

}  // namespace vel::panel
