#pragma once
// The control panel's language texts: the 65 label keys of Language.ini, the
// parser that turns one value ("text,colorUp,colorDown,font,fontSize,left,top,
// width,height,page") into a LabelTextRecord, the GlobalFont section, and the
// reading of a whole language file into a staging set of texts.
#include <windows.h>

#include <string>
#include <string_view>

#include "panel/MainFormRecords.h"
#include "support/IniValues.h"

namespace vel::panel {

// One label key of Language.ini: its section, its key and the record it fills.
struct LanguageKey {
  const wchar_t* section;
  const wchar_t* key;
  int record;
};

// The 65 label keys in the order the loader reads them, one for each record
// ("LableEQ3DEnable" really is spelled that way in the files). This table is
// the one home of the text records' numbers.
constexpr int kLanguageKeyCount = kLabelTextRecordCount;
inline constexpr LanguageKey kLanguageKeys[kLanguageKeyCount] = {
    {L"Main", L"LabelMenu1", 0},
    {L"Main", L"LabelMenu2", 1},
    {L"Main", L"LabelMenu3", 2},
    {L"Main", L"LabelPageEQ", 3},
    {L"Main", L"LabelPage3D", 4},
    {L"Main", L"LabelPageEffect", 5},
    {L"Main", L"LabelPageMic", 6},
    {L"Main", L"LabelPageVirtual7ch1", 7},
    {L"Main", L"LabelActive", 9},
    {L"Main", L"LabelUnDriver", 10},
    {L"Main", L"LabelUnactive", 11},
    {L"Main", L"LabelSync", 12},
    {L"Main", L"LabelSetting", 13},
    {L"Main", L"LabelSX", 14},
    {L"Main", L"LabelFeatures", 15},
    {L"Main", L"LabelCompanyName", 16},
    {L"Main", L"DeviceInLabel", 17},
    {L"Main", L"DeviceOutLabel", 18},
    {L"Main", L"LabelPageLED", 8},
    {L"EQ", L"LabelEQEnable", 19},
    {L"EQ", L"LableEQ3DEnable", 20},
    {L"EQ", L"LabelEQReset", 21},
    {L"EQ", L"LabelEQS1", 22},
    {L"EQ", L"LabelEQS2", 23},
    {L"EQ", L"LabelEQS3", 24},
    {L"EQ", L"LabelEQS4", 25},
    {L"EQ", L"LabelEQ60Hz", 26},
    {L"EQ", L"LabelEQ300Hz", 27},
    {L"EQ", L"LabelEQ1200Hz", 28},
    {L"EQ", L"LabelEQ3600Hz", 29},
    {L"EQ", L"LabelEQ12000Hz", 30},
    {L"3D", L"Label3DEnable", 31},
    {L"3D", L"Label3DFBM", 32},
    {L"3D", L"Label3DReset", 33},
    {L"3D", L"Label3DLeftChannel", 34},
    {L"3D", L"Label3DRightChannel", 35},
    {L"3D", L"Label3DConnection", 36},
    {L"Effect", L"LabelEffectNothing", 37},
    {L"Effect", L"LabelEffectTheater", 38},
    {L"Effect", L"LabelEffectBathroom", 39},
    {L"Effect", L"LabelEffectLivingroom", 40},
    {L"Effect", L"LabelEffectStoneGallery", 41},
    {L"Mic", L"LabelMicBoost", 42},
    {L"Mic", L"LabelMicMute", 43},
    {L"Mic", L"LabelMicMonitor", 46},
    {L"Mic", L"LabelMicGain", 44},
    {L"Mic", L"LabelMicValue", 45},
    {L"Virtual7ch1", L"Label7ch1Enable", 47},
    {L"Virtual7ch1", L"LabelVirtualClockwise", 48},
    {L"Virtual7ch1", L"LabelVirtualCounterclockwise", 49},
    {L"Virtual7ch1", L"LabelVirtualEnlarge", 51},
    {L"Virtual7ch1", L"LabelVirtualNarrow", 50},
    {L"Virtual7ch1", L"Label7ch1Reset", 52},
    {L"LED", L"ColorBreatheLabel", 57},
    {L"LED", L"ColorRainbowLabel", 58},
    {L"LED", L"ColorPulsatingLabel", 56},
    {L"LED", L"ColorSelectLabel", 59},
    {L"LED", L"ColorEffectLabel", 60},
    {L"LED", L"ColorLEDOffLabel", 61},
    {L"LED", L"ColorSingleLabel", 62},
    {L"LED", L"ColorSlowLabel", 63},
    {L"LED", L"ColorFastLabel", 64},
    {L"About", L"LabelAbout", 53},
    {L"About", L"LabelWeb", 54},
    {L"Main", L"LabelWarning", 55},
};

// Named by LabelKeyRecord for a key the table does not have; never defined, so
// such a use does not compile.
void LanguageKeyNotInTheTable();

// The record of the label key `key`, found while compiling.
consteval int LabelKeyRecord(std::wstring_view key) {
  for (const LanguageKey& def : kLanguageKeys)
    if (def.key == key) return def.record;
  LanguageKeyNotInTheTable();
  return -1;
}

// The page a section gives its labels: Main 0, EQ 1, Effect 2, Mic 3,
// Virtual7ch1 4, 3D 5, LED 6, About 0; -1 for any other section.
int LanguageSectionPage(const wchar_t* section);

// Field buffer of the text parser: ten slots of 127 characters each, filled
// by SplitFields (support/IniValues.h).
constexpr int kLanguageFieldSlots = 10;
constexpr int kLanguageFieldChars = kFieldChars;
using LanguageFieldSlot = FieldSlot;

// Fills `record` from the split fields of one value. The record's page is
// `sectionPage` unless field 9 names another. Numbers are converted strictly
// (StrToInt: a field that is not empty and not an integer raises
// EConvertError). With `oldVersion` non-zero, a label of a section other than
// Main and About (sectionPage != 0) gets 392 added to its left and 104 to its
// top. With `keepText` the record's text is left as it is.
void ParseTextRecord(LabelTextRecord& record, const LanguageFieldSlot* fields, int count, int sectionPage,
                     int oldVersion, bool keepText);

// The GlobalFont section: defaults for every label without values of its own.
struct GlobalFontValues {
  INT32 colorUp = -1;       // TColor; -1 none
  INT32 colorDown = -1;     // TColor; -1 none
  wchar_t font[64] = {};    // "" none
  INT32 fontSize = -1;      // points; -1 none
};

// A whole language: the 65 records and the global values.
struct LanguageTexts {
  LabelTextRecord records[kLabelTextRecordCount] = {};
  GlobalFontValues global;
};

// <exeDir><languageFolderName>\<resolutionFolder><language>\Language.ini, as
// 8-bit text in the system code page (exeDir ends with a backslash, the
// resolution folder is empty or ends with one).
std::string LanguageFilePath(const std::string& exeDir, const std::wstring& languageFolderName,
                             const std::wstring& resolutionFolder, const std::wstring& language);

// Reads the language file at `path` into `texts` (all records cleared first,
// then GlobalFont and the 65 keys in table order). With `keptTexts` the
// records keep those texts instead of the file's. A bad number raises
// EConvertError naming the key; `texts` is then partly filled, so callers load
// into a staging copy.
void ReadLanguageFile(const std::string& path, int oldVersion, const LabelTextRecord* keptTexts,
                      LanguageTexts& texts);

// The window's language members that a load replaces.
struct LanguageMembers {
  LabelTextRecord* records;  // kLabelTextRecordCount of them
  INT32* globalColorUp;
  INT32* globalColorDown;
  wchar_t* globalFont;       // 64 characters
  INT32* globalFontSize;
};

// Loads the file at `path` into a staging copy and, only when the whole file
// was read, replaces the members with it. A bad number is logged and raised
// again (EConvertError) with the members left as they were, so the previous
// language stays in place. With `keepTexts` the records keep their texts.
void LoadLanguageFile(const std::string& path, int oldVersion, bool keepTexts, const LanguageMembers& members);

}  // namespace vel::panel
