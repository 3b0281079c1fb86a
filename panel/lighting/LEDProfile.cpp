// The [LED] keys of a profile into the page's state (LoadLEDUI).
#include <optional>
#include <string>

#include "panel/lighting/LEDLighting.h"
#include "panel/profiles/ProfileFile.h"
#include "support/LogSink.h"

namespace vel::panel {

int LEDLighting::LoadLEDUI(const std::string& profile) {
  // Each key in turn: an empty value leaves its member and control alone,
  // and so does one the profile's rules reject (the read of the whole
  // profile has logged it); any other is taken.
  const ProfileCheck check = ProfileCheck::Of(profile, L"LED", false);
  auto read = [&](const wchar_t* key, auto apply) {
    if (const std::optional<int> value = check.Number(L"LED", key)) apply(*value);
  };
  read(L"LEDPageMode", [&](int v) { m_.pageMode = v; });
  read(L"LEDOff", [&](int v) {
    m_.ledOff = v;
    ShowCheck(L"ColorLEDOffCheckImage", L"ColorLEDOffCheckUpImage", L"ColorLEDOffCheckDownImage", v == 1);
  });
  read(L"LEDSingleColor", [&](int v) {
    m_.singleColor = v;
    ShowCheck(L"ColorSingleCheckImage", L"ColorSingleCheckUpImage", L"ColorSingleCheckDownImage", v == 1);
  });
  read(L"LEDEffectMode", [&](int v) {
    m_.effectMode = v;
    ShowEffectPictures(v);
  });
  read(L"LEDBreatheSpeed", [&](int v) { *m_.speed[kLEDSliderBreathe] = v; });
  read(L"LEDRainbowSpeed", [&](int v) { *m_.speed[kLEDSliderRainbow] = v; });
  read(L"LEDMultiBreatheSpeed", [&](int v) { *m_.speed[kLEDSliderMultiBreathe] = v; });
  read(L"LEDBreatheSliderPos", [&](int v) { *m_.sliderPos[kLEDSliderBreathe] = v; });
  read(L"LEDRainbowSliderPos", [&](int v) { *m_.sliderPos[kLEDSliderRainbow] = v; });
  read(L"LEDMultiBreatheSliderPos", [&](int v) { *m_.sliderPos[kLEDSliderMultiBreathe] = v; });
  read(L"LEDSingleColorRGB", [&](int v) {
    m_.single = v;
    m_.userColors |= kLEDUserSingle;
    controls_.SetSwatchBrush(kTagLEDSingleSwatch, v);
  });
  read(L"LEDBreatheColorRGB", [&](int v) {
    m_.breathe = v;
    m_.userColors |= kLEDUserBreathe;
    controls_.SetSwatchBrush(kTagLEDBreatheSwatch, v);
  });
  for (int slot = 0; slot < 7; ++slot) {
    const std::wstring key = L"LEDColor" + std::to_wstring(slot + 1) + L"RGB";
    read(key.c_str(), [&](int v) {
      m_.palette[slot] = v;
      m_.userColors |= LEDUserPaletteBit(slot);
      controls_.SetSwatchBrush(kTagLEDSwatchFirst + slot, v);
    });
  }
  read(L"LEDFastRightSide", [&](int v) { m_.fastRightSide = v; });
  if (m_.deviceReady && m_.pageMode == 1) {
    vel::LogText(L"LoadLEDUI, SetEvent");
    SignalWorker();
  }
  return 0;
}

}  // namespace vel::panel
