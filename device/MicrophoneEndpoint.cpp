/*
 * Finds the audio capture device of a USB vendor and product ID and reads or writes its volume,
 * mute, automatic gain control and mixer controls. FindCaptureDeviceName writes the ID prefix into
 * g_szUsbPrefix and then lets DirectSound enumerate capture devices; the callback compares each
 * device's interface path with that prefix and copies the matching description out. That
 * description is the key for the later lookups: FindCaptureEndpoint matches it against endpoint
 * friendly names, and the mixer path matches it against wave-in line names. Every system call goes
 * through CurrentDeviceApi(), and each endpoint operation holds its own COM initialisation.
 */
#include "device/MicrophoneEndpoint.h"

#include <mmsystem.h>
// mmsystem.h first: DirectSound's headers need its wave format.
#include <dsconf.h>
#include <dsound.h>
#include <devicetopology.h>
#include <endpointvolume.h>
#include <propidl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "device/AudioAutoGainControl.h"
#include "support/DeviceApi.h"

namespace vel {

// Shared between FindCaptureDeviceName and the callback, because the callback's context already
// carries the output name; it must be written before each enumeration.
wchar_t g_szUsbPrefix[520] = {};

namespace {

const CLSID kClsidMMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID kIidMMDeviceEnumerator = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const IID kIidAudioEndpointVolume = {0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};
const IID kIidDeviceTopology = {0x2A07407E, 0x6497, 0x4A18, {0x97, 0x87, 0x32, 0xF7, 0x9B, 0xD0, 0xD9, 0x8F}};
const IID kIidPart = {0xAE2DE0E4, 0x5BCA, 0x4F2D, {0xAA, 0x46, 0x5D, 0x13, 0xF8, 0xFD, 0xB3, 0xA9}};
const PROPERTYKEY kFriendlyName = {{0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
// DirectSound's device property set, which gives a capture device's
// interface path. Windows does not reliably register it for COM creation:
// it is taken from dsound.dll's own class object.
const CLSID kClsidDirectSoundPrivate = {0x11AB3EC0, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kDirectSoundDeviceSet = {0x84624F82, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const IID kIidKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

// Holds one interface and releases it at the end of its scope.
template <class T>
class Held {
 public:
  Held() = default;
  ~Held() { Reset(); }
  // Copying is removed so that one interface is never released twice.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Releases whatever is held before handing out the slot, so reusing a Held for a second getter
  // does not leak the earlier interface.
  T** Out() {
    Reset();
    return &p_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  // Hands the reference to the caller, who then owns its Release.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// CoInitialize / CoUninitialize around one endpoint operation; a thread that
// runs in another apartment model keeps it and is not uninitialised.
class ComScope {
 public:
  // SUCCEEDED also covers S_FALSE, a thread already initialised the same way, which still needs
  // its matching CoUninitialize; a different apartment model fails with RPC_E_CHANGED_MODE and is
  // left alone.
  ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

// The device-interface path DirectSound keeps for a capture device.
std::wstring CaptureDeviceInterfacePath(const GUID& device) {
  // Any failing step gives an empty path, which the callback never accepts.
  Held<IClassFactory> factory;
  if (FAILED(CurrentDeviceApi().DirectSoundDllGetClassObject(kClsidDirectSoundPrivate, IID_IClassFactory,
                                                             factory.OutVoid())) ||
      !factory.Get())
    return L"";
  Held<IKsPropertySet> set;
  if (FAILED(factory->CreateInstance(nullptr, kIidKsPropertySet, set.OutVoid())) || !set.Get()) return L"";
  // Only DeviceId and DataFlow are filled in; the rest of the structure is zeroed for the property
  // set to fill.
  DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W_DATA data{};
  data.DeviceId = device;
  data.DataFlow = DIRECTSOUNDDEVICE_DATAFLOW_CAPTURE;
  ULONG returned = 0;
  if (FAILED(set->Get(kDirectSoundDeviceSet, DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W, nullptr, 0, &data,
                      sizeof(data), &returned)))
    return L"";
  // The strings belong to the property set: copied before it is released.
  return data.Interface ? std::wstring(data.Interface) : std::wstring();
}

template <class Interface>
HRESULT ActivateOn(IMMDevice* endpoint, const IID& iid, Held<Interface>& out) {
  // A null endpoint gives E_POINTER and is never dereferenced.
  if (!endpoint) return E_POINTER;
  return endpoint->Activate(iid, CLSCTX_ALL, nullptr, out.OutVoid());
}

}  // namespace

// Returns TRUE on every path so enumeration goes on; when several devices match, the last one's
// description is the one left in the buffer.
BOOL CALLBACK CaptureDeviceEnumCallback(LPGUID guid, LPCWSTR description, LPCWSTR, LPVOID context) {
  if (!guid || !context) return TRUE;  // the primary capture device
  const size_t prefixLength = wcslen(g_szUsbPrefix);
  std::wstring path = CaptureDeviceInterfacePath(*guid);
  // The prefix is compared case-insensitively and only at the start of the path; an empty prefix
  // or a path shorter than the prefix never matches.
  if (prefixLength == 0 || path.size() < prefixLength || _wcsnicmp(path.c_str(), g_szUsbPrefix, prefixLength) != 0)
    return TRUE;
  auto* name = static_cast<wchar_t*>(context);
  // wcsncpy leaves the copy unterminated when the description fills the buffer, hence the explicit
  // terminator.
  wcsncpy(name, description ? description : L"", kCaptureNameLength - 1);
  name[kCaptureNameLength - 1] = L'\0';
  return TRUE;
}

void FindCaptureDeviceName(WORD vid, WORD pid, wchar_t* name) {
  // Cleared first so that a search with no match leaves an empty name, which the callers treat as
  // not found.
  name[0] = L'\0';
  // %0.4X prints at least four upper-case hex digits, so vid 0x12 and pid 0xAB give the prefix
  // \\?\USB#VID_0012&PID_00AB.
  swprintf(g_szUsbPrefix, 520, L"\\\\?\\USB#VID_%0.4X&PID_%0.4X", vid, pid);
  CurrentDeviceApi().DirectSoundCaptureEnumerateW(CaptureDeviceEnumCallback, name);
}

// The returned endpoint carries a reference the caller must release; it is the first active
// capture endpoint whose friendly name contains the DirectSound description.
IMMDevice* FindCaptureEndpoint(WORD vid, WORD pid) {
  wchar_t name[kCaptureNameLength];
  FindCaptureDeviceName(vid, pid, name);
  if (name[0] == L'\0') return nullptr;  // an empty name would be found in every endpoint's
  Held<IMMDeviceEnumerator> enumerator;
  if (FAILED(CurrentDeviceApi().CoCreateInstance(kClsidMMDeviceEnumerator, nullptr, CLSCTX_ALL,
                                                 kIidMMDeviceEnumerator, enumerator.OutVoid())) ||
      !enumerator.Get())
    return nullptr;
  Held<IMMDeviceCollection> collection;
  if (FAILED(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, collection.Out())) || !collection.Get())
    return nullptr;
  UINT count = 0;
  if (FAILED(collection->GetCount(&count))) return nullptr;
  for (UINT i = 0; i < count; ++i) {
    Held<IMMDevice> endpoint;
    // A failure on any single endpoint ends the whole search with null rather than moving on to
    // the next endpoint.
    if (FAILED(collection->Item(i, endpoint.Out())) || !endpoint.Get()) return nullptr;
    Held<IPropertyStore> store;
    if (FAILED(endpoint->OpenPropertyStore(STGM_READ, store.Out())) || !store.Get()) return nullptr;
    PROPVARIANT value;
    PropVariantInit(&value);
    if (FAILED(store->GetValue(kFriendlyName, &value))) {
      PropVariantClear(&value);
      return nullptr;
    }
    // Only a wide-string property can match, and the description only has to appear somewhere
    // inside the friendly name.
    const bool matches = value.vt == VT_LPWSTR && value.pwszVal && wcsstr(value.pwszVal, name) != nullptr;
    PropVariantClear(&value);
    if (matches) return endpoint.Detach();
  }
  return nullptr;
}

HRESULT GetEndpointVolumePercent(IMMDevice* endpoint, UINT* percent) {
  ComScope com;
  Held<IAudioEndpointVolume> volume;
  if (FAILED(ActivateOn(endpoint, kIidAudioEndpointVolume, volume)) || !volume.Get()) return 2;
  UINT step = 0, count = 0;
  if (FAILED(volume->GetVolumeStepInfo(&step, &count))) return 3;
  if (count < 2) return 3;  // no range to place the step in
  *percent = step * 100 / (count - 1);
  return 0;
}

HRESULT SetEndpointVolumePercent(IMMDevice* endpoint, UINT percent) {
  ComScope com;
  Held<IAudioEndpointVolume> volume;
  if (FAILED(ActivateOn(endpoint, kIidAudioEndpointVolume, volume)) || !volume.Get()) return 2;
  // The percent is scaled to the 0..1 range of the scalar call: 50 becomes 0.5.
  volume->SetMasterVolumeLevelScalar(static_cast<float>(percent * 0.01), &GUID_NULL);
  return 0;
}

HRESULT GetEndpointMute(IMMDevice* endpoint, BOOL* mute) {
  ComScope com;
  Held<IAudioEndpointVolume> volume;
  if (FAILED(ActivateOn(endpoint, kIidAudioEndpointVolume, volume)) || !volume.Get()) return 2;
  return volume->GetMute(mute);
}

HRESULT SetEndpointMute(IMMDevice* endpoint, BOOL mute) {
  ComScope com;
  Held<IAudioEndpointVolume> volume;
  if (FAILED(ActivateOn(endpoint, kIidAudioEndpointVolume, volume)) || !volume.Get()) return 2;
  return volume->SetMute(mute, &GUID_NULL);
}

namespace {

// Finds the automatic gain control and reads (set == false) or writes it.
HRESULT AccessAutoGainControl(IMMDevice* endpoint, bool set, BOOL* value) {
  // The path runs from the endpoint's own topology through its first connector to the device on
  // the other side, then through that device's subunits; codes 2 to 10 name the step that failed.
  ComScope com;
  Held<IMMDeviceEnumerator> enumerator;
  if (FAILED(CurrentDeviceApi().CoCreateInstance(kClsidMMDeviceEnumerator, nullptr, CLSCTX_ALL,
                                                 kIidMMDeviceEnumerator, enumerator.OutVoid())) ||
      !enumerator.Get())
    return 2;
  Held<IDeviceTopology> endpointTopology;
  if (FAILED(ActivateOn(endpoint, kIidDeviceTopology, endpointTopology)) || !endpointTopology.Get()) return 3;
  Held<IConnector> connector;
  if (FAILED(endpointTopology->GetConnector(0, connector.Out())) || !connector.Get()) return 4;
  LPWSTR connectedId = nullptr;
  // CoTaskMemFree accepts null, so the string is freed whether or not the call produced one.
  if (FAILED(connector->GetDeviceIdConnectedTo(&connectedId)) || !connectedId) {
    CoTaskMemFree(connectedId);
    return 5;
  }
  Held<IMMDevice> device;
  HRESULT got = enumerator->GetDevice(connectedId, device.Out());
  // Freed right after GetDevice, its only use, and before any later return.
  CoTaskMemFree(connectedId);
  if (FAILED(got) || !device.Get()) return 6;
  Held<IDeviceTopology> topology;
  if (FAILED(ActivateOn(device.Get(), kIidDeviceTopology, topology)) || !topology.Get()) return 7;
  UINT count = 0;
  if (FAILED(topology->GetSubunitCount(&count))) return 8;
  // If no subunit offers the control, the last Activate result is returned, or 0 when there are no
  // subunits.
  HRESULT last = 0;
  for (UINT i = 0; i < count; ++i) {
    Held<ISubUnit> subunit;
    if (FAILED(topology->GetSubunit(i, subunit.Out())) || !subunit.Get()) return 9;
    Held<IPart> part;
    if (FAILED(subunit->QueryInterface(kIidPart, part.OutVoid())) || !part.Get()) return 10;
    Held<AudioAutoGainControl> agc;
    last = part->Activate(CLSCTX_ALL, kIidAudioAutoGainControl, agc.OutVoid());
    // Only S_OK counts as found; any other result moves on to the next subunit.
    if (last != S_OK || !agc.Get()) continue;
    HRESULT result = set ? agc->SetEnabled(*value, nullptr) : agc->GetEnabled(value);
    // The first subunit that provides the control decides the result, and any success code is
    // reduced to 0.
    return FAILED(result) ? result : 0;
  }
  return last;
}

}  // namespace

HRESULT GetAutoGainControl(IMMDevice* endpoint, BOOL* enabled) {
  // Reads into a copy, so *enabled changes only when the whole access returns 0.
  BOOL read = *enabled;
  HRESULT result = AccessAutoGainControl(endpoint, false, &read);
  if (result == 0) *enabled = read;
  return result;
}

HRESULT SetAutoGainControl(IMMDevice* endpoint, BOOL enabled) {
  return AccessAutoGainControl(endpoint, true, &enabled);
}

namespace {

DWORD MixerControlType(int op) {
  switch (op) {
    case kMixerReadVolume:
    case kMixerWriteVolume: return MIXERCONTROL_CONTROLTYPE_VOLUME;
    case kMixerReadMute:
    case kMixerWriteMute: return MIXERCONTROL_CONTROLTYPE_MUTE;
    // kMixerWriteSelect, and any other op not listed above, maps to the multiplexer control type.
    default: return MIXERCONTROL_CONTROLTYPE_MUX;
  }
}

HMIXEROBJ Obj(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

// Whether the line has a control of the type. -1: its controls could not be read.
int LineHasControl(HMIXER mixer, const MIXERLINEW& line, DWORD type) {
  // A line with no controls has no match and needs no query. -1 is kept apart from 0 because
  // MixerAccess stops its whole search on -1.
  if (line.cControls == 0) return 0;
  std::vector<MIXERCONTROLW> controls(line.cControls);
  MIXERLINECONTROLSW query{};
  query.cbStruct = sizeof(query);
  query.dwLineID = line.dwLineID;
  query.cControls = line.cControls;
  query.cbmxctrl = sizeof(MIXERCONTROLW);
  query.pamxctrl = controls.data();
  if (CurrentDeviceApi().mixerGetLineControlsW(Obj(mixer), &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL) !=
      MMSYSERR_NOERROR)
    return -1;
  for (const MIXERCONTROLW& c : controls)
    if (c.dwControlType == type) return 1;
  return 0;
}

// The line of the capture device that carries the control type: on an open
// mixer, its ID in `lineId`. 1 found, 0 not on this mixer, -1 a control
// list could not be read.
int FindLineOnMixer(HMIXER mixer, const wchar_t* name, DWORD type, DWORD* lineId) {
  const DeviceApi& api = CurrentDeviceApi();
  MIXERLINEW line{};
  line.cbStruct = sizeof(line);
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  if (api.mixerGetLineInfoW(Obj(mixer), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
      MMSYSERR_NOERROR)
    return 0;
  // Only the length of the shorter name is compared, case-insensitively, so a line name that
  // begins the description matches, and the reverse; an empty name on either side never matches.
  const size_t shorter = std::min(wcslen(line.szName), wcslen(name));
  if (shorter == 0 || _wcsnicmp(line.szName, name, shorter) != 0) return 0;
  int has = LineHasControl(mixer, line, type);
  // The wave-in destination line is tried first; its microphone and undefined source lines are
  // tried only when the destination line has no control of the type.
  if (has != 0) {
    *lineId = line.dwLineID;
    return has;
  }
  for (DWORD s = 0; s < line.cConnections; ++s) {
    MIXERLINEW source{};
    source.cbStruct = sizeof(source);
    source.dwDestination = line.dwDestination;
    source.dwSource = s;
    // A source whose information cannot be read ends the scan of sources, but not the whole
    // search.
    if (api.mixerGetLineInfoW(Obj(mixer), &source, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) !=
        MMSYSERR_NOERROR)
      break;
    if (source.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE &&
        source.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED)
      continue;
    has = LineHasControl(mixer, source, type);
    if (has != 0) {
      *lineId = source.dwLineID;
      return has;
    }
  }
  return 0;
}

int MixerAccess(int op, UINT* value, LONG* minimum, LONG* maximum, WORD vid, WORD pid) {
  const DeviceApi& api = CurrentDeviceApi();
  wchar_t name[kCaptureNameLength];
  FindCaptureDeviceName(vid, pid, name);
  if (name[0] == L'\0') return 0;
  const DWORD type = MixerControlType(op);
  HMIXER mixer = nullptr;
  DWORD lineId = 0;
  const UINT mixers = api.mixerGetNumDevs();
  // Mixers are opened in order and the first one with a matching line is kept open; every other
  // mixer is closed at once.
  for (UINT i = 0; i < mixers && !mixer; ++i) {
    HMIXER candidate = nullptr;
    if (api.mixerOpen(&candidate, i, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR || !candidate) continue;
    int found = FindLineOnMixer(candidate, name, type, &lineId);
    if (found == 1) {
      mixer = candidate;
    } else {
      api.mixerClose(candidate);
      // A control list that could not be read ends the whole search with 0.
      if (found < 0) return 0;
    }
  }
  if (!mixer) return 0;
  // Closes the kept mixer on every return below.
  struct Closer {
    HMIXER m;
    ~Closer() { CurrentDeviceApi().mixerClose(m); }
  } closer{mixer};

  MIXERCONTROLW control{};
  MIXERLINECONTROLSW query{};
  query.cbStruct = sizeof(query);
  query.dwLineID = lineId;
  query.dwControlType = type;
  // One control of the type is fetched for the line found above, and its value is read or written
  // as a single channel.
  query.cControls = 1;
  query.cbmxctrl = sizeof(MIXERCONTROLW);
  query.pamxctrl = &control;
  if (api.mixerGetLineControlsW(Obj(mixer), &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
      MMSYSERR_NOERROR)
    return 0;
  MIXERCONTROLDETAILS_UNSIGNED detail{};
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof(details);
  details.dwControlID = control.dwControlID;
  details.cChannels = 1;
  details.cMultipleItems = 0;
  details.cbDetails = sizeof(detail);
  details.paDetails = &detail;
  // Write ops send *value and return 1 on success. Read ops fill *value, and for volume they also
  // fill the bounds when those pointers are given.
  const bool write = op == kMixerWriteVolume || op == kMixerWriteMute || op == kMixerWriteSelect;
  if (write) {
    detail.dwValue = *value;
    if (api.mixerSetControlDetails(Obj(mixer), &details, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) !=
        MMSYSERR_NOERROR)
      return 0;
    return 1;
  }
  if (api.mixerGetControlDetailsW(Obj(mixer), &details, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
      MMSYSERR_NOERROR)
    return 0;
  *value = detail.dwValue;
  if (op == kMixerReadVolume) {
    if (minimum) *minimum = control.Bounds.lMinimum;
    if (maximum) *maximum = control.Bounds.lMaximum;
  }
  return 1;
}

}  // namespace

int MixerControlAccess(int op, UINT* value, LONG* minimum, LONG* maximum, WORD vid, WORD pid) {
  // Returns 1 on success and 0 on any failure: an op outside the range, a null value, no matching
  // capture device or mixer line, a failing call, or an exception.
  if (op < kMixerReadVolume || op > kMixerWriteSelect || !value) return 0;
  // Any exception, such as a failed allocation of the control list, becomes 0.
  try {
    return MixerAccess(op, value, minimum, maximum, vid, pid);
  } catch (...) {
    return 0;
  }
}

}  // namespace vel
