// The equaliser operations as members of the main window: each runs the
// operation of panel/equaliser/Equaliser.h over the window's members and controls, and
// records its call in the window's journal.
#include <algorithm>
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/equaliser/Equaliser.h"

namespace vel::panel {

namespace {

// Formats the integer arguments of journal entries.
std::wstring N(int v) { return std::to_wstring(v); }

// The band sliders (Tags 29..33), their bar-down images (229..233) and value
// labels (29..33), the EQ-EN switch and the 3D page, as the window has them.
class FormEqualiserControls : public EqualiserControls {
 public:
  // Holds only a reference to the form; OnWindow builds a fresh one for each call.
  explicit FormEqualiserControls(TAudioMainForm& form) : form_(form) {}

  // Reports the slider's current Top; false when the form has no image with that band's Tag.
  bool BandSliderTop(int band, int& top) override {
    TImage* slider = form_.FindImageByTag(kEqFirstBandTag + band);
    if (!slider) return false;
    top = slider->Top;
    return true;
  }
  // The slider and bar change only when the slider image exists, but the value label is updated
  // even without one.
  void ShowBand(int band, int top, const std::wstring& valueText) override {
    const int tag = kEqFirstBandTag + band;
    if (TImage* slider = form_.FindImageByTag(tag)) {
      slider->Top = top;
      if (TImage* bar = form_.FindImageByTag(tag + kBarDownTagOffset)) {
        // The bar fills from its own top down to the slider's lower edge.
        bar->AutoSize = false;
        const int sliderBottom = top + slider->Height;
        const int barTop = bar->Top;
        // With top 100, slider height 20 and bar top 90, the bar becomes 30 high; a slider lying
        // wholly above the bar's top gives 0.
        bar->Height = std::max(0, sliderBottom - barTop);
      }
    }
    if (TLabel* label = form_.FindLabelByTag(tag)) label->Caption = valueText;
  }
  void ShowEQEnableState(int state) override {
    // For example, state 1 passes 0, which the switch flips back to 1. Because it works on this
    // local copy, m_iEQEnable is left as it is.
    int opposite = state ? 0 : 1;  // the switch flips its copy and shows the result
    form_.ToggleImageButton(kTagEQEnable, &opposite);
  }
  void Set3DOn(int on) override { form_.Set3DOn(on); }

 private:
  TAudioMainForm& form_;
};

// Runs one equaliser operation on the window.
template <class Operation>
int OnWindow(TAudioMainForm& form, Operation operation) {
  // EqualiserMembers binds references to the form's own fields, so every change the operation
  // makes lands directly on the window.
  FormEqualiserControls controls(form);
  Equaliser eq(EqualiserMembers{form.m_EQRecord, form.m_RegisterShadow, form.m_DeviceParams, form.m_iEQPreset,
                                form.m_iEQEnable, form.m_i3DEnable, form.m_iSync, form.m_bDeviceReady,
                                form.m_iDefaultIni, form.m_bSavingProfile, form.m_iEQSliderTop,
                                form.m_iEQSliderRange, form.m_wVID, form.m_wPID, form.m_szProfileFolder},
               controls);
  return operation(eq);
}

}  // namespace

int TAudioMainForm::InitEQ() {
  // The journal entry is written before the operation runs, so it is recorded even when the
  // operation raises, as ApplyEQPresetFields can with EConvertError.
  JournalCall(L"InitEQ()");
  return OnWindow(*this, [](Equaliser& eq) { return eq.InitEQ(); });
}

int TAudioMainForm::RefreshEQ(int preset) {
  JournalCall(L"RefreshEQ(" + N(preset) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.RefreshEQ(preset); });
}

int TAudioMainForm::StoreEQPreset(int preset) {
  JournalCall(L"StoreEQPreset(" + N(preset) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.StoreEQPreset(preset); });
}

int TAudioMainForm::LoadEQPreset(int preset) {
  JournalCall(L"LoadEQPreset(" + N(preset) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.LoadEQPreset(preset); });
}

// Unlike the other wrappers, this one writes no journal entry.
int TAudioMainForm::ShowEQPreset(int preset) {
  return OnWindow(*this, [&](Equaliser& eq) { return eq.ShowEQPreset(preset); });
}

int TAudioMainForm::SetEQEnable(int on) {
  JournalCall(L"SetEQEnable(" + N(on) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.SetEQEnable(on); });
}

int TAudioMainForm::SetEQOn(int on) {
  JournalCall(L"SetEQOn(" + N(on) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.SetEQOn(on); });
}

int TAudioMainForm::SetEQ3DEnable(int on) {
  JournalCall(L"SetEQ3DEnable(" + N(on) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.SetEQ3DEnable(on); });
}

int TAudioMainForm::ResetEQ() {
  JournalCall(L"ResetEQ()");
  return OnWindow(*this, [](Equaliser& eq) { return eq.ResetEQ(); });
}

int TAudioMainForm::WriteEQBand(int tag, int sync) {
  JournalCall(L"WriteEQBand(" + N(tag) + L"," + N(sync) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.WriteEQBand(tag, sync); });
}

int TAudioMainForm::ApplyEQPresetFields(const std::vector<std::wstring>& fields, int preset, int current) {
  JournalCall(L"ApplyEQPresetFields(" + N(preset) + L"," + N(current) + L")");
  return OnWindow(*this, [&](Equaliser& eq) { return eq.ApplyEQPresetFields(fields, preset, current); });
}

void TAudioMainForm::ShowEQPresetButtons(int preset) {
  JournalCall(L"ShowEQPresetButtons(" + N(preset) + L")");
  // The up and down colours of this single record serve all four preset labels.
  const LabelTextRecord& colours = TextRecord(L"LabelEQS1");  // one record for all four labels
  for (int k = 1; k <= 4; ++k) {
    const bool down = k == preset;
    const std::wstring key = L"EQS" + N(k) + (down ? L"ImageDown" : L"ImageUp");
    const SkinImageRecord& record = SkinRecord(key.c_str());
    // The four preset Tags are consecutive: k = 1..4 gives kTagEQPreset1 through kTagEQPreset1 +
    // 3.
    const int tag = kTagEQPreset1 - 1 + k;
    // A skin record with an empty file name leaves that image as it was.
    if (TImage* image = FindImageByTag(tag); image && record.file[0]) ApplyImageRecord(record, image);
    if (TLabel* label = FindLabelByTag(tag)) label->Font->Color = down ? colours.colorDown : colours.colorUp;
  }
  // An out-of-range preset still shows all four buttons up, but leaves the SX name label alone.
  if (preset < 1 || preset > 4) return;
  TLabel* name = Label(L"SXLabel");
  TLabel* presetLabel = FindLabelByTag(kTagEQPreset1 - 1 + preset);
  // The SX label copies the chosen preset label's caption.
  if (name && presetLabel) name->Caption = presetLabel->Caption.Get();
}

// The result code of ResetEQ is dropped.
void TAudioMainForm::EQResetImageClick(TObject*) { ResetEQ(); }

// The label click runs the same reset as the image click.
void TAudioMainForm::EQResetLabelClick(TObject* sender) { EQResetImageClick(sender); }

}  // namespace vel::panel
