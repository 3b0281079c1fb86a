#pragma once
// Forms are described by C++ tables of their components in place of form
// resources: one row per component with its class, name, parent, Tag,
// bounds, visibility, caption, picture and bindings (the form's member that
// points to it, event handlers, any further settings).
//
//   class TMyForm : public TForm {
//    public:
//     explicit TMyForm(TComponent* owner) : TForm(owner) { vel::BuildComponents(this, Table()); }
//     TImage* LogoImage = nullptr;
//     void LogoMouseDown(TObject*, TMouseButton, TShiftState, int, int);
//     static const std::vector<vel::ComponentDef<TMyForm>>& Table() {
//       static const std::vector<vel::ComponentDef<TMyForm>> table = {
//           {L"TImage", L"LogoImage", L"", 4, 10, 10, 64, 64, true, L"", L"logo.png",
//            {vel::Field(&TMyForm::LogoImage), vel::MouseDown(&TMyForm::LogoMouseDown)}},
//       };
//       return table;
//     }
//   };
#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace vel {

using ComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Adds (or replaces) a class the tables can name. TImage, TLabel, TShape,
// TBevel, TTimer and the classes of Menus.h, TrayIcon.h, ImageList.h,
// StdWinCtrls.h, Dialogs.h and MediaPlayer.h are known from the start.
void RegisterComponentClass(const std::wstring& className, ComponentFactory factory);
// Creates a component of a registered class; an unknown class raises
// vel::PlatformError ("Class <name> not found").
TComponent* CreateComponent(const std::wstring& className, TComponent* owner);

template <class F>
using Binding = std::function<void(F& form, TComponent& component)>;

template <class F>
struct ComponentDef {
  const wchar_t* className;
  const wchar_t* name;
  const wchar_t* parent;  // name of a windowed control of the form; empty: the form
  int tag;
  int left, top, width, height;  // ignored for components that are not controls
  bool visible;
  const wchar_t* caption;  // empty: none
  // A picture for a TImage: "res:NAME" loads the resource NAME of the
  // program, anything else is a file path (relative paths from the program's
  // folder). Empty: none.
  const wchar_t* picture;
  std::vector<Binding<F>> bindings;
};

// The form member that is to point at the component.
template <class F, class C>
Binding<F> Field(C* F::*member) {
  return [member](F& form, TComponent& c) {
    C* typed = dynamic_cast<C*>(&c);
    if (!typed) throw vel::PlatformError(L"Component " + c.Name + L" is not of the member's class");
    form.*member = typed;
  };
}

template <class F>
using MouseHandler = void (F::*)(TObject*, TMouseButton, TShiftState, int, int);
template <class F>
using MoveHandler = void (F::*)(TObject*, TShiftState, int, int);
template <class F>
using NotifyHandler = void (F::*)(TObject*);

namespace detail {
inline TControl& AsControl(TComponent& c) {
  auto* control = dynamic_cast<TControl*>(&c);
  if (!control) throw vel::PlatformError(L"Component " + c.Name + L" has no mouse events");
  return *control;
}
} // namespace detail

template <class F>
Binding<F> MouseDown(MouseHandler<F> h) {
  return [h](F& f, TComponent& c) {
    detail::AsControl(c).OnMouseDown = [&f, h](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { (f.*h)(s, b, sh, x, y); };
  };
}
template <class F>
Binding<F> MouseUp(MouseHandler<F> h) {
  return [h](F& f, TComponent& c) {
    detail::AsControl(c).OnMouseUp = [&f, h](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { (f.*h)(s, b, sh, x, y); };
  };
}
template <class F>
Binding<F> MouseMove(MoveHandler<F> h) {
  return [h](F& f, TComponent& c) {
    detail::AsControl(c).OnMouseMove = [&f, h](TObject* s, TShiftState sh, int x, int y) { (f.*h)(s, sh, x, y); };
  };
}
template <class F>
Binding<F> Click(NotifyHandler<F> h) {
  return [h](F& f, TComponent& c) { detail::AsControl(c).OnClick = [&f, h](TObject* s) { (f.*h)(s); }; };
}
template <class F>
Binding<F> MouseEnter(NotifyHandler<F> h) {
  return [h](F& f, TComponent& c) { detail::AsControl(c).OnMouseEnter = [&f, h](TObject* s) { (f.*h)(s); }; };
}
template <class F>
Binding<F> MouseLeave(NotifyHandler<F> h) {
  return [h](F& f, TComponent& c) { detail::AsControl(c).OnMouseLeave = [&f, h](TObject* s) { (f.*h)(s); }; };
}
template <class F>
Binding<F> Timer(NotifyHandler<F> h) {
  return [h](F& f, TComponent& c) {
    auto* timer = dynamic_cast<TTimer*>(&c);
    if (!timer) throw vel::PlatformError(L"Component " + c.Name + L" is not a timer");
    timer->OnTimer = [&f, h](TObject* s) { (f.*h)(s); };
  };
}
// Any further setting of a component of class C (AutoSize, Font, Interval...).
template <class F, class C>
Binding<F> With(std::function<void(C&)> set) {
  return [set](F&, TComponent& c) {
    C* typed = dynamic_cast<C*>(&c);
    if (!typed) throw vel::PlatformError(L"Component " + c.Name + L" is not of the expected class");
    set(*typed);
  };
}

// Creates one component of a row on `form` (as the row's parent's child).
TComponent* CreateRowComponent(TWinControl& form, const wchar_t* className, const wchar_t* name, const wchar_t* parent,
                               int tag, int left, int top, int width, int height, bool visible,
                               const wchar_t* caption, const wchar_t* picture);

// Creates the table's components in row order (the form owns them), then
// applies each row's bindings.
template <class F>
void BuildComponents(F* form, const std::vector<ComponentDef<F>>& table) {
  for (const ComponentDef<F>& row : table) {
    TComponent* c = CreateRowComponent(*form, row.className, row.name, row.parent, row.tag, row.left, row.top,
                                       row.width, row.height, row.visible, row.caption, row.picture);
    for (const Binding<F>& bind : row.bindings) bind(*form, *c);
    c->SetLoading(false);
    c->Loaded();
  }
}

// The path of a picture named in a table (relative to the program's folder).
std::wstring TablePicturePath(const std::wstring& picture);

} // namespace vel
