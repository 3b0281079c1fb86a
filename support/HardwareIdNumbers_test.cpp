#include "support/HardwareIdNumbers.h"

#include <gtest/gtest.h>

#include "support/testing/TestSupport.h"

namespace {

struct NumberCase {
  const wchar_t* text;
  const wchar_t* marker;
  WORD number;
};

TEST(HexNumberAfter, ReadsUpToFourCharactersAfterTheFirstMarker) {
  const NumberCase cases[] = {
      {L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00", L"VID_", 0xF47C},
      {L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00", L"PID_", 0x47C1},
      {L"HID\\PID_47C1", L"PID_", 0x47C1},  // each marker stands on its own
      {L"USB\\VID_f47c", L"VID_", 0xF47C},
      {L"USB\\VID_12&VID_34", L"VID_", 0x12},  // the first marker
      {L"USB\\VID_12345", L"VID_", 0x1234},
      {L"USB\\VID_F4", L"VID_", 0xF4},         // what is left of the text
      {L"USB\\VID_", L"VID_", 0},
      // Missing marker (the marker's case counts).
      {L"ROOT\\WINE\\0000", L"VID_", 0},
      {L"usb\\vid_f47c", L"VID_", 0},
      {L"", L"VID_", 0},
      // Malformed digits: reading stops at the first non-digit; blanks, a
      // sign and "0x" belong to the number.
      {L"USB\\VID_12G4", L"VID_", 0x12},
      {L"USB\\VID_ZZZZ", L"VID_", 0},
      {L"USB\\VID_ 1F&", L"VID_", 0x1F},
      {L"USB\\VID_0x1F", L"VID_", 0x1F},
      {L"USB\\VID_-001", L"VID_", 0xFFFF},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(vel::HexNumberAfter(c.text, c.marker), c.number)
        << vel::testing::ToUtf8(c.text) << " " << vel::testing::ToUtf8(c.marker);
}

}  // namespace
