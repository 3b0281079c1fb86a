// The LED page's operations and handlers as members of the main window: each
// runs the one of LEDLighting over the window's members and controls.
// Handlers that come while another LED operation lets the window's messages
// through wait until it has ended.
#include <string>

#include "device/DllEntryTable.h"
#include "panel/AudioMainForm.h"
#include "panel/lighting/LEDLighting.h"
#include "support/LogSink.h"
#include "ui/Dialogs.h"

namespace vel::panel {

namespace {

// An adapter that gives LEDLighting access to the window's controls by name or tag. When the named
// control, the shape or the dialog is not found, each method changes nothing, and the methods that
// return a result return false or nullopt.
class FormLEDControls : public LEDControls {
 public:
  explicit FormLEDControls(TAudioMainForm& form) : form_(form) {}

  void ShowPicture(const wchar_t* control, const wchar_t* skinKey) override {
    if (TImage* image = form_.Image(control)) form_.ApplyImageRecord(form_.SkinRecord(skinKey), image);
  }
  // When no control has that name it returns false and leaves left and width as they were, so
  // callers must check the result before using them.
  bool Bounds(const wchar_t* control, int& left, int& width) override {
    auto* c = form_.Component<TControl>(control);
    if (!c) return false;
    left = c->Left;
    width = c->Width;
    return true;
  }
  void SetLeft(const wchar_t* control, int left) override {
    if (auto* c = form_.Component<TControl>(control)) c->Left = left;
  }
  // This lets queued window messages through in the middle of an LED operation. Clicks can then
  // reach other handlers while that operation is still running, which is why Serialised keeps the
  // m_iLEDBusy count.
  void ProcessMessages() override { Application->ProcessMessages(); }
  void SetSwatchPen(int tag, TColor color, int width) override {
    if (TShape* shape = form_.FindShapeByTag(tag)) {
      shape->Pen->Color = color;
      shape->Pen->Width = width;
    }
  }
  void SetSwatchBrush(int tag, TColor color) override {
    if (TShape* shape = form_.FindShapeByTag(tag)) shape->Brush->Color = color;
  }
  // Returns nullopt when the form has no ColorDialog or the user cancels it. The dialog is shown
  // with the form's handle as its owner.
  std::optional<TColor> ChooseColor() override {
    auto* dialog = form_.Component<TColorDialog>(L"ColorDialog");
    if (!dialog || !dialog->Execute(form_.Handle)) return std::nullopt;
    return dialog->Color;
  }
  void OpenLEDWindow() override { form_.ShowLEDWindow(); }

 private:
  TAudioMainForm& form_;
};

// Each triple lists the breathe, rainbow and multi-breathe members in that order. LEDLighting
// indexes the triples with the kLEDSlider constants, so reordering them here would move values
// between effects. g_hLEDEvent is a global, not a member of the window.
LEDMembers MembersOf(TAudioMainForm& f) {
  return LEDMembers{f.m_iLEDPageMode,
                    f.m_bLEDOff,
                    f.m_bLEDSingleColor,
                    f.m_iLEDEffectMode,
                    f.m_iLEDMode,
                    {&f.m_iLEDBreatheSpeed, &f.m_iLEDRainbowSpeed, &f.m_iLEDMultiBreatheSpeed},
                    {&f.m_iLEDBreathePercent, &f.m_iLEDRainbowPercent, &f.m_iLEDMultiBreathePercent},
                    {&f.m_iLEDBreatheSliderPos, &f.m_iLEDRainbowSliderPos, &f.m_iLEDMultiBreatheSliderPos},
                    f.m_LEDSliderBar,
                    f.m_iLEDFastRightSide,
                    f.m_clLEDColor,
                    f.m_clLEDSingle,
                    f.m_clLEDBreathe,
                    f.m_iLEDUserColors,
                    f.m_iSelectedShapeTag,
                    f.m_byLEDAddress,
                    f.m_byLEDZone,
                    f.m_iLEDCommandParam,
                    f.m_bInitMultiColorLED,
                    f.m_bDeviceReady,
                    g_hLEDEvent,
                    f.m_hLEDThread,
                    f.m_LEDWorkers};
}

// Runs one LED operation on the window.
template <class Operation>
void OnWindow(TAudioMainForm& form, Operation operation) {
  // A new adapter and page are built for each operation and dropped when it ends. State that must
  // last between operations therefore stays in the window's members reached through MembersOf.
  FormLEDControls controls(form);
  // The page gets the global entry table only while the vendor library is bound; otherwise it gets
  // null.
  LEDLighting page(MembersOf(form), controls,
                   LEDVendor(form.m_bVendorLibraryBound ? &g_DllEntryTable : nullptr));
  // The drag state belongs to the window. A press, its moves and the release are separate OnWindow
  // calls, and they share the drag only through this pointer.
  page.drag = &form.m_LEDDrag;
  operation(page);
}

// Runs a handler's operation, or keeps it for later when another LED
// operation is under way (it lets messages through, and with them clicks).
template <class Operation>
void Serialised(TAudioMainForm& form, Operation operation) {
  // Another Serialised operation is running and has let this message through. The operation is
  // queued instead: the form is captured by reference and the operation by copy. The outer call
  // runs it later through OnWindow, while its own Busy guard still holds.
  if (form.m_iLEDBusy > 0) {
    form.m_LEDDeferred.push_back([&form, operation] { OnWindow(form, operation); });
    return;
  }
  // A scoped guard that lowers the count both on return and when an exception passes. Without it,
  // a throwing operation would leave every later handler queued for good.
  struct Busy {
    TAudioMainForm& form;
    explicit Busy(TAudioMainForm& f) : form(f) { ++form.m_iLEDBusy; }
    ~Busy() { --form.m_iLEDBusy; }
  } busy(form);
  try {
    OnWindow(form, operation);
    // The clicks that came meanwhile, in their order.
    while (!form.m_LEDDeferred.empty()) {
      // The entry is moved out and erased before it runs. Running it can let more messages
      // through, which append to the queue, and this same loop drains those too.
      std::function<void()> next = std::move(form.m_LEDDeferred.front());
      form.m_LEDDeferred.erase(form.m_LEDDeferred.begin());
      next();
    }
  } catch (...) {
    form.m_LEDDeferred.clear();  // an operation that failed takes the clicks behind it along
    throw;
  }
}

bool IsLeft(TMouseButton button) { return button == mbLeft; }

}  // namespace

// Runs directly rather than through Serialised, so it is never queued behind a busy operation. The
// same holds for every method below up to StopLEDWorkers that uses OnWindow.
void TAudioMainForm::InitMultiColorLED() {
  JournalCall(L"InitMultiColorLED()");
  OnWindow(*this, [](LEDLighting& page) { page.InitMultiColorLED(); });
}

void TAudioMainForm::LoadLEDUI() {
  JournalCall(L"LoadLEDUI()");
  // The profile path is read from the window when the operation runs. The page's return value is
  // discarded.
  OnWindow(*this, [this](LEDLighting& page) { page.LoadLEDUI(m_strProfileFile); });
}

void TAudioMainForm::ApplyLEDPage() {
  JournalCall(L"ApplyLEDPage()");
  Serialised(*this, [](LEDLighting& page) { page.ApplyLEDPage(); });
}

void TAudioMainForm::ApplySingleColorLED() {
  OnWindow(*this, [](LEDLighting& page) { page.ApplySingleColorLED(); });
}

void TAudioMainForm::ApplyBreatheLED() {
  OnWindow(*this, [](LEDLighting& page) { page.ApplyBreatheLED(); });
}

void TAudioMainForm::ApplyRainbowOrMultiBreatheLED() {
  OnWindow(*this, [](LEDLighting& page) { page.ApplyRainbowOrMultiBreatheLED(); });
}

void TAudioMainForm::TurnLEDOff() {
  JournalCall(L"TurnLEDOff()");
  OnWindow(*this, [](LEDLighting& page) { page.TurnLEDOff(); });
}

void TAudioMainForm::ReadLEDSpeedsFromSliders() {
  OnWindow(*this, [](LEDLighting& page) { page.ReadLEDSpeedsFromSliders(); });
}

void TAudioMainForm::ApplyLEDSkin() {
  JournalCall(L"ApplyLEDSkin()");
  OnWindow(*this, [](LEDLighting& page) { page.ApplyLEDSkin(); });
}

void TAudioMainForm::StopLEDWorkers() {
  // A worker that did not end in time keeps its own state and ends by itself
  // once its call returns; the window's LED members it reads stay with the
  // window.
  for (auto& worker : m_LEDWorkers) worker->Stop();
  // The list is cleared whether or not each worker has ended by the time Stop returns.
  m_LEDWorkers.clear();
}

// ShowLEDWindow is in windows/MainFormWindows.cpp.

void TAudioMainForm::PageLEDClick(TObject*) {
  Serialised(*this, [](LEDLighting& page) { page.PageTabClick(); });
}

// The label forwards to the tab handler, so it is serialised the same way.
void TAudioMainForm::PageLEDLabelClick(TObject* sender) { PageLEDClick(sender); }

// A sender that is not a shape is ignored. The tag is copied out first, so a queued closure keeps
// only the number and not the sender.
void TAudioMainForm::OnShapeMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
  auto* shape = dynamic_cast<TShape*>(sender);
  if (!shape) return;
  const int tag = shape->Tag;
  Serialised(*this, [tag](LEDLighting& page) { page.SwatchMouseDown(tag); });
}

void TAudioMainForm::ColorBreatheCheckImageClick(TObject*) {
  Serialised(*this, [](LEDLighting& page) { page.EffectCheckClick(kLEDSliderBreathe); });
}

void TAudioMainForm::ColorRainbowCheckImageClick(TObject*) {
  Serialised(*this, [](LEDLighting& page) { page.EffectCheckClick(kLEDSliderRainbow); });
}

void TAudioMainForm::ColorPulsatingCheckImageClick(TObject*) {
  Serialised(*this, [](LEDLighting& page) { page.EffectCheckClick(kLEDSliderMultiBreathe); });
}

void TAudioMainForm::ColorLEDOffCheckImageClick(TObject*) {
  Serialised(*this, [](LEDLighting& page) { page.LEDOffCheckClick(); });
}

void TAudioMainForm::ColorSingleCheckImageClick(TObject*) {
  Serialised(*this, [](LEDLighting& page) { page.SingleCheckClick(); });
}

namespace {

// A press on an LED slider: the cursor on the screen, and whether a control
// of the slider's parent lies under it.
void LEDSliderDown(TAudioMainForm& form, TObject* sender, TMouseButton button, int slider) {
  // Only left presses start a drag. The cursor is read once, in screen coordinates, and that same
  // point is used both for the hit test and by the page.
  if (!IsLeft(button)) return;
  const POINT cursor = MainFormEnv().cursorPos();
  auto* control = dynamic_cast<TControl*>(sender);
  bool hit = false;
  // When the sender is not a control or has no parent, hit stays false.
  TWinControl* parent = control ? control->Parent.Get() : nullptr;
  if (parent) hit = parent->ControlAtPos(parent->ScreenToClient(cursor), true, true) != nullptr;
  // This runs directly, not through Serialised, so a press that arrives during another LED
  // operation starts the drag at once.
  OnWindow(form, [&](LEDLighting& page) { page.SliderMouseDown(slider, cursor, hit); });
}

void LEDSliderMove(TAudioMainForm& form, int slider) {
  // Moves are ignored unless a press started a drag. After a release ends the drag, later moves no
  // longer carry the slider.
  if (!form.m_LEDDrag.dragging) return;
  const POINT cursor = MainFormEnv().cursorPos();
  OnWindow(form, [&](LEDLighting& page) { page.SliderMouseMove(slider, cursor); });
}

// The drag ends with the release; only the send waits for an LED operation
// under way.
void LEDSliderUp(TAudioMainForm& form, TMouseButton button, int slider) {
  const bool left = IsLeft(button);
  OnWindow(form, [left](LEDLighting& page) { page.EndSliderDrag(left); });
  // The slider index is captured by value because the closure may be queued and outlive this call.
  Serialised(form, [slider](LEDLighting& page) { page.SendReleasedSlider(slider); });
}

}  // namespace

// The nine slider handlers only map each slider to its kLEDSlider index. The move handlers ignore
// the message's coordinates, because LEDSliderMove reads the cursor itself.
void TAudioMainForm::ColorBreatheSliderImageMouseDown(TObject* s, TMouseButton b, TShiftState, int, int) {
  LEDSliderDown(*this, s, b, kLEDSliderBreathe);
}
void TAudioMainForm::ColorBreatheSliderImageMouseMove(TObject*, TShiftState, int, int) {
  LEDSliderMove(*this, kLEDSliderBreathe);
}
void TAudioMainForm::ColorBreatheSliderImageMouseUp(TObject*, TMouseButton b, TShiftState, int, int) {
  LEDSliderUp(*this, b, kLEDSliderBreathe);
}
void TAudioMainForm::ColorRainbowSliderImageMouseDown(TObject* s, TMouseButton b, TShiftState, int, int) {
  LEDSliderDown(*this, s, b, kLEDSliderRainbow);
}
void TAudioMainForm::ColorRainbowSliderImageMouseMove(TObject*, TShiftState, int, int) {
  LEDSliderMove(*this, kLEDSliderRainbow);
}
void TAudioMainForm::ColorRainbowSliderImageMouseUp(TObject*, TMouseButton b, TShiftState, int, int) {
  LEDSliderUp(*this, b, kLEDSliderRainbow);
}
void TAudioMainForm::ColorPulsatingSliderImageMouseDown(TObject* s, TMouseButton b, TShiftState, int, int) {
  LEDSliderDown(*this, s, b, kLEDSliderMultiBreathe);
}
void TAudioMainForm::ColorPulsatingSliderImageMouseMove(TObject*, TShiftState, int, int) {
  LEDSliderMove(*this, kLEDSliderMultiBreathe);
}
void TAudioMainForm::ColorPulsatingSliderImageMouseUp(TObject*, TMouseButton b, TShiftState, int, int) {
  LEDSliderUp(*this, b, kLEDSliderMultiBreathe);
}

}  // namespace vel::panel
