// The wizard on a small setup package: device-ID groups, per-user seeding,
// the language list and texts, the AntivirusTip, and the installing state
// with a held install thread. HKEY_LOCAL_MACHINE and APPDATA point at private
// places for each test.
#include "setup/SetupMainForm.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "setup/BackgroundForm.h"
#include "setup/SetupTestPackage.h"
#include "support/UserFolder.h"
#include "ui/Application.h"

namespace {

using vel::testing::ReadFileBytes;
using vel::testing::ReadGroupValues;

// Handles the queued messages until `done` holds (false after the time).
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Application->ProcessMessages();
    Sleep(5);
  }
  return true;
}

// A wizard whose install thread waits until the test lets it go.
class THeldWizard : public TMainForm {
 public:
  THeldWizard(TComponent* owner, TBackgroundForm* background, const std::wstring& path)
      : TMainForm(owner, background, path), release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~THeldWizard() override { CloseHandle(release); }
  void Install() override {
    started = true;
    WaitForSingleObject(release, 20000);
  }
  HANDLE release;
  volatile bool started = false;
};

// A wizard whose install thread cannot be started.
class TThreadlessWizard : public TMainForm {
 public:
  using TMainForm::TMainForm;
  bool installed = false;
  void Install() override { installed = true; }

 protected:
  HANDLE StartInstallThread() override {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
};

// A wizard whose install fails with an error the sequence does not catch.
class TThrowingWizard : public TMainForm {
 public:
  using TMainForm::TMainForm;
  void Install() override { throw vel::PlatformError(L"Broken install"); }
};

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override { Application->Initialize(); }
  void TearDown() override {
    if (wizard) wizard->Free();
    if (background) background->Free();
    DropQuit();
  }
  // FormShow ends the installer with WM_QUIT; the tests' own loop must not see it.
  bool DropQuit() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }

  template <class W = TMainForm>
  W* Show() {
    background = New<TBackgroundForm>(Application, pkg.ProgramPath());
    W* w = New<W>(Application, background, pkg.ProgramPath());
    wizard = w;
    background->Show();  // shows the wizard
    return w;
  }

  std::wstring UserFolder() const { return appData.Path() + L"VelSetupTest\\"; }
  void StoreLanguage(const char* name) {
    appData.Write(L"VelSetupTest\\AudioConfig.cfg", std::string("[Language]\r\nDefaultLanguage=") + name + "\r\n");
  }
  std::wstring StoredLanguage() {
    wchar_t value[128] = {};
    GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"<none>", value, 128,
                             (UserFolder() + L"AudioConfig.cfg").c_str());
    return value;
  }

  vel::testing::LocalMachineRedirect hklm;
  vel::testing::SetupPackage pkg;
  vel::testing::TempFolder appData;
  vel::testing::ScopedEnvironment env{L"APPDATA", appData.Path().substr(0, appData.Path().size() - 1).c_str()};
  TBackgroundForm* background = nullptr;
  TMainForm* wizard = nullptr;
};

TEST_F(Wizard, ConstructionGathersWhatTheInstallNeeds) {
  vel::testing::LogCapture log;
  background = New<TBackgroundForm>(Application, pkg.ProgramPath());
  wizard = New<TMainForm>(Application, background, pkg.ProgramPath());
  EXPECT_TRUE(log.Contains(L"\n==> TMainForm::TMainForm\n")) << log.Text();
  EXPECT_EQ(pkg.folder.Path(), wizard->m_Config.SourceFolderFullPath);
  EXPECT_EQ(L"Test Audio", Application->Title.Get());
  EXPECT_NE(nullptr, wizard->Icon->Handle());
  const vel::UninstallEntry& u = wizard->m_UninstallEntry;
  EXPECT_EQ(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NRX47xxAudioExt", u.keyPath);
  EXPECT_EQ(L"Test Audio Software", u.displayName);
  EXPECT_EQ(L"\"" + wizard->m_Config.InstallFolderFullPath + L"veluninst.exe\"", u.uninstallString);
  EXPECT_EQ(wizard->m_Config.InstallFolderFullPath + L"veluninst.exe", u.displayIcon);
  EXPECT_EQ(L"NRX Audio Labs", u.publisher);
  EXPECT_GE(wizard->m_iOsFamily, 0);
  // Nothing taken from the background window until the wizard is shown.
  EXPECT_EQ(0, wizard->m_iInstallWindowsKB);
  EXPECT_TRUE(wizard->m_bPlugin);
  EXPECT_EQ(wizard, background->Wizard);
}

TEST_F(Wizard, ShowWritesBothGroupsAndTakesTheBackgroundSettings) {
  const std::wstring config = pkg.folder.File(L"AudioConfig.cfg");
  WritePrivateProfileStringW(L"Install", L"BackgroundWidth", L"640", config.c_str());
  WritePrivateProfileStringW(L"Install", L"BackgroundHeight", L"400", config.c_str());
  Show();
  EXPECT_FALSE(DropQuit());
  EXPECT_EQ(2u, ReadGroupValues(kUsbDeviceIdGroup).numbered.size());
  EXPECT_EQ(1u, ReadGroupValues(kHidDeviceIdGroup).numbered.size());
  EXPECT_EQ(2u, wizard->m_UsbDeviceIdMgr.GetEntryCount());
  EXPECT_EQ(1, wizard->m_iInstallWindowsKB);  // missing: 1
  EXPECT_FALSE(wizard->m_bPlugin);            // no [Plugin] section
  RECT r{};
  GetWindowRect(background->Handle, &r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(640, r.right);
  EXPECT_EQ(400, r.bottom);
  // The wizard centred on the screen, above its background.
  GetWindowRect(wizard->Handle, &r);
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
  EXPECT_EQ(background->Handle, GetWindow(wizard->Handle, GW_OWNER));
}

TEST_F(Wizard, GroupThatDoesNotLoadEndsTheInstaller) {
  struct Case {
    bool usb, hid;
    bool usbWritten;
    const wchar_t* logged;
  } cases[] = {{true, false, true, L"[HID_VID_PID]"}, {false, true, false, L"[USB_VID_PID]"}};
  for (const Case& c : cases) {
    pkg.WriteConfig(c.usb ? pkg.Section("USB_VID_PID", {L"UsbMi00"}) : "",
                    c.hid ? pkg.Section("HID_VID_PID", {L"UsbMi03"}) : "");
    vel::testing::LogCapture log;
    Show();
    EXPECT_TRUE(DropQuit());
    EXPECT_EQ(c.usbWritten, ReadGroupValues(kUsbDeviceIdGroup).exists);
    EXPECT_FALSE(ReadGroupValues(kHidDeviceIdGroup).exists);
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    // Nothing after the groups ran: no per-user folder, no texts.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(UserFolder().c_str()));
    EXPECT_EQ(0, wizard->ComboBox->Items.Count());
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"SOFTWARE\\") + kUsbDeviceIdGroup).c_str());
  }
}

// A name of the package's configuration that would lead out of its folder,
// or a required one left empty, ends the installer as a device-ID list that
// does not load does: before anything is written, with a log line that names
// the key and its value.
TEST_F(Wizard, NameThatLeavesItsFolderEndsTheInstaller) {
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  } cases[] = {
      {L"Skin", L"SkinFolderName", L"..\\Private"},
      {L"Install", L"InstallFolderName", L""},
      {L"Language", L"LanguageFolderName", L"C:\\Language"},
      {L"Plugin", L"PluginFolderName", L"Plugin\\..\\.."},
      {L"Install", L"APPFileName", L"bin\\velpanel"},
      {L"Uninstall", L"UninstallFileName", L"../veluninst"},
      {L"Install", L"EffectAPPFileName", L".."},
      {L"Install", L"SoundEffectAPPFileName", L"..."},
      {L"Install", L"ShortcutFolderName", L"..\\Startup"},
      {L"Install", L"AppShortcutName", L"..\\Panel"},
      {L"Uninstall", L"UninstallShortcutName", L"Tools\\Uninstall"},
      // The trees are one folder each below the program's: they are copied
      // by their last part, which the installed configuration does not name.
      {L"Skin", L"SkinFolderName", L"Skins\\Main"},
      {L"Language", L"LanguageFolderName", L"Texts\\Language"},
      {L"Plugin", L"PluginFolderName", L"Plugins\\Audio"},
      {L"Install", L"UserManualShortcutName", L"Manual\\Guide"},
      {L"Install", L"InstallBackgroundFileName", L"..\\..\\Background.png"},
      {L"Uninstall", L"UninstallIconFileName", L"x:y.ico"},
      {L"Install", L"InstallIconFileName", L"..\\evil.ico"},
  };
  const std::wstring config = pkg.folder.File(L"AudioConfig.cfg");
  for (const Case& c : cases) {
    SCOPED_TRACE(vel::testing::ToUtf8(c.key));
    pkg.WriteConfig(pkg.Section("USB_VID_PID", {L"UsbMi00"}), pkg.Section("HID_VID_PID", {L"UsbMi03"}));
    ASSERT_TRUE(WritePrivateProfileStringW(c.section, c.key, c.value, config.c_str()));
    vel::testing::LogCapture log;
    Show();
    EXPECT_TRUE(DropQuit());
    EXPECT_TRUE(log.Contains(std::wstring(L"[") + c.section + L"] " + c.key + L" = \"" + c.value + L"\""))
        << vel::testing::ToUtf8(log.Text());
    EXPECT_FALSE(ReadGroupValues(kUsbDeviceIdGroup).exists);
    EXPECT_FALSE(ReadGroupValues(kHidDeviceIdGroup).exists);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(UserFolder().c_str()));
    EXPECT_EQ(0, wizard->ComboBox->Items.Count());
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
    for (const wchar_t* group : {kUsbDeviceIdGroup, kHidDeviceIdGroup})
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"SOFTWARE\\") + group).c_str());
  }
}

// Names that stay inside their folders: folder names of several parts, and
// the names that may be left empty (a shortcut without a name is not made).
TEST_F(Wizard, NamesInsideTheirFoldersAreInstalled) {
  const std::wstring config = pkg.folder.File(L"AudioConfig.cfg");
  WritePrivateProfileStringW(L"Install", L"InstallFolderName", L"NRX\\VelSetupTest", config.c_str());
  WritePrivateProfileStringW(L"Install", L"ShortcutFolderName", L"NRX Audio Labs\\NRX Audio", config.c_str());
  for (const wchar_t* key : {L"EffectAPPFileName", L"SoundEffectAPPFileName", L"AppShortcutName",
                             L"UserManualShortcutName", L"InstallBackgroundFileName"})
    WritePrivateProfileStringW(L"Install", key, L"", config.c_str());
  WritePrivateProfileStringW(L"Plugin", L"PluginFolderName", L"", config.c_str());
  WritePrivateProfileStringW(L"Uninstall", L"UninstallIconFileName", L"", config.c_str());
  WritePrivateProfileStringW(L"Uninstall", L"UninstallShortcutName", L"", config.c_str());
  Show();
  EXPECT_FALSE(DropQuit());
  EXPECT_TRUE(ReadGroupValues(kUsbDeviceIdGroup).exists);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((appData.Path() + L"NRX\\VelSetupTest\\").c_str()));
}

TEST_F(Wizard, LanguageListAndStoredDefault) {
  struct Case {
    const char* stored;  // null: no per-user file yet
    int index;
    const wchar_t* caption;
  } cases[] = {
      {nullptr, 0, L"Installation (V)"},   {"English", 1, L"Setup (V)"},  {"Deutsch", 0, L"Installation (V)"},
      {"", 0, L"Installation (V)"},        {"Francais", 0, L"Installation (V)"},
      {"..\\..", 0, L"Installation (V)"},  {"english", 0, L"Installation (V)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    if (c.stored) StoreLanguage(c.stored);
    Show();
    // Sorted by folder name; the unmapped folder and the resolution-free
    // tree's other entries are not offered.
    EXPECT_EQ((std::vector<std::wstring>{L"Deutsch (DE)", L"English"}), wizard->ComboBox->Items.List());
    EXPECT_EQ((std::vector<std::wstring>{L"Deutsch", L"English"}), wizard->OriginalComboBox->Items.List());
    EXPECT_EQ(c.index, wizard->ComboBox->ItemIndex);
    EXPECT_EQ(c.caption, wizard->Caption.Get());
    EXPECT_EQ(wizard->OriginalComboBox->Items[c.index], wizard->m_strLanguage);
    // Showing never changes the stored choice.
    EXPECT_EQ(c.stored ? vel::testing::FromUtf8(c.stored) : std::wstring(L"<none>"), StoredLanguage());
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
    DeleteFileW((UserFolder() + L"AudioConfig.cfg").c_str());
  }
}

TEST_F(Wizard, NoLanguageRootGivesEmptyListsAndEmptyTexts) {
  StoreLanguage("..\\..");
  // A Language.ini two levels up must not be read.
  pkg.folder.Write(L"Language.ini", "[Setup]\r\nLabelTitle=Outside\r\n");
  RemoveDirectoryW(pkg.folder.File(L"Language\\Francais").c_str());
  for (const wchar_t* lang : {L"English", L"Deutsch", L"Francais"}) {
    DeleteFileW(pkg.folder.File(std::wstring(L"Language\\") + lang + L"\\Language.ini").c_str());
    RemoveDirectoryW(pkg.folder.File(std::wstring(L"Language\\") + lang).c_str());
  }
  RemoveDirectoryW(pkg.folder.File(L"Language").c_str());
  Show();
  EXPECT_EQ(0, wizard->ComboBox->Items.Count());
  EXPECT_EQ(-1, wizard->ComboBox->ItemIndex);
  EXPECT_EQ(L" (V)", wizard->Caption.Get());
  EXPECT_FALSE(wizard->SelectLangLabel->Visible);
  EXPECT_EQ(L"", wizard->NextBitBtn->Caption.Get());
}

TEST_F(Wizard, PickingALanguageChangesEveryCaptionAndStoresIt) {
  StoreLanguage("English");
  Show();
  ASSERT_EQ(1, wizard->ComboBox->ItemIndex);
  // English: "(null)" hides a label, a style and a place reach their labels.
  EXPECT_FALSE(wizard->AudioExtLabel->Visible);
  EXPECT_EQ(255, (int)wizard->SelectLangLabel->Font->Color.Get());
  EXPECT_EQ(L"Arial", wizard->SelectLangLabel->Font->Name.Get());
  EXPECT_EQ(12, wizard->SelectLangLabel->Font->Size.Get());
  EXPECT_EQ(40, wizard->RebootLabel->Left.Get());
  EXPECT_EQ(360, wizard->RebootLabel->Width.Get());
  EXPECT_EQ(L"Next >", wizard->NextBitBtn->Caption.Get());

  // The user picks Deutsch in the list.
  HWND combo = wizard->ComboBox->Handle;
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
  EXPECT_EQ(L"Weiter >", wizard->NextBitBtn->Caption.Get());
  EXPECT_EQ(L"Fertig", wizard->FinishBitBtn->Caption.Get());
  EXPECT_EQ(L"Abbrechen", wizard->CancelBitBtn->Caption.Get());
  EXPECT_EQ(L"< Zurueck", wizard->BackBitBtn->Caption.Get());
  EXPECT_EQ(L"Sprache:", wizard->SelectLangLabel->Caption.Get());
  EXPECT_EQ(L"Version", wizard->VersionLabel->Caption.Get());
  EXPECT_TRUE(wizard->AudioExtLabel->Visible);
  EXPECT_EQ(L"Erweiterung", wizard->AudioExtLabel->Caption.Get());
  EXPECT_EQ(L"Installation...", wizard->InstallLabel->Caption.Get());
  EXPECT_EQ(L"Fertig", wizard->RebootLabel->Caption.Get());
  EXPECT_EQ(L"Ja", wizard->RebootRadioButton->Caption.Get());
  EXPECT_EQ(L"Nein", wizard->NoRebootRadioButton->Caption.Get());
  EXPECT_EQ(L"Installation (V)", wizard->Caption.Get());
  wchar_t title[64] = {};
  GetWindowTextW(wizard->Handle, title, 64);
  EXPECT_STREQ(L"Installation (V)", title);
  // Deutsch leaves the style empty: English's stays.
  EXPECT_EQ(255, (int)wizard->SelectLangLabel->Font->Color.Get());
  EXPECT_EQ(L"Deutsch", StoredLanguage());
  EXPECT_EQ(L"Deutsch", wizard->m_strLanguage);
}

TEST_F(Wizard, PerUserSeedingNeverReplacesTheUsersCopies) {
  pkg.folder.Write(L"DefaultProfile.ini", "[Profile]\r\nfrom=package\r\n");
  const std::string package = ReadFileBytes(pkg.folder.File(L"AudioConfig.cfg"));
  struct Case {
    std::vector<std::pair<const wchar_t*, const char*>> before;  // user files before the run
    std::string config, profile;                                 // afterwards
  } cases[] = {
      {{}, package, "[Profile]\r\nfrom=package\r\n"},
      {{{L"1.txt", "x"}, {L"audioconfig.cfg", "user config"}}, "user config", "[Profile]\r\nfrom=package\r\n"},
      {{{L"AudioConfig.cfg", "user config"}}, "user config", "[Profile]\r\nfrom=package\r\n"},
      {{{L"DefaultProfile.ini", "user profile"}}, package, "user profile"},
  };
  for (const Case& c : cases) {
    vel::testing::TempFolder user;
    vel::testing::ScopedEnvironment appDataHere(L"APPDATA", user.Path().substr(0, user.Path().size() - 1).c_str());
    for (const auto& [name, bytes] : c.before) user.Write(std::wstring(L"VelSetupTest\\") + name, bytes);
    Show();
    const std::wstring folder = user.Path() + L"VelSetupTest\\";
    EXPECT_EQ(folder, wizard->UserFolderFullPath);
    EXPECT_EQ(c.config, ReadFileBytes(folder + L"AudioConfig.cfg"));
    EXPECT_EQ(c.profile, ReadFileBytes(folder + L"DefaultProfile.ini"));
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
  }
}

// A per-user folder that is a link may lead anywhere (the installer runs
// elevated): nothing is seeded through it, and the language is not stored
// there.
TEST_F(Wizard, PerUserFolderThatIsALinkIsRefused) {
  const std::wstring links = vel::testing::BinFolder() + L"..\\testdata\\links\\";
  const DWORD link = GetFileAttributesW((links + L"AppData\\VelSetupTest").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, link);
  ASSERT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);
  for (const wchar_t* name : {L"AudioConfig.cfg", L"DefaultProfile.ini"}) DeleteFileW((links + L"Elsewhere\\" + name).c_str());
  pkg.folder.Write(L"DefaultProfile.ini", "[Profile]\r\n");
  vel::testing::ScopedEnvironment appDataHere(L"APPDATA", (links + L"AppData").c_str());
  vel::testing::LogCapture log;
  Show();
  EXPECT_EQ(L"", wizard->UserFolderFullPath);
  EXPECT_TRUE(log.Contains(L"is a link: nothing seeded")) << vel::testing::ToUtf8(log.Text());
  HWND combo = wizard->ComboBox->Handle;
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
  for (const wchar_t* name : {L"AudioConfig.cfg", L"DefaultProfile.ini"})
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((links + L"Elsewhere\\" + name).c_str()))
        << vel::testing::ToUtf8(name);
}

// A link on a level of the way leads as far as one at the folder itself: a
// level below APPDATA (an installation folder name of two levels whose first
// is a link) and APPDATA itself are refused too, and nothing is made or
// written where they lead.
TEST_F(Wizard, PerUserFolderReachedThroughALinkIsRefused) {
  const std::wstring links = vel::testing::BinFolder() + L"..\\testdata\\links\\";
  const std::wstring elsewhere = links + L"Elsewhere\\VelSetupTest";
  const std::wstring config = pkg.folder.File(L"AudioConfig.cfg");
  pkg.folder.Write(L"DefaultProfile.ini", "[Profile]\r\n");
  struct Case {
    const wchar_t* appData;
    const wchar_t* folderName;
    const wchar_t* link;
  } cases[] = {
      {L"AppData", L"Via\\VelSetupTest", L"AppData\\Via"},
      {L"AppDataLink", L"VelSetupTest", L"AppDataLink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vel::testing::ToUtf8(c.link));
    const DWORD link = GetFileAttributesW((links + c.link).c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, link);
    ASSERT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);
    for (const wchar_t* name : {L"AudioConfig.cfg", L"DefaultProfile.ini"}) DeleteFileW((elsewhere + L"\\" + name).c_str());
    RemoveDirectoryW(elsewhere.c_str());
    WritePrivateProfileStringW(L"Install", L"InstallFolderName", c.folderName, config.c_str());
    vel::testing::ScopedEnvironment appDataHere(L"APPDATA", (links + c.appData).c_str());
    vel::testing::LogCapture log;
    Show();
    EXPECT_EQ(L"", wizard->UserFolderFullPath);
    EXPECT_TRUE(log.Contains(links + c.link + L" is a link: nothing seeded")) << vel::testing::ToUtf8(log.Text());
    HWND combo = wizard->ComboBox->Handle;
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(elsewhere.c_str()));
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
  }
}

// The installation folder name comes from the package, which its user may
// change: a name with a step of dots (which may lead out of APPDATA) ends
// the installer before the seeding, and the seeding itself refuses it too.
TEST_F(Wizard, PerUserFolderNameWithDotStepsIsRefused) {
  const std::wstring config = pkg.folder.File(L"AudioConfig.cfg");
  for (const wchar_t* name : {L"..\\VelEscaped", L"Vendor/../../VelEscaped", L"Vendor\\. \\VelEscaped"}) {
    SCOPED_TRACE(vel::testing::ToUtf8(name));
    vel::testing::TempFolder user;
    vel::testing::ScopedEnvironment appDataHere(L"APPDATA", (user.Path() + L"AppData").c_str());
    WritePrivateProfileStringW(L"Install", L"InstallFolderName", name, config.c_str());
    vel::testing::LogCapture log;
    Show();
    EXPECT_TRUE(DropQuit());
    EXPECT_EQ(L"", wizard->UserFolderFullPath);
    EXPECT_TRUE(log.Contains(L"[Install] InstallFolderName = \"" + std::wstring(name) + L"\""))
        << vel::testing::ToUtf8(log.Text());
    log.Clear();
    std::wstring seeded = L"<unset>";
    EXPECT_TRUE(vel::SeedPerUserFolder(name, pkg.folder.Path(), {L"AudioConfig.cfg"}, &seeded).empty());
    EXPECT_EQ(L"", seeded);
    EXPECT_TRUE(log.Contains(L"leads out of APPDATA, nothing seeded")) << vel::testing::ToUtf8(log.Text());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((user.Path() + L"VelEscaped").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((user.Path() + L"AppData\\VelEscaped").c_str()));
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
  }
}

// The per-user folder and every level from APPDATA down to it stay open while
// the wizard lives: none of them can be renamed (and a link put in its place)
// between the check and the writes, which still work.
TEST_F(Wizard, PerUserFolderCannotBeReplacedWhileTheWizardLives) {
  WritePrivateProfileStringW(L"Install", L"InstallFolderName", L"Vendor\\VelSetupTest",
                             pkg.folder.File(L"AudioConfig.cfg").c_str());
  Show();
  const std::wstring appDataFolder = appData.Path().substr(0, appData.Path().size() - 1);
  const std::wstring folder = appDataFolder + L"\\Vendor\\VelSetupTest";
  ASSERT_EQ(folder + L"\\", wizard->UserFolderFullPath);
  for (const std::wstring& level : {folder, appDataFolder + L"\\Vendor", appDataFolder}) {
    SCOPED_TRACE(vel::testing::ToUtf8(level));
    const BOOL moved = MoveFileW(level.c_str(), (level + L"Moved").c_str());
    const DWORD error = GetLastError();
    if (moved) MoveFileW((level + L"Moved").c_str(), level.c_str());
    EXPECT_FALSE(moved);
    if (!moved) {
      EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), error);
    }
  }
  HWND combo = wizard->ComboBox->Handle;
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
  wchar_t stored[64] = {};
  GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", stored, 64, (folder + L"\\AudioConfig.cfg").c_str());
  EXPECT_STREQ(L"English", stored);
  // The hold ends with the wizard.
  wizard->Free();
  background->Free();
  wizard = nullptr;
  background = nullptr;
  EXPECT_TRUE(MoveFileW(folder.c_str(), (folder + L"Moved").c_str()));
}

// The per-user configuration file may be a second name of a file that its
// user may not write (a hard link): the elevated wizard does not write the
// language into it, says why, and goes on as before. A plain file is written
// (PickingALanguageChangesEveryCaptionAndStoresIt).
TEST_F(Wizard, LanguageIsNotWrittenIntoAFileWithSeveralNames) {
  vel::testing::TempFolder outside;
  const std::string protectedBytes = "[Install]\r\nInstallFolderName=Protected\r\n";
  const std::wstring target = outside.Write(L"Protected.cfg", protectedBytes);
  pkg.folder.Write(L"DefaultProfile.ini", "[Profile]\r\nfrom=package\r\n");
  ASSERT_TRUE(CreateDirectoryW(UserFolder().c_str(), nullptr));
  const std::wstring userConfig = UserFolder() + L"AudioConfig.cfg";
  ASSERT_TRUE(CreateHardLinkW(userConfig.c_str(), target.c_str(), nullptr)) << GetLastError();
  vel::testing::LogCapture log;
  vel::testing::MessageBoxRecorder boxes;
  THeldWizard* w = Show<THeldWizard>();
  ASSERT_EQ(UserFolder(), w->UserFolderFullPath);

  HWND combo = w->ComboBox->Handle;
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
  EXPECT_EQ(protectedBytes, ReadFileBytes(target));
  EXPECT_TRUE(log.Contains(L"***** " + userConfig + L" has more than one name: the language choice is not kept *****\n"))
      << vel::testing::ToUtf8(log.Text());
  // The rest goes on: the texts of the pick, the seeded profile, the install.
  EXPECT_EQ(L"Setup (V)", w->Caption.Get());
  EXPECT_EQ(L"English", w->m_strLanguage);
  EXPECT_EQ("[Profile]\r\nfrom=package\r\n", ReadFileBytes(UserFolder() + L"DefaultProfile.ini"));
  SendMessageW(w->NextBitBtn->Handle, BM_CLICK, 0, 0);  // the tip
  SendMessageW(w->NextBitBtn->Handle, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return w->started; }));
  SetEvent(w->release);
  ASSERT_TRUE(PumpUntil([&] { return w->Notebook->PageIndex == 2; }));
  EXPECT_EQ(protectedBytes, ReadFileBytes(target));
}

// A per-user configuration that is gone when the language is picked (its
// seeding copy failed, or it was removed since) is made anew for the choice,
// as the write has always made a missing file.
TEST_F(Wizard, ALanguagePickMakesAMissingPerUserConfiguration) {
  Show();
  ASSERT_EQ(UserFolder(), wizard->UserFolderFullPath);
  ASSERT_TRUE(DeleteFileW((UserFolder() + L"AudioConfig.cfg").c_str())) << GetLastError();
  vel::testing::LogCapture log;
  HWND combo = wizard->ComboBox->Handle;
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
  EXPECT_EQ(L"English", StoredLanguage());
  EXPECT_FALSE(log.Contains(L"language choice is not kept")) << vel::testing::ToUtf8(log.Text());
}

TEST_F(Wizard, WithoutAppDataThePerUserStepsAreSkipped) {
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L""}) {
    vel::testing::ScopedEnvironment noAppData(L"APPDATA", value);
    vel::testing::LogCapture log;
    Show();
    EXPECT_EQ(L"", wizard->UserFolderFullPath);
    EXPECT_TRUE(log.Contains(L"APPDATA is not set")) << log.Text();
    EXPECT_EQ(L"Installation (V)", wizard->Caption.Get());  // the first listed language
    // Picking a language still changes the texts; nothing is stored.
    HWND combo = wizard->ComboBox->Handle;
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo);
    EXPECT_EQ(L"Setup (V)", wizard->Caption.Get());
    EXPECT_TRUE(log.Contains(L"language choice is not kept"));
    wizard->Free();
    background->Free();
    wizard = nullptr;
    background = nullptr;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(UserFolder().c_str()));
}

TEST_F(Wizard, HeldInstallCannotBeClosedAndFollowsProgress) {
  StoreLanguage("English");  // English has an AntivirusTip
  vel::testing::MessageBoxRecorder boxes;
  THeldWizard* w = Show<THeldWizard>();
  HWND next = w->NextBitBtn->Handle;
  SendMessageW(next, BM_CLICK, 0, 0);
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_EQ(L"Allow the driver please.", boxes.Boxes()[0].text);
  EXPECT_EQ(L"Install", boxes.Boxes()[0].caption);
  EXPECT_EQ(w->Handle, boxes.Boxes()[0].owner);
  EXPECT_EQ(0, w->Notebook->PageIndex);
  EXPECT_FALSE(w->started);

  SendMessageW(next, BM_CLICK, 0, 0);
  EXPECT_EQ(1u, boxes.Boxes().size());  // the tip only once
  EXPECT_EQ(1, w->Notebook->PageIndex);
  ASSERT_TRUE(PumpUntil([&] { return w->started; }));
  EXPECT_FALSE(IsWindowEnabled(next));
  EXPECT_FALSE(IsWindowEnabled(w->CancelBitBtn->Handle));
  EXPECT_TRUE(GetMenuState(GetSystemMenu(w->Handle, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);

  // Cancel, Alt+F4, the close message, and the background's close: all refused.
  w->CancelBitBtnClick(w->CancelBitBtn);
  SendMessageW(w->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessageW(w->Handle, WM_CLOSE, 0, 0);
  SendMessageW(background->Handle, WM_CLOSE, 0, 0);
  Application->ProcessMessages();
  EXPECT_TRUE(w->Showing());
  EXPECT_TRUE(background->Showing());

  for (int percent : {10, 40, 70}) PostMessageW(w->Handle, WM_INSTALL_PROGRESS, percent, 0);
  ASSERT_TRUE(PumpUntil([&] { return w->ProgressBar->Position == 70; }));
  EXPECT_EQ(70, SendMessageW(w->ProgressBar->Handle, PBM_GETPOS, 0, 0));

  SetEvent(w->release);
  ASSERT_TRUE(PumpUntil([&] { return w->Notebook->PageIndex == 2; }));
  EXPECT_TRUE(IsWindowEnabled(w->FinishBitBtn->Handle));
  EXPECT_FALSE(w->NextBitBtn->Visible);
  EXPECT_FALSE(w->CancelBitBtn->Visible);
  EXPECT_FALSE(w->BackBitBtn->Visible);
  EXPECT_FALSE(GetMenuState(GetSystemMenu(w->Handle, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  // Now the close box ends the wizard and its background.
  SendMessageW(w->Handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(background->Showing());
}

TEST_F(Wizard, InstallThreadThatDoesNotStartEndsAsAFailure) {
  StoreLanguage("Deutsch");
  pkg.WriteLanguage(L"Deutsch", "LabelTitle=Installation\r\nLabelWarning2=Setup failed.\r\n");
  vel::testing::LogCapture log;
  TThreadlessWizard* w = Show<TThreadlessWizard>();
  const std::wstring stopText = L"Setup failed.";
  SendMessageW(w->NextBitBtn->Handle, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return w->Notebook->PageIndex == 2; }));
  EXPECT_FALSE(w->installed);
  EXPECT_NE(0u, w->m_dwInstallOutcome);  // Finish starts no control panel
  EXPECT_EQ(stopText, w->m_strInstallStopText);
  EXPECT_EQ(stopText, w->RebootLabel->Caption.Get());
  EXPECT_TRUE(log.Contains(L"***** Install thread not started (8) *****\n")) << vel::testing::ToUtf8(log.Text());
  EXPECT_TRUE(IsWindowEnabled(w->FinishBitBtn->Handle));
}

// An error that ends the install thread: the error box, then the finish
// page with the failure text after the thread's pause, and Finish starts
// nothing.
TEST_F(Wizard, InstallThatFailsWithAnErrorEndsAsAFailure) {
  StoreLanguage("Deutsch");
  pkg.WriteLanguage(L"Deutsch", "LabelTitle=Installation\r\nLabelWarning2=Setup failed.\r\n");
  vel::testing::MessageBoxRecorder boxes;
  vel::testing::LogCapture log;
  TThrowingWizard* w = Show<TThrowingWizard>();
  SendMessageW(w->NextBitBtn->Handle, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return w->Notebook->PageIndex == 2; }));
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_EQ(L"Broken install.", boxes.Boxes()[0].text);
  EXPECT_TRUE(log.Contains(L"pause 500 ms\n")) << vel::testing::ToUtf8(log.Text());
  EXPECT_NE(0u, w->m_dwInstallOutcome);
  EXPECT_EQ(L"Setup failed.", w->m_strInstallStopText);
  EXPECT_EQ(L"Setup failed.", w->RebootLabel->Caption.Get());
  EXPECT_TRUE(w->RebootLabel->Visible);

  // The installed control panel would record its start.
  vel::testing::TempFolder installed;
  ASSERT_TRUE(CopyFileW((vel::testing::BinFolder() + L"setup_launch_recorder.exe").c_str(),
                        installed.File(L"velpanel.exe").c_str(), FALSE));
  w->m_Config.InstallFolderFullPath = installed.Path();
  w->m_Config.APPFileName = L"velpanel";
  const std::wstring record = installed.File(L"launch.txt");
  vel::testing::ScopedEnvironment recording(L"VEL_LAUNCH_RECORD", record.c_str());
  SendMessageW(w->FinishBitBtn->Handle, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !w->Showing(); }));
  EXPECT_FALSE(PumpUntil([&] { return GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; }, 2000));
  // The same Finish after a completed installation does start it.
  w->m_dwInstallOutcome = 0;
  w->FinishBitBtnClick(w->FinishBitBtn);
  EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; }));
}

TEST_F(Wizard, ConstructionThatFailsLeavesTheBackgroundWithoutAWizard) {
  DeleteFileW(pkg.folder.File(L"setup.ico").c_str());
  background = New<TBackgroundForm>(Application, pkg.ProgramPath());
  EXPECT_ANY_THROW(New<TMainForm>(Application, background, pkg.ProgramPath()));
  EXPECT_EQ(nullptr, background->Wizard);
}

TEST_F(Wizard, EmptyTipStartsTheInstallAtTheFirstNext) {
  StoreLanguage("Deutsch");
  vel::testing::MessageBoxRecorder boxes;
  THeldWizard* w = Show<THeldWizard>();
  SendMessageW(w->NextBitBtn->Handle, BM_CLICK, 0, 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(1, w->Notebook->PageIndex);
  SetEvent(w->release);
  ASSERT_TRUE(PumpUntil([&] { return w->Notebook->PageIndex == 2; }));
}

TEST_F(Wizard, MalformedNumberInALanguageIsReportedAndTheWizardStillShows) {
  StoreLanguage("English");
  pkg.WriteLanguage(L"English", "LabelNextBtn=Onward\r\nLabelSelectLang=Select,12x\r\nLabelTitle=Setup\r\n");
  vel::testing::MessageBoxRecorder boxes;
  vel::testing::LogCapture log;
  Show();
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_NE(std::wstring::npos, boxes.Boxes()[0].text.find(L"'12x' is not a valid integer value"));
  // The log names the file and the key that hold the bad number.
  EXPECT_TRUE(log.Contains(pkg.folder.File(L"Language\\English\\Language.ini") +
                           L" [Setup] LabelSelectLang: '12x' is not a valid integer value"))
      << vel::testing::ToUtf8(log.Text());
  EXPECT_TRUE(wizard->Showing());
  // The texts read before the failing item are there; the rest of the show
  // (putting them on the controls) was skipped.
  EXPECT_STREQ(L"Onward", wizard->m_Texts[vel::setup::kTextNextBtn].Text);
  EXPECT_EQ(L"Next >", wizard->NextBitBtn->Caption.Get());  // the design caption
}

TEST_F(Wizard, CancelOnTheLanguagePageClosesBothWindows) {
  Show();
  SendMessageW(wizard->CancelBitBtn->Handle, BM_CLICK, 0, 0);
  EXPECT_FALSE(background->Showing());
}

}  // namespace
