// The three LED speed sliders: the place-to-speed rules, the drag of their
// own and the speeds read back from the slider places.
#include <cstdlib>

#include "panel/lighting/LEDLighting.h"
#include "support/LogSink.h"

namespace vel::panel {

// Maps the three LED speed sliders (breathe, rainbow, multi-breathe) to their control names and
// effect and mode numbers, and turns a slider's left edge on its bar into a speed of 1..255.
// LEDDragToPosition clamps a dragged position into the bar and derives the percent and speed from
// it. LEDSpeedFromPlace reads the same speed back from a resting slider, with the two bar ends
// fixed at the extreme speeds. The mouse handlers cache the bar geometry on press, move the slider
// and store the percent and speed while dragging, and on release send the speed only when the
// slider's effect is the current one. The array's order is the slider index used for m_.percent,
// m_.speed, m_.sliderBar and the log lines in SendReleasedSlider.
const LEDSliderNames kLEDSliders[kLEDSliderCount] = {
    {L"ColorBreatheSliderImage", L"ColorBreatheBarImage", L"ColorBreatheSliderUpImage",
     L"ColorBreatheSliderDownImage", L"ColorBreatheCheckImage", L"ColorBreatheCheckUpImage",
     L"ColorBreatheCheckDownImage", kLEDEffectBreathe, kLEDModeBreathe},
    {L"ColorRainbowSliderImage", L"ColorRainbowBarImage", L"ColorRainbowSliderUpImage",
     L"ColorRainbowSliderDownImage", L"ColorRainbowCheckImage", L"ColorRainbowCheckUpImage",
     L"ColorRainbowCheckDownImage", kLEDEffectRainbow, kLEDModeRainbow},
    {L"ColorPulsatingSliderImage", L"ColorPulsatingBarImage", L"ColorPulsatingSliderUpImage",
     L"ColorPulsatingSliderDownImage", L"ColorPulsatingCheckImage", L"ColorPulsatingCheckUpImage",
     L"ColorPulsatingCheckDownImage", kLEDEffectMultiBreathe, kLEDModeMultiBreathe},
};

namespace {

// Percent 1..100 of an offset over the slider's travel.
int PercentOf(int offset, int travel) {
  // Integer division truncates, and travel must be positive, which both callers check first. For
  // example, offset 37 over travel 150 gives 3700 / 150 = 24.
  int percent = offset * 100 / travel;
  if (percent < 1) percent = 1;
  if (percent > 100) percent = 100;
  return percent;
}

int SpeedOfPercent(int percent, int fastRightSide) {
  // Scales 1..100 to 255 with truncation: 1 → 2, 50 → 127, 100 → 255. With fastRightSide 1 the
  // scale is mirrored: 50 → 255 - 127 = 128, and 100 → 0, which is raised back to 1.
  int s = percent * 255 / 100;
  if (s < 1) s = 1;
  if (s > 255) s = 255;
  if (fastRightSide == 1) {
    s = 255 - s;
    if (s < 1) s = 1;
  }
  return s;
}

void LogNoTravel(const wchar_t* slider) {
  vel::LogFormat(L"LED slider %s: the bar is not wider than the slider, the speed stays", slider);
}

}  // namespace

LEDDragPlace LEDDragToPosition(int pos, int barLeft, int barWidth, int sliderWidth, int fastRightSide) {
  LEDDragPlace place;
  // The right clamp runs first, so when the bar is no wider than the slider the left clamp wins
  // and pos ends at barLeft.
  if (pos > barLeft + barWidth - sliderWidth) pos = barLeft + barWidth - sliderWidth;
  if (pos < barLeft) pos = barLeft;
  // Any place right of the bar's left edge is shown 3 pixels further right, while the percent
  // below still uses the unshifted pos.
  place.left = pos != barLeft ? pos + 3 : pos;
  const int travel = barWidth - sliderWidth;
  // With no travel, percent and speed stay empty, and SliderMouseMove then logs and keeps the old
  // speed.
  if (travel <= 0) return place;
  place.percent = PercentOf(std::abs(pos - barLeft), travel);
  place.speed = SpeedOfPercent(*place.percent, fastRightSide);
  return place;
}

std::optional<int> LEDSpeedFromPlace(int left, int barLeft, int barWidth, int sliderWidth, int fastRightSide,
                                     int* percent) {
  // The bar ends are matched before the travel test and give the extreme speeds directly. In those
  // cases, and when there is no travel, *percent is not written. For example, left = barLeft + 75
  // with travel 150 gives 50% and speed 127.
  if (left == barLeft) return fastRightSide == 1 ? 255 : 1;
  if (left == barLeft + barWidth - sliderWidth) return fastRightSide == 1 ? 1 : 255;
  const int travel = barWidth - sliderWidth;
  if (travel <= 0) return std::nullopt;
  const int p = PercentOf(left - barLeft, travel);
  if (percent) *percent = p;
  return SpeedOfPercent(p, fastRightSide);
}

void LEDLighting::ReadLEDSpeedsFromSliders() {
  for (int i = 0; i < kLEDSliderCount; ++i) {
    int left = 0, barLeft = 0, barWidth = 0, sliderWidth = 0;
    // A slider or bar whose bounds cannot be read is skipped, and its speed is kept.
    if (!controls_.Bounds(kLEDSliders[i].slider, left, sliderWidth) ||
        !controls_.Bounds(kLEDSliders[i].bar, barLeft, barWidth))
      continue;
    std::optional<int> speed =
        LEDSpeedFromPlace(left, barLeft, barWidth, sliderWidth, m_.fastRightSide, m_.percent[i]);
    if (speed) *m_.speed[i] = *speed;
    else LogNoTravel(kLEDSliders[i].slider);
  }
}

void LEDLighting::SliderMouseDown(int slider, POINT cursor, bool hit) {
  const LEDSliderNames& names = kLEDSliders[slider];
  int barLeft = 0, barWidth = 0, left = 0, width = 0;
  controls_.Bounds(names.bar, barLeft, barWidth);
  controls_.Bounds(names.slider, left, width);
  // The bar's left and width and the slider's width are cached at press time, and SliderMouseMove
  // uses these instead of asking the controls on each move.
  m_.sliderBar[slider][0] = barLeft;
  m_.sliderBar[slider][1] = barWidth;
  m_.sliderBar[slider][2] = width;
  // The cursor is stored on every press, but a drag starts only on a hit, with the slider's
  // current left as its origin.
  if (!drag) return;
  drag->cursor = cursor;
  if (!hit) return;
  drag->originLeft = left;
  drag->dragging = true;
}

void LEDLighting::SliderMouseMove(int slider, POINT cursor) {
  if (!drag || !drag->dragging) return;
  // The new position is the press-time left plus the cursor's horizontal travel, so the point
  // where the slider was grabbed stays under the cursor.
  const int dx = cursor.x - drag->cursor.x;
  const int barLeft = m_.sliderBar[slider][0], barWidth = m_.sliderBar[slider][1],
            sliderWidth = m_.sliderBar[slider][2];
  const LEDDragPlace place =
      LEDDragToPosition(drag->originLeft + dx, barLeft, barWidth, sliderWidth, m_.fastRightSide);
  // The slider is moved and its place stored even when the bar has no travel; only the percent and
  // speed are then left unchanged.
  controls_.SetLeft(kLEDSliders[slider].slider, place.left);
  *m_.sliderPos[slider] = place.left;
  if (!place.speed) return LogNoTravel(kLEDSliders[slider].slider);
  *m_.percent[slider] = *place.percent;
  *m_.speed[slider] = *place.speed;
}

void LEDLighting::SliderMouseUp(int slider, bool leftButton) {
  // The drag ends before the speed is sent. The speed is sent on every release, while only a
  // left-button release clears the drag.
  EndSliderDrag(leftButton);
  SendReleasedSlider(slider);
}

void LEDLighting::EndSliderDrag(bool leftButton) {
  if (leftButton && drag && drag->dragging) drag->dragging = false;
}

void LEDLighting::SendReleasedSlider(int slider) {
  const LEDSliderNames& names = kLEDSliders[slider];
  // Only the slider of the running effect re-sends. It logs the speed, wakes the worker, pauses
  // 100 ms through the LED pause seam, then calls EffectCheckClick for this slider.
  if (m_.effectMode == names.effect) {
    static const wchar_t* const kLines[kLEDSliderCount] = {
        L"m_iLEDEffectMode == 1, m_iLEDBreatheSpeed = %d", L"m_iLEDEffectMode == 2, m_iLEDRainbowSpeed = %d",
        L"m_iLEDEffectMode == 3, m_iLEDMultiBreatheSpeed = %d"};
    vel::LogFormat(kLines[slider], m_.speed[slider]->load());
    SignalWorker();
    LEDPause(100);
    EffectCheckClick(slider);
  }
}

}  // namespace vel::panel
