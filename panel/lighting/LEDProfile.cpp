// The [LED] keys of a profile into the page's state (LoadLEDUI).
#include <cwchar>
#include <string>
#include <vector>

#include "panel/lighting/LEDLighting.h"
#include "panel/profiles/ProfileFile.h"
#include "support/IniValues.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

int LEDLighting::LoadLEDUI(const std::string& profile) {
  // Each key in turn: an empty value leaves its member and control alone,
  // and so does one the profile's rules reject (logged; the reader of the
  // whole profile has named it already); any other is taken.
  auto read = [&](const wchar_t* key, auto apply) {
    const std::wstring value = ReadIniString(profile, L"LED", key, kIniValueChars);
    if (value.empty()) return;
    for (const ProfileKey& rule : ProfileKeys()) {
      if (std::wcscmp(rule.section, L"LED") != 0 || std::wcscmp(rule.key, key) != 0) continue;
      std::vector<std::wstring> fields;
      int number = 0;
      std::wstring why;
      if (!CheckProfileValue(rule, value, fields, number, why)) {
        vel::LogFormat(L"LoadLEDUI: [LED] %s=%s kept out (%s)", key, value.c_str(), why.c_str());
        return;
      }
      return apply(number);
    }
    apply(StrToInt(value));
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
