// velsetup.exe for real on a setup package (the build's sample package
// beside it, or a copy of it), driven from outside by window messages the way
// a user's clicks arrive; its boxes are read and answered by debugcatch. Each
// scenario installs into the machine, so it runs only in a fresh prefix of its
// own (the ctest entries named at each test); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

#include "setup/DeviceIdGroups.h"
#include "setup/InstallTestSupport.h"
#include "setup/InstallUtilities.h"
#include "setup/SetupTestPackage.h"
#include "setup/WizardRemote_testing.h"
#include "support/DeviceIdMgr.h"
#include "support/FileVersion.h"
#include "support/ScreenClass.h"
#include "support/Wow64Redirection.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/PackageHandler.h"
#include "ui/testing/Screenshot.h"

namespace {

using vel::testing::BinFolder;
using vel::testing::Child;
using vel::testing::Click;
using vel::testing::FindForeignWindow;
using vel::testing::SystemFolder;
using vel::testing::Text;
using vel::testing::WaitFor;

bool InFreshPrefix() {
  wchar_t kind[16] = {};
  return GetEnvironmentVariableW(L"VEL_FRESH_PREFIX", kind, 16) > 0;
}

// Keeps a capture once the program has painted what it shows.
void Keep(HWND shown, const wchar_t* name, HWND background) {
  UpdateWindow(background);
  UpdateWindow(shown);
  Sleep(300);
  vel::testing::KeepScreenshot(shown, name);
}

// ------------------------------------------------------------------ scenarios
// Each runs velsetup.exe of a setup package through its pages by window
// messages in a fresh prefix of its own, then looks at what it installed from
// inside the prefix.

using vel::testing::ToUtf8;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ProgramFilesFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path);
  return path;
}

// Every file below the folder, as paths relative to it.
void ListFiles(const std::wstring& folder, const std::wstring& relative, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((folder + relative + L"*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder, relative + name + L"\\", out);
    else
      out.push_back(relative + name);
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

// Every file of the source tree is in the target tree with the same bytes.
void ExpectTreeCopied(const std::wstring& source, const std::wstring& target) {
  std::vector<std::wstring> files;
  ListFiles(source, L"", files);
  EXPECT_FALSE(files.empty()) << ToUtf8(source);
  for (const std::wstring& file : files)
    EXPECT_TRUE(vel::testing::ReadFileBytes(source + file) == vel::testing::ReadFileBytes(target + file))
        << ToUtf8(target + file);
}

bool SameBytes(const std::wstring& a, const std::wstring& b) {
  const std::string bytes = vel::testing::ReadFileBytes(a);
  return !bytes.empty() && bytes == vel::testing::ReadFileBytes(b);
}

// A setup package of its own: velsetup.exe and the sample package beside it.
class PackageCopy {
 public:
  PackageCopy() {
    const std::wstring bin = BinFolder();
    for (const wchar_t* tree : {L"Skin\\", L"Language\\", L"Manual\\", L"Plugin\\"})
      vel::CopyFolderTree(bin + tree, folder.Path());
    for (const wchar_t* file : {L"velsetup.exe", L"AudioConfig.cfg", L"AudioPanel.ico", L"Background.png",
                                L"DefaultProfile.ini", L"bee.wav", L"DLLNX_UsbAudio47xx_x32.dll"})
      CopyFileW((bin + file).c_str(), folder.File(file).c_str(), FALSE);
  }
  std::wstring Setup() const { return folder.File(L"velsetup.exe"); }
  void SetValue(const wchar_t* section, const wchar_t* key, const wchar_t* value) const {
    WritePrivateProfileStringW(section, key, value, folder.File(L"AudioConfig.cfg").c_str());
  }

  vel::testing::TempFolder folder;
};

struct WizardRun {
  vel::testing::CaughtRun run;
  std::vector<int> positions;  // the bar's positions seen while installing, in order, each once
  int finalPosition = -1;
  bool finishPage = false;

  std::wstring Log() const {
    std::wstring log;
    for (const std::wstring& s : run.strings) log += s;
    return log;
  }
  std::vector<std::wstring> Boxes() const {
    std::vector<std::wstring> boxes;
    for (const std::wstring& s : run.strings)
      if (s.rfind(L"[box] ", 0) == 0) boxes.push_back(s.substr(6, s.find_last_not_of(L"\n") - 5));
    return boxes;
  }
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const std::wstring& s : run.strings)
      if (s.rfind(L"===== Install STEP", 0) == 0) steps.push_back(ToUtf8(s.substr(14, s.find(L' ', 14) - 14)));
    return steps;
  }
};

// The steps of a whole run of the sample package (plug-ins, no Windows update).
const std::vector<std::string> kStepsWithPlugins = {"STEP1", "STEP2", "STEP3", "STEP4",   "STEP5",
                                                    "STEP6", "STEP7", "STEP8", "STEP8.1", "STEP9"};

struct WizardScript {
  const wchar_t* language = nullptr;  // picked on the first page (null: the one shown)
  const wchar_t* next = L"Next >";
  const wchar_t* finish = L"Finish";
  // Called on the first page and on the finish page.
  std::function<void(HWND wizard, HWND background)> onLanguagePage;
  std::function<void(HWND wizard, HWND background)> onFinishPage;
  bool clickFinish = false;  // else the wizard is closed
  std::wstring debugcatchOptions;  // further options of debugcatch (for instance "--loads")
};

// The sample package's German texts, Deutsch picked on the first page.
WizardScript InDeutsch() {
  WizardScript script;
  script.language = L"Deutsch";
  script.next = L"Weiter >";
  script.finish = L"Fertig";
  return script;
}

HWND ForeignWindowOf(const wchar_t* className, DWORD pid) {
  for (HWND h = FindWindowExW(nullptr, nullptr, className, nullptr); h;
       h = FindWindowExW(nullptr, h, className, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner != GetCurrentProcessId() && (!pid || owner == pid)) return h;
  }
  return nullptr;
}

WizardRun RunWizard(const std::wstring& setup, const WizardScript& script) {
  WizardRun result;
  std::thread runner([&] {
    result.run = vel::testing::RunUnderDebugCatch(L"\"" + setup + L"\"", 180000, true, script.debugcatchOptions);
  });
  HWND wizard = nullptr, background = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    wizard = FindForeignWindow(L"TMainForm");
    background = FindForeignWindow(L"TBackgroundForm");
    return wizard && IsWindowVisible(wizard) && background && IsWindowVisible(background);
  }));
  if (wizard && background) {
    if (script.onLanguagePage) script.onLanguagePage(wizard, background);
    HWND combo = Child(wizard, L"ComboBox");
    if (script.language && combo) {
      const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)script.language);
      EXPECT_GE(index, 0);
      SendMessageW(combo, CB_SETCURSEL, index, 0);
      SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), (LPARAM)combo);
    }
    HWND next = Child(wizard, L"Button", script.next);
    EXPECT_NE(nullptr, next);
    // The first Next shows the tip and stays; the second installs.
    Click(next);
    EXPECT_TRUE(IsWindowVisible(combo));
    Click(next);
    HWND bar = nullptr, finish = nullptr;
    result.finishPage = WaitFor(
        [&] {
          if (!bar) bar = Child(wizard, L"msctls_progress32");
          if (bar) {
            DWORD_PTR position = 0;
            if (SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 1000, &position) &&
                (result.positions.empty() || result.positions.back() != (int)position))
              result.positions.push_back((int)position);
          }
          finish = Child(wizard, L"Button", script.finish);
          return finish && IsWindowEnabled(finish) && !IsWindowVisible(next);
        },
        150000);
    if (bar) {
      DWORD_PTR position = 0;
      SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 1000, &position);
      result.finalPosition = (int)position;
    }
    if (result.finishPage) {
      if (script.onFinishPage) script.onFinishPage(wizard, background);
      if (script.clickFinish)
        PostMessageW(finish, BM_CLICK, 0, 0);
      else
        PostMessageW(wizard, WM_CLOSE, 0, 0);
    }
  }
  runner.join();
  EXPECT_EQ(0, result.run.exitCode);  // the installer ended by itself
  return result;
}

// The control panel that the service started (its log says so) is ended the
// way the installer asks it to: the registered exit message.
void EndPanelStartedByService(const std::string& serviceLogBefore) {
  const std::wstring serviceLog = SystemFolder() + L"Quorlane.log";
  std::string started;
  EXPECT_TRUE(WaitFor([&] {
    started = vel::testing::ReadFileBytes(serviceLog).substr(serviceLogBefore.size());
    return started.find("-servicestart") != std::string::npos;
  }, 60000)) << started;
  HWND panel = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (panel = ForeignWindowOf(L"TAudioMainForm", 0)) != nullptr; }, 60000));
  // Sent again until it is gone: a window still being set up may not act
  // on it yet.
  const UINT exitMessage = RegisterWindowMessageW(L"WM_NRX47xxAPP_EXIT");
  DWORD lastSent = GetTickCount() - 1000;
  EXPECT_TRUE(WaitFor(
      [&] {
        if (GetTickCount() - lastSent >= 1000) {
          DWORD_PTR ignored = 0;
          SendMessageTimeoutW(HWND_BROADCAST, exitMessage, 0, 0, SMTO_NORMAL, 2000, &ignored);
          lastSent = GetTickCount();
        }
        return !ForeignWindowOf(L"TAudioMainForm", 0);
      },
      60000));
}

std::wstring RegText(const std::wstring& keyPath, const std::wstring& name, REGSAM view = 0) {
  vel::testing::RegValue value = vel::testing::ReadValue(keyPath, name, view);
  return value.status == ERROR_SUCCESS && value.type == REG_SZ ? value.text : L"<missing>";
}

constexpr const wchar_t* kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NRX47xxAudioExt";
constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The values of a default installation of the sample package (the view: 0,
// or the 32-bit view from a WoW64 prefix).
void ExpectInstalledValues(const std::wstring& folder, REGSAM view) {
  EXPECT_EQ(L"\"" + folder + L"velpanel.exe\" -boot", RegText(kRunKey, L"velpanel", view));
  EXPECT_EQ(L"\"" + folder + L"veluninst.exe\"", RegText(kUninstallKey, L"UninstallString", view));
  EXPECT_EQ(folder + L"veluninst.exe", RegText(kUninstallKey, L"DisplayIcon", view));
  EXPECT_EQ(L"NRX 7.1 USB Audio Software", RegText(kUninstallKey, L"DisplayName", view));
  EXPECT_EQ(L"NRX Audio Labs", RegText(kUninstallKey, L"Publisher", view));
  wchar_t version[vel::kFileVersionTextLength] = {};
  vel::GetFileVersionString((BinFolder() + L"velsetup.exe").c_str(), version);
  EXPECT_EQ(version, RegText(kUninstallKey, L"DisplayVersion", view));
  // The service's fifteen command lines.
  vel::testing::ExpectServiceCommandLines(folder, view);
}

// Every file and tree of a default installation of the sample package.
void ExpectInstalledFiles(const std::wstring& folder, const std::wstring& package, const wchar_t* manual) {
  const std::wstring bin = BinFolder();
  EXPECT_TRUE(SameBytes(bin + L"velpanel.exe", folder + L"velpanel.exe"));
  EXPECT_TRUE(SameBytes(bin + L"veluninst.exe", folder + L"veluninst.exe"));
  EXPECT_TRUE(SameBytes(bin + L"veleffect.exe", folder + L"Plugin\\veleffect\\veleffect.exe"));
  EXPECT_TRUE(SameBytes(bin + L"velvoice.exe", folder + L"Plugin\\velvoice\\velvoice.exe"));
  for (const wchar_t* tree : {L"Skin\\", L"Language\\", L"Plugin\\"})
    ExpectTreeCopied(package + tree, folder + tree);
  ExpectTreeCopied(package + L"Manual\\" + manual + L"\\", folder + L"Manual\\" + manual + L"\\");
  for (const wchar_t* file : {L"AudioConfig.cfg", L"AudioPanel.ico", L"bee.wav", L"DLLNX_UsbAudio47xx_x32.dll"})
    EXPECT_TRUE(SameBytes(package + file, folder + file)) << ToUtf8(file);
  EXPECT_TRUE(SameBytes(vel::testing::SourceFolder() + L"standins\\msuhandler\\update-package.dat",
                        SystemFolder() + L"Windows6.1-KB3033929-x64.msu"));
}

// The Start-menu shortcuts of an installation of the sample package in
// Deutsch, in `programs` (the shortcut folder, with a final backslash); the
// control panel's only when it is named.
void ExpectStartMenuShortcuts(const std::wstring& programs, const std::wstring& folder, bool panel = true) {
  if (panel) {
    EXPECT_EQ(folder + L"velpanel.exe", vel::testing::ShortcutTarget(programs + L"NRX Audio Control Panel.lnk"));
  }
  EXPECT_EQ(folder + L"veluninst.exe", vel::testing::ShortcutTarget(programs + L"Uninstall NRX Audio.lnk"));
  EXPECT_EQ(folder + L"Manual\\Deutsch\\Benutzerhandbuch.html",
            vel::testing::ShortcutTarget(programs + L"NRX Audio User Manual.lnk"));
}

TEST(SetupProgram, FirstInstallationInDeutsch) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_wizard_win32)";
  const std::wstring bin = BinFolder();
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  wchar_t version[vel::kFileVersionTextLength] = {};
  vel::GetFileVersionString((bin + L"velsetup.exe").c_str(), version);
  const std::wstring versionText = std::wstring(L" (V") + version + L")";

  WizardScript script = InDeutsch();
  script.clickFinish = true;
  script.onLanguagePage = [&](HWND wizard, HWND background) {
    // The background covers the screen (the sample package sets no size),
    // the wizard sits centred above it, owned by it.
    RECT r{};
    GetWindowRect(background, &r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.bottom);
    GetWindowRect(wizard, &r);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
    EXPECT_EQ(background, GetWindow(wizard, GW_OWNER));
    // English, the sample package's stored language, with two to pick from.
    EXPECT_EQ(L"NRX 7.1 USB Audio Setup" + versionText, Text(wizard));
    EXPECT_NE(nullptr, Child(wizard, L"Button", L"Next >"));
    EXPECT_NE(nullptr, Child(wizard, L"Button", L"Cancel"));
    EXPECT_EQ(2, SendMessageW(Child(wizard, L"ComboBox"), CB_GETCOUNT, 0, 0));
    Keep(background, L"setup-background", background);
    Keep(wizard, L"setup-wizard-language", background);
  };
  script.onFinishPage = [&](HWND wizard, HWND background) {
    EXPECT_EQ(L"NRX 7.1 USB Audio Installation" + versionText, Text(wizard));
    Keep(wizard, L"setup-wizard-finish", background);
  };
  const std::string serviceLogBefore = vel::testing::ReadFileBytes(SystemFolder() + L"Quorlane.log");
  WizardRun run = RunWizard(bin + L"velsetup.exe", script);
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());

  // The steps in order; the package asks for no Windows update.
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());
  // The bar rose through the steps' values before the finish page.
  std::printf("bar positions seen: %s\n", ::testing::PrintToString(run.positions).c_str());
  EXPECT_EQ(98, run.finalPosition);
  int intermediate = 0;
  for (int position : run.positions) {
    if (position > 1 && position < 98) ++intermediate;
  }
  EXPECT_GT(intermediate, 0) << ::testing::PrintToString(run.positions);
  EXPECT_TRUE(std::is_sorted(run.positions.begin(), run.positions.end()))
      << ::testing::PrintToString(run.positions);
  // Only the tip box.
  EXPECT_EQ((std::vector<std::wstring>{
                L"Install: Falls Ihr Virenschutz nach dem Audiotreiber fragt lassen Sie die Installation bitte zu."}),
            run.Boxes());
  EXPECT_NE(std::wstring::npos, run.Log().find(L"##### Background picture = " + bin + L"Skin\\" +
                                               vel::ResolutionFolderForArea(vel::ScreenArea()) + L"Background.png"));

  // Finish started the installed control panel through the service.
  EndPanelStartedByService(serviceLogBefore);

  ExpectInstalledFiles(folder, bin, L"Deutsch");
  EXPECT_FALSE(Exists(folder + L"Manual\\English"));
  ExpectInstalledValues(folder, 0);
  EXPECT_TRUE(SameBytes(bin + L"Kelvad.sys", SystemFolder() + L"drivers\\Kelvad.sys"));
  EXPECT_TRUE(SameBytes(bin + L"Quorlane.exe", SystemFolder() + L"Quorlane.exe"));
  HKEY driver = nullptr;
  EXPECT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", 0, KEY_READ, &driver));
  if (driver) RegCloseKey(driver);
  vel::testing::ServiceState service = vel::testing::QueryService(L"Quorlane");
  EXPECT_TRUE(service.exists);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), service.state);

  // The per-user folder, with the language picked.
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  wchar_t stored[64] = {};
  GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", stored, 64,
                           (std::wstring(appData) + L"\\NRX 47xx Audio\\AudioConfig.cfg").c_str());
  EXPECT_STREQ(L"Deutsch", stored);
  // The groups that the effect switcher reads.
  EXPECT_EQ(2u, vel::testing::ReadGroupValues(kUsbDeviceIdGroup).numbered.size());
  EXPECT_EQ(1u, vel::testing::ReadGroupValues(kHidDeviceIdGroup).numbered.size());

  // The shortcuts resolve to what was installed.
  ExpectStartMenuShortcuts(vel::testing::Folder(CSIDL_COMMON_PROGRAMS) + L"\\NRX 7.1 USB Audio\\", folder);
  EXPECT_EQ(folder + L"velpanel.exe",
            vel::testing::ShortcutTarget(vel::testing::Folder(CSIDL_DESKTOPDIRECTORY) + L"\\NRX Audio Control Panel.lnk"));
}

// The per-user configuration file is a second name (a hard link) of a file
// elsewhere, which its user may not write (ctest setup_user_file_two_names_win32):
// the language picked is not written into it, the log says why, and the
// installation goes on as always, with the manual of the language picked.
TEST(SetupProgramUserFileWithTwoNames, LanguageIsNotWrittenThroughIt) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_user_file_two_names_win32)";
  const std::wstring bin = BinFolder();
  vel::testing::TempFolder outside;
  const std::wstring target = outside.File(L"Protected.cfg");
  ASSERT_TRUE(CopyFileW((bin + L"AudioConfig.cfg").c_str(), target.c_str(), FALSE));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Language", L"DefaultLanguage", L"English", target.c_str()));
  const std::string protectedBytes = vel::testing::ReadFileBytes(target);
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  const std::wstring userFolder = std::wstring(appData) + L"\\NRX 47xx Audio\\";
  ASSERT_TRUE(CreateDirectoryW(userFolder.c_str(), nullptr));
  ASSERT_TRUE(CreateHardLinkW((userFolder + L"AudioConfig.cfg").c_str(), target.c_str(), nullptr));

  WizardRun run = RunWizard(bin + L"velsetup.exe", InDeutsch());
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(protectedBytes, vel::testing::ReadFileBytes(target));
  EXPECT_NE(std::wstring::npos,
            run.Log().find(L"***** " + userFolder +
                           L"AudioConfig.cfg has more than one name: the language choice is not kept *****\n"))
      << ToUtf8(run.Log());
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());
  EXPECT_EQ(1u, run.Boxes().size()) << ToUtf8(run.Log());  // the tip only
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  ExpectInstalledFiles(folder, bin, L"Deutsch");
  EXPECT_FALSE(Exists(folder + L"Manual\\English"));
  ExpectInstalledValues(folder, 0);
}

// Where the desktop shortcut goes stands a second name (a hard link) of a file
// elsewhere, which the desktop's user may not write (ctest
// setup_desktop_link_two_names_win32): the shortcut is not written into it,
// the log names the shortcut, and everything else is installed as always.
TEST(SetupProgramDesktopShortcutWithTwoNames, ShortcutIsNotWrittenThroughIt) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_desktop_link_two_names_win32)";
  const std::wstring bin = BinFolder();
  vel::testing::TempFolder outside;
  const std::string protectedBytes = "[Protected]\r\nkept=1\r\n";
  const std::wstring target = outside.Write(L"Protected.cfg", protectedBytes);
  const std::wstring desktopLink = vel::testing::Folder(CSIDL_DESKTOPDIRECTORY) + L"\\NRX Audio Control Panel.lnk";
  ASSERT_TRUE(CreateHardLinkW(desktopLink.c_str(), target.c_str(), nullptr)) << GetLastError();

  WizardRun run = RunWizard(bin + L"velsetup.exe", InDeutsch());
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(protectedBytes, vel::testing::ReadFileBytes(target));
  EXPECT_NE(std::wstring::npos,
            run.Log().find(L"***** " + desktopLink + L" has more than one name: shortcut not saved *****\n"))
      << ToUtf8(run.Log());
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());
  EXPECT_EQ(1u, run.Boxes().size()) << ToUtf8(run.Log());  // the tip only
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  ExpectInstalledFiles(folder, bin, L"Deutsch");
  ExpectInstalledValues(folder, 0);
  const std::wstring programs = vel::testing::Folder(CSIDL_COMMON_PROGRAMS) + L"\\NRX 7.1 USB Audio\\";
  ExpectStartMenuShortcuts(programs, folder);
}

// A shortcut folder of two levels, a vendor's above the product's (ctest
// setup_shortcut_folder_levels_win32): both are made and every Start-menu
// shortcut lands in the lower one.
TEST(SetupProgramShortcutFolderOfTwoLevels, EveryShortcutIsMade) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_shortcut_folder_levels_win32)";
  PackageCopy package;
  package.SetValue(L"Install", L"ShortcutFolderName", L"NRX Audio Labs\\NRX 7.1 USB Audio");
  WizardRun run = RunWizard(package.Setup(), InDeutsch());
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  const std::wstring programs =
      vel::testing::Folder(CSIDL_COMMON_PROGRAMS) + L"\\NRX Audio Labs\\NRX 7.1 USB Audio\\";
  ExpectStartMenuShortcuts(programs, folder);
  EXPECT_EQ(std::wstring::npos, run.Log().find(L"Save Shortcut FAIL")) << ToUtf8(run.Log());
}

// A shortcut name is optional (ctest setup_no_app_shortcut_win32): without
// the control panel's, neither its Start-menu nor its desktop shortcut is
// made, the log says so, and everything else is installed as always.
TEST(SetupProgramWithoutAppShortcut, EverythingElseIsInstalled) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_no_app_shortcut_win32)";
  PackageCopy package;
  package.SetValue(L"Install", L"AppShortcutName", L"");
  WizardRun run = RunWizard(package.Setup(), InDeutsch());
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());
  EXPECT_EQ(1u, run.Boxes().size()) << ToUtf8(run.Log());  // the tip only
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  ExpectInstalledFiles(folder, package.folder.Path(), L"Deutsch");
  ExpectInstalledValues(folder, 0);
  const std::wstring programs = vel::testing::Folder(CSIDL_COMMON_PROGRAMS) + L"\\NRX 7.1 USB Audio\\";
  const std::wstring desktop = vel::testing::Folder(CSIDL_DESKTOPDIRECTORY) + L"\\";
  EXPECT_FALSE(Exists(programs + L".lnk"));
  EXPECT_FALSE(Exists(desktop + L".lnk"));
  ExpectStartMenuShortcuts(programs, folder, false);
  EXPECT_NE(std::wstring::npos, run.Log().find(L"##### no shortcut without a name: " + folder + L"velpanel.exe #####\n"))
      << ToUtf8(run.Log());
}

// A prefix made just before (ctest setup_wizard_just_made_win32): its service
// manager is still settling, may not list the service right after its
// registration run and may not report it running right after the start. The
// installation goes through all the same; what the service manager said is
// in the log.
TEST(SetupProgramJustMadePrefix, InstallationCompletes) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a prefix made just before (ctest setup_wizard_just_made_win32)";
  const std::wstring bin = BinFolder();
  WizardRun run = RunWizard(bin + L"velsetup.exe", InDeutsch());
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());
  EXPECT_EQ(1u, run.Boxes().size()) << ToUtf8(run.Log());  // the tip only
  EXPECT_NE(std::wstring::npos, run.Log().find(L"##### Service Quorlane after the registration run: "));
  EXPECT_NE(std::wstring::npos, run.Log().find(L"##### Service Quorlane after the start: "));
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  ExpectInstalledFiles(folder, bin, L"Deutsch");
  ExpectInstalledValues(folder, 0);
  EXPECT_TRUE(vel::testing::QueryService(L"Quorlane").exists);
}

// DLLs of the names that the installer binds on first use, planted beside a
// copy of it in its package (a downloads folder), through a whole
// installation: none is loaded from beside the installer, and the common
// controls, which the wizard binds when it makes its first native control,
// come from the system folder. The installer refers to hid.dll, dsound.dll and
// winmm.dll only through the device table's real functions and to msimg32.dll
// only through picture drawing that its pages do not use, so an installation
// binds none of them (support's DelayLoadHook test binds each of them through
// the same hook). Two names are not planted, because Wine itself takes them
// from beside the program before the installer's code runs, where Windows
// does not: setupapi.dll, one of the KnownDLLs that Windows always maps from
// the system folder (Wine keeps no such list), and version.dll, which Wine's
// own user32.dll imports.
TEST(SetupProgramPlantedDlls, SystemDllsComeFromTheSystemFolder) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_planted_dlls_win32)";
  PackageCopy package;
  const std::vector<std::wstring> planted = {L"comctl32.dll", L"hid.dll",     L"dsound.dll",
                                             L"winmm.dll",    L"msimg32.dll", L"uxtheme.dll"};
  for (const std::wstring& dll : planted)
    ASSERT_TRUE(CopyFileW((BinFolder() + L"velplanted.dll").c_str(), package.folder.File(dll).c_str(), FALSE));
  WizardScript script;
  script.debugcatchOptions = L"--loads";
  WizardRun run = RunWizard(package.Setup(), script);
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(kStepsWithPlugins, run.Steps()) << ToUtf8(run.Log());

  const std::vector<std::wstring> loads = vel::testing::LoadedDlls(run.run);
  std::wstring all;
  for (const std::wstring& path : loads) all += path + L"\n";
  EXPECT_FALSE(vel::testing::FoldersOf(loads, L"comctl32.dll").empty()) << ToUtf8(all);
  for (const std::wstring& dll : planted) {
    SCOPED_TRACE(ToUtf8(dll));
    for (const std::wstring& folder : vel::testing::FoldersOf(loads, dll))
      EXPECT_EQ(0, _wcsicmp(folder.c_str(), SystemFolder().c_str())) << ToUtf8(folder) << "\n" << ToUtf8(all);
  }
}

TEST(SetupProgramWithoutVendorLibrary, StopsAtTheSupportFiles) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_no_vendor_library_win32)";
  PackageCopy package;
  DeleteFileW(package.folder.File(L"DLLNX_UsbAudio47xx_x32.dll").c_str());
  WizardScript script;
  script.onFinishPage = [](HWND wizard, HWND background) { Keep(wizard, L"setup-wizard-failed", background); };
  WizardRun run = RunWizard(package.Setup(), script);
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ((std::vector<std::string>{"STEP1", "STEP2", "STEP3", "STEP4", "STEP5"}), run.Steps());
  const std::wstring failure = L"Setup could not complete the installation.(Code = 0x80000005)";
  const std::vector<std::wstring> boxes = run.Boxes();
  ASSERT_EQ(2u, boxes.size()) << ToUtf8(run.Log());
  EXPECT_EQ(L"Install: " + failure, boxes[1]);
  EXPECT_EQ(80, run.finalPosition);
  // What came before stays; nothing after the support files.
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  EXPECT_TRUE(Exists(folder + L"velpanel.exe"));
  EXPECT_FALSE(Exists(folder + L"DLLNX_UsbAudio47xx_x32.dll"));
  EXPECT_FALSE(Exists(folder + L"Manual"));
  EXPECT_FALSE(Exists(folder + L"Plugin"));
}

// A name of the package's configuration that leads out of its folder, to a
// file beside the package: the installer ends by itself before it writes
// anything, and its log names the key.
TEST(SetupProgramNameOutsideThePackage, EndsBeforeItWritesAnything) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_name_outside_win32)";
  PackageCopy package;
  const std::wstring outside = package.folder.Path() + L"..\\evil.ico";
  ASSERT_TRUE(CopyFileW(package.folder.File(L"AudioPanel.ico").c_str(), outside.c_str(), FALSE));
  package.SetValue(L"Install", L"InstallIconFileName", L"..\\evil.ico");
  const vel::testing::CaughtRun run = vel::testing::RunUnderDebugCatch(L"\"" + package.Setup() + L"\"", 60000);
  DeleteFileW(outside.c_str());
  std::wstring log;
  for (const std::wstring& s : run.strings) log += s;
  EXPECT_EQ(0, run.exitCode) << "124: still running after 60 s\n" << ToUtf8(log);
  EXPECT_NE(std::wstring::npos, log.find(L"[Install] InstallIconFileName = \"..\\evil.ico\"")) << ToUtf8(log);
  EXPECT_FALSE(Exists(ProgramFilesFolder() + L"\\evil.ico"));
  EXPECT_FALSE(Exists(ProgramFilesFolder() + L"\\NRX 47xx Audio"));
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  EXPECT_FALSE(Exists(std::wstring(appData) + L"\\NRX 47xx Audio"));
  EXPECT_FALSE(vel::testing::ReadGroupValues(kUsbDeviceIdGroup).exists);
  EXPECT_FALSE(vel::testing::ReadGroupValues(kHidDeviceIdGroup).exists);
  EXPECT_FALSE(vel::testing::QueryService(L"Quorlane").exists);
}

TEST(SetupProgramTwice, SecondInstallationReplacesAndKeepsTheUsersFile) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh prefix (ctest setup_twice_win32)";
  PackageCopy package;
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  WizardRun first = RunWizard(package.Setup(), WizardScript{});
  ASSERT_TRUE(first.finishPage) << ToUtf8(first.Log());
  ASSERT_EQ(2u, vel::testing::ReadGroupValues(kUsbDeviceIdGroup).numbered.size());

  // The package now accepts one device; the user has picked a skin of
  // their own; the installed panel was damaged.
  WritePrivateProfileStringW(L"USB_VID_PID", L"2", nullptr, package.folder.File(L"AudioConfig.cfg").c_str());
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  const std::wstring userConfig = std::wstring(appData) + L"\\NRX 47xx Audio\\AudioConfig.cfg";
  ASSERT_TRUE(WritePrivateProfileStringW(L"Skin", L"DefaultSkin", L"Mine", userConfig.c_str()));
  ASSERT_EQ(0, vel::WriteBufferToFile(folder + L"velpanel.exe", "old", 3));
  const std::wstring serviceLog = SystemFolder() + L"Quorlane.log";
  const std::string logBefore = vel::testing::ReadFileBytes(serviceLog);

  // Finish starts the control panel with its own path as the argument: a
  // recorder takes the installed panel's place once it is checked.
  vel::testing::TempFolder temp;
  vel::testing::ScopedEnvironment record(L"VEL_LAUNCH_RECORD", temp.File(L"launch.txt").c_str());
  WizardScript script;
  script.clickFinish = true;
  script.onFinishPage = [&](HWND, HWND) {
    // The programs are this build's again.
    ExpectInstalledFiles(folder, package.folder.Path(), L"English");
    EXPECT_TRUE(CopyFileW((BinFolder() + L"setup_launch_recorder.exe").c_str(), (folder + L"velpanel.exe").c_str(),
                          FALSE));
  };
  WizardRun second = RunWizard(package.Setup(), script);
  ASSERT_TRUE(second.finishPage) << ToUtf8(second.Log());
  std::string launched;
  EXPECT_TRUE(WaitFor([&] {
    launched = vel::testing::ReadFileBytes(temp.File(L"launch.txt"));
    return !launched.empty();
  }));
  EXPECT_EQ(ToUtf8(L"\"" + folder + L"velpanel.exe\" " + folder + L"velpanel.exe"), launched);
  EXPECT_EQ(98, second.finalPosition);
  EXPECT_EQ(1u, second.Boxes().size()) << ToUtf8(second.Log());  // the tip only

  // The stale group value is gone.
  vel::testing::GroupValues usb = vel::testing::ReadGroupValues(kUsbDeviceIdGroup);
  EXPECT_EQ(1u, usb.numbered.size());
  EXPECT_EQ(usb.names.end(), std::find(usb.names.begin(), usb.names.end(), L"2"));
  // The user's file is kept.
  wchar_t skin[64] = {};
  GetPrivateProfileStringW(L"Skin", L"DefaultSkin", L"", skin, 64, userConfig.c_str());
  EXPECT_STREQ(L"Mine", skin);
  // The running service heard of the setup, stopped and runs again.
  const std::string cycle = vel::testing::ReadFileBytes(serviceLog).substr(logBefore.size());
  const size_t setup = cycle.find("control 128"), stopped = cycle.find("state stopped"),
               running = cycle.find("state running", stopped == std::string::npos ? 0 : stopped);
  EXPECT_NE(std::string::npos, setup) << cycle;
  EXPECT_NE(std::string::npos, stopped) << cycle;
  EXPECT_NE(std::string::npos, running) << cycle;
  EXPECT_LT(setup, stopped);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), vel::testing::QueryService(L"Quorlane").state);
  ExpectInstalledValues(folder, 0);
}

// A 32-bit installer on 64-bit Windows (ctest setup_on_64bit).
TEST(SetupProgramOn64Bit, ProgramsInProgramFilesX86DriverAndServiceNative) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh WoW64 prefix (ctest setup_on_64bit)";
  const std::wstring bin = BinFolder();
  const std::wstring folder = ProgramFilesFolder() + L"\\NRX 47xx Audio\\";
  ASSERT_NE(std::wstring::npos, folder.find(L"\\Program Files (x86)\\")) << ToUtf8(folder);
  WizardRun run = RunWizard(bin + L"velsetup.exe", WizardScript{});
  ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
  EXPECT_EQ(98, run.finalPosition);
  EXPECT_EQ(1u, run.Boxes().size()) << ToUtf8(run.Log());

  ExpectInstalledFiles(folder, bin, L"English");
  ExpectInstalledValues(folder, KEY_WOW64_32KEY);
  // Nothing of it in the 64-bit view.
  for (const std::wstring& key : {std::wstring(kUninstallKey), std::wstring(L"SOFTWARE\\NRX 47xx Software"),
                                  L"SOFTWARE\\" + std::wstring(kUsbDeviceIdGroup)}) {
    HKEY opened = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened))
        << ToUtf8(key);
    if (opened) RegCloseKey(opened);
  }
  EXPECT_EQ(L"<missing>", RegText(kRunKey, L"velpanel", KEY_WOW64_64KEY));
  // The x64 driver and service in the native System32, none in the 32-bit one.
  PVOID redirection = nullptr;
  ASSERT_TRUE(::DisableWow64Redirection(&redirection));
  const bool driver = SameBytes(bin + L"x64\\Kelvad.sys", SystemFolder() + L"drivers\\Kelvad.sys");
  const bool service = SameBytes(bin + L"x64\\Quorlane.exe", SystemFolder() + L"Quorlane.exe");
  ::RevertWow64Redirection(redirection);
  EXPECT_TRUE(driver);
  EXPECT_TRUE(service);
  EXPECT_FALSE(Exists(SystemFolder() + L"Quorlane.exe"));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), vel::testing::QueryService(L"Quorlane").state);
}

// 64-bit Windows 7 with a service pack, a package that asks for the Windows
// update (ctest setup_windows_update): present, missing with a handler for
// the package, missing without one.
TEST(SetupProgramWindowsUpdate, RunsThePackageOnlyWhereTheUpdateIsMissing) {
  if (!InFreshPrefix()) GTEST_SKIP() << "runs in a fresh WoW64 prefix (ctest setup_windows_update)";
  PackageCopy package;
  package.SetValue(L"Install", L"InstallWindowsKB", L"1");
  // Windows 7 SP1 for the installer only.
  HKEY version = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\velsetup.exe", 0, nullptr,
                                           0, KEY_ALL_ACCESS, nullptr, &version, nullptr));
  RegSetValueExW(version, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"win7"), 10);
  RegCloseKey(version);
  const std::wstring store =
      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\"
      L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1";
  const std::wstring tip = L"Install: Setup will now install a Windows update that the driver needs.";
  const std::string missingLine = "***** Service pack KDB3033929 not EXIST! *****";
  vel::testing::TempFolder logs;
  const std::wstring handlerLog = logs.File(L"handler.log");

  {
    SCOPED_TRACE("the update is present");
    HKEY planted = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, store.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &planted, nullptr));
    RegCloseKey(planted);
    WizardRun run = RunWizard(package.Setup(), WizardScript{});
    ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
    EXPECT_EQ("STEP10", run.Steps().back());
    EXPECT_EQ(std::string::npos, ToUtf8(run.Log()).find(missingLine));
    EXPECT_EQ(1u, run.Boxes().size()) << ToUtf8(run.Log());
    EXPECT_EQ(100, run.finalPosition);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, store.c_str(), KEY_WOW64_64KEY, 0);
  }
  {
    SCOPED_TRACE("missing, the package has a handler");
    vel::testing::PackageHandlerType handler(L".msu", handlerLog, 500);
    WizardRun run = RunWizard(package.Setup(), WizardScript{});
    ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
    EXPECT_NE(std::string::npos, ToUtf8(run.Log()).find(missingLine));
    const std::vector<std::wstring> boxes = run.Boxes();
    ASSERT_EQ(2u, boxes.size()) << ToUtf8(run.Log());
    EXPECT_EQ(tip, boxes[1]);
    EXPECT_EQ(100, run.finalPosition);
    // The handler was given the package that the installer wrote, and the
    // installer waited for it.
    const std::wstring opened = vel::testing::FromUtf8(vel::testing::ReadFileBytes(handlerLog));
    ASSERT_EQ(0u, opened.rfind(L"opened ", 0)) << ToUtf8(opened);
    const std::wstring path = opened.substr(7, opened.find(L"\r\n") - 7);
    EXPECT_NE(std::wstring::npos, path.find(L"\\Windows6.1-KB3033929-x64.msu")) << ToUtf8(path);
    EXPECT_TRUE(SameBytes(vel::testing::SourceFolder() + L"standins\\msuhandler\\update-package.dat", path));
  }
  {
    SCOPED_TRACE("missing, nothing opens the package");
    WizardRun run = RunWizard(package.Setup(), WizardScript{});
    ASSERT_TRUE(run.finishPage) << ToUtf8(run.Log());
    const std::vector<std::wstring> boxes = run.Boxes();
    ASSERT_EQ(3u, boxes.size()) << ToUtf8(run.Log());
    EXPECT_EQ(tip, boxes[1]);
    EXPECT_EQ(L"Install: Setup could not complete the installation.(Code = 0x80000006)", boxes[2]);
    EXPECT_NE(std::wstring::npos, run.Log().find(L"***** TMainForm::Install_KB3033929 (0x80000601) *****"));
    EXPECT_EQ(98, run.finalPosition);
  }
}

// A 32-bit installer on 64-bit Windows writes its groups in the 32-bit view,
// where the system's 32-bit readers look (ctest setup_wow64).
TEST(SetupGroupsWow64, GroupsLieInThe32BitViewOnly) {
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (!wow64) GTEST_SKIP() << "not a 32-bit process on 64-bit Windows";
  const std::wstring group = L"NRX USB DeviceId Group";
  CDeviceIdMgr manager(DeviceIdMatchPolicy::Installer);
  ASSERT_EQ(0, vel::setup::RegisterDeviceIdGroupFrom(manager, BinFolder() + L"AudioConfig.cfg", L"USB_VID_PID",
                                                     group));
  const std::wstring path = L"SOFTWARE\\" + group;
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key));
  RegCloseKey(key);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\WOW6432Node\\" + group).c_str(), 0,
                                         KEY_READ | KEY_WOW64_64KEY, &key));
  RegCloseKey(key);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key));
  // The group's reader finds it.
  CDeviceIdMgr reader;
  EXPECT_EQ(0, reader.GetDeviceIdGroupFromRegistry(group));
  EXPECT_EQ(2u, reader.GetEntryCount());
}

}  // namespace
