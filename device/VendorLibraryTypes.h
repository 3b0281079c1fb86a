#pragma once
// Types of the vendor device library's exports that our programs call, and of
// the device-change callback the library calls back. Every export and the
// callback use the __stdcall convention and return a 32-bit integer; byte and
// 16-bit arguments travel widened to 32 bits, as the convention does anyway.
//
// This is the one declaration of these types: the bindings (DllEntryTable.h)
// and our stand-in library (standins/vendorlib) both use it.
#include <windows.h>

#include <cstdint>

// Called by the library on device arrival and removal: vendor ID and product
// ID in the low 16 bits of the first two values, two values the programs
// ignore, the event (kVendorDeviceArrival or kVendorDeviceRemoveComplete) and
// a value that is only logged. The library picks the thread it calls from.
using VendorDeviceChangeCallback = INT32(__stdcall*)(UINT32 vid, UINT32 pid, UINT32 value3,
                                                     UINT32 value4, UINT32 wParam, UINT32 lParam);

constexpr UINT32 kVendorDeviceArrival = 0x8000;        // DBT_DEVICEARRIVAL
constexpr UINT32 kVendorDeviceRemoveComplete = 0x8004; // DBT_DEVICEREMOVECOMPLETE

// Size in wide characters of the buffer handed to DLLNX_Search_Present_Device.
constexpr size_t kVendorPresentDeviceChars = 257;

// --- Device session -------------------------------------------------------
// The library serves `window` and reports device changes to `callback` (may be null).
using DLLNX_AutoInit_NRX_Usb_Proc = INT32 __stdcall(HWND window, VendorDeviceChangeCallback callback);
// Sets *present non-zero when the device driver is present.
using DLLNX_CheckDriver_Proc = INT32 __stdcall(UINT32* present);
// `buffer`: kVendorPresentDeviceChars wide characters, zero-filled by the caller.
using DLLNX_Search_Present_Device_Proc = INT32 __stdcall(wchar_t* buffer);
// 0: the device is now the library's active device.
using DLLNX_SetActive_Device_Proc = INT32 __stdcall(WORD vid, WORD pid);
using DLLNX_Release_NRX_Usb_Proc = INT32 __stdcall(WORD vid, WORD pid);

// --- Sound-effect mode (EffectMode values) -----------------------------------
// Sets *mode to the device's current mode.
using DLLNX_GetEffect_Mode_Proc = INT32 __stdcall(UINT32* mode);
// 0: the mode is set.
using DLLNX_SetEffect_Mode_Marlowen_Proc = INT32 __stdcall(UINT32 mode);

// --- RGB lighting -----------------------------------------------------------
// `index`: palette slot 1 to 7.
using DLLNX_SetRGB_Color_Proc = INT32 __stdcall(BYTE address, BYTE zone, BYTE index, BYTE r, BYTE g,
                                                BYTE b, UINT32 param);
// `mode`: an LEDMode.
using DLLNX_SetRGB_Mode_Proc = INT32 __stdcall(BYTE address, BYTE zone, BYTE mode, BYTE speed,
                                               UINT32 param);
using DLLNX_SetRGB_SingleColor_Proc = INT32 __stdcall(BYTE address, BYTE zone, BYTE mode, BYTE r,
                                                      BYTE g, BYTE b, UINT32 param);
using DLLNX_SetRGB_Brightness_Proc = INT32 __stdcall(BYTE address, BYTE zone, BYTE level,
                                                     UINT32 param);
using DLLNX_SetRGB_Step_Proc = INT32 __stdcall(BYTE address, BYTE step, UINT32 param);

// The _Ex twins reach the device without the address.
using DLLNX_UsbHidSlave_SetRGB_Color_Ex_Proc = INT32 __stdcall(BYTE zone, BYTE index, BYTE r, BYTE g,
                                                               BYTE b, UINT32 param);
using DLLNX_UsbHidSlave_SetRGB_Mode_Ex_Proc = INT32 __stdcall(BYTE zone, BYTE mode, BYTE speed,
                                                              UINT32 param);
using DLLNX_UsbHidSlave_SetRGB_SingleColor_Ex_Proc = INT32 __stdcall(BYTE zone, BYTE mode, BYTE r,
                                                                     BYTE g, BYTE b, UINT32 param);
using DLLNX_UsbHidSlave_SetRGB_Brightness_Ex_Proc = INT32 __stdcall(BYTE zone, BYTE level,
                                                                    UINT32 param);
using DLLNX_UsbHidSlave_SetRGB_Step_Ex_Proc = INT32 __stdcall(BYTE step, UINT32 param);

// --- Exports the programs bind but never call ---------------------------------
// Their arguments are not known to this system. Before calling one, give it
// its own <name>_Proc type here and mark it Typed in VendorExports.h (our
// stand-in then has to implement it with that type).
using VendorUncalledProc = INT32 __stdcall();

// The type of an export's slot, by the kind column of VendorExports.h.
#define VEL_VENDOR_PROC_Typed(name) name##_Proc
#define VEL_VENDOR_PROC_Uncalled(name) VendorUncalledProc
#define VEL_VENDOR_PROC(name, kind) VEL_VENDOR_PROC_##kind(name)
