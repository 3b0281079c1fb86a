#include "panel/appearance/LanguageApply.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "panel/appearance/LanguageTexts.h"

namespace vel::panel {

namespace {

using State = LanguageApplyState;
constexpr int kOn = INT_MIN;  // downWhen: any value but 0

struct LabelBinding {
  int record;
  const wchar_t* control;
  // The label shows its down colour while this member of the state holds
  // `downWhen` (kOn: is not 0); without a member it stays up.
  int State::*state = nullptr;
  int downWhen = kOn;
};

// Step 1: the frame's labels and the page tabs.
const LabelBinding kTabs[] = {
    {0, L"Menu1Label"},
    {1, L"Menu2Label"},
    {2, L"Menu3Label"},
    {3, L"PageEQLabel", &State::currentPage, 1},
    {4, L"Page3DLabel", &State::currentPage, 5},
    {5, L"PageEffectLabel", &State::currentPage, 2},
    {6, L"PageMicLabel", &State::currentPage, 3},
    {7, L"PageVirtual7p1Label", &State::currentPage, 4},
    {8, L"PageLEDLabel", &State::currentPage, 6},
};

// Steps 5 to 9: the labels after the device state and SXLabel, in order.
const LabelBinding kLabels[] = {
    {12, L"SyncLabel"},
    {13, L"SettingLabel"},
    {15, L"FeaturesLabel"},
    {16, L"CompanyNameLabel"},
    {17, L"DeviceInLabel"},
    {18, L"DeviceOutLabel"},
    {19, L"EQEQENLabel", &State::eqEnable},
    {20, L"EQ3DENLabel", &State::threeDEnable},
    {21, L"EQResetLabel"},
    {22, L"EQS1Label", &State::eqPreset, 1},
    {23, L"EQS2Label", &State::eqPreset, 2},
    {24, L"EQS3Label", &State::eqPreset, 3},
    {25, L"EQS4Label", &State::eqPreset, 4},
    {26, L"EQ60HzLabel"},
    {27, L"EQ300HzLabel"},
    {28, L"EQ1200HzLabel"},
    {29, L"EQ3600HzLabel"},
    {30, L"EQ12000HzLabel"},
    {31, L"D33DENLabel", &State::threeDEnable},
    {32, L"D3FBMLabel", &State::fbm},
    {33, L"D3ResetLabel"},
    {34, L"D3LChannelLabel"},
    {35, L"D3RChannelLabel"},
    {36, L"D3ConnectLabel"},
    {37, L"EffectNonLabel", &State::currentEffect, 1},
    {38, L"EffectTheaterLabel", &State::currentEffect, 2},
    {39, L"EffectBathroomLabel", &State::currentEffect, 3},
    {40, L"EffectLivingroomLabel", &State::currentEffect, 4},
    {41, L"EffectStoneGalleryLabel", &State::currentEffect, 5},
    {42, L"MicBoostLabel", &State::micBoost},
    {43, L"MicMuteLabel", &State::micMute},
    {46, L"MicMonitorLabel", &State::micMonitor},
    {44, L"MicGainLabel"},
    {45, L"MicValueLabel"},
    // (MicValueLabel's text is replaced right after this entry.)
    {47, L"VirtualENLabel", &State::sevenEnable},
    {48, L"VirtualClockwiseLabel", &State::clockwise},
    {49, L"VirtualCounterclockwiseLabel", &State::counterclockwise},
    {51, L"VirtualEnlargeLabel", &State::enlarge},
    {50, L"VirtualNarrowLabel", &State::narrow},
    {52, L"VirtualResetLabel"},
    {57, L"ColorBreatheLabel"},
    {58, L"ColorRainbowLabel"},
    {56, L"ColorPulsatingLabel"},
    {59, L"ColorSelectLabel"},
    {60, L"ColorEffectLabel"},
    {61, L"ColorLEDOffLabel"},
    {62, L"ColorSingleLabel"},
    {63, L"ColorSlowLabel"},
    {64, L"ColorFastLabel"},
};

TControl* Apply(LabelTextRecord* records, const LabelBinding& b, const LanguageApplyState& state,
                const LanguageApplyTarget& target) {
  TControl* control = target.control(b.control);
  const bool down = b.state && (b.downWhen == kOn ? state.*b.state != 0 : state.*b.state == b.downWhen);
  if (control) target.apply(records[b.record], control, down ? 0 : 1);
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
