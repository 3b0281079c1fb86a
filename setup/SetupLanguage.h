#pragma once
// The wizard's texts: the [Setup] section of a language's Language.ini holds
// 18 keys, each a comma-separated list "text,colour,spare,font,size,left,top,
// width,height" (only the text is required; empty items leave the field as it
// was). Each key is read into one LanguageLabelRecord.
#include <string>
#include <vector>

struct LanguageLabelRecord {
  wchar_t Text[128];      // item 0, at most 127 characters
  int Color;              // item 1, a TColor value (0x00BBGGRR)
  int Spare;              // item 2, read and never applied
  wchar_t FontName[64];   // item 3, at most 63 characters
  int FontSize;           // item 4, points
  int Left;               // item 5
  int Top;                // item 6
  int Width;              // item 7
  int Height;             // item 8
  // 1 when the item was given: colour, spare, font name, font size, left,
  // top, width, height.
  unsigned char Present[8];
};

namespace vel::setup {

// The keys of the [Setup] section in the order of the wizard's records.
enum SetupTextIndex : int {
  kTextBackBtn,
  kTextNextBtn,
  kTextFinishBtn,
  kTextCancelBtn,
  kTextSelectLang,
  kTextVersion,
  kTextAudioExt,
  kTextInstall,
  kTextReboot,
  kTextRebootRadioBtn,
  kTextNoRebootRadioBtn,
  kTextTitle,
  kTextWarning1,
  kTextWarning2,
  kTextWarning3,
  kTextWarning4,
  kTextAntivirusTip,
  kTextKB3033929Tip,
  kSetupTextCount
};
extern const wchar_t* const kSetupTextKeys[kSetupTextCount];

// Presence flags of LanguageLabelRecord::Present.
enum LabelItemFlag : int { kHasColor, kHasSpare, kHasFontName, kHasFontSize, kHasLeft, kHasTop, kHasWidth, kHasHeight };

// Appends the pieces of `text` between commas to `list` (no trimming; an
// empty text gives one empty piece, a final comma an empty last piece) and
// returns the list's size.
int SplitByComma(const std::wstring& text, std::vector<std::wstring>& list);

// Takes the first `count` pieces of `list` into the record: piece 0 is the
// text, pieces 1, 2 and 4 to 8 numbers (strict: decimal, or hexadecimal after
// "$", "x" or "0x"), piece 3 the font name; empty pieces after the first are
// passed over, pieces from index 9 on ignored. A text longer than 127
// characters or a font name longer than 63 is cut and logged. A number that is
// not one raises EConvertError; the pieces before it stay in the record.
void ParseLanguageItem(LanguageLabelRecord& record, const std::vector<std::wstring>& list, int count);

// "<title> (V<version>)": the wizard's caption.
std::wstring WizardCaption(const LanguageLabelRecord& title, const std::wstring& versionText);

// WritePrivateProfileStringW(section, key, value, file), which also creates a
// missing file in an existing folder: 0 when it succeeded, 1 when it failed.
int WriteProfileString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                       const std::wstring& value);

}  // namespace vel::setup
