#pragma once
// TLEDForm: the separate LED window, a plain dialog used when the skin keeps
// the LED page out of the main window. It offers all seven LED modes, a
// brightness level, LED 1, LED 2 or all LEDs, and the vendor library's plain
// RGB exports (Master) or their _Ex twins without the address (Slave).
//
// The handlers call the library on the window thread. One worker thread,
// LEDCommandThread, started at the first showing and serving every later one,
// waits on g_hLEDCommandEvent; 500 ms after a signal it re-sends the selected
// mode with its speed. The fields it shares with the window are atomic, the
// Master choice included (kept in step with RadioButtonMaster). The worker is
// stopped and joined when the form is destroyed. Every pause goes through
// LEDPause, so tests check order and length without waiting.
#include <windows.h>

#include <atomic>
#include <functional>

#include "device/DllEntryTable.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/FormTable.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/StdWinCtrls.h"

namespace vel::panel {

class TLEDForm : public TForm {
 public:
  explicit TLEDForm(TComponent* owner);
  ~TLEDForm() override;
  const wchar_t* ClassName() const override { return L"TLEDForm"; }

  // The bound vendor library (null: unbound, nothing is called).
  void SetVendor(const DllEntryTable* table) { vendor_.store(table); }

  TShape* FindShapeByTag(int tag) const;
  TTrackBar* FindTrackBarByTag(int tag) const;
  TRadioButton* FindRadioButtonByTag(int tag) const;

  // Published handlers.
  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void ShapeMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ButtonSetColorClick(TObject* sender);
  void SingleColorShapeMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RadioButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RadioButtonOnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RadioButtonOffMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void TrackBarEffectChange(TObject* sender);
  void TrackBarBrightnessChange(TObject* sender);
  void RadioButtonLED1Click(TObject* sender);
  void RadioButtonLED2Click(TObject* sender);
  void RadioButtonAllLEDClick(TObject* sender);
  void ButtonCloseClick(TObject* sender);
  void RadioButtonClick(TObject*) {}
  void RadioButtonOnClick(TObject*) {}
  // Keeps m_bMaster in step with RadioButtonMaster.
  void MasterSlaveClick(TObject* sender);

  // The worker's body; returns only when the form stops it.
  void CommandLoop();
  // The worker's thread id (0 before the first showing).
  DWORD CommandThreadId() const { return workerId_; }

  // Components.
  TGroupBox* GroupBoxColor = nullptr;
  TShape* Shape1 = nullptr;
  TShape* Shape2 = nullptr;
  TShape* Shape3 = nullptr;
  TShape* Shape4 = nullptr;
  TShape* Shape5 = nullptr;
  TShape* Shape6 = nullptr;
  TShape* Shape7 = nullptr;
  TButton* ButtonSetColor = nullptr;
  TGroupBox* GroupBoxBrightness = nullptr;
  TLabel* LabelBrightness = nullptr;
  TTrackBar* TrackBarBrightness = nullptr;
  TGroupBox* GroupBoxEffect = nullptr;
  TRadioButton* RadioButtonOff = nullptr;
  TRadioButton* RadioButtonOn = nullptr;
  TRadioButton* RadioButtonBlinking = nullptr;
  TRadioButton* RadioButtonBreathe = nullptr;
  TRadioButton* RadioButtonRainbow = nullptr;
  TRadioButton* RadioButtonMultiBreathe = nullptr;
  TRadioButton* RadioButtonSingleRandom = nullptr;
  TTrackBar* TrackBarBlinking = nullptr;
  TTrackBar* TrackBarBreathe = nullptr;
  TTrackBar* TrackBarRainbow = nullptr;
  TTrackBar* TrackBarMultiBreathe = nullptr;
  TTrackBar* TrackBarSingleRandom = nullptr;
  TShape* ShapeSingleColor = nullptr;
  TShape* ShapeBlinkingColor = nullptr;
  TShape* ShapeBreatheColor = nullptr;
  TGroupBox* GroupBoxLEDNumber = nullptr;
  TRadioButton* RadioButtonLED1 = nullptr;
  TRadioButton* RadioButtonLED2 = nullptr;
  TRadioButton* RadioButtonAllLED = nullptr;
  TGroupBox* GroupBoxMS = nullptr;
  TRadioButton* RadioButtonMaster = nullptr;
  TRadioButton* RadioButtonSlave = nullptr;
  TButton* ButtonClose = nullptr;
  TColorDialog* ColorDialog = nullptr;

  // Members (those the worker reads are atomic).
  int m_iSelectedColorShape = 1;
  std::atomic<int> m_iSelectedEffect{0};
  std::atomic<BYTE> m_byAddress{0};
  std::atomic<BYTE> m_bySpeed[5];  // modes 3..7, indexed by mode - 3
  std::atomic<int> m_byLEDNumber{0};
  std::atomic<int> m_iCommandParam{500};
  HANDLE m_hCommandThread = nullptr;
  std::atomic<BYTE> m_bShowing{0};
  std::atomic<bool> m_bMaster{true};

  static const std::vector<vel::ComponentDef<TLEDForm>>& Table();

 private:
  // The vendor calls: the plain export with the address while Master is
  // chosen, else its _Ex twin; nothing while unbound or without the export.
  void SendColor(int index, TColor color);
  void SendMode(int mode, int speed);
  void SendBrightness(int level);
  void SendStep();
  void SendSingleColor(int mode, TColor color);
  // The one call of the five above: `plain` or `twin` (a pair of exports of
  // the library's table) with `args` and the command parameter.
  template <class Plain, class Twin, class... Args>
  void Send(Plain DllEntryTable::*plain, Twin DllEntryTable::*twin, Args... args);
  void StartWorker();
  void StopWorker();
  void ModeThenOffAgain(int mode, int speed, bool wasOff);

  std::atomic<const DllEntryTable*> vendor_{nullptr};
  HANDLE stop_ = nullptr;
  HANDLE worker_ = nullptr;
  DWORD workerId_ = 0;
};

// The one LED window of the process (null before start-up creates it).
extern TLEDForm* LEDForm;
// The worker's auto-reset event (null until the first showing).
extern HANDLE g_hLEDCommandEvent;

// The LED window's worker entry: runs `form`'s command loop.
unsigned __stdcall LEDCommandThread(void* form);

// What starting the worker asks of the system: an unnamed event (manual
// reset or auto-reset, not signalled) and a running thread. Tests install
// their own to make either fail.
struct LEDWindowWorkerCalls {
  std::function<HANDLE(BOOL manualReset)> createEvent;
  std::function<HANDLE(unsigned(__stdcall* entry)(void*), void* argument, unsigned* id)> beginThread;
};
// Installs `calls` (empty members: the system's own); returns the previous.
LEDWindowWorkerCalls SetLEDWindowWorkerCalls(LEDWindowWorkerCalls calls);

}  // namespace vel::panel

using vel::panel::TLEDForm;
