// The installer's utilities against the real platform: files and folders in
// a temp folder, HKLM in the build's prefix (test keys removed afterwards),
// shell links in the real Start menu and desktop folders, the shell's file
// associations (a test file type registered in HKLM\Software\Classes).
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "setup/InstallUtilities.h"
#include "setup/InstallTestSupport.h"
#include "support/LogSink.h"
#include "support/testing/PackageHandler.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

using testing::LogCapture;
using testing::PackageHandlerType;
using testing::TempFolder;
using testing::DeleteKeyTree;
using testing::DeleteRunValue;
using testing::Folder;
using testing::ReadValue;
using testing::RegValue;
using testing::ShortcutTarget;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool IsFolder(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
std::string Read(const std::wstring& path) { return testing::ReadFileBytes(path); }

std::wstring UniqueName(const wchar_t* stem) {
  return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
}

// ---------------------------------------------------------------- resources

// setup_tests.exe carries two fixtures: SERVICE 105 (the bytes of
// setup/testdata/payload.bin) and EMPTYPAYLOAD 120 (no bytes).
TEST(LoadResourceData, FindsTypeByAnyLetterCaseAndLeavesSizeAloneOnFailure) {
  const std::string expected = Read(testing::SourceFolder() + L"setup\\testdata\\payload.bin");
  ASSERT_FALSE(expected.empty());

  struct Case {
    const wchar_t* type;
    WORD id;
    bool found;
  } cases[] = {
      {L"SERVICE", 105, true},       {L"Service", 105, true},  {L"service", 105, true},
      {L"SERVICE", 106, false},      {L"NOSUCHTYPE", 105, false},
      {L"EMPTYPAYLOAD", 120, false}, // an empty resource counts as missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.type) + " " + std::to_string(c.id));
    DWORD size = 0xDEADBEEF;
    const void* data = LoadResourceData(c.id, c.type, &size);
    if (c.found) {
      ASSERT_NE(data, nullptr);
      ASSERT_EQ(size, expected.size());
      EXPECT_EQ(std::string(static_cast<const char*>(data), size), expected);
    } else {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0xDEADBEEFu);
    }
  }
}

// -------------------------------------------------------------------- files

TEST(WriteBufferToFile, WritesReplacesAndReportsUnopenableTargets) {
  TempFolder temp;
  const std::string bytes("MZ\0\x01\x02 payload bytes\r\n\x1a tail", 28);
  std::wstring target = temp.Write(L"out.bin", std::string(200, 'x')); // longer: must be cut
  EXPECT_EQ(WriteBufferToFile(target, bytes.data(), (DWORD)bytes.size()), 0);
  EXPECT_EQ(Read(target), bytes); // byte for byte, no text translation

  EXPECT_EQ(WriteBufferToFile(temp.File(L"missing\\out.bin"), bytes.data(), (DWORD)bytes.size()), 1);
  EXPECT_FALSE(Exists(temp.File(L"missing")));
}

TEST(WriteBufferToFile, RunningProgramKeepsItsFile) {
  TempFolder temp;
  std::wstring program = temp.File(L"running.exe");
  ASSERT_TRUE(CopyFileW((testing::BinFolder() + L"debugcatch_probe.exe").c_str(), program.c_str(), FALSE));
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  std::wstring line = L"\"" + program + L"\" 0 hang";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  const std::string before = Read(program);

  EXPECT_EQ(WriteBufferToFile(program, "new", 3), 1);

  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(Read(program), before);
}

TEST(CreateDirectoryPath, CreatesEveryLevelUpToTheLastBackslash) {
  struct Case {
    const wchar_t* path;
    bool lastLevelCreated;
  } cases[] = {{L"A\\B\\C", false}, {L"A\\B\\C\\", true}};
  for (const Case& c : cases) {
    TempFolder temp;
    CreateDirectoryPath(temp.Path() + c.path);
    EXPECT_TRUE(IsFolder(temp.File(L"A")));
    EXPECT_TRUE(IsFolder(temp.File(L"A\\B")));
    EXPECT_EQ(IsFolder(temp.File(L"A\\B\\C")), c.lastLevelCreated) << testing::ToUtf8(c.path);
    CreateDirectoryPath(temp.Path() + c.path); // existing levels are fine
    EXPECT_TRUE(IsFolder(temp.File(L"A\\B")));
  }
}

TEST(CopyOneFile, ReplacesAnExistingTarget) {
  TempFolder temp;
  std::wstring source = temp.Write(L"a.cfg", "new");
  std::wstring target = temp.Write(L"b.cfg", "old and longer");
  EXPECT_TRUE(CopyOneFile(source, target));
  EXPECT_EQ(Read(target), "new");
  EXPECT_FALSE(CopyOneFile(temp.File(L"none.cfg"), target));
}

// A setup folder with a skin tree: Setup\Skin\{Main.png, .keep, Res\b.txt, Res\Deep\c.txt}.
class CopyFolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write(L"Setup\\Skin\\Main.png", "main");
    temp.Write(L"Setup\\Skin\\.keep", "");
    temp.Write(L"Setup\\Skin\\Res\\b.txt", "bee");
    temp.Write(L"Setup\\Skin\\Res\\Deep\\c.txt", "sea");
    CreateDirectoryW(temp.File(L"Prog").c_str(), nullptr);
  }
  void ExpectTreeIn(const std::wstring& folder) {
    EXPECT_EQ(Read(folder + L"\\Main.png"), "main");
    EXPECT_TRUE(Exists(folder + L"\\.keep"));
    EXPECT_EQ(Read(folder + L"\\Res\\b.txt"), "bee");
    EXPECT_EQ(Read(folder + L"\\Res\\Deep\\c.txt"), "sea");
  }
  TempFolder temp;
};

TEST_F(CopyFolderTreeTest, TargetFormsDecideWhereTheTreeLands) {
  struct Case {
    const wchar_t* target; // below a Prog folder of its own
    const wchar_t* landsIn;
    bool skinFolderExists;
  } cases[] = {
      {L"\\", L"\\Skin", false},           // differing last components: a Skin folder below
      {L"\\Skin\\", L"\\Skin", false},     // same last component: into the target itself
      {L"\\Skin", L"\\Skin\\Skin", true},  // Skin\ and Skin differ (a re-install)
  };
  // A copy keeps its source's last-write time.
  const FILETIME written{0x12345600, 0x01C0F000};
  HANDLE source = CreateFileW(temp.File(L"Setup\\Skin\\Main.png").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(source, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(source, nullptr, nullptr, &written));
  CloseHandle(source);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.target));
    std::wstring prog = temp.File(L"Prog" + std::to_wstring(++n));
    CreateDirectoryW(prog.c_str(), nullptr);
    if (c.skinFolderExists) CreateDirectoryW((prog + L"\\Skin").c_str(), nullptr);
    EXPECT_EQ(CopyFolderTree(temp.File(L"Setup\\Skin\\"), prog + c.target), 1);
    ExpectTreeIn(prog + c.landsIn);
    EXPECT_FALSE(Exists(prog + L"\\Main.png"));
    WIN32_FILE_ATTRIBUTE_DATA copy;
    ASSERT_TRUE(GetFileAttributesExW((prog + c.landsIn + L"\\Main.png").c_str(), GetFileExInfoStandard, &copy));
    EXPECT_EQ(0, CompareFileTime(&copy.ftLastWriteTime, &written));
  }
}

TEST_F(CopyFolderTreeTest, LogsEachSubFolderTwiceTheSecondTimeAsAFailure) {
  LogCapture log;
  ASSERT_EQ(CopyFolderTree(temp.File(L"Setup\\Skin\\"), temp.File(L"Prog\\")), 1);
  const std::wstring dest = temp.File(L"Prog\\Skin");
  const std::wstring fail = L"***** Create Directory FAIL! *****\n";

  std::vector<std::wstring> lines = log.Lines();
  auto create = [](const std::wstring& path) { return L"##### Create Directory = " + path + L"\n"; };
  // Each sub-folder: created by its parent's pass, then found again by its own.
  for (const std::wstring& sub : {dest + L"\\Res", dest + L"\\Res\\Deep"}) {
    auto first = std::find(lines.begin(), lines.end(), create(sub));
    ASSERT_NE(first, lines.end()) << testing::ToUtf8(sub);
    ASSERT_NE(first + 1, lines.end());
    EXPECT_NE(*(first + 1), fail) << "the parent's creation succeeded";
    auto second = std::find(first + 1, lines.end(), create(sub));
    ASSERT_NE(second, lines.end()) << testing::ToUtf8(sub);
    ASSERT_NE(second + 1, lines.end());
    EXPECT_EQ(*(second + 1), fail);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), create(dest));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), fail), 2);
}

TEST_F(CopyFolderTreeTest, OverwritesReadOnlyFilesClearsAttributesKeepsExtraFiles) {
  std::wstring dest = temp.File(L"Prog\\Skin");
  temp.Write(L"Prog\\Skin\\Main.png", "stale picture");
  temp.Write(L"Prog\\Skin\\Res\\b.txt", "stale");
  temp.Write(L"Prog\\Skin\\Extra.ini", "mine");
  SetFileAttributesW((dest + L"\\Main.png").c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW((dest + L"\\Res\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // A read-only source file gives a copy with normal attributes too.
  SetFileAttributesW(temp.File(L"Setup\\Skin\\Res\\Deep\\c.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  ASSERT_EQ(CopyFolderTree(temp.File(L"Setup\\Skin\\"), temp.File(L"Prog\\")), 1);

  ExpectTreeIn(dest);
  EXPECT_EQ(Read(dest + L"\\Extra.ini"), "mine");
  const DWORD special = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const wchar_t* file : {L"\\Main.png", L"\\Res\\b.txt", L"\\Res\\Deep\\c.txt"})
    EXPECT_EQ(GetFileAttributesW((dest + file).c_str()) & special, 0u) << testing::ToUtf8(file);
  SetFileAttributesW(temp.File(L"Setup\\Skin\\Res\\Deep\\c.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CopyFolderTreeTest, FileInUseIsLoggedAndSkipped) {
  std::wstring dest = temp.File(L"Prog\\Skin");
  std::wstring busy = temp.Write(L"Prog\\Skin\\Res\\b.txt", "old");
  HANDLE held = CreateFileW(busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  LogCapture log;
  EXPECT_EQ(CopyFolderTree(temp.File(L"Setup\\Skin\\"), temp.File(L"Prog\\")), 1);
  CloseHandle(held);

  EXPECT_EQ(Read(busy), "old");
  EXPECT_TRUE(log.Contains(L"***** Copy File FAIL!")) << testing::ToUtf8(log.Text());
  EXPECT_TRUE(log.Contains(L"##### Copy File = " + busy + L"\n"));
  // The copy went on past it.
  EXPECT_EQ(Read(dest + L"\\Main.png"), "main");
  EXPECT_EQ(Read(dest + L"\\Res\\Deep\\c.txt"), "sea");
}

TEST_F(CopyFolderTreeTest, PathWithoutBackslashCreatesNothing) {
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  SetCurrentDirectoryW(temp.Path().c_str());
  EXPECT_EQ(CopyFolderTree(L"Setup", temp.File(L"Prog\\")), 0);
  EXPECT_EQ(CopyFolderTree(temp.File(L"Setup\\Skin\\"), L"Elsewhere"), 0);
  SetCurrentDirectoryW(current);
  EXPECT_FALSE(Exists(temp.File(L"Prog\\Setup")));
  EXPECT_FALSE(Exists(temp.File(L"Prog\\Skin")));
  EXPECT_FALSE(Exists(temp.File(L"Elsewhere")));
}

TEST_F(CopyFolderTreeTest, UnlistableSourceLeavesOnlyTheTargetFolder) {
  EXPECT_EQ(CopyFolderTree(temp.File(L"Setup\\Missing\\"), temp.File(L"Prog\\")), 1);
  EXPECT_TRUE(IsFolder(temp.File(L"Prog\\Missing")));
}

// Whether the platform shows the path as a reparse point, as it shows the
// build's link fixtures (setup/CMakeLists.txt) to folders.
bool ShowsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A link folder (here one that leads back up the tree) is copied as nothing
// and logged; without that the copy would go round the loop until the paths
// give out.
TEST(CopyFolderTree, LinkFolderIsNotFollowed) {
  const std::wstring skin = testing::BinFolder() + L"..\\testdata\\links\\Setup\\Skin\\";
  ASSERT_TRUE(ShowsReparsePoint(skin + L"Res\\Loop"));
  TempFolder temp;
  LogCapture log;
  ASSERT_EQ(CopyFolderTree(skin, temp.Path()), 1);
  EXPECT_EQ(Read(temp.File(L"Skin\\Main.png")), "main");
  EXPECT_EQ(Read(temp.File(L"Skin\\Res\\b.txt")), "bee");
  EXPECT_FALSE(Exists(temp.File(L"Skin\\Res\\Loop")));
  EXPECT_TRUE(log.Contains(L"##### Link folder not copied = " + skin + L"Res\\Loop\n")) << testing::ToUtf8(log.Text());
}

// A tree whose root is a link is copied as nothing and logged: the installer
// runs elevated and could otherwise copy what the package's user cannot read
// into a folder that everyone can.
TEST(CopyFolderTree, LinkedRootIsNotFollowed) {
  const std::wstring setup = testing::BinFolder() + L"..\\testdata\\links\\Setup\\";
  ASSERT_TRUE(ShowsReparsePoint(setup + L"SkinLink"));
  TempFolder temp;
  LogCapture log;
  ASSERT_EQ(CopyFolderTree(setup + L"SkinLink\\", temp.Path()), 1);
  // Only the working target is made, as for a source that cannot be listed.
  EXPECT_TRUE(IsFolder(temp.File(L"SkinLink")));
  EXPECT_FALSE(Exists(temp.File(L"SkinLink\\Main.png")));
  EXPECT_FALSE(Exists(temp.File(L"SkinLink\\Res")));
  EXPECT_TRUE(log.Contains(L"##### Link folder not copied = " + setup + L"SkinLink\\\n")) << testing::ToUtf8(log.Text());
}

// With the setup folder as its base, each level from it down to the root is
// held and checked: the language's manual below a Manual folder that is a
// link is not copied, a tree on plain levels is, and a source that does not
// lie below the base is not.
TEST(CopyFolderTree, LinkAboveTheRootIsNotFollowed) {
  const std::wstring setup = testing::BinFolder() + L"..\\testdata\\links\\Setup\\";
  ASSERT_TRUE(ShowsReparsePoint(setup + L"Manual"));
  TempFolder temp;
  LogCapture log;
  ASSERT_TRUE(CreateDirectoryW(temp.File(L"Manual").c_str(), nullptr));
  ASSERT_EQ(CopyFolderTree(setup + L"Manual\\English\\", temp.File(L"Manual\\"), setup), 1);
  EXPECT_FALSE(Exists(temp.File(L"Manual\\English\\Guide.txt")));
  EXPECT_TRUE(log.Contains(L"##### Link folder not copied = " + setup + L"Manual\\English\\\n")) << testing::ToUtf8(log.Text());
  EXPECT_TRUE(log.Contains(L"##### Link = " + setup + L"Manual\n")) << testing::ToUtf8(log.Text());

  ASSERT_EQ(CopyFolderTree(setup + L"Skin\\", temp.Path(), setup), 1);
  EXPECT_EQ(Read(temp.File(L"Skin\\Res\\b.txt")), "bee");

  const std::wstring out = setup + L"Skin\\..\\..\\Manuals\\";
  ASSERT_EQ(CopyFolderTree(out, temp.Path(), setup), 1);
  EXPECT_FALSE(Exists(temp.File(L"Manuals\\English")));
  EXPECT_TRUE(log.Contains(L"##### Folder not copied = " + out + L" (not below " + setup + L")\n"))
      << testing::ToUtf8(log.Text());
}

// The setup folder itself, where the installer runs from and reads its
// configuration, may be a link (a package unpacked straight onto a desktop
// that is one): its trees are copied, and a link below it is still refused.
TEST(CopyFolderTree, ASetupFolderThatIsALinkIsCopiedFrom) {
  const std::wstring setup = testing::BinFolder() + L"..\\testdata\\links\\SetupLink\\";
  ASSERT_TRUE(ShowsReparsePoint(setup.substr(0, setup.size() - 1)));
  TempFolder temp;
  LogCapture log;
  ASSERT_EQ(CopyFolderTree(setup + L"Skin\\", temp.Path(), setup), 1);
  EXPECT_EQ(Read(temp.File(L"Skin\\Res\\b.txt")), "bee") << testing::ToUtf8(log.Text());

  ASSERT_TRUE(CreateDirectoryW(temp.File(L"Manual").c_str(), nullptr));
  ASSERT_EQ(CopyFolderTree(setup + L"Manual\\English\\", temp.File(L"Manual\\"), setup), 1);
  EXPECT_FALSE(Exists(temp.File(L"Manual\\English\\Guide.txt")));
  EXPECT_TRUE(log.Contains(L"##### Link = " + setup + L"Manual\n")) << testing::ToUtf8(log.Text());
}

// The same for a file link, here to a file outside the package.
TEST(CopyFolderTree, LinkFileIsNotFollowed) {
  const std::wstring setup = testing::BinFolder() + L"..\\testdata\\links\\Setup\\";
  const std::wstring link = setup + L"Skin\\Res\\Secret.txt";
  const DWORD attributes = GetFileAttributesW(link.c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "this platform shows a link to a file as a plain file";
  TempFolder temp;
  LogCapture log;
  ASSERT_EQ(CopyFolderTree(setup + L"Skin\\", temp.Path()), 1);
  EXPECT_EQ(Read(temp.File(L"Skin\\Res\\b.txt")), "bee");
  EXPECT_FALSE(Exists(temp.File(L"Skin\\Res\\Secret.txt")));
  EXPECT_TRUE(log.Contains(L"##### Link file not copied = " + link + L"\n")) << testing::ToUtf8(log.Text());
  // Nor is it by the copies of single files.
  EXPECT_FALSE(CopyOneFile(link, temp.File(L"Secret.txt")));
  EXPECT_FALSE(Exists(temp.File(L"Secret.txt")));
}

// Each source folder is held open while it is checked, listed and copied:
// the package's user cannot rename it (and put a link in its place) in the
// middle of the copy. The attempt is made from the log line that the parent's
// pass writes for Res\Deep, while the root, Res and Deep are all being copied.
TEST_F(CopyFolderTreeTest, FoldersBeingCopiedCannotBeRenamed) {
  const std::wstring source = temp.File(L"Setup\\Skin");
  const std::wstring dest = temp.File(L"Prog\\Skin");
  const std::wstring trigger = L"##### Create Directory = " + dest + L"\\Res\\Deep\n";
  struct Attempt {
    std::wstring folder;
    BOOL moved;
    DWORD error;
  };
  std::vector<Attempt> attempts;
  const int cookie = AddLogListener([&](const std::wstring& line) {
    if (line != trigger || !attempts.empty()) return;
    for (const wchar_t* sub : {L"\\Res\\Deep", L"\\Res", L""}) {
      const std::wstring folder = source + sub;
      const BOOL moved = MoveFileW(folder.c_str(), (folder + L"Moved").c_str());
      attempts.push_back({folder, moved, moved ? 0 : GetLastError()});
      if (moved) MoveFileW((folder + L"Moved").c_str(), folder.c_str());
    }
  });
  const int result = CopyFolderTree(source + L"\\", temp.File(L"Prog\\"));
  RemoveLogListener(cookie);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(attempts.size(), 3u);
  for (const Attempt& a : attempts) {
    EXPECT_FALSE(a.moved) << testing::ToUtf8(a.folder);
    EXPECT_EQ(a.error, DWORD(ERROR_SHARING_VIOLATION)) << testing::ToUtf8(a.folder);
  }
  ExpectTreeIn(dest);
  // Held no longer once the copy is done.
  EXPECT_TRUE(MoveFileW(source.c_str(), (source + L"Moved").c_str()));
}

// Removes a tree whose paths are too long for the plain form.
void RemoveLongTree(const std::wstring& folder) {
  std::wstring extended = L"\\\\?\\" + folder;
  WIN32_FIND_DATAW entry;
  HANDLE h = FindFirstFileW((extended + L"\\*").c_str(), &entry);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveLongTree(folder + L"\\" + name);
      else
        DeleteFileW((extended + L"\\" + name).c_str());
    } while (FindNextFileW(h, &entry));
    FindClose(h);
  }
  RemoveDirectoryW(extended.c_str());
}

TEST_F(CopyFolderTreeTest, LongPathsAreCopiedWhole) {
  // A target path of about 300 characters: nothing may land at a cut path.
  std::wstring target = temp.File(L"Prog\\");
  while (target.size() < 280) target += std::wstring(40, L'd') + L"\\";
  CreateDirectoryPath(L"\\\\?\\" + target);
  ASSERT_TRUE(IsFolder(L"\\\\?\\" + target));

  LogCapture log;
  ASSERT_EQ(CopyFolderTree(temp.File(L"Setup\\Skin\\"), target), 1);
  std::wstring dest = target + L"Skin";
  ASSERT_GE((dest + L"\\Res\\Deep\\c.txt").size(), 300u);
  ExpectTreeIn(L"\\\\?\\" + dest);
  EXPECT_TRUE(log.Contains(L"##### Create Directory = " + dest + L"\\Res\\Deep\n"));
  EXPECT_FALSE(log.Contains(L"Copy File FAIL"));
  RemoveLongTree(temp.File(L"Prog"));
}

// A program in a folder whose name holds a blank: C:\T\Sys Dir\Quorlane.exe
// must start, never C:\T\Sys.exe (a planted program that records its start).
TEST(StartProgram, StartsTheProgramAtItsPathNotAShorterOne) {
  TempFolder temp;
  const std::wstring planted = temp.File(L"Sys.exe"), program = temp.File(L"Sys Dir\\Quorlane.exe");
  CreateDirectoryW(temp.File(L"Sys Dir").c_str(), nullptr);
  ASSERT_TRUE(CopyFileW((testing::BinFolder() + L"setup_launch_recorder.exe").c_str(), planted.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((testing::BinFolder() + L"veluninst.exe").c_str(), program.c_str(), FALSE));
  testing::ScopedEnvironmentVariable record(L"VEL_LAUNCH_RECORD", temp.File(L"planted.txt").c_str());

  const HANDLE started = StartProgram(program, L" /Service");
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(0, WaitForProgram(started, 20000));
  EXPECT_FALSE(Exists(temp.File(L"planted.txt"))) << Read(temp.File(L"planted.txt"));

  DeleteFileW(program.c_str());
  EXPECT_EQ(nullptr, StartProgram(program, L" /Service"));
  EXPECT_FALSE(Exists(temp.File(L"planted.txt"))) << Read(temp.File(L"planted.txt"));
}

TEST(FindFirstFileName, SkipsFoldersAndDotNames) {
  TempFolder temp;
  temp.Write(L"Manual\\.hidden.pdf", "x");
  temp.Write(L"Manual\\Sub\\inner.pdf", "x");
  temp.Write(L"Manual\\Guide.pdf", "x");
  CreateDirectoryW(temp.File(L"Empty").c_str(), nullptr);
  CreateDirectoryW(temp.File(L"OnlyFolders").c_str(), nullptr);
  CreateDirectoryW(temp.File(L"OnlyFolders\\A").c_str(), nullptr);
  temp.Write(L"OnlyDots\\.a", "x");

  struct Case {
    const wchar_t* folder;
    int result;
    const wchar_t* name;
  } cases[] = {
      {L"Manual\\", 1, L"Guide.pdf"}, {L"Empty\\", 0, L"(unchanged)"},  {L"OnlyFolders\\", 0, L"(unchanged)"},
      {L"OnlyDots\\", 0, L"(unchanged)"}, {L"Missing\\", 0, L"(unchanged)"},
  };
  for (const Case& c : cases) {
    std::wstring name = L"(unchanged)";
    EXPECT_EQ(FindFirstFileName(temp.Path() + c.folder, &name), c.result) << testing::ToUtf8(c.folder);
    EXPECT_EQ(name, c.name) << testing::ToUtf8(c.folder);
  }
}

// ---------------------------------------------------------------- shortcuts

TEST(Shortcuts, SavedInTheCommonProgramsFolderAndOnTheDesktop) {
  testing::PlainDesktop desktop;
  TempFolder temp;
  std::wstring program = temp.Write(L"velpanel.exe", "MZ");
  std::wstring folder = UniqueName(L"VelTest Shortcuts ");

  CreateProgramsShortcut(folder, program, L"Control Panel");
  CreateProgramsShortcut(folder, program, L"Control Panel"); // saved again in place
  CreateDesktopShortcut(program, folder);

  std::wstring programsLink = Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + folder + L"\\Control Panel.lnk";
  std::wstring desktopLink = Folder(CSIDL_DESKTOPDIRECTORY) + L"\\" + folder + L".lnk";
  EXPECT_EQ(ShortcutTarget(programsLink), program);
  EXPECT_EQ(ShortcutTarget(desktopLink), program);

  DeleteFileW(programsLink.c_str());
  RemoveDirectoryW((Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + folder).c_str());
  DeleteFileW(desktopLink.c_str());
}

// A shortcut folder of several levels (a vendor's above the product's) is
// made level by level; a shortcut without a name is not made at all (no file
// named ".lnk"), and the log says so.
TEST(Shortcuts, FolderOfSeveralLevelsAndNoName) {
  testing::PlainDesktop desktop;
  TempFolder temp;
  const std::wstring program = temp.Write(L"velpanel.exe", "MZ");
  const std::wstring vendor = UniqueName(L"VelTest Vendor ");
  const std::wstring folder = vendor + L"\\Product\\Tools";
  const std::wstring programs = Folder(CSIDL_COMMON_PROGRAMS) + L"\\";
  LogCapture log;
  CreateProgramsShortcut(folder, program, L"Control Panel");
  EXPECT_EQ(ShortcutTarget(programs + folder + L"\\Control Panel.lnk"), program) << testing::ToUtf8(log.Text());

  CreateProgramsShortcut(folder, program, L"");
  CreateDesktopShortcut(program, L"");
  EXPECT_FALSE(Exists(programs + folder + L"\\.lnk"));
  EXPECT_FALSE(Exists(Folder(CSIDL_DESKTOPDIRECTORY) + L"\\.lnk"));
  EXPECT_TRUE(log.Contains(L"##### no shortcut without a name: " + program + L" #####\n")) << testing::ToUtf8(log.Text());

  DeleteFileW((programs + folder + L"\\Control Panel.lnk").c_str());
  DeleteFileW((programs + folder + L"\\.lnk").c_str());
  DeleteFileW((Folder(CSIDL_DESKTOPDIRECTORY) + L"\\.lnk").c_str());
  for (const std::wstring& level : {folder, vendor + L"\\Product", vendor})
    RemoveDirectoryW((programs + level).c_str());
}

TEST(Shortcuts, LongShortcutPathIsSavedWhole) {
  // Folder and name together take the path well past 260 characters.
  TempFolder temp;
  std::wstring program = temp.Write(L"velpanel.exe", "MZ");
  std::wstring folder = UniqueName(L"VelTest Long ") + std::wstring(180, L'f');
  std::wstring name = std::wstring(60, L'n');
  LogCapture log;
  CreateProgramsShortcut(folder, program, name);
  std::wstring linkFolder = L"\\\\?\\" + Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + folder;
  std::wstring link = linkFolder + L"\\" + name + L".lnk";
  ASSERT_GT(link.size(), 4u + MAX_PATH);
  EXPECT_EQ(ShortcutTarget(link), program) << testing::ToUtf8(log.Text());
  EXPECT_FALSE(Exists(Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + folder.substr(0, 150)));
  DeleteFileW(link.c_str());
  RemoveDirectoryW(linkFolder.c_str());
}

TEST(Shortcuts, WorkOnAThreadThatAlreadyUsesAnotherApartment) {
  testing::PlainDesktop desktop;
  // COM is initialised per call; a thread in the multi-threaded apartment
  // keeps its apartment and still gets its shortcut. (A thread of its own:
  // the test program's main thread may already be in the window apartment.)
  TempFolder temp;
  std::wstring program = temp.Write(L"veluninst.exe", "MZ");
  std::wstring name = UniqueName(L"VelTest MTA ");
  std::wstring link = Folder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk";
  std::thread worker([&] {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    CreateDesktopShortcut(program, name);
    EXPECT_TRUE(Exists(link));
    // The apartment is still the one this thread chose.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(ShortcutTarget(link), program);
  DeleteFileW(link.c_str());
}

// The desktop is its user's, and a process of that user may have put a
// second name (a hard link) of a file elsewhere where the shortcut goes. The
// installer runs elevated: the shortcut replaces only a plain file with one
// name, whole, or is made new; the file elsewhere keeps its bytes and the log
// names the shortcut.
TEST(Shortcuts, DesktopShortcutOnlyNewOrOverAPlainFileWithOneName) {
  testing::PlainDesktop desktop;
  TempFolder temp;
  const std::wstring program = temp.Write(L"velpanel.exe", "MZ");
  const std::wstring name = UniqueName(L"VelTest Desktop ");
  const std::wstring link = Folder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk";

  // An earlier shortcut, longer than the new one, is replaced whole.
  const std::string earlier(64 * 1024, 'x');
  ASSERT_EQ(0, WriteBufferToFile(link, earlier.data(), static_cast<DWORD>(earlier.size())));
  CreateDesktopShortcut(program, name);
  EXPECT_EQ(ShortcutTarget(link), program);
  EXPECT_LT(Read(link).size(), earlier.size());
  DeleteFileW(link.c_str());

  const std::string protectedBytes = "not the installer's to write";
  const std::wstring outside = temp.Write(L"Protected.dat", protectedBytes);
  ASSERT_TRUE(CreateHardLinkW(link.c_str(), outside.c_str(), nullptr)) << GetLastError();
  {
    LogCapture log;
    CreateDesktopShortcut(program, name);
    EXPECT_EQ(protectedBytes, Read(outside));
    EXPECT_TRUE(log.Contains(L"***** " + link + L" has more than one name: shortcut not saved *****\n"))
        << testing::ToUtf8(log.Text());
  }
  DeleteFileW(link.c_str());
}

// A desktop folder that is a link may lead anywhere: no shortcut is saved
// through it, and the log names the shortcut.
TEST(Shortcuts, DesktopThatIsALinkGetsNoShortcut) {
  const std::wstring links = testing::BinFolder() + L"..\\testdata\\links\\";
  ASSERT_TRUE(GetFileAttributesW((links + L"DesktopLink").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  TempFolder temp;
  const std::wstring program = temp.Write(L"velpanel.exe", "MZ");
  const std::wstring name = UniqueName(L"VelTest Desktop ");
  LogCapture log;
  {
    testing::DesktopFolderAt desktop(links + L"DesktopLink");
    ASSERT_EQ(links + L"DesktopLink", Folder(CSIDL_DESKTOPDIRECTORY));
    CreateDesktopShortcut(program, name);
  }
  EXPECT_FALSE(Exists(links + L"Elsewhere\\" + name + L".lnk"));
  DeleteFileW((links + L"Elsewhere\\" + name + L".lnk").c_str());
  EXPECT_TRUE(log.Contains(L"***** " + links + L"DesktopLink is a link: shortcut not saved *****\n"))
      << testing::ToUtf8(log.Text());
  EXPECT_TRUE(log.Contains(L"##### Shortcut = " + links + L"DesktopLink\\" + name + L".lnk\n"))
      << testing::ToUtf8(log.Text());
}

// ----------------------------------------------------------------- registry


TEST(WriteSoftwareString, CreatesTheKeyAndWritesTheStringWithItsTerminator) {
  std::wstring sub = UniqueName(L"VelTest Software ");
  LogCapture log;
  EXPECT_EQ(WriteSoftwareString(sub, L"UserPrivilegeExecution_C0", L"\"C:\\Prog\\velpanel.exe\" -servicestart"), 0);
  EXPECT_EQ(WriteSoftwareString(sub, L"UserPrivilegeExecution_C0", L"\"D:\\velpanel.exe\" -servicestart"), 0);
  RegValue value = ReadValue(L"SOFTWARE\\" + sub, L"UserPrivilegeExecution_C0");
  EXPECT_EQ(value.status, ERROR_SUCCESS);
  EXPECT_EQ(value.type, (DWORD)REG_SZ);
  EXPECT_EQ(value.text, L"\"D:\\velpanel.exe\" -servicestart");
  EXPECT_EQ(value.bytes, (value.text.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(log.Text(), L"");
  DeleteKeyTree(L"SOFTWARE\\" + sub);
}

TEST(WriteSoftwareString, FailuresAreLoggedAndStillAnswerZero) {
  LogCapture log;
  // A key name longer than the registry allows cannot be created.
  EXPECT_EQ(WriteSoftwareString(std::wstring(300, L'k'), L"Name", L"value"), 0);
  EXPECT_TRUE(log.Contains(L"***** RegCreateKeyEx FAIL!")) << testing::ToUtf8(log.Text());

  // A value name longer than the registry allows cannot be written.
  log.Clear();
  std::wstring sub = UniqueName(L"VelTest Software ");
  EXPECT_EQ(WriteSoftwareString(sub, std::wstring(20000, L'n'), L"value"), 0);
  EXPECT_TRUE(log.Contains(L"***** RegSetValueEx FAIL!")) << testing::ToUtf8(log.Text());
  EXPECT_TRUE(log.Contains(L"##### Value = HKLM\\SOFTWARE\\" + sub + L"\\nnn"));
  DeleteKeyTree(L"SOFTWARE\\" + sub);
}

TEST(SetRunValue, SecondCallReplacesTheCommandLine) {
  std::wstring name = UniqueName(L"veltestrun");
  const std::wstring run = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  EXPECT_EQ(SetRunValue(name, L"\"C:\\Program Files\\NRX\\velpanel.exe\" -boot"), 0);
  EXPECT_EQ(ReadValue(run, name).text, L"\"C:\\Program Files\\NRX\\velpanel.exe\" -boot");
  EXPECT_EQ(SetRunValue(name, L"\"D:\\velpanel.exe\" -boot"), 0);
  RegValue value = ReadValue(run, name);
  DeleteRunValue(name);
  EXPECT_EQ(value.text, L"\"D:\\velpanel.exe\" -boot");
  EXPECT_EQ(value.type, (DWORD)REG_SZ);
  EXPECT_EQ(value.bytes, (value.text.size() + 1) * sizeof(wchar_t));
}

UninstallEntry SampleEntry(const std::wstring& keyName) {
  return {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + keyName,
          L"NRX 7.1 USB Audio Software",
          L"C:\\Program Files\\NRX 47xx Audio\\veluninst.exe",
          L"C:\\Program Files\\NRX 47xx Audio\\veluninst.exe",
          L"1.0.0.0",
          L"NRX Audio Labs"};
}

TEST(WriteUninstallEntry, WritesTheFiveValuesIntoANewOrExistingKey) {
  UninstallEntry entry = SampleEntry(UniqueName(L"VelTestUninstall"));
  for (int pass = 0; pass < 2; ++pass) { // created, then opened and overwritten
    SCOPED_TRACE(pass);
    if (pass == 1) entry.displayVersion = L"1.0.1.0";
    EXPECT_TRUE(WriteUninstallEntry(entry));
    const std::pair<const wchar_t*, std::wstring> expected[] = {
        {L"DisplayName", entry.displayName}, {L"UninstallString", entry.uninstallString},
        {L"DisplayIcon", entry.displayIcon}, {L"DisplayVersion", entry.displayVersion},
        {L"Publisher", entry.publisher}};
    for (const auto& [name, text] : expected) {
      RegValue value = ReadValue(entry.keyPath, name);
      EXPECT_EQ(value.status, ERROR_SUCCESS) << testing::ToUtf8(name);
      EXPECT_EQ(value.type, (DWORD)REG_SZ) << testing::ToUtf8(name);
      EXPECT_EQ(value.text, text) << testing::ToUtf8(name);
      EXPECT_EQ(value.bytes, (text.size() + 1) * sizeof(wchar_t)) << testing::ToUtf8(name);
    }
  }
  DeleteKeyTree(entry.keyPath);

  entry.keyPath = L"SOFTWARE\\" + std::wstring(300, L'u');
  EXPECT_FALSE(WriteUninstallEntry(entry));
}

// On 64-bit Windows the installer, a 32-bit program, writes its keys in the
// 32-bit view. Runs in a fresh WoW64 prefix (skipped elsewhere).
TEST(InstallRegistryWow64, WritesLandInThe32BitViewOnly) {
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "not a 32-bit process on 64-bit Windows";

  std::wstring sub = UniqueName(L"VelTest View ");
  std::wstring runName = UniqueName(L"veltestview");
  UninstallEntry entry = SampleEntry(UniqueName(L"VelTestView"));
  const std::wstring run = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

  EXPECT_EQ(WriteSoftwareString(sub, L"UserPrivilegeExecution_C0", L"\"C:\\velpanel.exe\" -servicestart"), 0);
  EXPECT_EQ(SetRunValue(runName, L"\"C:\\velpanel.exe\" -boot"), 0);
  EXPECT_TRUE(WriteUninstallEntry(entry));

  struct Probe {
    std::wstring key, value, in32;
  } probes[] = {{L"SOFTWARE\\" + sub, L"UserPrivilegeExecution_C0", L"SOFTWARE\\WOW6432Node\\" + sub},
                {run, runName, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"},
                {entry.keyPath, L"DisplayName",
                 L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                     entry.keyPath.substr(entry.keyPath.find_last_of(L'\\') + 1)}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::ToUtf8(p.key));
    EXPECT_EQ(ReadValue(p.key, p.value, KEY_WOW64_32KEY).status, ERROR_SUCCESS);
    EXPECT_NE(ReadValue(p.key, p.value, KEY_WOW64_64KEY).status, ERROR_SUCCESS);
    // Seen from the 64-bit view, the value sits below WOW6432Node.
    EXPECT_EQ(ReadValue(p.in32, p.value, KEY_WOW64_64KEY).status, ERROR_SUCCESS);
  }

  DeleteKeyTree(L"SOFTWARE\\" + sub, KEY_WOW64_32KEY);
  DeleteKeyTree(entry.keyPath, KEY_WOW64_32KEY);
  DeleteRunValue(runName);
}

// -------------------------------------------------------------- RunAndWait

TEST(RunAndWait, OpensTheFileWithItsHandlerAndWaitsForIt) {
  TempFolder temp;
  std::wstring logFile = temp.File(L"handler.log");
  PackageHandlerType type(L"", logFile, 700); // the handler writes its log after 700 ms
  std::wstring package = temp.Write(L"Windows6.1-KB-test" + type.Extension(), "package");

  EXPECT_EQ(RunAndWait(package, -1), 0);
  // Waited for the end: the handler's log is complete on return.
  EXPECT_EQ(testing::FromUtf8(Read(logFile)), L"opened " + package + L"\r\n");
}

TEST(RunAndWait, FileTypeWithoutHandlerIsNotStarted) {
  TempFolder temp;
  std::wstring file = temp.Write(L"update." + UniqueName(L"nohandler"), "x");
  EXPECT_EQ(RunAndWait(file, -1), 1);
  EXPECT_EQ(RunAndWait(temp.File(L"missing.exe"), -1), 1);
}

TEST(RunAndWait, PositiveTimeoutDispatchesMessagesForThatLong) {
  TempFolder temp;
  std::wstring logFile = temp.File(L"handler.log");
  PackageHandlerType type(L"", logFile);
  std::wstring package = temp.Write(L"p" + type.Extension(), "package");

  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
  DWORD start = GetTickCount();
  EXPECT_EQ(RunAndWait(package, 400), 0);
  EXPECT_GE(GetTickCount() - start, 400u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE)) << "the message was dispatched";
}

} // namespace
} // namespace vel
