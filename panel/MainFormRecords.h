#pragma once
// The picture and text records the main window holds for its controls: one
// SkinImageRecord per skin picture (filled from SkinSetting.ini) and one
// LabelTextRecord per language text (filled from Language.ini), and the
// numbers of the records the window's own code names.
#include <windows.h>

namespace vel::panel {

struct SkinImageRecord {
  wchar_t file[64];  // picture file inside the skin folder; empty = no picture
  INT32 left;
  INT32 top;
  INT32 width;
  INT32 height;
  INT32 page;  // PageId
  bool hasLeft;
  bool hasTop;
  bool hasWidth;
  bool hasHeight;
};

struct LabelTextRecord {
  wchar_t text[128];  // "" or "(null)" hides the label
  INT32 colorUp;      // TColor
  INT32 colorDown;
  wchar_t font[64];
  INT32 fontSize;
  INT32 left, top, width, height;
  INT32 page;  // PageId
  BYTE hasColorUp, hasColorDown, hasFont, hasFontSize, hasLeft, hasTop, hasWidth, hasHeight;
};

constexpr int kSkinImageRecordCount = 191;
constexpr int kLabelTextRecordCount = 65;

// The record number of a skin picture key ("EQEQENImageUp" ...) or of a
// language key ("LabelEQEnable" ...), as the key tables of the skin and
// language readers give it; -1 for a key the file does not have. They are
// defined beside those tables (appearance/SkinSettings.cpp and
// appearance/LanguageTexts.cpp), so that only the readers hold the tables'
// data; code that names a fixed key takes its record while compiling
// (SkinKeyRecord, LabelKeyRecord).
int SkinRecordIndex(const wchar_t* key);
int LabelRecordIndex(const wchar_t* key);

// Record 19: the LED page's left picture, which no skin key fills.
constexpr int kLEDPageLeftRecord = 19;
// Records 183 to 185: the LED page's palette pictures (ColorPaletteImage,
// ColorPaletteCImage, ColorSelectImage), which no skin key fills either.
constexpr int kColorPaletteRecord = 183;
constexpr int kColorPaletteCRecord = 184;
constexpr int kColorSelectRecord = 185;

}  // namespace vel::panel
