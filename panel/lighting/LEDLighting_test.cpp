// The LED page without a window: its state in a struct of the test's own,
// its controls a small fake, its calls going to the stand-in vendor library,
// whose journal (with the pauses placed among the calls) is what the tests
// read.
#include "panel/lighting/LEDLighting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "panel/lighting/LEDTrace_testing.h"
#include "support/IniValues.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using testing_led::LEDTrace;
using testing_led::Lines;
using testing_led::StandinTable;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The window's LED members with their start values.
struct LEDState {
  int pageMode = 1, ledOff = 0, singleColor = 0, effectMode = 0;
  std::atomic<int> mode{1};
  std::atomic<int> speed[3] = {1, 1, 1};
  int percent[3] = {}, sliderPos[3] = {};
  int sliderBar[3][3] = {};
  int fastRightSide = 0;
  std::atomic<TColor> palette[7] = {0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFF0000, 0xFF00FF};
  TColor single = 0x0000FF, breathe = 0x0000FF;
  int userColors = 0, selectedShapeTag = 151;
  BYTE address = 58;
  std::atomic<BYTE> zone{0};
  int param = 50;
  std::atomic<int> palettePending{1};
  int deviceReady = 1;
  HANDLE event = nullptr, thread = nullptr;
  std::vector<std::unique_ptr<LEDWorker>> workers;

  LEDMembers Members() {
    return LEDMembers{pageMode,      ledOff,      singleColor,
                      effectMode,    mode,        {&speed[0], &speed[1], &speed[2]},
                      {&percent[0], &percent[1], &percent[2]},
                      {&sliderPos[0], &sliderPos[1], &sliderPos[2]},
                      sliderBar,     fastRightSide, palette,
                      single,        breathe,     userColors,
                      selectedShapeTag, address,  zone,
                      param,         palettePending, deviceReady,
                      event,         thread,      workers};
  }
  ~LEDState() {
    for (auto& w : workers) w->Stop();
    if (event) CloseHandle(event);
    if (thread) CloseHandle(thread);
  }
};

// The page's controls: places by name, the picture each shows (its skin
// key), swatch pens and brushes, scripted colour-dialog answers.
class FakeControls : public LEDControls {
 public:
  FakeControls() {
    // Bars 143 wide at 100, sliders 20 wide.
    for (const LEDSliderNames& s : kLEDSliders) {
      places[s.bar] = {100, 143};
      places[s.slider] = {100, 20};
    }
  }
  void ShowPicture(const wchar_t* control, const wchar_t* skinKey) override { shown[control] = skinKey; }
  bool Bounds(const wchar_t* control, int& left, int& width) override {
    auto it = places.find(control);
    if (it == places.end()) return false;
    left = it->second.first;
    width = it->second.second;
    return true;
  }
  void SetLeft(const wchar_t* control, int left) override { places[control].first = left; }
  void ProcessMessages() override {}
  void SetSwatchPen(int tag, TColor color, int width) override { pens[tag] = {color, width}; }
  void SetSwatchBrush(int tag, TColor color) override { brushes[tag] = color; }
  std::optional<TColor> ChooseColor() override {
    ++dialogs;
    std::optional<TColor> answer = answers.empty() ? std::nullopt : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  void OpenLEDWindow() override { ++ledWindows; }

  std::map<std::wstring, std::pair<int, int>> places;
  std::map<std::wstring, std::wstring> shown;
  std::map<int, std::pair<TColor, int>> pens;
  std::map<int, TColor> brushes;
  std::vector<std::optional<TColor>> answers;
  int dialogs = 0, ledWindows = 0;
};

class LEDLightingTest : public ::testing::Test {
 protected:
  LEDLighting Page() {
    LEDLighting page(state_.Members(), controls_, LEDVendor(&StandinTable()));
    page.drag = &drag_;
    return page;
  }
  LEDState state_;
  FakeControls controls_;
  LEDLighting::Drag drag_;
  LEDTrace trace_;
};

// ---- Speeds ------------------------------------------------------------------

TEST(LEDSpeedTest, DragPlacesAndSpeeds) {
  struct Case {
    int pos, barLeft, barWidth, sliderWidth, fast;
    int left, percent, speed;
  } cases[] = {
      {100, 100, 143, 20, 0, 100, 1, 2},    // fully left
      {500, 100, 143, 20, 0, 226, 100, 255},  // fully right: clamped to 223, plus 3
      {100, 100, 143, 20, 1, 100, 1, 253},  // reversed scale
      {500, 100, 143, 20, 1, 226, 100, 1},
      {161, 100, 143, 20, 0, 164, 49, 124},  // 61 pixels in: 6100 / 123 = 49
      {40, 100, 143, 20, 0, 100, 1, 2},     // left of the bar: its left end
  };
  for (const Case& c : cases) {
    LEDDragPlace place = LEDDragToPosition(c.pos, c.barLeft, c.barWidth, c.sliderWidth, c.fast);
    EXPECT_EQ(place.left, c.left) << c.pos << " fast " << c.fast;
    EXPECT_EQ(place.percent, c.percent) << c.pos << " fast " << c.fast;
    EXPECT_EQ(place.speed, c.speed) << c.pos << " fast " << c.fast;
  }
}

TEST(LEDSpeedTest, SpeedsReadFromSliderPlaces) {
  struct Case {
    int left, fast;
    std::optional<int> speed;
  } cases[] = {
      {100, 0, 1}, {100, 1, 255},   // at the bar's left end
      {223, 0, 255}, {223, 1, 1},   // at its right end
      {226, 0, 255}, {226, 1, 1},   // where a drag to the right end leaves it
      {164, 0, 132},                // the 61-pixel drag read back: 52 %
      {164, 1, 123},
  };
  for (const Case& c : cases) {
    int percent = 0;
    EXPECT_EQ(LEDSpeedFromPlace(c.left, 100, 143, 20, c.fast, &percent), c.speed) << c.left << " fast " << c.fast;
  }
  int percent = 0;
  LEDSpeedFromPlace(164, 100, 143, 20, 0, &percent);
  EXPECT_EQ(percent, 52);
}

TEST(LEDSpeedTest, BarNotWiderThanItsSliderGivesNoSpeed) {
  for (int barWidth : {20, 12}) {
    LEDDragPlace place = LEDDragToPosition(130, 100, barWidth, 20, 0);
    EXPECT_FALSE(place.speed.has_value()) << barWidth;
    EXPECT_FALSE(LEDSpeedFromPlace(105, 100, barWidth, 20, 0, nullptr).has_value()) << barWidth;
  }
}

TEST_F(LEDLightingTest, DragSetsSpeedWithoutSendingAndReadBackDiffers) {
  LEDLighting page = Page();
  page.SliderMouseDown(kLEDSliderBreathe, POINT{500, 300}, true);
  EXPECT_TRUE(drag_.dragging);
  EXPECT_THAT(state_.sliderBar[0], ElementsAre(100, 143, 20));
  page.SliderMouseMove(kLEDSliderBreathe, POINT{561, 340});  // vertical motion is ignored
  EXPECT_EQ(state_.speed[0], 124);
  EXPECT_EQ(state_.percent[0], 49);
  EXPECT_EQ(state_.sliderPos[0], 164);
  EXPECT_EQ(controls_.places[L"ColorBreatheSliderImage"].first, 164);
  EXPECT_TRUE(trace_.Take().empty());  // nothing goes out while dragging
  // Released with another effect selected: the drag ends, nothing is sent.
  state_.effectMode = kLEDEffectRainbow;
  page.SliderMouseUp(kLEDSliderBreathe, true);
  EXPECT_FALSE(drag_.dragging);
  EXPECT_TRUE(trace_.Take().empty());
  page.SliderMouseMove(kLEDSliderBreathe, POINT{600, 300});
  EXPECT_EQ(state_.speed[0], 124);
  // The place read back gives another speed.
  page.ReadLEDSpeedsFromSliders();
  EXPECT_EQ(state_.speed[0], 132);
  EXPECT_EQ(state_.speed[1], 1);  // the rainbow slider sits at its bar's left end
}

TEST_F(LEDLightingTest, SliderOnABarNoWiderKeepsItsSpeedAndSaysWhy) {
  controls_.places[L"ColorRainbowBarImage"] = {100, 20};
  state_.speed[1] = 77;
  testing::LogCapture log;
  LEDLighting page = Page();
  page.SliderMouseDown(kLEDSliderRainbow, POINT{0, 0}, true);
  page.SliderMouseMove(kLEDSliderRainbow, POINT{5, 0});
  EXPECT_EQ(state_.speed[1], 77);
  EXPECT_TRUE(log.Contains(L"LED slider ColorRainbowSliderImage: the bar is not wider than the slider"));
}

TEST_F(LEDLightingTest, ReleaseOfTheSelectedEffectsSliderSignalsAndSendsItsMode) {
  state_.effectMode = kLEDEffectRainbow;
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  testing::LogCapture log;
  LEDLighting page = Page();
  page.SliderMouseDown(kLEDSliderRainbow, POINT{0, 0}, true);
  page.SliderMouseMove(kLEDSliderRainbow, POINT{500, 0});
  page.SliderMouseUp(kLEDSliderRainbow, true);
  EXPECT_TRUE(log.Contains(L"m_iLEDEffectMode == 2, m_iLEDRainbowSpeed = 255"));
  EXPECT_EQ(WaitForSingleObject(state_.event, 0), WAIT_OBJECT_0);  // the worker's signal
  EXPECT_THAT(trace_.Take(), ElementsAre(L"pause 100",                          // after the signal
                                         L"pause 100", L"Mode(58,0,5,255,50)",  // inside ApplyLEDPage
                                         L"Mode(58,0,5,255,50)", L"pause 100"));  // the check's own send
  EXPECT_EQ(state_.mode, kLEDModeRainbow);
}

// ---- Checks --------------------------------------------------------------------

TEST_F(LEDLightingTest, EffectClickSendsItsModeTwice) {
  state_.speed[0] = 40;
  state_.speed[1] = 50;
  state_.speed[2] = 60;
  state_.breathe = 0x336699;
  struct Case {
    int slider;
    Lines sends;
  } cases[] = {
      {kLEDSliderBreathe,
       {L"pause 100", L"Mode(58,0,4,40,50)", L"pause 100", L"SingleColor(58,1,4,153,102,51,50)", L"Mode(58,0,4,40,50)",
        L"pause 100"}},
      {kLEDSliderRainbow, {L"pause 100", L"Mode(58,0,5,50,50)", L"Mode(58,0,5,50,50)", L"pause 100"}},
      {kLEDSliderMultiBreathe, {L"pause 100", L"Mode(58,0,6,60,50)", L"Mode(58,0,6,60,50)", L"pause 100"}},
  };
  for (const auto& c : cases) {
    state_.ledOff = 1;
    state_.singleColor = 1;
    Page().EffectCheckClick(c.slider);
    EXPECT_EQ(trace_.Take(), c.sends) << c.slider;
    EXPECT_EQ(state_.ledOff, 0);
    EXPECT_EQ(state_.singleColor, 0);
    EXPECT_EQ(state_.mode, kLEDSliders[c.slider].mode);
    // The chosen effect's check and slider show Down, the others Up.
    for (const LEDSliderNames& s : kLEDSliders) {
      const bool down = s.effect == kLEDSliders[c.slider].effect;
      EXPECT_EQ(controls_.shown[s.check], down ? s.checkDownKey : s.checkUpKey);
      EXPECT_EQ(controls_.shown[s.slider], down ? s.downKey : s.upKey);
    }
    EXPECT_EQ(controls_.shown[L"ColorLEDOffCheckImage"], L"ColorLEDOffCheckUpImage");
    EXPECT_EQ(controls_.shown[L"ColorSingleCheckImage"], L"ColorSingleCheckUpImage");
  }
}

TEST_F(LEDLightingTest, LEDOffSendsModeOneTwiceThenSingleColourSendsModeTwoAndTheColour) {
  state_.effectMode = kLEDEffectBreathe;
  state_.single = 0x00C080;  // R 0x80, G 0xC0, B 0
  LEDLighting page = Page();
  page.LEDOffCheckClick();
  EXPECT_THAT(trace_.Take(), ElementsAre(L"Mode(58,0,1,1,50)", L"pause 100", L"Mode(58,0,1,1,50)"));
  EXPECT_EQ(state_.effectMode, kLEDEffectNone);
  EXPECT_EQ(state_.singleColor, 0);
  EXPECT_EQ(state_.mode, kLEDModeOff);
  EXPECT_EQ(controls_.shown[L"ColorLEDOffCheckImage"], L"ColorLEDOffCheckDownImage");
  EXPECT_EQ(controls_.shown[L"ColorBreatheCheckImage"], L"ColorBreatheCheckUpImage");

  page.SingleCheckClick();
  EXPECT_THAT(trace_.Take(),
              ElementsAre(L"pause 100", L"Mode(58,0,2,0,50)", L"pause 100", L"SingleColor(58,1,2,128,192,0,50)"));
  EXPECT_EQ(state_.ledOff, 0);
  EXPECT_EQ(state_.mode, kLEDModeSingleColor);
  EXPECT_EQ(controls_.shown[L"ColorSingleCheckImage"], L"ColorSingleCheckDownImage");
  EXPECT_EQ(controls_.shown[L"ColorLEDOffCheckImage"], L"ColorLEDOffCheckUpImage");
}

TEST_F(LEDLightingTest, ApplyLEDPagePlacesSlidersNoFurtherLeftThanTheirBars) {
  state_.sliderPos[0] = 40;   // left of its bar
  state_.sliderPos[1] = 164;
  state_.sliderPos[2] = 900;  // no upper limit
  Page().ApplyLEDPage();
  EXPECT_EQ(controls_.places[L"ColorBreatheSliderImage"].first, 100);
  EXPECT_EQ(controls_.places[L"ColorRainbowSliderImage"].first, 164);
  EXPECT_EQ(controls_.places[L"ColorPulsatingSliderImage"].first, 900);
  EXPECT_THAT(trace_.Take(), ElementsAre(L"pause 100"));  // nothing selected: nothing sent
  // Page mode 0: nothing at all.
  state_.pageMode = 0;
  state_.ledOff = 1;
  Page().ApplyLEDPage();
  EXPECT_TRUE(trace_.Take().empty());
}

TEST_F(LEDLightingTest, TurnLEDOffSendsModeOneAndWaits) {
  state_.mode = kLEDModeRainbow;
  Page().TurnLEDOff();
  EXPECT_THAT(trace_.Take(), ElementsAre(L"Mode(58,0,1,1,50)", L"pause 50"));
  EXPECT_EQ(state_.mode, kLEDModeOff);
}

// ---- Swatches ------------------------------------------------------------------

TEST_F(LEDLightingTest, SwatchesSendTheChosenColourAndBlackOrCancelOnlyMoveTheHighlight) {
  struct Case {
    int tag;
    std::optional<TColor> answer;
    Lines sends;
    int mode;  // after the click
  } cases[] = {
      {153, 0x102030, {L"Color(58,1,3,48,32,16,50)"}, 1},
      {157, 0xFF00FF, {L"Color(58,1,7,255,0,255,50)"}, 1},
      {183, 0x0000FF, {L"SingleColor(58,1,4,255,0,0,50)"}, kLEDModeBreathe},
      {184, 0x00FF00, {L"SingleColor(58,1,2,0,255,0,50)"}, kLEDModeSingleColor},
      {152, 0, {}, 1},             // black
      {155, std::nullopt, {}, 1},  // cancelled
      {159, 0x123456, {}, 1},      // a hidden swatch: only the highlight
  };
  for (const auto& c : cases) {
    state_.mode = 1;
    const int before = state_.selectedShapeTag;
    const TColor slotBefore = c.tag <= 157 ? state_.palette[c.tag - 151].load() : 0;
    controls_.answers = {c.answer};
    controls_.brushes.clear();
    Page().SwatchMouseDown(c.tag);
    EXPECT_EQ(trace_.Take(), c.sends) << c.tag;
    EXPECT_EQ(state_.mode, c.mode) << c.tag;
    EXPECT_EQ(state_.selectedShapeTag, c.tag);
    EXPECT_EQ(controls_.pens[before], std::make_pair(TColor(clBlack), 1)) << c.tag;
    EXPECT_EQ(controls_.pens[c.tag], std::make_pair(kLEDSwatchHighlight, 3)) << c.tag;
    if (c.sends.empty()) {
      EXPECT_TRUE(controls_.brushes.empty()) << c.tag;
      if (c.tag <= 157) {
        EXPECT_EQ(state_.palette[c.tag - 151], slotBefore) << c.tag;
      }
    } else {
      EXPECT_EQ(controls_.brushes[c.tag], *c.answer) << c.tag;
    }
  }
  EXPECT_EQ(state_.palette[2], 0x102030);
  EXPECT_EQ(state_.breathe, 0x0000FF);
  EXPECT_EQ(state_.single, 0x00FF00);
  // The colours the user chose are marked as theirs.
  EXPECT_EQ(state_.userColors, LEDUserPaletteBit(2) | LEDUserPaletteBit(6) | kLEDUserBreathe | kLEDUserSingle);
}

// ---- Without the library ------------------------------------------------------

TEST_F(LEDLightingTest, WithoutTheVendorLibraryNothingIsCalledAndNoWorkerStarts) {
  testing::LogCapture log;
  LEDLighting page(state_.Members(), controls_, LEDVendor(nullptr));
  page.InitMultiColorLED();
  EXPECT_EQ(state_.event, nullptr);
  EXPECT_TRUE(state_.workers.empty());
  EXPECT_EQ(state_.palettePending, 1);  // a later call with the library may still send it
  controls_.answers = {0x00FF00};
  page.LEDOffCheckClick();
  page.EffectCheckClick(kLEDSliderBreathe);
  page.SwatchMouseDown(151);
  page.TurnLEDOff();
  EXPECT_EQ(trace_.CallCount(), 0u);
  EXPECT_TRUE(log.Contains(L"LED: vendor library not bound"));
}

// ---- Profile -------------------------------------------------------------------

class LEDProfileTest : public LEDLightingTest {
 protected:
  std::string Profile(const char* ledSection) {
    return ToSystemCodePage(folder_.Write(L"LastProfile.ini", std::string("[LED]\r\n") + ledSection));
  }
  testing::TempFolder folder_;
};

TEST_F(LEDProfileTest, EmptyKeysKeepTheirMembersAndOthersAreTaken) {
  state_.speed[1] = 77;
  state_.sliderPos[2] = 150;
  state_.palette[3] = 0x445566;
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const std::string profile = Profile(
      "LEDPageMode=1\r\nLEDOff=\r\nLEDSingleColor=0\r\nLEDEffectMode=3\r\nLEDBreatheSpeed=0x20\r\n"
      "LEDRainbowSpeed=\r\nLEDBreatheSliderPos=130\r\nLEDSingleColorRGB=65280\r\nLEDColor1RGB=255\r\n"
      "LEDColor4RGB=\r\nLEDFastRightSide=1\r\n");
  testing::LogCapture log;
  EXPECT_EQ(Page().LoadLEDUI(profile), 0);
  EXPECT_EQ(state_.effectMode, 3);
  EXPECT_EQ(state_.speed[0], 32);
  EXPECT_EQ(state_.speed[1], 77);
  EXPECT_EQ(state_.sliderPos[0], 130);
  EXPECT_EQ(state_.sliderPos[2], 150);
  EXPECT_EQ(state_.single, 65280);
  EXPECT_EQ(state_.palette[0], 255);
  EXPECT_EQ(state_.palette[3], 0x445566);
  EXPECT_EQ(state_.fastRightSide, 1);
  EXPECT_EQ(state_.userColors, kLEDUserSingle | LEDUserPaletteBit(0));
  // Pictures and swatches follow; the LED off check was not in the file.
  EXPECT_EQ(controls_.shown.count(L"ColorLEDOffCheckImage"), 0u);
  EXPECT_EQ(controls_.shown[L"ColorPulsatingCheckImage"], L"ColorPulsatingCheckDownImage");
  EXPECT_EQ(controls_.shown[L"ColorBreatheSliderImage"], L"ColorBreatheSliderUpImage");
  EXPECT_EQ(controls_.brushes[kTagLEDSingleSwatch], 65280);
  EXPECT_EQ(controls_.brushes[151], 255);
  // It sends nothing itself; it signals the worker.
  EXPECT_TRUE(trace_.Take().empty());
  EXPECT_TRUE(log.Contains(L"LoadLEDUI, SetEvent"));
  EXPECT_EQ(WaitForSingleObject(state_.event, 0), WAIT_OBJECT_0);
}

TEST_F(LEDProfileTest, NoSignalWhenNotReadyOrWithTheLEDWindow) {
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  state_.deviceReady = 0;
  Page().LoadLEDUI(Profile("LEDOff=1\r\n"));
  EXPECT_EQ(WaitForSingleObject(state_.event, 0), WAIT_TIMEOUT);
  state_.deviceReady = 1;
  Page().LoadLEDUI(Profile("LEDPageMode=0\r\n"));
  EXPECT_EQ(WaitForSingleObject(state_.event, 0), WAIT_TIMEOUT);
  // The LED tab now opens the LED window and sends nothing.
  Page().PageTabClick();
  EXPECT_EQ(controls_.ledWindows, 1);
  EXPECT_TRUE(trace_.Take().empty());
}

TEST_F(LEDProfileTest, BadValuesKeepTheirSettings) {
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  state_.speed[1] = 40;
  const std::string profile =
      Profile("LEDOff=1\r\nLEDEffectMode=two\r\nLEDBreatheSpeed=9\r\nLEDRainbowSpeed=256\r\nLEDColor2RGB=-5\r\n");
  testing::LogCapture log;
  EXPECT_EQ(Page().LoadLEDUI(profile), 0);
  EXPECT_EQ(state_.ledOff, 1);
  EXPECT_EQ(state_.effectMode, 0);
  EXPECT_EQ(state_.speed[0], 9);
  EXPECT_EQ(state_.speed[1], 40);
  EXPECT_EQ(state_.palette[1], 0xFFFF00);
  EXPECT_EQ(state_.userColors, 0);
  EXPECT_FALSE(log.Contains(L"LEDEffectMode"));  // the profile's read names them, once
  EXPECT_EQ(WaitForSingleObject(state_.event, 0), WAIT_OBJECT_0);  // the load went on to its end
}

TEST_F(LEDLightingTest, SkinShowsEveryCheckAndSliderUp) {
  Page().ApplyLEDSkin();
  for (const LEDSliderNames& s : kLEDSliders) {
    EXPECT_EQ(controls_.shown[s.check], s.checkUpKey);
    EXPECT_EQ(controls_.shown[s.slider], s.upKey);
    EXPECT_EQ(controls_.shown[s.bar], s.bar);
  }
  EXPECT_EQ(controls_.shown[L"ColorLEDOffCheckImage"], L"ColorLEDOffCheckUpImage");
  EXPECT_EQ(controls_.shown[L"ColorSingleCheckImage"], L"ColorSingleCheckUpImage");
}

// ---- The worker ------------------------------------------------------------------

Lines PaletteSends(const LEDState& state) {
  Lines out;
  for (int i = 0; i < 7; ++i) {
    const LEDColorParts c = SplitLEDColor(state.palette[i].load());
    out.push_back(L"pause 200");
    out.push_back(L"Color(58,1," + std::to_wstring(i + 1) + L"," + std::to_wstring(c.r) + L"," + std::to_wstring(c.g) +
                  L"," + std::to_wstring(c.b) + L",50)");
    out.push_back(L"pause 100");
  }
  return out;
}

TEST_F(LEDLightingTest, InitSendsStepAndPaletteOnceAndTheWorkerReSendsTheEffect) {
  trace_.HoldWorker();
  state_.mode = kLEDModeMultiBreathe;
  controls_.places[L"ColorPulsatingSliderImage"].first = 223;  // right end: speed 255
  LEDLighting page = Page();
  page.InitMultiColorLED();
  ASSERT_NE(state_.event, nullptr);
  ASSERT_NE(state_.thread, nullptr);
  ASSERT_EQ(state_.workers.size(), 1u);
  EXPECT_EQ(state_.palettePending, 0);
  EXPECT_EQ(state_.speed[2], 255);  // read from the slider places first
  EXPECT_EQ(state_.speed[0], 1);
  Lines expected = {L"Step(58,7,50)", L"pause 200", L"pause 100"};
  for (const std::wstring& line : PaletteSends(state_)) expected.push_back(line);
  EXPECT_EQ(trace_.Take(GetCurrentThreadId(), true), expected);

  // The signal in the middle reaches the worker, which sends 500 ms later.
  const DWORD worker = state_.workers[0]->ThreadId();
  ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.Held() == 1; }));
  trace_.ReleaseWorker();
  ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.CallCount() == 9; }));
  EXPECT_EQ(trace_.CallThreads().back(), worker);
  EXPECT_THAT(trace_.Take(worker), ElementsAre(L"pause 500", L"Mode(58,0,6,255,50)"));

  // A second start does nothing: the palette has gone out.
  page.InitMultiColorLED();
  EXPECT_EQ(state_.workers.size(), 1u);
  EXPECT_TRUE(trace_.Take().empty());
}

TEST_F(LEDLightingTest, PaletteGoesOutOnceWhicheverThreadFindsItPending) {
  // Without a held pause the worker and the window race for the palette.
  for (int run = 0; run < 10; ++run) {
    LEDState state;
    LEDLighting page(state.Members(), controls_, LEDVendor(&StandinTable()));
    page.InitMultiColorLED();
    ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.CallCount() >= 8; }));
    Sleep(20);
    Lines calls = trace_.TakeCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::wstring& l) { return l.rfind(L"Color(", 0) == 0; }),
              7)
        << run;
    EXPECT_EQ(calls.front(), L"Step(58,7,50)");
  }
}

TEST_F(LEDLightingTest, ABurstOfSignalsGivesOneMorePass) {
  trace_.HoldWorker();
  state_.palettePending = 0;
  state_.mode = kLEDModeBreathe;
  state_.speed[0] = 9;
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  state_.workers.push_back(LEDWorker::Start(state_.event, state_.Members(), LEDVendor(&StandinTable()), &state_.thread));
  LEDLighting page = Page();
  page.SignalWorker();
  ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.Held() == 1; }));
  for (int i = 0; i < 5; ++i) page.SignalWorker();  // while the worker pauses
  trace_.ReleaseWorker();
  ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.Held() == 2; }));
  trace_.ReleaseWorker();
  ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.CallCount() == 2; }));
  Sleep(100);
  EXPECT_EQ(trace_.Held(), 2);
  EXPECT_THAT(trace_.TakeCalls(), ElementsAre(L"Mode(58,0,4,9,50)", L"Mode(58,0,4,9,50)"));
  // Modes other than the three effects are not re-sent.
  state_.mode = kLEDModeSingleColor;
  page.SignalWorker();
  ASSERT_TRUE(testing_led::WaitFor([&] { return trace_.Held() == 3; }));
  trace_.ReleaseWorker();
  Sleep(50);
  EXPECT_TRUE(trace_.TakeCalls().empty());
}

TEST_F(LEDLightingTest, AfterTheEventIsForgottenTheWorkerWaitsQuietlyAndStopsWhenTold) {
  state_.palettePending = 0;
  state_.mode = kLEDModeRainbow;
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  state_.workers.push_back(LEDWorker::Start(state_.event, state_.Members(), LEDVendor(&StandinTable()), &state_.thread));
  testing::LogCapture log;
  // A removal: the window forgets the thread and the event (the event is not closed).
  CloseHandle(state_.thread);
  state_.thread = nullptr;
  const HANDLE forgotten = state_.event;
  state_.event = nullptr;
  LEDLighting page = Page();
  page.SignalWorker();  // finds no event
  page.EffectCheckClick(kLEDSliderRainbow);  // direct sends still go out
  Sleep(300);
  EXPECT_THAT(trace_.TakeCalls(), ElementsAre(L"Mode(58,0,5,1,50)", L"Mode(58,0,5,1,50)"));
  // The worker neither spins nor sends: it is in its one wait.
  size_t waits = 0;
  for (const std::wstring& line : log.Lines()) waits += line == L"WaitForSingleObject" ? 1 : 0;
  EXPECT_LE(waits, 1u);
  const DWORD start = GetTickCount();
  state_.workers[0]->Stop();
  EXPECT_LT(GetTickCount() - start, 2000u);
  CloseHandle(forgotten);
}

TEST_F(LEDLightingTest, StopEndsTheWorkerInTheMiddleOfItsPause) {
  LEDTrace realTime(true);  // this one waits for real
  state_.palettePending = 0;
  state_.mode = kLEDModeBreathe;
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  state_.workers.push_back(LEDWorker::Start(state_.event, state_.Members(), LEDVendor(&StandinTable()), &state_.thread));
  const DWORD signalled = GetTickCount();
  SetEvent(state_.event);
  ASSERT_TRUE(testing_led::WaitFor([&] { return realTime.CallCount() == 1; }));
  // The send came no sooner than the pause allows (generous margin below).
  EXPECT_GE(GetTickCount() - signalled, 450u);
  SetEvent(state_.event);
  Sleep(20);  // now within the 500 ms pause (or about to enter it)
  const DWORD start = GetTickCount();
  state_.workers[0]->Stop();
  EXPECT_LT(GetTickCount() - start, 400u);  // well before the pause would have ended
  Sleep(500);
  EXPECT_EQ(realTime.CallCount(), 1u);  // the stopped pass sent nothing
}

// A worker whose stop failed (its thread held in a vendor call) is freed by
// its owner; when the call returns, its thread must find its own handles, not
// whatever now lies where the worker was. The freed place is taken again and
// filled with an event that is never set: a thread still reading the freed
// worker would wait on it instead of on its stop event.
TEST_F(LEDLightingTest, AWorkerFreedAfterAFailedStopEndsOnItsOwnWhenItsCallReturns) {
  state_.palettePending = 0;
  state_.mode = kLEDModeBreathe;
  state_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DllEntryTable table = StandinTable();
  testing_led::BlockingModeCall stuck(table, GetCurrentThreadId(), 10000);
  std::unique_ptr<LEDWorker> worker = LEDWorker::Start(state_.event, state_.Members(), LEDVendor(&table), &state_.thread);
  ASSERT_NE(worker, nullptr);
  SetEvent(state_.event);
  ASSERT_TRUE(testing_led::WaitFor([&] { return stuck.Blocked() == 1; }));
  const void* place = worker.get();
  {
    testing::LogCapture log;
    worker.reset();
    EXPECT_TRUE(log.Contains(L"did not stop within 2 s"));
  }
  const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(never, nullptr);
  std::vector<void*> blocks;
  bool taken = false;
  for (int i = 0; i < 1000 && !taken; ++i) {
    void* block = ::operator new(sizeof(LEDWorker));
    std::fill_n(static_cast<HANDLE*>(block), sizeof(LEDWorker) / sizeof(HANDLE), never);
    blocks.push_back(block);
    taken = block == place;
  }
  EXPECT_TRUE(taken) << "the freed worker's place was not taken again; the test shows nothing";
  stuck.Release();
  EXPECT_EQ(WaitForSingleObject(state_.thread, 5000), WAIT_OBJECT_0) << "the worker's thread did not end";
  SetEvent(never);  // lets a thread that read the freed worker end
  EXPECT_EQ(WaitForSingleObject(state_.thread, 5000), WAIT_OBJECT_0);
  for (void* block : blocks) ::operator delete(block);
  CloseHandle(never);
}

// A wait for a worker's end that fails is no late worker: it is logged with
// its error, at once, and the worker counts as not ended.
TEST(LEDWorkerJoinTest, AFailedWaitIsLoggedWithItsError) {
  // A handle of a running thread without the right to wait on it.
  const HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Waiter {
    static DWORD WINAPI Run(LPVOID e) { return WaitForSingleObject(static_cast<HANDLE>(e), 10000); }
  };
  const HANDLE thread = CreateThread(nullptr, 0, Waiter::Run, running, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const DWORD id = GetThreadId(thread);
  const HANDLE unwaitable = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
  ASSERT_NE(unwaitable, nullptr);
  testing::LogCapture log;
  const DWORD start = GetTickCount();
  EXPECT_FALSE(JoinLEDWorker(unwaitable, id, L"LED worker"));
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_FALSE(log.Contains(L"did not stop within 2 s")) << testing::ToUtf8(log.Text());
  const std::wstring expected = L"LED worker (thread " + std::to_wstring(id) + L"): the wait for its end failed, error " +
                                std::to_wstring(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(log.Contains(expected)) << testing::ToUtf8(log.Text());
  SetEvent(running);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(running);
}

}  // namespace
}  // namespace vel::panel
