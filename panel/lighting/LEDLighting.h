#pragma once
// The LED lighting page: a palette of seven colours, a single colour, the
// breathe, rainbow and multi-breathe effects with a speed slider each, and
// LED off, all sent through the RGB exports of the vendor library.
//
// Most operations call the library on the window thread. One worker thread
// (LEDWorker), started the first time the device is ready, waits on an
// auto-reset event; 500 ms after a signal it sends the palette if that is
// still pending and re-sends the current effect mode with its speed.
//
// LEDLighting works on the window's members (LEDMembers) and reaches its
// controls through LEDControls, so it runs with or without a window. Every
// pause goes through LEDPause, which tests replace to check order and length
// without waiting.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/DllEntryTable.h"
#include "panel/ControlTag.h"
#include "ui/Graphics.h"

namespace vel::panel {

// The mode number of the RGB mode and single-colour calls.
enum LEDMode : int {
  kLEDModeOff = 1,
  kLEDModeSingleColor = 2,
  kLEDModeBlinking = 3,  // LED window only
  kLEDModeBreathe = 4,
  kLEDModeRainbow = 5,
  kLEDModeMultiBreathe = 6,
  kLEDModeSingleRandom = 7,  // LED window only
};

// m_iLEDEffectMode: the selected effect.
constexpr int kLEDEffectNone = 0;
constexpr int kLEDEffectBreathe = 1;
constexpr int kLEDEffectRainbow = 2;
constexpr int kLEDEffectMultiBreathe = 3;

// Swatch Tags.
constexpr int kTagLEDSwatchFirst = kTagColor01Shape;  // Color01Shape .. Color07Shape
constexpr int kTagLEDSwatchLast = kTagColor01Shape + 6;
constexpr int kTagLEDBreatheSwatch = kTagColorBreatheShape;
constexpr int kTagLEDSingleSwatch = kTagColorSingleShape;
// The highlight of the swatch clicked last.
constexpr TColor kLEDSwatchHighlight = 0xF0CAA6;

// Bits of LEDMembers::userColors: which colours the user has set (by a
// profile or the colour dialog); a skin load leaves those alone.
constexpr int kLEDUserSingle = 1 << 7;
constexpr int kLEDUserBreathe = 1 << 8;
constexpr int LEDUserPaletteBit(int slot) { return 1 << slot; }  // slot 0..6

struct LEDColorParts {
  BYTE r, g, b;
};
// TColor is 0x00BBGGRR.
constexpr LEDColorParts SplitLEDColor(TColor c) {
  return {BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF)};
}

// The zone of the colour calls: zone 1 unless one is set (the mode and
// brightness calls take the zone as it is, 0 meaning every LED).
constexpr BYTE LEDColorZone(int zone) { return BYTE(zone != 0 ? zone : 1); }

// ---- Pauses ----------------------------------------------------------------
// A pause of `ms`; when `interrupt` is given, the pause ends early once it is
// signalled (the worker's stop event). Tests install their own function.
using LEDPauseFunction = std::function<void(DWORD ms, HANDLE interrupt)>;
// Installs `pause` (empty: the real one) and returns the previous one.
LEDPauseFunction SetLEDPause(LEDPauseFunction pause);
void LEDPause(DWORD ms, HANDLE interrupt = nullptr);

// ---- Speeds ----------------------------------------------------------------
// The three sliders in the order of m_LEDSliderBar's rows.
constexpr int kLEDSliderBreathe = 0, kLEDSliderRainbow = 1, kLEDSliderMultiBreathe = 2;
constexpr int kLEDSliderCount = 3;
struct LEDSliderNames {
  const wchar_t* slider;
  const wchar_t* bar;
  const wchar_t* upKey;    // skin keys of the slider's pictures
  const wchar_t* downKey;
  const wchar_t* check;    // the effect's check and its pictures
  const wchar_t* checkUpKey;
  const wchar_t* checkDownKey;
  int effect;              // m_iLEDEffectMode of this slider
  int mode;                // LEDMode of its effect
};
extern const LEDSliderNames kLEDSliders[kLEDSliderCount];

// The slider's place and speed after a drag to `pos` (the upper limit of the
// bar taken first, then the lower one).
struct LEDDragPlace {
  int left = 0;                    // the slider's Left (3 more when off the bar's left end)
  std::optional<int> percent;      // nothing when the bar is not wider than the slider
  std::optional<int> speed;
};
LEDDragPlace LEDDragToPosition(int pos, int barLeft, int barWidth, int sliderWidth, int fastRightSide);

// The speed read from a slider's present Left; `percent` is set only where
// the rule computes one. Nothing when the bar is not wider than the slider
// and the slider is at neither end.
std::optional<int> LEDSpeedFromPlace(int left, int barLeft, int barWidth, int sliderWidth, int fastRightSide,
                                     int* percent);

// ---- The vendor library ----------------------------------------------------
// The RGB exports of the bound library; nothing is called while the library
// is not bound (table null) or lacks the export. No result is read.
class LEDVendor {
 public:
  explicit LEDVendor(const DllEntryTable* table) : table_(table) {}
  bool Bound() const { return table_ != nullptr; }
  void Color(BYTE address, BYTE zone, int index, TColor color, int param) const;
  void Mode(BYTE address, BYTE zone, int mode, int speed, int param) const;
  void SingleColor(BYTE address, BYTE zone, int mode, TColor color, int param) const;
  void Step(BYTE address, BYTE step, int param) const;

 private:
  const DllEntryTable* table_;
};

// ---- Members ---------------------------------------------------------------
class LEDWorker;

// The window's members the page reads and writes. Those the worker shares
// are atomic.
struct LEDMembers {
  int& pageMode;                     // m_iLEDPageMode
  int& ledOff;                       // m_bLEDOff
  int& singleColor;                  // m_bLEDSingleColor
  int& effectMode;                   // m_iLEDEffectMode
  std::atomic<int>& mode;            // m_iLEDMode
  std::atomic<int>* speed[kLEDSliderCount];   // m_iLEDBreatheSpeed, ...Rainbow..., ...MultiBreathe...
  int* percent[kLEDSliderCount];              // m_iLEDBreathePercent, ...
  int* sliderPos[kLEDSliderCount];            // m_iLEDBreatheSliderPos, ...
  int (&sliderBar)[3][3];            // m_LEDSliderBar
  int& fastRightSide;                // m_iLEDFastRightSide
  std::atomic<TColor> (&palette)[7];  // m_clLEDColor
  TColor& single;                    // m_clLEDSingle
  TColor& breathe;                   // m_clLEDBreathe
  int& userColors;                   // which colours the user set (kLEDUser... bits)
  int& selectedShapeTag;             // m_iSelectedShapeTag
  BYTE& address;                     // m_byLEDAddress
  std::atomic<BYTE>& zone;           // m_byLEDZone
  int& param;                        // m_iLEDCommandParam
  std::atomic<int>& palettePending;  // m_bInitMultiColorLED
  int& deviceReady;                  // m_bDeviceReady
  HANDLE& event;                     // g_hLEDEvent
  HANDLE& thread;                    // m_hLEDThread
  // Every worker this window started, also one a removal left behind.
  std::vector<std::unique_ptr<LEDWorker>>& workers;
};

// The window's controls the page uses, by component name.
class LEDControls {
 public:
  virtual ~LEDControls() = default;
  // Applies the skin record of `skinKey` to the picture `control`.
  virtual void ShowPicture(const wchar_t* control, const wchar_t* skinKey) = 0;
  virtual bool Bounds(const wchar_t* control, int& left, int& width) = 0;
  virtual void SetLeft(const wchar_t* control, int left) = 0;
  // Lets the window handle its pending messages.
  virtual void ProcessMessages() = 0;
  // Swatches by Tag.
  virtual void SetSwatchPen(int tag, TColor color, int width) = 0;
  virtual void SetSwatchBrush(int tag, TColor color) = 0;
  // The colour dialog; nothing when cancelled.
  virtual std::optional<TColor> ChooseColor() = 0;
  // The separate LED window (LED tab with the page not in the main window).
  virtual void OpenLEDWindow() = 0;
};

// How long an end waits for an LED worker (of the page or of the LED window).
constexpr DWORD kLEDWorkerStopWaitMs = 2000;

// Waits up to kLEDWorkerStopWaitMs for the worker's thread to end, then
// closes `thread`. False when it has not ended (held in a vendor call that
// does not return, say) or the wait itself failed: logged with `worker`, the
// thread id and, for a failed wait, its error; what the worker uses must
// then stay.
bool JoinLEDWorker(HANDLE thread, DWORD threadId, const wchar_t* worker);

// The worker thread: waits on its own copy of the window's event, so that a
// removal that forgets the event leaves it waiting, never spinning; Stop
// ends it at any wait or pause and joins it. The thread shares its state
// (its copies of the members and the library, its event and stop handles)
// with the LEDWorker object and keeps it while it runs: a worker whose stop
// failed may be freed, and its thread ends on its own state once its call
// returns. The handles close with the last of the two.
class LEDWorker {
 public:
  // Starts the worker; nullptr when the thread or its handles cannot be made.
  // `threadHandle` receives a handle of the thread of the caller's own.
  static std::unique_ptr<LEDWorker> Start(HANDLE event, const LEDMembers& members, LEDVendor vendor,
                                          HANDLE* threadHandle);
  ~LEDWorker();
  LEDWorker(const LEDWorker&) = delete;
  LEDWorker& operator=(const LEDWorker&) = delete;
  // Stops the worker and joins it for a bounded time (JoinLEDWorker); false
  // when it has not ended: the window members it reads must then stay.
  bool Stop();
  DWORD ThreadId() const { return threadId_; }

 private:
  struct State;
  LEDWorker(const LEDMembers& members, LEDVendor vendor);
  static unsigned __stdcall Entry(void* state);
  std::shared_ptr<State> state_;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
};

// Sends the palette: for each slot, 200 ms, the colour, 100 ms. False when
// `interrupt` ended a pause.
bool SendLEDPalette(const LEDMembers& m, const LEDVendor& vendor, HANDLE interrupt);

// The page's operations.
class LEDLighting {
 public:
  LEDLighting(const LEDMembers& members, LEDControls& controls, LEDVendor vendor)
      : m_(members), controls_(controls), vendor_(vendor) {}

  // Event, worker and palette; at most once per run, only with the page in
  // the main window and the library bound.
  void InitMultiColorLED();
  // Pictures and slider places from the state, then the direct sends.
  void ApplyLEDPage();
  void ApplySingleColorLED();
  void ApplyBreatheLED();
  void ApplyRainbowOrMultiBreatheLED();
  void TurnLEDOff();
  void ReadLEDSpeedsFromSliders();
  // The [LED] keys of `profile` (a path in the system code page) into the
  // state; an empty value, or one the profile's rules reject (the read of
  // the whole profile logs it), keeps its member. Always 0.
  int LoadLEDUI(const std::string& profile);
  // The Up pictures of the page's checks, sliders and bars.
  void ApplyLEDSkin();
  // Signals the worker (nothing without an event).
  void SignalWorker();

  // Handlers.
  void EffectCheckClick(int slider);  // breathe, rainbow or multi-breathe check
  void LEDOffCheckClick();
  void SingleCheckClick();
  void PageTabClick();
  void SwatchMouseDown(int tag);
  void SliderMouseDown(int slider, POINT cursor, bool hit);
  void SliderMouseMove(int slider, POINT cursor);
  // A release: the drag ends first (the sends let messages through, and a
  // move among them must not carry the slider on), then the selected
  // effect's speed goes out.
  void SliderMouseUp(int slider, bool leftButton);
  void EndSliderDrag(bool leftButton);
  void SendReleasedSlider(int slider);

  // The drag of an LED slider, kept apart from the window's other drags.
  struct Drag {
    bool dragging = false;
    POINT cursor{0, 0};
    int originLeft = 0;
  };
  Drag* drag = nullptr;

 private:
  void ShowEffectPictures(int effect);
  void ShowCheck(const wchar_t* control, const wchar_t* up, const wchar_t* down, bool isDown);
  void SendEffectMode(int slider);

  LEDMembers m_;
  LEDControls& controls_;
  LEDVendor vendor_;
};

}  // namespace vel::panel
