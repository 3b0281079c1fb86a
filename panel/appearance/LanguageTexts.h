#pragma once
// The control panel's language texts: the 65 label keys of Language.ini, the
// parser that turns one value ("text,colorUp,colorDown,font,fontSize,left,top,
// width,height,page") into a LabelTextRecord, the GlobalFont section, and the
// reading of a whole language file into a staging set of texts.
#include <windows.h>

#include <string>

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
// ("LableEQ3DEnable" really is spelled that way in the files).
constexpr int kLanguageKeyCount = kLabelTextRecordCount;
extern const LanguageKey kLanguageKeys[kLanguageKeyCount];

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
