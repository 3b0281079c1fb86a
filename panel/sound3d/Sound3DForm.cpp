// The 3D and effect operations as members of the main window: each 3D
// operation runs the one of panel/sound3d/Sound3D.h over the window's members
// and controls; the effect buttons are pictures and colours only. Every call
// is recorded in the window's journal.
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/sound3d/Sound3D.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

std::wstring N(int v) { return std::to_wstring(v); }

// The four sliders (Tags 34..37) with their value labels, the FBM switch and
// the two link pictures, as the window has them.
class FormSound3DControls : public Sound3DControls {
 public:
  explicit FormSound3DControls(TAudioMainForm& form) : form_(form) {}

  bool SliderTop(int tag, int& top) override {
    TImage* slider = form_.FindImageByTag(tag);
    if (!slider) return false;
    top = slider->Top;
    return true;
  }
  void SetSliderTop(int tag, int top) override {
    if (TImage* slider = form_.FindImageByTag(tag)) slider->Top = top;
  }
  void ShowValueText(int tag, const std::wstring& text) override {
    if (TLabel* label = form_.FindLabelByTag(tag)) label->Caption = text;
  }
  void ShowFBMState(int state) override {
    int opposite = state ? 0 : 1;  // the switch flips its copy and shows the result
    form_.ToggleImageButton(kTagFBM, &opposite);
  }
  void LoadLinkPicture(int tag, int mode) override {
    // The link pictures have a folder of their own under the skin, the same
    // for every screen resolution.
    const SkinImageRecord& record = form_.SkinRecord(D3LinkPictureKey(tag, mode));
    const std::wstring path = FromSystemCodePage(form_.m_strExeDir) + form_.m_Config.SkinFolderName + L"\\" +
                              form_.m_szSkin + L"\\3D\\" + record.file;
    if (TImage* image = form_.FindImageByTag(tag)) image->Picture->LoadFromFile(path);
  }

 private:
  TAudioMainForm& form_;
};

// Runs one 3D operation on the window.
template <class Operation>
auto OnWindow(TAudioMainForm& form, Operation operation) {
  FormSound3DControls controls(form);
  Sound3D page(Sound3DMembers{form.m_3DRecord, form.m_RegisterShadow, form.m_iFBM, form.m_i3DEnable,
                              form.m_i3DSliderRange, form.m_iSync, form.m_wVID, form.m_wPID},
               controls);
  return operation(page);
}

}  // namespace

int TAudioMainForm::Init3D() {
  JournalCall(L"Init3D()");
  return OnWindow(*this, [](Sound3D& page) { return page.Init3D(); });
}

int TAudioMainForm::Set3DOn(int on) {
  JournalCall(L"Set3DOn(" + N(on) + L")");
  return OnWindow(*this, [&](Sound3D& page) { return page.Set3DOn(on); });
}

int TAudioMainForm::SetFBM(int on) {
  JournalCall(L"SetFBM(" + N(on) + L")");
  return OnWindow(*this, [&](Sound3D& page) { return page.SetFBM(on); });
}

int TAudioMainForm::WriteLeft3D(int sync) {
  JournalCall(L"WriteLeft3D(" + N(sync) + L")");
  return OnWindow(*this, [&](Sound3D& page) { return page.WriteLeft3D(sync); });
}

int TAudioMainForm::WriteRight3D(int sync) {
  JournalCall(L"WriteRight3D(" + N(sync) + L")");
  return OnWindow(*this, [&](Sound3D& page) { return page.WriteRight3D(sync); });
}

int TAudioMainForm::Reset3D() {
  JournalCall(L"Reset3D()");
  return OnWindow(*this, [](Sound3D& page) { return page.Reset3D(); });
}

void TAudioMainForm::Show3DSliders() {
  JournalCall(L"Show3DSliders()");
  OnWindow(*this, [](Sound3D& page) { page.Show3DSliders(); });
}

void TAudioMainForm::Show3DValues() {
  JournalCall(L"Show3DValues()");
  OnWindow(*this, [](Sound3D& page) { page.Show3DValues(); });
}

void TAudioMainForm::Move3DSlider(const std::wstring& name, int alphaMode, int betaMode, int top) {
  JournalCall(L"Move3DSlider(" + name + L"," + N(alphaMode) + L"," + N(betaMode) + L"," + N(top) + L")");
  OnWindow(*this, [&](Sound3D& page) { page.Move3DSlider(name, alphaMode, betaMode, top); });
}

void TAudioMainForm::Cycle3DPicture(int tag, int* mode) {
  JournalCall(L"Cycle3DPicture(" + N(tag) + L")");
  if (!mode) return;
  OnWindow(*this, [&](Sound3D& page) { page.Cycle3DPicture(tag, *mode); });
}

void TAudioMainForm::D3ResetImageClick(TObject*) { Reset3D(); }

void TAudioMainForm::D3ResetLabelClick(TObject* sender) { D3ResetImageClick(sender); }

void TAudioMainForm::ResetEffect() {
  JournalCall(L"ResetEffect()");
  m_iCurrentEffect = 1;  // nothing is sent: the device's effect changes by a click, a profile or the exit
}

void TAudioMainForm::ShowEffectButtons(int effect) {
  JournalCall(L"ShowEffectButtons(" + N(effect) + L")");
  const LabelTextRecord& colours = TextRecord(L"LabelEffectNothing");  // one record for all five labels
  for (int j = 1; j <= kEffectCount; ++j) {
    const bool down = j == effect;
    const EffectLook& look = kEffectLooks[j - 1];
    const SkinImageRecord& record = SkinRecord(down ? look.down : look.up);
    if (TImage* image = FindImageByTag(EffectButtonTag(j)); image && record.file[0]) ApplyImageRecord(record, image);
    if (TLabel* label = FindLabelByTag(EffectButtonTag(j))) label->Font->Color = down ? colours.colorDown : colours.colorUp;
  }
  if (effect < 1 || effect > kEffectCount) return;
  if (TImage* picture = Image(L"EffectPicImage")) ApplyImageRecord(SkinRecord(kEffectLooks[effect - 1].picture), picture);
}

}  // namespace vel::panel
