#pragma once
// The skin description file SkinSetting.ini: its key table, the parse of one
// image value into a SkinImageRecord, and the load of a whole skin into a
// staging record (SkinSettingsData) that the main window takes over only when
// the whole file was read.
#include <windows.h>

#include <iterator>
#include <string>
#include <string_view>

#include "panel/MainFormRecords.h"
#include "support/IniValues.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace vel::panel {

// What a key of the skin file does.
enum class SkinKeyKind {
  Image,             // fills one record of m_SkinImage
  EQSlider,          // top, range
  MicSlider,         // top, range
  MicProgressLength, // length
  VirtualCenter,     // x, y, radius
  BevelLine,         // flag
  LEDPageMode,       // mode (file without the resolution folder)
  LEDFastRightSide,  // flag (file without the resolution folder)
  Swatch,            // left, top, width, height, shape code (file without the resolution folder)
};

struct SkinKeyDef {
  const wchar_t* section;
  const wchar_t* key;
  SkinKeyKind kind;
  int record = -1;      // Image: record number; Swatch: swatch number 0..8
  int sectionPage = 0;  // the page handed to ParseImageRecord
};

// Every key the loader reads, in read order. This table is the one home of
// the picture records' numbers.
namespace skin_key_table {
using enum SkinKeyKind;
inline constexpr SkinKeyDef kSkinKeys[] = {
    // Main
    {L"Main", L"MainFormImage", Image, 0, 0},
    {L"Main", L"CloseImageUp", Image, 1, 0},
    {L"Main", L"CloseImageDown", Image, 2, 0},
    {L"Main", L"MinimizeImageUp", Image, 3, 0},
    {L"Main", L"MinimizeImageDown", Image, 4, 0},
    {L"Main", L"DeviceActiveImage", Image, 5, 0},
    {L"Main", L"Menu1ImageUp", Image, 6, 0},
    {L"Main", L"Menu1ImageDown", Image, 7, 0},
    {L"Main", L"Menu2ImageUp", Image, 8, 0},
    {L"Main", L"Menu2ImageDown", Image, 9, 0},
    {L"Main", L"Menu3ImageUp", Image, 10, 0},
    {L"Main", L"Menu3ImageDown", Image, 11, 0},
    {L"Main", L"LogoImage", Image, 12, 0},
    {L"Main", L"LedImageUp", Image, 13, 0},
    {L"Main", L"LedImageDown", Image, 14, 0},
    {L"Main", L"MainLeftImage1", Image, 15, 0},
    {L"Main", L"MainLeftImage2", Image, 16, 0},
    {L"Main", L"MainLeftImage3", Image, 17, 0},
    {L"Main", L"MainLeftImage4", Image, 18, 0},
    {L"Main", L"DeviceActiveUpImage", Image, 20, 0},
    {L"Main", L"DeviceActiveDownImage", Image, 21, 0},
    {L"Main", L"DeviceUnActiveUpImage", Image, 22, 0},
    {L"Main", L"DeviceUnActiveDownImage", Image, 23, 0},
    // EQ
    {L"EQ", L"Back_EQImage", Image, 24, 1},
    {L"EQ", L"EQEQENImageUp", Image, 25, 1},
    {L"EQ", L"EQEQENImageDown", Image, 26, 1},
    {L"EQ", L"EQ3DENImageUp", Image, 27, 1},
    {L"EQ", L"EQ3DENImageDown", Image, 28, 1},
    {L"EQ", L"EQResetImageUp", Image, 29, 1},
    {L"EQ", L"EQResetImageDown", Image, 30, 1},
    {L"EQ", L"EQS1ImageUp", Image, 31, 1},
    {L"EQ", L"EQS1ImageDown", Image, 32, 1},
    {L"EQ", L"EQS2ImageUp", Image, 33, 1},
    {L"EQ", L"EQS2ImageDown", Image, 34, 1},
    {L"EQ", L"EQS3ImageUp", Image, 35, 1},
    {L"EQ", L"EQS3ImageDown", Image, 36, 1},
    {L"EQ", L"EQS4ImageUp", Image, 37, 1},
    {L"EQ", L"EQS4ImageDown", Image, 38, 1},
    {L"EQ", L"EQButtonLineImage1", Image, 39, 1},
    {L"EQ", L"EQButtonLineImage2", Image, 40, 1},
    {L"EQ", L"EQButtonLineImage3", Image, 41, 1},
    {L"EQ", L"EQButtonLineImage4", Image, 42, 1},
    {L"EQ", L"EQButtonLineImage5", Image, 43, 1},
    {L"EQ", L"EQGraduationImage", Image, 44, 1},
    {L"EQ", L"EQ60HzBarImage", Image, 45, 1},
    {L"EQ", L"EQ300HzBarImage", Image, 46, 1},
    {L"EQ", L"EQ1200HzBarImage", Image, 47, 1},
    {L"EQ", L"EQ3600HzBarImage", Image, 48, 1},
    {L"EQ", L"EQ12000HzBarImage", Image, 49, 1},
    {L"EQ", L"EQ60HzSliderImage", Image, 50, 1},
    {L"EQ", L"EQ300HzSliderImage", Image, 51, 1},
    {L"EQ", L"EQ1200HzSliderImage", Image, 52, 1},
    {L"EQ", L"EQ3600HzSliderImage", Image, 53, 1},
    {L"EQ", L"EQ12000HzSliderImage", Image, 54, 1},
    {L"EQ", L"EQ60HzBarDownImage", Image, 55, 0},
    {L"EQ", L"EQ300HzBarDownImage", Image, 56, 0},
    {L"EQ", L"EQ1200HzBarDownImage", Image, 57, 0},
    {L"EQ", L"EQ3600HzBarDownImage", Image, 58, 0},
    {L"EQ", L"EQ12000HzBarDownImage", Image, 59, 0},
    {L"EQ", L"EQSlider", EQSlider},
    // 3D
    {L"3D", L"Back_3DImage", Image, 60, 5},
    {L"3D", L"D33DENImageUp", Image, 61, 5},
    {L"3D", L"D33DENImageDown", Image, 62, 5},
    {L"3D", L"D3FBMImageUp", Image, 63, 5},
    {L"3D", L"D3FBMImageDown", Image, 64, 5},
    {L"3D", L"D3ResetImageUp", Image, 65, 5},
    {L"3D", L"D3ResetImageDown", Image, 66, 5},
    {L"3D", L"D3LChannelImage", Image, 67, 5},
    {L"3D", L"D3RChannelImage", Image, 68, 5},
    {L"3D", L"D3ConnectionImage", Image, 69, 5},
    {L"3D", L"D3AlphaIndepImage", Image, 71, 5},
    {L"3D", L"D3AlphaDepImage", Image, 70, 5},
    {L"3D", L"D3AlphaInvImage", Image, 72, 5},
    {L"3D", L"D3BetaIndepImage", Image, 74, 5},
    {L"3D", L"D3BetaDepImage", Image, 73, 5},
    {L"3D", L"D3BetaInvImage", Image, 75, 5},
    {L"3D", L"D3ButtonLineImage1", Image, 76, 5},
    {L"3D", L"D3ButtonLineImage2", Image, 77, 5},
    {L"3D", L"D3LAlphaGraduationImage", Image, 78, 5},
    {L"3D", L"D3LBetaGraduationImage", Image, 79, 5},
    {L"3D", L"D3RAlphaGraduationImage", Image, 80, 5},
    {L"3D", L"D3RBetaGraduationImage", Image, 81, 5},
    {L"3D", L"D3LAlphaBarImage", Image, 82, 5},
    {L"3D", L"D3LBetaBarImage", Image, 83, 5},
    {L"3D", L"D3RAlphaBarImage", Image, 84, 5},
    {L"3D", L"D3RBetaBarImage", Image, 85, 5},
    {L"3D", L"D3LAlphaSliderImage", Image, 86, 5},
    {L"3D", L"D3LBetaSliderImage", Image, 87, 5},
    {L"3D", L"D3RAlphaSliderImage", Image, 88, 5},
    {L"3D", L"D3RBetaSliderImage", Image, 89, 5},
    // Effect
    {L"Effect", L"Back_EffectImage", Image, 90, 2},
    {L"Effect", L"EffectButtonNonImageUp", Image, 91, 2},
    {L"Effect", L"EffectButtonNonImageDown", Image, 92, 2},
    {L"Effect", L"EffectButtonTheaterImageUp", Image, 93, 2},
    {L"Effect", L"EffectButtonTheaterImageDown", Image, 94, 2},
    {L"Effect", L"EffectButtonBathroomImageUp", Image, 99, 2},
    {L"Effect", L"EffectButtonBathroomImageDown", Image, 100, 2},
    {L"Effect", L"EffectButtonLivingroomImageUp", Image, 97, 2},
    {L"Effect", L"EffectButtonLivingroomImageDown", Image, 98, 2},
    {L"Effect", L"EffectButtonStoneGalleryImageUp", Image, 95, 2},
    {L"Effect", L"EffectButtonStoneGalleryImageDown", Image, 96, 2},
    {L"Effect", L"EffectButtonLineImage1", Image, 101, 2},
    {L"Effect", L"EffectButtonLineImage2", Image, 102, 2},
    {L"Effect", L"EffectButtonLineImage3", Image, 103, 2},
    {L"Effect", L"EffectButtonLineImage4", Image, 104, 2},
    {L"Effect", L"EffectPicNonImage", Image, 105, 2},
    {L"Effect", L"EffectPicTheaterImage", Image, 106, 2},
    {L"Effect", L"EffectPicBathroomImage", Image, 107, 2},
    {L"Effect", L"EffectPicLivingroomImage", Image, 108, 2},
    {L"Effect", L"EffectPicStoneGalleryImage", Image, 109, 2},
    // Mic
    {L"Mic", L"Back_MicImage", Image, 120, 3},
    {L"Mic", L"MicBoostImageUp", Image, 121, 3},
    {L"Mic", L"MicBoostImageDown", Image, 122, 3},
    {L"Mic", L"MicMuteImageUp", Image, 123, 3},
    {L"Mic", L"MicMuteImageDown", Image, 124, 3},
    {L"Mic", L"MicMonitorImageUp", Image, 133, 3},
    {L"Mic", L"MicMonitorImageDown", Image, 134, 3},
    {L"Mic", L"MicButtonLineImage", Image, 125, 3},
    {L"Mic", L"MicPicImage", Image, 126, 3},
    {L"Mic", L"MicProgressImage", Image, 127, 3},
    {L"Mic", L"MicGainImage", Image, 128, 3},
    {L"Mic", L"MicGraduationImage", Image, 129, 3},
    {L"Mic", L"MicBarImage", Image, 130, 3},
    {L"Mic", L"MicSliderImage", Image, 131, 3},
    {L"Mic", L"MicValueImage", Image, 132, 3},
    {L"Mic", L"MicBarDownImage", Image, 135, 0},
    {L"Mic", L"MicSlider", MicSlider},
    {L"Mic", L"MicProgressLength", MicProgressLength},
    // Virtual7ch1
    {L"Virtual7ch1", L"Back_Virtual7p1Image", Image, 136, 4},
    {L"Virtual7ch1", L"VirtualEnableImageUp", Image, 137, 4},
    {L"Virtual7ch1", L"VirtualEnableImageDown", Image, 138, 4},
    {L"Virtual7ch1", L"VirtualClockwiseUpImage", Image, 139, 4},
    {L"Virtual7ch1", L"VirtualClockwiseDownImage", Image, 140, 4},
    {L"Virtual7ch1", L"VirtualCounterclockwiseUpImage", Image, 141, 4},
    {L"Virtual7ch1", L"VirtualCounterclockwiseDownImage", Image, 142, 4},
    {L"Virtual7ch1", L"VirtualEnlargeUpImage", Image, 145, 4},
    {L"Virtual7ch1", L"VirtualEnlargeDownImage", Image, 146, 4},
    {L"Virtual7ch1", L"VirtualNarrowUpImage", Image, 143, 4},
    {L"Virtual7ch1", L"VirtualNarrowDownImage", Image, 144, 4},
    {L"Virtual7ch1", L"VirtualResetUpImage", Image, 147, 4},
    {L"Virtual7ch1", L"VirtualResetDownImage", Image, 148, 4},
    {L"Virtual7ch1", L"VirtualPicImage", Image, 149, 4},
    {L"Virtual7ch1", L"VirtualCImage", Image, 150, 4},
    {L"Virtual7ch1", L"VirtualLImage", Image, 151, 4},
    {L"Virtual7ch1", L"VirtualLSImage", Image, 152, 4},
    {L"Virtual7ch1", L"VirtualLBImage", Image, 153, 4},
    {L"Virtual7ch1", L"VirtualRBImage", Image, 154, 4},
    {L"Virtual7ch1", L"VirtualRSImage", Image, 155, 4},
    {L"Virtual7ch1", L"VirtualRImage", Image, 156, 4},
    {L"Virtual7ch1", L"VirtualSUBImage", Image, 157, 4},
    {L"Virtual7ch1", L"VirtualCenter", VirtualCenter},
    // About
    {L"About", L"LogoImage", Image, 190, 0},
    // Main, second part
    {L"Main", L"PageEQUpImage", Image, 158, 0},
    {L"Main", L"PageEffectUpImage", Image, 160, 0},
    {L"Main", L"PageMicUpImage", Image, 162, 0},
    {L"Main", L"PageVirtual7p1UpImage", Image, 164, 0},
    {L"Main", L"PageEQDownImage", Image, 159, 0},
    {L"Main", L"PageEffectDownImage", Image, 161, 0},
    {L"Main", L"PageMicDownImage", Image, 163, 0},
    {L"Main", L"PageVirtual7p1DownImage", Image, 165, 0},
    {L"Main", L"PageLEDUpImage", Image, 166, 0},
    {L"Main", L"PageLEDDownImage", Image, 167, 0},
    {L"Main", L"BevelLine", BevelLine},
    // LED
    {L"LED", L"LEDPageMode", LEDPageMode},
    {L"LED", L"LEDFastRightSide", LEDFastRightSide},
    {L"LED", L"ColorBreatheBarImage", Image, 175, 6},
    {L"LED", L"ColorRainbowBarImage", Image, 176, 6},
    {L"LED", L"ColorPulsatingBarImage", Image, 174, 6},
    {L"LED", L"ColorBreatheSliderUpImage", Image, 178, 6},
    {L"LED", L"ColorBreatheSliderDownImage", Image, 181, 6},
    {L"LED", L"ColorRainbowSliderUpImage", Image, 179, 6},
    {L"LED", L"ColorRainbowSliderDownImage", Image, 182, 6},
    {L"LED", L"ColorPulsatingSliderUpImage", Image, 177, 6},
    {L"LED", L"ColorPulsatingSliderDownImage", Image, 180, 6},
    {L"LED", L"ColorBreatheCheckUpImage", Image, 170, 6},
    {L"LED", L"ColorBreatheCheckDownImage", Image, 171, 6},
    {L"LED", L"ColorRainbowCheckUpImage", Image, 172, 6},
    {L"LED", L"ColorRainbowCheckDownImage", Image, 173, 6},
    {L"LED", L"ColorPulsatingCheckUpImage", Image, 168, 6},
    {L"LED", L"ColorPulsatingCheckDownImage", Image, 169, 6},
    {L"LED", L"ColorLEDOffCheckUpImage", Image, 188, 6},
    {L"LED", L"ColorLEDOffCheckDownImage", Image, 189, 6},
    {L"LED", L"ColorSingleCheckUpImage", Image, 186, 6},
    {L"LED", L"ColorSingleCheckDownImage", Image, 187, 6},
    {L"LED", L"Color01Shape", Swatch, 0, 6},
    {L"LED", L"Color02Shape", Swatch, 1, 6},
    {L"LED", L"Color03Shape", Swatch, 2, 6},
    {L"LED", L"Color04Shape", Swatch, 3, 6},
    {L"LED", L"Color05Shape", Swatch, 4, 6},
    {L"LED", L"Color06Shape", Swatch, 5, 6},
    {L"LED", L"Color07Shape", Swatch, 6, 6},
    {L"LED", L"ColorSingleShape", Swatch, 7, 6},
    {L"LED", L"ColorBreatheShape", Swatch, 8, 6},
};
}  // namespace skin_key_table
using skin_key_table::kSkinKeys;
inline constexpr size_t kSkinKeyCount = std::size(kSkinKeys);

// Named by SkinKeyRecord for a key the table does not have, or for a key of
// two sections asked for without its section; never defined, so such a use
// does not compile.
void SkinPictureKeyNotInTheTable();
void SkinPictureKeyInTwoSectionsNameTheSection();

// The record of the picture key `key` of section `section`, found while
// compiling. Without a section the key must stand in one section only
// ("LogoImage" stands in Main and About).
consteval int SkinKeyRecord(std::wstring_view section, std::wstring_view key) {
  for (const SkinKeyDef& def : kSkinKeys)
    if (def.kind == SkinKeyKind::Image && def.section == section && def.key == key) return def.record;
  SkinPictureKeyNotInTheTable();
  return -1;
}
consteval int SkinKeyRecord(std::wstring_view key) {
  int record = -1;
  for (const SkinKeyDef& def : kSkinKeys) {
    if (def.kind != SkinKeyKind::Image || def.key != key) continue;
    if (record != -1) SkinPictureKeyInTwoSectionsNameTheSection();
    record = def.record;
  }
  if (record == -1) SkinPictureKeyNotInTheTable();
  return record;
}

// The nine LED colour swatches, in the order of their keys (Color01Shape ...
// Color07Shape, ColorSingleShape, ColorBreatheShape).
constexpr int kSwatchCount = 9;
extern const wchar_t* const kSwatchNames[kSwatchCount];

// The old layout moves every picture of a page section by this much.
constexpr int kOldLayoutShiftX = 392;
constexpr int kOldLayoutShiftY = 104;

// value + shift, held within the range of int (the old-layout shift of a
// position near the largest number stays the largest number).
int AddClamped(int value, int shift);

// The LED colours a skin load starts from (TColor, 0x00BBGGRR).
extern const TColor kDefaultLEDColor[7];
constexpr TColor kDefaultLEDSingle = 0x0000FF;
constexpr TColor kDefaultLEDBreathe = 0x0000FF;

// The shape of a swatch's shape code: 1 circle, 2 ellipse, 3 rectangle,
// 4 rounded rectangle, 5 rounded square, 6 square, anything else a circle.
TShapeType SwatchShapeForCode(int code);

// Lenient number of an image value field: leading blanks and a sign, then the
// decimal digits up to the first other character (0 without digits); values
// beyond the int range are clamped.
int LenientSkinNumber(const wchar_t* field);

// One image value split into fields: file, left, top, width, height, page.
// An empty position or size field leaves its flag clear, an empty page field
// keeps `sectionPage`; fields after the sixth are passed over. With
// `oldVersion` non-zero and a section page other than 0, left gets 392 and
// top 104 added (clamped, never wrapped). A file name longer than 63
// characters is cut.
void ParseImageRecord(SkinImageRecord& record, const FieldSlot* fields, int count, int sectionPage, int oldVersion);

struct SwatchLayout {
  bool given = false;  // the key's first field was not empty
  int left = 0, top = 0, width = 0, height = 0;
  TShapeType shape = stCircle;
};

// Everything one skin file sets: the records and the values of the special
// keys. A load fills a copy and hands it back only when every key was read.
struct SkinSettingsData {
  SkinImageRecord image[kSkinImageRecordCount] = {};
  int eqSliderTop = 0, eqSliderRange = 0, d3SliderRange = 0;
  int micSliderTop = 0, micSliderRange = 0, micProgressLength = 0;
  int virtualCenterX = 0, virtualCenterY = 0, virtualRadius = 0, oldVirtualRadius = 0;
  bool bevelLinesVisible = false;
  int ledPageMode = 0, ledFastRightSide = 0;
  TColor ledColor[7] = {};
  TColor ledSingle = 0, ledBreathe = 0;
  SwatchLayout swatch[kSwatchCount];
};

// The two files of a skin: the one in the resolution folder (every key but
// the LED page mode, the fast side and the swatches) and the one directly in
// the skin folder (those). 8-bit paths in the system code page.
struct SkinSettingFiles {
  std::string resolutionFile;
  std::string skinFile;
};

// <exeDir><skinFolderName>\<resolutionFolder><skin>\SkinSetting.ini and
// <exeDir><skinFolderName>\<skin>\SkinSetting.ini.
SkinSettingFiles SkinSettingPaths(const std::string& exeDir, const std::wstring& skinFolderName,
                                  const std::wstring& resolutionFolder, const std::wstring& skin);

// Reads every key of the skin into a fresh record. `previousRadius` is the
// circle radius of the skin loaded before (it becomes oldVirtualRadius). A
// special key with an empty or malformed number raises EConvertError, logged
// as "skin not loaded" unless `logFailure` is false (a read ahead of the
// skin's own, which reports it); the caller's state is then untouched, since
// nothing was handed back.
SkinSettingsData ReadSkinSettings(const SkinSettingFiles& files, int oldVersion, int previousRadius,
                                  bool logFailure = true);

}  // namespace vel::panel
