#pragma once
// The numbering of the main window's controls (the value of their Tag), the
// page numbers and the page-tab numbers, and the fixed rules of the pointer
// dispatch that hang on a Tag alone.
//
// An image and its label share one Tag; a bar has the Tag of its slider + 100
// and a bar's filled part the Tag of its slider + 200; a page tab's Tag is
// 22 + its tab number. Controls without a Tag in the form have Tag 0.

namespace vel::panel {

enum ControlTag : int {
  kTagClose = 0,
  kTagMinimize = 1,
  kTagMenuSave = 2,   // Menu1: save profile
  kTagMenuLoad = 3,   // Menu2: load profile
  kTagMenuAbout = 4,  // Menu3: About
  kTagEQReset = 5,
  kTag3DReset = 6,
  kTagEQEnable = 7,
  kTagEQ3DEnable = 8,
  kTagEQPreset1 = 9,  // presets 1 to 4: Tags 9 to 12
  kTagEQPreset2 = 10,
  kTagEQPreset3 = 11,
  kTagEQPreset4 = 12,
  kTagFBM = 13,
  kTag3DAlpha = 14,
  kTag3DBeta = 15,
  kTagEffectNothing = 16,  // environment effects 1 to 5: Tags 16 to 20
  kTagEffectTheater = 17,
  kTagEffectBathroom = 18,
  kTagEffectLivingroom = 19,
  kTagEffectStoneGallery = 20,
  kTagMicBoost = 21,
  kTagMicMute = 22,
  kTagPageEQ = 23,
  kTagPage3D = 24,
  kTagPageEffect = 25,
  kTagPageMic = 26,
  kTagPageVirtual7p1 = 27,
  kTagSync = 28,
  kTagEQSlider60Hz = 29,  // band sliders 60, 300, 1200, 3600, 12000 Hz: 29 to 33
  kTagEQSlider300Hz = 30,
  kTagEQSlider1200Hz = 31,
  kTagEQSlider3600Hz = 32,
  kTagEQSlider12000Hz = 33,
  kTag3DLBetaSlider = 34,
  kTag3DLAlphaSlider = 35,
  kTag3DRBetaSlider = 36,
  kTag3DRAlphaSlider = 37,
  kTagMicSlider = 38,
  kTagSpeakerL = 39,  // speakers L, R, C, SUB, LS, RS, LB, RB: 39 to 46
  kTagSpeakerR = 40,
  kTagSpeakerC = 41,
  kTagSpeakerSUB = 42,
  kTagSpeakerLS = 43,
  kTagSpeakerRS = 44,
  kTagSpeakerLB = 45,
  kTagSpeakerRB = 46,
  kTagVirtualEnable = 47,
  kTagVirtualReset = 48,
  kTagVirtualClockwise = 49,
  kTagVirtualCounterclockwise = 50,
  kTagLED = 51,
  kTagVirtualNarrow = 52,
  kTagVirtualEnlarge = 53,
  kTagDeviceIn = 54,
  kTagDeviceOut = 55,
  kTagMicMonitor = 89,
  kTagEQBar60Hz = 129,  // equaliser bars: slider Tag + 100
  kTagEQBar300Hz = 130,
  kTagEQBar1200Hz = 131,
  kTagEQBar3600Hz = 132,
  kTagEQBar12000Hz = 133,
  kTagMicBar = 138,
  kTagColor01Shape = 151,  // palette swatches 1 to 10: 151 to 160
  kTagColor02Shape = 152,
  kTagColor03Shape = 153,
  kTagColor04Shape = 154,
  kTagColor05Shape = 155,
  kTagColor06Shape = 156,
  kTagColor07Shape = 157,
  kTagColor08Shape = 158,
  kTagColor09Shape = 159,
  kTagColor10Shape = 160,
  kTagColorBreatheShape = 183,
  kTagColorSingleShape = 184,
  kTagColorPaletteShape = 190,  // also ColorSelectShape
  kTagPageLED = 228,
  kTagEQBarDown60Hz = 229,  // filled part of the equaliser bars: slider Tag + 200
  kTagEQBarDown300Hz = 230,
  kTagEQBarDown1200Hz = 231,
  kTagEQBarDown3600Hz = 232,
  kTagEQBarDown12000Hz = 233,
  kTagColorPulsatingBar = 237,
  kTagColorBreatheBar = 238,  // also MicBarDownImage (slider Tag 38 + 200)
  kTagMicBarDown = 238,
  kTagColorRainbowBar = 239,
  kTagColorPulsatingCheck = 337,
  kTagColorBreatheCheck = 338,
  kTagColorRainbowCheck = 339,
  kTagColorLEDOffCheck = 340,
  kTagColorSingleCheck = 341,
  kTagColorPulsatingSlider = 437,
  kTagColorBreatheSlider = 438,
  kTagColorRainbowSlider = 439,
};

// The page shown (m_iCurrentPage), and the page of skin and text records.
enum PageId : int {
  kPageEvery = 0,
  kPageEQ = 1,
  kPageEffect = 2,
  kPageMic = 3,
  kPageVirtual7p1 = 4,
  kPage3D = 5,
  kPageLED = 6,
};

// The argument of ShowPageTabs: a page tab's Tag - 22.
enum TabNumber : int {
  kTabEQ = 1,
  kTab3D = 2,
  kTabEffect = 3,
  kTabMic = 4,
  kTabVirtual7p1 = 5,
  kTabLED = 206,
};

constexpr int kPageTabTagBase = 22;
constexpr int kBarTagOffset = 100;
constexpr int kBarDownTagOffset = 200;

// The tab shown for a page tab's Tag (23 to 27, 228).
constexpr int TabOfPageTabTag(int tag) { return tag - kPageTabTagBase; }
constexpr int PageTabTagOfTab(int tab) { return tab + kPageTabTagBase; }

// A press on an image (OnImageMouseDown) looks up the label of its Tag for
// every Tag but the close and minimise buttons' and these.
constexpr bool PressFindsLabel(int tag) {
  return tag > kTagMinimize && tag != kTag3DAlpha && tag != kTag3DBeta && tag != kTagSync &&
         tag != kTagEQSlider60Hz && tag != kTagVirtualClockwise && tag != kTagVirtualCounterclockwise;
}

// A press on an image needs a ready device for these Tags: without one the
// not-ready warning is shown and nothing else happens. Close, minimise,
// About, the two 3D link pictures, Sync, the first equaliser slider's Tag and
// the two rotate buttons work without a device.
constexpr bool PressNeedsDevice(int tag) { return PressFindsLabel(tag) && tag != kTagMenuAbout; }

// A release on an image looks up the label of its Tag for these Tags.
constexpr bool ReleaseFindsLabel(int tag) {
  return tag > kTagMinimize && tag != kTag3DAlpha && tag != kTag3DBeta && tag != kTagEQSlider60Hz;
}

// Skin and text keys that ToggleImageButton uses for a two-state switch.
// Null pointers: no picture (only the state flips) or no label colour.
struct ToggleEntry {
  int tag;
  const wchar_t* upPicture;
  const wchar_t* downPicture;
  const wchar_t* colorRecord;
};

// The entry of a Tag, or nullptr for a Tag that is no switch (then
// ToggleImageButton changes nothing, the state included).
const ToggleEntry* FindToggleEntry(int tag);

// The page-tab pictures of ShowPageTabs, in the order the tabs are shown.
struct PageTabEntry {
  int tab;                 // tab number (Tag - 22)
  const wchar_t* upPicture;
  const wchar_t* downPicture;
  const wchar_t* leftPicture;  // MainLeftImage while the tab is selected; nullptr: the record the skin never fills
};
// Tabs 1, 3, 4, 5 and 206; tab 2 (3D) has no pictures.
extern const PageTabEntry kPageTabs[5];

// What a press on a page-tab label selects.
struct PageTabTarget {
  int tag;
  int page;   // PageId set
  int tab;    // tab shown
};
// Tags 23 to 27 and 228; nullptr for any other Tag.
const PageTabTarget* FindPageTabTarget(int tag);

// The six page-tab label Tags, in the order their colours are reset.
extern const int kPageTabLabelTags[6];

// The order in which the other three virtual 7.1 buttons are switched off
// when one of 49, 50, 52, 53 is pressed; nullptr for any other Tag.
const int* VirtualButtonClearOrder(int tag);

// Equaliser band index (0 = 60 Hz .. 4 = 12000 Hz) of a slider Tag; -1 when not one.
constexpr int EQBandOfSliderTag(int tag) {
  return tag >= kTagEQSlider60Hz && tag <= kTagEQSlider12000Hz ? tag - kTagEQSlider60Hz : -1;
}

}  // namespace vel::panel
