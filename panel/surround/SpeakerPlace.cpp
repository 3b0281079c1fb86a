#include "panel/surround/SpeakerPlace.h"

#include <cwchar>

#include "support/IniValues.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

std::wstring Hex(int v) {
  wchar_t b[16];
  std::swprintf(b, 16, L"0x%X", (unsigned)v);
  return b;
}

}  // namespace

bool FieldNumberWithin(const std::wstring& field, int lo, int hi, bool hexRange, int& value, std::wstring& why) {
  int v = 0;
  const StrictNumber number = TryStrToInt(field, v);
  if (number == StrictNumber::NotANumber) {
    why = L"'" + field + L"' is not a number";
    return false;
  }
  const std::wstring range = hexRange ? Hex(lo) + L".." + Hex(hi) : std::to_wstring(lo) + L".." + std::to_wstring(hi);
  if (number == StrictNumber::OutOfRange) {
    why = field + L" is out of range (outside " + range + L")";
    return false;
  }
  if (v < lo || v > hi) {
    why = field + L" is outside " + range;
    return false;
  }
  value = v;
  return true;
}

std::optional<POINT> SpeakerPlaceOf(std::wstring_view value, std::wstring& why) {
  if (value.empty()) {
    why = L"empty";
    return std::nullopt;
  }
  FieldSlot fields[kSpeakerPlaceFields];
  const int count = SplitFields(value, fields, kSpeakerPlaceFields);
  if (count < kSpeakerPlaceFields) {
    why = L"has " + std::to_wstring(count) + L" fields, not " + std::to_wstring(kSpeakerPlaceFields);
    return std::nullopt;
  }
  int left = 0, top = 0;
  if (!FieldNumberWithin(fields[0], kPlaceCoordinateMin, kPlaceCoordinateMax, false, left, why) ||
      !FieldNumberWithin(fields[1], kPlaceCoordinateMin, kPlaceCoordinateMax, false, top, why))
    return std::nullopt;
  return POINT{left, top};
}

}  // namespace vel::panel
