#include "panel/equaliser/EqualiserGain.h"

#include <cwchar>

namespace vel::panel {

std::optional<uint16_t> EqGainFromSliderTop(int sliderTop, int travelTop, int travel) {
  if (travel <= 0) return std::nullopt;
  // A slider off its track (a skin can place it there) counts as at the
  // nearer end, so the gain keeps within 512..2559.
  int64_t offset = static_cast<int64_t>(sliderTop) - travelTop;
  if (offset < 0) offset = 0;
  if (offset > travel) offset = travel;
  // Truncating toward zero.
  const int32_t q = static_cast<int32_t>(offset * 1024 / travel);
  uint16_t g = static_cast<uint16_t>(1536 - q);
  if (g > 1024) g = static_cast<uint16_t>((g - 1024) * 3 + 1023);
  return g;
}

int EqSliderOffsetFromGain(uint16_t gain, int travel) {
  if (travel <= 0) return 0;
  int d = gain;
  if (d > 1024) d = (d - 1023) / 3 + 1024;
  const long long offset = travel - static_cast<long long>(d - 512) * travel / 1024;
  if (offset < 0) return 0;
  if (offset > travel) return travel;
  return static_cast<int>(offset);
}

std::wstring EqGainText(uint16_t gain) {
  wchar_t text[8];
  std::swprintf(text, 8, L"%x", static_cast<unsigned>(gain));
  return text;
}

}  // namespace vel::panel
