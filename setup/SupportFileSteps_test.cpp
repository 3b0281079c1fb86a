// The support files and the manual against the real file system: a small
// setup folder and an installation folder in temp folders; the Windows
// update package goes into a temp folder that stands for the system folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/InstallTestSupport.h"
#include "setup/PackageSteps.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::Folder;
using testing::LogCapture;
using testing::ReadFileBytes;
using testing::ShortcutTarget;
using testing::TempFolder;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class SupportFileSteps : public ::testing::Test {
 protected:
  SupportFileSteps() {
    setupImage_ = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    config.SourceFolderFullPath = setup.Path();
    config.InstallFolderFullPath = install.Path() + L"Audio Panel\\";
    config.SystemFolder = system.Path();
    config.SkinFolderName = L"Skin";
    config.LanguageFolderName = L"Language";
    config.InstallIconFileName = L"setup.ico";
    config.ShortcutFolderName =
        L"VelTest Manual " + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
    config.UserManualShortcutName = L"User Manual";
    context.config = &config;
    context.payloads = setupImage_;
    context.progress = [this](int percent) { progress.push_back(percent); };
    CreateDirectoryW(config.InstallFolderFullPath.c_str(), nullptr);
  }
  ~SupportFileSteps() override {
    FreeLibrary(setupImage_);
    DeleteFileW(ManualLink().c_str());
    RemoveDirectoryW((Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + config.ShortcutFolderName).c_str());
  }

  void WritePackage() {
    setup.Write(L"Skin\\Graphite\\SkinSetting.ini", "[Skin]\r\n");
    setup.Write(L"Language\\English\\Language.ini", "[Setup]\r\n");
    setup.Write(L"AudioConfig.cfg", "[Install]\r\nnew\r\n");
    setup.Write(L"setup.ico", "icon");
    setup.Write(L"bee.wav", "RIFF");
    setup.Write(kVendorLibraryFileName, "MZ vendor");
  }
  std::wstring ManualLink() const {
    return Folder(CSIDL_COMMON_PROGRAMS) + L"\\" + config.ShortcutFolderName + L"\\User Manual.lnk";
  }

  TempFolder setup, install, system;
  installer::AudioConfigInfo config;
  StepContext context;
  std::vector<int> progress;

 private:
  HMODULE setupImage_ = nullptr;
};

TEST_F(SupportFileSteps, CopiesTreesAndFilesOverAnEarlierInstallation) {
  WritePackage();
  std::wstring readOnly = setup.Write(L"Skin\\Graphite\\Main.png", "png");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::wstring& to = config.InstallFolderFullPath;
  install.Write(L"Audio Panel\\Skin\\Graphite\\Old.png", "kept");
  install.Write(L"Audio Panel\\AudioConfig.cfg", "[Install]\r\nold\r\n");

  LogCapture log;
  ASSERT_EQ(InstallSupportFiles(context), 0u);

  EXPECT_EQ(ReadFileBytes(to + L"Skin\\Graphite\\SkinSetting.ini"), "[Skin]\r\n");
  EXPECT_EQ(ReadFileBytes(to + L"Skin\\Graphite\\Main.png"), "png");
  EXPECT_EQ(GetFileAttributesW((to + L"Skin\\Graphite\\Main.png").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadFileBytes(to + L"Skin\\Graphite\\Old.png"), "kept");
  EXPECT_EQ(ReadFileBytes(to + L"Language\\English\\Language.ini"), "[Setup]\r\n");
  EXPECT_EQ(ReadFileBytes(to + L"AudioConfig.cfg"), "[Install]\r\nnew\r\n");
  EXPECT_EQ(ReadFileBytes(to + L"setup.ico"), "icon");
  EXPECT_EQ(ReadFileBytes(to + L"bee.wav"), "RIFF");
  EXPECT_EQ(ReadFileBytes(to + kVendorLibraryFileName), "MZ vendor");
  EXPECT_EQ(ReadFileBytes(system.File(kWindowsUpdatePackageName)),
            ReadFileBytes(testing::SourceFolder() + L"standins\\msuhandler\\update-package.dat"));
  EXPECT_TRUE(log.Contains(L"==> TMainForm::Copy_KB3033929\n"));
  EXPECT_EQ(progress, std::vector<int>{90});
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SupportFileSteps, FailsOnlyWithoutTheConfigurationOrTheVendorLibrary) {
  struct Case {
    const wchar_t* missing;
    const char* earlierCopy;  // in the installation folder beforehand, or null
    DWORD result;
  } cases[] = {
      {L"AudioConfig.cfg", nullptr, 0x80000501},
      {kVendorLibraryFileName, nullptr, 0x80000502},
      // An earlier installation's copy still serves the control panel.
      {kVendorLibraryFileName, "MZ old", 0},
      {L"setup.ico", nullptr, 0},
      {L"bee.wav", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.missing));
    WritePackage();
    DeleteFileW(setup.File(c.missing).c_str());
    const std::wstring target = config.InstallFolderFullPath + c.missing;
    DeleteFileW(target.c_str());
    if (c.earlierCopy) install.Write(L"Audio Panel\\" + std::wstring(c.missing), c.earlierCopy);
    DeleteFileW(system.File(kWindowsUpdatePackageName).c_str());
    progress.clear();

    EXPECT_EQ(InstallSupportFiles(context), c.result);
    EXPECT_EQ(progress.empty(), c.result != 0);
    // Every other copy and the update package were still made.
    EXPECT_TRUE(Exists(config.InstallFolderFullPath + L"Skin\\Graphite\\SkinSetting.ini"));
    EXPECT_TRUE(Exists(config.InstallFolderFullPath + L"bee.wav") || std::wstring(c.missing) == L"bee.wav");
    EXPECT_TRUE(Exists(system.File(kWindowsUpdatePackageName)));
  }
}

TEST_F(SupportFileSteps, UpdatePackageProblemsAreOnlyLogged) {
  LogCapture log;
  context.payloads = nullptr;  // no WINDOWPATCH resource in this program
  EXPECT_EQ(CopyWindowsUpdatePackage(context), 0x10000701u);
  EXPECT_TRUE(log.Contains(L"***** TMainForm::Copy_KB3033929 (0x10000701) *****\n")) << testing::ToUtf8(log.Text());

  HMODULE image = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  context.payloads = image;
  config.SystemFolder = system.Path() + L"missing\\";
  EXPECT_EQ(CopyWindowsUpdatePackage(context), 0x10000702u);
  EXPECT_TRUE(log.Contains(L"***** TMainForm::Copy_KB3033929 (0x10000702) *****\n"));

  // Still no failure of the whole step.
  WritePackage();
  EXPECT_EQ(InstallSupportFiles(context), 0u);
  FreeLibrary(image);
}

TEST_F(SupportFileSteps, ManualOfTheLanguageWithItsShortcut) {
  // Sub-folders and dot-files come before the manual's one plain file.
  setup.Write(L"Manual\\Deutsch\\Bilder\\a.png", "png");
  setup.Write(L"Manual\\Deutsch\\.hidden", "dot");
  setup.Write(L"Manual\\Deutsch\\Handbuch.pdf", "%PDF new");
  setup.Write(L"Manual\\English\\Manual.pdf", "%PDF en");
  // An earlier installation's files stay; its manual is replaced.
  install.Write(L"Audio Panel\\Manual\\Deutsch\\Handbuch.pdf", "%PDF old");
  install.Write(L"Audio Panel\\Manual\\Deutsch\\Alt.pdf", "old");

  ASSERT_EQ(InstallUserManual(context, L"Deutsch"), 0u);
  const std::wstring manual = config.InstallFolderFullPath + L"Manual\\Deutsch\\";
  EXPECT_EQ(ReadFileBytes(manual + L"Handbuch.pdf"), "%PDF new");
  EXPECT_EQ(ReadFileBytes(manual + L"Bilder\\a.png"), "png");
  EXPECT_EQ(ReadFileBytes(manual + L"Alt.pdf"), "old");
  EXPECT_FALSE(Exists(config.InstallFolderFullPath + L"Manual\\English"));
  EXPECT_EQ(ShortcutTarget(ManualLink()), manual + L"Handbuch.pdf");
  EXPECT_TRUE(progress.empty());
}

// No language stored: the Manual folder itself is the manual when it holds
// a plain file (the whole tree is copied, the shortcut aims at that file),
// not when it holds only the languages' folders.
TEST_F(SupportFileSteps, WithoutALanguageTheManualFolderItselfIsTheManual) {
  setup.Write(L"Manual\\English\\Manual.pdf", "%PDF en");
  ASSERT_EQ(InstallUserManual(context, L""), 0u);
  EXPECT_FALSE(Exists(config.InstallFolderFullPath + L"Manual"));
  EXPECT_FALSE(Exists(ManualLink()));

  setup.Write(L"Manual\\Guide.pdf", "%PDF top");
  ASSERT_EQ(InstallUserManual(context, L""), 0u);
  const std::wstring manual = config.InstallFolderFullPath + L"Manual\\";
  EXPECT_EQ(ReadFileBytes(manual + L"Guide.pdf"), "%PDF top");
  EXPECT_EQ(ReadFileBytes(manual + L"English\\Manual.pdf"), "%PDF en");
  EXPECT_FALSE(Exists(manual + L"Manual"));
  EXPECT_EQ(ShortcutTarget(ManualLink()), manual + L"Guide.pdf");
  EXPECT_TRUE(progress.empty());
}

// A Manual folder that is a link may lead anywhere (the installer runs
// elevated and copies into a folder that everyone can read): the language's
// manual below it is not copied, no shortcut is made, and the log says why.
TEST_F(SupportFileSteps, ManualReachedThroughALinkIsNotCopied) {
  const std::wstring links = testing::BinFolder() + L"..\\testdata\\links\\";
  const DWORD link = GetFileAttributesW((links + L"Setup\\Manual").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, link);
  ASSERT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);
  ASSERT_EQ(ReadFileBytes(links + L"Setup\\Manual\\English\\Guide.txt"), "guide");
  config.SourceFolderFullPath = links + L"Setup\\";
  LogCapture log;
  ASSERT_EQ(InstallUserManual(context, L"English"), 0u);
  EXPECT_FALSE(Exists(config.InstallFolderFullPath + L"Manual\\English\\Guide.txt"));
  EXPECT_FALSE(Exists(ManualLink()));
  EXPECT_TRUE(log.Contains(L"##### Link folder not copied = " + links + L"Setup\\Manual\\English\\\n"))
      << testing::ToUtf8(log.Text());
  EXPECT_TRUE(log.Contains(L"##### Link = " + links + L"Setup\\Manual\n")) << testing::ToUtf8(log.Text());
}

TEST_F(SupportFileSteps, NoManualCopiedForAMissingOrUnsafeLanguage) {
  // Plain files where a path leading out of a language folder would find
  // them.
  setup.Write(L"Manual\\Manual.pdf", "%PDF top");
  setup.Write(L"Manual\\English\\Manual.pdf", "%PDF en");
  setup.Write(L"readme.txt", "setup folder");
  for (const wchar_t* language :
       {L"Français", L".", L"..", L"..\\..", L"English\\..\\..", L"English/../..", L"C:\\Windows"}) {
    SCOPED_TRACE(testing::ToUtf8(language));
    EXPECT_EQ(InstallUserManual(context, language), 0u);
    EXPECT_FALSE(Exists(config.InstallFolderFullPath + L"Manual"));
    EXPECT_FALSE(Exists(ManualLink()));
  }
}

} // namespace
} // namespace vel::setup
