#include "setup/SetupMainForm.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "setup/BackgroundForm.h"
#include "setup/DeviceIdGroups.h"
#include "setup/InstallSequence.h"
#include "setup/InstallUtilities.h"
#include "setup/PackageNames.h"
#include "setup/WindowsVersion.h"
#include "support/FixedText.h"
#include "support/FileVersion.h"
#include "support/FolderListing.h"
#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"
#include "support/Pause.h"
#include "support/PlainName.h"
#include "support/ProfileString.h"
#include "support/UserFolder.h"
#include "ui/Application.h"
#include "ui/SysUtils.h"

using namespace vel::setup;

namespace {

void LogEntry(const wchar_t* method) { vel::LogFormat(L"==> %s\n", method); }

}  // namespace

// ---- install thread ----

DWORD WINAPI InstallThreadProc(LPVOID parameter) {
  auto* wizard = static_cast<TMainForm*>(parameter);
  wizard->m_dwInstallOutcome = install_outcome::kCompleted;
  if (!vel::Guarded(false, [&] {
        wizard->Install();
        return true;
      })) {
    // Nothing tells how far it went: the finish page says it failed, as for
    // a thread that does not start.
    wizard->m_dwInstallOutcome = install_outcome::kUnexpectedError;
    wizard->m_strInstallStopText = wizard->m_Texts[kTextWarning2].Text;
  }
  vel::PrescribedPause(500);
  PostMessageW(wizard->Handle, WM_INSTALL_DONE, wizard->m_dwInstallOutcome, 0);
  return 0;
}

void TMainForm::Install() {
  InstallInputs inputs;
  inputs.window = Handle;
  inputs.config = &m_Config;
  inputs.is64Bit = m_bIs64Bit != FALSE;
  inputs.osFamily = m_iOsFamily;
  inputs.servicePack = m_iServicePack;
  inputs.plugin = m_bPlugin;
  inputs.desktopShortcutEnable = m_iDesktopShortcutEnable;
  inputs.installWindowsKB = m_iInstallWindowsKB;
  inputs.usbIds = &m_UsbDeviceIdMgr;
  inputs.uninstallEntry = &m_UninstallEntry;
  // The manual of the language the wizard shows (the stored one when it is
  // listed).
  inputs.manualLanguage = m_strLanguage;
  for (int i = 0; i < 4; ++i) inputs.warning[i] = m_Texts[kTextWarning1 + i].Text;
  InstallSequence sequence(inputs);
  m_dwInstallOutcome = sequence.Install();
  m_strInstallStopText = sequence.StopText();
}

// ---- construction ----

TMainForm::TMainForm(TComponent* owner)
    : TMainForm(owner, dynamic_cast<TBackgroundForm*>(Application->MainForm.Get()), Application->ExeName.Get()) {}

TMainForm::TMainForm(TComponent* owner, TBackgroundForm* background, const std::wstring& programPath)
    : TForm(owner), Background(background) {
  Name = L"MainForm";
  Caption = L"NRX 7.1 USB Audio Setup";
  BorderStyle = bsSingle;
  BorderIcons = biSystemMenu;
  Position = poScreenCenter;
  Font->Name = L"Tahoma";
  Font->Size = 8;
  ClientWidth = 430;
  ClientHeight = 153;
  vel::BuildComponents(this, Table());
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  if (HRSRC icon = FindResourceW(GetModuleHandleW(nullptr), L"SETUP_ICON", RT_GROUP_ICON)) {
    (void)icon;
    Icon->LoadFromResourceName(GetModuleHandleW(nullptr), L"SETUP_ICON");
  }
  // 1. Entry.
  vel::LogText(L"\n");
  LogEntry(L"TMainForm::TMainForm");

  // 2. Our own version.
  wchar_t version[vel::kFileVersionTextLength] = {};
  vel::GetFileVersionString(programPath.c_str(), version);
  vel::CopyBounded(m_szVersion, version);

  // 3. A 32-bit process on 64-bit Windows?
  m_bIs64Bit = FALSE;
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  if (auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process"))))
    isWow64(GetCurrentProcess(), &m_bIs64Bit);

  // 4. Windows version.
  m_iOsFamily = 2;
  if (GetWindowsVersion(&m_iOsFamily, &m_iServicePack) != 0)
    vel::LogText(L"***** Get Windows Version FAIL! *****\n");

  // 5. The setup package's configuration.
  installer::LoadAudioConfig(L"AudioConfig.cfg", programPath, m_Config);

  // A name that would lead out of its folder ends the installer when the
  // wizard is shown, before anything is written; no file is looked for
  // through it meanwhile.
  m_bPackageNamesPlain = PackageNamesArePlain(m_Config);

  // 6. Icon of the application and the window (a missing file ends the start).
  if (m_bPackageNamesPlain) {
    const std::wstring iconPath = m_Config.SourceFolderFullPath + m_Config.InstallIconFileName;
    Application->Icon->LoadFromFile(iconPath);
    Icon->LoadFromFile(iconPath);
  }

  // 7. Title.
  Application->Title = m_Config.InstallAppTitle;

  // 8. What the uninstaller step registers.
  m_UninstallEntry.keyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NRX47xxAudioExt";
  m_UninstallEntry.displayName = m_Config.UninstallDisplayName;
  // The command line is quoted (the folder may hold blanks); the icon is a
  // plain path.
  m_UninstallEntry.displayIcon = m_Config.InstallFolderFullPath + m_Config.UninstallFileName + L".exe";
  m_UninstallEntry.uninstallString = L"\"" + m_UninstallEntry.displayIcon + L"\"";
  m_UninstallEntry.displayVersion = m_szVersion;
  m_UninstallEntry.publisher = m_Config.Publisher;

  // 9. Until the wizard is shown.
  m_bTipShown = false;
  m_bPlugin = true;
  m_iDesktopShortcutEnable = 0;
  m_iInstallWindowsKB = 0;
  // Only a wizard whose construction went through is the background's.
  if (Background) Background->Wizard = this;
}

const std::vector<vel::ComponentDef<TMainForm>>& TMainForm::Table() {
  using F = TMainForm;
  auto labelFont = vel::With<F, TControl>([](TControl& c) {
    c.Font->Name = L"Tahoma";
    c.Font->Size = 10;
  });
  static const std::vector<vel::ComponentDef<F>> table = {
      {L"TBitBtn", L"BackBitBtn", L"", 0, 8, 119, 75, 25, false, L"< Back", L"",
       {vel::Field(&F::BackBitBtn), vel::Click(&F::BackBitBtnClick),
        vel::With<F, TBitBtn>([](TBitBtn& b) { b.Enabled = false; })}},
      {L"TBitBtn", L"NextBitBtn", L"", 0, 120, 119, 75, 25, true, L"Next >", L"",
       {vel::Field(&F::NextBitBtn), vel::Click(&F::NextBitBtnClick),
        vel::With<F, TBitBtn>([](TBitBtn& b) { b.Default = true; })}},
      {L"TBitBtn", L"FinishBitBtn", L"", 0, 232, 119, 75, 25, true, L"Finish", L"",
       {vel::Field(&F::FinishBitBtn), vel::Click(&F::FinishBitBtnClick),
        vel::With<F, TBitBtn>([](TBitBtn& b) { b.Enabled = false; })}},
      {L"TBitBtn", L"CancelBitBtn", L"", 0, 339, 119, 75, 25, true, L"Cancel", L"",
       {vel::Field(&F::CancelBitBtn), vel::Click(&F::CancelBitBtnClick)}},
      {L"TNotebook", L"Notebook", L"", 0, 0, 0, 430, 113, true, L"", L"",
       {vel::Field(&F::Notebook), vel::With<F, TNotebook>([](TNotebook& n) {
          n.Align = alTop;
          n.AddPage(L"Language");
          n.AddPage(L"InstallPage");
          n.AddPage(L"FinishPage");
          n.PageIndex = 0;
        })}},
      {L"TLabel", L"SelectLangLabel", L"Language", 0, 16, 52, 103, 16, true, L"Select Language :", L"",
       {vel::Field(&F::SelectLangLabel), labelFont}},
      {L"TLabel", L"VersionLabel", L"Language", 0, 184, 20, 200, 16, true, L"Select language version of 7.1 USB", L"",
       {vel::Field(&F::VersionLabel), labelFont}},
      {L"TLabel", L"AudioExtLabel", L"Language", 0, 184, 52, 175, 16, true, L"Audio Extension for installation", L"",
       {vel::Field(&F::AudioExtLabel), labelFont}},
      {L"TComboBox", L"ComboBox", L"Language", 0, 16, 74, 153, 21, true, L"", L"",
       {vel::Field(&F::ComboBox), vel::Change(&F::ComboBoxChange),
        vel::With<F, TComboBox>([](TComboBox& c) { c.Style = csDropDownList; })}},
      {L"TLabel", L"InstallLabel", L"InstallPage", 0, 16, 24, 63, 16, true, L"Installing...", L"",
       {vel::Field(&F::InstallLabel), labelFont}},
      {L"TProgressBar", L"ProgressBar", L"InstallPage", 0, 16, 60, 361, 25, true, L"", L"",
       {vel::Field(&F::ProgressBar), vel::With<F, TProgressBar>([](TProgressBar& p) {
          p.Smooth = true;
          p.Step = 1;
          p.Min = 0;
          p.Max = 100;
        })}},
      {L"TLabel", L"RebootLabel", L"FinishPage", 0, 40, 16, 315, 16, true,
       L"Setup will reboot your computer to complete the Install", L"",
       {vel::Field(&F::RebootLabel), labelFont, vel::With<F, TLabel>([](TLabel& l) { l.WordWrap = true; })}},
      {L"TRadioButton", L"RebootRadioButton", L"FinishPage", 0, 40, 52, 374, 24, false, L"Yes, reboot now", L"",
       {vel::Field(&F::RebootRadioButton), labelFont}},
      {L"TRadioButton", L"NoRebootRadioButton", L"FinishPage", 0, 40, 82, 374, 17, false, L"No, reboot later", L"",
       {vel::Field(&F::NoRebootRadioButton), labelFont,
        vel::With<F, TRadioButton>([](TRadioButton& r) { r.Checked = true; })}},
      // Hidden, as designed: the language list reads the folders itself.
      {L"TDirectoryListBox", L"DirectoryListBox", L"", 0, 269, 256, 145, 46, false, L"", L"",
       {vel::Field(&F::DirectoryListBox)}},
      {L"TComboBox", L"OriginalComboBox", L"", 0, 16, 25, 153, 21, false, L"", L"",
       {vel::Field(&F::OriginalComboBox), vel::With<F, TComboBox>([](TComboBox& c) { c.Style = csDropDownList; })}},
  };
  return table;
}

void TMainForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Owned by the background window, so the wizard always stays above it.
  if (Background) params.parent = Background->Handle;
}

// ---- showing ----

void TMainForm::FormShow(TObject*) {
  // 1.
  LogEntry(L"TMainForm::FormShow");
  // 2. The background window's settings.
  if (Background) {
    m_bPlugin = Background->m_iPluginFlag != 0;
    m_iDesktopShortcutEnable = Background->m_iDesktopShortcutEnable;
    m_iInstallWindowsKB = Background->m_iInstallWindowsKB;
    // 3. The background covers its area from the screen's top-left corner.
    MoveWindow(Background->Handle, 0, 0, Background->m_iWidth, Background->m_iHeight, TRUE);
  }
  // 4., 5. The device-ID groups; a list that does not load ends the
  // installer, and so does a configuration whose names lead out of their
  // folders, before the groups are written.
  if (!m_bPackageNamesPlain ||
      RegisterDeviceIdGroup(m_UsbDeviceIdMgr, L"AudioConfig.cfg", L"USB_VID_PID", kUsbDeviceIdGroup) != 0 ||
      RegisterDeviceIdGroup(m_HidDeviceIdMgr, L"AudioConfig.cfg", L"HID_VID_PID", kHidDeviceIdGroup) != 0) {
    PostMessageW(Handle, WM_QUIT, 0, 0);
    return;
  }
  // 6. The language page.
  Notebook->PageIndex = 0;
  NextBitBtn->SetFocus();
  // 7., 8. The per-user folder (APPDATA as it stands + the installation
  // folder name), seeded with the files the user does not have yet; none
  // without APPDATA or when a level of it is a link. It stays held for the
  // language choice's writes.
  vel::SeedPerUserFolder(m_Config.InstallFolderName, m_Config.SourceFolderFullPath,
                         {L"AudioConfig.cfg", L"DefaultProfile.ini"}, &UserFolderFullPath, &m_UserFolderHold);
  // 9. Texts of the stored language, or of the first listed one.
  std::wstring stored;
  ReadDefaultLanguage(stored);
  FillLanguageList(stored);
  const int chosen = ComboBox->ItemIndex;
  if (chosen >= 0) {
    m_strLanguage = OriginalComboBox->Items[chosen];
  } else {
    m_strLanguage = stored;
  }
  if (m_strLanguage != stored)
    vel::LogFormatN(512, L"Stored language \"%s\" is not offered, using \"%s\"\n", stored.c_str(),
                    m_strLanguage.c_str());
  LoadLanguageTexts(m_strLanguage);
  ApplySetupTexts();
}

// ---- device-ID groups ----

int TMainForm::RegisterDeviceIdGroup(CDeviceIdMgr& manager, const std::wstring& fileName,
                                     const std::wstring& section, const std::wstring& groupName) {
  return RegisterDeviceIdGroupFrom(manager, m_Config.SourceFolderFullPath + fileName, section, groupName);
}

// ---- languages ----

std::wstring TMainForm::UserConfigPath() const {
  return UserFolderFullPath.empty() ? std::wstring() : UserFolderFullPath + L"AudioConfig.cfg";
}

void TMainForm::ReadDefaultLanguage(std::wstring& folderName) {
  const std::wstring file = UserConfigPath();
  if (!file.empty()) ReadProfileString(file, L"Language", L"DefaultLanguage", folderName);
}

void TMainForm::WriteDefaultLanguage(std::wstring folderName) {
  const std::wstring file = UserConfigPath();
  if (file.empty()) {
    vel::LogText(L"***** No per-user folder: the language choice is not kept *****\n");
    return;
  }
  // The installer runs elevated and the file is its user's: it is written
  // only while it is held as a plain file with one name, since a link or a
  // second name (a hard link) may lead to a file that its user may not write.
  // Held, its name stays with the file that was checked. A file that is not
  // there (its seeding copy failed, or it was removed since) is made first,
  // as the write would make it: only where no name stands yet, a link's
  // included.
  vel::HeldPath held;
  const vel::HoldResult hold = vel::HoldFileToWrite(file, &held);
  if (hold != vel::HoldResult::Held) {
    const std::wstring why = vel::WhyNotHeld(hold);
    vel::LogText(L"***** " + file + L" " + why + L": the language choice is not kept *****\n");
    return;
  }
  if (WriteProfileString(file, L"Language", L"DefaultLanguage", folderName) != 0)
    vel::LogFormatN(1024, L"***** DefaultLanguage not written to %s (%lu) *****\n", file.c_str(), GetLastError());
}

int TMainForm::FillLanguageList(std::wstring defaultFolderName) {
  ComboBox->ItemIndex = -1;
  int i = 0;
  // The language root's own sub-folders, sorted without regard to letter case.
  const std::wstring root = m_Config.SourceFolderFullPath + m_Config.LanguageFolderName + L"\\";
  const std::wstring config = m_Config.SourceFolderFullPath + L"AudioConfig.cfg";
  for (const std::wstring& folder : vel::ListSubFolders(root)) {
    std::wstring display;
    if (ReadProfileString(config, L"MultiLanguageFolderMap", folder, display) != 0) continue;
    OriginalComboBox->Items.Add(folder);
    ComboBox->Items.Add(display);
    if (folder == defaultFolderName) ComboBox->ItemIndex = i;
    ++i;
  }
  if (ComboBox->ItemIndex < 0 && i > 0) ComboBox->ItemIndex = 0;
  return i;
}

void TMainForm::LoadLanguageTexts(std::wstring folderName) {
  for (int k = 0; k < kSetupTextCount; ++k) ReadLanguageItem(m_Texts[k], kSetupTextKeys[k], folderName);
  Caption = WizardCaption(m_Texts[kTextTitle], m_szVersion);
}

void TMainForm::ReadLanguageItem(LanguageLabelRecord& record, std::wstring key, std::wstring folderName) {
  std::wstring value, path;
  if (vel::IsPlainName(folderName, vel::NameParts::One)) {
    path = m_Config.SourceFolderFullPath + m_Config.LanguageFolderName + L"\\" + folderName + L"\\Language.ini";
    ReadProfileString(path, L"Setup", key, value);
  }
  std::vector<std::wstring> list;
  const int count = SplitByComma(value, list);
  try {
    ParseLanguageItem(record, list, count);
  } catch (const EConvertError& e) {
    // The box names the bad number only: the log says where it stands.
    vel::LogFormatN(1024, L"***** %s [Setup] %s: %s *****\n", path.c_str(), key.c_str(), e.Message().c_str());
    throw;
  }
}

void TMainForm::ApplySetupTexts() {
  BackBitBtn->Caption = m_Texts[kTextBackBtn].Text;
  NextBitBtn->Caption = m_Texts[kTextNextBtn].Text;
  FinishBitBtn->Caption = m_Texts[kTextFinishBtn].Text;
  CancelBitBtn->Caption = m_Texts[kTextCancelBtn].Text;
  ApplyLabelStyle(m_Texts[kTextSelectLang], SelectLangLabel);
  ApplyLabelStyle(m_Texts[kTextVersion], VersionLabel);
  ApplyLabelStyle(m_Texts[kTextAudioExt], AudioExtLabel);
  ApplyLabelStyle(m_Texts[kTextInstall], InstallLabel);
  ApplyLabelStyle(m_Texts[kTextReboot], RebootLabel);
  RebootRadioButton->Caption = m_Texts[kTextRebootRadioBtn].Text;
  NoRebootRadioButton->Caption = m_Texts[kTextNoRebootRadioBtn].Text;
  Caption = WizardCaption(m_Texts[kTextTitle], m_szVersion);
}

void TMainForm::ApplyLabelStyle(const LanguageLabelRecord& record, TLabel* label) {
  const std::wstring text = record.Text;
  if (!text.empty() && text != L"(null)") {
    label->Visible = true;
    label->Caption = text;
  } else {
    label->Visible = false;
  }
  if (record.Present[kHasColor]) label->Font->Color = (TColor)record.Color;
  if (record.Present[kHasFontName]) label->Font->Name = std::wstring(record.FontName);
  if (record.Present[kHasFontSize]) label->Font->Size = record.FontSize;
  if (record.Present[kHasLeft]) label->Left = record.Left;
  if (record.Present[kHasTop]) label->Top = record.Top;
  if (record.Present[kHasWidth]) label->Width = record.Width;
  if (record.Present[kHasHeight]) label->Height = record.Height;
}

// ---- buttons ----

void TMainForm::NextBitBtnClick(TObject*) {
  if (Notebook->PageIndex != 0) return;
  const std::wstring tip = m_Texts[kTextAntivirusTip].Text;
  if (!tip.empty() && !m_bTipShown) {
    vel::ShowMessageBox(Handle, tip, L"Install", MB_OK);
    m_bTipShown = true;
    return;
  }
  Notebook->PageIndex = 1;
  BackBitBtn->Enabled = false;
  NextBitBtn->Enabled = false;
  // Until the sequence ends nothing may close the windows: an installation
  // stopped in the middle of a step leaves files and registry values half
  // written.
  installing_ = true;
  CancelBitBtn->Enabled = false;
  EnableCloseItem(false);
  if (Background) Background->CloseLocked = true;
  HANDLE thread = StartInstallThread();
  if (thread) {
    CloseHandle(thread);
  } else {
    // Nothing was installed: the finish page says so, as after a failing
    // step, and Finish starts no control panel.
    vel::LogFormat(L"***** Install thread not started (%lu) *****\n", GetLastError());
    m_strInstallStopText = m_Texts[kTextWarning2].Text;
    PostMessageW(Handle, WM_INSTALL_DONE, install_outcome::kUnexpectedError, 0);
  }
}

HANDLE TMainForm::StartInstallThread() { return CreateThread(nullptr, 0, InstallThreadProc, this, 0, nullptr); }

void TMainForm::BackBitBtnClick(TObject*) {
  if (Notebook->PageIndex == 1) {
    Notebook->PageIndex = 0;
    BackBitBtn->Enabled = false;
    NextBitBtn->Enabled = true;
  }
  if (Notebook->PageIndex == 2) {
    Notebook->PageIndex = 1;
    BackBitBtn->Enabled = false;
    NextBitBtn->Enabled = true;
  }
}

void TMainForm::CancelBitBtnClick(TObject*) { Close(); }

void TMainForm::FinishBitBtnClick(TObject*) {
  // After a stopped installation there is no control panel to start.
  if (m_dwInstallOutcome != install_outcome::kCompleted) {
    PostMessageW(Handle, WM_CLOSE, 0, 0);
    return;
  }
  const std::wstring path = m_Config.InstallFolderFullPath + m_Config.APPFileName + L".exe";
  SHELLEXECUTEINFOW info;
  ZeroMemory(&info, sizeof(info));
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = path.c_str();
  info.lpParameters = path.c_str();
  info.nShow = SW_HIDE;
  if (ShellExecuteExW(&info)) {
    if (info.hProcess) CloseHandle(info.hProcess);
  } else {
    vel::LogFormatN(1024, L"***** %s not started (%lu) *****\n", path.c_str(), GetLastError());
  }
  PostMessageW(Handle, WM_CLOSE, 0, 0);
}

void TMainForm::ComboBoxChange(TObject*) {
  const int index = ComboBox->ItemIndex;
  if (index < 0 || index >= OriginalComboBox->Items.Count()) return;
  const std::wstring folder = OriginalComboBox->Items[index];
  m_strLanguage = folder;
  LoadLanguageTexts(folder);
  ApplySetupTexts();
  WriteDefaultLanguage(folder);
}

void TMainForm::FormClose(TObject*, TCloseAction& action) {
  if (installing_) {
    vel::LogText(L"TMainForm::FormClose: the installation is running, the wizard stays\n");
    action = caNone;
    return;
  }
  if (Background) Background->Close();
  else Application->Terminate();
}

// ---- messages ----

void TMainForm::EnableCloseItem(bool enabled) {
  if (HMENU menu = GetSystemMenu(Handle, FALSE))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TMainForm::WndProc(TMessage& message) {
  if (message.Msg == WM_INSTALL_DONE) {
    Notebook->PageIndex = 2;
    BackBitBtn->Enabled = false;
    NextBitBtn->Enabled = false;
    CancelBitBtn->Enabled = false;
    FinishBitBtn->Enabled = true;
    NextBitBtn->Visible = false;
    CancelBitBtn->Visible = false;
    installing_ = false;
    m_dwInstallOutcome = static_cast<DWORD>(message.WParam);
    if (m_dwInstallOutcome != install_outcome::kCompleted) {
      // The finish page says why nothing (or not everything) was installed.
      vel::LogFormatN(512, L"***** Installation stopped (0x%08lX): %s *****\n", m_dwInstallOutcome,
                      m_strInstallStopText.c_str());
      RebootLabel->Caption = m_strInstallStopText;
      RebootLabel->Visible = true;
      RebootRadioButton->Visible = false;
      NoRebootRadioButton->Visible = false;
    }
    if (Background) Background->CloseLocked = false;
    EnableCloseItem(true);
  }
  TForm::WndProc(message);
}

void TMainForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_INSTALL_PROGRESS) {
    ProgressBar->Position = (int)message.WParam;
    Application->ProcessMessages();
  }
  TForm::Dispatch(message);
}
