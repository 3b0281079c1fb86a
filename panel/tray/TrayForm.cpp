// The main window in the notification area: the tray icon and its menu, the
// close and minimise buttons, and the plug-in programs started from the menu.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "panel/AudioMainForm.h"
#include "panel/appearance/FolderMenus.h"
#include "panel/tray/PluginFolder.h"
#include "support/LogSink.h"
#include "support/Pause.h"
#include "support/RegisteredMessages.h"
#include "ui/ImageList.h"
#include "ui/Menus.h"
#include "ui/TrayIcon.h"

namespace vel::panel {

namespace {

// The three broadcasts of a plug-in start wait longer for each window.
constexpr UINT kPluginBroadcastTimeoutMs = 1000;
// Time for a closing effect switcher to end before the next step.
constexpr DWORD kPluginPauseMs = 300;

}  // namespace

void TAudioMainForm::SetUpTrayComponents() {
  auto* popup = Component<TPopupMenu>(L"PopupMenu");
  if (popup) {
    for (const wchar_t* name : {L"LanguageMenu", L"SkinMenu", L"ModeMenu", L"CloseMenu"}) {
      auto* item = Component<TMenuItem>(name);
      if (!item) continue;
      if (const ComponentDef* def = FindComponentDef(name); def && def->text) item->Caption = def->text;
      popup->Items->Add(item);
    }
  }
  auto* icons = Component<TImageList>(L"ImageList");
  // Index 0: the list's own picture; the program's icon comes next (LoadTrayIcon).
  if (icons) icons->AddIcon(LoadIconW(nullptr, IDI_APPLICATION));
  if (auto* tray = Component<TCTrayIcon>(L"CTrayIcon")) {
    tray->Hide = true;
    tray->RestoreOn = imDoubleClick;
    tray->PopupMenuOn = imRightClickUp;
    tray->PopupMenu = popup;
    tray->Icons = icons;
  }
}

void TAudioMainForm::ShowTrayIcon(const std::wstring& hint) {
  if (auto* tray = Component<TCTrayIcon>(L"CTrayIcon")) {
    tray->Hint = hint;
    tray->Visible = true;
  }
}

int TAudioMainForm::BuildPluginMenu() {
  JournalCall(L"BuildPluginMenu()");
  auto* menu = Component<TMenuItem>(L"ModeMenu");
  if (!menu) return 0;
  const std::vector<std::wstring> plugins = OfferedPlugins(m_strExeDir, m_Config.PluginFolderName);
  for (const std::wstring& name : plugins) {
    auto* item = new TMenuItem(this);
    item->Caption = MenuCaptionOf(name);
    item->OnClick = [this](TObject* sender) { PluginMenuItemClick(sender); };
    item->AutoCheck = true;
    item->RadioItem = true;
    menu->Add(item);
  }
  return (int)plugins.size();
}

void TAudioMainForm::UncheckPluginItems() {
  JournalCall(L"UncheckPluginItems(" + std::to_wstring(m_iPluginCount) + L")");
  auto* menu = Component<TMenuItem>(L"ModeMenu");
  if (!menu) return;
  for (int i = 0; i < m_iPluginCount && i < menu->Count(); ++i)
    if (menu->Items(i)->Checked) menu->Items(i)->Checked = false;
}

bool TAudioMainForm::PluginRunning() const {
  auto* menu = Component<TMenuItem>(L"ModeMenu");
  if (!menu) return false;
  for (int i = 0; i < m_iPluginCount && i < menu->Count(); ++i)
    if (menu->Items(i)->Checked) return true;
  return false;
}

void TAudioMainForm::PluginMenuItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  // A running effect switcher ends; the Plugin items are unchecked (this
  // window gets the broadcast too) and the switcher is told twice more.
  BroadcastRegisteredMessage(kMsgEffectExitName, kBroadcastTimeoutMs);
  vel::LogText(L"WM_APP_EXIT_RESUME");
  BroadcastRegisteredMessage(kMsgExitResumeName, kPluginBroadcastTimeoutMs);
  vel::PrescribedPause(kPluginPauseMs);
  for (int i = 0; i < 2; ++i) {
    vel::LogText(L"WM_APP_EXIT_EFFECT");
    BroadcastRegisteredMessage(kMsgEffectExitName, kPluginBroadcastTimeoutMs);
    vel::PrescribedPause(kPluginPauseMs);
  }
  item->Checked = true;
  const std::wstring name = TMenuItem::StripHotkey(item->Caption);
  const std::wstring path = PluginProgramPath(m_strExeDir, m_Config.PluginFolderName, name);
  vel::LogText(path);

  // Started with its own path as its only argument: it asks the service to
  // start it properly.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = path.c_str();
  info.lpParameters = path.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) {
    // Nothing runs that could bring the window back: it stays shown.
    vel::LogFormat(L"***** plug-in not started: %s (%lu) *****\n", path.c_str(), GetLastError());
    item->Checked = false;
    return;
  }
  if (info.hProcess) CloseHandle(info.hProcess);
  Hide();
}

void TAudioMainForm::CTrayIconRestore(TObject*) {
  // While a plug-in runs the panel stays in the tray.
  if (PluginRunning()) {
    if (auto* tray = Component<TCTrayIcon>(L"CTrayIcon")) tray->Minimize();
    return;
  }
  Show();
}

void TAudioMainForm::CloseImageClick(TObject*) {
  if (auto* tray = Component<TCTrayIcon>(L"CTrayIcon")) tray->Minimize();
}

void TAudioMainForm::MinimizeImageClick(TObject*) { Application->Minimize(); }

void TAudioMainForm::CloseMenuClick(TObject*) {
  // A running effect switcher ends with the panel.
  BroadcastRegisteredMessage(kMsgEffectExitName, kBroadcastTimeoutMs);
  Close();
}

}  // namespace vel::panel
