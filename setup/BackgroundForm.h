#pragma once
// The installer's main window: a borderless picture that covers the screen
// (or a configured area at its top-left corner) behind the wizard. It reads
// its settings from the setup package's AudioConfig.cfg beside the program
// and shows the wizard when it is shown itself.
#include <functional>
#include <string>
#include <vector>

#include "ui/ExtCtrls.h"
#include "ui/FormTable.h"
#include "ui/Forms.h"

namespace vel::setup {

struct BackgroundBounds {
  int left, top, width, height;
};

// The configured size when both values are non-zero (negative ones count),
// else the whole screen.
BackgroundBounds ChooseBackgroundBounds(int widthSetting, int heightSetting, int screenWidth, int screenHeight);

// The background picture: <programFolder><skinFolderName>\<resolutionFolder>
// <pictureName>, and when no file is there <programFolder>\<pictureName>
// with the resolution folder emptied.
std::wstring BackgroundPicturePath(const std::wstring& programFolder, const std::wstring& skinFolderName,
                                   std::wstring& resolutionFolder, const std::wstring& pictureName,
                                   const std::function<bool(const std::wstring&)>& fileExists);

}  // namespace vel::setup

class TBackgroundForm : public TForm {
 public:
  // The program's own path gives the program folder.
  explicit TBackgroundForm(TComponent* owner);
  TBackgroundForm(TComponent* owner, const std::wstring& programPath);
  const wchar_t* ClassName() const override { return L"TBackgroundForm"; }

  TImage* Image = nullptr;

  int m_iLeft = 0;
  int m_iTop = 0;
  int m_iWidth = 0;
  int m_iHeight = 0;
  std::wstring m_strProgramFolder;       // with its trailing backslash
  std::wstring m_strBackgroundFileName;  // [Install] InstallBackgroundFileName
  wchar_t ResolutionFolder[128] = {};
  int m_iPluginFlag = 1;
  int m_iDesktopShortcutEnable = 0;
  int m_iInstallWindowsKB = 1;

  // The wizard that FormShow shows (set by the wizard's constructor).
  TForm* Wizard = nullptr;
  // While set (the installation runs) the window does not close.
  bool CloseLocked = false;

  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);

  static const std::vector<vel::ComponentDef<TBackgroundForm>>& Table();
};
