// The main window's device detection and hot-plug: the start-up detection and
// its sends, WM_DEVICECHANGE with its arrivals and removals, the ready /
// no-driver / not-found display and the default feature pictures after a
// removal. The finding itself is in DeviceDetection.cpp.
#include <windows.h>
#include <dbt.h>

#include <string>

#include "device/FilterDriver.h"
#include "device/HidGpioSequences.h"
#include "panel/AudioMainForm.h"
#include "panel/DeviceDetection.h"
#include "support/DeviceApi.h"
#include "support/LogSink.h"
#include "support/Pause.h"

namespace vel::panel {

namespace {

std::wstring N(long long v) { return std::to_wstring(v); }

// The pauses of an arrival (the window waits, as the device settles).
void ArrivalPause() { vel::PrescribedPause(100); }

void ReleaseEndpoint(IMMDevice*& endpoint) {
  if (!endpoint) return;
  endpoint->Release();
  endpoint = nullptr;
}

}  // namespace

void TAudioMainForm::StartupDeviceDetection() {
  JournalCall(L"StartupDeviceDetection()");
  std::wstring found;
  SearchAcceptedDevice(m_Config.SourceFolderFullPath + L"AudioConfig.cfg", &found);
  ParseVidPid(found.c_str(), &m_wVID, &m_wPID);
  // Without an accepted device there is nothing to open: an interface that
  // happens to carry IDs 0 and 0 is not the panel's device.
  m_hHidDevice = (m_wVID || m_wPID) ? OpenHidDevice(m_wVID, m_wPID) : nullptr;  // kept open
  DetectionOutcome outcome = DetectionOutcome::NotFound;
  if (m_hHidDevice) outcome = vel::SelectFilterDevice(m_wVID, m_wPID) == 0 ? DetectionOutcome::Ready : DetectionOutcome::NoDriver;
  ShowDetectionOutcome(outcome);
}

void TAudioMainForm::StartupDeviceSends(const BYTE* block) {
  JournalCall(L"StartupDeviceSends()");
  uint32_t state = 0;
  vel::FilterGetState(&state);  // results of the sends are not looked at
  FilterSetBlock(0, block);
  uint32_t value = 0;
  vel::FilterGetValue(0, &value);
}

void TAudioMainForm::ShowDetectionOutcome(DetectionOutcome outcome) {
  const bool ready = outcome == DetectionOutcome::Ready;
  vel::LogFormat(L"device %04X:%04X: %s\n", m_wVID, m_wPID,
                 ready ? L"ready" : outcome == DetectionOutcome::NoDriver ? L"no filter driver" : L"not found");
  m_bDeviceReady = ready ? 1 : 0;
  m_iSync = ready ? 1 : 0;
  if (TLabel* label = Label(L"DeviceActiveLabel"))
    ApplyLabelTextRecord(TextRecord(DetectionLabelRecord(outcome)), label, 1);
  ShowReadyIndicators();
}

// A ready device shows both indicators in their up pictures, one that is
// not ready both in their down pictures.
void TAudioMainForm::ShowReadyIndicators() {
  int shown = m_bDeviceReady;
  ToggleImageButton(kTagDeviceIn, &shown);
  int opposite = shown ? 0 : 1;
  ToggleImageButton(kTagDeviceOut, &opposite);
}

void TAudioMainForm::WMDeviceChange(TMessage& message) {
  JournalCall(L"WMDeviceChange(" + N((int)message.WParam) + L")");
  // The broadcast comes with the message; a message without one is only passed on.
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(message.LParam);
  if (header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
    if (message.WParam == DBT_DEVICEARRIVAL) OnDeviceArrival(header);
    else if (message.WParam == DBT_DEVICEREMOVECOMPLETE) OnDeviceRemoveComplete(header);
  }
  Application->ProcessMessages();
  TForm::Dispatch(message);
}

void TAudioMainForm::OnDeviceArrival(const DEV_BROADCAST_HDR*) {
  vel::LogText(L"DeviceArrival1");
  ArrivalPause();
  // The microphone, until its capture endpoint has been found once.
  if (!m_bEndpointFound) {
    ReleaseEndpoint(m_pCaptureEndpoint);  // one still held from an earlier arrival
    m_pCaptureEndpoint = FindCaptureEndpoint(m_wVID, m_wPID);
    if (m_pCaptureEndpoint || m_byWindowsVersion != 6) {
      StartMicMeter();
      RefreshMic();
      if (m_iCurrentPage != kPageMic) StopMicMeter();
      m_bEndpointFound = 1;
    }
  }
  // Mute and monitoring go off, and the switches show it.
  SetMicMute(0);
  SetMicMonitor(0);
  m_iMicMute = 1;
  ToggleImageButton(kTagMicMute, &m_iMicMute);
  m_iMicMonitor = 1;
  ToggleImageButton(kTagMicMonitor, &m_iMicMonitor);
  if (TImage* progress = Image(L"MicProgressImage")) progress->Width = 0;
  // A redrawn switch shows its picture: the page shown is applied again, so
  // that the microphone's controls stay on their page.
  ShowPage(m_iCurrentPage);
  // The device found at start-up is still held: nothing to detect.
  if (m_hHidDevice) return;
  // Any arrival leads to a search for the first accepted device.
  std::wstring found;
  if (SearchAcceptedDevice(m_Config.SourceFolderFullPath + L"AudioConfig.cfg", &found) == 0) return;
  ParseVidPid(found.c_str(), &m_wVID, &m_wPID);
  ArrivalPause();
  DetectionOutcome outcome = DetectionOutcome::NotFound;
  if (HANDLE device = OpenHidDevice(m_wVID, m_wPID)) {
    vel::CloseDeviceHandle(device);  // an arrival keeps no handle
    outcome = vel::SelectFilterDevice(m_wVID, m_wPID) == 0 ? DetectionOutcome::Ready : DetectionOutcome::NoDriver;
  }
  ShowDetectionOutcome(outcome);
  ShowPage(m_iCurrentPage);
  if (outcome != DetectionOutcome::Ready) return;
  ArrivalPause();
  // With the LED switch on the output bits are only read, with it off cleared.
  JournalCall(L"HidQueryOrClearGpio(" + N(m_iLEDOn) + L")");
  vel::HidQueryOrClearGpio(m_wVID, m_wPID, m_iLEDOn);
  ReleaseEndpoint(m_pCaptureEndpoint);
  uint32_t state = 0;
  vel::FilterGetState(&state);
  const BYTE off[64] = {};
  FilterSetBlock(0, off);  // virtual 7.1 switched off, all 64 bytes zero
  uint32_t value = 0;
  vel::FilterGetValue(0, &value);
  if (++m_iArrivalCount == 1) InitMultiColorLED();  // starts the LED worker
}

void TAudioMainForm::OnDeviceRemoveComplete(const DEV_BROADCAST_HDR* broadcast) {
  if (!RemovalConcernsDevice(broadcast, m_wVID, m_wPID)) return;
  vel::LogFormat(L"DeviceRemoveComplete %04X:%04X\n", m_wVID, m_wPID);
  if (TLabel* label = Label(L"DeviceActiveLabel"))
    ApplyLabelTextRecord(TextRecord(DetectionLabelRecord(DetectionOutcome::NotFound)), label, 1);
  m_bDeviceReady = 0;
  m_iSync = 0;
  m_bEndpointFound = 0;
  ShowReadyIndicators();
  ApplyDefaultFeatures();
  ShowPage(m_iCurrentPage);
  // Nothing is sent: the handles of a device held since start-up are let go.
  if (!m_hHidDevice) return;
  vel::CloseDeviceHandle(m_hHidDevice);
  m_hHidDevice = nullptr;
  ReleaseEndpoint(m_pCaptureEndpoint);
  if (m_hWaveIn) StopMicMeter();  // no capture is left running without its handle
  if (m_hLEDThread) {
    CloseHandle(m_hLEDThread);
    m_hLEDThread = nullptr;
    g_hLEDEvent = nullptr;  // the worker may still wait on it: not closed
  }
  m_iArrivalCount = 0;
}

// Pictures only: the equaliser, 3D, virtual 7.1 and mute switches show off
// (their members end at 0) and effect 1 (Nothing) is shown.
void TAudioMainForm::ApplyDefaultFeatures() {
  m_iEQEnable = 1;
  ToggleImageButton(kTagEQEnable, &m_iEQEnable);
  m_i3DEnable = 1;
  ToggleImageButton(kTagEQ3DEnable, &m_i3DEnable);
  m_iCurrentEffect = 1;
  ShowEffectButtons(1);
  m_i7ch1Enable = 1;
  ToggleImageButton(kTagVirtualEnable, &m_i7ch1Enable);
  m_iMicMute = 1;
  ToggleImageButton(kTagMicMute, &m_iMicMute);
}

}  // namespace vel::panel
