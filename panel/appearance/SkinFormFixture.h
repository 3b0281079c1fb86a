#pragma once
// A plain form holding the main window's skinned controls (pictures, labels,
// swatches, bevels, and a stand-in for the bee check box) under their names,
// for the skin tests that need controls but not the whole main window.
#include <string>

#include "panel/MainFormComponents.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vel::panel::skintest {

class SkinControlsForm {
 public:
  SkinControlsForm() : form_(New<TForm>(nullptr)) {
    for (size_t i = 0; i < kMainFormComponentCount; ++i) {
      const ComponentDef& def = kMainFormComponents[i];
      TControl* control = nullptr;
      switch (def.kind) {
        case ComponentKind::Image: control = new TImage(form_); break;
        case ComponentKind::Label: control = new TLabel(form_); break;
        case ComponentKind::Shape: control = new TShape(form_); break;
        case ComponentKind::Bevel: control = new TBevel(form_); break;
        case ComponentKind::CheckBox: control = new TLabel(form_); break;  // only its Visible is used
        default: break;
      }
      if (!control) continue;
      control->Name = def.name;
      control->Visible = def.visible;
      control->Parent = form_;
    }
  }
  ~SkinControlsForm() { form_->Free(); }
  SkinControlsForm(const SkinControlsForm&) = delete;
  SkinControlsForm& operator=(const SkinControlsForm&) = delete;

  TForm& Form() { return *form_; }
  template <class T = TControl>
  T* Get(const wchar_t* name) const {
    return dynamic_cast<T*>(form_->FindComponent(name));
  }
  bool Visible(const wchar_t* name) const {
    TControl* c = Get(name);
    return c && c->Visible.Get();
  }

 private:
  TForm* form_;
};

}  // namespace vel::panel::skintest
