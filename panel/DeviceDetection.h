#pragma once
// Finding the panel's device: the first present USB audio device whose
// hardware ID the configuration's accepted-ID list takes, the vendor and
// product IDs read out of a hardware ID or device path, the outcome of a
// detection (ready, no driver, not found) and whether a removal broadcast
// concerns the device. The window's side (what it shows and sends) is in
// MainFormDetection.cpp.
#include <windows.h>
#include <dbt.h>

#include <string>

namespace vel::panel {

// The hardware-ID template handed to the device search (only its length
// narrows the search; the accepted-ID list decides).
inline constexpr const wchar_t* kAudioHardwareIdTemplate = L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00";
// KSCATEGORY_AUDIO, passed to the search.
inline constexpr GUID kAudioCategoryGuid = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
// The HID interface class, compared as text with a removal's class.
inline constexpr const wchar_t* kHidInterfaceClassText = L"{4D1E55B2-F16F-11CF-88CB-001111000030}";
// Found hardware IDs and removal paths are held in buffers of this many
// characters (terminator included); longer texts are cut to fit.
inline constexpr size_t kDeviceIdBufferChars = 256;

// Reads the vendor ID after "VID_" (else "Vid_") and the product ID after
// "PID_" (else "Pid_"): up to four characters, parsed as hexadecimal
// (leading blanks, a sign and "0x" accepted; parsing stops at the first
// non-digit; no digit gives 0), cut to 16 bits. An ID without its marker is
// 0. Null text gives 0 and 0.
void ParseVidPid(const wchar_t* text, WORD* vid, WORD* pid);

// A text as it fits into a device-ID buffer: at most kDeviceIdBufferChars - 1
// characters.
std::wstring ThroughDeviceIdBuffer(const std::wstring& text);

// Loads the accepted IDs (section "USB_VID_PID" of the configuration file;
// a failed load leaves the list empty) and searches the present devices. 1
// and the found hardware ID (cut to its buffer) when an accepted device is
// present, else 0 and an empty text.
int SearchAcceptedDevice(const std::wstring& configFile, std::wstring* hardwareId);

// The outcome of a detection and the language record the window shows for it.
enum class DetectionOutcome {
  NotFound,  // the HID interface does not open
  Ready,     // the HID interface and the filter driver's control device open
  NoDriver,  // the HID interface opens, the filter driver's control device does not
};
const wchar_t* DetectionLabelRecord(DetectionOutcome outcome);

// The class GUID of a device-interface broadcast as text, upper-case, in
// braces.
std::wstring InterfaceClassText(const GUID& guid);

// Whether a removal broadcast names the device's HID interface: a
// device-interface broadcast of the HID class whose path carries these
// vendor and product IDs. A path whose IDs cannot be read (0 and 0) never
// concerns the device.
bool RemovalConcernsDevice(const DEV_BROADCAST_HDR* header, WORD vid, WORD pid);

// The device path of a device-interface broadcast, read no further than the
// broadcast's own size and cut to its buffer; empty for any other broadcast.
std::wstring BroadcastDevicePath(const DEV_BROADCAST_HDR* header);

}  // namespace vel::panel
