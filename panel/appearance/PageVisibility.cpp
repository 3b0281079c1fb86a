/*
 * Sets the Visible flag of the main window's skinned images and labels for one page. Each control
 * is looked up by name on the owner and logged when missing; its skin record is picked from the
 * image or label-text table. A record shows on a page when it names a picture or text and its page
 * is kPageEvery or that page. Two-state controls first pick their record from the view state
 * through ShowList. The LED page's controls are tested against a page of their own choosing, so
 * they stay hidden unless the LED page lives in the window.
 */
#include "panel/appearance/PageVisibility.h"

#include <cwchar>

#include "panel/ControlTag.h"
#include "panel/appearance/SkinSettings.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// The comparison is bounded by `size`, so a record's text field is never read past that many
// characters; an empty text or exactly "(null)" counts as no name.
bool Named(const wchar_t* text, size_t size) {
  return text[0] && std::wcsncmp(text, L"(null)", size) != 0;
}

// Gives null both when no component has that name and when it is not a TControl; every Show*
// helper skips a null control, so a missing control is only logged.
TControl* FindControl(TComponent& owner, const wchar_t* name) {
  auto* control = dynamic_cast<TControl*>(owner.FindComponent(name));
  if (!control) vel::LogFormat(L"page: no control %s\n", name);
  return control;
}

// A key without a record index gets a shared empty record; its empty text is not Named, so the
// label it drives is hidden rather than read out of range.
const LabelTextRecord& TextOf(const LabelTextRecord* texts, const wchar_t* key) {
  static const LabelTextRecord kNone{};
  int index = LabelRecordIndex(key);
  return index >= 0 ? texts[index] : kNone;
}

}  // namespace

// For example, a record with page kPageEvery shows on every page, while one with page 3 shows only
// when `page` is 3.
bool ImageBelongsToPage(const SkinImageRecord& record, int page) {
  return Named(record.file, 64) && (record.page == kPageEvery || record.page == page);
}

bool LabelBelongsToPage(const LabelTextRecord& record, int page) {
  return Named(record.text, 128) && (record.page == kPageEvery || record.page == page);
}

// Visible is assigned in both directions, so a control shown on the previous page is hidden again
// here.
void ShowImageForPage(const SkinImageRecord& record, TControl* control, int page) {
  if (control) control->Visible = ImageBelongsToPage(record, page);
}

void ShowLabelForPage(const LabelTextRecord& record, TControl* control, int page) {
  if (control) control->Visible = LabelBelongsToPage(record, page);
}

// Each entry pairs a label control with the language key of its text; step 2 of ShowPageControls
// tests all of them against the shown page.
const LabelForKey kPageLabels[] = {
    {L"SXLabel", L"LabelSX"},
    {L"SyncLabel", L"LabelSync"},
    {L"SettingLabel", L"LabelSetting"},
    {L"FeaturesLabel", L"LabelFeatures"},
    {L"CompanyNameLabel", L"LabelCompanyName"},
    {L"DeviceInLabel", L"DeviceInLabel"},
    {L"DeviceOutLabel", L"DeviceOutLabel"},
    {L"EQEQENLabel", L"LabelEQEnable"},
    {L"EQ3DENLabel", L"LableEQ3DEnable"},
    {L"EQResetLabel", L"LabelEQReset"},
    {L"EQS1Label", L"LabelEQS1"},
    {L"EQS2Label", L"LabelEQS2"},
    {L"EQS3Label", L"LabelEQS3"},
    {L"EQS4Label", L"LabelEQS4"},
    {L"EQ60HzLabel", L"LabelEQ60Hz"},
    {L"EQ300HzLabel", L"LabelEQ300Hz"},
    {L"EQ1200HzLabel", L"LabelEQ1200Hz"},
    {L"EQ3600HzLabel", L"LabelEQ3600Hz"},
    {L"EQ12000HzLabel", L"LabelEQ12000Hz"},
    {L"D33DENLabel", L"Label3DEnable"},
    {L"D3FBMLabel", L"Label3DFBM"},
    {L"D3ResetLabel", L"Label3DReset"},
    {L"D3LChannelLabel", L"Label3DLeftChannel"},
    {L"D3RChannelLabel", L"Label3DRightChannel"},
    {L"D3ConnectLabel", L"Label3DConnection"},
    {L"EffectNonLabel", L"LabelEffectNothing"},
    {L"EffectTheaterLabel", L"LabelEffectTheater"},
    {L"EffectBathroomLabel", L"LabelEffectBathroom"},
    {L"EffectLivingroomLabel", L"LabelEffectLivingroom"},
    {L"EffectStoneGalleryLabel", L"LabelEffectStoneGallery"},
    {L"MicBoostLabel", L"LabelMicBoost"},
    {L"MicMuteLabel", L"LabelMicMute"},
    {L"MicMonitorLabel", L"LabelMicMonitor"},
    {L"MicGainLabel", L"LabelMicGain"},
    {L"MicValueLabel", L"LabelMicValue"},
    {L"VirtualENLabel", L"Label7ch1Enable"},
    {L"VirtualClockwiseLabel", L"LabelVirtualClockwise"},
    {L"VirtualCounterclockwiseLabel", L"LabelVirtualCounterclockwise"},
    {L"VirtualEnlargeLabel", L"LabelVirtualEnlarge"},
    {L"VirtualNarrowLabel", L"LabelVirtualNarrow"},
    {L"VirtualResetLabel", L"Label7ch1Reset"},
};
// Counts come from the arrays' sizes, so adding an entry needs no other change.
const size_t kPageLabelCount = sizeof(kPageLabels) / sizeof(kPageLabels[0]);

const LabelForKey kLEDPageLabels[] = {
    {L"ColorPulsatingLabel", L"ColorPulsatingLabel"}, {L"ColorBreatheLabel", L"ColorBreatheLabel"},
    {L"ColorRainbowLabel", L"ColorRainbowLabel"},     {L"ColorSelectLabel", L"ColorSelectLabel"},
    {L"ColorEffectLabel", L"ColorEffectLabel"},       {L"ColorLEDOffLabel", L"ColorLEDOffLabel"},
    {L"ColorSingleLabel", L"ColorSingleLabel"},       {L"ColorSlowLabel", L"ColorSlowLabel"},
    {L"ColorFastLabel", L"ColorFastLabel"},
};
const size_t kLEDPageLabelCount = sizeof(kLEDPageLabels) / sizeof(kLEDPageLabels[0]);

// The check and slider images use their Up record here; the palette and select images use their
// own fixed records.
const SkinControlRecord kLEDPageImages[] = {
    {L"ColorPulsatingCheckImage", SkinKeyRecord(L"ColorPulsatingCheckUpImage")},
    {L"ColorBreatheCheckImage", SkinKeyRecord(L"ColorBreatheCheckUpImage")},
    {L"ColorRainbowCheckImage", SkinKeyRecord(L"ColorRainbowCheckUpImage")},
    SameKeyControl(L"ColorPulsatingBarImage"),
    SameKeyControl(L"ColorBreatheBarImage"),
    SameKeyControl(L"ColorRainbowBarImage"),
    {L"ColorPulsatingSliderImage", SkinKeyRecord(L"ColorPulsatingSliderUpImage")},
    {L"ColorBreatheSliderImage", SkinKeyRecord(L"ColorBreatheSliderUpImage")},
    {L"ColorRainbowSliderImage", SkinKeyRecord(L"ColorRainbowSliderUpImage")},
    {L"ColorPaletteImage", kColorPaletteRecord},
    {L"ColorPaletteCImage", kColorPaletteCRecord},
    {L"ColorSelectImage", kColorSelectRecord},
    {L"ColorLEDOffCheckImage", SkinKeyRecord(L"ColorLEDOffCheckUpImage")},
    {L"ColorSingleCheckImage", SkinKeyRecord(L"ColorSingleCheckUpImage")},
};
const size_t kLEDPageImageCount = sizeof(kLEDPageImages) / sizeof(kLEDPageImages[0]);

namespace {

void ShowList(TComponent& owner, const SkinImageRecord* images, const SkinControlRecord* list, size_t count,
              const SkinViewState& state, int page) {
  for (size_t i = 0; i < count; ++i) {
    int record = list[i].record;
    // A kTwoState entry takes its record from the view state; if no two-state definition matches
    // the control's name, record 0 is used instead.
    if (record == kTwoState) {
      const TwoStateControl* two = FindTwoStateControl(list[i].control);
      record = two ? TwoStateRecord(*two, state) : 0;
    }
    ShowImageForPage(images[record], FindControl(owner, list[i].control), page);
  }
}

}  // namespace

void ShowPageControls(TComponent& owner, const SkinImageRecord* images, const LabelTextRecord* texts,
                      const SkinViewState& state, int page, int bee) {
  // 1. Images: the frame's pictures but the LED switch, the tabs on their
  // normal pictures, the device pictures and then the LED switch.
  for (size_t i = 0; i < kFrameControlCount; ++i)
    if (kFrameControls[i].record != kTwoState)
      ShowImageForPage(images[kFrameControls[i].record], FindControl(owner, kFrameControls[i].control), page);
  // Tabs are always tested on their normal picture, whichever state they are in.
  for (const SkinPageTab& tab : kSkinPageTabs)
    ShowImageForPage(images[FindTwoStateControl(tab.tab)->normal], FindControl(owner, tab.tab), page);
  // When the device is ready, the "in" image uses its Down picture and the "out" image its Up
  // picture; when it is not ready, the two are swapped.
  const int deviceIn =
      state.deviceReady ? SkinKeyRecord(L"DeviceActiveDownImage") : SkinKeyRecord(L"DeviceActiveUpImage");
  const int deviceOut =
      state.deviceReady ? SkinKeyRecord(L"DeviceUnActiveUpImage") : SkinKeyRecord(L"DeviceUnActiveDownImage");
  ShowImageForPage(images[deviceIn], FindControl(owner, L"DeviceInImage"), page);
  ShowImageForPage(images[deviceOut], FindControl(owner, L"DeviceOutImage"), page);
  // Passing the LED switch through ShowList lets its record follow the LED on/off state, like the
  // other two-state controls.
  const SkinControlRecord led[] = {{L"LEDImage", kTwoState}};
  ShowList(owner, images, led, 1, state, page);
  ShowList(owner, images, kEQControls, kEQControlCount, state, page);
  ShowList(owner, images, kEffectControls, kEffectControlCount, state, page);
  // A negative record means the current effect has no picture, and EffectPicImage keeps whatever
  // visibility it had.
  if (const int effectPicture = EffectPictureRecord(state.currentEffect); effectPicture >= 0)
    ShowImageForPage(images[effectPicture], FindControl(owner, L"EffectPicImage"), page);
  ShowList(owner, images, kMicControls, kMicControlCount, state, page);
  ShowList(owner, images, kVirtualControls, kVirtualControlCount, state, page);
  // The 3D page's pictures follow the page like every other page's: the 3D
  // panel lies where the equaliser's does and would cover it.
  ShowList(owner, images, k3DControlsBeforeLinks, k3DControlsBeforeLinksCount, state, page);
  // The alpha and beta pictures take the record of the current picture mode, not a fixed one.
  ShowImageForPage(images[D3AlphaRecordFor(state.alphaPicture)], FindControl(owner, L"D3AlphaImage"), page);
  ShowImageForPage(images[D3BetaRecordFor(state.betaPicture)], FindControl(owner, L"D3BetaImage"), page);
  ShowList(owner, images, k3DControlsAfterLinks, k3DControlsAfterLinksCount, state, page);

  // 2. Labels.
  const LabelForKey tabs[] = {
      {L"Menu1Label", L"LabelMenu1"},       {L"Menu2Label", L"LabelMenu2"},
      {L"Menu3Label", L"LabelMenu3"},       {L"PageEQLabel", L"LabelPageEQ"},
      {L"Page3DLabel", L"LabelPage3D"},     {L"PageEffectLabel", L"LabelPageEffect"},
      {L"PageMicLabel", L"LabelPageMic"},   {L"PageVirtual7p1Label", L"LabelPageVirtual7ch1"},
  };
  // The menu and page-tab labels follow the same page test as the images.
  for (const LabelForKey& l : tabs) ShowLabelForPage(TextOf(texts, l.key), FindControl(owner, l.label), page);
  // Only its text and a record page of 0 decide.
  ShowLabelForPage(TextOf(texts, L"LabelPageLED"), FindControl(owner, L"PageLEDLabel"), -1);
  // The device label's text record switches with readiness in the same way as the device pictures.
  ShowLabelForPage(TextOf(texts, state.deviceReady ? L"LabelActive" : L"LabelUnactive"),
                   FindControl(owner, L"DeviceActiveLabel"), page);
  for (size_t i = 0; i < kPageLabelCount; ++i)
    ShowLabelForPage(TextOf(texts, kPageLabels[i].key), FindControl(owner, kPageLabels[i].label), page);

  // 3. The bee check box.
  if (auto* box = dynamic_cast<TControl*>(owner.FindComponent(L"BeeCheckBox")))
    box->Visible = page == kPageVirtual7p1 && bee == 1;

  // 4. The LED page's controls.
  const bool ledHere = page == kPageLED && state.ledPageMode == 1;
  // Outside the window's LED page, the LED controls are tested against kPageEQ. Records pinned to
  // the LED page are then hidden, while ones marked for every page or for the equaliser page still
  // show.
  const int ledPage = ledHere ? kPageLED : kPageEQ;
  for (int i = 0; i < kSwatchCount; ++i)
    if (TControl* swatch = FindControl(owner, kSwatchNames[i])) swatch->Visible = ledHere;
  ShowList(owner, images, kLEDPageImages, kLEDPageImageCount, state, ledPage);
  for (size_t i = 0; i < kLEDPageLabelCount; ++i)
    ShowLabelForPage(TextOf(texts, kLEDPageLabels[i].key), FindControl(owner, kLEDPageLabels[i].label), ledPage);
}

}  // namespace vel::panel
