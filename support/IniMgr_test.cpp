#include "support/IniMgr.h"
#include "support/IniTextDecoding.h"
#include "support/TrimChar.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vel::testing::TempFolder;

namespace {

using Bytes = std::string;

Bytes Utf16LE(const std::wstring& text) {
  Bytes b;
  for (wchar_t c : text) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return b;
}

Bytes Utf16BE(const std::wstring& text) {
  Bytes b;
  for (wchar_t c : text) {
    b.push_back(static_cast<char>((c >> 8) & 0xFF));
    b.push_back(static_cast<char>(c & 0xFF));
  }
  return b;
}

Bytes Utf32LE(const std::u32string& text) {
  Bytes b;
  for (char32_t c : text)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((c >> (8 * i)) & 0xFF));
  return b;
}

Bytes Utf32BE(const std::u32string& text) {
  Bytes b;
  for (char32_t c : text)
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((c >> (8 * i)) & 0xFF));
  return b;
}

const Bytes kUtf8Bom = "\xEF\xBB\xBF";
const Bytes kUtf16LEBom = "\xFF\xFE";
const Bytes kUtf16BEBom = "\xFE\xFF";
const Bytes kUtf32LEBom = Bytes("\xFF\xFE\x00\x00", 4);
const Bytes kUtf32BEBom = Bytes("\x00\x00\xFE\xFF", 4);

int Load(CIniMgr& ini, const TempFolder& dir, const Bytes& bytes) {
  static int n = 0;
  return ini.LoadFile(dir.Write(L"f" + std::to_wstring(++n) + L".ini", bytes));
}

} // namespace

// Every byte-order mark, and files of 0 to 3 bytes that hold a mark only in part.
TEST(CIniMgr, DetectsEveryByteOrderMarkAndShortFiles) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t encoding;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"empty file", "", kIniEncodingAnsi, {}},
      {"1 byte FF", "\xFF", kIniEncodingAnsi, {L"\u00FF"}},
      {"UTF-16LE mark only", kUtf16LEBom, kIniEncodingUtf16LE, {}},
      {"UTF-16BE mark only", kUtf16BEBom, kIniEncodingUtf16BE, {}},
      {"2 bytes of the UTF-8 mark", "\xEF\xBB", kIniEncodingAnsi, {L"\u00EF\u00BB"}},
      {"UTF-8 mark only", kUtf8Bom, kIniEncodingUtf8, {}},
      {"3 bytes FF FE 00: UTF-16LE and an odd byte", Bytes("\xFF\xFE\x00", 3), kIniEncodingUtf16LE, {}},
      {"3 bytes FE FF 41: UTF-16BE and an odd byte", "\xFE\xFF\x41", kIniEncodingUtf16BE, {}},
      {"3 bytes 00 00 FE: 8-bit text ended by its zero byte", Bytes("\x00\x00\xFE", 3), kIniEncodingAnsi, {}},
      {"UTF-32LE mark only", kUtf32LEBom, kIniEncodingUtf32LE, {}},
      {"UTF-32BE mark only", kUtf32BEBom, kIniEncodingUtf32BE, {}},
      {"3 bytes of text", "a=b", kIniEncodingAnsi, {L"a=b"}},
      {"UTF-8 mark and one byte", kUtf8Bom + "a", kIniEncodingUtf8, {L"a"}},
      {"UTF-16LE without mark: text ends at the zero byte", Utf16LE(L"[S]\nk=v"), kIniEncodingAnsi, {L"["}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIniMgr ini;
    ASSERT_EQ(Load(ini, dir, c.bytes), kIniLoaded);
    EXPECT_EQ(ini.Encoding(), c.encoding);
    EXPECT_EQ(ini.Lines(), c.lines);
    EXPECT_TRUE(ini.Sections().empty());
  }
}

// The same section in every encoding, with a character outside ASCII.
TEST(CIniMgr, DecodesTheSameTextInEveryEncoding) {
  const std::wstring text = L"[S\u00E9]\r\nk=v\u00E9\r\n";
  const std::u32string text32 = U"[S\u00E9]\r\nk=v\u00E9\r\n";
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t encoding;
  } cases[] = {
      {"8-bit", "[S\xE9]\r\nk=v\xE9\r\n", kIniEncodingAnsi},
      {"UTF-8", kUtf8Bom + "[S\xC3\xA9]\r\nk=v\xC3\xA9\r\n", kIniEncodingUtf8},
      {"UTF-16LE", kUtf16LEBom + Utf16LE(text), kIniEncodingUtf16LE},
      {"UTF-16LE with an odd trailing byte", kUtf16LEBom + Utf16LE(text) + "\x41", kIniEncodingUtf16LE},
      {"UTF-16BE", kUtf16BEBom + Utf16BE(text), kIniEncodingUtf16BE},
      {"UTF-32LE", kUtf32LEBom + Utf32LE(text32), kIniEncodingUtf32LE},
      {"UTF-32BE", kUtf32BEBom + Utf32BE(text32), kIniEncodingUtf32BE},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIniMgr ini;
    ASSERT_EQ(Load(ini, dir, c.bytes), kIniLoaded);
    EXPECT_EQ(ini.Encoding(), c.encoding);
    EXPECT_EQ(ini.HasSection(L"S\u00E9"), 1);
    EXPECT_EQ(ini.GetValue(L"S\u00E9", L"k"), L"v\u00E9");
  }
}

// Text that does not decode empties the model (result 5) and the encoding is
// the new file's; a file that cannot be read keeps the earlier content.
TEST(CIniMgr, DecodeFailuresEmptyTheModelReadFailuresKeepIt) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t encoding;
  } failures[] = {
      {"UTF-8 two-byte sequence cut by the end", kUtf8Bom + "[S]\nk=\xC3", kIniEncodingUtf8},
      {"UTF-8 three-byte sequence cut by the end", kUtf8Bom + "k=\xE2\x82", kIniEncodingUtf8},
      {"UTF-8 six-byte lead as the last byte", kUtf8Bom + "\xFC", kIniEncodingUtf8},
      {"UTF-8 bad continuation byte", kUtf8Bom + "k=\xC3\x41x", kIniEncodingUtf8},
      {"UTF-8 stray continuation byte", kUtf8Bom + "\x80", kIniEncodingUtf8},
      {"UTF-8 lead byte FF", kUtf8Bom + "\xFF", kIniEncodingUtf8},
      {"UTF-8 character above U+FFFF", kUtf8Bom + "k=\xF0\x9F\x98\x80", kIniEncodingUtf8},
      {"UTF-32LE length not a multiple of 4", kUtf32LEBom + Utf32LE(U"[S]") + "\x41", kIniEncodingUtf32LE},
      {"UTF-32LE character above U+FFFF", kUtf32LEBom + Utf32LE(U"[S]\n\U0001F600"), kIniEncodingUtf32LE},
      {"UTF-32BE length not a multiple of 4", kUtf32BEBom + Bytes("\x00\x41", 2), kIniEncodingUtf32BE},
      {"UTF-32BE character above U+FFFF", kUtf32BEBom + Utf32BE(U"\U00010000"), kIniEncodingUtf32BE},
      {"UTF-16LE starting with U+0000 is taken for UTF-32LE", kUtf16LEBom + Utf16LE(std::wstring(1, L'\0') + L"[S]"),
       kIniEncodingUtf32LE},
  };
  TempFolder dir;
  const Bytes good = kUtf16LEBom + Utf16LE(L"[Good]\r\nk=v\r\n");
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    CIniMgr ini;
    ASSERT_EQ(Load(ini, dir, good), kIniLoaded);
    EXPECT_EQ(Load(ini, dir, c.bytes), kIniDecodeFailed);
    EXPECT_EQ(ini.Encoding(), c.encoding);
    EXPECT_TRUE(ini.Lines().empty());
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_EQ(ini.HasSection(L"Good"), 0);
  }

  CIniMgr ini;
  ASSERT_EQ(Load(ini, dir, good), kIniLoaded);
  EXPECT_EQ(ini.LoadFile(dir.File(L"missing.ini")), kIniOpenFailed);
  EXPECT_EQ(ini.Path(), dir.File(L"missing.ini"));
  EXPECT_EQ(ini.Encoding(), kIniEncodingUtf16LE);
  EXPECT_EQ(ini.GetValue(L"Good", L"k"), L"v");
  EXPECT_EQ(ini.LoadFile(dir.Path()), kIniOpenFailed) << "a folder is no file";
  EXPECT_EQ(ini.GetValue(L"Good", L"k"), L"v");
}

TEST(CIniMgr, ParsesSectionsKeysAndValuesAsWritten) {
  const Bytes file =
      "; leading comment\n"
      "orphan=before any header\n"
      "[Main]\r\n"
      "key = value\r\n"
      "a==b;c\n"
      "=nokey\n"
      "novalue\n"
      "ends=\n"
      "   spaced = x   \n"
      "\tTab=1\n"
      "\n\n   \n"
      "; k=commented\n"
      "[ a ]\n"
      "k=1\n"
      "[Main]\n"
      "key2=second section\n"
      "[Dup]\n"
      "k=first\n"
      "k=second\n"
      "[NoHeader] ; comment\n"
      "x=y\n"
      "[]\n"
      "e=empty name\n"
      "[lower]\n"
      "last=no final line feed";
  TempFolder dir;
  CIniMgr ini;
  ASSERT_EQ(Load(ini, dir, file), kIniLoaded);

  struct Lookup {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  } lookups[] = {
      {L"Main", L"key ", L" value"},  // spaces around "=" belong to key and value
      {L"Main", L"key", L""},
      {L"Main", L"a", L"=b;c"},       // split at the first "="
      {L"Main", L"", L""},
      {L"Main", L"ends", L""},
      {L"Main", L"spaced ", L" x"},   // the line itself is trimmed
      {L"Main", L"\tTab", L"1"},      // tabs are not trimmed
      {L"Main", L"Tab", L""},
      {L"Main", L"orphan", L""},
      {L"Main", L"key2", L""},        // only the first [Main] is seen
      {L" a ", L"k", L"1"},
      {L"a", L"k", L""},
      {L"Dup", L"k", L"first"},
      {L"Dup", L"x", L"y"},           // "[NoHeader] ; comment" is no header
      {L"", L"e", L"empty name"},
      {L"lower", L"last", L"no final line feed"},
      {L"LOWER", L"last", L""},
      {L"Missing", L"k", L""},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(testing::Message() << "[" << l.section << "] " << l.key);
    EXPECT_EQ(ini.GetValue(l.section, l.key), l.value);
  }

  std::vector<std::wstring> names = {L"untouched"};
  ini.GetKeyNames(L"Main", names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"key ", L"a", L"ends", L"spaced ", L"\tTab"}));
  ini.GetKeyNames(L"Dup", names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"k", L"k", L"x"}));
  names = {L"untouched"};
  ini.GetKeyNames(L"NoHeader", names);
  EXPECT_EQ(names, std::vector<std::wstring>{L"untouched"});

  std::vector<std::wstring> sectionNames;
  for (const auto& s : ini.Sections()) sectionNames.push_back(s->name);
  EXPECT_EQ(sectionNames, (std::vector<std::wstring>{L"Main", L" a ", L"Main", L"Dup", L"", L"lower"}));
  EXPECT_EQ(ini.Sections()[0]->lines.front(), L"[Main]");
  EXPECT_EQ(ini.Sections()[0]->section.Name(), L"Main");
  EXPECT_EQ(ini.HasSection(L"lower"), 1);
  EXPECT_EQ(ini.HasSection(L"Lower"), 0);
  EXPECT_EQ(ini.HasSection(L"NoHeader"), 0);
}

TEST(CIniMgr, CommentOnlyFileHasNoSectionsAndALoadReplacesTheContent) {
  TempFolder dir;
  CIniMgr ini;
  ASSERT_EQ(Load(ini, dir, "[Old]\nk=v\n"), kIniLoaded);
  ASSERT_EQ(Load(ini, dir, "; only a comment\r\n\r\n   \r\n"), kIniLoaded);
  EXPECT_TRUE(ini.Sections().empty());
  EXPECT_EQ(ini.HasSection(L"Old"), 0);
}

TEST(TrimChar, RemovesOnlyTheGivenCharacterAtBothEnds) {
  struct Case {
    const wchar_t* text;
    wchar_t character;
    const wchar_t* result;
  } cases[] = {
      {L"  abc  ", L' ', L"abc"}, {L"    ", L' ', L""},       {L"", L' ', L""},
      {L"\tabc ", L' ', L"\tabc"}, {L" a b ", L' ', L"a b"},   {L"\r\rx\r", L'\r', L"x"},
      {L"abc", L' ', L"abc"},
  };
  for (const Case& c : cases) {
    std::wstring text = c.text;
    const std::wstring copy = TrimChar(text, c.character);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(copy, c.result);
    std::wstring byNumber = c.text;
    EXPECT_EQ(TrimChar(byNumber, static_cast<int>(c.character)), c.result);
  }
}

// The UTF-8 routines never read beyond the length they are given.
TEST(Utf8Decoding, SequencesAreBoundedByTheAvailableBytes) {
  struct Case {
    Bytes bytes;
    size_t available;
    bool withValue;
    int result;
    uint32_t value;
    size_t length;
  } cases[] = {
      {"A", 1, true, 0, 0x41, 1},
      {"\xC3\xA9", 2, true, 0, 0xE9, 2},
      {"\xC3\xA9", 1, true, 2, 0, 0},       // cut short: the byte after it is not read
      {"\xC3\xA9", 1, false, 2, 0, 0},      // also when only counting
      {"\xE2\x82\xAC", 3, true, 0, 0x20AC, 3},
      {"\xE2\x82\xAC", 2, false, 3, 0, 0},
      {"\xF0\x9F\x98\x80", 4, true, 0, 0x1F600, 4},
      {"\xC3\x41", 2, true, 2, 0, 0},       // bad continuation byte
      {"\xC3\x41", 2, false, 0, 0, 2},      // counting looks at the lead byte only
      {"\xF8\x80\x80\x80\x80", 5, true, 0, 0, 5},  // overlong five-byte form of U+0000
      {"\xFC\x80\x80\x80\x80\xBF", 6, true, 0, 0x3F, 6},
      {"\xFC\x80\x80\x80\x80", 5, true, 6, 0, 0},
      {"\x80", 1, true, 1, 0, 0},
      {"\xFE", 1, true, 1, 0, 0},
      {"", 0, true, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bytes " << c.bytes.size() << " available " << c.available);
    uint32_t value = 0;
    size_t length = 0;
    const int r = DecodeUtf8Sequence(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.available,
                                     c.withValue ? &value : nullptr, &length);
    EXPECT_EQ(r, c.result);
    if (r == 0) {
      EXPECT_EQ(length, c.length);
      if (c.withValue) {
        EXPECT_EQ(value, c.value);
      }
    }
  }

  // Whole texts: a sequence cut by the end fails the counting pass.
  const Bytes cut = "ab\xE2\x82";
  size_t count = 99;
  std::wstring out;
  EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &out, &count), 1);
  const Bytes bad = "ab\xC3\x41";
  EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &out, &count), 3);
  const Bytes wide = "\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(wide.data()), wide.size(), &out, &count), 4);
  const Bytes ok = "a\xC3\xA9\xE2\x82\xAC";
  ASSERT_EQ(Utf8ToUtf16(reinterpret_cast<const uint8_t*>(ok.data()), ok.size(), &out, &count), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(out, L"a\u00E9\u20AC");
}
