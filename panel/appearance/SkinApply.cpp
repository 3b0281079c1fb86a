/*
 * Puts a loaded skin onto the main window. Fixed tables map each picture control to the skin
 * record it shows, and a two-state control instead takes its normal or selected record from a
 * predicate on SkinViewState. SkinImageSteps walks the sections in window order, inserting the 3D
 * link pictures, the effect picture and the page tabs; SkinPictureFiles and ApplySkinImages share
 * that one list, so the files prefetched are the ones the controls then load. ApplyImageRecordTo
 * puts one record onto a TImage, and ApplyLabelTextRecordTo puts text, colour, font and a size
 * scaled by FontScaleFactor and ScaledFontSize onto a label.
 */
#include "panel/appearance/SkinApply.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "panel/ControlTag.h"
#include "support/LogSink.h"
#include "ui/StdCtrls.h"

namespace vel::panel {

namespace {

// Yields a SkinControlRecord array's length at compile time, so each section count below follows
// its table when entries are added.
template <size_t N>
constexpr size_t CountOf(const SkinControlRecord (&)[N]) {
  return N;
}

}  // namespace

// Each entry gives the control name, the record shown when the predicate is false, the record
// shown when it is true, and a captureless lambda that converts to the function pointer.
// EQ3DENImage and D33DENImage both follow d3Enable, and each page tab is selected when currentPage
// equals its page.
const TwoStateControl kTwoStateControls[] = {
    {L"LEDImage", SkinKeyRecord(L"LedImageUp"), SkinKeyRecord(L"LedImageDown"),
     [](const SkinViewState& s) { return s.ledOn != 0; }},
    {L"EQEQENImage", SkinKeyRecord(L"EQEQENImageUp"), SkinKeyRecord(L"EQEQENImageDown"),
     [](const SkinViewState& s) { return s.eqEnable != 0; }},
    {L"EQ3DENImage", SkinKeyRecord(L"EQ3DENImageUp"), SkinKeyRecord(L"EQ3DENImageDown"),
     [](const SkinViewState& s) { return s.d3Enable != 0; }},
    {L"EQS1Image", SkinKeyRecord(L"EQS1ImageUp"), SkinKeyRecord(L"EQS1ImageDown"),
     [](const SkinViewState& s) { return s.eqPreset == 1; }},
    {L"EQS2Image", SkinKeyRecord(L"EQS2ImageUp"), SkinKeyRecord(L"EQS2ImageDown"),
     [](const SkinViewState& s) { return s.eqPreset == 2; }},
    {L"EQS3Image", SkinKeyRecord(L"EQS3ImageUp"), SkinKeyRecord(L"EQS3ImageDown"),
     [](const SkinViewState& s) { return s.eqPreset == 3; }},
    {L"EQS4Image", SkinKeyRecord(L"EQS4ImageUp"), SkinKeyRecord(L"EQS4ImageDown"),
     [](const SkinViewState& s) { return s.eqPreset == 4; }},
    {L"D33DENImage", SkinKeyRecord(L"D33DENImageUp"), SkinKeyRecord(L"D33DENImageDown"),
     [](const SkinViewState& s) { return s.d3Enable != 0; }},
    {L"D3FBMImage", SkinKeyRecord(L"D3FBMImageUp"), SkinKeyRecord(L"D3FBMImageDown"),
     [](const SkinViewState& s) { return s.fbm != 0; }},
    {L"EffectButtonNonImage", SkinKeyRecord(L"EffectButtonNonImageUp"), SkinKeyRecord(L"EffectButtonNonImageDown"),
     [](const SkinViewState& s) { return s.currentEffect == 1; }},
    {L"EffectButtonTheaterImage", SkinKeyRecord(L"EffectButtonTheaterImageUp"),
     SkinKeyRecord(L"EffectButtonTheaterImageDown"), [](const SkinViewState& s) { return s.currentEffect == 2; }},
    {L"EffectButtonBathroomImage", SkinKeyRecord(L"EffectButtonBathroomImageUp"),
     SkinKeyRecord(L"EffectButtonBathroomImageDown"), [](const SkinViewState& s) { return s.currentEffect == 3; }},
    {L"EffectButtonLivingroomImage", SkinKeyRecord(L"EffectButtonLivingroomImageUp"),
     SkinKeyRecord(L"EffectButtonLivingroomImageDown"), [](const SkinViewState& s) { return s.currentEffect == 4; }},
    {L"EffectButtonStoneGalleryImage", SkinKeyRecord(L"EffectButtonStoneGalleryImageUp"),
     SkinKeyRecord(L"EffectButtonStoneGalleryImageDown"), [](const SkinViewState& s) { return s.currentEffect == 5; }},
    {L"MicBoostImage", SkinKeyRecord(L"MicBoostImageUp"), SkinKeyRecord(L"MicBoostImageDown"),
     [](const SkinViewState& s) { return s.micBoost != 0; }},
    {L"MicMuteImage", SkinKeyRecord(L"MicMuteImageUp"), SkinKeyRecord(L"MicMuteImageDown"),
     [](const SkinViewState& s) { return s.micMute != 0; }},
    {L"MicMonitorImage", SkinKeyRecord(L"MicMonitorImageUp"), SkinKeyRecord(L"MicMonitorImageDown"),
     [](const SkinViewState& s) { return s.micMonitor != 0; }},
    {L"VirtualEnableImage", SkinKeyRecord(L"VirtualEnableImageUp"), SkinKeyRecord(L"VirtualEnableImageDown"),
     [](const SkinViewState& s) { return s.ch71Enable != 0; }},
    {L"VirtualClockwiseImage", SkinKeyRecord(L"VirtualClockwiseUpImage"), SkinKeyRecord(L"VirtualClockwiseDownImage"),
     [](const SkinViewState& s) { return s.clockwise != 0; }},
    {L"VirtualCounterclockwiseImage", SkinKeyRecord(L"VirtualCounterclockwiseUpImage"),
     SkinKeyRecord(L"VirtualCounterclockwiseDownImage"),
     [](const SkinViewState& s) { return s.counterclockwise != 0; }},
    {L"VirtualEnlargeImage", SkinKeyRecord(L"VirtualEnlargeUpImage"), SkinKeyRecord(L"VirtualEnlargeDownImage"),
     [](const SkinViewState& s) { return s.enlarge != 0; }},
    {L"VirtualNarrowImage", SkinKeyRecord(L"VirtualNarrowUpImage"), SkinKeyRecord(L"VirtualNarrowDownImage"),
     [](const SkinViewState& s) { return s.narrow != 0; }},
    {L"PageEQImage", SkinKeyRecord(L"PageEQUpImage"), SkinKeyRecord(L"PageEQDownImage"),
     [](const SkinViewState& s) { return s.currentPage == kPageEQ; }},
    {L"PageEffectImage", SkinKeyRecord(L"PageEffectUpImage"), SkinKeyRecord(L"PageEffectDownImage"),
     [](const SkinViewState& s) { return s.currentPage == kPageEffect; }},
    {L"PageMicImage", SkinKeyRecord(L"PageMicUpImage"), SkinKeyRecord(L"PageMicDownImage"),
     [](const SkinViewState& s) { return s.currentPage == kPageMic; }},
    {L"PageVirtual7p1Image", SkinKeyRecord(L"PageVirtual7p1UpImage"), SkinKeyRecord(L"PageVirtual7p1DownImage"),
     [](const SkinViewState& s) { return s.currentPage == kPageVirtual7p1; }},
    {L"PageLEDImage", SkinKeyRecord(L"PageLEDUpImage"), SkinKeyRecord(L"PageLEDDownImage"),
     [](const SkinViewState& s) { return s.currentPage == kPageLED; }},
};
// Computed with sizeof because CountOf only accepts SkinControlRecord arrays.
const size_t kTwoStateControlCount = sizeof(kTwoStateControls) / sizeof(kTwoStateControls[0]);

// Linear search by exact wide-string match. The first matching entry is returned, and nullptr if
// the name is not in the table.
const TwoStateControl* FindTwoStateControl(const wchar_t* control) {
  for (const TwoStateControl& c : kTwoStateControls)
    if (std::wcscmp(c.control, control) == 0) return &c;
  return nullptr;
}

// For example, EQS2Image with eqPreset 2 gives its EQS2ImageDown record; any other preset gives
// EQS2ImageUp.
int TwoStateRecord(const TwoStateControl& control, const SkinViewState& state) {
  return control.isSelected(state) ? control.selected : control.normal;
}

// Only modes 1 and 2 pick Dep and Inv; every other value, including the default -1 and 0, falls to
// Indep. D3BetaRecordFor below follows the same rule.
int D3AlphaRecordFor(int mode) {
  return mode == 1   ? SkinKeyRecord(L"D3AlphaDepImage")
         : mode == 2 ? SkinKeyRecord(L"D3AlphaInvImage")
                     : SkinKeyRecord(L"D3AlphaIndepImage");
}
int D3BetaRecordFor(int mode) {
  return mode == 1   ? SkinKeyRecord(L"D3BetaDepImage")
         : mode == 2 ? SkinKeyRecord(L"D3BetaInvImage")
                     : SkinKeyRecord(L"D3BetaIndepImage");
}

// The table is built at compile time. Effect 3 reads kRecords[2], the bathroom picture, while 0 or
// 6 return -1, which SkinImageSteps uses to leave EffectPicImage out.
int EffectPictureRecord(int effect) {
  static constexpr int kRecords[] = {SkinKeyRecord(L"EffectPicNonImage"), SkinKeyRecord(L"EffectPicTheaterImage"),
                                     SkinKeyRecord(L"EffectPicBathroomImage"),
                                     SkinKeyRecord(L"EffectPicLivingroomImage"),
                                     SkinKeyRecord(L"EffectPicStoneGalleryImage")};
  return effect >= 1 && effect <= 5 ? kRecords[effect - 1] : -1;
}

// Frame controls, applied first. LEDImage is marked kTwoState, so RecordOf resolves its record
// from ledOn at apply time.
const SkinControlRecord kFrameControls[] = {
    SameKeyControl(L"MainFormImage"),
    {L"CloseImage", SkinKeyRecord(L"CloseImageUp")},
    {L"MinimizeImage", SkinKeyRecord(L"MinimizeImageUp")},
    SameKeyControl(L"DeviceActiveImage"),
    {L"Menu1Image", SkinKeyRecord(L"Menu1ImageUp")},
    {L"Menu2Image", SkinKeyRecord(L"Menu2ImageUp")},
    {L"Menu3Image", SkinKeyRecord(L"Menu3ImageUp")},
    {L"LogoImage", SkinKeyRecord(L"Main", L"LogoImage")},
    {L"LEDImage", kTwoState},
};
const size_t kFrameControlCount = CountOf(kFrameControls);

const SkinControlRecord kEQControls[] = {
    SameKeyControl(L"Back_EQImage"),
    {L"EQEQENImage", kTwoState},
    {L"EQ3DENImage", kTwoState},
    {L"EQResetImage", SkinKeyRecord(L"EQResetImageUp")},
    {L"EQS1Image", kTwoState},
    {L"EQS2Image", kTwoState},
    {L"EQS3Image", kTwoState},
    {L"EQS4Image", kTwoState},
    SameKeyControl(L"EQButtonLineImage1"),
    SameKeyControl(L"EQButtonLineImage2"),
    SameKeyControl(L"EQButtonLineImage3"),
    SameKeyControl(L"EQButtonLineImage4"),
    SameKeyControl(L"EQButtonLineImage5"),
    SameKeyControl(L"EQGraduationImage"),
    SameKeyControl(L"EQ60HzBarImage"),
    SameKeyControl(L"EQ300HzBarImage"),
    SameKeyControl(L"EQ1200HzBarImage"),
    SameKeyControl(L"EQ3600HzBarImage"),
    SameKeyControl(L"EQ12000HzBarImage"),
    SameKeyControl(L"EQ60HzSliderImage"),
    SameKeyControl(L"EQ300HzSliderImage"),
    SameKeyControl(L"EQ1200HzSliderImage"),
    SameKeyControl(L"EQ3600HzSliderImage"),
    SameKeyControl(L"EQ12000HzSliderImage"),
    SameKeyControl(L"EQ60HzBarDownImage"),
    SameKeyControl(L"EQ300HzBarDownImage"),
    SameKeyControl(L"EQ1200HzBarDownImage"),
    SameKeyControl(L"EQ3600HzBarDownImage"),
    SameKeyControl(L"EQ12000HzBarDownImage"),
};
const size_t kEQControlCount = CountOf(kEQControls);

// The 3D section is split in two so that SkinImageSteps can place D3AlphaImage and D3BetaImage
// between the two halves.
const SkinControlRecord k3DControlsBeforeLinks[] = {
    SameKeyControl(L"Back_3DImage"),
    {L"D33DENImage", kTwoState},
    {L"D3FBMImage", kTwoState},
    {L"D3ResetImage", SkinKeyRecord(L"D3ResetImageUp")},
    SameKeyControl(L"D3LChannelImage"),
    SameKeyControl(L"D3RChannelImage"),
    SameKeyControl(L"D3ConnectionImage"),
};
const size_t k3DControlsBeforeLinksCount = CountOf(k3DControlsBeforeLinks);

const SkinControlRecord k3DControlsAfterLinks[] = {
    SameKeyControl(L"D3ButtonLineImage1"),
    SameKeyControl(L"D3ButtonLineImage2"),
    SameKeyControl(L"D3LAlphaGraduationImage"),
    SameKeyControl(L"D3LBetaGraduationImage"),
    SameKeyControl(L"D3RAlphaGraduationImage"),
    SameKeyControl(L"D3RBetaGraduationImage"),
    SameKeyControl(L"D3LAlphaBarImage"),
    SameKeyControl(L"D3LBetaBarImage"),
    SameKeyControl(L"D3RAlphaBarImage"),
    SameKeyControl(L"D3RBetaBarImage"),
    SameKeyControl(L"D3LAlphaSliderImage"),
    SameKeyControl(L"D3LBetaSliderImage"),
    SameKeyControl(L"D3RAlphaSliderImage"),
    SameKeyControl(L"D3RBetaSliderImage"),
};
const size_t k3DControlsAfterLinksCount = CountOf(k3DControlsAfterLinks);

const SkinControlRecord kEffectControls[] = {
    SameKeyControl(L"Back_EffectImage"),
    {L"EffectButtonNonImage", kTwoState},
    {L"EffectButtonTheaterImage", kTwoState},
    {L"EffectButtonBathroomImage", kTwoState},
    {L"EffectButtonLivingroomImage", kTwoState},
    {L"EffectButtonStoneGalleryImage", kTwoState},
    SameKeyControl(L"EffectButtonLineImage1"),
    SameKeyControl(L"EffectButtonLineImage2"),
    SameKeyControl(L"EffectButtonLineImage3"),
    SameKeyControl(L"EffectButtonLineImage4"),
};
const size_t kEffectControlCount = CountOf(kEffectControls);

const SkinControlRecord kMicControls[] = {
    SameKeyControl(L"Back_MicImage"),
    {L"MicBoostImage", kTwoState},
    {L"MicMuteImage", kTwoState},
    {L"MicMonitorImage", kTwoState},
    SameKeyControl(L"MicButtonLineImage"),
    SameKeyControl(L"MicPicImage"),
    SameKeyControl(L"MicProgressImage"),
    SameKeyControl(L"MicGainImage"),
    SameKeyControl(L"MicGraduationImage"),
    SameKeyControl(L"MicBarImage"),
    SameKeyControl(L"MicSliderImage"),
    SameKeyControl(L"MicValueImage"),
    SameKeyControl(L"MicBarDownImage"),
};
const size_t kMicControlCount = CountOf(kMicControls);

const SkinControlRecord kVirtualControls[] = {
    SameKeyControl(L"Back_Virtual7p1Image"),
    {L"VirtualEnableImage", kTwoState},
    {L"VirtualClockwiseImage", kTwoState},
    {L"VirtualCounterclockwiseImage", kTwoState},
    {L"VirtualEnlargeImage", kTwoState},
    {L"VirtualNarrowImage", kTwoState},
    {L"VirtualResetImage", SkinKeyRecord(L"VirtualResetUpImage")},
    SameKeyControl(L"VirtualPicImage"),
    SameKeyControl(L"VirtualCImage"),
    SameKeyControl(L"VirtualLImage"),
    SameKeyControl(L"VirtualLSImage"),
    SameKeyControl(L"VirtualLBImage"),
    SameKeyControl(L"VirtualRBImage"),
    SameKeyControl(L"VirtualRSImage"),
    SameKeyControl(L"VirtualRImage"),
    SameKeyControl(L"VirtualSUBImage"),
};
const size_t kVirtualControlCount = CountOf(kVirtualControls);

// Each tab name must appear in kTwoStateControls, because SkinImageSteps uses the entry
// FindTwoStateControl returns for it without a check. The LED tab's left picture comes from
// kLEDPageLeftRecord rather than a MainLeftImage key.
const SkinPageTab kSkinPageTabs[5] = {
    {kPageEQ, L"PageEQImage", SkinKeyRecord(L"MainLeftImage1")},
    {kPageEffect, L"PageEffectImage", SkinKeyRecord(L"MainLeftImage2")},
    {kPageMic, L"PageMicImage", SkinKeyRecord(L"MainLeftImage3")},
    {kPageVirtual7p1, L"PageVirtual7p1Image", SkinKeyRecord(L"MainLeftImage4")},
    {kPageLED, L"PageLEDImage", kLEDPageLeftRecord},
};

void ApplyImageRecordTo(const SkinImageRecord& record, TImage* control, const std::wstring& folder) {
  // A null control, such as one FindImage could not find, leaves everything untouched.
  if (!control) return;
  if (!record.file[0]) {
    control->Visible = false;
  } else {
    // Visible is set before the load. If LoadFromFile raises, the control stays visible with its
    // old picture, and the position and size below are not applied.
    control->Visible = true;
    control->Picture->LoadFromFile(folder + record.file);
  }
  if (record.hasLeft) control->Left = record.left;
  if (record.hasTop) control->Top = record.top;
  // AutoSize is cleared before the explicit width and height are set so the picture's own size
  // cannot override them. It is turned back on only when the record sets neither; a record with
  // only a width keeps AutoSize off and the old height.
  control->AutoSize = false;
  if (record.hasWidth) control->Width = record.width;
  if (record.hasHeight) control->Height = record.height;
  if (!record.hasWidth && !record.hasHeight) control->AutoSize = true;
}

namespace {

// dynamic_cast yields null both for a missing name and for a component that is not a TImage;
// either case is logged and then skipped by ApplyImageRecordTo.
TImage* FindImage(TComponent& owner, const wchar_t* name) {
  auto* image = dynamic_cast<TImage*>(owner.FindComponent(name));
  if (!image) vel::LogFormat(L"skin: no picture control %s\n", name);
  return image;
}

// A fixed record is returned as is. A kTwoState entry whose name is absent from kTwoStateControls
// falls back to record 0.
int RecordOf(const SkinControlRecord& c, const SkinViewState& state) {
  if (c.record != kTwoState) return c.record;
  const TwoStateControl* two = FindTwoStateControl(c.control);
  return two ? TwoStateRecord(*two, state) : 0;
}

// One picture control and the record it shows.
struct ImageStep {
  // Index into the records table passed to PictureFilesOf and ApplySkinImages.
  int record;
  // Component name looked up in the owner at apply time.
  const wchar_t* control;
};

void AddList(std::vector<ImageStep>& steps, const SkinControlRecord* list, size_t count, const SkinViewState& state) {
  // Appends in table order; that order is the order the controls are loaded in.
  for (size_t i = 0; i < count; ++i) steps.push_back({RecordOf(list[i], state), list[i].control});
}

// The controls of a skin application in their order, with their records.
std::vector<ImageStep> SkinImageSteps(const SkinViewState& state) {
  std::vector<ImageStep> steps;
  AddList(steps, kFrameControls, kFrameControlCount, state);
  AddList(steps, kEQControls, kEQControlCount, state);
  AddList(steps, k3DControlsBeforeLinks, k3DControlsBeforeLinksCount, state);
  // The link pictures always get a step: the mode values that are neither 1 nor 2 still map to the
  // Indep pictures.
  steps.push_back({D3AlphaRecordFor(state.alphaPicture), L"D3AlphaImage"});
  steps.push_back({D3BetaRecordFor(state.betaPicture), L"D3BetaImage"});
  AddList(steps, k3DControlsAfterLinks, k3DControlsAfterLinksCount, state);
  AddList(steps, kEffectControls, kEffectControlCount, state);
  // The effect picture is added only when currentEffect is 1 to 5; otherwise EffectPicImage is not
  // touched.
  if (const int effectPicture = EffectPictureRecord(state.currentEffect); effectPicture >= 0)
    steps.push_back({effectPicture, L"EffectPicImage"});
  AddList(steps, kMicControls, kMicControlCount, state);
  AddList(steps, kVirtualControls, kVirtualControlCount, state);
  // Each of the five tabs gets one step. Only the tab matching currentPage takes its selected
  // record and adds a MainLeftImage step with that tab's left record. If currentPage matches no
  // tab, MainLeftImage is not touched.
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
  // Steps whose record has an empty file are left out, since those controls are hidden rather than
  // loaded. A record used by more than one step is listed once per step.
  for (const ImageStep& step : steps)
    if (records[step.record].file[0]) files.push_back(folder + records[step.record].file);
  return files;
}

}  // namespace

// Gives the same files, in the same order, that ApplySkinImages prefetches for this state.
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
  // The level bar's record is zeroed just before its own step. Since this writes into the caller's
  // table, records is not const. Setting hasWidth also keeps AutoSize off, so the bar really has
  // width 0.
  for (const ImageStep& step : steps) {
    if (step.record == kMicProgressRecord) {
      records[kMicProgressRecord].width = 0;
      records[kMicProgressRecord].hasWidth = true;
    }
    // A picture error raised here ends the loop, and the controls of later steps keep what they
    // had.
    ApplyImageRecordTo(records[step.record], FindImage(owner, step.control), folder);
  }
}

// The thresholds 108 and 132 lie halfway between 96, 120 and 144, so each density takes its
// nearest row. For example, 110 gives 0.8 with version code 6 and 0.72 otherwise, and any density
// of 132 or more gives 0.6664 whatever the version.
double FontScaleFactor(int pixelsPerInch, BYTE windowsVersion) {
  const bool vista = windowsVersion == 6;
  // Version code 6 takes the first value of each row and every other code the second.
  if (pixelsPerInch < 108) return vista ? 1.0 : 0.9;
  if (pixelsPerInch < 132) return vista ? 0.8 : 0.72;
  return 0.6664;
}

int ScaledFontSize(int size, double factor) {
  // The products are decimal numbers; a tiny margin keeps 9 x 0.9 from
  // becoming 8.0999... and an exact half (13.5) from missing the even rule.
  double scaled = size * factor;
  // nearbyint rounds by the current floating-point mode, which is round-half-to-even by default.
  // Exact halves are handled again below so the result does not depend on that mode.
  double rounded = std::nearbyint(scaled);
  double floorValue = std::floor(scaled);
  // For example, 15 x 0.9 = 13.5 has floor 13, which is odd, so the result is 14. 9 x 0.9 is near
  // 8.1, is not a half, and stays at nearbyint's 8.
  if (std::fabs(scaled - floorValue - 0.5) < 1e-9) {
    rounded = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
  }
  // rounded is already a whole number, so the cast loses nothing.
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
  // Fitting is suspended only for a TLabel that is not already loading, so a loading state set by
  // the caller is neither ended here nor fitted early. A centred label without word wrap keeps
  // fitting at each change.
  const bool fitOnce = label && !label->Loading() && (label->Alignment != taCenter || label->WordWrap);
  if (fitOnce) label->SetLoading(true);
  // Text that is empty or exactly "(null)" hides the control and keeps its old caption. The
  // caption takes at most 128 characters.
  const bool hasText = record.text[0] && std::wcsncmp(record.text, L"(null)", 128) != 0;
  if (hasText) {
    control->Visible = true;
    control->Caption = std::wstring(record.text, wcsnlen(record.text, 128));
  } else {
    control->Visible = false;
  }
  // Only the value is copied, not the flag. On a later application the record still counts as
  // having no colour of its own and goes on following the global one.
  if (global.colorUp != -1 && !record.hasColorUp) record.colorUp = global.colorUp;
  if (global.colorDown != -1 && !record.hasColorDown) record.colorDown = global.colorDown;
  // up selects the up colour, otherwise the down colour. With neither a record colour nor a global
  // colour, the font colour is left as it was.
  if (up) {
    if (record.hasColorUp) control->Font->Color = record.colorUp;
    else if (global.colorUp != -1) control->Font->Color = global.colorUp;
  } else {
    if (record.hasColorDown) control->Font->Color = record.colorDown;
    else if (global.colorDown != -1) control->Font->Color = global.colorDown;
  }
  // The record's font name takes at most 64 characters; otherwise the global name is used when it
  // is nonempty.
  if (record.hasFont) control->Font->Name = std::wstring(record.font, wcsnlen(record.font, 64));
  else if (!global.font.empty()) control->Font->Name = global.font;
  // For example, a global size of 9 with no record size and a factor of 0.9 gives 8. With neither
  // size set, size is -1 and the font size is not changed.
  int size = record.hasFontSize ? record.fontSize : global.fontSize;
  if (record.hasFontSize || global.fontSize != -1) control->Font->Size = ScaledFontSize(size, fontFactor);
  if (fitOnce) {
    label->SetLoading(false);
    // The single fitting happens after text, colour and font are all set, so it measures the final
    // look.
    label->AdjustSize();
  }
  // Bounds come after the fitting, so a record's explicit width and height override the fitted
  // size.
  if (record.hasLeft) control->Left = record.left;
  if (record.hasTop) control->Top = record.top;
  if (record.hasWidth) control->Width = record.width;
  if (record.hasHeight) control->Height = record.height;
}

}  // namespace vel::panel
