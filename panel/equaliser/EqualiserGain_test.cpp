// Band slider position <-> 12-bit band gain.
#include "panel/equaliser/EqualiserGain.h"

#include <gtest/gtest.h>

namespace vel::panel {
namespace {

TEST(EqualiserGain, TravelEndsMiddleAndTheSteeperUpperHalf) {
  struct Case {
    int offset;  // from the top of a 150-pixel travel starting at 100
    uint16_t gain;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, 2559, L"9ff"},   // top
      {75, 1024, L"400"},  // middle: flat
      {150, 512, L"200"},  // bottom
      {74, 1044, L"414"},  // one pixel above the middle: three times as fast
      {73, 1065, L"429"},
      {76, 1018, L"3fa"},  // one pixel below: single speed
  };
  for (const Case& c : cases) {
    std::optional<uint16_t> gain = EqGainFromSliderTop(100 + c.offset, 100, 150);
    ASSERT_TRUE(gain) << c.offset;
    EXPECT_EQ(*gain, c.gain) << c.offset;
    EXPECT_EQ(EqGainText(*gain), c.text) << c.offset;
    EXPECT_EQ(EqSliderOffsetFromGain(c.gain, 150), c.offset) << c.gain;
  }
}

// A gain made from a slider position is shown at that same position, for
// every travel a skin can give and every position on it.
TEST(EqualiserGain, BothDirectionsAreInversesOverEveryTravelAndPosition) {
  for (int travel = 1; travel <= 1024; ++travel) {
    for (int offset = 0; offset <= travel; ++offset) {
      std::optional<uint16_t> gain = EqGainFromSliderTop(37 + offset, 37, travel);
      ASSERT_TRUE(gain);
      ASSERT_GE(*gain, 512);
      ASSERT_LE(*gain, 2559);
      ASSERT_EQ(EqSliderOffsetFromGain(*gain, travel), offset) << "travel " << travel << " gain " << *gain;
    }
  }
}

TEST(EqualiserGain, NoTravelNeverDivides) {
  EXPECT_FALSE(EqGainFromSliderTop(100, 100, 0));
  EXPECT_FALSE(EqGainFromSliderTop(100, 100, -20));
  EXPECT_EQ(EqSliderOffsetFromGain(0x400, 0), 0);
  EXPECT_EQ(EqSliderOffsetFromGain(0x400, -5), 0);
}

// Gains only a profile can give stay on the track.
TEST(EqualiserGain, GainsBeyondTheTravelSitAtItsEnds) {
  EXPECT_EQ(EqSliderOffsetFromGain(0, 150), 150);
  EXPECT_EQ(EqSliderOffsetFromGain(511, 150), 150);
  EXPECT_EQ(EqSliderOffsetFromGain(0xFFF, 150), 0);
  EXPECT_EQ(EqGainText(0xFFF), L"fff");
  // A slider off its track counts as at the nearer end.
  EXPECT_EQ(EqGainFromSliderTop(-500, 100, 150), std::optional<uint16_t>(2559));
  EXPECT_EQ(EqGainFromSliderTop(900, 100, 150), std::optional<uint16_t>(512));
  EXPECT_EQ(EqGainText(0), L"0");
}

}  // namespace
}  // namespace vel::panel
