// The helpers the three programs share: INI values, field splitting, the
// per-user folder, the sorted folder listing and the registered messages.
#include "support/IniValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FolderListing.h"
#include "support/RegisteredMessages.h"
#include "support/UserFolder.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

using Fields = std::vector<std::wstring>;

// Each case lists the fields expected with quotes honoured and with them ignored, so one value
// shows where the two readings part.
TEST(SplitFields, QuotesHonouredOrIgnored) {
  const struct {
    const wchar_t* value;
    Fields honoured, ignored;
  } cases[] = {
      {L"", {}, {}},
      {L"a.bmp,10,20", {L"a.bmp", L"10", L"20"}, {L"a.bmp", L"10", L"20"}},
      {L"f,,,100,,3", {L"f", L"", L"", L"100", L"", L"3"}, {L"f", L"", L"", L"100", L"", L"3"}},
      {L" a b , c", {L" a b ", L" c"}, {L" a b ", L" c"}},  // blanks do not split
      {L"x,", {L"x", L""}, {L"x", L""}},                    // a trailing comma: one more, empty field
      {L",", {L"", L""}, {L"", L""}},
      {L"\"a,b\",c", {L"a,b", L"c"}, {L"\"a", L"b\"", L"c"}},
      {L"\"say \"\"hi\"\"\",2", {L"say \"hi\"", L"2"}, {L"\"say \"\"hi\"\"\"", L"2"}},
      {L"\"a\"b,c", {L"a", L"b", L"c"}, {L"\"a\"b", L"c"}},  // text after the closing quote
      {L"\"open,1", {L"open,1"}, {L"\"open", L"1"}},          // unclosed quote runs to the end
  };
  for (const auto& c : cases) {
    // Tags any failure with the value, in UTF-8 for the test output.
    SCOPED_TRACE(testing::ToUtf8(c.value));
    EXPECT_EQ(SplitFields(c.value), c.honoured);
    EXPECT_EQ(SplitFields(c.value, FieldQuotes::Ignored), c.ignored);
  }
}

TEST(SplitFields, SlotsAreBoundedAndNeverLeftOver) {
  const struct {
    std::wstring value;
    int capacity;
    int count;
    Fields slots;  // the first `capacity` slots afterwards
  } cases[] = {
      {L"", 3, 0, {L"", L"", L""}},
      {L"1,2", 4, 2, {L"1", L"2", L"", L""}},
      {L"1,2,3,4,5,6,7,8", 6, 6, {L"1", L"2", L"3", L"4", L"5", L"6"}},
      {std::wstring(300, L'x') + L",2", 2, 2, {std::wstring(127, L'x'), L"2"}},
  };
  for (const auto& c : cases) {
    // One slot more than the capacity is made, so the last one shows that nothing was written past
    // the capacity.
    std::vector<FieldSlot> slots(c.capacity + 1);
    // Every slot starts as "stale", so one that SplitFields left uncleared would show up.
    for (auto& s : slots) wcscpy(s, L"stale");  // left from an earlier value
    EXPECT_EQ(SplitFields(c.value, slots.data(), c.capacity), c.count);
    // The expected list has exactly `capacity` entries, each checked, including the cleared empty
    // ones.
    for (int i = 0; i < c.capacity; ++i) EXPECT_EQ(std::wstring(slots[i]), c.slots[i]);
    EXPECT_STREQ(slots[c.capacity], L"stale") << "slot past the buffer written";
  }
}

TEST(IniString, ReadsThroughTheCallersBufferAndGivesEmptyForMissingValues) {
  testing::TempFolder tmp;
  // Write returns the file's wide path; ToSystemCodePage turns it into the 8-bit form for the
  // other overloads.
  std::wstring file = tmp.Write(L"a.ini", "[S]\r\nK=hello, world\r\nLong=" + std::string(1100, 'y') + "\r\n");
  const std::string path8 = ToSystemCodePage(file);
  EXPECT_EQ(ReadIniString(file, L"S", L"K"), L"hello, world");
  EXPECT_EQ(ReadIniString(path8, L"S", L"K"), L"hello, world");
  // The default buffer of 256 gives 255 characters; 32 and 1024 give 31 and 1023, each one less
  // than the buffer.
  EXPECT_EQ(ReadIniString(file, L"S", L"Long"), std::wstring(255, L'y'));
  EXPECT_EQ(ReadIniString(file, L"S", L"Long", 32), std::wstring(31, L'y'));
  EXPECT_EQ(ReadIniString(file, L"S", L"Long", 1024), std::wstring(1023, L'y'));
  EXPECT_EQ(ReadIniString(file, L"S", L"Missing"), L"");
  EXPECT_EQ(ReadIniString(file, L"Nope", L"K"), L"");
  // A file never written reads as "", like a missing key.
  EXPECT_EQ(ReadIniString(tmp.File(L"none.ini"), L"S", L"K"), L"");

  // The buffer starts as "old" so the test shows it is overwritten, both by a value and by an
  // empty one.
  wchar_t value[kIniValueChars] = L"old";
  ReadIniString(path8, L"S", L"Long", value);
  EXPECT_EQ(std::wstring(value), std::wstring(255, L'y'));
  ReadIniString(path8, L"S", L"Missing", value);
  EXPECT_STREQ(value, L"");
}

// The file read once answers every lookup as the system's own profile
// reader does: each fixture is asked through both, at several buffer sizes.
TEST(IniFile, AnswersAsTheSystemDoesOnTrickyFiles) {
  // Builds a UTF-16 file behind its byte-order mark: FE FF then high byte first, or FF FE then low
  // byte first.
  auto utf16 = [](const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
      const char hi = char(c >> 8), lo = char(c & 0xFF);
      bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  using Query = std::pair<const wchar_t*, const wchar_t*>;  // section, key
  // Each fixture holds raw file bytes and the lookups to ask; the expected answers come from the
  // system at run time.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Query> queries;
  } fixtures[] = {
      {"case and blanks",
       "[Main]\r\n  Key1 =  spaced value  \r\nKEY2=Upper\r\n\tTabbed\t=\tx\r\n[ Padded ]\r\nP=1\r\n",
       {{L"main", L"key1"}, {L"Main", L" Key1 "}, {L"MAIN", L"key2"}, {L"Main", L"Tabbed"}, {L" Main ", L"Key1"},
        {L"Padded", L"P"}, {L" Padded ", L"P"}, {L"Main", L"Key"}}},
      {"duplicates", "[S]\nK=first\nK=second\nk=third\n[S]\nK=other\nOnlyLater=2\n[s]\nX=3\n",
       {{L"S", L"K"}, {L"S", L"OnlyLater"}, {L"s", L"X"}, {L"S", L"k"}}},
      {"quotes",
       "[Q]\nA=\"quoted\"\nB='single'\nC=\"open\nD=\"mixed'\nE=\"\"\nF=\"\nG= \" padded \" \nH=\"abcd\"\nI=a\"b\"\n",
       {{L"Q", L"A"}, {L"Q", L"B"}, {L"Q", L"C"}, {L"Q", L"D"}, {L"Q", L"E"}, {L"Q", L"F"}, {L"Q", L"G"},
        {L"Q", L"H"}, {L"Q", L"I"}}},
      {"odd lines",
       "[K]\nNoEquals\nEmpty=\n;Comment=c\n=nameless\n[Broken\nAfter=1\n[Two]]\nT=2\n[Junk] trailing\nJ=3\n"
       "Key=a=b\n",
       {{L"K", L"NoEquals"}, {L"K", L"Empty"}, {L"K", L";Comment"}, {L"K", L"Comment"}, {L"K", L"[Broken"},
        {L"K", L"After"}, {L"Two]", L"T"}, {L"Two", L"T"}, {L"Junk", L"J"}, {L"Junk", L"Key"}}},
      {"keys before a section, no last line end", "Top=1\r\n[A]\r\nB=2",
       {{L"", L"Top"}, {L"A", L"Top"}, {L"A", L"B"}}},
      {"line ends and Ctrl-Z", "[L]\rCR=1\rLF=2\n\nCRLF=3\r\n\r\nZ=end\x1a\r\n\x1a",
       {{L"L", L"CR"}, {L"L", L"LF"}, {L"L", L"CRLF"}, {L"L", L"Z"}}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF[Sprache]\r\nText=Gr\xC3\xBC\xC3\x9F" "e\r\n[\xC3\x84rger]\r\n\xC3\x96l=1\r\n",
       {{L"Sprache", L"Text"}, {L"SPRACHE", L"TEXT"}, {L"\u00c4rger", L"\u00d6l"}, {L"\u00e4rger", L"\u00f6l"}}},
      {"UTF-16 little-endian", utf16(L"[Main]\r\nLabel=\u00dcn\u00efcode \u2713\r\n", false),
       {{L"Main", L"Label"}, {L"main", L"LABEL"}}},
      {"UTF-16 big-endian", utf16(L"[Main]\r\nLabel=\u00dcn\u00efcode \u2713\r\n", true), {{L"Main", L"Label"}}},
      {"8-bit text", "[A]\r\nV=caf\xe9 cr\xe8me\r\n", {{L"A", L"V"}}},
  };
  testing::TempFolder tmp;
  int fileNumber = 0;
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.name);
    // A new file per fixture, f1.ini, f2.ini and so on, since ++fileNumber starts the names at 1.
    const std::wstring path = tmp.Write(L"f" + std::to_wstring(++fileNumber) + L".ini", f.bytes);
    const IniFile file(path);
    // The 8-bit constructor widens the path again, so both objects must load the same text.
    const IniFile file8(ToSystemCodePage(path));
    bool anyValue = false;
    for (const Query& q : f.queries) {
      // Buffers of 2, 4, 5 and 6 characters cut values short, the quoted ones on each side of the
      // closing quote, where the pop_back rule applies.
      for (DWORD buffer : {kIniValueChars, DWORD(2), DWORD(4), DWORD(5), DWORD(6)}) {
        SCOPED_TRACE(testing::ToUtf8(std::wstring(q.first) + L"/" + q.second + L" buffer " + std::to_wstring(buffer)));
        // The system's own reader sets the expected answer; both IniFile objects must match it
        // exactly.
        const std::wstring expected = ReadIniString(path, q.first, q.second, buffer);
        // Fails a fixture whose every answer is empty, which would otherwise pass without testing
        // anything.
        anyValue = anyValue || !expected.empty();
        EXPECT_EQ(file.Read(q.first, q.second, buffer), expected);
        EXPECT_EQ(file8.Read(q.first, q.second, buffer), expected);
      }
      wchar_t value[kIniValueChars] = L"old";
      file.Read(q.first, q.second, value);
      // The buffer overload must give what ReadIniString gives with its default buffer,
      // overwriting "old".
      EXPECT_EQ(std::wstring(value), ReadIniString(path, q.first, q.second));
    }
    EXPECT_TRUE(anyValue) << "the fixture gave the system nothing to read";
  }
  // Nothing to read: an empty file, a missing one, no path.
  const std::wstring empty = tmp.Write(L"empty.ini", "");
  EXPECT_EQ(IniFile(empty).Read(L"S", L"K"), L"");
  EXPECT_EQ(IniFile(tmp.File(L"missing.ini")).Read(L"S", L"K"), L"");
  // The empty path asks [windows] load, a key of the system's win.ini, to show that an empty path
  // reads nothing.
  EXPECT_EQ(IniFile(std::wstring()).Read(L"windows", L"load"), L"");
}

// A file that is there but cannot be opened (here another program holds it
// without sharing reads; access denied goes the same way) reads as a missing
// one, and says so: a reader can tell it from a file without the keys.
TEST(IniFile, AFileThatCannotBeOpenedIsToldFromAMissingOne) {
  testing::TempFolder tmp;
  const std::wstring path = tmp.Write(L"held.ini", "[S]\r\nK=v\r\n");
  // A readable file, a missing one and no path all give ReadError 0, so only the held file below
  // yields an error.
  EXPECT_EQ(IniFile(path).ReadError(), 0u);
  EXPECT_EQ(IniFile(path).Read(L"S", L"K"), L"v");
  EXPECT_EQ(IniFile(tmp.File(L"missing.ini")).ReadError(), 0u);
  EXPECT_EQ(IniFile(std::wstring()).ReadError(), 0u);

  // GENERIC_READ without FILE_SHARE_READ makes any other open for reading fail with
  // ERROR_SHARING_VIOLATION while this handle is open.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Both objects load in their constructors, so the handle can be closed right after and their
  // results stay fixed.
  const IniFile file(path), file8(ToSystemCodePage(path));
  CloseHandle(held);
  EXPECT_EQ(file.ReadError(), DWORD(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(file8.ReadError(), DWORD(ERROR_SHARING_VIOLATION));
  // The held file reads as missing, so only ReadError tells the two apart.
  EXPECT_EQ(file.Read(L"S", L"K"), L"");
}

TEST(IniString, PathsTheSystemCannotTakeReadAndWriteNothing) {
  // Collects the log so the refusals of the long paths can be checked at the end.
  testing::LogCapture log;
  // An empty path would make the system read and write win.ini.
  EXPECT_EQ(ReadIniString(std::wstring(), L"windows", L"load"), L"");
  EXPECT_FALSE(WriteIniString(std::wstring(), L"S", L"K", L"v"));
  // An 8-bit path of 256 characters or more does not fit the system's buffer.
  EXPECT_EQ(ReadIniString(std::string(300, 'c'), L"S", L"K"), L"");
  EXPECT_EQ(IniFile(std::string(300, 'c')).Read(L"S", L"K"), L"");
  EXPECT_FALSE(WriteIniString(std::string(300, 'c'), L"S", L"K", L"v"));
  // All three refusals log the same line; Contains only checks that it appears.
  EXPECT_TRUE(log.Contains(L"path too long for a settings file"));
}

TEST(IniString, WrittenValuesReadBackAndAMissingFolderFails) {
  testing::TempFolder tmp;
  const std::wstring file = tmp.File(L"new.ini");
  // The first write creates new.ini, then the 8-bit path adds a second key to the same file.
  EXPECT_TRUE(WriteIniString(file, L"LastINI", L"Path", L"C:\\p\\x.ini"));
  EXPECT_TRUE(WriteIniString(ToSystemCodePage(file), L"LastINI", L"Other", L"2"));
  EXPECT_EQ(ReadIniString(file, L"LastINI", L"Path"), L"C:\\p\\x.ini");
  EXPECT_EQ(ReadIniString(file, L"LastINI", L"Other"), L"2");
  // A missing folder is not made, so the write fails.
  EXPECT_FALSE(WriteIniString(tmp.File(L"no\\such\\folder.ini"), L"S", L"K", L"v"));
}

TEST(UserFolder, UsesTheWholeApplicationDataValueAndNoneWhenItIsUnset) {
  // A 300-character APPDATA value is used whole, without the 255-character limit of the 8-bit INI
  // paths.
  const std::wstring longAppData = L"C:\\" + std::wstring(300, L'd');
  const struct {
    const wchar_t* appData;  // nullptr: unset
    std::wstring folder, file;
  } cases[] = {
      {L"C:\\Users\\u\\AppData", L"C:\\Users\\u\\AppData\\Vel", L"C:\\Users\\u\\AppData\\Vel\\LastEffect.ini"},
      {longAppData.c_str(), longAppData + L"\\Vel", longAppData + L"\\Vel\\LastEffect.ini"},
      {L"", L"", L""},
      {nullptr, L"", L""},
  };
  for (const auto& c : cases) {
    // Sets APPDATA, or unsets it for nullptr, for one pass of the loop.
    testing::ScopedEnvironmentVariable env(L"APPDATA", c.appData);
    EXPECT_EQ(AppDataFolder(), c.appData ? c.appData : L"");
    EXPECT_EQ(PerUserFolder(L"Vel"), c.folder);
    EXPECT_EQ(PerUserFile(L"Vel", L"LastEffect.ini"), c.file);
  }
  testing::ScopedEnvironmentVariable env(L"APPDATA", L"C:\\A");
  // An empty folder name still adds its separator, so two backslashes stand in a row.
  EXPECT_EQ(PerUserFile(L"", L"LastEffect.ini"), L"C:\\A\\\\LastEffect.ini");  // empty folder name
}

TEST(UserFolder, SeedingCopiesOnlyWhatIsMissing) {
  testing::TempFolder tmp;
  const std::wstring package = tmp.Path() + L"package\\";
  tmp.Write(L"package\\AudioConfig.cfg", "[Language]\r\nDefaultLanguage=English\r\n");
  tmp.Write(L"package\\DefaultProfile.ini", "[EQ]\r\nS2=1,2,3,4,5,1\r\n");
  // The user's copy differs from the package name only in case, so the expectations show it is
  // found and left alone.
  tmp.Write(L"AppData\\Vel\\audioconfig.CFG", "[Language]\r\nDefaultLanguage=Deutsch\r\n");  // the user's own
  testing::ScopedEnvironmentVariable env(L"APPDATA", (tmp.Path() + L"AppData").c_str());
  testing::LogCapture log;
  const std::vector<std::wstring> files{L"AudioConfig.cfg", L"DefaultProfile.ini"};

  // Only the missing file is reported; the user's Deutsch setting survives.
  EXPECT_EQ(SeedPerUserFolder(L"Vel", package, files), (Fields{L"DefaultProfile.ini"}));
  EXPECT_EQ(ReadIniString(tmp.File(L"AppData\\Vel\\AudioConfig.cfg"), L"Language", L"DefaultLanguage"), L"Deutsch");
  EXPECT_EQ(ReadIniString(tmp.File(L"AppData\\Vel\\DefaultProfile.ini"), L"EQ", L"S2"), L"1,2,3,4,5,1");
  EXPECT_TRUE(log.Contains(L"DefaultProfile.ini copied"));
  // Both files now exist, so a repeat copies nothing.
  EXPECT_TRUE(SeedPerUserFolder(L"Vel", package, files).empty()) << "a second run copies nothing";

  // A new user: the folder is made and both files come from the package.
  EXPECT_EQ(SeedPerUserFolder(L"Other", package, files), files);
  EXPECT_EQ(ReadIniString(tmp.File(L"AppData\\Other\\AudioConfig.cfg"), L"Language", L"DefaultLanguage"), L"English");
  // A file the package lacks is logged and skipped.
  EXPECT_TRUE(SeedPerUserFolder(L"Other", package, {L"Missing.ini"}).empty());
  EXPECT_TRUE(log.Contains(L"Missing.ini not copied"));

  testing::ScopedEnvironmentVariable unset(L"APPDATA", nullptr);
  // With APPDATA unset there is no per-user folder, so nothing is copied.
  EXPECT_TRUE(SeedPerUserFolder(L"Vel", package, files).empty());
}

// A seeded copy counts as copied only once its attributes are normal. Wine
// sets a file's attributes through any handle of it, whatever the handle may
// do, so the failure is shown through a handle that holds no file at all.
TEST(SeedPerUserFolder, CopyWhoseAttributesAreNotSetDoesNotCount) {
  testing::TempFolder tmp;
  const std::wstring copy = tmp.Write(L"AudioConfig.cfg", "[Language]\r\n");
  const std::wstring from = L"C:\\Setup\\AudioConfig.cfg";
  // The copy starts read-only so the test can see whether FinishSeededCopy cleared the attribute.
  ASSERT_TRUE(SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
  testing::LogCapture log;
  {
    // An event handle is not a file, so setting attributes through it fails.
    HeldPath notAFile(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_NE(nullptr, notAFile.Handle());
    EXPECT_FALSE(FinishSeededCopy(notAFile, copy, from));
  }
  EXPECT_TRUE(log.Contains(copy + L" copied from " + from + L", but its attributes were not set (error "))
      << testing::ToUtf8(log.Text());
  // The plain "copied from" line, ending in a line break, must not be logged for the failure.
  EXPECT_FALSE(log.Contains(copy + L" copied from " + from + L"\n"));
  // The failed attempt left the copy read-only.
  EXPECT_TRUE(GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_READONLY);

  HeldPath held;
  // A handle with FILE_WRITE_ATTRIBUTES can set the attributes, so this time the copy counts and
  // read-only is cleared.
  ASSERT_EQ(HoldResult::Held, HoldFileWithOneName(copy, &held, FILE_WRITE_ATTRIBUTES));
  EXPECT_TRUE(FinishSeededCopy(held, copy, from));
  EXPECT_TRUE(log.Contains(copy + L" copied from " + from + L"\n"));
  EXPECT_FALSE(GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST(FolderListing, SubFoldersSortedWithoutCaseFilesAndDotsLeftOut) {
  testing::TempFolder tmp;
  for (const wchar_t* name : {L"beta\\x", L"Alpha\\x", L"gamma\\Language.ini", L"ALPHA2\\x", L"delta\\Language.ini"})
    tmp.Write(name, "x");
  tmp.Write(L"afile.txt", "x");
  // Names differ in case, so the order Alpha, ALPHA2, beta shows sorting ignores case; afile.txt
  // shows files are left out.
  EXPECT_EQ(ListSubFolders(tmp.Path()), (Fields{L"Alpha", L"ALPHA2", L"beta", L"delta", L"gamma"}));
  std::wstring noSlash = tmp.Path().substr(0, tmp.Path().size() - 1);
  // Path() ends with a separator; without it the same folders are listed.
  EXPECT_EQ(ListSubFolders(noSlash), ListSubFolders(tmp.Path()));
  // Both delta and gamma hold Language.ini; delta comes first in the sorted order.
  EXPECT_EQ(FirstSubFolderHolding(tmp.Path(), L"Language.ini"), L"delta");
  EXPECT_EQ(FirstSubFolderHolding(tmp.Path(), L"SkinSetting.ini"), L"");
  // A folder that does not exist lists nothing.
  EXPECT_TRUE(ListSubFolders(tmp.File(L"missing\\")).empty());
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The registered number is fetched once, on the first call, into a function-local static.
  static UINT watched = RegisterWindowMessageW(kMsgExitResumeName);
  if (message == watched) {
    // The window's user data holds the address of the test's counter, set before any broadcast.
    ++*reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(RegisteredMessages, BroadcastReachesATopLevelWindowThatListens) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VelBroadcastListener";
  RegisterClassW(&wc);
  // A WS_POPUP window without a parent is top-level, the kind of window the test expects the
  // broadcast to reach.
  HWND hwnd = CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(hwnd);
  int received = 0;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
  BroadcastRegisteredMessage(kMsgExitResumeName);
  // A different registered name does not match `watched`, so received must be exactly 1.
  BroadcastRegisteredMessage(kMsgEffectExitName);  // another name: not counted
  DestroyWindow(hwnd);
  EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace vel
