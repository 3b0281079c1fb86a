#include "panel/appearance/LanguageApply.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "panel/appearance/LanguageTexts.h"

namespace vel::panel {

namespace {

struct LabelBinding {
  int record;
  const wchar_t* control;
  // The label shows its down colour while this holds (nullptr: always up).
  bool (*down)(const LanguageApplyState&);
};

#define DOWN(expr) [](const LanguageApplyState& s) { return bool(expr); }

// Step 1: the frame's labels and the page tabs.
const LabelBinding kTabs[] = {
    {0, L"Menu1Label", nullptr},
    {1, L"Menu2Label", nullptr},
    {2, L"Menu3Label", nullptr},
    {3, L"PageEQLabel", DOWN(s.currentPage == 1)},
    {4, L"Page3DLabel", DOWN(s.currentPage == 5)},
    {5, L"PageEffectLabel", DOWN(s.currentPage == 2)},
    {6, L"PageMicLabel", DOWN(s.currentPage == 3)},
    {7, L"PageVirtual7p1Label", DOWN(s.currentPage == 4)},
    {8, L"PageLEDLabel", DOWN(s.currentPage == 6)},
};

// Steps 5 to 9: the labels after the device state and SXLabel, in order.
const LabelBinding kLabels[] = {
    {12, L"SyncLabel", nullptr},
    {13, L"SettingLabel", nullptr},
    {15, L"FeaturesLabel", nullptr},
    {16, L"CompanyNameLabel", nullptr},
    {17, L"DeviceInLabel", nullptr},
    {18, L"DeviceOutLabel", nullptr},
    {19, L"EQEQENLabel", DOWN(s.eqEnable != 0)},
    {20, L"EQ3DENLabel", DOWN(s.threeDEnable != 0)},
    {21, L"EQResetLabel", nullptr},
    {22, L"EQS1Label", DOWN(s.eqPreset == 1)},
    {23, L"EQS2Label", DOWN(s.eqPreset == 2)},
    {24, L"EQS3Label", DOWN(s.eqPreset == 3)},
    {25, L"EQS4Label", DOWN(s.eqPreset == 4)},
    {26, L"EQ60HzLabel", nullptr},
    {27, L"EQ300HzLabel", nullptr},
    {28, L"EQ1200HzLabel", nullptr},
    {29, L"EQ3600HzLabel", nullptr},
    {30, L"EQ12000HzLabel", nullptr},
    {31, L"D33DENLabel", DOWN(s.threeDEnable != 0)},
    {32, L"D3FBMLabel", DOWN(s.fbm != 0)},
    {33, L"D3ResetLabel", nullptr},
    {34, L"D3LChannelLabel", nullptr},
    {35, L"D3RChannelLabel", nullptr},
    {36, L"D3ConnectLabel", nullptr},
    {37, L"EffectNonLabel", DOWN(s.currentEffect == 1)},
    {38, L"EffectTheaterLabel", DOWN(s.currentEffect == 2)},
    {39, L"EffectBathroomLabel", DOWN(s.currentEffect == 3)},
    {40, L"EffectLivingroomLabel", DOWN(s.currentEffect == 4)},
    {41, L"EffectStoneGalleryLabel", DOWN(s.currentEffect == 5)},
    {42, L"MicBoostLabel", DOWN(s.micBoost != 0)},
    {43, L"MicMuteLabel", DOWN(s.micMute != 0)},
    {46, L"MicMonitorLabel", DOWN(s.micMonitor != 0)},
    {44, L"MicGainLabel", nullptr},
    {45, L"MicValueLabel", nullptr},
    // (MicValueLabel's text is replaced right after this entry.)
    {47, L"VirtualENLabel", DOWN(s.sevenEnable != 0)},
    {48, L"VirtualClockwiseLabel", DOWN(s.clockwise != 0)},
    {49, L"VirtualCounterclockwiseLabel", DOWN(s.counterclockwise != 0)},
    {51, L"VirtualEnlargeLabel", DOWN(s.enlarge != 0)},
    {50, L"VirtualNarrowLabel", DOWN(s.narrow != 0)},
    {52, L"VirtualResetLabel", nullptr},
    {57, L"ColorBreatheLabel", nullptr},
    {58, L"ColorRainbowLabel", nullptr},
    {56, L"ColorPulsatingLabel", nullptr},
    {59, L"ColorSelectLabel", nullptr},
    {60, L"ColorEffectLabel", nullptr},
    {61, L"ColorLEDOffLabel", nullptr},
    {62, L"ColorSingleLabel", nullptr},
    {63, L"ColorSlowLabel", nullptr},
    {64, L"ColorFastLabel", nullptr},
};

#undef DOWN

TControl* Apply(LabelTextRecord* records, const LabelBinding& b, const LanguageApplyState& state,
                const LanguageApplyTarget& target) {
  TControl* control = target.control(b.control);
  if (control) target.apply(records[b.record], control, (b.down && b.down(state)) ? 0 : 1);
  return control;
}

}  // namespace

const wchar_t* LanguageLabelControl(int record) {
  if (record == 9 || record == 11) return L"DeviceActiveLabel";
  if (record == 14) return L"SXLabel";
  for (const LabelBinding& b : kTabs)
    if (b.record == record) return b.control;
  for (const LabelBinding& b : kLabels)
    if (b.record == record) return b.control;
  return nullptr;
}

void LayOutTabBevels(const std::function<TControl*(const wchar_t* name)>& control) {
  TControl* bevel2 = control(L"Bevel2");
  TControl* bevel3 = control(L"Bevel3");
  TControl* bevel4 = control(L"Bevel4");
  TControl* eq = control(L"PageEQLabel");
  TControl* effect = control(L"PageEffectLabel");
  TControl* mic = control(L"PageMicLabel");
  TControl* virtual7p1 = control(L"PageVirtual7p1Label");
  if (!bevel2 || !bevel3 || !bevel4 || !eq || !effect || !mic || !virtual7p1) return;
  auto right = [](TControl* c) { return int(c->Left) + int(c->Width); };
  bevel2->Left = right(eq);
  bevel2->Top = int(eq->Top);
  effect->Left = right(bevel2) + 5;
  bevel3->Left = right(effect);
  bevel3->Top = int(bevel2->Top);
  mic->Left = right(bevel3) + 5;
  bevel4->Left = right(mic);
  bevel4->Top = int(bevel2->Top);
  virtual7p1->Left = right(bevel4) + 5;
}

void ApplyLanguageTextsTo(LabelTextRecord* records, const LanguageApplyState& state,
                        const LanguageApplyTarget& target) {
  // 1. The frame's labels and the page tabs.
  for (const LabelBinding& b : kTabs) Apply(records, b, state, target);

  // 2. The separator bevels, while the skin shows them.
  TControl* bevel2 = target.control(L"Bevel2");
  if (bevel2 && bool(bevel2->Visible)) LayOutTabBevels(target.control);

  // 3. The device state.
  if (TControl* active = target.control(L"DeviceActiveLabel"))
    target.apply(records[state.deviceReady ? 9 : 11], active, 1);

  // 4. SXLabel shows the name of the current preset.
  if (TControl* sx = target.control(L"SXLabel")) {
    target.apply(records[14], sx, 1);
    if (state.eqPreset >= 1 && state.eqPreset <= 4) sx->Caption = std::wstring(records[21 + state.eqPreset].text);
  }

  // 5 to 9. The rest, MicValueLabel showing the volume number.
  for (const LabelBinding& b : kLabels) {
    TControl* control = Apply(records, b, state, target);
    if (b.record == 45 && control) control->Caption = std::to_wstring(state.micVolume);
  }
}

}  // namespace vel::panel
