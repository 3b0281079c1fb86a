/*
 * Maps the language's text records onto the main window's labels through two ordered tables plus a
 * few records handled apart. Each label's up or down colour is chosen from the window state.
 * ApplyLanguageTextsTo walks the tab table, lays out the bevels, and sets the device-state label
 * and SXLabel, then walks the label table. Every control lookup and every record application goes
 * through the caller's LanguageApplyTarget, so a control the window lacks is skipped.
 * LanguageLabelControl answers the reverse question, record to label name, from the same tables.
 */
#include "panel/appearance/LanguageApply.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "panel/ControlTag.h"
#include "panel/appearance/LanguageTexts.h"

namespace vel::panel {

namespace {

using State = LanguageApplyState;
// With kOn a binding is down for any non-zero value of its member. With any other downWhen it is
// down only when the member equals that value.
constexpr int kOn = INT_MIN;  // downWhen: any value but 0

// One table row holds the record index and the control name. It may also name the state member
// that decides the down colour.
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
    {LabelKeyRecord(L"LabelMenu1"), L"Menu1Label"},
    {LabelKeyRecord(L"LabelMenu2"), L"Menu2Label"},
    {LabelKeyRecord(L"LabelMenu3"), L"Menu3Label"},
    {LabelKeyRecord(L"LabelPageEQ"), L"PageEQLabel", &State::currentPage, kPageEQ},
    {LabelKeyRecord(L"LabelPage3D"), L"Page3DLabel", &State::currentPage, kPage3D},
    {LabelKeyRecord(L"LabelPageEffect"), L"PageEffectLabel", &State::currentPage, kPageEffect},
    {LabelKeyRecord(L"LabelPageMic"), L"PageMicLabel", &State::currentPage, kPageMic},
    {LabelKeyRecord(L"LabelPageVirtual7ch1"), L"PageVirtual7p1Label", &State::currentPage, kPageVirtual7p1},
    {LabelKeyRecord(L"LabelPageLED"), L"PageLEDLabel", &State::currentPage, kPageLED},
};

// Steps 5 to 9: the labels after the device state and SXLabel, in order.
const LabelBinding kLabels[] = {
    {LabelKeyRecord(L"LabelSync"), L"SyncLabel"},
    {LabelKeyRecord(L"LabelSetting"), L"SettingLabel"},
    {LabelKeyRecord(L"LabelFeatures"), L"FeaturesLabel"},
    {LabelKeyRecord(L"LabelCompanyName"), L"CompanyNameLabel"},
    {LabelKeyRecord(L"DeviceInLabel"), L"DeviceInLabel"},
    {LabelKeyRecord(L"DeviceOutLabel"), L"DeviceOutLabel"},
    {LabelKeyRecord(L"LabelEQEnable"), L"EQEQENLabel", &State::eqEnable},
    {LabelKeyRecord(L"LableEQ3DEnable"), L"EQ3DENLabel", &State::threeDEnable},
    {LabelKeyRecord(L"LabelEQReset"), L"EQResetLabel"},
    {LabelKeyRecord(L"LabelEQS1"), L"EQS1Label", &State::eqPreset, 1},
    {LabelKeyRecord(L"LabelEQS2"), L"EQS2Label", &State::eqPreset, 2},
    {LabelKeyRecord(L"LabelEQS3"), L"EQS3Label", &State::eqPreset, 3},
    {LabelKeyRecord(L"LabelEQS4"), L"EQS4Label", &State::eqPreset, 4},
    {LabelKeyRecord(L"LabelEQ60Hz"), L"EQ60HzLabel"},
    {LabelKeyRecord(L"LabelEQ300Hz"), L"EQ300HzLabel"},
    {LabelKeyRecord(L"LabelEQ1200Hz"), L"EQ1200HzLabel"},
    {LabelKeyRecord(L"LabelEQ3600Hz"), L"EQ3600HzLabel"},
    {LabelKeyRecord(L"LabelEQ12000Hz"), L"EQ12000HzLabel"},
    {LabelKeyRecord(L"Label3DEnable"), L"D33DENLabel", &State::threeDEnable},
    {LabelKeyRecord(L"Label3DFBM"), L"D3FBMLabel", &State::fbm},
    {LabelKeyRecord(L"Label3DReset"), L"D3ResetLabel"},
    {LabelKeyRecord(L"Label3DLeftChannel"), L"D3LChannelLabel"},
    {LabelKeyRecord(L"Label3DRightChannel"), L"D3RChannelLabel"},
    {LabelKeyRecord(L"Label3DConnection"), L"D3ConnectLabel"},
    {LabelKeyRecord(L"LabelEffectNothing"), L"EffectNonLabel", &State::currentEffect, 1},
    {LabelKeyRecord(L"LabelEffectTheater"), L"EffectTheaterLabel", &State::currentEffect, 2},
    {LabelKeyRecord(L"LabelEffectBathroom"), L"EffectBathroomLabel", &State::currentEffect, 3},
    {LabelKeyRecord(L"LabelEffectLivingroom"), L"EffectLivingroomLabel", &State::currentEffect, 4},
    {LabelKeyRecord(L"LabelEffectStoneGallery"), L"EffectStoneGalleryLabel", &State::currentEffect, 5},
    {LabelKeyRecord(L"LabelMicBoost"), L"MicBoostLabel", &State::micBoost},
    {LabelKeyRecord(L"LabelMicMute"), L"MicMuteLabel", &State::micMute},
    {LabelKeyRecord(L"LabelMicMonitor"), L"MicMonitorLabel", &State::micMonitor},
    {LabelKeyRecord(L"LabelMicGain"), L"MicGainLabel"},
    {LabelKeyRecord(L"LabelMicValue"), L"MicValueLabel"},
    // (MicValueLabel's text is replaced right after this entry.)
    {LabelKeyRecord(L"Label7ch1Enable"), L"VirtualENLabel", &State::sevenEnable},
    {LabelKeyRecord(L"LabelVirtualClockwise"), L"VirtualClockwiseLabel", &State::clockwise},
    {LabelKeyRecord(L"LabelVirtualCounterclockwise"), L"VirtualCounterclockwiseLabel", &State::counterclockwise},
    {LabelKeyRecord(L"LabelVirtualEnlarge"), L"VirtualEnlargeLabel", &State::enlarge},
    {LabelKeyRecord(L"LabelVirtualNarrow"), L"VirtualNarrowLabel", &State::narrow},
    {LabelKeyRecord(L"Label7ch1Reset"), L"VirtualResetLabel"},
    {LabelKeyRecord(L"ColorBreatheLabel"), L"ColorBreatheLabel"},
    {LabelKeyRecord(L"ColorRainbowLabel"), L"ColorRainbowLabel"},
    {LabelKeyRecord(L"ColorPulsatingLabel"), L"ColorPulsatingLabel"},
    {LabelKeyRecord(L"ColorSelectLabel"), L"ColorSelectLabel"},
    {LabelKeyRecord(L"ColorEffectLabel"), L"ColorEffectLabel"},
    {LabelKeyRecord(L"ColorLEDOffLabel"), L"ColorLEDOffLabel"},
    {LabelKeyRecord(L"ColorSingleLabel"), L"ColorSingleLabel"},
    {LabelKeyRecord(L"ColorSlowLabel"), L"ColorSlowLabel"},
    {LabelKeyRecord(L"ColorFastLabel"), L"ColorFastLabel"},
};

// The records the steps name apart from the tables.
constexpr int kActiveRecord = LabelKeyRecord(L"LabelActive");
// deviceReady chooses between this record and kActiveRecord for DeviceActiveLabel.
constexpr int kUnactiveRecord = LabelKeyRecord(L"LabelUnactive");
// SXLabel takes this record's look, and possibly its text, before the preset name replaces the
// caption.
constexpr int kSXRecord = LabelKeyRecord(L"LabelSX");
// Marks MicValueLabel's row in kLabels so that its caption can be replaced by the volume.
constexpr int kMicValueRecord = LabelKeyRecord(L"LabelMicValue");
// The names of the four presets, the texts of their labels, follow one another.
constexpr int kPresetNameRecord1 = LabelKeyRecord(L"LabelEQS1");
// Step 4 reads record kPresetNameRecord1 - 1 + eqPreset, so preset 3 reads kPresetNameRecord1 + 2.
// This assert stops the build if the four records stop being consecutive.
static_assert(LabelKeyRecord(L"LabelEQS2") == kPresetNameRecord1 + 1 &&
              LabelKeyRecord(L"LabelEQS3") == kPresetNameRecord1 + 2 &&
              LabelKeyRecord(L"LabelEQS4") == kPresetNameRecord1 + 3);

// Finds the control and works out down from the binding. It applies the record with 0 when down
// and 1 otherwise. The control, or nullptr, is returned so that the caller can overwrite its
// caption.
TControl* Apply(LabelTextRecord* records, const LabelBinding& b, const LanguageApplyState& state,
                const LanguageApplyTarget& target) {
  TControl* control = target.control(b.control);
  // Example: with eqPreset 2 the EQS2Label row (downWhen 2) is down while EQS1Label is up.
  // EQEQENLabel uses kOn, so it is down for eqEnable 1 or any other non-zero value.
  const bool down = b.state && (b.downWhen == kOn ? state.*b.state != 0 : state.*b.state == b.downWhen);
  if (control) target.apply(records[b.record], control, down ? 0 : 1);
  return control;
}

}  // namespace

// Both device-state records map to DeviceActiveLabel, and LabelSX maps to SXLabel. Other records
// are searched for in the two tables, and a record in neither, such as -1 or 65, gives nullptr.
const wchar_t* LanguageLabelControl(int record) {
  if (record == kActiveRecord || record == kUnactiveRecord) return L"DeviceActiveLabel";
  if (record == kSXRecord) return L"SXLabel";
  for (const LabelBinding& b : kTabs)
    if (b.record == record) return b.control;
  for (const LabelBinding& b : kLabels)
    if (b.record == record) return b.control;
  return nullptr;
}

// All seven controls are needed; if any is missing, nothing moves. A control's right edge is Left
// + Width, and each tab label sits 5 pixels after the bevel before it.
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
  // Example: PageEQLabel at 239 with width 80 puts Bevel2 at 319. With Bevel2 2 pixels wide,
  // PageEffectLabel goes to 319 + 2 + 5 = 326.
  bevel2->Left = right(eq);
  // The bevels take PageEQLabel's Top, while the tab labels keep their own.
  bevel2->Top = int(eq->Top);
  effect->Left = right(bevel2) + 5;
  bevel3->Left = right(effect);
  bevel3->Top = int(bevel2->Top);
  mic->Left = right(bevel3) + 5;
  bevel4->Left = right(mic);
  bevel4->Top = int(bevel2->Top);
  virtual7p1->Left = right(bevel4) + 5;
}

// The labels receive their records in the order of the steps below. SXLabel's and MicValueLabel's
// captions are replaced after their records are applied, so the record text does not overwrite the
// live value.
void ApplyLanguageTextsTo(LabelTextRecord* records, const LanguageApplyState& state,
                        const LanguageApplyTarget& target) {
  // 1. The frame's labels and the page tabs.
  for (const LabelBinding& b : kTabs) Apply(records, b, state, target);

  // 2. The separator bevels, while the skin shows them.
  TControl* bevel2 = target.control(L"Bevel2");
  // The layout runs after step 1, so it uses the tab labels' bounds as their records have just set
  // them.
  if (bevel2 && bool(bevel2->Visible)) LayOutTabBevels(target.control);

  // 3. The device state.
  if (TControl* active = target.control(L"DeviceActiveLabel"))
    target.apply(records[state.deviceReady ? kActiveRecord : kUnactiveRecord], active, 1);

  // 4. SXLabel shows the name of the current preset.
  if (TControl* sx = target.control(L"SXLabel")) {
    // SXLabel always gets its own record as up, which fixes its look before the caption may
    // change.
    target.apply(records[kSXRecord], sx, 1);
    // Only presets 1 to 4 have a name record. Outside that range SXLabel keeps its own record's
    // text.
    if (state.eqPreset >= 1 && state.eqPreset <= 4)
      sx->Caption = std::wstring(records[kPresetNameRecord1 - 1 + state.eqPreset].text);
  }

  // 5 to 9. The rest, MicValueLabel showing the volume number.
  for (const LabelBinding& b : kLabels) {
    TControl* control = Apply(records, b, state, target);
    // This runs after the record, so micVolume 37 shows "37" whatever text the record held.
    if (b.record == kMicValueRecord && control) control->Caption = std::to_wstring(state.micVolume);
  }
}

}  // namespace vel::panel
