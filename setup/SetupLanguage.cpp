/*
 * Turns one [Setup] value into a LanguageLabelRecord. SplitByComma cuts the value into pieces, and
 * ParseLanguageItem then walks them by position: it copies the text pieces through
 * CopyLanguageField, converts the number pieces and marks each given item in Present.
 * WizardCaption and WriteProfileString are thin helpers for the caption and the ini write.
 */
#include "setup/SetupLanguage.h"

#include <cwchar>

#include "support/FixedText.h"
#include "support/IniValues.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::setup {

// Indexed by SetupTextIndex, so the order here must match that enum's.
const wchar_t* const kSetupTextKeys[kSetupTextCount] = {
    L"LabelBackBtn",   L"LabelNextBtn",        L"LabelFinishBtn",        L"LabelCancelBtn", L"LabelSelectLang",
    L"LabelVersion",   L"LabelAudioExt",       L"LabelInstall",          L"LabelReboot",    L"LabelRebootRadioBtn",
    L"LabelNoRebootRadioBtn", L"LabelTitle",   L"LabelWarning1",         L"LabelWarning2",  L"LabelWarning3",
    L"LabelWarning4",  L"AntivirusTip",        L"KB3033929Tip",
};

namespace {

// Copies text into a fixed field; a text cut to fit is logged.
template <size_t N>
void CopyLanguageField(wchar_t (&field)[N], const std::wstring& text, const wchar_t* what) {
  if (!vel::CopyBounded(field, text))
    vel::LogFormat(L"***** Language %s cut to %u characters: %.40s...\n", what, (unsigned)(N - 1), field);
}

}  // namespace

int SplitByComma(const std::wstring& text, std::vector<std::wstring>& list) {
  std::vector<std::wstring> pieces = vel::SplitFields(text, vel::FieldQuotes::Ignored);
  if (pieces.empty()) pieces.emplace_back();  // an empty text is one empty piece
  list.insert(list.end(), pieces.begin(), pieces.end());
  // Counts every entry of list, including those it held before the call, not only the new pieces.
  return (int)list.size();
}

void ParseLanguageItem(LanguageLabelRecord& record, const std::vector<std::wstring>& list, int count) {
  // Targets by piece position; slots 0 and 3 are null because the text and the font name are
  // copied as strings instead.
  int* const numbers[9] = {nullptr, &record.Color, &record.Spare, nullptr, &record.FontSize,
                           &record.Left, &record.Top, &record.Width, &record.Height};
  // A count beyond the list is capped, so no piece past its end is read.
  const int n = count < (int)list.size() ? count : (int)list.size();
  for (int i = 0; i < n && i < 9; ++i) {
    const std::wstring& item = list[i];
    if (i == 0) {
      CopyLanguageField(record.Text, item, L"text");
      continue;
    }
    if (item.empty()) continue;
    if (i == 3) {
      CopyLanguageField(record.FontName, item, L"font name");
    } else {
      *numbers[i] = StrToIntAnyHexPrefix(item);
    }
    // Present has no slot for the text, so piece i flags slot i-1: piece 4, the font size, sets
    // Present[3], which is kHasFontSize.
    record.Present[i - 1] = 1;
  }
}

std::wstring WizardCaption(const LanguageLabelRecord& title, const std::wstring& versionText) {
  return std::wstring(title.Text) + L" (V" + versionText + L")";
}

int WriteProfileString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                       const std::wstring& value) {
  return vel::WriteIniString(file, section.c_str(), key.c_str(), value.c_str()) ? 0 : 1;
}

}  // namespace vel::setup
