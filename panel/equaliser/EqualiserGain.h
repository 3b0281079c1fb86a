#pragma once
// The equaliser band sliders and their 12-bit band gains, both ways. The
// slider's travel runs from the skin's slider top (highest gain) down by the
// skin's travel (lowest gain): the top of the travel gives 2559 (0x9FF), the
// middle 1024 (0x400, flat) and the bottom 512 (0x200). Above the middle the
// gain rises three times as fast as below it. For every travel from 1 to
// 1,024 pixels the two directions are exact inverses.
#include <cstdint>
#include <optional>
#include <string>

namespace vel::panel {

constexpr uint16_t kEqGainFlat = 0x400;
constexpr uint16_t kEqGainMax = 0xFFF;  // 12 significant bits

// The gain of a slider whose top lies at `sliderTop`, on a travel that starts
// at `travelTop` and is `travel` pixels long. No value when the travel is not
// positive (a skin without slider travel): the slider cannot express a gain.
// A slider above or below its travel gives the gain of the nearer end.
std::optional<uint16_t> EqGainFromSliderTop(int sliderTop, int travelTop, int travel);

// The slider's offset from the top of its travel that shows `gain`, kept
// within 0..travel (gains below 512, or above 2559, which only a profile can
// supply, sit at the end of the track). 0 for a travel that is not positive.
int EqSliderOffsetFromGain(uint16_t gain, int travel);

// A band's value label: the raw gain in lower-case hexadecimal, no prefix.
std::wstring EqGainText(uint16_t gain);

}  // namespace vel::panel
