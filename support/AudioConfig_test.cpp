/*
 * Checks the configuration reader against real files written into a temporary folder: how the
 * program path is split and logged, which fields stay empty or default without a file, that every
 * key is read from both 8-bit and UTF-16LE files, that empty values count as missing, and the
 * field order of both records. It also checks ReadProfileString's results and its 1023-character
 * cut, and that the WOW64 redirection wrapper reports what Windows reports. Expected folders are
 * computed here independently with the same Windows calls the reader uses.
 */
#include "support/AudioConfig.h"
#include "support/ProfileString.h"
#include "support/Wow64Redirection.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using vel::testing::LogCapture;
using vel::testing::TempFolder;

namespace {

// Writes a byte-order mark FF FE, then each UTF-16 unit low byte first, e.g. L"A" becomes the
// bytes FF FE 41 00.
std::string Utf16File(const std::wstring& text) {
  std::string bytes("\xFF\xFE", 2);
  for (wchar_t c : text) {
    bytes.push_back((char)(c & 0xFF));
    bytes.push_back((char)(c >> 8));
  }
  return bytes;
}

// Sets every key the reader knows, plus SoundEffectAPPFileName for the installer and an extra
// [Skin] RegionCut key the reader ignores.
const char kFullConfig[] =
    "[Language]\r\nLanguageFolderName=Language\r\n"
    "[Skin]\r\nSkinFolderName=Skin\r\nRegionCut=1\r\n"
    "[Install]\r\nInstallAppTitle=NRX Audio\r\nInstallIconFileName=App.ico\r\nInstallFolderName=NRX Audio\r\n"
    "ShortcutFolderName=NRX\r\nAppShortcutName=Control Panel\r\nAPPFileName=velpanel\r\n"
    "UserManualShortcutName=Manual\r\nEffectAPPFileName=veleffect\r\nEffectAppShortcutName=Effects\r\n"
    "SoundEffectAPPFileName=VoiceFx\r\n"
    "[Uninstall]\r\nUninstallAppTitle=Remove\r\nUninstallIconFileName=Un.ico\r\nUninstallShortcutName=Uninstall\r\n"
    "Publisher=NRX\r\nUninstallDisplayName=NRX Audio Driver\r\nUninstallFileName=uninst\r\n"
    "[Application]\r\nDeviceActiveIconFileName=on.ico\r\nDeviceUnactiveIconFileName=off.ico\r\nTrayIconRestorOn=1\r\n"
    "[Plugin]\r\nPluginFolderName=Plugin\r\n"
    "[DebugLevel]\r\nApplication=3\r\nService=5\r\n";

// Mirrors the reader's derivation of ProgramFilesFolder so the expectations do not reuse its code.
std::wstring ProgramFiles() {
  wchar_t buffer[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, buffer);
  std::wstring folder = buffer;
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

std::wstring SystemDirectory() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\";
}

} // namespace

TEST(LoadAudioConfig, SplitsTheProgramPathAndLogsBothParts) {
  TempFolder temp;
  temp.Write(L"Dir\\AudioConfig.cfg", "[Install]\r\nInstallAppTitle=From Dir\r\n");
  LogCapture log;
  AudioConfigInfo info;
  LoadAudioConfig(L"AudioConfig.cfg", temp.Path() + L"Dir\\prog.exe", info);
  EXPECT_EQ(info.SourceAppFileName, L"prog.exe");
  EXPECT_EQ(info.SourceFolderFullPath, temp.Path() + L"Dir\\");
  EXPECT_EQ(info.SourceFolderCopy, info.SourceFolderFullPath);
  EXPECT_EQ(info.InstallAppTitle, L"From Dir"); // the file beside the program was read
  // Exactly two log lines: the reader reports nothing beyond the file name and folder.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], L"##### SourceAppFileName = prog.exe\n");
  EXPECT_EQ(log.Lines()[1], L"##### SourceFolderFullPath = " + temp.Path() + L"Dir\\\n");
}

TEST(LoadAudioConfig, PathWithoutBackslashIsAllFileName) {
  AudioConfigInfo info;
  // No folder part, so the config file is looked up by its bare name.
  LoadAudioConfig(L"AudioConfig.cfg", L"prog.exe", info);
  EXPECT_EQ(info.SourceAppFileName, L"prog.exe");
  EXPECT_EQ(info.SourceFolderFullPath, L"");
}

TEST(LoadAudioConfig, WithoutFileFieldsStayEmptyLevelsAre0AndFoldersAreSet) {
  TempFolder temp;
  AudioConfigInfo info;
  LoadAudioConfig(L"AudioConfig.cfg", temp.Path() + L"velpanel.exe", info);
  // Every field fed only by the file must be empty; the skipped names are the ones set from the
  // path, from Windows or by the "0" default.
  for (const auto& field : info.Fields()) {
    std::wstring name = field.name;
    if (name == L"SourceFolderCopy" || name == L"SourceAppFileName" || name == L"SourceFolderFullPath" ||
        name == L"ProgramFilesFolder" || name == L"InstallFolderFullPath" || name == L"SystemFolder" ||
        name == L"NativeSystemFolder" || name == L"Application" || name == L"Service")
      continue;
    EXPECT_EQ(*field.value, L"") << name;
  }
  EXPECT_EQ(info.Application, L"0");
  EXPECT_EQ(info.Service, L"0");
  EXPECT_EQ(info.ProgramFilesFolder, ProgramFiles());
  // InstallFolderName is empty, so the install path is the program-files folder plus one more
  // backslash, ending in two.
  EXPECT_EQ(info.InstallFolderFullPath, ProgramFiles() + L"\\");
  EXPECT_EQ(info.InstallFolderFullPath.substr(info.InstallFolderFullPath.size() - 2), L"\\\\");
  // A 32-bit system: both system folders name the same folder.
  EXPECT_EQ(info.SystemFolder, SystemDirectory());
  EXPECT_EQ(info.NativeSystemFolder, SystemDirectory());
}

TEST(LoadAudioConfig, ReadsEveryKeyFrom8BitAndUtf16Files) {
  std::wstring wide;
  // Widens each byte to one wchar_t, which reproduces the text because kFullConfig is plain ASCII.
  for (const char* p = kFullConfig; *p; ++p) wide.push_back((wchar_t)(unsigned char)*p);
  // The UTF-16 copy carries a non-Latin title as well.
  std::wstring wideWithTitle = wide;
  // find returns the first "NRX Audio\r\n", which belongs to InstallAppTitle; replacing its 9
  // characters leaves InstallFolderName as "NRX Audio", as the checks below expect.
  wideWithTitle.replace(wideWithTitle.find(L"NRX Audio\r\n"), 9, L"NRX \x97F3\x6548");
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring title;
  } cases[] = {{"8-bit", kFullConfig, L"NRX Audio"}, {"UTF-16LE", Utf16File(wideWithTitle), L"NRX \x97F3\x6548"}};
  for (const auto& c : cases) {
    TempFolder temp;
    temp.Write(L"AudioConfig.cfg", c.bytes);
    AudioConfigInfo info;
    LoadAudioConfig(L"AudioConfig.cfg", temp.Path() + L"velpanel.exe", info);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(info.LanguageFolderName, L"Language");
    EXPECT_EQ(info.SkinFolderName, L"Skin");
    EXPECT_EQ(info.InstallAppTitle, c.title);
    EXPECT_EQ(info.InstallIconFileName, L"App.ico");
    EXPECT_EQ(info.InstallFolderName, L"NRX Audio");
    EXPECT_EQ(info.ShortcutFolderName, L"NRX");
    EXPECT_EQ(info.AppShortcutName, L"Control Panel");
    EXPECT_EQ(info.UninstallAppTitle, L"Remove");
    EXPECT_EQ(info.UninstallIconFileName, L"Un.ico");
    EXPECT_EQ(info.UninstallShortcutName, L"Uninstall");
    EXPECT_EQ(info.Publisher, L"NRX");
    EXPECT_EQ(info.UninstallDisplayName, L"NRX Audio Driver");
    // The install path is built from InstallFolderName as read from the file.
    EXPECT_EQ(info.InstallFolderFullPath, ProgramFiles() + L"NRX Audio\\");
    EXPECT_EQ(info.APPFileName, L"velpanel");
    EXPECT_EQ(info.UninstallFileName, L"uninst");
    EXPECT_EQ(info.UserManualShortcutName, L"Manual");
    EXPECT_EQ(info.DeviceActiveIconFileName, L"on.ico");
    EXPECT_EQ(info.DeviceUnactiveIconFileName, L"off.ico");
    EXPECT_EQ(info.TrayIconRestorOn, L"1");
    EXPECT_EQ(info.EffectAPPFileName, L"veleffect");
    EXPECT_EQ(info.EffectAppShortcutName, L"Effects");
    EXPECT_EQ(info.PluginFolderName, L"Plugin");
    EXPECT_EQ(info.Application, L"3");
    EXPECT_EQ(info.Service, L"5");
    EXPECT_EQ(info.Unused2, L"");
    EXPECT_EQ(info.Unused3, L"");
    EXPECT_EQ(info.Unused22, L"");
  }
}

TEST(LoadAudioConfig, EmptyValueBehavesAsMissing) {
  TempFolder temp;
  // An empty InstallFolderName stays empty, an empty Application falls back to "0", and a set
  // Service is kept.
  temp.Write(L"AudioConfig.cfg", "[Install]\r\nInstallFolderName=\r\n[DebugLevel]\r\nApplication=\r\nService=2\r\n");
  AudioConfigInfo info;
  LoadAudioConfig(L"AudioConfig.cfg", temp.Path() + L"velpanel.exe", info);
  EXPECT_EQ(info.InstallFolderName, L"");
  EXPECT_EQ(info.InstallFolderFullPath, ProgramFiles() + L"\\");
  EXPECT_EQ(info.Application, L"0");
  EXPECT_EQ(info.Service, L"2");
}

TEST(LoadAudioConfig, InstallerRecordHas34FieldsInItsOwnOrder) {
  TempFolder temp;
  temp.Write(L"AudioConfig.cfg", kFullConfig);
  installer::AudioConfigInfo setup;
  installer::LoadAudioConfig(L"AudioConfig.cfg", temp.Path() + L"velsetup.exe", setup);
  auto fields = setup.Fields();
  // 34 fields: the installer's extra field sits at 31, pushing the debug levels to 32 and 33.
  ASSERT_EQ(fields.size(), 34u);
  EXPECT_STREQ(fields[30].name, L"PluginFolderName");
  EXPECT_STREQ(fields[31].name, L"SoundEffectAPPFileName");
  EXPECT_EQ(*fields[31].value, L"VoiceFx");
  EXPECT_STREQ(fields[32].name, L"Application");
  EXPECT_EQ(*fields[32].value, L"3");
  EXPECT_STREQ(fields[33].name, L"Service");
  EXPECT_EQ(*fields[33].value, L"5");
  // Field 18 is InstallFolderFullPath, so DeriveFolders still runs after the extra installer read.
  EXPECT_EQ(*fields[18].value, ProgramFiles() + L"NRX Audio\\");

  AudioConfigInfo panel;
  LoadAudioConfig(L"AudioConfig.cfg", temp.Path() + L"velpanel.exe", panel);
  auto panelFields = panel.Fields();
  ASSERT_EQ(panelFields.size(), 33u);
  EXPECT_STREQ(panelFields[31].name, L"Application");
  EXPECT_STREQ(panelFields[32].name, L"Service");
  const wchar_t* order[] = {L"SourceFolderCopy", L"SourceAppFileName", L"Unused2", L"Unused3",
                            L"LanguageFolderName", L"SkinFolderName", L"ProgramFilesFolder",
                            L"InstallAppTitle", L"InstallIconFileName", L"InstallFolderName",
                            L"ShortcutFolderName", L"AppShortcutName", L"UninstallAppTitle",
                            L"UninstallIconFileName", L"UninstallShortcutName", L"Publisher",
                            L"UninstallDisplayName", L"SourceFolderFullPath", L"InstallFolderFullPath",
                            L"APPFileName", L"UninstallFileName", L"UserManualShortcutName", L"Unused22",
                            L"SystemFolder", L"NativeSystemFolder", L"DeviceActiveIconFileName",
                            L"DeviceUnactiveIconFileName", L"TrayIconRestorOn", L"EffectAPPFileName",
                            L"EffectAppShortcutName", L"PluginFolderName"};
  // The first 31 names are shared by both records and must appear in the same order.
  for (size_t i = 0; i < 31; ++i) {
    EXPECT_STREQ(panelFields[i].name, order[i]) << i;
    EXPECT_STREQ(fields[i].name, order[i]) << i;
  }
}

TEST(ReadProfileString, ResultsAndTheCutAt1023Characters) {
  TempFolder temp;
  std::string longValue(1500, 'v');
  std::wstring file = temp.Write(L"a.ini", "[S]\r\nKey=value\r\nEmpty=\r\nLong=" + longValue + "\r\n");
  std::wstring dest = L"before";
  // 0 means a value was copied; 1 means nothing was, for an empty value, a missing key or section,
  // or a missing file, and dest keeps its earlier value in each of those cases.
  EXPECT_EQ(ReadProfileString(file, L"S", L"Key", dest), 0);
  EXPECT_EQ(dest, L"value");
  dest = L"kept";
  EXPECT_EQ(ReadProfileString(file, L"S", L"Empty", dest), 1);
  EXPECT_EQ(dest, L"kept");
  EXPECT_EQ(ReadProfileString(file, L"S", L"Missing", dest), 1);
  EXPECT_EQ(ReadProfileString(file, L"Nope", L"Key", dest), 1);
  EXPECT_EQ(ReadProfileString(temp.File(L"none.ini"), L"S", L"Key", dest), 1);
  EXPECT_EQ(dest, L"kept");
  EXPECT_EQ(ReadProfileString(file, L"s", L"KEY", dest), 0); // matched as Windows matches
  EXPECT_EQ(ReadProfileString(file, L"S", L"Long", dest), 0);
  // A 1500-character value comes back cut to 1023 characters.
  EXPECT_EQ(dest, std::wstring(1023, L'v'));
}

TEST(Wow64Redirection, PairReportsWhatWindowsReports) {
  using DisableFn = BOOL(WINAPI*)(PVOID*);
  // Looked up directly so the wrapper's results can be compared with the real function's, when it
  // exists.
  auto disable = reinterpret_cast<DisableFn>(vel::Kernel32Function("Wow64DisableWow64FsRedirection"));
  PVOID state = nullptr;
  BOOL disabled = DisableWow64Redirection(&state);
  BOOL reverted = RevertWow64Redirection(state);
  if (!disable) {
    // Without the kernel32 function both wrapper calls report failure.
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(reverted, 0);
  } else {
    PVOID again = nullptr;
    BOOL direct = disable(&again);
    // Restores redirection after the direct call so it is not left off for later tests.
    if (direct) RevertWow64Redirection(again);
    EXPECT_EQ(disabled, direct);
  }
  // A 32-bit prefix is not a 64-bit Windows.
  EXPECT_FALSE(vel::IsWow64ProcessByName());
  EXPECT_EQ(vel::Kernel32Function("NoSuchFunctionAnywhere"), nullptr);
}
