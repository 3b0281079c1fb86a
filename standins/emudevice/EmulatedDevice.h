#pragma once
// An emulated USB audio device on the 47xx chip, behind the same device table
// (vel::DeviceApi) that the shipped programs fill with the platform's
// functions. It models:
//   - device nodes with hardware-ID lists (SetupAPI enumeration), present or
//     not, with lower-filter lists, restarts through the class installer and
//     a reboot request,
//   - HID interfaces with vendor/product ID and report lengths, among them
//     foreign interfaces of other devices (as Wine's own virtual HID devices),
//   - the chip's 16-bit register file and ten GPIO lines, driven by the HID
//     command protocol (select, write data, read, GPIO read/write, and the
//     empty report that ends a sequence),
//   - the device's microphone (EmulatedMicrophone.h), present while the
//     device is plugged,
//   - the filter driver's control device "\\.\Class#Pellusk&VVVV&PPPP" per
//     vendor/product ID, which keeps each request and answers the value and
//     state queries,
// and it keeps a transcript of every call, counts open handles, device lists
// and preparsed-data blocks, and injects failures on request.
//
// Use: build the world (Add47xx, AddForeignHidInterfaces, ...), then
// Activate(): the process's current device table then reaches this device
// until Deactivate() or destruction, which restore the table (and the
// emulated device) that was current before. One device is active at a time;
// activations nest. All calls are serialised by one lock.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standins/emudevice/EmulatedMicrophone.h"
#include "support/DeviceApi.h"

namespace velemu {

constexpr uint16_t kDefaultVendorId = 0x1D9C;
constexpr uint16_t kDefaultProductId = 0x47A5;

struct HidInterfaceInfo {
  std::wstring path;              // the device interface path
  uint16_t vendorId = kDefaultVendorId;
  uint16_t productId = kDefaultProductId;
  uint16_t version = 0x0100;
  unsigned outputReportLength = 9; // bytes, report ID included
  unsigned inputReportLength = 9;
  bool carriesProtocol = true;    // false: another device, which rejects the chip's reports
};

// One HID report as the device saw it.
struct HidReport {
  size_t interfaceIndex;
  bool output;                    // true: HidD_SetOutputReport, false: HidD_GetInputReport
  std::vector<uint8_t> bytes;     // output: as sent; input: as answered
  bool succeeded;
};

// One DeviceIoControl on a filter control device.
struct ControlRequest {
  std::wstring path;
  DWORD code;
  std::vector<uint8_t> input;
  DWORD outputSize;
  bool succeeded;
};

class EmulatedDevice {
 public:
  static constexpr size_t kFirstChip = static_cast<size_t>(-1);

  EmulatedDevice();
  ~EmulatedDevice();
  EmulatedDevice(const EmulatedDevice&) = delete;
  EmulatedDevice& operator=(const EmulatedDevice&) = delete;

  // ---- The world -----------------------------------------------------------
  // A present device node; its first hardware ID is the one the device search
  // looks at. Returns the node's index.
  size_t AddDeviceNode(const std::vector<std::wstring>& hardwareIds,
                       const GUID& classGuid = GUID{});
  // A present HID interface; returns its index.
  size_t AddHidInterface(const HidInterfaceInfo& info);
  // A filter control device for the vendor and product ID.
  void AddFilterDevice(uint16_t vendorId, uint16_t productId);
  // A whole 47xx device: the composite USB node, the audio interface node
  // (…&MI_00), the HID interface node (…&MI_03), its HID child node, the HID
  // interface and, when withFilter, the filter control device. Returns the
  // HID interface's index.
  size_t Add47xx(uint16_t vendorId = kDefaultVendorId, uint16_t productId = kDefaultProductId,
                 bool withFilter = true, uint16_t revision = 0x0100);
  // Devices as Wine shows them on its own: root nodes and HID interfaces of
  // other vendors (a virtual keyboard, mouse and game pad).
  void AddForeignHidInterfaces();

  // Removes / restores everything: nodes, interfaces and filter devices are
  // then absent; handles still open fail every call but can be closed.
  void Unplug();
  void Plug();
  bool Plugged() const;
  // Called with true on Plug and false on Unplug (also when an injected
  // removal happens inside a call), under the device's lock: post window
  // messages from it (WM_DEVICECHANGE for a demo), never wait on another
  // thread.
  using PlugListener = std::function<void(bool plugged)>;
  void SetPlugListener(PlugListener listener);

  // The device interface path of an HID interface (what a device
  // notification names).
  std::wstring HidPath(size_t hidIndex = kFirstChip) const;

  // ---- The table -----------------------------------------------------------
  // Makes this the device that the table's functions reach and installs the
  // table as the process's current device table (what was current before is
  // restored by Deactivate).
  void Activate();
  void Deactivate();
  // The table of emulated functions (they reach whichever device is active).
  static const vel::DeviceApi& Table();

  // ---- Device nodes as the installer changes them ---------------------------
  static constexpr size_t kNoNode = static_cast<size_t>(-1);
  // The node whose first hardware ID is this (any letter case), else kNoNode.
  size_t FindNode(const std::wstring& firstHardwareId) const;
  // A node that is not present is listed only when all devices are asked
  // for (no DIGCF_PRESENT), and cannot be restarted.
  void SetNodePresent(size_t node, bool present);
  // The node's lower-filter list (SPDRP_LOWERFILTERS); until set the node
  // has no such property. LowerFilters is false when it has none.
  void SetLowerFilters(size_t node, const std::vector<std::wstring>& filters);
  bool LowerFilters(size_t node, std::vector<std::wstring>* filters) const;
  // Restarts through the class installer (a disable, then an enable, each a
  // DIF_PROPERTYCHANGE): how many were completed, and whether the node is
  // still disabled.
  int Restarts(size_t node) const;
  bool Disabled(size_t node) const;
  // After its enable the node's install parameters ask for a reboot
  // (DI_NEEDREBOOT).
  void SetRestartNeedsReboot(size_t node, bool needsReboot);

  // The microphone and other capture devices (none until added).
  EmulatedMicrophone& Microphone();

  // ---- Chip state ------------------------------------------------------------
  // Of the given HID interface, else of the first one that carries the
  // chip's protocol (kFirstChip).
  uint8_t Register(uint16_t reg, size_t hidIndex = kFirstChip) const;
  void SetRegister(uint16_t reg, uint8_t value, size_t hidIndex = kFirstChip);
  // GPIO lines, bit n = GPIO n (10 bits).
  uint16_t Gpio(size_t hidIndex = kFirstChip) const;
  void SetGpio(uint16_t lines, size_t hidIndex = kFirstChip);

  // ---- Filter driver state -------------------------------------------------
  void SetFilterValue(uint16_t selector, uint32_t value); // answered by the value query
  void SetFilterState(uint32_t state);                    // answered by the state query
  uint32_t FilterEffect() const;       // last value set (0x08232008)
  uint32_t FilterBlockSwitch() const;  // value of the last block request
  std::array<float, 16> FilterBlock() const;

  // ---- Records -------------------------------------------------------------
  std::vector<std::wstring> Transcript() const;   // one line per call
  std::vector<HidReport> Reports() const;         // every HID report, in order
  std::vector<std::vector<uint8_t>> OutputReports() const; // accepted output reports
  std::vector<ControlRequest> ControlRequests() const;
  // Reports or requests that break the protocol (wrong lengths, unknown
  // commands, data without a select, reports to a foreign interface, ...).
  std::vector<std::wstring> ProtocolErrors() const;
  int SequencesEnded() const;                     // empty reports accepted
  void ClearRecords();

  int OpenHandleCount() const;      // file handles not yet closed
  int OpenListCount() const;        // device lists not yet destroyed
  int OpenPreparsedCount() const;   // preparsed-data blocks not yet freed
  int CreateFileCount() const;      // CreateFileW calls so far

  // ---- Failure injection ---------------------------------------------------
  void FailDeviceList(bool fail);                 // SetupDiGetClassDevsW fails
  // The n-th SetupDiGetDeviceRegistryPropertyW call for `property` from now
  // fails (a size query counts as a call); 0 turns it off.
  void FailPropertyRead(DWORD property, int n);
  void SetHidOpens(size_t hidIndex, bool opens);  // CreateFileW fails for it
  void SetHidReportLengths(size_t hidIndex, unsigned output, unsigned input);
  void FailCaps(bool fail);                       // HidD_GetPreparsedData fails
  void SetFilterOpens(bool opens);                // filter control devices do not open
  // The n-th HID report call from now (output or input, counting from 1)
  // fails; 0 turns it off.
  void FailReport(int n);
  // The n-th DeviceIoControl from now fails; 0 turns it off.
  void FailRequest(int n);
  // The value query completes without returning bytes.
  void SetValueQueryAnswersNoBytes(bool noBytes);
  // The device is unplugged right after the n-th HID report call from now.
  void RemoveAfterReports(int n);

  // Each record list keeps at most this many entries, dropping its older
  // half when it grows beyond (200,000 unless set).
  void SetRecordLimit(size_t limit);
  // Appends every transcript line (UTF-8) to the file as well; an empty path
  // stops it. False when the file does not open.
  bool SetJournalFile(const std::wstring& path);

  // A process-lifetime device for the demo start-up of the programs: one
  // 47xx device (F47C:47C1, the sample package's device) with its filter control device beside Wine's own
  // foreign HID devices, activated on the first call. Its transcript also
  // goes to the file named by VEL_EMUDEVICE_JOURNAL when that is set.
  static EmulatedDevice& Demo();

  // ---- Used by the table's functions (under the lock) ----------------------
  struct Impl;

 private:
  Impl* impl_;
  EmulatedMicrophone* microphone_;
};

} // namespace velemu
