/*
 * Reads the [Image] section of a skin's GUI.ini into a table of twelve picture entries, then turns
 * entries into state on the form's controls. LoadSkin builds the file's path and, for each entry
 * in table order, ReadImageAttributes splits the key's value and ParseImageAttributes stores the
 * items. ApplyImageAttributes and the two Create methods find an entry's picture through
 * PicturePath, which joins it onto the folder kept by the last LoadSkin that found its file. The
 * three SetVisibleForMode overloads share one visibility rule.
 */
#include "effect/MultiSkin.h"

#include "ui/SysUtils.h"

namespace {

// Indexed by ImageEntry, so this order must match the enum's; each string is the INI key of its
// entry.
const wchar_t* const kEntryKeys[kImageEntryCount] = {
    L"MainFormImage",      L"CloseUpImage",         L"CloseDownImage",      L"CloseOverImage",
    L"EffectNonUpImage",   L"EffectNonDownImage",   L"EffectMusicUpImage",  L"EffectMusicDownImage",
    L"EffectGamingUpImage", L"EffectGamingDownImage", L"EffectMovieUpImage", L"EffectMovieDownImage",
};

constexpr int kItemsPerEntry = 6;

// Shown when the entry's mode is `mode` or 0, hidden when it names no file;
// otherwise hidden only with hideOthers. Returns false to leave it as it is.
bool VisibilityFor(int mode, const _IMAGE_ATTRIBUTES& entry, bool hideOthers, bool& visible) {
  // The file check comes first, so an entry with no picture is hidden even when its mode is 0 or
  // matches.
  if (entry.strFileName.empty()) {
    visible = false;
    return true;
  }
  if (entry.mode == mode || entry.mode == 0) {
    visible = true;
    return true;
  }
  if (hideOthers) {
    visible = false;
    return true;
  }
  // False tells the caller to keep the control's current visibility; for example entry mode 2,
  // mode 0 and hideOthers false end here.
  return false;
}

}  // namespace

const wchar_t* ImageEntryKey(ImageEntry entry) {
  const int index = int(entry);
  // A value outside the table yields an empty key instead of reading past the array.
  return (index >= 0 && index < kImageEntryCount) ? kEntryKeys[index] : L"";
}

std::wstring CMultiSkin::PicturePath(const _IMAGE_ATTRIBUTES& entry) const {
  // With no separator set, image folder "Skin\\" and file "a.bmp", the result is the base folder
  // followed by "Skin\\a.bmp".
  return m_strBaseFolder + m_strImageFolder + m_strSeparator + entry.strFileName;
}

void CMultiSkin::LoadSkin(const std::wstring& folder, const std::wstring& fileName) {
  const std::wstring path = m_strBaseFolder + folder + m_strSeparator + fileName;
  // Folder, file name and table change only after the file is found, so a missing skin leaves the
  // previous one whole.
  if (m_IniFileManager.FileExist(path) == 0) return;
  m_strImageFolder = folder;
  m_strIniFileName = fileName;
  // Entries are not cleared first, so a field the value does not set keeps what the entry held.
  for (int i = 0; i < kImageEntryCount; ++i) ReadImageAttributes(m_ImageTable[i], path, kEntryKeys[i]);
}

void CMultiSkin::ReadImageAttributes(_IMAGE_ATTRIBUTES& entry, const std::wstring& path, const std::wstring& key) {
  std::wstring value;
  m_IniFileManager.ReadString(value, path, L"Image", key);
  std::wstring items[kItemsPerEntry];
  int count = m_IniFileManager.Split(value, items, kItemsPerEntry);
  // Keeps the count within the six slots, so the 99 in a.bmp,1,2,3,4,0,99 is dropped.
  if (count > kItemsPerEntry) count = kItemsPerEntry;
  ParseImageAttributes(entry, items, count);
}

void CMultiSkin::ParseImageAttributes(_IMAGE_ATTRIBUTES& entry, const std::wstring* items, int count) {
  for (int i = 0; i < count && i < kItemsPerEntry; ++i) {
    const std::wstring& item = items[i];
    if (i == 0) {
      entry.strFileName = item;
      continue;
    }
    // An empty number item leaves its number and flag as they were; a non-empty one sets the flag
    // even when it reads as 0.
    if (item.empty()) continue;
    const int number = StrToIntLenient(item);
    switch (i) {
      case 1: entry.x = number; entry.bHasX = true; break;
      case 2: entry.y = number; entry.bHasY = true; break;
      case 3: entry.w = number; entry.bHasW = true; break;
      case 4: entry.h = number; entry.bHasH = true; break;
      // Item 5 is the mode, which has no presence flag.
      default: entry.mode = number; break;
    }
  }
}

void CMultiSkin::ApplyImageAttributes(TImage* image, const _IMAGE_ATTRIBUTES& entry) {
  if (entry.strFileName.empty())
    image->Visible = false;
  else
    LoadStatePicture(image, PicturePath(entry));
  // Only the w and h flags matter here, not their numbers: with both given, the control keeps the
  // size its form gave it.
  image->AutoSize = !(entry.bHasW && entry.bHasH);
  image->Left = entry.x;
  image->Top = entry.y;
}

void CMultiSkin::CreateImageButton(CImageButton*& button, TImage* image, _IMAGE_ATTRIBUTES up,
                                   _IMAGE_ATTRIBUTES down, _IMAGE_ATTRIBUTES over) {
  const std::wstring upPath = PicturePath(up), downPath = PicturePath(down), overPath = PicturePath(over);
  auto* created = new CImageButton(image);
  created->SetParent(m_pForm);
  // The button is hidden unless both up and down name a file; the over entry contributes only its
  // path.
  if (up.strFileName.empty() || down.strFileName.empty())
    created->SetVisible(false);
  else
    created->SetImageFiles(upPath, downPath, overPath);
  if (!(up.bHasW && up.bHasH)) created->SetAutoSize(true);
  created->SetPosition(up.x, up.y);
  created->SetEvent(m_pButtonEvent);
  // The caller gets the button only through `button`, once it is set up; nothing here keeps or
  // frees it.
  button = created;
}

void CMultiSkin::CreateImageCheckBox(CImageCheckBox*& box, TImage* image, _IMAGE_ATTRIBUTES up,
                                     _IMAGE_ATTRIBUTES down) {
  const std::wstring upPath = PicturePath(up), downPath = PicturePath(down);
  auto* created = new CImageCheckBox(image);
  created->SetParent(m_pForm);
  if (up.strFileName.empty() || down.strFileName.empty())
    created->SetVisible(false);
  else
    created->SetImageFiles(upPath, downPath);
  // Unlike the button, auto-size follows the down entry's flags, while the position still comes
  // from up.
  if (!(down.bHasW && down.bHasH)) created->SetAutoSize(true);
  created->SetPosition(up.x, up.y);
  created->SetEvent(m_pCheckBoxEvent);
  box = created;
}

void CMultiSkin::SetVisibleForMode(TImage* image, int mode, const _IMAGE_ATTRIBUTES& entry, bool hideOthers) {
  bool visible = false;
  if (image && VisibilityFor(mode, entry, hideOthers, visible)) image->Visible = visible;
}

void CMultiSkin::SetVisibleForMode(CImageButton* button, int mode, const _IMAGE_ATTRIBUTES& entry,
                                   bool hideOthers) {
  bool visible = false;
  if (button && VisibilityFor(mode, entry, hideOthers, visible)) button->SetVisible(visible);
}

void CMultiSkin::SetVisibleForMode(CImageCheckBox* box, int mode, const _IMAGE_ATTRIBUTES& entry,
                                   bool hideOthers) {
  bool visible = false;
  if (box && VisibilityFor(mode, entry, hideOthers, visible)) box->SetVisible(visible);
}
