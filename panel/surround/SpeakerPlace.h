#pragma once
// A speaker's place as profiles keep it: "Left,Top", the Left and Top of the
// speaker's image on the virtual 7.1 field. The profiles' reader and the
// page's default layout take a place by this one rule.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace vel::panel {

// The range of a speaker's Left and Top: the coordinates a control can take
// on the window (16 bits). A place outside it is no place on the 7.1 field.
constexpr int kPlaceCoordinateMin = -32768;
constexpr int kPlaceCoordinateMax = 32767;
// The fields a speaker's reader has room for: Left and Top.
constexpr int kSpeakerPlaceFields = 2;

// One number of a profile value, as a speaker's Left and Top are: the strict
// conversion (decimal, or hexadecimal with the "0x" prefix) within [lo, hi].
// False with the reason in `why` otherwise; `hexRange` writes the range there
// in hexadecimal. The profiles' other keys are read by it too.
bool FieldNumberWithin(const std::wstring& field, int lo, int hi, bool hexRange, int& value, std::wstring& why);

// The place a speaker value gives: its first two fields (more are not read),
// each a number within the 16-bit coordinates. Nothing, with the reason in
// `why`, for an empty value, one with fewer fields, or a field that is not
// such a number.
std::optional<POINT> SpeakerPlaceOf(std::wstring_view value, std::wstring& why);

}  // namespace vel::panel
