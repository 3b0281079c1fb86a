#pragma once
// CMultiSkin: the effect switcher's skin. GUI.ini names, for each of the
// window's picture controls, the picture of each state, its place and the
// display mode it shows in; the skin reads it into a table of twelve entries,
// applies an entry to a plain image and creates the picture buttons and check
// boxes from entries.
//
// GUI.ini, section [Image], one key per entry; each value is
//   file,x,y,w,h,mode
// (items may be left out from the right or left empty). Numbers are read
// leniently: leading blanks and a sign, digits up to the first other
// character, 0 when there are none; a present item sets its flag even without
// digits. Only whether w and h are both given matters: then the control keeps
// the size its form gave it instead of taking its picture's size.
#include <string>

#include "effect/ImageControls.h"
#include "effect/IniFileManager.h"

struct _IMAGE_ATTRIBUTES {
  std::wstring strFileName;  // relative to the skin folder; empty: no picture
  int x = 0, y = 0;
  int w = 0, h = 0;
  int mode = 0;  // display mode the control shows in; 0 = every mode
  bool bHasX = false, bHasY = false, bHasW = false, bHasH = false;
};

// The entries in table order; each is read from the GUI.ini key of its name.
enum class ImageEntry : int {
  MainFormImage,
  CloseUpImage,
  CloseDownImage,
  CloseOverImage,
  EffectNonUpImage,
  EffectNonDownImage,
  EffectMusicUpImage,
  EffectMusicDownImage,
  EffectGamingUpImage,
  EffectGamingDownImage,
  EffectMovieUpImage,
  EffectMovieDownImage,
};
constexpr int kImageEntryCount = int(ImageEntry::EffectMovieDownImage) + 1;

struct _IMAGE_TABLE {
  _IMAGE_ATTRIBUTES entries[kImageEntryCount];
  _IMAGE_ATTRIBUTES& operator[](int i) { return entries[i]; }
  const _IMAGE_ATTRIBUTES& operator[](int i) const { return entries[i]; }
};

// The GUI.ini key of an entry.
const wchar_t* ImageEntryKey(ImageEntry entry);

class CMultiSkin {
 public:
  CMultiSkin() = default;
  CMultiSkin(const CMultiSkin&) = delete;
  CMultiSkin& operator=(const CMultiSkin&) = delete;

  void SetBaseFolder(const std::wstring& folder) { m_strBaseFolder = folder; }
  void SetSeparator(const std::wstring& separator) { m_strSeparator = separator; }
  void SetImageFolder(const std::wstring& folder) { m_strImageFolder = folder; }
  void SetIniFileName(const std::wstring& name) { m_strIniFileName = name; }
  void SetForm(TForm* form) { m_pForm = form; }
  void SetButtonEvent(IImageButtonMouseEvent* event) { m_pButtonEvent = event; }
  void SetCheckBoxEvent(IImageCheckBoxMouseEvent* event) { m_pCheckBoxEvent = event; }

  // Reads the table from base folder + folder + separator + file name. When
  // that file does not exist nothing changes.
  void LoadSkin(const std::wstring& folder, const std::wstring& fileName);
  void ReadImageAttributes(_IMAGE_ATTRIBUTES& entry, const std::wstring& path, const std::wstring& key);
  void ParseImageAttributes(_IMAGE_ATTRIBUTES& entry, const std::wstring* items, int count);

  // An empty file hides the image, otherwise its picture is loaded (a failed
  // load keeps the old one, logged); AutoSize off only when w and h are both
  // given; then Left and Top from x and y.
  void ApplyImageAttributes(TImage* image, const _IMAGE_ATTRIBUTES& entry);
  // Create the controls over `image`, parented to the form, with the skin's sinks.
  void CreateImageButton(CImageButton*& button, TImage* image, _IMAGE_ATTRIBUTES up, _IMAGE_ATTRIBUTES down,
                         _IMAGE_ATTRIBUTES over);
  void CreateImageCheckBox(CImageCheckBox*& box, TImage* image, _IMAGE_ATTRIBUTES up, _IMAGE_ATTRIBUTES down);

  // An entry without a file hides the control; one whose mode is `mode` or 0
  // shows it; any other is hidden when hideOthers, else left as it is.
  void SetVisibleForMode(TImage* image, int mode, const _IMAGE_ATTRIBUTES& entry, bool hideOthers);
  void SetVisibleForMode(CImageButton* button, int mode, const _IMAGE_ATTRIBUTES& entry, bool hideOthers);
  void SetVisibleForMode(CImageCheckBox* box, int mode, const _IMAGE_ATTRIBUTES& entry, bool hideOthers);

  // The full path of an entry's picture.
  std::wstring PicturePath(const _IMAGE_ATTRIBUTES& entry) const;

  const _IMAGE_TABLE& Table() const { return m_ImageTable; }
  const _IMAGE_ATTRIBUTES& Entry(ImageEntry entry) const { return m_ImageTable[int(entry)]; }
  const std::wstring& ImageFolder() const { return m_strImageFolder; }
  const std::wstring& IniFileName() const { return m_strIniFileName; }

 private:
  CIniFileManager m_IniFileManager;
  std::wstring m_strBaseFolder;
  TForm* m_pForm = nullptr;
  std::wstring m_strSeparator;
  std::wstring m_strImageFolder;
  std::wstring m_strIniFileName;
  _IMAGE_TABLE m_ImageTable;
  IImageButtonMouseEvent* m_pButtonEvent = nullptr;
  IImageCheckBoxMouseEvent* m_pCheckBoxEvent = nullptr;
};
