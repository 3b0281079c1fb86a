#pragma once
// The microphone page's operations: volume, boost, mute and monitoring of the
// device's microphone, and the level meter.
//
// On Vista and later (Windows version code 6) volume, boost (the endpoint
// topology's automatic gain control) and mute go to the device's capture
// endpoint, which each operation takes from the window (or finds) and
// releases after it succeeded; an operation that fails after the search
// leaves it held for the next. On older systems they go to the wave-in line
// of the capture device's mixer, boost being its single-select control.
// Monitoring ("listen to this device") writes the endpoint properties in the
// registry. The meter records 8-bit mono sound from the default recording
// device and shows its loudness as the width of the meter bar.
//
// The operations work on the window's members (MicrophoneMembers) and reach
// its controls through MicrophoneControls, so they run with or without a
// window.
#include <windows.h>
#include <mmdeviceapi.h>
#include <mmsystem.h>

namespace vel::panel {

constexpr int kMicWaveBufferBytes = 400;

// The window's members that the microphone page reads and writes.
struct MicrophoneMembers {
  IMMDevice*& endpoint;        // m_pCaptureEndpoint
  int& endpointFound;          // m_bEndpointFound
  HWAVEIN& waveIn;             // m_hWaveIn
  WAVEFORMATEX& waveFormat;    // m_WaveFormat
  void* (&waveBuffer)[2];      // m_pWaveBuffer
  WAVEHDR* (&waveHeader)[2];   // m_pWaveHeader
  int& volume;                 // m_iMicVolume
  int& boost;                  // m_iMicBoost
  int& mute;                   // m_iMicMute
  int& sliderTop;              // m_iMicSliderTop
  int& sliderRange;            // m_iMicSliderRange
  int& progressLength;         // m_iMicProgressLength
  int& level;                  // m_iMicLevel
  WORD& vid;                   // m_wVID
  WORD& pid;                   // m_wPID
  BYTE& windowsVersion;        // m_byWindowsVersion
};

class MicrophoneControls {
 public:
  virtual ~MicrophoneControls() = default;
  // The value label shows `percent`, the slider stands at `sliderTop` and
  // the bar below it reaches down to the slider's lower edge.
  virtual void ShowVolume(int percent, int sliderTop) = 0;
  // A switch (Tag 21 boost, 22 mute, 89 monitoring) shows `state`; its
  // member is not changed.
  virtual void ShowToggle(int tag, int state) = 0;
  // The meter bar's width.
  virtual void SetMeterWidth(int width) = 0;
  // The window that receives the capture's buffers.
  virtual HWND Window() = 0;
  // The pause after a monitoring write.
  virtual void Pause(DWORD milliseconds) = 0;
};

class Microphone {
 public:
  Microphone(const MicrophoneMembers& members, MicrophoneControls& controls) : m_(members), controls_(controls) {}

  // Boost and mute 0, the meter bar empty.
  void ResetMicState();
  // 0 ok; 3 the percent is not 0..100 (nothing is written). Before Vista 1
  // the mixer write failed; Vista and later 1 no endpoint, 2 the volume
  // write failed.
  int SetMicVolume(int percent);
  // The volume into the member, the label, the slider and its bar. 0 ok; 1
  // no endpoint, or the mixer read failed or gave no range; 2 the endpoint
  // read failed.
  int ReadMicVolume();
  // Boost and mute into their members and switches. 0 ok; 1 no endpoint or
  // the mixer's boost read failed; 2 the boost read failed (the mixer's mute
  // read); 3 the mute read failed.
  int ReadMicBoostMute();
  // ReadMicVolume, then ReadMicBoostMute; 0.
  int RefreshMic();
  // Mute, tried three times on an endpoint. 0 ok; before Vista 1 the mixer
  // write failed; Vista and later 1 no endpoint, 2 all three tries failed.
  int SetMicMute(int on);
  // 0 ok; before Vista 1 the mixer write failed; Vista and later 1 no
  // endpoint, 2 the write failed.
  int SetMicBoost(int on);
  // Monitoring of the device's capture endpoints, then a 300 ms pause; 0.
  int SetMicMonitor(int on);
  // Opens and starts the capture unless it runs. 0 ok (or running); 1 the
  // capture does not open; 2 its buffers could not be queued or started
  // (the capture is closed again).
  int StartMicMeter();
  // Stops and closes the capture and frees its buffers and headers.
  void StopMicMeter();
  // One buffer handed back by a capture (MM_WIM_DATA's wParam and lParam).
  // Only a filled buffer of the running capture is measured and queued
  // again; false for any other.
  bool OnWaveInData(WPARAM waveIn, LPARAM header);

  // The bar width for a meter level: 10, 14, 18, ... below the bar's
  // length; 0 for level 0; -1 when no width fits (the bar stays).
  static int MeterBarWidth(int level, int progressLength);

 private:
  bool Vista() const { return m_.windowsVersion == 6; }
  // Takes the held endpoint or searches it; 1 when there is none.
  int TakeEndpoint(bool setsFound);
  void ReleaseEndpoint();
  void FreeMeterBuffers();

  MicrophoneMembers m_;
  MicrophoneControls& controls_;
};

// Writes the monitoring values of every capture endpoint in the registry
// whose device identification names the vendor and product ID.
void SetListenToDevice(bool on, WORD vid, WORD pid);

// The walk of SetListenToDevice over an open endpoint list key (one subkey
// per capture endpoint), whose subkeys are asked for through `enumerate`. A
// name too long for an endpoint's is passed over; any other failure to
// enumerate ends the walk.
using RegistryKeyEnumerator = LSTATUS(WINAPI*)(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength,
                                               LPDWORD reserved, LPWSTR className, LPDWORD classLength,
                                               PFILETIME written);
void SetListenOnEndpoints(HKEY list, bool on, WORD vid, WORD pid, RegistryKeyEnumerator enumerate = ::RegEnumKeyExW);

// Sets both monitoring values of one endpoint's open Properties key through
// `setValue`, each whatever became of the other; ERROR_SUCCESS or the first
// failure.
using RegistryValueSetter = LSTATUS(WINAPI*)(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                             DWORD size);
LONG WriteListenValues(HKEY properties, bool on, RegistryValueSetter setValue = ::RegSetValueExW);

}  // namespace vel::panel
