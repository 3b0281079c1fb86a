/*
 * Builds the separate LED dialog from a component table and drives the vendor library's RGB
 * exports from its handlers. Controls are found by class name and Tag, and each Tag carries
 * meaning: effect radio buttons hold mode numbers 1..7, speed bars hold the mode they belong to,
 * colour shapes hold their swatch index or mode + 100. Every device call goes through Send, which
 * picks the plain export with the address or its _Ex twin. FormShow starts a single worker that
 * re-sends the selected mode after the handlers signal g_hLEDCommandEvent, and the destructor or
 * FormDestroy stops and joins it.
 */
#include "panel/windows/LEDWindow.h"

#include <process.h>

#include "panel/lighting/LEDLighting.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"

namespace vel::panel {

TLEDForm* LEDForm = nullptr;
// Made auto-reset by StartWorker and set back to null by StopWorker; the handlers signal it only
// while it is non-null, so changes made before the first showing or after the worker stopped reach
// no worker.
HANDLE g_hLEDCommandEvent = nullptr;

namespace {

// Stored in m_byAddress at every showing and passed only to the plain exports, never to the _Ex
// twins.
constexpr BYTE kLEDWindowAddress = 58;
constexpr int kTrackBarOffset = 96;   // a speed bar stands this far right of its button
constexpr int kColorShapeOffset = 360;  // a colour shape this far

// A function-local static, so the hooks exist before any start; an empty member means the real
// system call is used.
LEDWindowWorkerCalls& WorkerCalls() {
  static LEDWindowWorkerCalls calls;
  return calls;
}

// StartWorker asks for a manual-reset stop event, which stays signalled once set and so ends both
// the loop's wait and its pause, and an auto-reset command event, which a single wait consumes.
HANDLE CreateWorkerEvent(BOOL manualReset) {
  if (const auto& create = WorkerCalls().createEvent) return create(manualReset);
  return CreateEventW(nullptr, manualReset, FALSE, nullptr);
}

// _beginthreadex gives 0 on failure, which becomes the null handle that StartWorker tests.
HANDLE BeginWorkerThread(unsigned(__stdcall* entry)(void*), void* argument, unsigned* id) {
  if (const auto& begin = WorkerCalls().beginThread) return begin(entry, argument, id);
  return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry, argument, 0, id));
}

// The range 1..255 fits the BYTE kept in m_bySpeed, and Position 1 matches the constructor's
// starting speeds.
void SpeedBar(TTrackBar& t) {
  t.Min = 1;
  t.Max = 255;
  t.PageSize = 1;
  t.Position = 1;
}

}  // namespace

// A test can restore the earlier hooks by passing the returned value back in.
LEDWindowWorkerCalls SetLEDWindowWorkerCalls(LEDWindowWorkerCalls calls) {
  LEDWindowWorkerCalls previous = std::move(WorkerCalls());
  WorkerCalls() = std::move(calls);
  return previous;
}

// Built once on first call and shared by every form; each entry names its parent by name, and the
// group boxes come before their children.
const std::vector<vel::ComponentDef<TLEDForm>>& TLEDForm::Table() {
  using F = TLEDForm;
  using vel::Change;
  using vel::Click;
  using vel::Field;
  using vel::MouseDown;
  auto checked = vel::With<F, TRadioButton>([](TRadioButton& r) { r.Checked = true; });
  auto speed = vel::With<F, TTrackBar>(SpeedBar);
  // Tag t places a swatch at x = 16 + (t - 1) * 46, so tag 1 sits at 16 and tag 7 at 292; the name
  // is left null and set by the loop below.
  auto swatch = [](TShape* F::*member, int tag) {
    return vel::ComponentDef<F>{L"TShape", nullptr, L"GroupBoxColor", tag, 16 + (tag - 1) * 46, 26, 33, 33, true,
                                L"", L"", {Field(member), MouseDown(&F::ShapeMouseDown)}};
  };
  static const std::vector<vel::ComponentDef<F>> table = [&] {
    std::vector<vel::ComponentDef<F>> t = {
        {L"TGroupBox", L"GroupBoxColor", L"", 0, 8, 8, 501, 80, true, L"Color set", L"", {Field(&F::GroupBoxColor)}},
    };
    // Index i gives tag i + 1, the value ShapeMouseDown stores and SendColor passes as the colour
    // index.
    TShape* F::*shapes[7] = {&F::Shape1, &F::Shape2, &F::Shape3, &F::Shape4, &F::Shape5, &F::Shape6, &F::Shape7};
    static const wchar_t* const names[7] = {L"Shape1", L"Shape2", L"Shape3", L"Shape4",
                                            L"Shape5", L"Shape6", L"Shape7"};
    for (int i = 0; i < 7; ++i) {
      t.push_back(swatch(shapes[i], i + 1));
      t.back().name = names[i];
    }
    // The speed bars and the colour shapes start at (0, 0); FormShow moves them beside the radio
    // button whose tag matches.
    std::vector<vel::ComponentDef<F>> rest = {
        {L"TButton", L"ButtonSetColor", L"GroupBoxColor", 0, 360, 30, 120, 26, true, L"Select Color", L"",
         {Field(&F::ButtonSetColor), Click(&F::ButtonSetColorClick)}},
        {L"TGroupBox", L"GroupBoxBrightness", L"", 0, 8, 96, 501, 56, true, L"Brightness", L"",
         {Field(&F::GroupBoxBrightness)}},
        {L"TLabel", L"LabelBrightness", L"GroupBoxBrightness", 0, 16, 26, 80, 16, true, L"Brightness :", L"",
         {Field(&F::LabelBrightness)}},
        {L"TTrackBar", L"TrackBarBrightness", L"GroupBoxBrightness", 0, 112, 18, 200, 30, true, L"", L"",
         {Field(&F::TrackBarBrightness), Change(&F::TrackBarBrightnessChange),
          vel::With<F, TTrackBar>([](TTrackBar& b) {
            // The brightness bar's position, 1..6, is sent as it stands by
            // TrackBarBrightnessChange.
            b.Min = 1;
            b.Max = 6;
            b.Position = 1;
          })}},
        {L"TGroupBox", L"GroupBoxEffect", L"", 0, 8, 160, 501, 276, true, L"Effect setting", L"",
         {Field(&F::GroupBoxEffect)}},
        {L"TRadioButton", L"RadioButtonOff", L"GroupBoxEffect", 1, 16, 26, 92, 20, true, L"LED Off", L"",
         {Field(&F::RadioButtonOff), MouseDown(&F::RadioButtonOffMouseDown), checked}},
        {L"TRadioButton", L"RadioButtonOn", L"GroupBoxEffect", 2, 16, 62, 92, 20, true, L"Single color", L"",
         {Field(&F::RadioButtonOn), Click(&F::RadioButtonOnClick), MouseDown(&F::RadioButtonOnMouseDown)}},
        {L"TRadioButton", L"RadioButtonBlinking", L"GroupBoxEffect", 3, 16, 98, 92, 20, true, L"Blinking", L"",
         {Field(&F::RadioButtonBlinking), Click(&F::RadioButtonClick), MouseDown(&F::RadioButtonMouseDown)}},
        {L"TRadioButton", L"RadioButtonBreathe", L"GroupBoxEffect", 4, 16, 134, 92, 20, true, L"Breathe", L"",
         {Field(&F::RadioButtonBreathe), Click(&F::RadioButtonClick), MouseDown(&F::RadioButtonMouseDown)}},
        {L"TRadioButton", L"RadioButtonRainbow", L"GroupBoxEffect", 5, 16, 170, 92, 20, true, L"Rainbow", L"",
         {Field(&F::RadioButtonRainbow), Click(&F::RadioButtonClick), MouseDown(&F::RadioButtonMouseDown)}},
        {L"TRadioButton", L"RadioButtonMultiBreathe", L"GroupBoxEffect", 6, 16, 206, 92, 20, true, L"Multi Breathe",
         L"",
         {Field(&F::RadioButtonMultiBreathe), Click(&F::RadioButtonClick), MouseDown(&F::RadioButtonMouseDown)}},
        {L"TRadioButton", L"RadioButtonSingleRandom", L"GroupBoxEffect", 7, 16, 242, 96, 20, true, L"Single Random",
         L"",
         {Field(&F::RadioButtonSingleRandom), Click(&F::RadioButtonClick), MouseDown(&F::RadioButtonMouseDown)}},
        {L"TTrackBar", L"TrackBarBlinking", L"GroupBoxEffect", 3, 0, 0, 250, 28, true, L"", L"",
         {Field(&F::TrackBarBlinking), Change(&F::TrackBarEffectChange), speed}},
        {L"TTrackBar", L"TrackBarBreathe", L"GroupBoxEffect", 4, 0, 0, 250, 28, true, L"", L"",
         {Field(&F::TrackBarBreathe), Change(&F::TrackBarEffectChange), speed}},
        {L"TTrackBar", L"TrackBarRainbow", L"GroupBoxEffect", 5, 0, 0, 250, 28, true, L"", L"",
         {Field(&F::TrackBarRainbow), Change(&F::TrackBarEffectChange), speed}},
        {L"TTrackBar", L"TrackBarMultiBreathe", L"GroupBoxEffect", 6, 0, 0, 250, 28, true, L"", L"",
         {Field(&F::TrackBarMultiBreathe), Change(&F::TrackBarEffectChange), speed}},
        {L"TTrackBar", L"TrackBarSingleRandom", L"GroupBoxEffect", 7, 0, 0, 250, 28, true, L"", L"",
         {Field(&F::TrackBarSingleRandom), Change(&F::TrackBarEffectChange), speed}},
        {L"TShape", L"ShapeSingleColor", L"GroupBoxEffect", 102, 0, 0, 22, 17, true, L"", L"",
         {Field(&F::ShapeSingleColor), MouseDown(&F::SingleColorShapeMouseDown)}},
        {L"TShape", L"ShapeBlinkingColor", L"GroupBoxEffect", 103, 0, 0, 22, 17, true, L"", L"",
         {Field(&F::ShapeBlinkingColor), MouseDown(&F::SingleColorShapeMouseDown)}},
        {L"TShape", L"ShapeBreatheColor", L"GroupBoxEffect", 104, 0, 0, 22, 17, true, L"", L"",
         {Field(&F::ShapeBreatheColor), MouseDown(&F::SingleColorShapeMouseDown)}},
        {L"TGroupBox", L"GroupBoxLEDNumber", L"", 0, 8, 444, 246, 56, true, L"LED Number", L"",
         {Field(&F::GroupBoxLEDNumber)}},
        {L"TRadioButton", L"RadioButtonLED1", L"GroupBoxLEDNumber", 0, 12, 24, 64, 20, true, L"LED1", L"",
         {Field(&F::RadioButtonLED1), Click(&F::RadioButtonLED1Click)}},
        {L"TRadioButton", L"RadioButtonLED2", L"GroupBoxLEDNumber", 0, 84, 24, 64, 20, true, L"LED2", L"",
         {Field(&F::RadioButtonLED2), Click(&F::RadioButtonLED2Click)}},
        {L"TRadioButton", L"RadioButtonAllLED", L"GroupBoxLEDNumber", 0, 156, 24, 80, 20, true, L"LED All", L"",
         {Field(&F::RadioButtonAllLED), Click(&F::RadioButtonAllLEDClick), checked}},
        {L"TGroupBox", L"GroupBoxMS", L"", 0, 263, 444, 246, 56, true, L"Master / Slave", L"", {Field(&F::GroupBoxMS)}},
        {L"TRadioButton", L"RadioButtonMaster", L"GroupBoxMS", 0, 12, 24, 90, 20, true, L"Master", L"",
         {Field(&F::RadioButtonMaster), Click(&F::MasterSlaveClick), checked}},
        {L"TRadioButton", L"RadioButtonSlave", L"GroupBoxMS", 0, 120, 24, 90, 20, true, L"Slave", L"",
         {Field(&F::RadioButtonSlave), Click(&F::MasterSlaveClick)}},
        {L"TButton", L"ButtonClose", L"", 0, 217, 510, 83, 28, true, L"Close", L"",
         {Field(&F::ButtonClose), Click(&F::ButtonCloseClick)}},
        {L"TColorDialog", L"ColorDialog", L"", 0, 0, 0, 0, 0, true, L"", L"", {Field(&F::ColorDialog)}},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
  }();
  return table;
}

TLEDForm::TLEDForm(TComponent* owner) : TForm(owner) {
  Caption = L"LEDForm";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 517;
  ClientHeight = 548;
  DoubleBuffered = true;
  Font->Name = L"Tahoma";
  // BuildComponents fills the component fields through Field(...), so RadioButtonMaster can be
  // read only after this call.
  vel::BuildComponents(this, Table());
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // One speed per mode 3..7, starting at 1 like the speed bars' Position.
  for (auto& s : m_bySpeed) s = 1;
  // The table checks Master, so m_bMaster starts true and agrees with the button.
  m_bMaster = RadioButtonMaster->Checked.Get();
}

// Stops the worker even when FormDestroy was not run; StopWorker nulls its handles, so a second
// call closes nothing again.
TLEDForm::~TLEDForm() { StopWorker(); }

// ---- Finders ----------------------------------------------------------------

namespace {
// Scans from the last component to the first and needs an exact ClassName match as well as the
// tag; dynamic_cast yields null if the name matches but the type does not. Tag 0 is shared by many
// controls, and the callers never look it up.
template <class T>
T* FindByTag(const TComponent& owner, const wchar_t* className, int tag) {
  for (int i = owner.ComponentCount - 1; i >= 0; --i) {
    TComponent* c = owner.Components[i];
    if (wcscmp(c->ClassName(), className) == 0 && c->Tag == tag) return dynamic_cast<T*>(c);
  }
  return nullptr;
}
}  // namespace

TShape* TLEDForm::FindShapeByTag(int tag) const { return FindByTag<TShape>(*this, L"TShape", tag); }
TTrackBar* TLEDForm::FindTrackBarByTag(int tag) const { return FindByTag<TTrackBar>(*this, L"TTrackBar", tag); }
TRadioButton* TLEDForm::FindRadioButtonByTag(int tag) const {
  return FindByTag<TRadioButton>(*this, L"TRadioButton", tag);
}

// ---- Vendor calls -------------------------------------------------------------

// The plain export with the address while Master is chosen, else its _Ex
// twin with the same arguments after the address.
template <class Plain, class Twin, class... Args>
void TLEDForm::Send(Plain DllEntryTable::*plain, Twin DllEntryTable::*twin, Args... args) {
  // Loaded once, so the whole call uses one table even if SetVendor replaces it meanwhile; with no
  // table nothing is sent.
  const DllEntryTable* t = vendor_.load();
  if (!t) return;
  // The command parameter is appended last on both paths.
  const UINT32 param = UINT32(m_iCommandParam.load());
  // Example: after a showing, SendMode(4, 10) under Master calls the plain export with (58, LED
  // number, 4, 10, param), and under Slave the twin with (LED number, 4, 10, param); a missing
  // export sends nothing.
  if (m_bMaster) {
    if (t->*plain) (t->*plain)(m_byAddress, args..., param);
  } else if (t->*twin) {
    (t->*twin)(args..., param);
  }
}

void TLEDForm::SendColor(int index, TColor color) {
  const LEDColorParts c = SplitLEDColor(color);
  Send(&DllEntryTable::fnDLLNX_SetRGB_Color, &DllEntryTable::fnDLLNX_UsbHidSlave_SetRGB_Color_Ex,
       LEDColorZone(m_byLEDNumber.load()), BYTE(index), c.r, c.g, c.b);
}

void TLEDForm::SendMode(int mode, int speed) {
  Send(&DllEntryTable::fnDLLNX_SetRGB_Mode, &DllEntryTable::fnDLLNX_UsbHidSlave_SetRGB_Mode_Ex,
       BYTE(m_byLEDNumber.load()), BYTE(mode), BYTE(speed));
}

void TLEDForm::SendBrightness(int level) {
  Send(&DllEntryTable::fnDLLNX_SetRGB_Brightness, &DllEntryTable::fnDLLNX_UsbHidSlave_SetRGB_Brightness_Ex,
       BYTE(m_byLEDNumber.load()), BYTE(level));
}

void TLEDForm::SendStep() {
  Send(&DllEntryTable::fnDLLNX_SetRGB_Step, &DllEntryTable::fnDLLNX_UsbHidSlave_SetRGB_Step_Ex, BYTE(7));
}

void TLEDForm::SendSingleColor(int mode, TColor color) {
  const LEDColorParts c = SplitLEDColor(color);
  Send(&DllEntryTable::fnDLLNX_SetRGB_SingleColor, &DllEntryTable::fnDLLNX_UsbHidSlave_SetRGB_SingleColor_Ex,
       LEDColorZone(m_byLEDNumber.load()), BYTE(mode), c.r, c.g, c.b);
}

// ---- The worker -----------------------------------------------------------------

unsigned __stdcall LEDCommandThread(void* form) {
  // The loop runs inside vel::Guarded, and the thread returns 0 however it ends.
  vel::Guarded([form] { static_cast<TLEDForm*>(form)->CommandLoop(); });
  return 0;
}

void TLEDForm::CommandLoop() {
  // stop_ comes first, so when both events are signalled the wait reports stop, and any result
  // other than the command event (stop or a failed wait) ends the loop.
  const HANDLE handles[2] = {stop_, g_hLEDCommandEvent};
  for (;;) {
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    // The pause is given stop_, and the check after it ends the loop if stop was set during the
    // pause.
    LEDPause(500, stop_);
    if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return;
    // Signals that came during the pause are served by this send, which
    // reads the fields after them: a burst of changes gives one send.
    ResetEvent(handles[1]);
    vel::LogText(L"LEDCommandThread");
    const int effect = m_iSelectedEffect.load();
    // Only modes 3..7 have a speed: effect 5 reads m_bySpeed[2], while effects 1 and 2 send speed
    // 0.
    const int speed = effect > 2 && effect <= 7 ? m_bySpeed[effect - 3].load() : 0;
    SendMode(effect, speed);
  }
}

void TLEDForm::StartWorker() {
  if (worker_) return;  // one worker and one event serve every showing
  // A start that fails keeps no stop event: the next showing makes its own.
  auto giveUp = [this] {
    if (stop_) CloseHandle(stop_);
    stop_ = nullptr;
  };
  // Made once and kept through a failed start; giveUp closes only the stop event.
  if (!g_hLEDCommandEvent) g_hLEDCommandEvent = CreateWorkerEvent(FALSE);
  stop_ = CreateWorkerEvent(TRUE);
  if (!g_hLEDCommandEvent || !stop_) {
    vel::LogFormat(L"LED window: no worker event (error %lu)\n", GetLastError());
    return giveUp();
  }
  unsigned id = 0;
  // The id is recorded only when the thread started, so CommandThreadId stays 0 after a failed
  // start.
  worker_ = BeginWorkerThread(LEDCommandThread, this, &id);
  if (!worker_) {
    vel::LogText(L"LED window: the worker did not start\n");
    return giveUp();
  }
  workerId_ = id;
}

void TLEDForm::StopWorker() {
  bool ended = true;
  if (worker_) {
    // The manual-reset stop event makes the loop's wait return index 0, or cuts short its pause.
    SetEvent(stop_);
    ended = JoinLEDWorker(worker_, workerId_, L"LED window worker");
    worker_ = nullptr;
  }
  // Cleared even when no worker ran, so it never points at a joined thread.
  m_hCommandThread = nullptr;
  // A worker that did not end waits on the two events when its call
  // returns: they stay open.
  if (ended && stop_) CloseHandle(stop_);
  stop_ = nullptr;
  if (ended && g_hLEDCommandEvent) CloseHandle(g_hLEDCommandEvent);
  // Nulled either way, so the handlers stop signalling and the next StartWorker makes a fresh
  // event.
  g_hLEDCommandEvent = nullptr;
}

// ---- Handlers -------------------------------------------------------------------

void TLEDForm::FormShow(TObject*) {
  // Address, selected swatch and selected effect are reset at each showing, and swatch 1 gets the
  // highlight.
  m_bShowing = 1;
  m_byAddress = kLEDWindowAddress;
  m_iSelectedColorShape = 1;
  m_iSelectedEffect = 1;
  if (TShape* first = FindShapeByTag(1)) {
    first->Pen->Color = kLEDSwatchHighlight;
    first->Pen->Width = 2;
  }
  StartWorker();
  // Null when the worker could not start.
  m_hCommandThread = worker_;
  // Sent after the worker starts, and sent only if a vendor table is bound.
  SendStep();
  // Example: the Blinking bar (tag 3) takes Top 98 and Left 16 + 96 = 112 from
  // RadioButtonBlinking.
  for (int tag = 3; tag <= 7; ++tag) {
    TTrackBar* bar = FindTrackBarByTag(tag);
    TRadioButton* button = FindRadioButtonByTag(tag);
    if (!bar || !button) continue;
    bar->Top = button->Top.Get();
    bar->Left = button->Left.Get() + kTrackBarOffset;
  }
  // Shape tag 102 goes beside radio tag 2 at Left 16 + 360 = 376, Top 62; tags 103 and 104 sit
  // beside modes 3 and 4.
  for (int tag = 102; tag <= 104; ++tag) {
    TShape* shape = FindShapeByTag(tag);
    TRadioButton* button = FindRadioButtonByTag(tag - 100);
    if (!shape || !button) continue;
    shape->Top = button->Top.Get();
    shape->Left = button->Left.Get() + kColorShapeOffset;
  }
}

void TLEDForm::FormClose(TObject*, TCloseAction&) {
  // The worker stays for the next showing; it is joined when the form goes.
  m_hCommandThread = nullptr;
  m_bShowing = 0;
}

void TLEDForm::FormDestroy(TObject*) {
  m_bShowing = 0;
  StopWorker();
}

// Only moves the highlight and the selection; the device is not told until ButtonSetColorClick.
void TLEDForm::ShapeMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
  auto* clicked = dynamic_cast<TShape*>(sender);
  if (!clicked) return;
  if (TShape* old = FindShapeByTag(m_iSelectedColorShape)) {
    old->Pen->Color = clBlack;
    old->Pen->Width = 1;
  }
  m_iSelectedColorShape = clicked->Tag;
  clicked->Pen->Color = kLEDSwatchHighlight;
  clicked->Pen->Width = 2;
}

// A cancelled dialog changes nothing; otherwise the selected swatch (1..7) is painted and its
// colour is sent as that index.
void TLEDForm::ButtonSetColorClick(TObject*) {
  if (!ColorDialog->Execute(Handle)) return;
  const TColor color = ColorDialog->Color;
  if (TShape* shape = FindShapeByTag(m_iSelectedColorShape)) shape->Brush->Color = color;
  SendColor(m_iSelectedColorShape, color);
}

void TLEDForm::SingleColorShapeMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
  auto* shape = dynamic_cast<TShape*>(sender);
  if (!shape) return;
  // ShapeBreatheColor (104) gives mode 4, so the worker later re-sends mode 4 with m_bySpeed[1];
  // mode 2 is re-sent with speed 0.
  const int mode = shape->Tag - 100;
  // A cancelled dialog leaves the selected effect as it was.
  if (!ColorDialog->Execute(Handle)) return;
  m_iSelectedEffect = mode;
  const TColor color = ColorDialog->Color;
  shape->Brush->Color = color;
  SendSingleColor(mode, color);
  if (g_hLEDCommandEvent) SetEvent(g_hLEDCommandEvent);
  if (TRadioButton* button = FindRadioButtonByTag(mode)) button->Checked = true;
}

// Runs on the window thread and blocks it for the pause; when the LEDs were off, the chosen mode
// shows for 500 ms as a preview and is then turned off again.
void TLEDForm::ModeThenOffAgain(int mode, int speed, bool wasOff) {
  SendMode(mode, speed);
  LEDPause(500);
  if (wasOff) SendMode(kLEDModeOff, 0);
}

void TLEDForm::RadioButtonMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
  auto* button = dynamic_cast<TRadioButton*>(sender);
  if (!button) return;
  const int tag = button->Tag;
  TTrackBar* bar = FindTrackBarByTag(tag);
  // Read before the effect is replaced, so the preview knows whether to switch off again.
  const bool wasOff = m_iSelectedEffect == kLEDModeOff;
  m_iSelectedEffect = tag;
  // The button's tag is the mode; the bar with the same tag supplies the speed, and speed is 0
  // where no bar exists.
  ModeThenOffAgain(tag, bar ? bar->Position.Get() : 0, wasOff);
}

void TLEDForm::RadioButtonOnMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  const bool wasOff = m_iSelectedEffect == kLEDModeOff;
  m_iSelectedEffect = kLEDModeSingleColor;
  ModeThenOffAgain(kLEDModeSingleColor, 0, wasOff);
}

void TLEDForm::RadioButtonOffMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  m_iSelectedEffect = kLEDModeOff;
  // The plain export takes speed 1 here, its twin 0.
  SendMode(kLEDModeOff, m_bMaster ? 1 : 0);
}

void TLEDForm::TrackBarEffectChange(TObject* sender) {
  auto* bar = dynamic_cast<TTrackBar*>(sender);
  // Only the bar of the selected effect records a speed, so moving another effect's bar stores
  // nothing for that effect.
  if (!bar || bar->Tag != m_iSelectedEffect || bar->Tag < 3 || bar->Tag > 7) return;
  m_bySpeed[bar->Tag - 3] = BYTE(bar->Position.Get());
  // Several moves within the worker's 500 ms pause end in a single re-send that carries the last
  // position.
  if (g_hLEDCommandEvent) SetEvent(g_hLEDCommandEvent);
}

// Sent at once on the window thread, without the worker.
void TLEDForm::TrackBarBrightnessChange(TObject*) { SendBrightness(TrackBarBrightness->Position.Get()); }

void TLEDForm::RadioButtonLED1Click(TObject*) { m_byLEDNumber = 1; }
void TLEDForm::RadioButtonLED2Click(TObject*) { m_byLEDNumber = 2; }
// 0 stands for all LEDs here; every later send reads the number again.
void TLEDForm::RadioButtonAllLEDClick(TObject*) { m_byLEDNumber = 0; }

// Atomic because Send reads it on both the window thread and the worker.
void TLEDForm::MasterSlaveClick(TObject*) { m_bMaster = RadioButtonMaster->Checked.Get(); }

void TLEDForm::ButtonCloseClick(TObject*) { Close(); }

}  // namespace vel::panel
