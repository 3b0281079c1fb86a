#pragma once
// The installer's wizard: three pages (choosing the language, following the
// installation, finishing) over the background window. When it is shown it
// publishes the device-ID groups, seeds the per-user folder and loads the
// texts of the chosen language; Next starts the install thread, whose
// progress and end arrive as posted messages.
#include <windows.h>

#include <string>
#include <vector>

#include "setup/InstallUtilities.h"
#include "setup/SetupLanguage.h"
#include "support/AudioConfig.h"
#include "support/DeviceIdMgr.h"
#include "support/HeldPath.h"
#include "ui/FormTable.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/StdWinCtrls.h"

class TBackgroundForm;

// Posted by the install thread to the wizard window.
constexpr UINT WM_INSTALL_PROGRESS = WM_USER + 0x20;  // wParam: percent
constexpr UINT WM_INSTALL_DONE = WM_USER + 0x21;      // wParam: the outcome, 0 completed (InstallSequence.h)

// The install thread: runs the wizard's Install, waits 500 ms, then posts
// WM_INSTALL_DONE with the outcome to the wizard window. The parameter is the
// wizard (TMainForm*).
DWORD WINAPI InstallThreadProc(LPVOID parameter);

class TMainForm : public TForm {
 public:
  // The application's main form as background, the program's own path.
  explicit TMainForm(TComponent* owner);
  // `programPath` stands for the installer's executable: the setup package
  // is its folder.
  TMainForm(TComponent* owner, TBackgroundForm* background, const std::wstring& programPath);
  const wchar_t* ClassName() const override { return L"TMainForm"; }

  TBitBtn* BackBitBtn = nullptr;
  TBitBtn* NextBitBtn = nullptr;
  TBitBtn* FinishBitBtn = nullptr;
  TBitBtn* CancelBitBtn = nullptr;
  TNotebook* Notebook = nullptr;
  TLabel* SelectLangLabel = nullptr;
  TLabel* VersionLabel = nullptr;
  TLabel* AudioExtLabel = nullptr;
  TComboBox* ComboBox = nullptr;
  TLabel* InstallLabel = nullptr;
  TProgressBar* ProgressBar = nullptr;
  TLabel* RebootLabel = nullptr;
  TRadioButton* RebootRadioButton = nullptr;
  TRadioButton* NoRebootRadioButton = nullptr;
  TDirectoryListBox* DirectoryListBox = nullptr;
  TComboBox* OriginalComboBox = nullptr;

  // What the install sequence reads (set before the install thread starts).
  BOOL m_bIs64Bit = FALSE;
  wchar_t m_szVersion[32] = {};
  int m_iOsFamily = 2;
  int m_iServicePack = 0;
  std::wstring UserFolderFullPath;
  // The per-user folder and its levels from APPDATA down, held open while the
  // wizard lives so that none can be swapped for a link under its writes.
  std::vector<vel::HeldPath> m_UserFolderHold;
  int m_iDesktopShortcutEnable = 0;
  int m_iInstallWindowsKB = 0;
  CDeviceIdMgr m_UsbDeviceIdMgr{DeviceIdMatchPolicy::Installer};
  CDeviceIdMgr m_HidDeviceIdMgr{DeviceIdMatchPolicy::Installer};
  installer::AudioConfigInfo m_Config;
  // False when a name of the configuration leads out of its folder (or a
  // required one is empty): showing the wizard then ends the installer.
  bool m_bPackageNamesPlain = true;
  vel::UninstallEntry m_UninstallEntry;
  LanguageLabelRecord m_Texts[vel::setup::kSetupTextCount] = {};
  bool m_bTipShown = false;
  bool m_bPlugin = true;
  // The language folder whose texts the wizard shows ("" when none is listed).
  std::wstring m_strLanguage;

  TBackgroundForm* Background = nullptr;

  void FormShow(TObject* sender);
  void NextBitBtnClick(TObject* sender);
  void BackBitBtnClick(TObject* sender);
  void CancelBitBtnClick(TObject* sender);
  void FinishBitBtnClick(TObject* sender);
  void ComboBoxChange(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;

  // The install sequence (InstallSequence.h); runs on the install thread and
  // leaves its outcome and the text of the box that stopped it here.
  virtual void Install();
  DWORD m_dwInstallOutcome = 0;
  std::wstring m_strInstallStopText;
  // True from Next until WM_INSTALL_DONE: the wizard cannot be closed then.
  bool Installing() const { return installing_; }

  // Loads [section] of the setup package's `fileName` into the manager and
  // writes it as the registry group: 0, or 1 when the section did not load.
  int RegisterDeviceIdGroup(CDeviceIdMgr& manager, const std::wstring& fileName, const std::wstring& section,
                            const std::wstring& groupName);

  // The per-user configuration file ("" while there is no per-user folder).
  std::wstring UserConfigPath() const;
  void ReadDefaultLanguage(std::wstring& folderName);
  void WriteDefaultLanguage(std::wstring folderName);
  int FillLanguageList(std::wstring defaultFolderName);
  void LoadLanguageTexts(std::wstring folderName);
  void ReadLanguageItem(LanguageLabelRecord& record, std::wstring key, std::wstring folderName);
  void ApplySetupTexts();
  void ApplyLabelStyle(const LanguageLabelRecord& record, TLabel* label);

  static const std::vector<vel::ComponentDef<TMainForm>>& Table();

 protected:
  void CreateParams(TCreateParams& params) override;
  // Starts InstallThreadProc for this wizard; the thread's handle, or null
  // (GetLastError says why) when it does not start.
  virtual HANDLE StartInstallThread();

 private:
  void EnableCloseItem(bool enabled);
  bool installing_ = false;
};
