#pragma once
// The device's microphone as Windows sees it: an ordinary capture device,
// recognised by the USB prefix of its device-interface path in DirectSound's
// list of capture devices. Its name then leads to the capture endpoint of the
// Windows audio endpoint interfaces (Vista and later) or to the wave-in line
// of a multimedia mixer (older systems).
//
// Every call goes through the device table (support/DeviceApi.h), so the same
// code runs on the platform and on the emulated microphone. All interfaces,
// mixers, control arrays and strings a function obtains are released on
// every path; the endpoint that FindCaptureEndpoint returns belongs to the
// caller. Window thread only: the USB prefix is one unguarded buffer.
#include <windows.h>
#include <mmdeviceapi.h>

namespace vel {

// "\\?\USB#VID_xxxx&PID_xxxx" of the last search.
extern wchar_t g_szUsbPrefix[520];
constexpr size_t kCaptureNameLength = 260;

// DirectSound capture enumeration callback; context = a buffer of
// kCaptureNameLength wide characters. Copies the name of every non-primary
// capture device whose interface path begins with g_szUsbPrefix (compared
// case-insensitively), so the last match wins. Always TRUE.
BOOL CALLBACK CaptureDeviceEnumCallback(LPGUID guid, LPCWSTR description, LPCWSTR module,
                                        LPVOID context);

// The device's capture device name into `name` (kCaptureNameLength
// characters; empty when none matches).
void FindCaptureDeviceName(WORD vid, WORD pid, wchar_t* name);

// The active capture endpoint whose friendly name contains the capture
// device's name; nullptr when there is none. The caller releases it.
IMMDevice* FindCaptureEndpoint(WORD vid, WORD pid);

// Volume in percent of the endpoint's volume steps. 0 ok; 2 the volume
// interface cannot be activated; 3 the step query fails or reports fewer
// than two steps (the percent is then left as it was).
HRESULT GetEndpointVolumePercent(IMMDevice* endpoint, UINT* percent);
// The activation's result (0 ok, 2 failed); the volume call's is not reported.
HRESULT SetEndpointVolumePercent(IMMDevice* endpoint, UINT percent);
// The mute call's result (0 ok); 2 the volume interface cannot be activated.
HRESULT GetEndpointMute(IMMDevice* endpoint, BOOL* mute);
HRESULT SetEndpointMute(IMMDevice* endpoint, BOOL mute);

// The automatic gain control of the first subunit of the connected device's
// topology that offers one. 0 ok; 2 enumerator, 3 endpoint topology, 4
// connector, 5 connected device ID, 6 connected device, 7 its topology, 8
// subunit count, 9 a subunit, 10 its part interface; without such a subunit
// the result of the last activation tried (0 for no subunits), and the
// caller's BOOL is left as it was. A control that is found but refuses the
// read or write gives that call's result.
HRESULT GetAutoGainControl(IMMDevice* endpoint, BOOL* enabled);
HRESULT SetAutoGainControl(IMMDevice* endpoint, BOOL enabled);

// Mixer operations on the capture device's wave-in line.
enum MixerOp {
  kMixerReadVolume = 0,
  kMixerWriteVolume = 1,
  kMixerReadMute = 2,
  kMixerWriteMute = 3,
  kMixerReadSelect = 4,
  kMixerWriteSelect = 5,
};
// 1 done, 0 failed. `minimum` and `maximum` are written by op 0 only and may
// be null otherwise.
int MixerControlAccess(int op, UINT* value, LONG* minimum, LONG* maximum, WORD vid, WORD pid);

}  // namespace vel
