// Language texts: the key table, the field splitter, the text parser with the
// old-layout shift, and whole Language.ini files (8-bit and UTF-16LE) read
// through the real profile functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "panel/MainFormRecords.h"
#include "panel/appearance/LanguageTexts.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using testing::ToAnsi;

// Splits and parses one value as the loader does.
LabelTextRecord Parse(const std::wstring& value, int sectionPage, int oldVersion = 0) {
  LabelTextRecord record{};
  LanguageFieldSlot fields[kLanguageFieldSlots];
  int count = SplitFields(value, fields, kLanguageFieldSlots);
  ParseTextRecord(record, fields, count, sectionPage, oldVersion, false);
  return record;
}

TEST(LanguageKeys, SixtyFiveKeysFillEveryRecordOnce) {
  std::set<int> records;
  for (const LanguageKey& key : kLanguageKeys) {
    EXPECT_TRUE(records.insert(key.record).second) << "record twice: " << key.record;
    EXPECT_GE(LanguageSectionPage(key.section), 0) << testing::ToUtf8(key.section);
  }
  EXPECT_EQ(records.size(), 65u);
  EXPECT_EQ(*records.begin(), 0);
  EXPECT_EQ(*records.rbegin(), 64);
  // The file's own spelling of the 3D enable key of section EQ, and the read order's ends.
  EXPECT_STREQ(kLanguageKeys[20].key, L"LableEQ3DEnable");
  EXPECT_STREQ(kLanguageKeys[20].section, L"EQ");
  EXPECT_EQ(kLanguageKeys[20].record, 20);
  EXPECT_STREQ(kLanguageKeys[18].key, L"LabelPageLED");
  EXPECT_STREQ(kLanguageKeys[64].key, L"LabelWarning");
  EXPECT_STREQ(kLanguageKeys[64].section, L"Main");
}

TEST(LanguageKeys, SectionPages) {
  const struct { const wchar_t* section; int page; } cases[] = {
      {L"Main", 0}, {L"EQ", 1}, {L"3D", 5}, {L"Effect", 2}, {L"Mic", 3},
      {L"Virtual7ch1", 4}, {L"LED", 6}, {L"About", 0}, {L"GlobalFont", -1}, {L"main", -1}};
  for (const auto& c : cases) EXPECT_EQ(LanguageSectionPage(c.section), c.page) << testing::ToUtf8(c.section);
}

TEST(TextRecord, FieldsFillTheRecordAndTheirFlags) {
  // A full record: up red, down green, Arial 10, on page 3 only.
  LabelTextRecord r = Parse(L"T,255,65280,Arial,10,,,,,3", 0);
  EXPECT_STREQ(r.text, L"T");
  EXPECT_EQ(r.colorUp, 255);
  EXPECT_EQ(r.colorDown, 65280);
  EXPECT_STREQ(r.font, L"Arial");
  EXPECT_EQ(r.fontSize, 10);
  EXPECT_EQ(r.page, 3);
  EXPECT_EQ(r.hasColorUp + r.hasColorDown + r.hasFont + r.hasFontSize, 4);
  EXPECT_EQ(r.hasLeft + r.hasTop + r.hasWidth + r.hasHeight, 0);

  // Every field, and an eleventh that is ignored (even though it is no number).
  r = Parse(L"All,1,2,F,3,4,5,6,7,8,junk", 1);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.height, 7);
  EXPECT_EQ(r.page, 8);
  EXPECT_EQ(r.hasLeft + r.hasTop + r.hasWidth + r.hasHeight, 4);

  // Only a text: the label keeps the global look and its place, on its section's page.
  r = Parse(L"Only text", 3);
  EXPECT_STREQ(r.text, L"Only text");
  EXPECT_EQ(r.page, 3);
  EXPECT_EQ(r.hasColorUp + r.hasColorDown + r.hasFont + r.hasFontSize + r.hasLeft + r.hasTop + r.hasWidth +
                r.hasHeight,
            0);

  // Missing and empty fields give no flags; hexadecimal colours are numbers too.
  r = Parse(L"X,,0x0000FF,,,,17", 2);
  EXPECT_FALSE(r.hasColorUp);
  EXPECT_TRUE(r.hasColorDown);
  EXPECT_EQ(r.colorDown, 0xFF);
  EXPECT_FALSE(r.hasLeft);
  EXPECT_TRUE(r.hasTop);
  EXPECT_EQ(r.top, 17);
  EXPECT_EQ(r.page, 2);

  // An empty value: a cleared record on its section's page.
  r = Parse(L"", 6);
  EXPECT_STREQ(r.text, L"");
  EXPECT_EQ(r.page, 6);

  // "(null)" is kept as the text (it hides the label when applied).
  EXPECT_STREQ(Parse(L"(null),255", 0).text, L"(null)");
}

TEST(TextRecord, OldLayoutShiftFollowsTheSectionNotTheField) {
  const struct {
    const wchar_t* value;
    int sectionPage, oldVersion;
    int left, top, page;
  } cases[] = {
      {L"Reset,,,,,10,20", 1, 1, 402, 124, 1},       // EQ: shifted
      {L"Sync,,,,,10,20", 0, 1, 10, 20, 0},          // Main: never shifted
      {L"Sync,,,,,10,20,,,3", 0, 1, 10, 20, 3},      // Main on page 3: still not shifted
      {L"Reset,,,,,10,20,,,0", 1, 1, 402, 124, 0},   // EQ put on every page: still shifted
      {L"Reset,,,,,10,20", 1, 0, 10, 20, 1},         // new layout: no shift
      {L"Mic,,,,,,20", 3, 1, 0, 124, 3},             // only the given field moves
      {L"Big,,,,,2147483600,0x7FFFFFF0", 1, 1, 2147483647, 2147483647, 1},  // the shift saturates
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.value));
    LabelTextRecord r = Parse(c.value, c.sectionPage, c.oldVersion);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.page, c.page);
  }
  EXPECT_FALSE(Parse(L"Mic,,,,,,20", 3, 1).hasLeft);
}

TEST(TextRecord, LongTextAndFontNameAreCutNotOverrun) {
  struct Guarded {
    LabelTextRecord record;
    wchar_t after[8];
  } g;
  std::memset(&g, 0, sizeof g);
  std::wmemset(g.after, L'#', 8);
  LanguageFieldSlot fields[kLanguageFieldSlots] = {};
  std::wmemset(fields[0], L't', kLanguageFieldChars - 1);
  std::wmemset(fields[3], L'f', kLanguageFieldChars - 1);
  ParseTextRecord(g.record, fields, 4, 0, 0, false);
  EXPECT_EQ(std::wcslen(g.record.text), 127u);
  EXPECT_EQ(std::wcslen(g.record.font), 63u);
  EXPECT_TRUE(g.record.hasFont);
  for (wchar_t c : g.after) EXPECT_EQ(c, L'#');
  // A count beyond the ten slots reads no further than the tenth.
  LabelTextRecord r{};
  ParseTextRecord(r, fields, 25, 0, 0, false);
  EXPECT_EQ(std::wcslen(r.text), 127u);
}

TEST(TextRecord, BadNumbersRaiseTheConversionError) {
  for (const wchar_t* value : {L"T,red", L"T,,1x", L"T,,,,big", L"T,,,,,1.5", L"T,,,,,,,,,page"}) {
    SCOPED_TRACE(testing::ToUtf8(value));
    EXPECT_THROW(Parse(value, 0), EConvertError);
  }
}

TEST(TextRecord, KeepTextLeavesTheTextAlone) {
  LabelTextRecord r{};
  std::wcscpy(r.text, L"kept");
  LanguageFieldSlot fields[kLanguageFieldSlots];
  int count = SplitFields(L"new,5", fields, kLanguageFieldSlots);
  ParseTextRecord(r, fields, count, 0, 0, true);
  EXPECT_STREQ(r.text, L"kept");
  EXPECT_EQ(r.colorUp, 5);
}

class LanguageFileTest : public ::testing::Test {
 protected:
  // Writes an 8-bit Language.ini (system code page) and returns its 8-bit path.
  std::string Write8(const std::wstring& text) {
    return ToAnsi(folder_.Write(NextFile(), ToAnsi(text)));
  }
  // Writes a UTF-16LE Language.ini with a byte-order mark.
  std::string Write16(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return ToAnsi(folder_.Write(NextFile(), bytes));
  }

  // A new file each time: the system caches the profile file it read last.
  std::wstring NextFile() { return L"Lang" + std::to_wstring(++files_) + L"\\Language.ini"; }

  testing::TempFolder folder_;
  int files_ = 0;
};

TEST_F(LanguageFileTest, SampleLanguagesEightBitAndUtf16) {
  const std::string bin = ToAnsi(testing::BinFolder());
  // English (8-bit) and Deutsch (UTF-16LE with a byte-order mark).
  const struct {
    const wchar_t* language;
    const wchar_t* menu1;
    const wchar_t* active;
    const wchar_t* preset1;
  } cases[] = {
      {L"English", L"Save", L"Device connected", L"Music"},
      {L"Deutsch", L"Speichern", L"Ger\u00e4t verbunden", L"Musik"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.language));
    std::string path = LanguageFilePath(bin, L"Language", L"", c.language);
    EXPECT_EQ(path, bin + "Language\\" + ToAnsi(c.language) + "\\Language.ini");
    auto texts = std::make_unique<LanguageTexts>();
    ReadLanguageFile(path, 0, nullptr, *texts);
    EXPECT_EQ(texts->global.colorUp, 14999772);
    EXPECT_EQ(texts->global.colorDown, 3060991);
    EXPECT_STREQ(texts->global.font, L"Tahoma");
    EXPECT_EQ(texts->global.fontSize, 9);
    EXPECT_STREQ(texts->records[0].text, c.menu1);
    EXPECT_EQ(texts->records[0].left, 242);
    EXPECT_EQ(texts->records[0].top, 483);
    EXPECT_STREQ(texts->records[9].text, c.active);
    EXPECT_STREQ(texts->records[22].text, c.preset1);
    EXPECT_EQ(texts->records[22].page, 1);
    EXPECT_NE(texts->records[20].text[0], L'\0');  // "LableEQ3DEnable" is found
    // Every label the window shows has a text in the samples.
    for (const LanguageKey& key : kLanguageKeys)
      EXPECT_NE(texts->records[key.record].text[0], L'\0') << testing::ToUtf8(key.key);
  }
}

TEST_F(LanguageFileTest, EightBitTextIsReadInTheSystemCodePage) {
  // "Gerät" in the system code page, read back as wide text.
  std::string path = Write8(L"[Main]\r\nLabelActive=Ger\u00e4t,255\r\n");
  auto texts = std::make_unique<LanguageTexts>();
  ReadLanguageFile(path, 0, nullptr, *texts);
  EXPECT_STREQ(texts->records[9].text, L"Ger\u00e4t");
  EXPECT_EQ(texts->records[9].colorUp, 255);
}

TEST_F(LanguageFileTest, Utf16FileWithCharactersBeyondTheCodePage) {
  std::string path = Write16(L"[GlobalFont]\r\nFont=\u5b8b\u4f53\r\n[Mic]\r\nLabelMicGain=\u589e\u76ca,,,,,1,2\r\n");
  auto texts = std::make_unique<LanguageTexts>();
  ReadLanguageFile(path, 1, nullptr, *texts);
  EXPECT_STREQ(texts->global.font, L"\u5b8b\u4f53");
  EXPECT_STREQ(texts->records[44].text, L"\u589e\u76ca");
  EXPECT_EQ(texts->records[44].left, 393);  // Mic section, old layout
  EXPECT_EQ(texts->records[44].top, 106);
  EXPECT_EQ(texts->records[44].page, 3);
}

TEST_F(LanguageFileTest, MissingGlobalFontAndKeysGiveNoneAndHiddenLabels) {
  // The key spelled like its neighbours is not the one the window reads.
  std::string path = Write8(L"[EQ]\r\nLabelEQ3DEnable=3D\r\nLabelEQEnable=EQ\r\n");
  auto texts = std::make_unique<LanguageTexts>();
  ReadLanguageFile(path, 0, nullptr, *texts);
  EXPECT_EQ(texts->global.colorUp, -1);
  EXPECT_EQ(texts->global.colorDown, -1);
  EXPECT_STREQ(texts->global.font, L"");
  EXPECT_EQ(texts->global.fontSize, -1);
  EXPECT_STREQ(texts->records[19].text, L"EQ");
  EXPECT_STREQ(texts->records[20].text, L"");
  EXPECT_EQ(texts->records[20].page, 1);
  EXPECT_STREQ(texts->records[0].text, L"");

  // A missing file reads like an empty one.
  ReadLanguageFile(ToAnsi(folder_.File(L"none\\Language.ini")), 0, nullptr, *texts);
  EXPECT_STREQ(texts->records[19].text, L"");
  EXPECT_EQ(texts->global.fontSize, -1);
}

TEST_F(LanguageFileTest, GlobalFontValuesAndAnOverlongFontName) {
  std::wstring longFont(200, L'F');
  std::string path = Write8(L"[GlobalFont]\r\nColorUp=255,junk\r\nColorDown=\r\nFont=" + longFont +
                            L",not split\r\nFontSize=11\r\n");
  auto texts = std::make_unique<LanguageTexts>();
  ReadLanguageFile(path, 0, nullptr, *texts);
  EXPECT_EQ(texts->global.colorUp, 255);  // field 0 only
  EXPECT_EQ(texts->global.colorDown, -1);
  EXPECT_EQ(std::wstring(texts->global.font), std::wstring(63, L'F'));
  EXPECT_EQ(texts->global.fontSize, 11);
}

TEST_F(LanguageFileTest, AFailedLoadKeepsThePreviousLanguage) {
  auto records = std::make_unique<LabelTextRecord[]>(kLabelTextRecordCount);
  INT32 up = 0, down = 0, size = 0;
  wchar_t font[64] = {};
  LanguageMembers members{records.get(), &up, &down, font, &size};

  LoadLanguageFile(Write8(L"[GlobalFont]\r\nColorUp=1\r\nFontSize=8\r\nFont=Arial\r\n[Main]\r\nLabelMenu1=Old\r\n"
                          L"[EQ]\r\nLabelEQS1=Music\r\n"),
                   0, false, members);
  ASSERT_STREQ(records[0].text, L"Old");
  ASSERT_EQ(up, 1);

  // A bad number in the middle of the file: the conversion error reaches the
  // caller with its own text (the box shows it); the log names the key.
  std::string bad = Write8(L"[GlobalFont]\r\nColorUp=2\r\n[Main]\r\nLabelMenu1=New\r\n[EQ]\r\nLabelEQS1=Musik,rot\r\n");
  testing::LogCapture log;
  try {
    LoadLanguageFile(bad, 0, false, members);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), L"'rot' is not a valid integer value");
  }
  EXPECT_TRUE(log.Contains(L"[EQ] LabelEQS1: 'rot' is not a valid integer value"));
  EXPECT_TRUE(log.Contains(L"LoadLanguage failed"));
  EXPECT_STREQ(records[0].text, L"Old");
  EXPECT_STREQ(records[22].text, L"Music");
  EXPECT_EQ(up, 1);
  EXPECT_EQ(size, 8);
  EXPECT_STREQ(font, L"Arial");

  // A bad GlobalFont number fails the same way.
  EXPECT_THROW(LoadLanguageFile(Write8(L"[GlobalFont]\r\nFontSize=x\r\n"), 0, false, members), EConvertError);
  EXPECT_STREQ(records[0].text, L"Old");

  // With texts kept, a good load changes the looks but not the texts.
  LoadLanguageFile(Write8(L"[Main]\r\nLabelMenu1=Other,7\r\n"), 0, true, members);
  EXPECT_STREQ(records[0].text, L"Old");
  EXPECT_EQ(records[0].colorUp, 7);
  EXPECT_EQ(up, -1);
}

}  // namespace
}  // namespace vel::panel
