/*
 * Emulates the audio side of the process's devices (capture enumeration, the endpoint and topology
 * objects, the DirectSound description property, the mixer and wave-in capture) over one shared
 * State that lists the capture devices. The functions that FillMicrophoneTable puts into the
 * device table find the active microphone through ActiveState on each call, so they reach
 * whichever microphone SetActiveMicrophone installed last. The COM objects hold the State through
 * a shared pointer, and each one reports the device as invalidated once its capture is no longer
 * present. An endpoint's topology has one connector, and that connector's device ID leads through
 * GetDevice to the device's own topology, whose last subunit on a 47xx carries the auto gain
 * control. Wave-in capture runs on a 50 ms thread timer that fills queued buffers and posts
 * MM_WIM_DATA to the caller's window.
 */
#include "standins/emudevice/EmulatedMicrophone.h"

#include <mmsystem.h>
// mmsystem.h first: DirectSound's headers need its wave format.
#include <dsconf.h>
#include <dsound.h>
#include <devicetopology.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <propidl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <vector>

#include "device/AudioAutoGainControl.h"
#include "standins/emudevice/EmulatedDevice.h"

namespace velemu {

namespace {

const CLSID kClsidMMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const CLSID kClsidDirectSoundPrivate = {0x11AB3EC0, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kDirectSoundDeviceSet = {0x84624F82, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const IID kIidKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
const PROPERTYKEY kFriendlyName = {{0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
const HRESULT kPropertyUnsupported = static_cast<HRESULT>(0x80070490);  // E_PROP_ID_UNSUPPORTED
const HRESULT kDeviceInvalidated = static_cast<HRESULT>(0x88890004);  // AUDCLNT_E_DEVICE_INVALIDATED

// Mixer line and control IDs (one destination, one source per mixer).
constexpr DWORD kDestLineId = 0xFFFF0000;
constexpr DWORD kSourceLineId = 0x00010000;
constexpr DWORD kVolumeId = 1, kMuteId = 2, kSelectId = 3;

// Formats into a fixed 512-character buffer and returns the result as a std::wstring.
std::wstring Format(const wchar_t* format, ...) {
  wchar_t buffer[512];
  va_list args;
  va_start(args, format);
  vswprintf(buffer, 512, format, args);
  va_end(args);
  return buffer;
}

// Writes the GUID in lower-case hex inside braces, with groups of 8, 4, 4, 4 and 12 digits.
// Endpoint IDs are built from this text.
std::wstring GuidText(const GUID& g) {
  return Format(L"{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3, g.Data4[0],
                g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

// Copies the text into CoTaskMemAlloc memory, which the receiver frees with CoTaskMemFree. It
// returns null when the allocation fails, and only Connector::GetDeviceIdConnectedTo checks for
// that case.
LPWSTR TaskString(const std::wstring& text) {
  auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (p) wcscpy(p, text.c_str());
  return p;
}

}  // namespace

// The microphone's whole state, shared by the EmulatedMicrophone and every COM object it hands
// out. All the table functions reach it through ActiveState.
struct EmulatedMicrophone::State {
  // One capture device. Its defaults agree with each other: scalar 0.5 with 101 steps gives step
  // 50, since 0.5 × 100 = 50.
  struct Capture {
    std::wstring name, path, endpointId, deviceId;
    GUID guid{};
    // True for captures made by Add. Only these follow the device's plug state, and only these can
    // have the gain subunit.
    bool is47xx = false;
    UINT step = 50, count = 101;
    float scalar = 0.5f;
    BOOL mute = FALSE, agc = FALSE;
    // Values of the mixer's volume, mute and source-select controls. mixMin and mixMax are the
    // volume control's bounds, not limits on the stored value.
    DWORD mixVolume = 32768, mixMute = 0, mixSelect = 0;
    LONG mixMin = 0, mixMax = 65535;
    // When true, the mute control moves from the destination line to the source line.
    bool muteOnSource = false;
  };
  // One open wave-in. The queue holds the caller's headers in the order they were added, and timer
  // is the thread timer ID, or 0 while no timer runs.
  struct WaveIn {
    HWAVEIN handle;
    HWND window;
    bool running = false;
    std::deque<WAVEHDR*> queue;
    UINT_PTR timer = 0;
  };

  // Set to null by the destructor. Present only reads it for a 47xx capture, and the destructor
  // clears every capture first.
  EmulatedDevice* device = nullptr;
  std::vector<Capture> captures;
  std::map<HMIXER, size_t> mixers;
  std::vector<WaveIn> waveIns;
  // Number of emulated COM objects still alive. Obj's constructor and destructor keep it up to
  // date.
  int live = 0;
  // Sample deviation that Deliver writes into buffers, clamped to 0..127.
  int level = 0;
  // Injected failures and options, set through the microphone's Fail… and SetGainSubunit methods.
  bool failActivation = false, failStep = false, failWaveOpen = false, gainSubunit = true;
  // failMutes counts down one per failed SetMute. muteWrites counts every SetMute call, including
  // the ones that fail.
  int failMutes = 0, muteWrites = 0;
  // One counter serves both mixer and wave-in handles, so each open gets a new value.
  uintptr_t serial = 0;

  // A capture that is not a 47xx counts as present at any time, and a 47xx capture only while the
  // device is plugged. The index check comes first, so every capture is absent once the destructor
  // has cleared the list.
  bool Present(size_t i) const { return i < captures.size() && (!captures[i].is47xx || device->Plugged()); }
  // Indices of the present captures in list order. Mixer and wave-in device IDs count positions in
  // this list, not capture indices.
  std::vector<size_t> PresentCaptures() const {
    std::vector<size_t> v;
    for (size_t i = 0; i < captures.size(); ++i)
      if (Present(i)) v.push_back(i);
    return v;
  }
  // Maps kFirst47xx to the first 47xx capture and leaves every other index unchanged. It falls
  // back to 0 when no capture is a 47xx.
  size_t Index(size_t index) const {
    if (index != kFirst47xx) return index;
    for (size_t i = 0; i < captures.size(); ++i)
      if (captures[i].is47xx) return i;
    return 0;
  }
  // Uses captures.at, so an index beyond the list throws std::out_of_range.
  Capture& At(size_t index) { return captures.at(Index(index)); }
  const Capture& At(size_t index) const { return captures.at(Index(index)); }
  // The returned pointer points into waveIns and is valid only until that vector changes.
  WaveIn* FindWaveIn(HWAVEIN h) {
    for (auto& w : waveIns)
      if (w.handle == h) return &w;
    return nullptr;
  }
  // Fills the oldest queued buffer and returns it to the caller. It returns false when capture is
  // stopped or nothing is queued. Even bytes become 128 + d and odd bytes 128 − d, so level 10
  // gives 138, 118, 138, … around the 8-bit silence value 128.
  bool Deliver(WaveIn& w) {
    if (!w.running || w.queue.empty()) return false;
    WAVEHDR* header = w.queue.front();
    w.queue.pop_front();
    const int d = std::clamp(level, 0, 127);
    auto* bytes = reinterpret_cast<BYTE*>(header->lpData);
    for (DWORD i = 0; i < header->dwBufferLength; ++i) bytes[i] = static_cast<BYTE>(i % 2 ? 128 - d : 128 + d);
    header->dwBytesRecorded = header->dwBufferLength;
    // The header leaves the queue as done, which lets EmuWaveInUnprepare and a new
    // EmuWaveInAddBuffer accept it again.
    header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    PostMessageW(w.window, MM_WIM_DATA, reinterpret_cast<WPARAM>(w.handle), reinterpret_cast<LPARAM>(header));
    return true;
  }
};

namespace {

using State = EmulatedMicrophone::State;
using StatePtr = std::shared_ptr<State>;

// The active device's microphone.
StatePtr ActiveState();

// A COM object of the emulation: counted while alive.
template <class I>
class Obj : public I {
 public:
  // Every emulated object holds the State alive and counts itself in live until it is deleted.
  explicit Obj(StatePtr s) : s_(std::move(s)) { ++s_->live; }
  virtual ~Obj() { --s_->live; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++ref_; }
  // Deletes the object when the last reference goes. The returned count is read before deletion,
  // so the function never touches the freed object.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG r = --ref_;
    if (r == 0) delete this;
    return r;
  }
  // Answers only for IUnknown and the one interface named by Iid(). Each success adds a reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == Iid()) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }

 protected:
  virtual const IID& Iid() const = 0;
  StatePtr s_;

 private:
  // The creator holds the first reference. Hand and HandAs pass that reference on rather than
  // adding another.
  ULONG ref_ = 1;
};

// Gives the caller the creator's own reference without calling AddRef, so the object ends up with
// exactly one reference.
template <class T>
HRESULT Hand(T* object, void** out) {
  *out = object;
  return S_OK;
}

class Agc : public Obj<vel::AudioAutoGainControl> {
 public:
  // The AGC interface of capture i. It reads and writes the capture's agc flag, which the
  // microphone's AutoGain and SetAutoGain also reach.
  Agc(StatePtr s, size_t i) : Obj(std::move(s)), i_(i) {}
  const IID& Iid() const override { return vel::kIidAudioAutoGainControl; }
  HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (!enabled) return E_POINTER;
    *enabled = s_->captures[i_].agc;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    s_->captures[i_].agc = enable ? TRUE : FALSE;
    return S_OK;
  }

 private:
  size_t i_;
};

// A subunit of a device topology; it is also the part (ISubUnit adds nothing
// to IUnknown, so the part's interface serves as the subunit's).
class Part : public Obj<IPart> {
 public:
  // A subunit of the device topology. A gain part is named "AGC" with local ID 2, and any other
  // part is named "Volume" with local ID 1.
  Part(StatePtr s, size_t i, bool gain) : Obj(std::move(s)), i_(i), gain_(gain) {}
  const IID& Iid() const override { return __uuidof(IPart); }
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override {
    *name = TaskString(gain_ ? L"AGC" : L"Volume");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetLocalId(UINT* id) override {
    *id = gain_ ? 2 : 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPartType(PartType* type) override {
    *type = Subunit;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSubType(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetControlInterface(UINT, IControlInterface**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTopologyObjects(IDeviceTopology**) override { return E_NOTIMPL; }
  // Only a gain part hands out the auto gain control. A part made without gain answers
  // E_NOINTERFACE, even for a 47xx capture.
  HRESULT STDMETHODCALLTYPE Activate(DWORD, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (!gain_ || iid != vel::kIidAudioAutoGainControl) return E_NOINTERFACE;
    return Hand(static_cast<vel::AudioAutoGainControl*>(new Agc(s_, i_)), out);
  }
  HRESULT STDMETHODCALLTYPE RegisterControlChangeCallback(REFGUID, IControlChangeNotify*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeCallback(IControlChangeNotify*) override { return E_NOTIMPL; }

 private:
  size_t i_;
  bool gain_;
};

class Connector : public Obj<IConnector> {
 public:
  // The endpoint topology's only connector. GetDeviceIdConnectedTo gives the capture's deviceId,
  // which EmulatedEnumerator::GetDevice turns into the device object.
  Connector(StatePtr s, size_t i) : Obj(std::move(s)), i_(i) {}
  const IID& Iid() const override { return __uuidof(IConnector); }
  HRESULT STDMETHODCALLTYPE GetType(ConnectorType* type) override {
    *type = Physical_External;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataFlow(DataFlow* flow) override {
    *flow = Out;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ConnectTo(IConnector*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Disconnect() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsConnected(WINBOOL* connected) override {
    *connected = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectedTo(IConnector**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetConnectorIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceIdConnectedTo(LPWSTR* id) override {
    if (!id) return E_POINTER;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    *id = TaskString(s_->captures[i_].deviceId);
    return *id ? S_OK : E_OUTOFMEMORY;
  }

 private:
  size_t i_;
};

// The endpoint's topology (one connector) or the device's (its subunits).
class Topology : public Obj<IDeviceTopology> {
 public:
  // device_ false: the endpoint's topology, with no subunits. device_ true: the device's topology,
  // with subunits.
  Topology(StatePtr s, size_t i, bool device) : Obj(std::move(s)), i_(i), device_(device) {}
  const IID& Iid() const override { return __uuidof(IDeviceTopology); }
  HRESULT STDMETHODCALLTYPE GetConnectorCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnector(UINT index, IConnector** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (index != 0) return E_INVALIDARG;
    *out = new Connector(s_, i_);
    return S_OK;
  }
  // A 47xx capture with the gain subunit enabled has 3 subunits, and any other device topology has
  // 2. Example: after SetGainSubunit(false), a 47xx reports 2, and no index reaches the AGC part.
  UINT Subunits() const {
    if (!device_) return 0;
    return s_->captures[i_].is47xx && s_->gainSubunit ? 3 : 2;
  }
  HRESULT STDMETHODCALLTYPE GetSubunitCount(UINT* count) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    *count = Subunits();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSubunit(UINT index, ISubUnit** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (index >= Subunits()) return E_INVALIDARG;
    // The last subunit of a 47xx with its gain control is that control.
    const bool gain = s_->captures[i_].is47xx && s_->gainSubunit && index == 2;
    *out = reinterpret_cast<ISubUnit*>(static_cast<IPart*>(new Part(s_, i_, gain)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPartById(UINT, IPart**) override { return E_NOTIMPL; }
  // Returns the deviceId for a device topology and the endpointId for an endpoint topology. Unlike
  // the other methods, it does not check whether the capture is present.
  HRESULT STDMETHODCALLTYPE GetDeviceId(LPWSTR* id) override {
    *id = TaskString(device_ ? s_->captures[i_].deviceId : s_->captures[i_].endpointId);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSignalPath(IPart*, IPart*, WINBOOL, IPartsList**) override { return E_NOTIMPL; }

 private:
  size_t i_;
  bool device_;
};

class Volume : public Obj<IAudioEndpointVolume> {
 public:
  // The endpoint volume of capture i. The notify registrations succeed, but no callback is ever
  // made.
  Volume(StatePtr s, size_t i) : Obj(std::move(s)), i_(i) {}
  const IID& Iid() const override { return __uuidof(IAudioEndpointVolume); }
  State::Capture& C() { return s_->captures[i_]; }
  HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float, LPCGUID) override { return E_NOTIMPL; }
  // Stores the scalar and rounds it to a step when there is more than one step. Example: with
  // count 101, 0.337 × 100 + 0.5 = 34.2 gives step 34. With count 1 the step stays unchanged.
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float level, LPCGUID) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (level < 0.0f || level > 1.0f) return E_INVALIDARG;
    C().scalar = level;
    if (C().count > 1) C().step = static_cast<UINT>(level * (C().count - 1) + 0.5f);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    *level = C().scalar;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, float, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, float, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, float*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, float*) override { return E_NOTIMPL; }
  // The write counts before the presence check, so MuteWrites includes writes to an unplugged
  // device. Example: after FailMuteWrites(2), the next two writes to a present capture return
  // E_FAIL and the third one is applied.
  HRESULT STDMETHODCALLTYPE SetMute(WINBOOL mute, LPCGUID) override {
    ++s_->muteWrites;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (s_->failMutes > 0) {
      --s_->failMutes;
      return E_FAIL;
    }
    C().mute = mute ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    *mute = C().mute;
    return S_OK;
  }
  // Returns the stored step and count. SetVolumeSteps can set these apart from the scalar, so the
  // two need not agree.
  HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT* step, UINT* count) override {
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (s_->failStep) return E_FAIL;
    *step = C().step;
    *count = C().count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) override {
    *mask = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVolumeRange(float*, float*, float*) override { return E_NOTIMPL; }

 private:
  size_t i_;
};

class Store : public Obj<IPropertyStore> {
 public:
  // A read-only store with one property, the friendly name "Microphone (" + name + ")".
  Store(StatePtr s, size_t i) : Obj(std::move(s)), i_(i) {}
  const IID& Iid() const override { return __uuidof(IPropertyStore); }
  HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
    if (index != 0) return E_INVALIDARG;
    *key = kFriendlyName;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    if (!value) return E_POINTER;
    PropVariantInit(value);
    // Any other key succeeds with an empty value rather than failing.
    if (key.fmtid != kFriendlyName.fmtid || key.pid != kFriendlyName.pid) return S_OK;  // VT_EMPTY
    value->vt = VT_LPWSTR;
    value->pwszVal = TaskString(L"Microphone (" + s_->captures[i_].name + L")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }

 private:
  size_t i_;
};

// An endpoint, or (device = true) the audio device its connector leads to.
class Device : public Obj<IMMDevice> {
 public:
  // Serves as the endpoint when device_ is false, and as the audio device reached through the
  // connector when it is true.
  Device(StatePtr s, size_t i, bool device) : Obj(std::move(s)), i_(i), device_(device) {}
  const IID& Iid() const override { return __uuidof(IMMDevice); }
  // Both kinds hand out a topology, and only endpoints hand out the volume. FailVolumeActivation
  // makes only the volume request fail.
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    if (iid == __uuidof(IDeviceTopology))
      return Hand(static_cast<IDeviceTopology*>(new Topology(s_, i_, device_)), out);
    if (iid == __uuidof(IAudioEndpointVolume) && !device_) {
      if (s_->failActivation) return E_FAIL;
      return Hand(static_cast<IAudioEndpointVolume*>(new Volume(s_, i_)), out);
    }
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!s_->Present(i_)) return kDeviceInvalidated;
    *out = new Store(s_, i_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
    *id = TaskString(device_ ? s_->captures[i_].deviceId : s_->captures[i_].endpointId);
    return S_OK;
  }
  // Reports the state even when the capture is absent, so a held endpoint shows the unplug.
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
    *state = s_->Present(i_) ? DEVICE_STATE_ACTIVE : DEVICE_STATE_UNPLUGGED;
    return S_OK;
  }

 private:
  size_t i_;
  bool device_;
};

class Collection : public Obj<IMMDeviceCollection> {
 public:
  // Holds a snapshot of capture indices taken when the collection is made. Items ask for presence
  // only once they are used.
  Collection(StatePtr s, std::vector<size_t> items) : Obj(std::move(s)), items_(std::move(items)) {}
  const IID& Iid() const override { return __uuidof(IMMDeviceCollection); }
  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
    *count = static_cast<UINT>(items_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index >= items_.size()) return E_INVALIDARG;
    *out = new Device(s_, items_[index], false);
    return S_OK;
  }

 private:
  std::vector<size_t> items_;
};

class Enumerator : public Obj<IMMDeviceEnumerator> {
 public:
  using Obj::Obj;
  const IID& Iid() const override { return __uuidof(IMMDeviceEnumerator); }
  // Lists present captures only when the flow includes capture and the mask asks for active
  // devices. Any other request gets an empty collection, because unplugged endpoints are not
  // modelled as a separate state.
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD mask, IMMDeviceCollection** out) override {
    if (!out) return E_POINTER;
    std::vector<size_t> items;
    if ((flow == eCapture || flow == eAll) && (mask & DEVICE_STATE_ACTIVE)) items = s_->PresentCaptures();
    *out = new Collection(s_, items);
    return S_OK;
  }
  // The default is the first present capture for any role. Render requests and the case with no
  // capture present both give E_NOTFOUND.
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole, IMMDevice** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto present = s_->PresentCaptures();
    if (flow != eCapture || present.empty()) return E_NOTFOUND;
    *out = new Device(s_, present.front(), false);
    return S_OK;
  }
  // An endpoint ID yields an endpoint object, and a device ID yields the device object that the
  // connector leads to. Absent captures are skipped, so their IDs give E_NOTFOUND.
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** out) override {
    if (!out || !id) return E_POINTER;
    *out = nullptr;
    for (size_t i = 0; i < s_->captures.size(); ++i) {
      if (!s_->Present(i)) continue;
      if (s_->captures[i].endpointId == id) return Hand(new Device(s_, i, false), reinterpret_cast<void**>(out));
      if (s_->captures[i].deviceId == id) return Hand(new Device(s_, i, true), reinterpret_cast<void**>(out));
    }
    return E_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
};

// DirectSound's device property set: a capture device's description.
class PropertySet : public Obj<IKsPropertySet> {
 public:
  using Obj::Obj;
  // Answers only DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W, looked up by the caller's DeviceId
  // GUID.
  const IID& Iid() const override { return kIidKsPropertySet; }
  // The caller fills d->DeviceId in first. An unknown or absent GUID gives DSERR_INVALIDPARAM.
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, ULONG id, LPVOID, ULONG, LPVOID data, ULONG size, ULONG* returned) override {
    if (set != kDirectSoundDeviceSet || id != DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W) return kPropertyUnsupported;
    if (!data || size < sizeof(DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W_DATA)) return E_INVALIDARG;
    auto* d = static_cast<PDSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W_DATA>(data);
    for (size_t i = 0; i < s_->captures.size(); ++i) {
      const auto& c = s_->captures[i];
      if (!s_->Present(i) || c.guid != d->DeviceId) continue;
      // The strings stay with the property set until it is released.
      description_ = c.name;
      module_ = c.endpointId;
      interface_ = c.path;
      d->Type = DIRECTSOUNDDEVICE_TYPE_WDM;
      d->DataFlow = DIRECTSOUNDDEVICE_DATAFLOW_CAPTURE;
      d->Description = description_.data();
      d->Module = module_.data();
      d->Interface = interface_.data();
      // This is the index in the full capture list, which differs from the mixer and wave-in
      // device IDs once an earlier capture is absent.
      d->WaveDeviceId = static_cast<ULONG>(i);
      if (returned) *returned = sizeof(*d);
      return S_OK;
    }
    return DSERR_INVALIDPARAM;
  }
  HRESULT STDMETHODCALLTYPE Set(REFGUID, ULONG, LPVOID, ULONG, LPVOID, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QuerySupport(REFGUID set, ULONG, ULONG* support) override {
    if (set != kDirectSoundDeviceSet) return kPropertyUnsupported;
    *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
  }

 private:
  std::wstring description_, module_, interface_;
};

// ---- The table's entries -----------------------------------------------------

HRESULT WINAPI EmuCaptureEnumerate(LPDSENUMCALLBACKW callback, LPVOID context) {
  // Reports the primary driver first, with a null GUID and an empty module. It then reports each
  // present capture with its GUID, name and endpoint ID. The enumeration stops as soon as the
  // callback returns FALSE.
  if (!callback) return DSERR_INVALIDPARAM;
  StatePtr s = ActiveState();
  if (!callback(nullptr, L"Primary Sound Capture Driver", L"", context)) return DS_OK;
  if (!s) return DS_OK;
  for (size_t i : s->PresentCaptures()) {
    // The GUID is copied into a local because the callback takes a non-const pointer.
    GUID guid = s->captures[i].guid;
    if (!callback(&guid, s->captures[i].name.c_str(), s->captures[i].endpointId.c_str(), context)) break;
  }
  return DS_OK;
}

// Hands out `object` as `iid` and drops the creator's reference.
HRESULT HandAs(IUnknown* object, REFIID iid, LPVOID* out) {
  // If QueryInterface fails, the Release frees the new object, so nothing leaks on a wrong IID.
  HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// COM creation knows the endpoint enumerator only: as on Windows, DirectSound's
// device property set is not registered for it.
HRESULT WINAPI EmuCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* out) {
  // Aggregation is refused before the class is checked. Without an active microphone, every class
  // is reported as not registered.
  if (!out) return E_POINTER;
  *out = nullptr;
  StatePtr s = ActiveState();
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!s || clsid != kClsidMMDeviceEnumerator) return REGDB_E_CLASSNOTREG;
  return HandAs(static_cast<IMMDeviceEnumerator*>(new Enumerator(s)), iid, out);
}

// dsound.dll's class object of its device property set.
class PropertySetFactory : public Obj<IClassFactory> {
 public:
  using Obj::Obj;
  // Each CreateInstance makes a new PropertySet over the same State.
  const IID& Iid() const override { return IID_IClassFactory; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return HandAs(static_cast<IKsPropertySet*>(new PropertySet(s_)), iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Serves one class only. Any other class, or no active microphone, gives
// CLASS_E_CLASSNOTAVAILABLE.
HRESULT WINAPI EmuDirectSoundDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  StatePtr s = ActiveState();
  if (!s || clsid != kClsidDirectSoundPrivate) return CLASS_E_CLASSNOTAVAILABLE;
  return HandAs(static_cast<IClassFactory*>(new PropertySetFactory(s)), iid, out);
}

// Resolves a mixer handle to its capture. It returns null for an unknown handle and for a capture
// that is now absent, so mixer calls on an unplugged 47xx fail with MMSYSERR_INVALHANDLE while the
// handle stays open.
State::Capture* MixerCapture(const StatePtr& s, HMIXEROBJ object) {
  if (!s) return nullptr;
  auto it = s->mixers.find(reinterpret_cast<HMIXER>(object));
  if (it == s->mixers.end() || !s->Present(it->second)) return nullptr;
  return &s->captures[it->second];
}

// Counts the present captures, and 0 when no microphone is active.
UINT WINAPI EmuMixerGetNumDevs() {
  StatePtr s = ActiveState();
  return s ? static_cast<UINT>(s->PresentCaptures().size()) : 0;
}

// The id is a position among present captures at open time. The stored capture index then keeps
// the handle tied to that capture through later plug changes.
MMRESULT WINAPI EmuMixerOpen(LPHMIXER mixer, UINT id, DWORD_PTR, DWORD_PTR, DWORD) {
  StatePtr s = ActiveState();
  if (!mixer) return MMSYSERR_INVALPARAM;
  auto present = s ? s->PresentCaptures() : std::vector<size_t>();
  if (id >= present.size()) return MMSYSERR_BADDEVICEID;
  // serial is incremented before use, so the first handle is the base plus 4 and no two opens
  // share a value.
  HMIXER h = reinterpret_cast<HMIXER>(0x4D0000 + 4 * ++s->serial);
  s->mixers[h] = present[id];
  *mixer = h;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuMixerClose(HMIXER mixer) {
  StatePtr s = ActiveState();
  // A handle closes only once. The second close finds nothing to erase.
  if (!s || !s->mixers.erase(mixer)) return MMSYSERR_INVALHANDLE;
  return MMSYSERR_NOERROR;
}

// Builds the controls of one line from the capture's current settings. The destination line has
// volume, then mute unless it has moved, then a one-item source select. The source line has only
// the moved mute. Volume bounds come from mixMin and mixMax, and the other controls get 0..1.
std::vector<MIXERCONTROLW> LineControls(const State::Capture& c, DWORD lineId) {
  std::vector<MIXERCONTROLW> controls;
  auto add = [&](DWORD id, DWORD type, const wchar_t* name) {
    MIXERCONTROLW m{};
    m.cbStruct = sizeof(m);
    m.dwControlID = id;
    m.dwControlType = type;
    wcsncpy(m.szShortName, name, MIXER_SHORT_NAME_CHARS - 1);
    wcsncpy(m.szName, name, MIXER_LONG_NAME_CHARS - 1);
    if (type == MIXERCONTROL_CONTROLTYPE_VOLUME) {
      m.Bounds.lMinimum = c.mixMin;
      m.Bounds.lMaximum = c.mixMax;
    } else {
      m.Bounds.lMinimum = 0;
      m.Bounds.lMaximum = 1;
    }
    if (type == MIXERCONTROL_CONTROLTYPE_MUX) {
      m.fdwControl = MIXERCONTROL_CONTROLF_MULTIPLE | MIXERCONTROL_CONTROLF_UNIFORM;
      m.cMultipleItems = 1;
    }
    controls.push_back(m);
  };
  if (lineId == kDestLineId) {
    add(kVolumeId, MIXERCONTROL_CONTROLTYPE_VOLUME, L"Recording Volume");
    if (!c.muteOnSource) add(kMuteId, MIXERCONTROL_CONTROLTYPE_MUTE, L"Recording Mute");
    add(kSelectId, MIXERCONTROL_CONTROLTYPE_MUX, L"Recording Source");
  } else if (lineId == kSourceLineId && c.muteOnSource) {
    add(kMuteId, MIXERCONTROL_CONTROLTYPE_MUTE, L"Microphone Mute");
  }
  return controls;
}

// Supports three lookups: by the wave-in destination component type, by destination 0, and by
// source 0 of destination 0. Other query kinds give MMSYSERR_NOTSUPPORTED.
MMRESULT WINAPI EmuMixerGetLineInfo(HMIXEROBJ object, LPMIXERLINEW line, DWORD flags) {
  State::Capture* c = MixerCapture(ActiveState(), object);
  if (!c) return MMSYSERR_INVALHANDLE;
  if (!line || line->cbStruct < sizeof(MIXERLINEW)) return MMSYSERR_INVALPARAM;
  const DWORD query = flags & MIXER_GETLINEINFOF_QUERYMASK;
  bool dest;
  if (query == MIXER_GETLINEINFOF_COMPONENTTYPE) {
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN) return MIXERR_INVALLINE;
    dest = true;
  } else if (query == MIXER_GETLINEINFOF_DESTINATION) {
    if (line->dwDestination != 0) return MMSYSERR_INVALPARAM;
    dest = true;
  } else if (query == MIXER_GETLINEINFOF_SOURCE) {
    if (line->dwDestination != 0 || line->dwSource != 0) return MMSYSERR_INVALPARAM;
    dest = false;
  } else {
    return MMSYSERR_NOTSUPPORTED;
  }
  const DWORD size = line->cbStruct;
  // Clears the caller's whole structure, keeping only the size it declared, before filling it in.
  ZeroMemory(line, size);
  line->cbStruct = size;
  line->dwDestination = 0;
  line->dwSource = 0;
  line->dwLineID = dest ? kDestLineId : kSourceLineId;
  line->fdwLine = MIXERLINE_LINEF_ACTIVE | (dest ? 0 : MIXERLINE_LINEF_SOURCE);
  line->dwComponentType = dest ? MIXERLINE_COMPONENTTYPE_DST_WAVEIN : MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
  line->cChannels = 1;
  line->cConnections = dest ? 1 : 0;
  // Example: with the mute on the source line, the destination reports 2 controls and the source
  // 1. Otherwise they report 3 and 0.
  line->cControls = static_cast<DWORD>(LineControls(*c, line->dwLineID).size());
  const std::wstring name = dest ? c->name : L"Microphone";
  wcsncpy(line->szShortName, name.c_str(), MIXER_SHORT_NAME_CHARS - 1);
  wcsncpy(line->szName, name.c_str(), MIXER_LONG_NAME_CHARS - 1);
  line->Target.dwType = dest ? MIXERLINE_TARGETTYPE_WAVEIN : MIXERLINE_TARGETTYPE_UNDEFINED;
  return MMSYSERR_NOERROR;
}

// Supports the all-controls and one-by-type queries on the two known line IDs.
MMRESULT WINAPI EmuMixerGetLineControls(HMIXEROBJ object, LPMIXERLINECONTROLSW query, DWORD flags) {
  State::Capture* c = MixerCapture(ActiveState(), object);
  if (!c) return MMSYSERR_INVALHANDLE;
  if (!query || query->cbStruct < sizeof(*query) || query->cbmxctrl < sizeof(MIXERCONTROLW) || !query->pamxctrl)
    return MMSYSERR_INVALPARAM;
  const DWORD kind = flags & MIXER_GETLINECONTROLSF_QUERYMASK;
  if (kind == MIXER_GETLINECONTROLSF_ALL) {
    if (query->dwLineID != kDestLineId && query->dwLineID != kSourceLineId) return MIXERR_INVALLINE;
    auto controls = LineControls(*c, query->dwLineID);
    // The caller must ask for exactly the line's control count. A line with no controls, such as
    // the source line while the mute is on the destination, gives MMSYSERR_INVALPARAM.
    if (controls.empty() || query->cControls != controls.size()) return MMSYSERR_INVALPARAM;
    std::copy(controls.begin(), controls.end(), query->pamxctrl);
    return MMSYSERR_NOERROR;
  }
  if (kind == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
    if (query->dwLineID != kDestLineId && query->dwLineID != kSourceLineId) return MIXERR_INVALLINE;
    // Returns the first control of the requested type and also stores its ID in the query.
    for (const MIXERCONTROLW& m : LineControls(*c, query->dwLineID)) {
      if (m.dwControlType != query->dwControlType) continue;
      query->pamxctrl[0] = m;
      query->dwControlID = m.dwControlID;
      return MMSYSERR_NOERROR;
    }
    return MIXERR_INVALCONTROL;
  }
  return MMSYSERR_NOTSUPPORTED;
}

// Returns the field behind a control ID, or null for an unknown ID.
DWORD* ControlValue(State::Capture& c, DWORD id) {
  switch (id) {
    case kVolumeId: return &c.mixVolume;
    case kMuteId: return &c.mixMute;
    case kSelectId: return &c.mixSelect;
    default: return nullptr;
  }
}

// Only value queries are served. The control's value is read into the first channel's
// MIXERCONTROLDETAILS_UNSIGNED.
MMRESULT WINAPI EmuMixerGetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  State::Capture* c = MixerCapture(ActiveState(), object);
  if (!c) return MMSYSERR_INVALHANDLE;
  if (!details || (flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE ||
      details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->cChannels < 1 || !details->paDetails)
    return MMSYSERR_INVALPARAM;
  DWORD* value = ControlValue(*c, details->dwControlID);
  if (!value) return MIXERR_INVALCONTROL;
  static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue = *value;
  return MMSYSERR_NOERROR;
}

// Stores the first channel's value as given in the control's field, which the microphone's Mixer…
// accessors read.
MMRESULT WINAPI EmuMixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  State::Capture* c = MixerCapture(ActiveState(), object);
  if (!c) return MMSYSERR_INVALHANDLE;
  if (!details || (flags & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE ||
      details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->cChannels < 1 || !details->paDetails)
    return MMSYSERR_INVALPARAM;
  DWORD* value = ControlValue(*c, details->dwControlID);
  if (!value) return MIXERR_INVALCONTROL;
  *value = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue;
  return MMSYSERR_NOERROR;
}

// Maps each live timer ID to its microphone state. The weak pointer lets a tick that arrives after
// the state is gone do nothing.
std::map<UINT_PTR, std::weak_ptr<State>>& Timers() {
  static std::map<UINT_PTR, std::weak_ptr<State>> timers;
  return timers;
}

// Each tick delivers at most one buffer to the wave-in that owns this timer.
void CALLBACK CaptureTimer(HWND, UINT, UINT_PTR id, DWORD) {
  try {
    auto it = Timers().find(id);
    if (it == Timers().end()) return;
    StatePtr s = it->second.lock();
    if (!s) return;
    for (auto& w : s->waveIns)
      if (w.timer == id) s->Deliver(w);
  } catch (...) {
    // a capture that cannot deliver this time delivers on the next tick
  }
}

// Kills the timer and forgets its ID. It does nothing when no timer runs.
void StopTimer(State::WaveIn& w) {
  if (!w.timer) return;
  KillTimer(nullptr, w.timer);
  Timers().erase(w.timer);
  w.timer = 0;
}

// Accepts only 8-bit mono PCM with one-byte blocks and a nonzero rate. A format query returns
// here, before the handle pointer and callback are checked.
MMRESULT WINAPI EmuWaveInOpen(LPHWAVEIN waveIn, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR,
                              DWORD flags) {
  StatePtr s = ActiveState();
  if (!s || s->PresentCaptures().empty()) return MMSYSERR_NODRIVER;
  // WAVE_MAPPER and any present position are accepted. The ID is only checked and not kept, so a
  // wave-in is not tied to one capture.
  if (id != WAVE_MAPPER && id >= s->PresentCaptures().size()) return MMSYSERR_BADDEVICEID;
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != 1 || format->wBitsPerSample != 8 ||
      format->nBlockAlign != 1 || format->nSamplesPerSec == 0)
    return WAVERR_BADFORMAT;
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!waveIn) return MMSYSERR_INVALPARAM;
  // Buffers come back only as MM_WIM_DATA messages, so a live callback window is required.
  if ((flags & CALLBACK_TYPEMASK) != CALLBACK_WINDOW || !IsWindow(reinterpret_cast<HWND>(callback)))
    return MMSYSERR_INVALPARAM;
  if (s->failWaveOpen) return MMSYSERR_ALLOCATED;
  State::WaveIn w;
  w.handle = reinterpret_cast<HWAVEIN>(0x5A0000 + 4 * ++s->serial);
  w.window = reinterpret_cast<HWND>(callback);
  s->waveIns.push_back(w);
  *waveIn = w.handle;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInClose(HWAVEIN h) {
  StatePtr s = ActiveState();
  State::WaveIn* w = s ? s->FindWaveIn(h) : nullptr;
  if (!w) return MMSYSERR_INVALHANDLE;
  // A wave-in with queued buffers cannot close. The caller resets it first to get its buffers
  // back.
  if (!w->queue.empty()) return WAVERR_STILLPLAYING;
  StopTimer(*w);
  // Erases by the element's offset, because w points into the vector.
  s->waveIns.erase(s->waveIns.begin() + (w - s->waveIns.data()));
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInPrepare(HWAVEIN h, LPWAVEHDR header, UINT size) {
  StatePtr s = ActiveState();
  if (!s || !s->FindWaveIn(h)) return MMSYSERR_INVALHANDLE;
  // A header needs its data pointer already set to be prepared.
  if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInUnprepare(HWAVEIN h, LPWAVEHDR header, UINT size) {
  StatePtr s = ActiveState();
  if (!s || !s->FindWaveIn(h)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // A queued header stays prepared until Deliver or EmuWaveInReset returns it.
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInAddBuffer(HWAVEIN h, LPWAVEHDR header, UINT size) {
  StatePtr s = ActiveState();
  State::WaveIn* w = s ? s->FindWaveIn(h) : nullptr;
  if (!w) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // A header must be prepared and not already queued. DONE is cleared so the caller can tell when
  // Deliver completes it.
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  header->dwBytesRecorded = 0;
  w->queue.push_back(header);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInStart(HWAVEIN h) {
  StatePtr s = ActiveState();
  State::WaveIn* w = s ? s->FindWaveIn(h) : nullptr;
  if (!w) return MMSYSERR_INVALHANDLE;
  w->running = true;
  // A single timer is created per run. Start calls on a running wave-in do not add timers. If
  // SetTimer fails, buffers move only through DeliverBuffer.
  if (!w->timer) {
    // Capture buffers of 400 bytes at 8,000 bytes a second fill every 50 ms.
    w->timer = SetTimer(nullptr, 0, 50, CaptureTimer);
    if (w->timer) Timers()[w->timer] = s;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInStop(HWAVEIN h) {
  StatePtr s = ActiveState();
  State::WaveIn* w = s ? s->FindWaveIn(h) : nullptr;
  if (!w) return MMSYSERR_INVALHANDLE;
  // Stops delivery but keeps the queue. A later EmuWaveInStart resumes with the same buffers.
  w->running = false;
  StopTimer(*w);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI EmuWaveInReset(HWAVEIN h) {
  StatePtr s = ActiveState();
  State::WaveIn* w = s ? s->FindWaveIn(h) : nullptr;
  if (!w) return MMSYSERR_INVALHANDLE;
  // Also stops capture, unlike Stop, and empties the queue.
  w->running = false;
  StopTimer(*w);
  // Every queued buffer comes back, marked done and empty.
  while (!w->queue.empty()) {
    WAVEHDR* header = w->queue.front();
    w->queue.pop_front();
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    // The caller gets one MM_WIM_DATA message for every header returned this way.
    PostMessageW(w->window, MM_WIM_DATA, reinterpret_cast<WPARAM>(w->handle), reinterpret_cast<LPARAM>(header));
  }
  return MMSYSERR_NOERROR;
}

}  // namespace

// ---- EmulatedMicrophone -----------------------------------------------------------

namespace {
// The one process-wide active microphone state, empty until SetActiveMicrophone is called.
StatePtr& ActiveStateSlot() {
  static StatePtr slot;
  return slot;
}
// Returns a copy, which keeps the state alive for the whole table call even if the microphone
// changes meanwhile.
StatePtr ActiveState() { return ActiveStateSlot(); }
}  // namespace

// The state is shared rather than owned, so COM objects still held can outlive the microphone.
EmulatedMicrophone::EmulatedMicrophone(EmulatedDevice& device) : state_(std::make_shared<State>()) {
  state_->device = &device;
}

// Stops the timers first, so no tick reaches this state after destruction. It then clears the
// active slot only if this microphone holds it.
EmulatedMicrophone::~EmulatedMicrophone() {
  for (auto& w : state_->waveIns) StopTimer(w);
  if (ActiveStateSlot() == state_) ActiveStateSlot().reset();
  // Objects still held keep the state alive; they answer as for an absent device.
  state_->device = nullptr;
  // With the list empty, Present is false for every index, and the device pointer is never read
  // again.
  state_->captures.clear();
}

// A null argument leaves no microphone active. The table functions then answer as with no devices.
void SetActiveMicrophone(EmulatedMicrophone* microphone) {
  ActiveStateSlot() = microphone ? microphone->state_ : nullptr;
}

// Adds a capture that follows the device's plug state. The vendor and product IDs and the index n
// go into the paths, upper-case in the interface path and lower-case in the device ID. Example:
// Add(0x1D9C, 0x47A5, …) as the first capture gives a path containing
// "VID_1D9C&PID_47A5&MI_00#7&1c4e2d00".
size_t EmulatedMicrophone::Add(uint16_t vendorId, uint16_t productId, const std::wstring& name) {
  State::Capture c;
  c.is47xx = true;
  c.name = name;
  const size_t n = state_->captures.size();
  // Adding n to Data1 and to the last byte gives each capture its own GUID. Enumeration and the
  // DirectSound property both match on it.
  c.guid = {0xBD6DD71A + static_cast<DWORD>(n), 0x3DEB, 0x11D1, {0xB1, 0x71, 0x00, 0xC0, 0x4F, 0xC2, 0x00, static_cast<BYTE>(n)}};
  c.path = Format(L"\\\\?\\USB#VID_%04X&PID_%04X&MI_00#7&1c4e2d%02x&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\GLOBAL",
                  vendorId, productId, static_cast<unsigned>(n));
  c.endpointId = L"{0.0.1.00000000}." + GuidText(c.guid);
  c.deviceId = Format(L"{2}.\\\\?\\usb#vid_%04x&pid_%04x&mi_00#7&1c4e2d%02x&0&0000#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global",
                      vendorId, productId, static_cast<unsigned>(n));
  state_->captures.push_back(c);
  return n;
}

// Adds a capture that is always present, whatever the device's plug state. Its device ID is "{2}."
// + the given path + "\wave".
size_t EmulatedMicrophone::AddCaptureDevice(const std::wstring& name, const std::wstring& interfacePath) {
  State::Capture c;
  c.name = name;
  c.path = interfacePath;
  const size_t n = state_->captures.size();
  c.guid = {0x7C0A51E0 + static_cast<DWORD>(n), 0x1F2B, 0x4C3D, {0x9E, 0x8F, 0x10, 0x21, 0x32, 0x43, 0x54, static_cast<BYTE>(n)}};
  c.endpointId = L"{0.0.1.00000000}." + GuidText(c.guid);
  c.deviceId = L"{2}." + interfacePath + L"\\wave";
  state_->captures.push_back(c);
  return n;
}

// Like every setter and getter below, it goes through At, so kFirst47xx selects the first 47xx
// capture and an index past the end throws. This one sets the step and count without changing the
// scalar.
void EmulatedMicrophone::SetVolumeSteps(UINT step, UINT count, size_t index) {
  state_->At(index).step = step;
  state_->At(index).count = count;
}
UINT EmulatedMicrophone::VolumeStep(size_t index) const { return state_->At(index).step; }
float EmulatedMicrophone::VolumeScalar(size_t index) const { return state_->At(index).scalar; }
BOOL EmulatedMicrophone::Mute(size_t index) const { return state_->At(index).mute; }
void EmulatedMicrophone::SetMute(BOOL mute, size_t index) { state_->At(index).mute = mute; }
BOOL EmulatedMicrophone::AutoGain(size_t index) const { return state_->At(index).agc; }
void EmulatedMicrophone::SetAutoGain(BOOL on, size_t index) { state_->At(index).agc = on; }
DWORD EmulatedMicrophone::MixerVolume(size_t index) const { return state_->At(index).mixVolume; }
void EmulatedMicrophone::SetMixerVolume(DWORD value, size_t index) { state_->At(index).mixVolume = value; }
// Changes only the bounds that the volume control reports. The stored mixer volume stays
// unchanged.
void EmulatedMicrophone::SetMixerRange(LONG minimum, LONG maximum, size_t index) {
  state_->At(index).mixMin = minimum;
  state_->At(index).mixMax = maximum;
}
DWORD EmulatedMicrophone::MixerMute(size_t index) const { return state_->At(index).mixMute; }
DWORD EmulatedMicrophone::MixerSelect(size_t index) const { return state_->At(index).mixSelect; }
void EmulatedMicrophone::SetMixerSelect(DWORD value, size_t index) { state_->At(index).mixSelect = value; }
void EmulatedMicrophone::MoveMixerMuteToSource(bool onSource, size_t index) { state_->At(index).muteOnSource = onSource; }
void EmulatedMicrophone::SetLevel(int deviation) { state_->level = deviation; }

void EmulatedMicrophone::FailVolumeActivation(bool fail) { state_->failActivation = fail; }
void EmulatedMicrophone::FailStepQuery(bool fail) { state_->failStep = fail; }
// The next count SetMute calls on a present capture fail.
void EmulatedMicrophone::FailMuteWrites(int count) { state_->failMutes = count; }
void EmulatedMicrophone::SetGainSubunit(bool present) { state_->gainSubunit = present; }
void EmulatedMicrophone::FailWaveInOpen(bool fail) { state_->failWaveOpen = fail; }

int EmulatedMicrophone::LiveComObjects() const { return state_->live; }
int EmulatedMicrophone::OpenMixers() const { return static_cast<int>(state_->mixers.size()); }
int EmulatedMicrophone::OpenWaveIns() const { return static_cast<int>(state_->waveIns.size()); }
// Counts wave-ins that are started and not stopped or reset.
int EmulatedMicrophone::RunningCaptures() const {
  return static_cast<int>(std::count_if(state_->waveIns.begin(), state_->waveIns.end(),
                                        [](const State::WaveIn& w) { return w.running; }));
}
int EmulatedMicrophone::QueuedBuffers() const {
  int n = 0;
  for (const auto& w : state_->waveIns) n += static_cast<int>(w.queue.size());
  return n;
}
int EmulatedMicrophone::MuteWrites() const { return state_->muteWrites; }

// Delivers one buffer to the first wave-in that is running and has one queued. This drives capture
// without waiting for the timer. It returns false when no wave-in qualifies.
bool EmulatedMicrophone::DeliverBuffer() {
  for (auto& w : state_->waveIns)
    if (state_->Deliver(w)) return true;
  return false;
}

// Points the capture-related entries of the table at the emulation. These functions reach the
// active microphone, not a fixed one.
void FillMicrophoneTable(vel::DeviceApi& api) {
  api.DirectSoundCaptureEnumerateW = EmuCaptureEnumerate;
  api.DirectSoundDllGetClassObject = EmuDirectSoundDllGetClassObject;
  api.CoCreateInstance = EmuCoCreateInstance;
  api.mixerGetNumDevs = EmuMixerGetNumDevs;
  api.mixerOpen = EmuMixerOpen;
  api.mixerClose = EmuMixerClose;
  api.mixerGetLineInfoW = EmuMixerGetLineInfo;
  api.mixerGetLineControlsW = EmuMixerGetLineControls;
  api.mixerGetControlDetailsW = EmuMixerGetControlDetails;
  api.mixerSetControlDetails = EmuMixerSetControlDetails;
  api.waveInOpen = EmuWaveInOpen;
  api.waveInClose = EmuWaveInClose;
  api.waveInPrepareHeader = EmuWaveInPrepare;
  api.waveInUnprepareHeader = EmuWaveInUnprepare;
  api.waveInAddBuffer = EmuWaveInAddBuffer;
  api.waveInStart = EmuWaveInStart;
  api.waveInStop = EmuWaveInStop;
  api.waveInReset = EmuWaveInReset;
}

}  // namespace velemu
