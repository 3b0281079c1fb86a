// The microphone operations as members of the main window: each runs the
// operation of panel/microphone/Microphone.h over the window's members and
// controls, and records its call in the window's journal.
#include <algorithm>
#include <string>

#include "device/MicrophoneEndpoint.h"
#include "panel/AudioMainForm.h"
#include "panel/microphone/Microphone.h"
#include "support/Pause.h"

namespace vel::panel {

namespace {

std::wstring N(int v) { return std::to_wstring(v); }

// The volume slider (Tag 38), its value label, the bar below the slider, the
// three switches and the meter bar, as the window has them.
class FormMicrophoneControls : public MicrophoneControls {
 public:
  explicit FormMicrophoneControls(TAudioMainForm& form) : form_(form) {}

  void ShowVolume(int percent, int sliderTop) override {
    if (TLabel* label = form_.Label(L"MicValueLabel")) label->Caption = std::to_wstring(percent);
    TImage* slider = form_.Image(L"MicSliderImage");
    if (!slider) return;
    slider->Top = sliderTop;
    if (TImage* bar = form_.Image(L"MicBarDownImage")) {
      bar->AutoSize = false;
      bar->Height = std::max(0, sliderTop + slider->Height - bar->Top);
    }
  }
  void ShowToggle(int tag, int state) override {
    // The switch takes the picture of its state on any page, but is shown
    // only on the microphone page: elsewhere it stays as the page has it.
    TImage* image = form_.FindImageByTag(tag);
    const bool visible = image && image->Visible;
    int opposite = state ? 0 : 1;  // the switch flips its copy and shows the result
    form_.ToggleImageButton(tag, &opposite);
    if (image && form_.m_iCurrentPage != kPageMic) image->Visible = visible;
  }
  void SetMeterWidth(int width) override {
    TImage* bar = form_.Image(L"MicProgressImage");
    if (!bar) return;
    // The skin sizes the bar by its width only: its height is the picture's.
    if (bar->Height == 0 && bar->Picture->Height > 0) bar->Height = bar->Picture->Height;
    bar->Width = width;
  }
  HWND Window() override { return form_.Handle; }
  void Pause(DWORD milliseconds) override { vel::PrescribedPause(milliseconds); }

 private:
  TAudioMainForm& form_;
};

template <class Operation>
auto OnWindow(TAudioMainForm& f, Operation operation) {
  FormMicrophoneControls controls(f);
  Microphone mic(MicrophoneMembers{f.m_pCaptureEndpoint, f.m_bEndpointFound, f.m_hWaveIn, f.m_WaveFormat,
                                   f.m_pWaveBuffer, f.m_pWaveHeader, f.m_iMicVolume, f.m_iMicBoost, f.m_iMicMute,
                                   f.m_iMicSliderTop, f.m_iMicSliderRange, f.m_iMicProgressLength,
                                   f.m_iMicLevel, f.m_wVID, f.m_wPID, f.m_byWindowsVersion},
                 controls);
  return operation(mic);
}

}  // namespace

// The constructor's microphone start: when the endpoint is found (or the
// mixer serves), one start and stop of the meter around the first read.
void TAudioMainForm::StartMicStartup() {
  JournalCall(L"StartMicStartup()");
  ResetMicState();
  if (m_pCaptureEndpoint) {
    m_pCaptureEndpoint->Release();
    m_pCaptureEndpoint = nullptr;
  }
  m_pCaptureEndpoint = FindCaptureEndpoint(m_wVID, m_wPID);
  if (m_pCaptureEndpoint || m_byWindowsVersion != 6) {
    StartMicMeter();
    RefreshMic();
    StopMicMeter();
    m_bEndpointFound = 1;
  }
}

IMMDevice* TAudioMainForm::FindCaptureEndpoint(WORD vid, WORD pid) {
  JournalCall(L"FindCaptureEndpoint(" + N(vid) + L"," + N(pid) + L")");
  return vel::FindCaptureEndpoint(vid, pid);
}

void TAudioMainForm::ResetMicState() {
  JournalCall(L"ResetMicState()");
  OnWindow(*this, [](Microphone& mic) {
    mic.ResetMicState();
    return 0;
  });
}

int TAudioMainForm::SetMicVolume(int percent) {
  JournalCall(L"SetMicVolume(" + N(percent) + L")");
  return OnWindow(*this, [&](Microphone& mic) { return mic.SetMicVolume(percent); });
}

int TAudioMainForm::ReadMicVolume() {
  JournalCall(L"ReadMicVolume()");
  return OnWindow(*this, [](Microphone& mic) { return mic.ReadMicVolume(); });
}

int TAudioMainForm::ReadMicBoostMute() {
  JournalCall(L"ReadMicBoostMute()");
  return OnWindow(*this, [](Microphone& mic) { return mic.ReadMicBoostMute(); });
}

int TAudioMainForm::RefreshMic() {
  JournalCall(L"RefreshMic()");
  return OnWindow(*this, [](Microphone& mic) { return mic.RefreshMic(); });
}

int TAudioMainForm::SetMicMute(int on) {
  JournalCall(L"SetMicMute(" + N(on) + L")");
  return OnWindow(*this, [&](Microphone& mic) { return mic.SetMicMute(on); });
}

int TAudioMainForm::SetMicBoost(int on) {
  JournalCall(L"SetMicBoost(" + N(on) + L")");
  return OnWindow(*this, [&](Microphone& mic) { return mic.SetMicBoost(on); });
}

int TAudioMainForm::SetMicMonitor(int on) {
  JournalCall(L"SetMicMonitor(" + N(on) + L")");
  return OnWindow(*this, [&](Microphone& mic) { return mic.SetMicMonitor(on); });
}

int TAudioMainForm::StartMicMeter() {
  JournalCall(L"StartMicMeter()");
  return OnWindow(*this, [](Microphone& mic) { return mic.StartMicMeter(); });
}

void TAudioMainForm::StopMicMeter() {
  JournalCall(L"StopMicMeter()");
  OnWindow(*this, [](Microphone& mic) {
    mic.StopMicMeter();
    return 0;
  });
}

void TAudioMainForm::OnWaveInData(TMessage& message) {
  JournalCall(L"OnWaveInData()");
  OnWindow(*this, [&](Microphone& mic) { return mic.OnWaveInData(message.WParam, message.LParam); });
  TForm::Dispatch(message);
}

}  // namespace vel::panel
