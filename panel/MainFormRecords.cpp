#include "panel/MainFormRecords.h"

#include <cwchar>

namespace vel::panel {

namespace {

struct KeyIndex {
  const wchar_t* key;
  int index;
};

// The skin keys and their record numbers.
const KeyIndex kSkinKeys[] = {
    {L"MainFormImage", 0}, {L"CloseImageUp", 1}, {L"CloseImageDown", 2}, {L"MinimizeImageUp", 3},
    {L"MinimizeImageDown", 4}, {L"DeviceActiveImage", 5}, {L"Menu1ImageUp", 6}, {L"Menu1ImageDown", 7},
    {L"Menu2ImageUp", 8}, {L"Menu2ImageDown", 9}, {L"Menu3ImageUp", 10}, {L"Menu3ImageDown", 11},
    {L"LogoImage", 12}, {L"LedImageUp", 13}, {L"LedImageDown", 14}, {L"MainLeftImage1", 15},
    {L"MainLeftImage2", 16}, {L"MainLeftImage3", 17}, {L"MainLeftImage4", 18}, {L"DeviceActiveUpImage", 20},
    {L"DeviceActiveDownImage", 21}, {L"DeviceUnActiveUpImage", 22}, {L"DeviceUnActiveDownImage", 23},
    {L"Back_EQImage", 24}, {L"EQEQENImageUp", 25}, {L"EQEQENImageDown", 26}, {L"EQ3DENImageUp", 27},
    {L"EQ3DENImageDown", 28}, {L"EQResetImageUp", 29}, {L"EQResetImageDown", 30}, {L"EQS1ImageUp", 31},
    {L"EQS1ImageDown", 32}, {L"EQS2ImageUp", 33}, {L"EQS2ImageDown", 34}, {L"EQS3ImageUp", 35},
    {L"EQS3ImageDown", 36}, {L"EQS4ImageUp", 37}, {L"EQS4ImageDown", 38}, {L"EQButtonLineImage1", 39},
    {L"EQButtonLineImage2", 40}, {L"EQButtonLineImage3", 41}, {L"EQButtonLineImage4", 42},
    {L"EQButtonLineImage5", 43}, {L"EQGraduationImage", 44}, {L"EQ60HzBarImage", 45}, {L"EQ300HzBarImage", 46},
    {L"EQ1200HzBarImage", 47}, {L"EQ3600HzBarImage", 48}, {L"EQ12000HzBarImage", 49},
    {L"EQ60HzSliderImage", 50}, {L"EQ300HzSliderImage", 51}, {L"EQ1200HzSliderImage", 52},
    {L"EQ3600HzSliderImage", 53}, {L"EQ12000HzSliderImage", 54}, {L"EQ60HzBarDownImage", 55},
    {L"EQ300HzBarDownImage", 56}, {L"EQ1200HzBarDownImage", 57}, {L"EQ3600HzBarDownImage", 58},
    {L"EQ12000HzBarDownImage", 59}, {L"Back_3DImage", 60}, {L"D33DENImageUp", 61}, {L"D33DENImageDown", 62},
    {L"D3FBMImageUp", 63}, {L"D3FBMImageDown", 64}, {L"D3ResetImageUp", 65}, {L"D3ResetImageDown", 66},
    {L"D3LChannelImage", 67}, {L"D3RChannelImage", 68}, {L"D3ConnectionImage", 69}, {L"D3AlphaDepImage", 70},
    {L"D3AlphaIndepImage", 71}, {L"D3AlphaInvImage", 72}, {L"D3BetaDepImage", 73}, {L"D3BetaIndepImage", 74},
    {L"D3BetaInvImage", 75}, {L"D3ButtonLineImage1", 76}, {L"D3ButtonLineImage2", 77},
    {L"D3LAlphaGraduationImage", 78}, {L"D3LBetaGraduationImage", 79}, {L"D3RAlphaGraduationImage", 80},
    {L"D3RBetaGraduationImage", 81}, {L"D3LAlphaBarImage", 82}, {L"D3LBetaBarImage", 83},
    {L"D3RAlphaBarImage", 84}, {L"D3RBetaBarImage", 85}, {L"D3LAlphaSliderImage", 86},
    {L"D3LBetaSliderImage", 87}, {L"D3RAlphaSliderImage", 88}, {L"D3RBetaSliderImage", 89},
    {L"Back_EffectImage", 90}, {L"EffectButtonNonImageUp", 91}, {L"EffectButtonNonImageDown", 92},
    {L"EffectButtonTheaterImageUp", 93}, {L"EffectButtonTheaterImageDown", 94},
    {L"EffectButtonStoneGalleryImageUp", 95}, {L"EffectButtonStoneGalleryImageDown", 96},
    {L"EffectButtonLivingroomImageUp", 97}, {L"EffectButtonLivingroomImageDown", 98},
    {L"EffectButtonBathroomImageUp", 99}, {L"EffectButtonBathroomImageDown", 100},
    {L"EffectButtonLineImage1", 101}, {L"EffectButtonLineImage2", 102}, {L"EffectButtonLineImage3", 103},
    {L"EffectButtonLineImage4", 104}, {L"EffectPicNonImage", 105}, {L"EffectPicTheaterImage", 106},
    {L"EffectPicBathroomImage", 107}, {L"EffectPicLivingroomImage", 108}, {L"EffectPicStoneGalleryImage", 109},
    {L"Back_MicImage", 120}, {L"MicBoostImageUp", 121}, {L"MicBoostImageDown", 122}, {L"MicMuteImageUp", 123},
    {L"MicMuteImageDown", 124}, {L"MicButtonLineImage", 125}, {L"MicPicImage", 126}, {L"MicProgressImage", 127},
    {L"MicGainImage", 128}, {L"MicGraduationImage", 129}, {L"MicBarImage", 130}, {L"MicSliderImage", 131},
    {L"MicValueImage", 132}, {L"MicMonitorImageUp", 133}, {L"MicMonitorImageDown", 134},
    {L"MicBarDownImage", 135}, {L"Back_Virtual7p1Image", 136}, {L"VirtualEnableImageUp", 137},
    {L"VirtualEnableImageDown", 138}, {L"VirtualClockwiseUpImage", 139}, {L"VirtualClockwiseDownImage", 140},
    {L"VirtualCounterclockwiseUpImage", 141}, {L"VirtualCounterclockwiseDownImage", 142},
    {L"VirtualNarrowUpImage", 143}, {L"VirtualNarrowDownImage", 144}, {L"VirtualEnlargeUpImage", 145},
    {L"VirtualEnlargeDownImage", 146}, {L"VirtualResetUpImage", 147}, {L"VirtualResetDownImage", 148},
    {L"VirtualPicImage", 149}, {L"VirtualCImage", 150}, {L"VirtualLImage", 151}, {L"VirtualLSImage", 152},
    {L"VirtualLBImage", 153}, {L"VirtualRBImage", 154}, {L"VirtualRSImage", 155}, {L"VirtualRImage", 156},
    {L"VirtualSUBImage", 157}, {L"PageEQUpImage", 158}, {L"PageEQDownImage", 159}, {L"PageEffectUpImage", 160},
    {L"PageEffectDownImage", 161}, {L"PageMicUpImage", 162}, {L"PageMicDownImage", 163},
    {L"PageVirtual7p1UpImage", 164}, {L"PageVirtual7p1DownImage", 165}, {L"PageLEDUpImage", 166},
    {L"PageLEDDownImage", 167}, {L"ColorPulsatingCheckUpImage", 168}, {L"ColorPulsatingCheckDownImage", 169},
    {L"ColorBreatheCheckUpImage", 170}, {L"ColorBreatheCheckDownImage", 171}, {L"ColorRainbowCheckUpImage", 172},
    {L"ColorRainbowCheckDownImage", 173}, {L"ColorPulsatingBarImage", 174}, {L"ColorBreatheBarImage", 175},
    {L"ColorRainbowBarImage", 176}, {L"ColorPulsatingSliderUpImage", 177}, {L"ColorBreatheSliderUpImage", 178},
    {L"ColorRainbowSliderUpImage", 179}, {L"ColorPulsatingSliderDownImage", 180},
    {L"ColorBreatheSliderDownImage", 181}, {L"ColorRainbowSliderDownImage", 182},
    {L"ColorSingleCheckUpImage", 186}, {L"ColorSingleCheckDownImage", 187}, {L"ColorLEDOffCheckUpImage", 188},
    {L"ColorLEDOffCheckDownImage", 189},
};

// The language keys and their record numbers.
const KeyIndex kLabelKeys[] = {
    {L"LabelMenu1", 0}, {L"LabelMenu2", 1}, {L"LabelMenu3", 2}, {L"LabelPageEQ", 3}, {L"LabelPage3D", 4},
    {L"LabelPageEffect", 5}, {L"LabelPageMic", 6}, {L"LabelPageVirtual7ch1", 7}, {L"LabelPageLED", 8},
    {L"LabelActive", 9}, {L"LabelUnDriver", 10}, {L"LabelUnactive", 11}, {L"LabelSync", 12},
    {L"LabelSetting", 13}, {L"LabelSX", 14}, {L"LabelFeatures", 15}, {L"LabelCompanyName", 16},
    {L"DeviceInLabel", 17}, {L"DeviceOutLabel", 18}, {L"LabelEQEnable", 19}, {L"LableEQ3DEnable", 20},
    {L"LabelEQReset", 21}, {L"LabelEQS1", 22}, {L"LabelEQS2", 23}, {L"LabelEQS3", 24}, {L"LabelEQS4", 25},
    {L"LabelEQ60Hz", 26}, {L"LabelEQ300Hz", 27}, {L"LabelEQ1200Hz", 28}, {L"LabelEQ3600Hz", 29},
    {L"LabelEQ12000Hz", 30}, {L"Label3DEnable", 31}, {L"Label3DFBM", 32}, {L"Label3DReset", 33},
    {L"Label3DLeftChannel", 34}, {L"Label3DRightChannel", 35}, {L"Label3DConnection", 36},
    {L"LabelEffectNothing", 37}, {L"LabelEffectTheater", 38}, {L"LabelEffectBathroom", 39},
    {L"LabelEffectLivingroom", 40}, {L"LabelEffectStoneGallery", 41}, {L"LabelMicBoost", 42},
    {L"LabelMicMute", 43}, {L"LabelMicGain", 44}, {L"LabelMicValue", 45}, {L"LabelMicMonitor", 46},
    {L"Label7ch1Enable", 47}, {L"LabelVirtualClockwise", 48}, {L"LabelVirtualCounterclockwise", 49},
    {L"LabelVirtualNarrow", 50}, {L"LabelVirtualEnlarge", 51}, {L"Label7ch1Reset", 52}, {L"LabelAbout", 53},
    {L"LabelWeb", 54}, {L"LabelWarning", 55}, {L"ColorPulsatingLabel", 56}, {L"ColorBreatheLabel", 57},
    {L"ColorRainbowLabel", 58}, {L"ColorSelectLabel", 59}, {L"ColorEffectLabel", 60}, {L"ColorLEDOffLabel", 61},
    {L"ColorSingleLabel", 62}, {L"ColorSlowLabel", 63}, {L"ColorFastLabel", 64},
};

template <size_t N>
int Lookup(const KeyIndex (&table)[N], const wchar_t* key) {
  if (!key) return -1;
  for (const KeyIndex& k : table)
    if (std::wcscmp(k.key, key) == 0) return k.index;
  return -1;
}

}  // namespace

int SkinRecordIndex(const wchar_t* key) { return Lookup(kSkinKeys, key); }
int LabelRecordIndex(const wchar_t* key) { return Lookup(kLabelKeys, key); }

}  // namespace vel::panel
