#pragma once
// Control interface of our stand-in for the vendor device library
// DLLNX_UsbAudio47xx_x32.dll (built from VendorLibStandin.cpp).
//
// The stand-in drives no hardware. It exports the vendor library's 116 names
// (device/VendorExports.h) with the types of device/VendorLibraryTypes.h and
// keeps a journal of every call. Beside them it exports the Standin_*
// functions below, which tests and the demo use to configure it, read the
// journal and make it report a device change.
//
// Behaviour of the vendor exports:
//   DLLNX_CheckDriver              *present = the configured driver state (1 by default)
//   DLLNX_SetActive_Device         0 for the configured present device, else 1
//   DLLNX_GetEffect_Mode           *mode = the stored mode (0 at load)
//   DLLNX_SetEffect_Mode_Marlowen  stores the mode, returns 0
//   DLLNX_AutoInit_NRX_Usb         keeps the window and the callback
//   everything else                returns 0
// A refusal configured with Standin_SetResult replaces the result of that
// export; a refused call changes nothing (DLLNX_SetEffect_Mode_Marlowen stores
// no mode, DLLNX_CheckDriver and DLLNX_GetEffect_Mode leave their output alone).
//
// Environment, read when the library loads (for the demo and for tests that
// start a program which loads the stand-in):
//   VEL_VENDORLIB_CONFIG   an INI file:
//                            [Device] Present=1 Vid=0x1D9C Pid=0x47A5
//                                     DriverPresent=1 EffectMode=0
//                            [Results] <export name>=<result> (refusals)
//   VEL_VENDORLIB_JOURNAL  a text file each call is appended to, one line:
//                            "<thread id> <export>(<arg>, ...) = <result>"
//   VEL_VENDORLIB_CONTROL  a name prefix: once a callback is kept, the stand-in
//                          waits on the named auto-reset events
//                          "<prefix>Arrival" and "<prefix>Removal" and reports
//                          that change for the configured device from its own
//                          thread (until Standin_StopControl).
#include <windows.h>

#include <string>
#include <vector>

#include "device/VendorLibraryTypes.h"

// Default device of the stand-in (vendor 0x1D9C, one of the 47xx products).
constexpr UINT32 kStandinDefaultVid = 0x1D9C;
constexpr UINT32 kStandinDefaultPid = 0x47A5;

// One call as the journal keeps it: arguments widened to 32 bits (pointers
// as their address), the calling thread and the result returned.
struct StandinCall {
  char name[64];
  UINT32 argumentCount;
  UINT32 arguments[8];
  UINT32 threadId;
  INT32 result;
};

// The control exports (all __stdcall, undecorated names).
using Standin_Reset_Proc = void __stdcall();
using Standin_SetDevice_Proc = void __stdcall(UINT32 present, UINT32 vid, UINT32 pid);
using Standin_SetDriverPresent_Proc = void __stdcall(UINT32 present);
using Standin_SetEffectMode_Proc = void __stdcall(UINT32 mode);
using Standin_GetEffectMode_Proc = UINT32 __stdcall();
// Forces the result of one export (0 undoes a refusal); -1 for an unknown name.
using Standin_SetResult_Proc = INT32 __stdcall(const char* exportName, INT32 result);
using Standin_JournalCount_Proc = UINT32 __stdcall();
// Copies entry `index` (0 = oldest); 0 when there is no such entry.
using Standin_JournalEntry_Proc = INT32 __stdcall(UINT32 index, StandinCall* entry);
using Standin_ClearJournal_Proc = void __stdcall();
using Standin_KeptWindow_Proc = HWND __stdcall();
using Standin_KeptCallback_Proc = VendorDeviceChangeCallback __stdcall();
// Calls the kept callback with (vid, pid, 0, 0, event, lParam). On the
// caller's thread (ownThread 0) it returns the callback's result; on a thread
// of its own it returns 0 at once and, when `thread` is not null, hands over
// a handle of that thread (the caller closes it). -1 when no callback is kept.
using Standin_FireDeviceChange_Proc = INT32 __stdcall(UINT32 event, UINT32 vid, UINT32 pid,
                                                      UINT32 lParam, UINT32 ownThread,
                                                      HANDLE* thread);
// Ends the waiting on the control events (the waiting thread holds the library loaded).
using Standin_StopControl_Proc = void __stdcall();

#ifndef VEL_VENDORLIB_STANDIN_BUILD
namespace vel::standin {

// The stand-in as loaded in this process, reached through its Standin_*
// exports. Valid while the module stays loaded.
class VendorLibControl {
 public:
  explicit VendorLibControl(HMODULE module) : module_(module) {}
  // The loaded module named DLLNX_UsbAudio47xx_x32.dll, if any.
  static VendorLibControl Loaded() { return VendorLibControl(GetModuleHandleW(L"DLLNX_UsbAudio47xx_x32.dll")); }

  bool Valid() const { return module_ && Proc<Standin_Reset_Proc>("Standin_Reset"); }
  HMODULE Module() const { return module_; }

  void Reset() const { Proc<Standin_Reset_Proc>("Standin_Reset")(); }
  void SetDevice(bool present, UINT32 vid, UINT32 pid) const {
    Proc<Standin_SetDevice_Proc>("Standin_SetDevice")(present ? 1 : 0, vid, pid);
  }
  void SetDriverPresent(bool present) const {
    Proc<Standin_SetDriverPresent_Proc>("Standin_SetDriverPresent")(present ? 1 : 0);
  }
  void SetEffectMode(UINT32 mode) const { Proc<Standin_SetEffectMode_Proc>("Standin_SetEffectMode")(mode); }
  UINT32 EffectMode() const { return Proc<Standin_GetEffectMode_Proc>("Standin_GetEffectMode")(); }
  INT32 SetResult(const char* exportName, INT32 result) const {
    return Proc<Standin_SetResult_Proc>("Standin_SetResult")(exportName, result);
  }
  std::vector<StandinCall> Journal() const {
    std::vector<StandinCall> calls;
    auto count = Proc<Standin_JournalCount_Proc>("Standin_JournalCount")();
    auto entry = Proc<Standin_JournalEntry_Proc>("Standin_JournalEntry");
    for (UINT32 i = 0; i < count; ++i) {
      StandinCall call{};
      if (entry(i, &call)) calls.push_back(call);
    }
    return calls;
  }
  // The journal's calls of one export, oldest first.
  std::vector<StandinCall> Calls(const std::string& exportName) const {
    std::vector<StandinCall> calls;
    for (const auto& call : Journal())
      if (exportName == call.name) calls.push_back(call);
    return calls;
  }
  void ClearJournal() const { Proc<Standin_ClearJournal_Proc>("Standin_ClearJournal")(); }
  HWND KeptWindow() const { return Proc<Standin_KeptWindow_Proc>("Standin_KeptWindow")(); }
  VendorDeviceChangeCallback KeptCallback() const {
    return Proc<Standin_KeptCallback_Proc>("Standin_KeptCallback")();
  }
  INT32 FireDeviceChange(UINT32 event, UINT32 vid, UINT32 pid, UINT32 lParam, bool ownThread,
                         HANDLE* thread = nullptr) const {
    return Proc<Standin_FireDeviceChange_Proc>("Standin_FireDeviceChange")(event, vid, pid, lParam,
                                                                            ownThread ? 1 : 0, thread);
  }
  void StopControl() const { Proc<Standin_StopControl_Proc>("Standin_StopControl")(); }

 private:
  template <class F>
  F* Proc(const char* name) const {
    return module_ ? reinterpret_cast<F*>(GetProcAddress(module_, name)) : nullptr;
  }
  HMODULE module_;
};

} // namespace vel::standin
#endif
