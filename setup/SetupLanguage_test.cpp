// The wizard's text items: splitting at commas, parsing into the record
// (strict numbers, bounded texts, presence flags) and the window caption.
#include "setup/SetupLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::setup {
namespace {

// Reads into a copy of the given record, so passing an earlier result shows what a second value
// leaves alone.
LanguageLabelRecord Parse(const std::wstring& value, LanguageLabelRecord record = {}) {
  std::vector<std::wstring> list;
  const int count = SplitByComma(value, list);
  ParseLanguageItem(record, list, count);
  return record;
}

TEST(SetupTexts, SplitByCommaKeepsEmptyAndUntrimmedPieces) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {L"", {L""}},
      {L"Installing...", {L"Installing..."}},
      {L"a,,b", {L"a", L"", L"b"}},
      {L",a,", {L"", L"a", L""}},
      {L" 40 , x", {L" 40 ", L" x"}},
  };
  for (const Case& c : cases) {
    // The leading "earlier" entry checks that pieces are appended after it and that the returned
    // size counts it too.
    std::vector<std::wstring> list{L"earlier"};
    EXPECT_EQ((int)c.pieces.size() + 1, SplitByComma(c.text, list)) << c.text;
    list.erase(list.begin());
    EXPECT_EQ(c.pieces, list) << c.text;
  }
}

// The numbers leave out the font name, so they run colour, spare, size, left, top, width, height.
// In "T,$FF,0xFF,,xFF" pieces 1, 2 and 4 each give 255 and piece 3 is empty, hence flags 11010000;
// in "T,1,2,F,4,5,6,7,8,9,10" pieces 9 and 10 are dropped.
TEST(SetupTexts, ParseLanguageItemTable) {
  // Fields: colour, spare, font size, left, top, width, height with their flags.
  struct Case {
    const wchar_t* value;
    const wchar_t* text;
    const wchar_t* font;
    int numbers[7];
    const char* present;  // colour, spare, font name, size, left, top, width, height
  } cases[] = {
      {L"Installing...,255,,Arial,12", L"Installing...", L"Arial", {255, 0, 12, 0, 0, 0, 0}, "10110000"},
      {L"Installing...", L"Installing...", L"", {0, 0, 0, 0, 0, 0, 0}, "00000000"},
      {L"(null)", L"(null)", L"", {0, 0, 0, 0, 0, 0, 0}, "00000000"},
      {L"", L"", L"", {0, 0, 0, 0, 0, 0, 0}, "00000000"},
      {L"T,1,2,F,4,5,6,7,8,9,10", L"T", L"F", {1, 2, 4, 5, 6, 7, 8}, "11111111"},
      {L"T,,,,, 40", L"T", L"", {0, 0, 0, 40, 0, 0, 0}, "00001000"},
      {L"T,$FF,0xFF,,xFF", L"T", L"", {255, 255, 255, 0, 0, 0, 0}, "11010000"},
      {L"T,-1", L"T", L"", {-1, 0, 0, 0, 0, 0, 0}, "10000000"},
  };
  // The " 40" case expects a leading blank to be accepted, while the next test expects a trailing
  // one to raise.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.value));
    const LanguageLabelRecord r = Parse(c.value);
    EXPECT_EQ(std::wstring(c.text), r.Text);
    EXPECT_EQ(std::wstring(c.font), r.FontName);
    const int got[7] = {r.Color, r.Spare, r.FontSize, r.Left, r.Top, r.Width, r.Height};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.numbers[i], got[i]) << "number " << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.present[i] == '1', r.Present[i] == 1) << "flag " << i;
  }
}

TEST(SetupTexts, MalformedNumberRaisesAndKeepsTheItemsBeforeIt) {
  // In each value the bad piece is index 5, the left position, so the text through the font size
  // are already stored and the left and top flags stay 0.
  for (const wchar_t* value : {L"T,1,2,F,4,40 ,6", L"T,1,2,F,4,abc,6", L"T,1,2,F,4,1.5,6"}) {
    LanguageLabelRecord r{};
    std::vector<std::wstring> list;
    const int count = SplitByComma(value, list);
    EXPECT_THROW(ParseLanguageItem(r, list, count), EConvertError) << testing::ToUtf8(value);
    EXPECT_EQ(std::wstring(L"T"), r.Text);
    EXPECT_EQ(4, r.FontSize);
    EXPECT_EQ(0, r.Present[kHasLeft]);
    EXPECT_EQ(0, r.Present[kHasTop]);
  }
  try {
    // Checked on its own to see the message, which quotes the piece with its blank.
    Parse(L"T,40 ");
    FAIL() << "a number with a trailing blank is not a number";
  } catch (const EConvertError& e) {
    EXPECT_EQ(L"'40 ' is not a valid integer value", e.Message());
  }
}

TEST(SetupTexts, LongTextAndFontNameAreCutAndLogged) {
  testing::LogCapture log;
  const std::wstring text(200, L'a');
  const std::wstring font(80, L'f');
  // The pieces are the long text, colour 1, an empty spare, the long font name and size 9.
  const LanguageLabelRecord r = Parse(text + L",1,," + font + L",9");
  EXPECT_EQ(text.substr(0, 127), r.Text);
  EXPECT_EQ(font.substr(0, 63), r.FontName);
  EXPECT_EQ(9, r.FontSize);  // the items after the cut ones still count
  EXPECT_TRUE(log.Contains(L"text cut to 127"));
  EXPECT_TRUE(log.Contains(L"font name cut to 63"));
}

TEST(SetupTexts, LaterLanguageKeepsStyleItLeavesEmpty) {
  LanguageLabelRecord r = Parse(L"First,255,,Arial,12,1,2,3,4");
  // Six commas give six empty pieces after the text, so only Text changes and the first value's
  // style and flags stay.
  r = Parse(L"Second,,,,,,", r);
  EXPECT_EQ(std::wstring(L"Second"), r.Text);
  EXPECT_EQ(255, r.Color);
  EXPECT_EQ(std::wstring(L"Arial"), r.FontName);
  EXPECT_EQ(4, r.Height);
  EXPECT_EQ(1, r.Present[kHasColor]);
}

TEST(SetupTexts, CaptionCarriesTheVersion) {
  EXPECT_EQ(L"Setup (V2.1.18.226)", WizardCaption(Parse(L"Setup"), L"2.1.18.226"));
  // An empty value yields an empty Text, leaving only the version wrapper.
  EXPECT_EQ(L" (V)", WizardCaption(Parse(L""), L""));
}

}  // namespace
}  // namespace vel::setup
