#pragma once
// The emulated device's microphone, behind the audio entries of the device
// table (vel::DeviceApi). It models what the control panel reaches:
//   - DirectSound's capture list (the primary device first, then one entry
//     per capture device) and DirectSound's device property set, which gives
//     a capture device's interface path; like Windows, it hands the set out
//     through dsound.dll's class object only, not through COM creation,
//   - the audio endpoint objects: enumerator, endpoint collection, endpoints
//     with their property store (friendly name) and volume (steps, scalar,
//     mute), the endpoint's topology whose connector leads to the device's
//     topology, whose subunits are parts; one of the 47xx's parts carries the
//     automatic gain control,
//   - one mixer per capture device whose wave-in destination line (named
//     like the capture device) carries volume, mute and single-select
//     controls and has a microphone source,
//   - wave-in capture on the wave mapper that hands filled buffers back to
//     the window (MM_WIM_DATA), every 50 ms while it runs or at once through
//     DeliverBuffer, with samples at a level the test sets.
// The 47xx's capture devices follow the emulated device's Unplug / Plug;
// endpoint objects of an unplugged device answer "device invalidated".
// It counts live COM objects, open mixers and wave-in handles, and injects
// failures. Window thread (and test thread) only.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/DeviceApi.h"

namespace velemu {

class EmulatedDevice;

class EmulatedMicrophone {
 public:
  explicit EmulatedMicrophone(EmulatedDevice& device);
  ~EmulatedMicrophone();
  EmulatedMicrophone(const EmulatedMicrophone&) = delete;
  EmulatedMicrophone& operator=(const EmulatedMicrophone&) = delete;

  // ---- The world -----------------------------------------------------------
  // The 47xx's microphone: a capture device named `name` whose interface path
  // is "\\?\USB#VID_vvvv&PID_pppp&MI_00#...", its active capture endpoint
  // "Microphone (<name>)" with the gain control, and its mixer. It is present
  // while the emulated device is plugged. Returns its index.
  size_t Add(uint16_t vendorId, uint16_t productId, const std::wstring& name = L"NRX 47xx USB Audio");
  // Another capture device, always present, with its own endpoint (without a
  // gain control) and mixer. Returns its index.
  size_t AddCaptureDevice(const std::wstring& name, const std::wstring& interfacePath);

  // ---- State of a capture device (index from Add / AddCaptureDevice; the
  // first 47xx microphone when omitted) ------------------------------------------
  static constexpr size_t kFirst47xx = static_cast<size_t>(-1);
  void SetVolumeSteps(UINT step, UINT count, size_t index = kFirst47xx);
  UINT VolumeStep(size_t index = kFirst47xx) const;
  float VolumeScalar(size_t index = kFirst47xx) const;  // last scalar written
  BOOL Mute(size_t index = kFirst47xx) const;
  void SetMute(BOOL mute, size_t index = kFirst47xx);
  BOOL AutoGain(size_t index = kFirst47xx) const;
  void SetAutoGain(BOOL on, size_t index = kFirst47xx);
  // Mixer controls of the wave-in line.
  DWORD MixerVolume(size_t index = kFirst47xx) const;
  void SetMixerVolume(DWORD value, size_t index = kFirst47xx);
  void SetMixerRange(LONG minimum, LONG maximum, size_t index = kFirst47xx);
  DWORD MixerMute(size_t index = kFirst47xx) const;
  DWORD MixerSelect(size_t index = kFirst47xx) const;
  void SetMixerSelect(DWORD value, size_t index = kFirst47xx);
  // The mute control on the microphone source instead of the destination line.
  void MoveMixerMuteToSource(bool onSource, size_t index = kFirst47xx);

  // The level of the captured sound: the mean distance of the samples from
  // the centre value 128 (0 = silence, 127 at most).
  void SetLevel(int deviation);

  // ---- Failure injection ---------------------------------------------------
  void FailVolumeActivation(bool fail);   // endpoints refuse IAudioEndpointVolume
  void FailStepQuery(bool fail);          // GetVolumeStepInfo fails
  void FailMuteWrites(int count);         // the next `count` SetMute calls fail
  void SetGainSubunit(bool present);      // the 47xx's topology has (no) gain control part
  void FailWaveInOpen(bool fail);

  // ---- Records -------------------------------------------------------------
  int LiveComObjects() const;   // objects handed out and not yet released to zero
  int OpenMixers() const;
  int OpenWaveIns() const;      // wave-in handles not yet closed
  int RunningCaptures() const;  // started and not stopped
  int QueuedBuffers() const;    // buffers added and not yet returned
  int MuteWrites() const;       // SetMute calls on endpoints, failed ones too

  // Returns the next queued buffer of the running capture filled with
  // samples at the set level (MM_WIM_DATA to its window). False when no
  // capture runs or none of its buffers is queued.
  bool DeliverBuffer();

  struct State;

 private:
  friend void SetActiveMicrophone(EmulatedMicrophone* microphone);
  std::shared_ptr<State> state_;
};

// The table's audio entries, reaching the active device's microphone.
void FillMicrophoneTable(vel::DeviceApi& api);
// The active device's microphone (set by EmulatedDevice::Activate).
void SetActiveMicrophone(EmulatedMicrophone* microphone);

}  // namespace velemu
