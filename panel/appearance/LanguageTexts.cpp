/*
 * Reads a Language.ini file into the window's label text records and GlobalFont defaults.
 * LoadLanguageFile reads into a heap staging LanguageTexts through ReadLanguageFile.
 * ReadLanguageFile clears the records, can restore kept texts, reads the GlobalFont numbers, then
 * walks kLanguageKeys in table order. For each key it splits the value into fields and hands them
 * to ParseTextRecord with the section's page. KeyStep logs a conversion error with its section and
 * key and rethrows it; LoadLanguageFile logs it again and rethrows before copying anything, so the
 * members change only after a complete read.
 */
#include "panel/appearance/LanguageTexts.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

#include "panel/appearance/SkinSettings.h"
#include "support/FixedText.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

// Linear, case-sensitive search of kLanguageKeys for the key at run time; returns -1 for a null or
// unknown key.
int LabelRecordIndex(const wchar_t* key) {
  if (!key) return -1;
  for (const LanguageKey& def : kLanguageKeys)
    if (std::wcscmp(def.key, key) == 0) return def.record;
  return -1;
}

int LanguageSectionPage(const wchar_t* section) {
  // About shares page 0 with Main, so ParseTextRecord never shifts labels of either section;
  // "main" in lower case gives -1.
  static const struct {
    const wchar_t* section;
    int page;
  } kPages[] = {{L"Main", 0}, {L"EQ", 1}, {L"3D", 5}, {L"Effect", 2}, {L"Mic", 3},
                {L"Virtual7ch1", 4}, {L"LED", 6}, {L"About", 0}};
  if (!section) return -1;
  for (const auto& p : kPages)
    if (std::wcscmp(p.section, section) == 0) return p.page;
  return -1;
}

namespace {

// Strict number of a non-empty field into `value`, setting `flag`.
void NumberField(const wchar_t* field, INT32& value, BYTE* flag) {
  // An empty field leaves both the value and the flag as they were; a non-integer field throws
  // from StrToInt before the flag is set.
  if (field[0] == L'\0') return;
  value = StrToInt(field);
  if (flag) *flag = 1;
}

}  // namespace

void ParseTextRecord(LabelTextRecord& record, const LanguageFieldSlot* fields, int count, int sectionPage,
                     int oldVersion, bool keepText) {
  // The section's page is set first so that a non-empty field 9 can override it.
  record.page = sectionPage;
  // The shift follows the section, not field 9: an EQ label with field 9 set to 0 is still
  // shifted, so left 10 and top 20 become 402 and 124.
  const bool shift = oldVersion != 0 && sectionPage != 0;
  // The clamp keeps a larger count from reading past the ten slots.
  count = std::min(count, kLanguageFieldSlots);  // fields after the tenth are ignored
  for (int i = 0; i < count; ++i) {
    const wchar_t* field = fields[i];
    switch (i) {
      case 0:
        if (!keepText) CopyBounded(record.text, field);
        break;
      case 1: NumberField(field, record.colorUp, &record.hasColorUp); break;
      case 2: NumberField(field, record.colorDown, &record.hasColorDown); break;
      case 3:
        if (field[0] != L'\0') {
          CopyBounded(record.font, field);
          record.hasFont = 1;
        }
        break;
      case 4: NumberField(field, record.fontSize, &record.hasFontSize); break;
      case 5:
        if (field[0] != L'\0') {
          NumberField(field, record.left, &record.hasLeft);
          // AddClamped saturates, so a left of 2147483600 ends at the INT32 maximum instead of
          // wrapping.
          if (shift) record.left = AddClamped(record.left, kOldLayoutShiftX);
        }
        break;
      case 6:
        if (field[0] != L'\0') {
          NumberField(field, record.top, &record.hasTop);
          if (shift) record.top = AddClamped(record.top, kOldLayoutShiftY);
        }
        break;
      case 7: NumberField(field, record.width, &record.hasWidth); break;
      case 8: NumberField(field, record.height, &record.hasHeight); break;
      // Page has no has-flag, so nullptr is passed.
      case 9: NumberField(field, record.page, nullptr); break;
    }
  }
}

std::string LanguageFilePath(const std::string& exeDir, const std::wstring& languageFolderName,
                             const std::wstring& resolutionFolder, const std::wstring& language) {
  auto narrow = [](const std::wstring& text) {
    if (text.empty()) return std::string();
    // The first call only measures the result and the second fills it; a failed measure gives an
    // empty part.
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), out.data(), n, nullptr, nullptr);
    return out;
  };
  // No separator is added between the resolution folder and the language, so a non-empty
  // resolution folder must end with a backslash.
  return exeDir + narrow(languageFolderName) + "\\" + narrow(resolutionFolder) + narrow(language) + "\\Language.ini";
}

namespace {

// Field 0 of a GlobalFont value as a strict number, or -1 when it is empty.
INT32 GlobalNumber(const IniFile& ini, const wchar_t* key) {
  LanguageFieldSlot fields[kLanguageFieldSlots];
  int count = SplitFields(ini.Read(L"GlobalFont", key), fields, kLanguageFieldSlots);
  // -1 stands for "none"; only field 0 is read, so "255,junk" gives 255.
  if (count == 0 || fields[0][0] == L'\0') return -1;
  return StrToInt(fields[0]);
}

// Runs one step of the loader. A conversion error is logged with the key it
// came from and passed on as it is: the box shows the conversion's own text.
template <class Step>
void KeyStep(const wchar_t* section, const wchar_t* key, Step step) {
  try {
    step();
  } catch (const EConvertError& error) {
    vel::LogFormat(L"language: [%s] %s: %s\n", section, key, error.Message().c_str());
    // A bare throw passes the original error on, so its message is still the conversion's own
    // text.
    throw;
  }
}

}  // namespace

void ReadLanguageFile(const std::string& path, int oldVersion, const LabelTextRecord* keptTexts,
                      LanguageTexts& texts) {
  // The texts are cleared first and the kept texts copied back afterwards, so only the texts
  // survive.
  std::memset(texts.records, 0, sizeof texts.records);
  if (keptTexts)
    for (int i = 0; i < kLabelTextRecordCount; ++i)
      std::wmemcpy(texts.records[i].text, keptTexts[i].text, std::size(texts.records[i].text));
  texts.global = GlobalFontValues{};

  const IniFile ini(path);  // read once for all of its keys

  KeyStep(L"GlobalFont", L"ColorUp", [&] { texts.global.colorUp = GlobalNumber(ini, L"ColorUp"); });
  KeyStep(L"GlobalFont", L"ColorDown", [&] { texts.global.colorDown = GlobalNumber(ini, L"ColorDown"); });
  // Font involves no conversion, so it skips KeyStep; the value is taken unsplit and cut to the
  // buffer.
  CopyBounded(texts.global.font, ini.Read(L"GlobalFont", L"Font"));
  KeyStep(L"GlobalFont", L"FontSize", [&] { texts.global.fontSize = GlobalNumber(ini, L"FontSize"); });

  LanguageFieldSlot fields[kLanguageFieldSlots];
  for (const LanguageKey& key : kLanguageKeys) {
    int count = SplitFields(ini.Read(key.section, key.key), fields, kLanguageFieldSlots);
    KeyStep(key.section, key.key, [&] {
      // Passing keepText when kept texts exist stops field 0 from overwriting the restored texts.
      ParseTextRecord(texts.records[key.record], fields, count, LanguageSectionPage(key.section), oldVersion,
                      keptTexts != nullptr);
    });
  }
}

void LoadLanguageFile(const std::string& path, int oldVersion, bool keepTexts, const LanguageMembers& members) {
  auto staging = std::make_unique<LanguageTexts>();
  try {
    ReadLanguageFile(path, oldVersion, keepTexts ? members.records : nullptr, *staging);
  } catch (const EConvertError& error) {
    vel::LogFormat(L"***** LoadLanguage failed, language kept: %s *****\n", error.Message().c_str());
    throw;
  }
  // Reached only when ReadLanguageFile returned without throwing.
  std::memcpy(members.records, staging->records, sizeof staging->records);
  *members.globalColorUp = staging->global.colorUp;
  *members.globalColorDown = staging->global.colorDown;
  // members.globalFont must hold as many characters as staging->global.font.
  std::wmemcpy(members.globalFont, staging->global.font, std::size(staging->global.font));
  *members.globalFontSize = staging->global.fontSize;
}

}  // namespace vel::panel
