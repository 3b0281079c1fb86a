// The tray menu's Language and Skin sub-menus: built once from the folder
// trees, switching the running window to the folder picked and keeping the
// choice in the user's copy of the configuration.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "panel/AudioMainForm.h"
#include "panel/appearance/FolderMenus.h"
#include "panel/appearance/LanguageTexts.h"
#include "panel/appearance/UserDefaults.h"
#include "support/FolderListing.h"
#include "support/IniValues.h"
#include "support/LogSink.h"
#include "ui/Menus.h"
#include "ui/StdWinCtrls.h"

namespace vel::panel {

namespace {

int CheckedIndex(const TMenuItem* menu, int count) {
  for (int i = 0; i < count && i < menu->Count(); ++i)
    if (menu->Items(i)->Checked) return i;
  return -1;
}

void CheckOnly(TMenuItem* menu, int count, int index) {
  for (int i = 0; i < count && i < menu->Count(); ++i) menu->Items(i)->Checked = false;
  if (index >= 0 && index < menu->Count()) menu->Items(index)->Checked = true;
}

// Checks the item of the folder in use (the start-up made the name a listed
// one, ChosenFolder); item 0 when none matches.
void CheckFolderInUse(TMenuItem* menu, const std::vector<std::wstring>& folders, const wchar_t* name) {
  if (folders.empty()) return;
  auto it = std::find(folders.begin(), folders.end(), name);
  CheckOnly(menu, menu->Count(), it == folders.end() ? 0 : int(it - folders.begin()));
}

}  // namespace

std::wstring TAudioMainForm::LanguageTree() const {
  return FromSystemCodePage(m_strExeDir) + m_Config.LanguageFolderName + L"\\" + m_szResolutionFolder;
}

std::wstring TAudioMainForm::SkinTree() const {
  return FromSystemCodePage(m_strExeDir) + m_Config.SkinFolderName + L"\\" + m_szResolutionFolder;
}

void TAudioMainForm::WriteUserDefaults(const wchar_t* language, const wchar_t* skin) {
  JournalCall(std::wstring(L"WriteUserDefaults(") + language + L"," + skin + L")");
  WriteUserDefaultsTo(m_szProfileFolder, language, skin);
}

int TAudioMainForm::BuildLanguageMenu() {
  JournalCall(L"BuildLanguageMenu()");
  auto* menu = Component<TMenuItem>(L"LanguageMenu");
  auto* map = Component<TListBox>(L"ListBoxLanguageMap");
  if (!menu || !map) return 0;
  const std::wstring tree = LanguageTree();
  const std::vector<std::wstring> folders = ListSubFolders(tree);
  const IniFile config(m_strExeDir + "AudioConfig.cfg");  // one read for every folder's caption
  for (const std::wstring& folder : folders) {
    auto* item = new TMenuItem(this);
    item->Caption = MenuCaptionOf(config.Read(L"MultiLanguageFolderMap", folder.c_str()));
    map->Items.Add(folder);
    item->OnClick = [this](TObject* sender) { LanguageMenuClick(sender); };
    menu->Add(item);
  }
  CheckFolderInUse(menu, folders, m_szLanguage);
  return (int)folders.size();
}

int TAudioMainForm::BuildSkinMenu() {
  JournalCall(L"BuildSkinMenu()");
  auto* menu = Component<TMenuItem>(L"SkinMenu");
  if (!menu) return 0;
  const std::wstring tree = SkinTree();
  const std::vector<std::wstring> folders = ListSubFolders(tree);
  for (const std::wstring& folder : folders) {
    auto* item = new TMenuItem(this);
    item->Caption = MenuCaptionOf(folder);
    item->OnClick = [this](TObject* sender) { SkinMenuClick(sender); };
    menu->Add(item);
  }
  CheckFolderInUse(menu, folders, m_szSkin);
  return (int)folders.size();
}

void TAudioMainForm::LanguageMenuClick(TObject* sender) {
  auto* menu = Component<TMenuItem>(L"LanguageMenu");
  auto* map = Component<TListBox>(L"ListBoxLanguageMap");
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!menu || !map || !item) return;
  // The item's own folder: two folders may share one caption.
  const int index = menu->IndexOf(item);
  if (index < 0 || index >= map->Items.Count()) return;
  const int previousCheck = CheckedIndex(menu, m_iLanguageCount);
  const std::wstring previous = m_szLanguage;
  CheckOnly(menu, m_iLanguageCount, index);
  CopyBounded(m_szLanguage, map->Items[index]);
  try {
    LoadLanguage(m_szLanguage);
  } catch (...) {
    // The texts in use stay, and so do their check mark and the user's file.
    CopyBounded(m_szLanguage, previous);
    CheckOnly(menu, m_iLanguageCount, previousCheck);
    throw;
  }
  ApplyLanguageTexts();
  ShowPage(m_iCurrentPage);
  WriteUserDefaults(m_szLanguage, m_szSkin);
}

void TAudioMainForm::SkinMenuClick(TObject* sender) {
  auto* menu = Component<TMenuItem>(L"SkinMenu");
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!menu || !item || menu->IndexOf(item) < 0) return;
  const int previousCheck = CheckedIndex(menu, m_iSkinCount);
  const std::wstring previous = m_szSkin;
  CheckOnly(menu, m_iSkinCount, menu->IndexOf(item));
  CopyBounded(m_szSkin, TMenuItem::StripHotkey(item->Caption));
  try {
    // The whole file is read before anything changes (LoadSkinSettings).
    LoadSkinSettings(m_szSkin);
  } catch (...) {
    CopyBounded(m_szSkin, previous);
    CheckOnly(menu, m_iSkinCount, previousCheck);
    throw;
  }
  ApplySkin();
  ApplyLanguageTexts();
  ShowPage(m_iCurrentPage);
  ShowEQPreset(m_iEQPreset - 1);
  RefreshMic();
  RescaleSpeakers();
  WriteUserDefaults(m_szLanguage, m_szSkin);
}

// The speakers keep their angles and their distances in proportion to the
// new skin's circle; the scaled distances become the stored ones, so turning
// and moving go on from where the speakers now stand. Without a previous
// radius there is no proportion: they keep their distances.
void TAudioMainForm::RescaleSpeakers() {
  const bool scale = m_iOldVirtualRadius > 0;
  const double ratio = scale ? double(m_iVirtualRadius) / double(m_iOldVirtualRadius) : 1.0;
  for (int i = 0; i < kSpeakerCount; ++i) {
    if (scale) m_Speakers[i].radius *= ratio;
    PlaceOnCircle(i, m_Speakers[i].angle, m_Speakers[i].radius, kStepNone);
  }
}

}  // namespace vel::panel
