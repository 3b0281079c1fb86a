// Putting the language texts onto labels: the up and down colours chosen by
// the window's state, the global look and the font scale, "(null)", the labels
// with live values and the bevels between the page tabs.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panel/appearance/LanguageApply.h"
#include "panel/appearance/SkinApply.h"
#include "support/testing/TestSupport.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace vel::panel {
namespace {

// Copies at most 127 characters into a zeroed record, so every has* flag stays 0 and only the text
// is set.
LabelTextRecord Record(const wchar_t* text) {
  LabelTextRecord r{};
  std::wcsncpy(r.text, text, 127);
  return r;
}

// The cases pin the expected factor for each combination of pixels per inch and Windows major
// version. At 96 ppi, version 5 gives 0.9; at 120 ppi, versions 6 and 5 give 0.8 and 0.72; and 144
// ppi gives 0.6664 for both.
TEST(LabelLook, FontScaleByDensityAndWindowsVersion) {
  const struct { int ppi, version; double scale; } cases[] = {
      {96, 6, 1.0}, {96, 5, 0.9}, {120, 6, 0.8}, {120, 5, 0.72}, {144, 6, 0.6664}, {144, 5, 0.6664},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(FontScaleFactor(c.ppi, BYTE(c.version)), c.scale) << c.ppi << " " << c.version;
}

// Checks precedence: the record's own look first, then the global look, then whatever the label
// already had.
TEST(LabelLook, RecordThenGlobalThenUnchanged) {
  TComponent owner(nullptr);
  auto* label = new TLabel(&owner);
  // These starting values differ from every value applied later, so an untouched property can be
  // told apart.
  label->Font->Color = TColor(0x123456);
  label->Font->Name = std::wstring(L"Courier New");
  label->Font->Size = 20;
  label->Left = 1;
  label->Top = 2;

  // A full record: up red, down green, Arial 10 times the scale, no bounds.
  LabelTextRecord full = Record(L"T");
  full.colorUp = 255, full.hasColorUp = 1;
  full.colorDown = 65280, full.hasColorDown = 1;
  std::wcscpy(full.font, L"Arial"), full.hasFont = 1;
  full.fontSize = 10, full.hasFontSize = 1;
  GlobalLabelLook look;
  double scale = 1.0;
  look.colorUp = 0x111111, look.colorDown = 0x222222, look.font = L"Tahoma", look.fontSize = 9;
  scale = FontScaleFactor(120, 5);  // 7.2
  ApplyLabelTextRecordTo(full, label, 1, look, scale);
  EXPECT_TRUE(label->Visible.Get());
  EXPECT_EQ(label->Caption.Get(), L"T");
  EXPECT_EQ(label->Font->Color.Get(), 255);
  EXPECT_EQ(label->Font->Name.Get(), L"Arial");
  // Size 10 scaled by 0.72 gives 7.2, which is set as 7.
  EXPECT_EQ(label->Font->Size.Get(), 7);
  // The record gives no bounds, so Left keeps its starting 1.
  EXPECT_EQ(label->Left.Get(), 1);
  // Passing 0 as up selects the record's down colour.
  ApplyLabelTextRecordTo(full, label, 0, look, scale);
  EXPECT_EQ(label->Font->Color.Get(), 65280);

  // Only a text: the global look, which is also written into the record's colours (flags stay clear).
  LabelTextRecord textOnly = Record(L"Only");
  scale = FontScaleFactor(96, 5);  // 9 x 0.9 = 8.1
  ApplyLabelTextRecordTo(textOnly, label, 0, look, scale);
  EXPECT_EQ(label->Font->Color.Get(), 0x222222);
  EXPECT_EQ(label->Font->Name.Get(), L"Tahoma");
  // 8.1 is set as 8.
  EXPECT_EQ(label->Font->Size.Get(), 8);
  // The global colours are copied into the record's colour fields while both flags stay 0. The
  // next block depends on that difference.
  EXPECT_EQ(textOnly.colorUp, 0x111111);
  EXPECT_EQ(textOnly.colorDown, 0x222222);
  EXPECT_FALSE(textOnly.hasColorUp);
  EXPECT_FALSE(textOnly.hasColorDown);

  // No global look either: the label keeps what it had.
  GlobalLabelLook none;
  label->Font->Color = TColor(0x654321);
  // textOnly now holds colours, but its flags are clear and the empty look has none, so the label
  // keeps 0x654321.
  ApplyLabelTextRecordTo(textOnly, label, 1, none, scale);
  EXPECT_EQ(label->Font->Color.Get(), 0x654321);  // the copied colour is no colour of the record's own
  LabelTextRecord bare = Record(L"Bare");
  label->Font->Color = TColor(0x654321);
  ApplyLabelTextRecordTo(bare, label, 1, none, scale);
  EXPECT_EQ(label->Font->Color.Get(), 0x654321);
  // The font name and size also stay as the earlier call left them, because the empty look gives
  // no font.
  EXPECT_EQ(label->Font->Name.Get(), L"Tahoma");
  EXPECT_EQ(label->Font->Size.Get(), 8);

  // Bounds only where given; half sizes round to the even neighbour.
  LabelTextRecord placed = Record(L"P");
  placed.left = 402, placed.hasLeft = 1;
  placed.height = 30, placed.hasHeight = 1;
  placed.fontSize = 15, placed.hasFontSize = 1;
  scale = 0.9;  // 13.5
  ApplyLabelTextRecordTo(placed, label, 1, none, scale);
  EXPECT_EQ(label->Left.Get(), 402);
  // The record gives no Top, so the 2 from setup stays.
  EXPECT_EQ(label->Top.Get(), 2);
  EXPECT_EQ(label->Height.Get(), 30);
  EXPECT_EQ(label->Font->Size.Get(), 14);
  placed.fontSize = 5;  // 4.5
  ApplyLabelTextRecordTo(placed, label, 1, none, scale);
  // 5 times 0.9 is 4.5, which gives 4, whereas 13.5 gave 14.
  EXPECT_EQ(label->Font->Size.Get(), 4);
}

// Hiding clears Visible but leaves Caption at the previous text. Each loop pass shows the label
// first, so each hiding value starts from a visible state.
TEST(LabelLook, EmptyOrNullTextHidesTheLabelAndKeepsItsText) {
  TComponent owner(nullptr);
  auto* label = new TLabel(&owner);
  GlobalLabelLook look;
  double scale = 1.0;
  for (const wchar_t* hiding : {L"", L"(null)"}) {
    LabelTextRecord shown = Record(L"Shown");
    ApplyLabelTextRecordTo(shown, label, 1, look, scale);
    ASSERT_TRUE(label->Visible.Get());
    LabelTextRecord hidden = Record(hiding);
    ApplyLabelTextRecordTo(hidden, label, 1, look, scale);
    EXPECT_FALSE(label->Visible.Get()) << testing::ToUtf8(hiding);
    EXPECT_EQ(label->Caption.Get(), L"Shown");
  }
  // "(null)" only as the whole text.
  LabelTextRecord almost = Record(L"(null) ");
  ApplyLabelTextRecordTo(almost, label, 1, look, scale);
  // The trailing space makes this ordinary text, so the label shows.
  EXPECT_TRUE(label->Visible.Get());
}

// The window's labels and bevels by name, with every application recorded.
class LanguageApplyTest : public ::testing::Test {
 protected:
  // Creates every label the two tables name plus the three bevels. owner_ owns them all, so
  // FindComponent reaches each by name.
  LanguageApplyTest() : owner_(nullptr) {
    for (const wchar_t* name :
         {L"Menu1Label", L"Menu2Label", L"Menu3Label", L"PageEQLabel", L"Page3DLabel", L"PageEffectLabel",
          L"PageMicLabel", L"PageVirtual7p1Label", L"PageLEDLabel", L"DeviceActiveLabel", L"SyncLabel",
          L"SettingLabel", L"SXLabel", L"FeaturesLabel", L"CompanyNameLabel", L"DeviceInLabel", L"DeviceOutLabel",
          L"EQEQENLabel", L"EQ3DENLabel", L"EQResetLabel", L"EQS1Label", L"EQS2Label", L"EQS3Label", L"EQS4Label",
          L"EQ60HzLabel", L"EQ300HzLabel", L"EQ1200HzLabel", L"EQ3600HzLabel", L"EQ12000HzLabel", L"D33DENLabel",
          L"D3FBMLabel", L"D3ResetLabel", L"D3LChannelLabel", L"D3RChannelLabel", L"D3ConnectLabel",
          L"EffectNonLabel", L"EffectTheaterLabel", L"EffectBathroomLabel", L"EffectLivingroomLabel",
          L"EffectStoneGalleryLabel", L"MicBoostLabel", L"MicMuteLabel", L"MicMonitorLabel", L"MicGainLabel",
          L"MicValueLabel", L"VirtualENLabel", L"VirtualClockwiseLabel", L"VirtualCounterclockwiseLabel",
          L"VirtualEnlargeLabel", L"VirtualNarrowLabel", L"VirtualResetLabel", L"ColorPulsatingLabel",
          L"ColorBreatheLabel", L"ColorRainbowLabel", L"ColorSelectLabel", L"ColorEffectLabel",
          L"ColorLEDOffLabel", L"ColorSingleLabel", L"ColorSlowLabel", L"ColorFastLabel"}) {
      auto* label = new TLabel(&owner_);
      label->Name = name;
      label->AutoSize = false;
    }
    for (const wchar_t* name : {L"Bevel2", L"Bevel3", L"Bevel4"}) {
      auto* bevel = new TBevel(&owner_);
      bevel->Name = name;
      // A 2-pixel width and a Top of 99 let the bevel test see both the 2 + 5 pixel step and the
      // Top being replaced.
      bevel->Width = 2;
      bevel->Top = 99;
    }
    // Record i has text "R<i>", up colour 1000 + i and down colour 2000 + i. A label's colour thus
    // shows which record reached it and in which state.
    for (int i = 0; i < kLabelTextRecordCount; ++i) {
      records_[i] = Record((L"R" + std::to_wstring(i)).c_str());
      records_[i].colorUp = 1000 + i, records_[i].hasColorUp = 1;
      records_[i].colorDown = 2000 + i, records_[i].hasColorDown = 1;
    }
    // dynamic_cast yields nullptr for a name that is gone, which the code under test must skip.
    target_.control = [this](const wchar_t* name) { return dynamic_cast<TControl*>(owner_.FindComponent(name)); };
    target_.apply = [this](LabelTextRecord& record, TControl* control, int up) {
      // Each application is logged as "Name=index", followed by " down" when up is 0. The index
      // comes from pointer difference with records_, so every record passed to apply must be an
      // element of that array.
      applied_.push_back(control->Name + L"=" + std::to_wstring(&record - records_) + (up ? L"" : L" down"));
      // The record is then applied for real, with an empty global look and a scale of 1.
      ApplyLabelTextRecordTo(record, control, up, GlobalLabelLook{}, 1.0);
    };
  }

  TLabel* L(const wchar_t* name) { return dynamic_cast<TLabel*>(owner_.FindComponent(name)); }
  TControl* C(const wchar_t* name) { return dynamic_cast<TControl*>(owner_.FindComponent(name)); }
  std::map<std::wstring, std::wstring> Applied() const {  // control -> last "record[ down]"
    std::map<std::wstring, std::wstring> last;
    for (const auto& a : applied_) {
      // Each entry is split at its first "=" into the name before and the record and state after.
      // A later entry for the same name overwrites an earlier one.
      size_t eq = a.find(L'=');
      last[a.substr(0, eq)] = a.substr(eq + 1);
    }
    return last;
  }

  TComponent owner_;
  LabelTextRecord records_[kLabelTextRecordCount];
  LanguageApplyTarget target_;
  std::vector<std::wstring> applied_;
};

TEST_F(LanguageApplyTest, EveryLabelGetsItsRecordInTheWindowsOrder) {
  LanguageApplyState state;
  // The default state is page 1, preset 1 and effect 1. So PageEQLabel, EQS1Label and
  // EffectNonLabel are the only down entries.
  ApplyLanguageTextsTo(records_, state, target_);
  // DeviceActiveLabel and SXLabel come between the tabs and SyncLabel. Records follow table
  // position, not number: MicMonitorLabel 46 comes before MicGainLabel 44, and ColorPulsatingLabel
  // 56 after 58.
  const std::vector<std::wstring> expected = {
      L"Menu1Label=0", L"Menu2Label=1", L"Menu3Label=2", L"PageEQLabel=3 down", L"Page3DLabel=4",
      L"PageEffectLabel=5", L"PageMicLabel=6", L"PageVirtual7p1Label=7", L"PageLEDLabel=8",
      L"DeviceActiveLabel=11", L"SXLabel=14", L"SyncLabel=12", L"SettingLabel=13", L"FeaturesLabel=15",
      L"CompanyNameLabel=16", L"DeviceInLabel=17", L"DeviceOutLabel=18", L"EQEQENLabel=19", L"EQ3DENLabel=20",
      L"EQResetLabel=21", L"EQS1Label=22 down", L"EQS2Label=23", L"EQS3Label=24", L"EQS4Label=25",
      L"EQ60HzLabel=26", L"EQ300HzLabel=27", L"EQ1200HzLabel=28", L"EQ3600HzLabel=29", L"EQ12000HzLabel=30",
      L"D33DENLabel=31", L"D3FBMLabel=32", L"D3ResetLabel=33", L"D3LChannelLabel=34", L"D3RChannelLabel=35",
      L"D3ConnectLabel=36", L"EffectNonLabel=37 down", L"EffectTheaterLabel=38", L"EffectBathroomLabel=39",
      L"EffectLivingroomLabel=40", L"EffectStoneGalleryLabel=41", L"MicBoostLabel=42", L"MicMuteLabel=43",
      L"MicMonitorLabel=46", L"MicGainLabel=44", L"MicValueLabel=45", L"VirtualENLabel=47",
      L"VirtualClockwiseLabel=48", L"VirtualCounterclockwiseLabel=49", L"VirtualEnlargeLabel=51",
      L"VirtualNarrowLabel=50", L"VirtualResetLabel=52", L"ColorBreatheLabel=57", L"ColorRainbowLabel=58",
      L"ColorPulsatingLabel=56", L"ColorSelectLabel=59", L"ColorEffectLabel=60", L"ColorLEDOffLabel=61",
      L"ColorSingleLabel=62", L"ColorSlowLabel=63", L"ColorFastLabel=64"};
  EXPECT_EQ(applied_, expected);
  // Records 10 (no driver), 53, 54 (about box) and 55 (warning) are not applied here.
  EXPECT_EQ(L(L"PageEQLabel")->Font->Color.Get(), 2003);
  EXPECT_EQ(L(L"Page3DLabel")->Font->Color.Get(), 1004);
}

// Spot checks of the reverse map, covering both device-state records, SXLabel, and the
// out-of-range numbers -1 and 65.
TEST(LanguageLabels, RecordsToTheirLabels) {
  EXPECT_STREQ(LanguageLabelControl(0), L"Menu1Label");
  EXPECT_STREQ(LanguageLabelControl(8), L"PageLEDLabel");
  EXPECT_STREQ(LanguageLabelControl(9), L"DeviceActiveLabel");
  EXPECT_STREQ(LanguageLabelControl(11), L"DeviceActiveLabel");
  EXPECT_STREQ(LanguageLabelControl(14), L"SXLabel");
  EXPECT_STREQ(LanguageLabelControl(20), L"EQ3DENLabel");
  EXPECT_STREQ(LanguageLabelControl(46), L"MicMonitorLabel");
  EXPECT_STREQ(LanguageLabelControl(50), L"VirtualNarrowLabel");
  EXPECT_STREQ(LanguageLabelControl(56), L"ColorPulsatingLabel");
  for (int record : {10, 53, 54, 55, -1, 65}) EXPECT_EQ(LanguageLabelControl(record), nullptr) << record;
}

// Each case changes one field of a default state. It then checks that one label is down, both in
// the log and by a colour of 2000 or more, while a neighbour stays up below 2000. The page cases
// fix the numbering: page 5 is Page3DLabel, 6 is PageLEDLabel and 4 is PageVirtual7p1Label.
TEST_F(LanguageApplyTest, DownColourWhileTheControlsStateHolds) {
  const struct {
    const char* what;
    void (*set)(LanguageApplyState&);
    const wchar_t* down;   // label now in its down colour
    const wchar_t* up;     // a neighbour that stays up
  } cases[] = {
      {"page 5", [](LanguageApplyState& s) { s.currentPage = 5; }, L"Page3DLabel", L"PageEQLabel"},
      {"page 6", [](LanguageApplyState& s) { s.currentPage = 6; }, L"PageLEDLabel", L"PageMicLabel"},
      {"page 4", [](LanguageApplyState& s) { s.currentPage = 4; }, L"PageVirtual7p1Label", L"PageEffectLabel"},
      {"EQ on", [](LanguageApplyState& s) { s.eqEnable = 1; }, L"EQEQENLabel", L"EQ3DENLabel"},
      {"3D on", [](LanguageApplyState& s) { s.threeDEnable = 1; }, L"EQ3DENLabel", L"EQEQENLabel"},
      {"3D on (3D page)", [](LanguageApplyState& s) { s.threeDEnable = 1; }, L"D33DENLabel", L"D3FBMLabel"},
      {"FBM", [](LanguageApplyState& s) { s.fbm = 1; }, L"D3FBMLabel", L"D33DENLabel"},
      {"preset 4", [](LanguageApplyState& s) { s.eqPreset = 4; }, L"EQS4Label", L"EQS1Label"},
      {"effect 3", [](LanguageApplyState& s) { s.currentEffect = 3; }, L"EffectBathroomLabel", L"EffectNonLabel"},
      {"effect 5", [](LanguageApplyState& s) { s.currentEffect = 5; }, L"EffectStoneGalleryLabel",
       L"EffectLivingroomLabel"},
      {"mic boost", [](LanguageApplyState& s) { s.micBoost = 1; }, L"MicBoostLabel", L"MicMuteLabel"},
      {"mic mute", [](LanguageApplyState& s) { s.micMute = 1; }, L"MicMuteLabel", L"MicMonitorLabel"},
      {"monitor", [](LanguageApplyState& s) { s.micMonitor = 1; }, L"MicMonitorLabel", L"MicGainLabel"},
      {"7.1 on", [](LanguageApplyState& s) { s.sevenEnable = 1; }, L"VirtualENLabel", L"VirtualResetLabel"},
      {"clockwise", [](LanguageApplyState& s) { s.clockwise = 1; }, L"VirtualClockwiseLabel",
       L"VirtualCounterclockwiseLabel"},
      {"counter", [](LanguageApplyState& s) { s.counterclockwise = 1; }, L"VirtualCounterclockwiseLabel",
       L"VirtualClockwiseLabel"},
      {"enlarge", [](LanguageApplyState& s) { s.enlarge = 1; }, L"VirtualEnlargeLabel", L"VirtualNarrowLabel"},
      {"narrow", [](LanguageApplyState& s) { s.narrow = 1; }, L"VirtualNarrowLabel", L"VirtualEnlargeLabel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageApplyState state;
    c.set(state);
    // Clearing applied_ makes Applied reflect only this run. Colours left from the previous case
    // do not matter, since every label is applied again.
    applied_.clear();
    ApplyLanguageTextsTo(records_, state, target_);
    auto applied = Applied();
    // A label missing from the map reads as an empty string, which also fails this check.
    EXPECT_NE(applied[c.down].find(L" down"), std::wstring::npos);
    EXPECT_EQ(applied[c.up].find(L" down"), std::wstring::npos);
    EXPECT_GE(L(c.down)->Font->Color.Get(), 2000);
    EXPECT_LT(L(c.up)->Font->Color.Get(), 2000);
  }
}

TEST_F(LanguageApplyTest, LiveValuesDeviceStateAndMissingControls) {
  LanguageApplyState state;
  state.eqPreset = 3;
  state.micVolume = 37;
  state.deviceReady = 1;
  std::wcscpy(records_[24].text, L"Game");
  std::wcscpy(records_[45].text, L"(null)");  // the language cannot hide the volume number's text
  // records_[24] is the third preset's name, so eqPreset 3 makes SXLabel read "Game".
  ApplyLanguageTextsTo(records_, state, target_);
  EXPECT_EQ(L(L"SXLabel")->Caption.Get(), L"Game");
  // 1014 is record 14's up colour, because SXLabel's own record was applied before the caption
  // changed.
  EXPECT_EQ(L(L"SXLabel")->Font->Color.Get(), 1014);  // SXLabel's own look
  // The volume replaces the caption after the "(null)" record has been applied.
  EXPECT_EQ(L(L"MicValueLabel")->Caption.Get(), L"37");
  // deviceReady 1 selects record 9, and 0 selects record 11.
  EXPECT_EQ(L(L"DeviceActiveLabel")->Caption.Get(), L"R9");

  // A preset outside 1..4 leaves SXLabel's own text.
  state.eqPreset = 0;
  state.deviceReady = 0;
  ApplyLanguageTextsTo(records_, state, target_);
  // eqPreset 0 is outside 1 to 4, so SXLabel keeps record 14's text, R14.
  EXPECT_EQ(L(L"SXLabel")->Caption.Get(), L"R14");
  EXPECT_EQ(L(L"DeviceActiveLabel")->Caption.Get(), L"R11");

  // A window without some of the labels: those are skipped.
  owner_.FindComponent(L"EQS2Label")->Free();
  applied_.clear();
  ApplyLanguageTextsTo(records_, state, target_);
  EXPECT_EQ(Applied().count(L"EQS2Label"), 0u);
  EXPECT_EQ(Applied().count(L"EQS3Label"), 1u);
}

// The bevels and the tab labels after them move only while Bevel2 is visible.
TEST_F(LanguageApplyTest, BevelsSitBetweenTheTabLabelsOnlyWhileShown) {
  const struct { const wchar_t* name; int left, width; } tabs[] = {
      {L"PageEQLabel", 239, 80}, {L"PageEffectLabel", 0, 50}, {L"PageMicLabel", 0, 70},
      {L"PageVirtual7p1Label", 0, 60}};
  // place resets every position, so both runs start from the same layout.
  auto place = [&] {
    for (const auto& t : tabs) {
      C(t.name)->Left = t.left;
      C(t.name)->Width = t.width;
    }
    C(L"PageEQLabel")->Top = 69;
    C(L"Bevel2")->Left = 1;
    C(L"Bevel3")->Left = 1;
    C(L"Bevel4")->Left = 1;
  };
  place();
  C(L"Bevel2")->Visible = false;
  ApplyLanguageTextsTo(records_, LanguageApplyState{}, target_);
  // With Bevel2 hidden nothing moves: Bevel2 stays at 1 and PageEffectLabel at 0.
  EXPECT_EQ(C(L"Bevel2")->Left.Get(), 1);
  EXPECT_EQ(C(L"PageEffectLabel")->Left.Get(), 0);

  place();
  C(L"Bevel2")->Visible = true;
  ApplyLanguageTextsTo(records_, LanguageApplyState{}, target_);
  // Trace: 239 + 80 = 319 for Bevel2; 319 + 2 + 5 = 326; 326 + 50 = 376 for Bevel3; 376 + 2 + 5 =
  // 383; 383 + 70 = 453 for Bevel4; 453 + 2 + 5 = 460.
  EXPECT_EQ(C(L"Bevel2")->Left.Get(), 319);
  // Every bevel takes Top 69 from PageEQLabel, replacing the 99 set in the fixture.
  EXPECT_EQ(C(L"Bevel2")->Top.Get(), 69);
  EXPECT_EQ(C(L"PageEffectLabel")->Left.Get(), 326);
  EXPECT_EQ(C(L"Bevel3")->Left.Get(), 376);
  EXPECT_EQ(C(L"Bevel3")->Top.Get(), 69);
  EXPECT_EQ(C(L"PageMicLabel")->Left.Get(), 383);
  EXPECT_EQ(C(L"Bevel4")->Left.Get(), 453);
  EXPECT_EQ(C(L"Bevel4")->Top.Get(), 69);
  EXPECT_EQ(C(L"PageVirtual7p1Label")->Left.Get(), 460);
  EXPECT_EQ(C(L"Page3DLabel")->Left.Get(), 0);  // not moved
}

}  // namespace
}  // namespace vel::panel
