#include "panel/appearance/SkinApply.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "support/LogSink.h"
#include "ui/StdCtrls.h"

namespace vel::panel {

namespace {

template <size_t N>
constexpr size_t CountOf(const SkinControlRecord (&)[N]) {
  return N;
}

}  // namespace

const TwoStateControl kTwoStateControls[] = {
    {L"LEDImage", 13, 14, [](const SkinViewState& s) { return s.ledOn != 0; }},
    {L"EQEQENImage", 25, 26, [](const SkinViewState& s) { return s.eqEnable != 0; }},
    {L"EQ3DENImage", 27, 28, [](const SkinViewState& s) { return s.d3Enable != 0; }},
    {L"EQS1Image", 31, 32, [](const SkinViewState& s) { return s.eqPreset == 1; }},
    {L"EQS2Image", 33, 34, [](const SkinViewState& s) { return s.eqPreset == 2; }},
    {L"EQS3Image", 35, 36, [](const SkinViewState& s) { return s.eqPreset == 3; }},
    {L"EQS4Image", 37, 38, [](const SkinViewState& s) { return s.eqPreset == 4; }},
    {L"D33DENImage", 61, 62, [](const SkinViewState& s) { return s.d3Enable != 0; }},
    {L"D3FBMImage", 63, 64, [](const SkinViewState& s) { return s.fbm != 0; }},
    {L"EffectButtonNonImage", 91, 92, [](const SkinViewState& s) { return s.currentEffect == 1; }},
    {L"EffectButtonTheaterImage", 93, 94, [](const SkinViewState& s) { return s.currentEffect == 2; }},
    {L"EffectButtonBathroomImage", 99, 100, [](const SkinViewState& s) { return s.currentEffect == 3; }},
    {L"EffectButtonLivingroomImage", 97, 98, [](const SkinViewState& s) { return s.currentEffect == 4; }},
    {L"EffectButtonStoneGalleryImage", 95, 96, [](const SkinViewState& s) { return s.currentEffect == 5; }},
    {L"MicBoostImage", 121, 122, [](const SkinViewState& s) { return s.micBoost != 0; }},
    {L"MicMuteImage", 123, 124, [](const SkinViewState& s) { return s.micMute != 0; }},
    {L"MicMonitorImage", 133, 134, [](const SkinViewState& s) { return s.micMonitor != 0; }},
    {L"VirtualEnableImage", 137, 138, [](const SkinViewState& s) { return s.ch71Enable != 0; }},
    {L"VirtualClockwiseImage", 139, 140, [](const SkinViewState& s) { return s.clockwise != 0; }},
    {L"VirtualCounterclockwiseImage", 141, 142, [](const SkinViewState& s) { return s.counterclockwise != 0; }},
    {L"VirtualEnlargeImage", 145, 146, [](const SkinViewState& s) { return s.enlarge != 0; }},
    {L"VirtualNarrowImage", 143, 144, [](const SkinViewState& s) { return s.narrow != 0; }},
    {L"PageEQImage", 158, 159, [](const SkinViewState& s) { return s.currentPage == 1; }},
    {L"PageEffectImage", 160, 161, [](const SkinViewState& s) { return s.currentPage == 2; }},
    {L"PageMicImage", 162, 163, [](const SkinViewState& s) { return s.currentPage == 3; }},
    {L"PageVirtual7p1Image", 164, 165, [](const SkinViewState& s) { return s.currentPage == 4; }},
    {L"PageLEDImage", 166, 167, [](const SkinViewState& s) { return s.currentPage == 6; }},
};
const size_t kTwoStateControlCount = sizeof(kTwoStateControls) / sizeof(kTwoStateControls[0]);

const TwoStateControl* FindTwoStateControl(const wchar_t* control) {
  for (const TwoStateControl& c : kTwoStateControls)
    if (std::wcscmp(c.control, control) == 0) return &c;
  return nullptr;
}

int TwoStateRecord(const TwoStateControl& control, const SkinViewState& state) {
  return control.isSelected(state) ? control.selected : control.normal;
}

int D3AlphaRecordFor(int mode) { return mode == 1 ? 70 : mode == 2 ? 72 : 71; }
int D3BetaRecordFor(int mode) { return mode == 1 ? 73 : mode == 2 ? 75 : 74; }

const SkinControlRecord kFrameControls[] = {
    {L"MainFormImage", 0}, {L"CloseImage", 1},  {L"MinimizeImage", 3}, {L"DeviceActiveImage", 5},
    {L"Menu1Image", 6},    {L"Menu2Image", 8},  {L"Menu3Image", 10},   {L"LogoImage", 12},
    {L"LEDImage", kTwoState},
};
const size_t kFrameControlCount = CountOf(kFrameControls);

const SkinControlRecord kEQControls[] = {
    {L"Back_EQImage", 24},         {L"EQEQENImage", kTwoState},     {L"EQ3DENImage", kTwoState},
    {L"EQResetImage", 29},         {L"EQS1Image", kTwoState},       {L"EQS2Image", kTwoState},
    {L"EQS3Image", kTwoState},     {L"EQS4Image", kTwoState},       {L"EQButtonLineImage1", 39},
    {L"EQButtonLineImage2", 40},   {L"EQButtonLineImage3", 41},     {L"EQButtonLineImage4", 42},
    {L"EQButtonLineImage5", 43},   {L"EQGraduationImage", 44},      {L"EQ60HzBarImage", 45},
    {L"EQ300HzBarImage", 46},      {L"EQ1200HzBarImage", 47},       {L"EQ3600HzBarImage", 48},
    {L"EQ12000HzBarImage", 49},    {L"EQ60HzSliderImage", 50},      {L"EQ300HzSliderImage", 51},
    {L"EQ1200HzSliderImage", 52},  {L"EQ3600HzSliderImage", 53},    {L"EQ12000HzSliderImage", 54},
    {L"EQ60HzBarDownImage", 55},   {L"EQ300HzBarDownImage", 56},    {L"EQ1200HzBarDownImage", 57},
    {L"EQ3600HzBarDownImage", 58}, {L"EQ12000HzBarDownImage", 59},
};
const size_t kEQControlCount = CountOf(kEQControls);

const SkinControlRecord k3DControlsBeforeLinks[] = {
    {L"Back_3DImage", 60},    {L"D33DENImage", kTwoState}, {L"D3FBMImage", kTwoState},    {L"D3ResetImage", 65},
    {L"D3LChannelImage", 67}, {L"D3RChannelImage", 68},    {L"D3ConnectionImage", 69},
};
const size_t k3DControlsBeforeLinksCount = CountOf(k3DControlsBeforeLinks);

const SkinControlRecord k3DControlsAfterLinks[] = {
    {L"D3ButtonLineImage1", 76},      {L"D3ButtonLineImage2", 77},      {L"D3LAlphaGraduationImage", 78},
    {L"D3LBetaGraduationImage", 79},  {L"D3RAlphaGraduationImage", 80}, {L"D3RBetaGraduationImage", 81},
    {L"D3LAlphaBarImage", 82},        {L"D3LBetaBarImage", 83},         {L"D3RAlphaBarImage", 84},
    {L"D3RBetaBarImage", 85},         {L"D3LAlphaSliderImage", 86},     {L"D3LBetaSliderImage", 87},
    {L"D3RAlphaSliderImage", 88},     {L"D3RBetaSliderImage", 89},
};
const size_t k3DControlsAfterLinksCount = CountOf(k3DControlsAfterLinks);

const SkinControlRecord kEffectControls[] = {
    {L"Back_EffectImage", 90},
    {L"EffectButtonNonImage", kTwoState},
    {L"EffectButtonTheaterImage", kTwoState},
    {L"EffectButtonBathroomImage", kTwoState},
    {L"EffectButtonLivingroomImage", kTwoState},
    {L"EffectButtonStoneGalleryImage", kTwoState},
    {L"EffectButtonLineImage1", 101},
    {L"EffectButtonLineImage2", 102},
    {L"EffectButtonLineImage3", 103},
    {L"EffectButtonLineImage4", 104},
};
const size_t kEffectControlCount = CountOf(kEffectControls);

const SkinControlRecord kMicControls[] = {
    {L"Back_MicImage", 120},      {L"MicBoostImage", kTwoState}, {L"MicMuteImage", kTwoState},
    {L"MicMonitorImage", kTwoState}, {L"MicButtonLineImage", 125}, {L"MicPicImage", 126},
    {L"MicProgressImage", 127},   {L"MicGainImage", 128},        {L"MicGraduationImage", 129},
    {L"MicBarImage", 130},        {L"MicSliderImage", 131},      {L"MicValueImage", 132},
    {L"MicBarDownImage", 135},
};
const size_t kMicControlCount = CountOf(kMicControls);

const SkinControlRecord kVirtualControls[] = {
    {L"Back_Virtual7p1Image", 136},
    {L"VirtualEnableImage", kTwoState},
    {L"VirtualClockwiseImage", kTwoState},
    {L"VirtualCounterclockwiseImage", kTwoState},
    {L"VirtualEnlargeImage", kTwoState},
    {L"VirtualNarrowImage", kTwoState},
    {L"VirtualResetImage", 147},
    {L"VirtualPicImage", 149},
    {L"VirtualCImage", 150},
    {L"VirtualLImage", 151},
    {L"VirtualLSImage", 152},
    {L"VirtualLBImage", 153},
    {L"VirtualRBImage", 154},
    {L"VirtualRSImage", 155},
    {L"VirtualRImage", 156},
    {L"VirtualSUBImage", 157},
};
const size_t kVirtualControlCount = CountOf(kVirtualControls);

const SkinPageTab kSkinPageTabs[5] = {
    {1, L"PageEQImage", 15},        {2, L"PageEffectImage", 16}, {3, L"PageMicImage", 17},
    {4, L"PageVirtual7p1Image", 18}, {6, L"PageLEDImage", 19},
};

void ApplyImageRecordTo(const SkinImageRecord& record, TImage* control, const std::wstring& folder) {
  if (!control) return;
  if (!record.file[0]) {
    control->Visible = false;
  } else {
    control->Visible = true;
    control->Picture->LoadFromFile(folder + record.file);
  }
  if (record.hasLeft) control->Left = record.left;
  if (record.hasTop) control->Top = record.top;
  control->AutoSize = false;
  if (record.hasWidth) control->Width = record.width;
  if (record.hasHeight) control->Height = record.height;
  if (!record.hasWidth && !record.hasHeight) control->AutoSize = true;
}

namespace {

TImage* FindImage(TComponent& owner, const wchar_t* name) {
  auto* image = dynamic_cast<TImage*>(owner.FindComponent(name));
  if (!image) vel::LogFormat(L"skin: no picture control %s\n", name);
  return image;
}

int RecordOf(const SkinControlRecord& c, const SkinViewState& state) {
  if (c.record != kTwoState) return c.record;
  const TwoStateControl* two = FindTwoStateControl(c.control);
  return two ? TwoStateRecord(*two, state) : 0;
}

// One picture control and the record it shows.
struct ImageStep {
  int record;
  const wchar_t* control;
};

void AddList(std::vector<ImageStep>& steps, const SkinControlRecord* list, size_t count, const SkinViewState& state) {
  for (size_t i = 0; i < count; ++i) steps.push_back({RecordOf(list[i], state), list[i].control});
}

// The controls of a skin application in their order, with their records.
std::vector<ImageStep> SkinImageSteps(const SkinViewState& state) {
  std::vector<ImageStep> steps;
  AddList(steps, kFrameControls, kFrameControlCount, state);
  AddList(steps, kEQControls, kEQControlCount, state);
  AddList(steps, k3DControlsBeforeLinks, k3DControlsBeforeLinksCount, state);
  steps.push_back({D3AlphaRecordFor(state.alphaPicture), L"D3AlphaImage"});
  steps.push_back({D3BetaRecordFor(state.betaPicture), L"D3BetaImage"});
  AddList(steps, k3DControlsAfterLinks, k3DControlsAfterLinksCount, state);
  AddList(steps, kEffectControls, kEffectControlCount, state);
  if (state.currentEffect >= 1 && state.currentEffect <= 5)
    steps.push_back({104 + state.currentEffect, L"EffectPicImage"});
  AddList(steps, kMicControls, kMicControlCount, state);
  AddList(steps, kVirtualControls, kVirtualControlCount, state);
  for (const SkinPageTab& tab : kSkinPageTabs) {
    const TwoStateControl* two = FindTwoStateControl(tab.tab);
    if (state.currentPage == tab.page) {
      steps.push_back({two->selected, tab.tab});
      steps.push_back({tab.leftRecord, L"MainLeftImage"});
    } else {
      steps.push_back({two->normal, tab.tab});
    }
  }
  return steps;
}

std::vector<std::wstring> PictureFilesOf(const std::vector<ImageStep>& steps, const SkinImageRecord* records,
                                         const std::wstring& folder) {
  std::vector<std::wstring> files;
  for (const ImageStep& step : steps)
    if (records[step.record].file[0]) files.push_back(folder + records[step.record].file);
  return files;
}

}  // namespace

std::vector<std::wstring> SkinPictureFiles(const SkinImageRecord* records, const SkinViewState& state,
                                           const std::wstring& folder) {
  return PictureFilesOf(SkinImageSteps(state), records, folder);
}

void ApplySkinImages(TComponent& owner, SkinImageRecord* records, const SkinViewState& state,
                     const std::wstring& folder) {
  const std::vector<ImageStep> steps = SkinImageSteps(state);
  // The pictures are decoded together first; the controls then take them in
  // their order, and a bad picture raises at its control as before.
  vel::PrefetchPictures(PictureFilesOf(steps, records, folder));
  for (const ImageStep& step : steps) {
    if (step.record == kMicProgressRecord) {
      records[kMicProgressRecord].width = 0;
      records[kMicProgressRecord].hasWidth = true;
    }
    ApplyImageRecordTo(records[step.record], FindImage(owner, step.control), folder);
  }
}

double FontScaleFactor(int pixelsPerInch, BYTE windowsVersion) {
  const bool vista = windowsVersion == 6;
  if (pixelsPerInch < 108) return vista ? 1.0 : 0.9;
  if (pixelsPerInch < 132) return vista ? 0.8 : 0.72;
  return 0.6664;
}

int ScaledFontSize(int size, double factor) {
  // The products are decimal numbers; a tiny margin keeps 9 x 0.9 from
  // becoming 8.0999... and an exact half (13.5) from missing the even rule.
  double scaled = size * factor;
  double rounded = std::nearbyint(scaled);
  double floorValue = std::floor(scaled);
  if (std::fabs(scaled - floorValue - 0.5) < 1e-9) {
    rounded = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
  }
  return (int)rounded;
}

void ApplyLabelTextRecordTo(LabelTextRecord& record, TControl* control, int up, const GlobalLabelLook& global,
                            double fontFactor) {
  if (!control) return;
  // A label fits itself to its text at every change of text or font; it is
  // fitted once, to the record's text and font, before the record's bounds.
  // (A centred label keeps its place through each fitting, so it is left
  // to fit at each change.)
  auto* label = dynamic_cast<TLabel*>(control);
  const bool fitOnce = label && !label->Loading() && (label->Alignment != taCenter || label->WordWrap);
  if (fitOnce) label->SetLoading(true);
  const bool hasText = record.text[0] && std::wcsncmp(record.text, L"(null)", 128) != 0;
  if (hasText) {
    control->Visible = true;
    control->Caption = std::wstring(record.text, wcsnlen(record.text, 128));
  } else {
    control->Visible = false;
  }
  if (global.colorUp != -1 && !record.hasColorUp) record.colorUp = global.colorUp;
  if (global.colorDown != -1 && !record.hasColorDown) record.colorDown = global.colorDown;
  if (up) {
    if (record.hasColorUp) control->Font->Color = record.colorUp;
    else if (global.colorUp != -1) control->Font->Color = global.colorUp;
  } else {
    if (record.hasColorDown) control->Font->Color = record.colorDown;
    else if (global.colorDown != -1) control->Font->Color = global.colorDown;
  }
  if (record.hasFont) control->Font->Name = std::wstring(record.font, wcsnlen(record.font, 64));
  else if (!global.font.empty()) control->Font->Name = global.font;
  int size = record.hasFontSize ? record.fontSize : global.fontSize;
  if (record.hasFontSize || global.fontSize != -1) control->Font->Size = ScaledFontSize(size, fontFactor);
  if (fitOnce) {
    label->SetLoading(false);
    label->AdjustSize();
  }
  if (record.hasLeft) control->Left = record.left;
  if (record.hasTop) control->Top = record.top;
  if (record.hasWidth) control->Width = record.width;
  if (record.hasHeight) control->Height = record.height;
}

}  // namespace vel::panel
