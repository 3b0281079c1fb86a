/*
 * Drives the panel's microphone volume, boost, mute, monitoring and level meter. Each read or
 * write branches on Vista(): without it, a mixer control is reached by VID and PID; with it, the
 * capture endpoint is found through TakeEndpoint and released after success. The methods return 0
 * on success and a small code for the step that failed. After a failure the endpoint stays in
 * m_.endpoint and is reused by the next call. The meter opens an 8 kHz, 8-bit mono capture that
 * reports to the window, and OnWaveInData turns each filled buffer into a bar width and queues it
 * again. Monitoring is written straight into the capture endpoints' registry properties.
 */
#include "panel/microphone/Microphone.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

#include "device/MicrophoneEndpoint.h"
#include "support/DeviceApi.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// Tags given to ShowToggle for the boost and mute controls.
constexpr int kTagBoost = 21, kTagMute = 22;

const wchar_t kCaptureEndpoints[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture";
const wchar_t kIdentification[] = L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1";
const wchar_t kListenValue1[] = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1";
const wchar_t kListenValue4[] = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},4";

std::wstring Upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towupper(c));
  return s;
}

// Whether the ID ("VID_1D9C") stands in the text after its start and ends
// where the text's ID ends: "PID_47A50" does not name PID_47A5.
bool NamesId(const std::wstring& text, const wchar_t* id) {
  // The search starts at index 1, so an ID at position 0 is not found. Every hit is tried in turn;
  // for example, PID_47A5 in "...PID_47A5&MI_00" counts because '&' is not a hex digit.
  const size_t length = wcslen(id);
  for (size_t at = text.find(id, 1); at != std::wstring::npos; at = text.find(id, at + 1))
    if (at + length == text.size() || !iswxdigit(text[at + length])) return true;
  return false;
}

}  // namespace

int Microphone::TakeEndpoint(bool setsFound) {
  // An endpoint is looked up only when none is held. With setsFound, the found flag follows the
  // result, and 1 means no endpoint.
  if (!m_.endpoint) m_.endpoint = vel::FindCaptureEndpoint(m_.vid, m_.pid);
  if (setsFound) m_.endpointFound = m_.endpoint ? 1 : 0;
  return m_.endpoint ? 0 : 1;
}

void Microphone::ReleaseEndpoint() {
  if (m_.endpoint) m_.endpoint->Release();
  m_.endpoint = nullptr;
}

void Microphone::ResetMicState() {
  m_.boost = 0;
  m_.mute = 0;
  controls_.SetMeterWidth(0);
}

int Microphone::SetMicVolume(int percent) {
  // A percent outside 0..100 returns 3 before any device access.
  if (percent < 0 || percent > 100) return 3;
  if (!Vista()) {
    // Scales to the mixer range of 0..65535, so 50 → 3276750 / 100 = 32767.
    UINT value = static_cast<UINT>(percent) * 65535u / 100u;
    return vel::MixerControlAccess(kMixerWriteVolume, &value, nullptr, nullptr, m_.vid, m_.pid) ? 0 : 1;
  }
  if (TakeEndpoint(false)) return 1;
  vel::LogFormat(L" %d\n", percent);
  if (vel::SetEndpointVolumePercent(m_.endpoint, static_cast<UINT>(percent)) != 0) return 2;
  ReleaseEndpoint();
  return 0;
}

int Microphone::ReadMicVolume() {
  int percent = 0;
  if (!Vista()) {
    UINT value = 0;
    LONG minimum = 0, maximum = 0;
    if (!vel::MixerControlAccess(kMixerReadVolume, &value, &minimum, &maximum, m_.vid, m_.pid)) return 1;
    if (maximum == minimum) return 1;  // a control without a range gives no percentage
    double p = static_cast<double>(value) / (static_cast<double>(maximum) - minimum) * 100.0;
    // For example, value 32767 with minimum 0 and maximum 65535 gives about 49.99, which truncates
    // to 49.
    percent = p < 0 ? 0 : p > 100 ? 100 : static_cast<int>(p);
  } else {
    if (TakeEndpoint(true)) return 1;
    UINT read = 0;
    if (vel::GetEndpointVolumePercent(m_.endpoint, &read) != 0) return 2;
    ReleaseEndpoint();
    percent = read > 100 ? 100 : static_cast<int>(read);
  }
  m_.volume = percent;
  // The volume slider is vertical, with 100% at sliderTop; for example, top 20, range 100 and 40%
  // put it at 20 + 100 - 40 = 80.
  controls_.ShowVolume(percent, m_.sliderTop + m_.sliderRange - percent * m_.sliderRange / 100);
  return 0;
}

int Microphone::ReadMicBoostMute() {
  if (!Vista()) {
    UINT value = 0;
    // Boost is read and shown before mute, so a failed mute read returns 2 with the boost already
    // updated.
    if (!vel::MixerControlAccess(kMixerReadSelect, &value, nullptr, nullptr, m_.vid, m_.pid)) return 1;
    m_.boost = value ? 1 : 0;
    controls_.ShowToggle(kTagBoost, m_.boost);
    if (!vel::MixerControlAccess(kMixerReadMute, &value, nullptr, nullptr, m_.vid, m_.pid)) return 2;
    m_.mute = value ? 1 : 0;
    controls_.ShowToggle(kTagMute, m_.mute);
    return 0;
  }
  if (TakeEndpoint(true)) return 1;
  // The stored values seed the BOOLs passed to the getters.
  BOOL boost = m_.boost;
  if (vel::GetAutoGainControl(m_.endpoint, &boost) != 0) return 2;
  m_.boost = boost ? 1 : 0;
  controls_.ShowToggle(kTagBoost, m_.boost);
  BOOL mute = m_.mute;
  if (vel::GetEndpointMute(m_.endpoint, &mute) != 0) return 3;
  m_.mute = mute ? 1 : 0;
  controls_.ShowToggle(kTagMute, m_.mute);
  ReleaseEndpoint();
  return 0;
}

int Microphone::RefreshMic() {
  // Both reads run whatever the other's result, and the return value is always 0.
  ReadMicVolume();
  ReadMicBoostMute();
  return 0;
}

int Microphone::SetMicMute(int on) {
  if (!Vista()) {
    UINT value = on ? 1 : 0;
    return vel::MixerControlAccess(kMixerWriteMute, &value, nullptr, nullptr, m_.vid, m_.pid) ? 0 : 1;
  }
  if (TakeEndpoint(true)) return 1;
  // The mute write is tried up to three times, and after three failures 2 is returned with the
  // endpoint still held.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (vel::SetEndpointMute(m_.endpoint, on ? TRUE : FALSE) == 0) {
      ReleaseEndpoint();
      return 0;
    }
  }
  return 2;
}

int Microphone::SetMicBoost(int on) {
  if (!Vista()) {
    UINT value = on ? 1 : 0;
    return vel::MixerControlAccess(kMixerWriteSelect, &value, nullptr, nullptr, m_.vid, m_.pid) ? 0 : 1;
  }
  if (TakeEndpoint(true)) return 1;
  if (vel::SetAutoGainControl(m_.endpoint, on ? TRUE : FALSE) != 0) return 2;
  ReleaseEndpoint();
  return 0;
}

int Microphone::SetMicMonitor(int on) {
  // No result is reported, and the 300 ms pause follows every call.
  SetListenToDevice(on == 1, m_.vid, m_.pid);
  controls_.Pause(300);
  return 0;
}

int Microphone::StartMicMeter() {
  // A capture that is already running makes this call a successful no-op.
  if (m_.waveIn) return 0;  // one capture at a time
  const DeviceApi& api = CurrentDeviceApi();
  m_.waveFormat = WAVEFORMATEX{};
  // 8000 Hz, 8-bit mono PCM gives one byte per sample and 8000 bytes a second.
  m_.waveFormat.wFormatTag = WAVE_FORMAT_PCM;
  m_.waveFormat.nChannels = 1;
  m_.waveFormat.nSamplesPerSec = 8000;
  m_.waveFormat.nAvgBytesPerSec = 8000;
  m_.waveFormat.nBlockAlign = 1;
  m_.waveFormat.wBitsPerSample = 8;
  m_.waveFormat.cbSize = 0;
  HWAVEIN waveIn = nullptr;
  // CALLBACK_WINDOW sends the capture's buffer messages to the controls' window.
  if (api.waveInOpen(&waveIn, WAVE_MAPPER, &m_.waveFormat, reinterpret_cast<DWORD_PTR>(controls_.Window()), 0,
                     CALLBACK_WINDOW) != MMSYSERR_NOERROR ||
      !waveIn)
    return 1;
  m_.waveIn = waveIn;
  FreeMeterBuffers();  // left by a capture that ended without its stop
  // Both buffers are allocated, then both prepared, then both queued, and each stage stops at the
  // first failure. StopMicMeter then unprepares only the headers flagged as prepared and frees
  // everything.
  bool queued = true;
  for (int i = 0; i < 2; ++i) {
    m_.waveBuffer[i] = std::calloc(kMicWaveBufferBytes, 1);
    m_.waveHeader[i] = static_cast<WAVEHDR*>(std::calloc(1, sizeof(WAVEHDR)));
    if (!m_.waveBuffer[i] || !m_.waveHeader[i]) {
      queued = false;
      break;
    }
    m_.waveHeader[i]->lpData = static_cast<LPSTR>(m_.waveBuffer[i]);
    m_.waveHeader[i]->dwBufferLength = kMicWaveBufferBytes;
    m_.waveHeader[i]->dwLoops = 1;
  }
  for (int i = 0; queued && i < 2; ++i)
    queued = api.waveInPrepareHeader(waveIn, m_.waveHeader[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
  for (int i = 0; queued && i < 2; ++i)
    queued = api.waveInAddBuffer(waveIn, m_.waveHeader[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
  if (queued && api.waveInStart(waveIn) == MMSYSERR_NOERROR) return 0;
  vel::LogText(L"microphone meter: capture not started\n");
  StopMicMeter();
  return 2;
}

void Microphone::StopMicMeter() {
  const DeviceApi& api = CurrentDeviceApi();
  if (m_.waveIn) {
    api.waveInStop(m_.waveIn);
    api.waveInReset(m_.waveIn);  // every buffer comes back
    for (WAVEHDR* header : m_.waveHeader)
      if (header && (header->dwFlags & WHDR_PREPARED)) api.waveInUnprepareHeader(m_.waveIn, header, sizeof(WAVEHDR));
    api.waveInClose(m_.waveIn);
    m_.waveIn = nullptr;
  }
  FreeMeterBuffers();
}

void Microphone::FreeMeterBuffers() {
  for (int i = 0; i < 2; ++i) {
    std::free(m_.waveHeader[i]);
    std::free(m_.waveBuffer[i]);
    m_.waveHeader[i] = nullptr;
    m_.waveBuffer[i] = nullptr;
  }
}

int Microphone::MeterBarWidth(int level, int progressLength) {
  // Widths grow in 4-pixel steps from 10: level 1 → 10 and level 3 → 18, capped at the widest step
  // within progressLength (50 allows j = 10, width 50). A result of -1 leaves the meter as it is.
  if (level <= 0) return 0;
  if (progressLength < 10) return -1;
  int j = (progressLength - 10) / 4;  // the largest j whose width fits
  if (j > level - 1) j = level - 1;
  return j * 4 + 10;
}

bool Microphone::OnWaveInData(WPARAM waveIn, LPARAM lParam) {
  auto* header = reinterpret_cast<WAVEHDR*>(lParam);
  // Buffers of a capture that was stopped (or of another one) may still
  // arrive after their memory was freed: only the running capture's own
  // headers are looked at.
  if (!m_.waveIn || reinterpret_cast<HWAVEIN>(waveIn) != m_.waveIn || !header ||
      (header != m_.waveHeader[0] && header != m_.waveHeader[1]))
    return false;
  // Only a finished buffer that is not back in the queue is read.
  if (!(header->dwFlags & WHDR_DONE) || (header->dwFlags & WHDR_INQUEUE)) return false;
  const auto* samples = reinterpret_cast<const BYTE*>(header->lpData);
  unsigned sum = 0;
  // Samples are unsigned and centred on 128, so the mean deviation is 0..128. The level is
  // progressLength * 2 * mean / 128; for example, 100 and a mean of 32 give 6400 >> 7 = 50.
  for (int i = 0; i < kMicWaveBufferBytes; ++i) sum += static_cast<unsigned>(std::abs(samples[i] - 128));
  m_.level = (m_.progressLength * 2 * static_cast<int>(sum / kMicWaveBufferBytes)) >> 7;
  int width = MeterBarWidth(m_.level, m_.progressLength);
  if (width >= 0) controls_.SetMeterWidth(width);
  // Queuing the buffer again keeps the two buffers cycling, and the call's result is ignored.
  CurrentDeviceApi().waveInAddBuffer(m_.waveIn, header, sizeof(WAVEHDR));
  return true;
}

void SetListenToDevice(bool on, WORD vid, WORD pid) {
  HKEY list = nullptr;
  // The 64-bit registry view is requested so that a 32-bit build sees the same endpoints; if the
  // list cannot be opened, nothing is done.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCaptureEndpoints, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &list) !=
      ERROR_SUCCESS)
    return;
  SetListenOnEndpoints(list, on, vid, pid);
  RegCloseKey(list);
}

void SetListenOnEndpoints(HKEY list, bool on, WORD vid, WORD pid, RegistryKeyEnumerator enumerate) {
  wchar_t vidText[16], pidText[16];
  // %04X gives zero-padded, upper-case hex to match the upper-cased identification text.
  swprintf(vidText, 16, L"VID_%04X", vid);
  swprintf(pidText, 16, L"PID_%04X", pid);
  for (DWORD index = 0;; ++index) {
    wchar_t name[261];
    DWORD nameLength = 261;
    LONG e = enumerate(list, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_MORE_DATA) continue;  // a name too long for an endpoint's
    if (e != ERROR_SUCCESS) break;       // the end of the list, or a list that cannot be read
    const std::wstring properties = std::wstring(name) + L"\\Properties";
    HKEY key = nullptr;
    if (RegOpenKeyExW(list, properties.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
      continue;
    wchar_t text[261] = {};
    // The size leaves room for one wchar_t, so the zero-filled buffer stays terminated even when
    // the value fills it.
    DWORD type = 0, size = sizeof(text) - sizeof(wchar_t);
    LONG read = RegQueryValueExW(key, kIdentification, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    // Windows keeps the IDs in upper case ("...USB\VID_1D9C&PID_47A5...").
    const std::wstring upper = Upper(text);
    // Both the VID and the PID must appear, so other devices' endpoints are left untouched.
    if (!NamesId(upper, vidText) || !NamesId(upper, pidText)) continue;
    // The key is reopened with write access only for matching endpoints.
    LONG written = RegOpenKeyExW(list, properties.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
    if (written == ERROR_SUCCESS) {
      written = WriteListenValues(key, on);
      // The flush forces the written values to disk before the key is closed.
      RegFlushKey(key);
      RegCloseKey(key);
    }
    if (written != ERROR_SUCCESS)
      vel::LogFormat(L"microphone monitoring not written for %s: error %ld\n", name, written);
  }
}

LONG WriteListenValues(HKEY properties, bool on, RegistryValueSetter setValue) {
  // The same 16-byte value goes to both properties, and only its fifth word depends on on.
  const WORD blob[8] = {0x000B, 0x0000, 0x0001, 0x0000, static_cast<WORD>(on ? 0xFFFF : 0x0000), 0, 0, 0};
  LONG result = ERROR_SUCCESS;
  for (const wchar_t* value : {kListenValue1, kListenValue4}) {
    const LONG written = setValue(properties, value, 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob), sizeof(blob));
    // Both values are always written, and the first failure is kept as the result while later ones
    // are dropped.
    if (result == ERROR_SUCCESS) result = written;
  }
  return result;
}

}  // namespace vel::panel
