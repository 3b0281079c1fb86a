#include "setup/BackgroundForm.h"

#include <windows.h>

#include "support/FixedText.h"
#include "support/FolderListing.h"
#include "support/LogSink.h"
#include "support/PlainName.h"
#include "support/ProfileString.h"
#include "support/ScreenClass.h"
#include "ui/Application.h"
#include "ui/FormTable.h"
#include "ui/SysUtils.h"

namespace vel::setup {

BackgroundBounds ChooseBackgroundBounds(int widthSetting, int heightSetting, int screenWidth, int screenHeight) {
  if (widthSetting != 0 && heightSetting != 0) return {0, 0, widthSetting, heightSetting};
  return {0, 0, screenWidth, screenHeight};
}

std::wstring BackgroundPicturePath(const std::wstring& programFolder, const std::wstring& skinFolderName,
                                   std::wstring& resolutionFolder, const std::wstring& pictureName,
                                   const std::function<bool(const std::wstring&)>& fileExists) {
  std::wstring path = programFolder + skinFolderName + L"\\" + resolutionFolder + pictureName;
  if (fileExists(path)) return path;
  resolutionFolder.clear();
  return programFolder + L"\\" + pictureName;
}

}  // namespace vel::setup

namespace {

// A number setting of the configuration, converted leniently; `missing` when
// the key is missing or empty.
int ReadNumberSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, int missing) {
  std::wstring value;
  if (ReadProfileString(file, section, key, value) != 0) return missing;
  return StrToIntLenient(value);
}

}  // namespace

TBackgroundForm::TBackgroundForm(TComponent* owner) : TBackgroundForm(owner, Application->ExeName.Get()) {}

TBackgroundForm::TBackgroundForm(TComponent* owner, const std::wstring& programPath) : TForm(owner) {
  Name = L"BackgroundForm";
  BorderStyle = bsNone;
  BorderIcons = 0;
  Position = poScreenCenter;
  ClientWidth = 651;
  ClientHeight = 338;
  Font->Name = L"Tahoma";
  Font->Size = 8;
  vel::BuildComponents(this, Table());
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  // The built-in picture, shown when the configured one cannot be loaded.
  if (FindResourceW(GetModuleHandleW(nullptr), L"SETUP_BACKGROUND", MAKEINTRESOURCEW(10) /* RT_RCDATA */))
    Image->Picture->LoadFromResourceName(GetModuleHandleW(nullptr), L"SETUP_BACKGROUND");

  vel::LogText(L"\n");
  vel::LogFormat(L"==> %s\n", L"TBackgroundForm::TBackgroundForm");
  m_iPluginFlag = 1;
  m_iDesktopShortcutEnable = 0;

  const size_t slash = programPath.find_last_of(L'\\');
  m_strProgramFolder = slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash + 1);

  const std::wstring folder = vel::ResolutionFolderForArea(vel::ScreenArea());
  vel::CopyBounded(ResolutionFolder, folder);

  const std::wstring config = m_strProgramFolder + L"AudioConfig.cfg";
  const int width = ReadNumberSetting(config, L"Install", L"BackgroundWidth", 0);
  const int height = ReadNumberSetting(config, L"Install", L"BackgroundHeight", 0);
  std::wstring plugin;
  m_iPluginFlag = ReadProfileString(config, L"Plugin", L"PluginFolderName", plugin) == 0 ? 1 : 0;
  m_iDesktopShortcutEnable = ReadNumberSetting(config, L"Install", L"DesktopShortcutEnable", 0);
  m_iInstallWindowsKB = ReadNumberSetting(config, L"Install", L"InstallWindowsKB", 1);

  const vel::setup::BackgroundBounds b = vel::setup::ChooseBackgroundBounds(
      width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  m_iLeft = b.left;
  m_iTop = b.top;
  m_iWidth = b.width;
  m_iHeight = b.height;
}

const std::vector<vel::ComponentDef<TBackgroundForm>>& TBackgroundForm::Table() {
  using F = TBackgroundForm;
  static const std::vector<vel::ComponentDef<F>> table = {
      {L"TImage", L"Image", L"", 0, 0, 0, 651, 338, true, L"", L"",
       {vel::Field(&F::Image), vel::With<F, TImage>([](TImage& image) {
          image.Align = alClient;
          image.Stretch = true;
        })}},
  };
  return table;
}

void TBackgroundForm::FormShow(TObject*) {
  vel::LogFormat(L"==> %s\n", L"TBackgroundForm::FormShow");
  const std::wstring config = m_strProgramFolder + L"AudioConfig.cfg";
  ReadProfileString(config, L"Install", L"InstallBackgroundFileName", m_strBackgroundFileName);
  std::wstring skinFolder;
  ReadProfileString(config, L"Skin", L"SkinFolderName", skinFolder);

  if (!vel::IsPlainName(m_strBackgroundFileName, vel::NameParts::One, false) ||
      !vel::IsPlainName(skinFolder, vel::NameParts::Several, false)) {
    // Not followed out of the package (the wizard names the key and ends the
    // installer): the built-in picture stays.
    vel::LogFormatN(1024, L"***** Background picture \"%s\" of \"%s\" not loaded: it is not in the package *****\n",
                    m_strBackgroundFileName.c_str(), skinFolder.c_str());
  } else {
    std::wstring resolution = ResolutionFolder;
    const std::wstring path = vel::setup::BackgroundPicturePath(m_strProgramFolder, skinFolder, resolution,
                                                                m_strBackgroundFileName, vel::IsPlainFile);
    vel::CopyBounded(ResolutionFolder, resolution);
    try {
      Image->Picture->LoadFromFile(path);
      vel::LogFormatN(1024, L"##### Background picture = %s\n", path.c_str());
    } catch (...) {
      // The built-in picture stays; the wizard must still appear.
      vel::LogFormatN(1024, L"***** Background picture %s not loaded: %s *****\n", path.c_str(),
                      vel::ExceptionMessage(std::current_exception()).c_str());
    }
  }
  if (!Wizard) return;
  // The background first, then the wizard above it: shown the other way
  // round the background would paint over the wizard where the window
  // system does not keep owned windows on top.
  ShowWindow(Handle, SW_SHOW);
  UpdateWindow(Handle);
  Wizard->Show();
}

void TBackgroundForm::FormClose(TObject*, TCloseAction& action) {
  if (CloseLocked) {
    vel::LogText(L"TBackgroundForm::FormClose: the installation is running, the window stays\n");
    action = caNone;
  }
}
