#pragma once
// The skin description file SkinSetting.ini: its key table, the parse of one
// image value into a SkinImageRecord, and the load of a whole skin into a
// staging record (SkinSettingsData) that the main window takes over only when
// the whole file was read.
#include <windows.h>

#include <string>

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

// Every key the loader reads, in read order.
extern const SkinKeyDef kSkinKeys[];
extern const size_t kSkinKeyCount;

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
