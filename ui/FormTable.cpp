#include "ui/FormTable.h"

#include <map>

#include "ui/Dialogs.h"
#include "ui/ImageList.h"
#include "ui/MediaPlayer.h"
#include "ui/Menus.h"
#include "ui/StdWinCtrls.h"
#include "ui/TrayIcon.h"

namespace vel {
namespace {
std::map<std::wstring, ComponentFactory>& Factories() {
  static auto* factories = new std::map<std::wstring, ComponentFactory>{
      {L"TImage", [](TComponent* o) -> TComponent* { return new TImage(o); }},
      {L"TLabel", [](TComponent* o) -> TComponent* { return new TLabel(o); }},
      {L"TShape", [](TComponent* o) -> TComponent* { return new TShape(o); }},
      {L"TBevel", [](TComponent* o) -> TComponent* { return new TBevel(o); }},
      {L"TTimer", [](TComponent* o) -> TComponent* { return new TTimer(o); }},
      {L"TButton", [](TComponent* o) -> TComponent* { return new TButton(o); }},
      {L"TBitBtn", [](TComponent* o) -> TComponent* { return new TBitBtn(o); }},
      {L"TCheckBox", [](TComponent* o) -> TComponent* { return new TCheckBox(o); }},
      {L"TRadioButton", [](TComponent* o) -> TComponent* { return new TRadioButton(o); }},
      {L"TRadioGroup", [](TComponent* o) -> TComponent* { return new TRadioGroup(o); }},
      {L"TGroupBox", [](TComponent* o) -> TComponent* { return new TGroupBox(o); }},
      {L"TTrackBar", [](TComponent* o) -> TComponent* { return new TTrackBar(o); }},
      {L"TComboBox", [](TComponent* o) -> TComponent* { return new TComboBox(o); }},
      {L"TListBox", [](TComponent* o) -> TComponent* { return new TListBox(o); }},
      {L"TDirectoryListBox", [](TComponent* o) -> TComponent* { return new TDirectoryListBox(o); }},
      {L"TProgressBar", [](TComponent* o) -> TComponent* { return new TProgressBar(o); }},
      {L"TNotebook", [](TComponent* o) -> TComponent* { return new TNotebook(o); }},
      {L"TPopupMenu", [](TComponent* o) -> TComponent* { return new TPopupMenu(o); }},
      {L"TMenuItem", [](TComponent* o) -> TComponent* { return new TMenuItem(o); }},
      {L"TImageList", [](TComponent* o) -> TComponent* { return new TImageList(o); }},
      {L"TCTrayIcon", [](TComponent* o) -> TComponent* { return new TCTrayIcon(o); }},
      {L"TOpenDialog", [](TComponent* o) -> TComponent* { return new TOpenDialog(o); }},
      {L"TSaveDialog", [](TComponent* o) -> TComponent* { return new TSaveDialog(o); }},
      {L"TColorDialog", [](TComponent* o) -> TComponent* { return new TColorDialog(o); }},
      {L"TMediaPlayer", [](TComponent* o) -> TComponent* { return new TMediaPlayer(o); }},
  };
  return *factories;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring s(path, n);
  size_t slash = s.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : s.substr(0, slash + 1);
}
} // namespace

void RegisterComponentClass(const std::wstring& className, ComponentFactory factory) {
  Factories()[className] = std::move(factory);
}

TComponent* CreateComponent(const std::wstring& className, TComponent* owner) {
  auto it = Factories().find(className);
  if (it == Factories().end()) throw PlatformError(L"Class " + className + L" not found");
  return it->second(owner);
}

std::wstring TablePicturePath(const std::wstring& picture) {
  const bool absolute = picture.size() > 1 && (picture[1] == L':' || (picture[0] == L'\\' && picture[1] == L'\\'));
  return absolute ? picture : ProgramFolder() + picture;
}

TComponent* CreateRowComponent(TWinControl& form, const wchar_t* className, const wchar_t* name, const wchar_t* parent,
                               int tag, int left, int top, int width, int height, bool visible,
                               const wchar_t* caption, const wchar_t* picture) {
  TComponent* c = CreateComponent(className, &form);
  c->SetLoading(true);
  c->Name = name ? name : L"";
  c->Tag = tag;
  if (auto* control = dynamic_cast<TControl*>(c)) {
    TWinControl* parentControl = &form;
    if (parent && *parent) {
      parentControl = dynamic_cast<TWinControl*>(form.FindComponent(parent));
      if (!parentControl) throw PlatformError(L"Parent " + std::wstring(parent) + L" of " + c->Name + L" not found");
    }
    control->Visible = visible;
    if (caption && *caption) control->Caption = caption;
    control->SetBounds(left, top, width, height);
    control->Parent = parentControl;
    if (picture && *picture) {
      auto* image = dynamic_cast<TImage*>(control);
      if (!image) throw PlatformError(L"Component " + c->Name + L" cannot hold a picture");
      std::wstring p = picture;
      if (p.rfind(L"res:", 0) == 0) image->Picture->LoadFromResourceName(GetModuleHandleW(nullptr), p.substr(4));
      else image->Picture->LoadFromFile(TablePicturePath(p));
    }
  }
  return c;
}

} // namespace vel
